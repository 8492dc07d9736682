#pragma once
// Joints between bodies as the game sees them: plain state that the game writes (targets, motors,
// springs) and a physics backend reads every step; what the backend measures (a hinge's angle and
// speed) it writes back. A joint sits on the object of the body it moves; `connectedBody` is the
// other body (none: the joint holds on to the world).

#include <limits>

#include "platform/math/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Rigidbody;

// A spring towards a target: strength, damping and the target (degrees for a hinge).
struct JointSpring {
    float spring = 0;
    float damper = 0;
    float targetPosition = 0;
    static void describeFields(FieldTable<JointSpring>& t);
};

// A motor that drives a hinge at a target speed (degrees per second) with at most `force`.
// With `freeSpin` the motor only accelerates and never brakes.
struct JointMotor {
    float targetVelocity = 0;
    float force = 0;
    bool freeSpin = false;
    static void describeFields(FieldTable<JointMotor>& t);
};

// Angle limits of a hinge, in degrees.
struct JointLimits {
    float min = 0;
    float max = 0;
    float bounciness = 0;
    static void describeFields(FieldTable<JointLimits>& t);
};

// A position or rotation drive of a configurable joint: a spring towards the target, its damping
// and the largest force (or torque) it may use.
struct JointDrive {
    float positionSpring = 0;
    float positionDamper = 0;
    float maximumForce = std::numeric_limits<float>::max();
    static void describeFields(FieldTable<JointDrive>& t);
    bool operator==(const JointDrive&) const = default;
};

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };

class Joint : public Component {
public:
    Rigidbody* connectedBody = nullptr;
    // Where the joint sits, in the own body's local space.
    Vector3 anchor{};
    // The primary axis in the own body's local space (a hinge turns about it).
    Vector3 axis = Vector3::right();
    // The anchor in the connected body's local space; worked out from `anchor` when automatic.
    bool autoConfigureConnectedAnchor = true;
    Vector3 connectedAnchor{};
    // Force and torque at which the joint breaks (never by default).
    float breakForce = std::numeric_limits<float>::infinity();
    float breakTorque = std::numeric_limits<float>::infinity();

    // The body this joint moves: the one on its own object.
    Rigidbody* body() const;
};

class HingeJoint : public Joint {
    TROVANIX_COMPONENT(HingeJoint)
public:
    bool useMotor = false;
    JointMotor motor;
    bool useSpring = false;
    JointSpring spring;
    bool useLimits = false;
    JointLimits limits;

    // What the backend measured in the last step: degrees from the rest pose and degrees per second.
    float angle() const { return angle_; }
    float velocity() const { return velocity_; }
    void setMeasured(float angleDegrees, float velocityDegreesPerSecond) {
        angle_ = angleDegrees;
        velocity_ = velocityDegreesPerSecond;
    }

private:
    float angle_ = 0;
    float velocity_ = 0;
};

// A joint with a motion setting per axis and drives towards a target pose. Joint space: x is
// `axis`, y is `secondaryAxis`, z is x × y (in the own body's local space).
//
// The position drive pulls the body to the opposite of `targetPosition` in joint space: a target
// of (0, 0, -1) holds the body one unit along +z from its rest place. The rotation drive turns the
// body to `targetRotation` (relative to its rest pose, in joint space). The target rotation is kept
// exactly as written, components and all; a backend normalises it when it uses it.
class ConfigurableJoint : public Joint {
    TROVANIX_COMPONENT(ConfigurableJoint)
public:
    Vector3 secondaryAxis = Vector3::up();
    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
    // Distance from the rest place that limited linear axes allow.
    float linearLimit = 0;
    // Angle limits (degrees) of limited angular axes: x from low to high, y and z symmetric.
    float lowAngularXLimit = 0;
    float highAngularXLimit = 0;
    float angularYLimit = 0;
    float angularZLimit = 0;
    JointDrive xDrive;
    JointDrive yDrive;
    JointDrive zDrive;
    JointDrive angularXDrive;
    JointDrive angularYZDrive;

    Vector3 targetPosition{};
    Quaternion targetRotation{};

    // Joint space in the own body's local space.
    Vector3 jointX() const { return axis.normalized(); }
    Vector3 jointY() const { return secondaryAxis.normalized(); }
    Vector3 jointZ() const { return Vector3::cross(jointX(), jointY()).normalized(); }
};

}  // namespace trovanix
