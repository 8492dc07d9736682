#pragma once
// Moves its body's centre of mass to a configured point once, at start (a forklift carries its
// counterweight low at the back).

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Rigidbody;

class SetCenterOfMass : public Component {
    TROVANIX_COMPONENT(SetCenterOfMass)
public:
    // In the body's local space.
    Vector3 com{};
    Rigidbody* rb = nullptr;

    void Start() override;
};

}  // namespace trovanix
