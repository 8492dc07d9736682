#pragma once
// The scripted physics backend: nothing moves or touches on its own. A test (or a recorded
// script) places bodies and says when contacts and trigger overlaps begin and end; the world
// reports them through the shared dispatcher in the next physics step, exactly as a simulating
// backend would:
//
// - a contact or overlap begun since the last step gets its Enter in the step, in the order the
//   pairs were begun; one ended gets its Exit; every pair that was already in place before the
//   step and still is gets one Stay (once per pair per step);
// - a pair begun and ended again before a step is never seen;
// - a collider that leaves the world (disabled, deactivated, destroyed) ends its pairs at once:
//   the other side hears Exit, the leaving side nothing.
//
// Queries (ray casts, overlaps) look at every box and sphere collider in the world, at its shape
// and pose as its transform has them now (nothing waits for a step).

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/ContactDispatch.h"
#include "platform/physics/PhysicsWorld.h"

namespace trovanix {

class Engine;
class Rigidbody;
namespace query {
struct Shape;
}

class ScriptedPhysicsWorld final : public PhysicsWorld {
public:
    // Sees the colliders that join after it was made.
    ScriptedPhysicsWorld();
    // Sees the colliders already in the engine's scenes as well (they join in scene order).
    explicit ScriptedPhysicsWorld(Engine& engine);

    // Contacts between two colliders (neither a trigger). False when the pair is already in
    // contact (or was never in contact, for end), or a collider is not in the world.
    bool beginContact(Collider& a, Collider& b, Vector3 impulse = {});
    bool endContact(Collider& a, Collider& b);
    // The impulse reported with the pair's next events (as seen from `a`).
    bool setContactImpulse(Collider& a, Collider& b, Vector3 impulse);
    bool inContact(const Collider& a, const Collider& b) const;

    // Overlaps of a trigger volume with another collider.
    bool enterTrigger(Collider& trigger, Collider& other);
    bool exitTrigger(Collider& trigger, Collider& other);
    bool overlapping(const Collider& trigger, const Collider& other) const;

    // Places a body (its object) at a world position.
    static void moveBody(Rigidbody& body, Vector3 worldPosition);
    // Raises or lowers a body along its parent's vertical axis.
    static void raiseBody(Rigidbody& body, float localDelta);

    void simulate(double dt) override;
    void colliderEnabled(Collider& collider) override;
    void colliderDisabled(Collider& collider) override;

    bool raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                 const QueryFilter& filter = {}) const override;
    std::size_t raycastAll(Vector3 origin, Vector3 direction, float maxDistance, std::span<RaycastHit> hits,
                           const QueryFilter& filter = {}) const override;
    std::size_t overlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, std::span<Collider*> out,
                           const QueryFilter& filter = {}) const override;
    std::size_t overlapSphere(Vector3 center, float radius, std::span<Collider*> out,
                              const QueryFilter& filter = {}) const override;

    std::uint64_t stepCount() const { return step_; }
    // Pairs begun and not yet ended (contacts and overlaps).
    std::size_t pairCount() const;

private:
    enum class State : std::uint8_t { PendingBegin, Active, PendingEnd, Dead };
    struct Pair {
        Collider* a;
        Collider* b;
        bool trigger;
        State state;
        std::uint64_t enteredStep;
        Vector3 impulse;
    };

    static bool usable(const Collider& c);
    bool begin(Collider& a, Collider& b, bool trigger, Vector3 impulse);
    bool end(Collider& a, Collider& b, bool trigger);
    Pair* live(const Collider& a, const Collider& b, bool trigger);
    const Pair* live(const Collider& a, const Collider& b, bool trigger) const;
    void send(ContactPhase phase, const Pair& p, ContactSides sides);
    void compact();
    std::size_t overlap(const query::Shape& shape, std::span<Collider*> out, const QueryFilter& filter) const;

    std::vector<Pair> pairs_;
    // The colliders in the world, in the order they joined (for queries).
    std::vector<Collider*> colliders_;
    std::uint64_t step_ = 0;
    int dispatching_ = 0;
};

}  // namespace trovanix
