#pragma once
// What the vehicle and its driving controls ask of the camera that follows them: the one way from
// the forklift to the camera. The orbit camera implements it; the forklift and the controls find
// it in the loaded scenes as a component of this interface.

#include "platform/math/Math.h"

namespace trovanix {

class GameObject;

class FollowCamera {
public:
    virtual ~FollowCamera() = default;
    // The offset of the follow point from the target (target's local space); with
    // `snapInstantly` the camera jumps there at once instead of easing towards it.
    virtual void SetFollowOffset(Vector3 offset, bool snapInstantly) = 0;
    // Follows `target` from now on; with `snapInstantly` it sits on the target at once.
    virtual void AssignNewFollowTarget(GameObject* target, bool snapInstantly) = 0;
    // Gamepad spin and zoom: -1, 0 or +1 (only the sign counts).
    virtual void SetGamepadRotate(int direction) = 0;
    virtual void SetGamepadZoom(int direction) = 0;
};

// What the camera asks of the driving controls before it takes a gesture: a finger on a driving
// control, or camera control locked (popups, the summary), leave drags and zoom gestures alone.
// The in-level controller on "UI Root" implements it.
class CameraInputGate {
public:
    virtual ~CameraInputGate() = default;
    virtual bool touchingDrivingControl() const = 0;
    virtual bool cameraControlLocked() const = 0;
};

}  // namespace trovanix
