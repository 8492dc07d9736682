#pragma once
// The small camera components of a level: the forks camera that draws the overlay's picture a
// few times a second while it is shown, the zones that lift the orbit camera's follow point, and
// the drag-to-look control of the first-person camera.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Camera;
class CameraInputGate;
class Collider;
class UICameraRotateDrag;

// On the forks camera: draws `fps` times a second (game time) while its object is shown, never on
// its own, and without shadows.
class ForksCamera : public Component {
    TROVANIX_COMPONENT(ForksCamera)
public:
    float fps = 60;
    float elapsed = 0;
    Camera* cam = nullptr;
    float shadowDisatance = 0;  // the render settings' shadow distance, kept across a render

    void Start() override;
    void LateUpdate() override;
};

// A view from behind and above its target (the forklift's body) that follows the target's heading
// with a little lag, and starts right behind it whenever its object is shown: the camera cycle's
// chase view.
class ChaseCamera : public Component {
    TROVANIX_COMPONENT(ChaseCamera)
public:
    GameObject* target = nullptr;
    float distance = 4.2f;    // behind the target, metres
    float height = 2.7f;      // above its origin
    float lookHeight = 1.0f;  // the point looked at, above the target's origin
    float followRate = 4.0f;  // the share of the remaining way covered per second (exponential)

    void OnEnable() override { place(1); }
    void LateUpdate() override;

private:
    void place(float blend);
};

// A trigger zone: a forklift or pallet inside lifts the orbit camera's follow point by 0.5 and
// moves it 2 forward in the target's frame.
class CameraTrigger : public Component {
    TROVANIX_COMPONENT(CameraTrigger)
public:
    UICameraRotateDrag* _cameraScript = nullptr;

    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

// On the first-person camera: a finger or the mouse dragged across the screen turns the view; the
// full width is 360 degrees of yaw, the height 180 of pitch, held within ±65 degrees.
class RotCamTouch : public Component {
    TROVANIX_COMPONENT(RotCamTouch)
public:
    static constexpr float kVerticalLimit = 32.5f;
    Vector2 _firstPoint{}, _secondPoint{};
    float xAngle = 0, yAngle = 0, xAngleTemp = 0, yAngleTemp = 0;

    void Start() override;
    void Update() override;
    bool isDragging() const { return _isPointerDragging || _dragStartedOnMouse; }

private:
    CameraInputGate* gate();
    bool handleTouch();
    void handleMouse();
    void apply(Vector2 current);
    void applyRotation();

    bool _isPointerDragging = false;
    bool _dragStartedOnMouse = false;
    bool _mouseWasHeld = false;
    GameObject* _uiRoot = nullptr;
};

}  // namespace trovanix
