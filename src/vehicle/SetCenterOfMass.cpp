/*
 * Sets the centre of mass of the Rigidbody on the same object to com at start, if there is one.
 */
#include "vehicle/SetCenterOfMass.h"

#include "platform/physics/Rigidbody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

void SetCenterOfMass::Start() {
    rb = gameObject().GetComponent<Rigidbody>();
    if (rb) rb->centerOfMass = com;
}

TROVANIX_REGISTER_COMPONENT(SetCenterOfMass) { fields.add("com", &SetCenterOfMass::com); }

}  // namespace trovanix
