#pragma once
// A wheel of a vehicle body as the game sees it: the game writes motor torque, brake torque and
// the steer angle; a physics backend reads them every step, simulates the wheel (suspension, tyre
// grip, spin) and writes back its rotation speed and world pose. Without a backend report the
// wheel reads as standing still, sitting at its centre and turned by its steer angle.

#include "platform/math/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Rigidbody;

// The suspension spring: strength (N/m), damping (N·s/m) and the rest point along the travel
// (0 fully extended, 1 fully compressed).
struct WheelSuspension {
    float spring = 35000;
    float damper = 4500;
    float targetPosition = 0.5f;
    static void describeFields(FieldTable<WheelSuspension>& t);
};

class WheelCollider : public Component {
    TROVANIX_COMPONENT(WheelCollider)
public:
    // ---- Configuration ----
    float radius = 0.5f;         // metres
    float mass = 20.0f;          // kilograms
    float wheelDampingRate = 0.25f;
    float suspensionDistance = 0.3f;  // metres of travel
    // The wheel's centre in the object's local space.
    Vector3 center{};
    WheelSuspension suspensionSpring;
    // Tyre grip along and across the rolling direction (1 is normal grip).
    float forwardStiffness = 1.0f;
    float sidewaysStiffness = 1.0f;

    // ---- Commands (the game writes, the backend reads) ----
    // Newton metres about the axle; positive drives forward.
    float motorTorque = 0;
    // Newton metres; a brake never drives.
    float brakeTorque = 0;
    // Degrees about the wheel's up axis; positive turns the front of the wheel to the right.
    float steerAngle = 0;

    // ---- Reports (the backend writes, the game reads) ----
    // Rotation speed in revolutions per minute; positive when rolling forward.
    float rpm() const { return rpm_; }
    bool isGrounded() const { return grounded_; }
    // The wheel's world position and rotation: the backend's report, or the centre and the steer
    // angle while there is none.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

    // The body this wheel belongs to: the nearest Rigidbody on its object or above it.
    Rigidbody* attachedRigidbody() const;

    // ---- Backend side ----
    void setRpm(float rpm) { rpm_ = rpm; }
    void setGrounded(bool grounded) { grounded_ = grounded; }
    void setWorldPose(Vector3 position, Quaternion rotation) {
        posePosition_ = position;
        poseRotation_ = rotation;
        hasPose_ = true;
    }
    void clearWorldPose() { hasPose_ = false; }

private:
    float rpm_ = 0;
    bool grounded_ = false;
    bool hasPose_ = false;
    Vector3 posePosition_{};
    Quaternion poseRotation_{};
};

}  // namespace trovanix
