#pragma once
// The level's orbit camera rig: an orthographic camera looking down at the forklift from an angle.
// A pivot follows a target node with smoothing; horizontal drags spin it about the world vertical
// with inertia; pinch, the mouse wheel and the gamepad zoom (the orthographic size); the gamepad
// D-pad spins and zooms; vertical swipes fire bound actions; three view poses (isometric, top-down,
// first person) are reached by short rotation tweens; and the cut-away wall groups facing the
// camera are hidden by the pivot's yaw quadrant, the walls between camera and forklift by a ray.
//
// Clocks: follow, zoom smoothing and the spinning wall refresh run on scaled frame time (they stand
// still while the game is paused); view tweens, the snap window, swipes, the yaw lock, the zoom
// gesture window and the gamepad spin on unscaled time. Drag spin is per frame, unscaled.
//
// Presses and drags come from the interface's full-screen drag area (`CameraDragArea`); touches,
// the mouse position and its wheel (120 per notch) from the engine's input. The in-level
// controller on "UI Root" (`CameraInputGate`) says when a driving control is touched or camera
// control is locked; without it presses are ignored.

#include <array>
#include <cstdint>
#include <vector>

#include "camera/FollowCamera.h"
#include "level/Props.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/scene/Component.h"
#include "platform/ui/EventBinding.h"

namespace trovanix {

class Camera;
class Renderer;
class TweenRotation;

class UICameraRotateDrag : public Component, public FollowCamera, public InsideOutsideView {
    TROVANIX_COMPONENT(UICameraRotateDrag)
public:
    // ---- Configuration ----
    GameObject* cameraRotationTarget = nullptr;  // the pivot (default: the camera's node)
    Camera* targetCamera = nullptr;              // default: the main camera
    GameObject* followTarget = nullptr;
    Vector3 followOffset{}, followModifier{}, followReverse{};  // summed, in the target's space
    float followSmoothTime = 0.5f;
    float instantSnapDuration = 0.2f;
    bool followEnabled = true;
    float rotationSpeed = 0.4f;     // degrees per frame per pixel of horizontal drag
    float maxRotationSpeed = 8;     // degrees per frame
    float startSmoothTime = 0.06f;  // ramp-in after a press
    bool instantWhileDragging = true;
    bool cancelOnDirectionChange = true;
    float minSpeedToCancel = 0.15f;
    float inertiaMultiplier = 1;
    bool useDragDeadzone = true;
    float dragDeadzonePx = 2.5f;
    float CameraSize = -1;  // fixed orthographic size; negative: none
    float minimumCameraSize = 2, maximumCameraSize = 5;
    // The orthographic size a level starts at while no zoom of the player's is stored (a level's
    // rig sets it with its limits, so its first view shows the forklift and the next pallet).
    float defaultCameraSize = 2.5f;
    float pinchZoomSpeed = 0.02f;     // size per pixel of finger distance change
    float mouseWheelZoomSpeed = 5;    // size per notch
    float zoomSmoothTime = 0.15f;
    float easeInTime = 0.12f, easeOutTime = 0.25f;
    bool enableSwipeEvents = true;
    float swipeMinDistancePx = 120, swipeMaxTime = 0.5f, swipeVerticalBias = 1.5f;
    std::vector<EventBinding> onSwipeUp, onSwipeDown;
    float viewTweenDuration = 0.35f;
    float lockYawAfterViewTween = 0.1f;
    float gamepadRotateSpeed = 120;  // degrees per second
    float gamepadZoomSpeed = 1.2f;   // size per second
    float gamepadRotateEaseTime = 0.12f, gamepadRotateStopTime = 0.18f;
    bool autoFindWalls = true;
    // Walls (tag "WallColliders") on the line from the camera to the follow point have their
    // renderers switched off, and on again once the line is clear (their colliders stay).
    bool hideWallsBetween = true;

    // ---- FollowCamera ----
    void AssignNewFollowTarget(GameObject* newTarget, bool snapInstantly) override;
    void SetFollowOffset(Vector3 offset, bool snapInstantly) override;
    void SetGamepadRotate(int direction) override;
    void SetGamepadZoom(int direction) override;

    void SnapFollowNow();
    void SetFollowEnabled(bool enabled) { followEnabled = enabled; }
    void SetFollowModifier(Vector3 modifier, bool snapInstantly);
    void SetFollowReverse(Vector3 reverse, bool snapInstantly);
    void SetCameraSize(float size, bool snapInstantly);
    float GetCameraSize() const;
    void ClearCameraSizeOverride() { CameraSize = -1; }

