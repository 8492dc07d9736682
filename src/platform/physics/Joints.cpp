/*
 * Describes the joints' settings as named fields, so that they can be reached by name through
 * field tables. Each settings struct fills a table of its own, and the concrete joints add the
 * shared base fields first and then their own. Apart from the lookup of the joint's body, no joint
 * behaviour is computed here.
 */
#include "platform/physics/Joints.h"

#include <string>

#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

// Searches the joint's own object only, unlike a collider, which also looks above it. The lookup
// is repeated on each call, and the result is null when the object has no Rigidbody.
Rigidbody* Joint::body() const { return gameObject().GetComponent<Rigidbody>(); }

// Names are per table, so this single-number targetPosition does not clash with the vector of the
// same name in ConfigurableJoint.
void JointSpring::describeFields(FieldTable<JointSpring>& t) {
    t.add("spring", &JointSpring::spring);
    t.add("damper", &JointSpring::damper);
    t.add("targetPosition", &JointSpring::targetPosition);
}

void JointMotor::describeFields(FieldTable<JointMotor>& t) {
    t.add("targetVelocity", &JointMotor::targetVelocity);
    t.add("force", &JointMotor::force);
    t.add("freeSpin", &JointMotor::freeSpin);
}

void JointLimits::describeFields(FieldTable<JointLimits>& t) {
    t.add("min", &JointLimits::min);
    t.add("max", &JointLimits::max);
    t.add("bounciness", &JointLimits::bounciness);
}

void JointDrive::describeFields(FieldTable<JointDrive>& t) {
    t.add("positionSpring", &JointDrive::positionSpring);
    t.add("positionDamper", &JointDrive::positionDamper);
    // Defaults to the largest finite float, whereas a joint's break force and torque default to
    // infinity.
    t.add("maximumForce", &JointDrive::maximumForce);
}

namespace {
// A field of the joint base in a concrete joint's table.
template <class T, class M>
void addBase(FieldTable<T>& fields, std::string name, M Joint::*member) {
    // The pointer is to a member of Joint, not of T, so one helper serves the table of each
    // concrete joint.
    fields.add(std::move(name), member);
}

// A field added to Joint needs an entry here to appear in both joints' tables.
template <class T>
void describeJointFields(FieldTable<T>& fields) {
    addBase(fields, "connectedBody", &Joint::connectedBody);
    addBase(fields, "anchor", &Joint::anchor);
    addBase(fields, "axis", &Joint::axis);
    addBase(fields, "autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor);
    addBase(fields, "connectedAnchor", &Joint::connectedAnchor);
    addBase(fields, "breakForce", &Joint::breakForce);
    addBase(fields, "breakTorque", &Joint::breakTorque);
}
}  // namespace

// The measured angle and velocity are left out because they are results written by the backend,
// not settings. Each use flag is separate from its values, so a motor, spring or limit can be
// fully set up while switched off.
TROVANIX_REGISTER_COMPONENT(HingeJoint) {
    describeJointFields(fields);
    fields.add("useMotor", &HingeJoint::useMotor);
    fields.add("motor", &HingeJoint::motor);
    fields.add("useSpring", &HingeJoint::useSpring);
    fields.add("spring", &HingeJoint::spring);
    fields.add("useLimits", &HingeJoint::useLimits);
    fields.add("limits", &HingeJoint::limits);
}

TROVANIX_REGISTER_COMPONENT(ConfigurableJoint) {
    describeJointFields(fields);
    fields.add("secondaryAxis", &ConfigurableJoint::secondaryAxis);
    fields.add("xMotion", &ConfigurableJoint::xMotion);
    fields.add("yMotion", &ConfigurableJoint::yMotion);
    fields.add("zMotion", &ConfigurableJoint::zMotion);
    fields.add("angularXMotion", &ConfigurableJoint::angularXMotion);
    fields.add("angularYMotion", &ConfigurableJoint::angularYMotion);
    fields.add("angularZMotion", &ConfigurableJoint::angularZMotion);
    // One distance serves all three linear axes. For the angles, x has separate low and high
    // bounds, while y and z each have a single symmetric one.
    fields.add("linearLimit", &ConfigurableJoint::linearLimit);
    fields.add("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit);
    fields.add("highAngularXLimit", &ConfigurableJoint::highAngularXLimit);
    fields.add("angularYLimit", &ConfigurableJoint::angularYLimit);
    fields.add("angularZLimit", &ConfigurableJoint::angularZLimit);
    fields.add("xDrive", &ConfigurableJoint::xDrive);
    fields.add("yDrive", &ConfigurableJoint::yDrive);
    fields.add("zDrive", &ConfigurableJoint::zDrive);
    fields.add("angularXDrive", &ConfigurableJoint::angularXDrive);
    // Turning about y and about z share this drive; only x has its own.
    fields.add("angularYZDrive", &ConfigurableJoint::angularYZDrive);
    // The position drive pulls towards the opposite of this value, so an entry of (0, 0, -1) holds
    // the body at +1 along the joint's z.
    fields.add("targetPosition", &ConfigurableJoint::targetPosition);
    fields.add("targetRotation", &ConfigurableJoint::targetRotation);
}

}  // namespace trovanix
