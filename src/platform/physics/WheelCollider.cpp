/*
 * Answers where a wheel is and which body carries it, and lists by name the wheel settings held in
 * the component's field table.
 */
#include "platform/physics/WheelCollider.h"

#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

void WheelSuspension::describeFields(FieldTable<WheelSuspension>& t) {
    t.add("spring", &WheelSuspension::spring);
    t.add("damper", &WheelSuspension::damper);
    t.add("targetPosition", &WheelSuspension::targetPosition);
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
    // A stored report wins whole and stays until clearWorldPose(), so a new steerAngle shows here
    // only after the next setWorldPose().
    if (hasPose_) {
        position = posePosition_;
        rotation = poseRotation_;
        return;
    }
    const Transform& t = transform();
    position = t.TransformPoint(center);
    // Steering multiplies on the right, so it turns about the object's own up axis even when the
    // object is tilted.
    rotation = (t.rotation() * Quaternion::angleAxis(steerAngle, Vector3::up())).normalized();
}

Rigidbody* WheelCollider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

// Torques, steerAngle and the reported state are not listed, only configuration.
TROVANIX_REGISTER_COMPONENT(WheelCollider) {
    fields.add("radius", &WheelCollider::radius);
    fields.add("mass", &WheelCollider::mass);
    fields.add("wheelDampingRate", &WheelCollider::wheelDampingRate);
    fields.add("suspensionDistance", &WheelCollider::suspensionDistance);
    fields.add("center", &WheelCollider::center);
    fields.add("suspensionSpring", &WheelCollider::suspensionSpring);
    fields.add("forwardStiffness", &WheelCollider::forwardStiffness);
    fields.add("sidewaysStiffness", &WheelCollider::sidewaysStiffness);
}

}  // namespace trovanix
