#pragma once
// What the vehicle asks of the camera that follows it. The orbit camera implements it; the
// controller finds it in the loaded scenes as a component of this interface.

#include "platform/math/Math.h"

namespace trovanix {

class FollowCamera {
public:
    virtual ~FollowCamera() = default;
    // The offset of the follow point from the target (target's local space); with
    // `snapInstantly` the camera jumps there at once instead of easing towards it.
    virtual void SetFollowOffset(Vector3 offset, bool snapInstantly) = 0;
};

}  // namespace trovanix
