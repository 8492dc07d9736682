#pragma once
// A rigid body's state as the game sees it. The physics backend owns the simulation and writes
// the pose back into the object's transform after every step; the game reads and writes this state.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

class Rigidbody : public Component {
    TROVANIX_COMPONENT(Rigidbody)
public:
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    Vector3 velocity{};
    Vector3 angularVelocity{};  // radians per second
    // Centre of mass in the body's local space.
    Vector3 centerOfMass{};

    Vector3 position() const;
    void MovePosition(Vector3 world);
    void AddForce(Vector3 force) { pendingForce_ += force; }
    Vector3 pendingForce() const { return pendingForce_; }
    void clearPendingForce() { pendingForce_ = {}; }

private:
    Vector3 pendingForce_{};
};

}  // namespace trovanix
