/*
 * Reads and moves a body directly through its object's transform, keeping no second pose, and
 * registers the component's settings by name.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/scene/ComponentRegistry.h"

namespace trovanix {

Vector3 Rigidbody::position() const { return transform().position(); }
void Rigidbody::MovePosition(Vector3 world) { transform().setPosition(world); }

// Velocity, angular velocity and pending force are not registered here; a new field needs its own
// line to be included.
TROVANIX_REGISTER_COMPONENT(Rigidbody) {
    fields.add("mass", &Rigidbody::mass);
    fields.add("drag", &Rigidbody::drag);
    fields.add("angularDrag", &Rigidbody::angularDrag);
    fields.add("useGravity", &Rigidbody::useGravity);
    fields.add("isKinematic", &Rigidbody::isKinematic);
    fields.add("interpolation", &Rigidbody::interpolation);
    fields.add("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
    fields.add("centerOfMass", &Rigidbody::centerOfMass);
}

}  // namespace trovanix