    // ---- Views ----
    void SetTopViewKeepYawSmooth();
    void SetIsoViewKeepYawSmooth();
    void SetIsoViewInstantKeepYaw();
    void SetFppView();
    bool IsoCamera() const { return _isoCamera; }
    bool TopCamera() const { return _topCamera; }
    bool FppCamera() const { return _fppCamera; }
    void SetIsoCamera(bool on) { if (on) setView(View::Iso); }
    void SetTopCamera(bool on) { if (on) setView(View::Top); }
    void SetFppCamera(bool on) { if (on) setView(View::Fpp); }
    bool IsYawLocked() const;
    bool viewTweenRunning() const { return _viewTweenRunning; }

    // ---- Walls ----
    // The forklift entered / left the warehouse (the level's in and out triggers).
    void PlayerIsInside() override;
    void PlayerIsOutside() override;
    void HideWalls(float yawDegrees);
    void ForceWallsRefreshImmediate();

    // ---- Input from the drag area ----
    void OnPress(bool pressed);
    void OnDrag(Vector2 delta);

    // ---- State for callers and tests ----
    GameObject* pivot() const { return cameraRotationTarget; }
    GameObject* mover() const { return _followMover; }
    Camera* camera() const { return targetCamera; }
    float currentSpin() const { return currentRotationSpeed; }
    float targetSpin() const { return targetRotationSpeed; }
    float zoomTarget() const { return targetZoom; }
    bool isDragging() const { return dragging; }
    bool isZooming() const { return _zooming; }
    // The point the mover is heading for: the follow target's point at the summed offsets.
    bool desiredFollowPoint(Vector3& out) const;
    // Renderers switched off because their wall stands between camera and target.
    std::size_t wallsHiddenOnTheLine() const { return _hiddenWallCount; }
    bool hidesOnTheLine(const Renderer& wall) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    enum class View { Iso, Top, Fpp };
    void setView(View v);
    void TryAutoAssign();
    CameraInputGate* gate() const;
    bool inputBlocked() const;  // no gate, a touched control, locked control, first person
    Vector2 pointerPosition() const;
    void TrySwipe(Vector2 end);
    void HandleFollow();
    void HandleSpin(bool dragThisFrame);
    void HandleZoom();
    void ApplyZoom();
    void HandleGamepad();
    void runWallTimer();
    void turnPivot(float degrees);
    float pivotYaw() const;
    void StartViewTween(Quaternion target, float duration);
    void stopViewTween();
    void viewTweenEnded();
    void ResetWalls();
    void ShowTopWalls();
    void cancelTopWalls();
    void refreshWallsForYaw() { HideWalls(pivotYaw()); }
    void hideWallsOnTheLine();
    void showWallsOnTheLine(std::size_t keep = 0);
    void forgetVanishedWalls();
    double now() const;

    GameObject *_wallsTop = nullptr, *_walls45 = nullptr, *_walls315 = nullptr, *_walls225 = nullptr,
               *_walls135 = nullptr, *_wallsFpp = nullptr, *_playerOutsideState = nullptr;
    bool _playerIsInsideOfTheWarehouse = false;
    bool _isoCamera = true, _topCamera = false, _fppCamera = false;
    bool dragging = false, _dragThisFrame = false;
    double _dragStartTime = 0;
    Vector2 _lastDragDelta{};
    float currentRotationSpeed = 0, targetRotationSpeed = 0, rotationVelocity = 0;
    float targetZoom = 0, zoomVelocity = 0;
    bool _zooming = false;
    double _zoomingUntil = 0;
    Vector2 swipeStartPos{};
    double swipeStartTime = 0;
    bool swipePossible = false;
    Vector2 _lastPointerPos{};
    double _yawLockUntil = 0;
    Vector3 _followVelocity{};
    double _followStartTime = 0;
    GameObject* _followMover = nullptr;
    TweenRotation* _viewTween = nullptr;
    bool _viewTweenRunning = false, _draggingBeforeTween = false;
    bool _deferTopWallsUntilTweenEnd = false;
    int _gpRotateDir = 0, _gpZoomDir = 0;
    float _gpCurrentSpeed = 0, _gpSpeedVelocity = 0;
    float _wallNotifyTimer = 0;
    GameObject* _uiRoot = nullptr;
    std::uint64_t _lookedUpAt = 0;  // structure version of the last look-up of missing references
    // Walls on the line: room for this many, taken up front so that a frame allocates nothing.
    static constexpr std::size_t kWallsOnTheLine = 16;
    std::array<RaycastHit, kWallsOnTheLine> _wallHits{};
    std::array<Renderer*, kWallsOnTheLine> _hiddenWalls{};
    std::size_t _hiddenWallCount = 0;
    std::uint64_t _wallsCheckedAt = 0;  // structure version after this camera's own switching
};

}  // namespace trovanix
