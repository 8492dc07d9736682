#include "platform/physics/PhysicsWorld.h"

namespace trovanix {

// A world that keeps no shapes of its own has nothing for a query to meet.
bool PhysicsWorld::raycast(Vector3, Vector3, float, RaycastHit&, const QueryFilter&) const { return false; }
std::size_t PhysicsWorld::raycastAll(Vector3, Vector3, float, std::span<RaycastHit>, const QueryFilter&) const {
    return 0;
}
std::size_t PhysicsWorld::overlapBox(Vector3, Vector3, Quaternion, std::span<Collider*>, const QueryFilter&) const {
    return 0;
}
std::size_t PhysicsWorld::overlapSphere(Vector3, float, std::span<Collider*>, const QueryFilter&) const { return 0; }

}  // namespace trovanix
