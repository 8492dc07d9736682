/*
 * Keeps the level's orbit camera on its target and turns, zooms and tilts it. Pointer events only
 * set speeds and flags: OnPress starts and ends a drag, OnDrag sets the wanted spin, and Update
 * then follows, spins, zooms and hides walls in that order. A smooth view change is a tween on the
 * same pivot, and while it runs the spin is off and the yaw locked. Walls are handled in two ways:
 * whole sets are swapped by yaw and view, and single renderers on the line from the camera to the
 * target are switched off.
 */
#include "camera/UICameraRotateDrag.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/math/SmoothDamp.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Tween.h"

namespace trovanix {

namespace {
constexpr float kSpinEpsilon = 0.001f;
// While the camera spins, the wall sets are refreshed at this pace instead of every frame.
constexpr float kWallRefreshSeconds = 0.15f;
// A zoom gesture counts as going on for this long after its last input, so a finger left over from
// a pinch doesn't spin the camera at once.
constexpr double kZoomGestureSeconds = 0.08;
constexpr float kWheelNotch = 120;
constexpr float kIsoPitch = 30, kTopPitch = 90;

void show(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}
float signOf(float v) { return v < 0 ? -1.0f : 1.0f; }  // 0 counts as positive
int directionOf(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

GameObject* findAnywhere(Engine& engine, std::string_view name) {
    for (Scene* s : engine.loadedScenes())
        if (GameObject* o = s->find(name)) return o;
    return nullptr;
}
}  // namespace

// Unscaled time: the yaw lock, the swipe limit and the snap window run on while the game is
// paused.
double UICameraRotateDrag::now() const { return engine().time().unscaledTimeAsDouble(); }

// ---- Creation, references -------------------------------------------------------------------

void UICameraRotateDrag::Awake() {
    _followStartTime = now();
    if (!targetCamera) targetCamera = Camera::main(engine());
    if (targetCamera && targetCamera->orthographic) {
        const Preferences& prefs = engine().prefs();
        targetZoom = prefs.HasKey("cameraDistance") ? prefs.GetFloat("cameraDistance") : defaultCameraSize;
    }
}

void UICameraRotateDrag::Start() {
    TryAutoAssign();
    refreshWallsForYaw();
    setView(View::Iso);
}

void UICameraRotateDrag::TryAutoAssign() {
    // Missing references are looked for again only when objects came, went or changed state.
    Engine& e = engine();
    if (_lookedUpAt != e.structureVersion()) {
        _lookedUpAt = e.structureVersion();
        if (!_uiRoot) _uiRoot = e.Find("UI Root");
        if (!targetCamera) targetCamera = Camera::main(e);
        if (autoFindWalls) {
            // Fills only empty slots, so walls set beforehand are kept. A name that isn't in the
            // loaded scenes leaves its slot null, which show() accepts.
            auto find = [&](GameObject*& slot, std::string_view name) {
                if (!slot) slot = findAnywhere(e, name);
            };
            find(_walls45, "Walls45");
            find(_walls315, "Walls315");
            find(_walls225, "Walls225");
            find(_walls135, "Walls135");
            find(_wallsTop, "WallsTop");
            find(_wallsFpp, "WallsBase");
            find(_playerOutsideState, "PlayerOutsideState");
        }
    }
    // These fallbacks run on each call, outside the version check: the camera's own object becomes
    // the pivot, and the pivot also becomes the object that follows the target.
    if (!cameraRotationTarget && targetCamera) cameraRotationTarget = &targetCamera->gameObject();
    if (!_followMover) _followMover = cameraRotationTarget;
    // A goal of 0 or less means unset and ApplyZoom would do nothing with it, so the camera's
    // present size is taken.
    if (targetCamera && targetCamera->orthographic && targetZoom <= 0) targetZoom = targetCamera->orthographicSize;
}

CameraInputGate* UICameraRotateDrag::gate() const {
    return _uiRoot && !_uiRoot->destroyed() ? _uiRoot->GetComponent<CameraInputGate>() : nullptr;
}

bool UICameraRotateDrag::inputBlocked() const {
    const CameraInputGate* g = gate();
    // Without a gate, input counts as blocked here, whereas HandleZoom and TrySwipe go on without
    // one.
    return !g || g->touchingDrivingControl() || g->cameraControlLocked() || _fppCamera;
}

Vector2 UICameraRotateDrag::pointerPosition() const {
    const Input& in = engine().input();
    for (const Touch& t : in.touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return t.position;
    return in.mouse.position;
}

void UICameraRotateDrag::OnDisable() {
    // The tween's callback points at this component, and hidden renderers would stay off with no
    // Update to bring them back, so both are undone here.
    stopViewTween();
    showWallsOnTheLine();
}

// ---- Follow ---------------------------------------------------------------------------------

bool UICameraRotateDrag::desiredFollowPoint(Vector3& out) const {
    if (!followTarget || followTarget->destroyed()) return false;
    // The three offsets are summed in the target's own axes, so the point turns with the target
    // and each offset can change without touching the others.
    out = followTarget->transform().TransformPoint(followOffset + followModifier + followReverse);
    return true;
}

void UICameraRotateDrag::AssignNewFollowTarget(GameObject* newTarget, bool snapInstantly) {
    followTarget = newTarget;
    if (!snapInstantly) return;
    // A call may come before Start, when _followMover is still null and SnapFollowNow would do
    // nothing. Restarting the clock below also reopens the snap window in HandleFollow.
    TryAutoAssign();
    _followStartTime = now();
    _followVelocity = {};
    SnapFollowNow();
}

void UICameraRotateDrag::SnapFollowNow() {
    Vector3 desired;
    if (!followEnabled || !_followMover || !desiredFollowPoint(desired)) return;
    _followMover->transform().setPosition(desired);
    // A leftover velocity would carry the camera off the point again in the next smoothDamp.
    _followVelocity = {};
}

void UICameraRotateDrag::SetFollowOffset(Vector3 offset, bool snapInstantly) {
    followOffset = offset;
    if (snapInstantly) SnapFollowNow();
}
void UICameraRotateDrag::SetFollowModifier(Vector3 modifier, bool snapInstantly) {
    followModifier = modifier;
    if (snapInstantly) SnapFollowNow();
}
void UICameraRotateDrag::SetFollowReverse(Vector3 reverse, bool snapInstantly) {
    followReverse = reverse;
    if (snapInstantly) SnapFollowNow();
}

void UICameraRotateDrag::HandleFollow() {
    Vector3 desired;
    if (!followEnabled || !_followMover || !desiredFollowPoint(desired)) return;
    Transform& mover = _followMover->transform();
    // For instantSnapDuration seconds after Awake or a snapping change of target the camera sits
    // exactly on the point; only then does it ease. The window runs on unscaled time, the easing
    // on scaled time.
    if (now() - _followStartTime <= instantSnapDuration) {
        mover.setPosition(desired);
        return;
    }
    mover.setPosition(smoothDamp(mover.position(), desired, _followVelocity, followSmoothTime, engine().time().deltaTime()));
}

// ---- Zoom -----------------------------------------------------------------------------------

void UICameraRotateDrag::SetCameraSize(float size, bool snapInstantly) {
    // A value of 0 or more is an override: Update takes the zoom goal from it in place of
    // HandleZoom, so wheel and pinch have no effect. The raw size is stored and clamped where it
    // is used.
    CameraSize = size;
    targetZoom = std::clamp(size, minimumCameraSize, maximumCameraSize);
    if (snapInstantly && targetCamera) {
        targetCamera->orthographicSize = targetZoom;
        zoomVelocity = 0;
    }
}

float UICameraRotateDrag::GetCameraSize() const { return targetCamera ? targetCamera->orthographicSize : 0.0f; }

void UICameraRotateDrag::SetGamepadRotate(int direction) { _gpRotateDir = directionOf(direction); }
void UICameraRotateDrag::SetGamepadZoom(int direction) { _gpZoomDir = directionOf(direction); }

void UICameraRotateDrag::HandleZoom() {
    if (const CameraInputGate* g = gate(); g && (g->touchingDrivingControl() || g->cameraControlLocked())) return;
    const Input& in = engine().input();
    const double t = now();
    const float scroll = in.mouse.scrollDelta;
    const bool wheel = std::fabs(scroll) > 0.01f;
    // A scroll of +120 lowers the goal by mouseWheelZoomSpeed; a smaller orthographic size is a
    // closer view.
    if (wheel) targetZoom += scroll / -kWheelNotch * mouseWheelZoomSpeed;
    const Touch* fingers[2] = {nullptr, nullptr};
    int count = 0;
    for (const Touch& touch : in.touches)
        if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) {
            // Counting goes on past two so that a third finger ends the pinch, but only the first
            // two are stored.
            if (count < 2) fingers[count] = &touch;
            ++count;
        }
    if (count == 2) {
        const Vector2 p1 = fingers[0]->position, p2 = fingers[1]->position;
        const Vector2 d1 = fingers[0]->deltaPosition, d2 = fingers[1]->deltaPosition;
        // The last frame's positions are rebuilt from the deltas. Fingers now 220 px apart that
        // were 200 px apart lower the goal by 20 * pinchZoomSpeed, which zooms in.
        targetZoom -= ((p1 - p2).magnitude() - ((p1 - d1) - (p2 - d2)).magnitude()) * pinchZoomSpeed;
        _zooming = true;
        _zoomingUntil = t + kZoomGestureSeconds;
    } else if (wheel) {
        _zooming = true;
        _zoomingUntil = t + kZoomGestureSeconds;
    } else if (t > _zoomingUntil) {
        _zooming = false;
    }
    targetZoom = std::clamp(targetZoom, minimumCameraSize, maximumCameraSize);
}

void UICameraRotateDrag::ApplyZoom() {
    if (!targetCamera || !targetCamera->orthographic || targetZoom <= 0) return;
    targetCamera->orthographicSize = smoothDamp(targetCamera->orthographicSize, targetZoom, zoomVelocity, zoomSmoothTime,
                                                engine().time().deltaTime());
}

// ---- Spin -----------------------------------------------------------------------------------

bool UICameraRotateDrag::IsYawLocked() const { return now() < _yawLockUntil; }

float UICameraRotateDrag::pivotYaw() const {
    return cameraRotationTarget ? cameraRotationTarget->transform().eulerAngles().y : 0.0f;
}

void UICameraRotateDrag::turnPivot(float degrees) {
    Transform& t = cameraRotationTarget->transform();
    // Multiplying from the left turns about the world's vertical axis and keeps the pitch; from
    // the right the tilted pivot would turn about its own axis and roll. The caller makes sure
    // that the pivot exists.
    t.setRotation(Quaternion::angleAxis(degrees, Vector3::up()) * t.rotation());
}

void UICameraRotateDrag::OnPress(bool pressed) {
    if (inputBlocked()) return;
    dragging = pressed;
    if (pressed) {
        _dragThisFrame = false;
        _lastDragDelta = {};
        // A new press stops a glide at once.
        currentRotationSpeed = targetRotationSpeed = rotationVelocity = 0;
        _dragStartTime = now();
        if (enableSwipeEvents) {
            swipeStartPos = pointerPosition();
            swipeStartTime = now();
            swipePossible = true;
        }
        return;
    }
    if (enableSwipeEvents && swipePossible) {
        // On the release frame pointerPosition() skips the lifted finger and may give the mouse
        // instead, so the swipe ends at the position Update noted last.
        TrySwipe(_lastPointerPos);
        swipePossible = false;
    }
    targetRotationSpeed = currentRotationSpeed * inertiaMultiplier;
    refreshWallsForYaw();
}

void UICameraRotateDrag::TrySwipe(Vector2 end) {
    if (const CameraInputGate* g = gate(); g && g->touchingDrivingControl()) return;
    if (now() - swipeStartTime > swipeMaxTime) return;
    const float dy = end.y - swipeStartPos.y, dx = end.x - swipeStartPos.x;
    // The move must be long enough and steep enough: at a swipeVerticalBias of 1.5, 40 px sideways
    // need at least 60 px of height.
    if (std::fabs(dy) < swipeMinDistancePx || std::fabs(dy) < swipeVerticalBias * std::fabs(dx)) return;
    invokeAll(dy > 0 ? onSwipeUp : onSwipeDown, &gameObject());
}

void UICameraRotateDrag::OnDrag(Vector2 delta) {
    if (inputBlocked() || _zooming || IsYawLocked() || !dragging || !cameraRotationTarget) return;
    if (useDragDeadzone && std::fabs(delta.x) < dragDeadzonePx) return;
    _dragThisFrame = true;
    _lastDragDelta = delta;
    // Only the goal is set here, in degrees per frame; HandleSpin turns the pivot in Update. At a
    // rotationSpeed of 0.2 a move of 30 px asks for 6 degrees, if maxRotationSpeed allows it.
    const float s = std::clamp(delta.x * rotationSpeed, -maxRotationSpeed, maxRotationSpeed);
    // On a reversal the old speed is dropped, otherwise the camera could go on turning against the
    // finger while it eases. Speeds up to minSpeedToCancel are left to the easing.
    if (cancelOnDirectionChange && std::fabs(s) > kSpinEpsilon && std::fabs(currentRotationSpeed) > minSpeedToCancel &&
        signOf(s) != signOf(currentRotationSpeed)) {
        currentRotationSpeed = 0;
        rotationVelocity = 0;
    }
    targetRotationSpeed = s;
}

void UICameraRotateDrag::HandleSpin(bool dragThisFrame) {
    // Zeroing all three keeps an old spin from resuming when the lock or the zoom ends.
    if (IsYawLocked() || _zooming) {
        currentRotationSpeed = targetRotationSpeed = rotationVelocity = 0;
        return;
    }
    // The spin is in degrees per frame, so its easing runs on the frame's unscaled time too: a
    // glide left at a pause would otherwise never end.
    const float dt = engine().time().unscaledDeltaTime();
    if (dragging) {
        if (dragThisFrame && instantWhileDragging) {
            // The spin ramps up after a press: 0.05 s into a startSmoothTime of 0.2 s it runs at a
            // quarter of the wanted speed. A time of 0 or less gives full speed and avoids the
            // division.
            const float a = startSmoothTime <= 0 ? 1.0f
                                                 : std::clamp(static_cast<float>((now() - _dragStartTime) / startSmoothTime), 0.0f, 1.0f);
            rotationVelocity = 0;
            currentRotationSpeed = targetRotationSpeed * a;
        } else if (!dragThisFrame && instantWhileDragging) {
            // The finger rests: the spin stops at once.
            targetRotationSpeed = 0;
            currentRotationSpeed = rotationVelocity = 0;
        } else {
            if (!dragThisFrame) targetRotationSpeed = 0;
            currentRotationSpeed = smoothDamp(currentRotationSpeed, targetRotationSpeed, rotationVelocity, easeInTime, dt);
        }
    } else {
        currentRotationSpeed = smoothDamp(currentRotationSpeed, 0.0f, rotationVelocity, easeOutTime, dt);
    }
    if (std::fabs(currentRotationSpeed) > kSpinEpsilon) turnPivot(currentRotationSpeed);
}

// Shared by the drag spin and the gamepad spin: adds up frame times and refreshes the wall sets
// once 0.15 s have gathered, about every tenth frame at 60 a second.
void UICameraRotateDrag::runWallTimer() {
    _wallNotifyTimer += engine().time().deltaTime();
    if (_wallNotifyTimer < kWallRefreshSeconds) return;
    _wallNotifyTimer = 0;
    refreshWallsForYaw();
}

void UICameraRotateDrag::HandleGamepad() {
    if (_viewTweenRunning || !cameraRotationTarget || !targetCamera) return;
    // The pad gives way to a drag, a zoom or the yaw lock, and its speed is cleared so that it
    // starts from rest afterwards.
    if (_zooming || IsYawLocked() || dragging) {
        _gpCurrentSpeed = _gpSpeedVelocity = 0;
        return;
    }
    const float dt = engine().time().unscaledDeltaTime();
    // The sign is turned, so direction +1 gives a negative yaw speed. With no direction the goal
    // is 0 and gamepadRotateStopTime sets how long the spin runs on.
    const float goal = gamepadRotateSpeed * static_cast<float>(-_gpRotateDir);
    const float smooth = _gpRotateDir != 0 ? gamepadRotateEaseTime : gamepadRotateStopTime;
    _gpCurrentSpeed = smoothDamp(_gpCurrentSpeed, goal, _gpSpeedVelocity, smooth, dt);
    if (std::fabs(_gpCurrentSpeed) <= kSpinEpsilon) return;
    // This speed is in degrees per second, unlike the drag spin, hence the dt.
    turnPivot(_gpCurrentSpeed * dt);
    runWallTimer();
}

// ---- The frame ------------------------------------------------------------------------------

void UICameraRotateDrag::Update() {
    if (_fppCamera) showWallsOnTheLine();  // the view is the driver's: nothing stands between
    if (_fppCamera && gate()) return;
    _lastPointerPos = pointerPosition();
    TryAutoAssign();
    // OnDrag raises the flag and Update takes it down, so a frame without a drag event tells
    // HandleSpin that the finger rests.
    const bool dragThisFrame = _dragThisFrame;
    _dragThisFrame = false;

    // The tween owns the pivot's rotation now and a spin on top would fight it, so only position
    // and zoom go on.
    if (_viewTweenRunning) {
        HandleFollow();
        HandleZoom();
        ApplyZoom();
        return;
    }
    if (!cameraRotationTarget || !targetCamera) return;

    HandleFollow();
    HandleSpin(dragThisFrame);
    if (!IsYawLocked() && std::fabs(currentRotationSpeed) > kSpinEpsilon) runWallTimer();

    // A fixed CameraSize wins over wheel and pinch. Holding the pad's zoom suspends it, and on
    // release the goal goes back to CameraSize.
    if (_gpZoomDir == 0 && CameraSize >= 0) targetZoom = std::clamp(CameraSize, minimumCameraSize, maximumCameraSize);
    else HandleZoom();
    if (_gpZoomDir != 0 && targetCamera->orthographic) {
        // This also makes HandleGamepad below drop its spin, so the pad does not zoom and turn
        // together.
        _zooming = true;
        _zoomingUntil = now() + kZoomGestureSeconds;
        targetZoom = std::clamp(targetZoom + gamepadZoomSpeed * static_cast<float>(_gpZoomDir) * engine().time().unscaledDeltaTime(),
                                minimumCameraSize, maximumCameraSize);
    }
    ApplyZoom();
    HandleGamepad();
    // Comes last so that the ray starts from where this frame has put the camera.
    hideWallsOnTheLine();
}

// ---- Views ----------------------------------------------------------------------------------

void UICameraRotateDrag::setView(View v) {
    // Exactly one flag is set; HideWalls and ResetWalls choose the walls by them.
    _isoCamera = v == View::Iso;
    _topCamera = v == View::Top;
    _fppCamera = v == View::Fpp;
}

void UICameraRotateDrag::SetIsoViewKeepYawSmooth() {
    if (!cameraRotationTarget) return;
    show(cameraRotationTarget, true);
    setView(View::Iso);
    refreshWallsForYaw();
    const float yaw = cameraRotationTarget->transform().localEulerAngles().y;
    StartViewTween(Quaternion::euler(kIsoPitch, yaw, 0), viewTweenDuration);
}

void UICameraRotateDrag::SetTopViewKeepYawSmooth() {
    if (!cameraRotationTarget) return;
    show(cameraRotationTarget, true);
    // A ShowTopWalls still waiting would put up the top walls in the middle of the tween.
    cancelTopWalls();
    show(_wallsTop, false);
    // The top view's flag comes when the tween ends: until then the walls are the isometric ones.
    setView(View::Iso);
    _deferTopWallsUntilTweenEnd = true;
    refreshWallsForYaw();
    const float yaw = cameraRotationTarget->transform().localEulerAngles().y;
    StartViewTween(Quaternion::euler(kTopPitch, yaw, 0), viewTweenDuration);
}

void UICameraRotateDrag::SetIsoViewInstantKeepYaw() {
    stopViewTween();
    cancelTopWalls();
    _deferTopWallsUntilTweenEnd = false;
    if (!cameraRotationTarget) return;
    show(cameraRotationTarget, true);
    // The view is final at once, so the lock and all spin speeds are cleared instead of being
    // waited out.
    _yawLockUntil = 0;
    currentRotationSpeed = targetRotationSpeed = rotationVelocity = 0;
    _gpCurrentSpeed = _gpSpeedVelocity = 0;
    setView(View::Iso);
    Transform& t = cameraRotationTarget->transform();
    t.setLocalRotation(Quaternion::euler(kIsoPitch, t.localEulerAngles().y, 0));
    refreshWallsForYaw();
}

void UICameraRotateDrag::SetFppView() {
    // Stopped before the pivot goes off; its callback could otherwise still set the top view or
    // refresh the walls later.
    stopViewTween();
    _deferTopWallsUntilTweenEnd = false;
    show(cameraRotationTarget, false);
    show(_wallsFpp, true);
    setView(View::Fpp);
    refreshWallsForYaw();
}

void UICameraRotateDrag::StartViewTween(Quaternion target, float duration) {
    currentRotationSpeed = targetRotationSpeed = rotationVelocity = 0;
    // Covers the tween and the pause after it: a tween of 0.4 s and a lockYawAfterViewTween of 0.2
    // s lock the yaw for 0.6 s.
    _yawLockUntil = now() + duration + lockYawAfterViewTween;
    // Must come before dragging is saved: stopping a running tween puts the earlier drag state
    // back, and without that the false set by that tween would be saved instead.
    stopViewTween();
    _draggingBeforeTween = dragging;
    dragging = false;
    TweenRotation& tween = TweenRotation::Begin(*cameraRotationTarget, std::max(0.01f, duration), target);
    tween.ease = TweenEase::SmoothStep;
    // The view also changes while the game is paused, in step with the yaw lock, which counts
    // unscaled time.
    tween.ignoreTimeScale = true;
    tween.finished = [this] { viewTweenEnded(); };
    _viewTween = &tween;
    _viewTweenRunning = true;
}

void UICameraRotateDrag::stopViewTween() {
    if (!_viewTweenRunning) return;
    _viewTweenRunning = false;
    if (_viewTween && !_viewTween->destroyed()) {
        // Cleared so that viewTweenEnded can't run for a tween that was cut short.
        _viewTween->finished = nullptr;
        _viewTween->setEnabled(false);
    }
    _viewTween = nullptr;
    dragging = _draggingBeforeTween;
}

void UICameraRotateDrag::viewTweenEnded() {
    _viewTweenRunning = false;
    _viewTween = nullptr;
    // The tween may end later than planned, so the pause is counted again from here; max keeps the
    // longer lock.
    _yawLockUntil = std::max(_yawLockUntil, now() + lockYawAfterViewTween);
    if (_deferTopWallsUntilTweenEnd) {
        _deferTopWallsUntilTweenEnd = false;
        setView(View::Top);
        ForceWallsRefreshImmediate();
    } else {
        refreshWallsForYaw();
    }
    dragging = _draggingBeforeTween;
}

// ---- Walls ----------------------------------------------------------------------------------

bool UICameraRotateDrag::hidesOnTheLine(const Renderer& wall) const {
    for (std::size_t i = 0; i < _hiddenWallCount; ++i)
        if (_hiddenWalls[i] == &wall) return true;
    return false;
}

void UICameraRotateDrag::forgetVanishedWalls() {
    // Objects came or went since this camera last switched walls: keep only renderers still there.
    if (_hiddenWallCount == 0 || _wallsCheckedAt == engine().structureVersion()) return;
    const std::vector<Renderer*> alive = engine().FindObjectsOfType<Renderer>(true);
    std::size_t kept = 0;
    // The address is looked up in the live list first, and only a renderer found there is asked
    // destroyed(), since a vanished one must not be dereferenced. Kept entries move to the front
    // in place.
    for (std::size_t i = 0; i < _hiddenWallCount; ++i)
        if (std::find(alive.begin(), alive.end(), _hiddenWalls[i]) != alive.end() && !_hiddenWalls[i]->destroyed())
            _hiddenWalls[kept++] = _hiddenWalls[i];
    _hiddenWallCount = kept;
}

void UICameraRotateDrag::showWallsOnTheLine(std::size_t keep) {
    forgetVanishedWalls();
    // Entries before keep stay hidden and listed; the rest are shown and dropped from the list.
    for (std::size_t i = keep; i < _hiddenWallCount; ++i) _hiddenWalls[i]->setEnabled(true);
    _hiddenWallCount = std::min(_hiddenWallCount, keep);
    _wallsCheckedAt = engine().structureVersion();
}

void UICameraRotateDrag::hideWallsOnTheLine() {
    PhysicsWorld* physics = engine().physics();
    Vector3 target;
    if (!hideWallsBetween || !physics || !targetCamera || _fppCamera || !desiredFollowPoint(target)) {
        showWallsOnTheLine();
        return;
    }
    forgetVanishedWalls();
    const Vector3 from = targetCamera->transform().position();
    const Vector3 line = target - from;
    const float length = line.magnitude();
    std::size_t hits = 0;
    // A camera sitting on the target gives no direction to cast along; hits stays 0 and the hidden
    // walls come back.
    if (length > 1e-3f) {
        QueryFilter filter;
        filter.tag = "WallColliders";
        hits = physics->raycastAll(from, line, length, _wallHits, filter);
    }
    // Walls on the line now: hidden (those already hidden stay so); the rest shown again.
    std::array<Renderer*, kWallsOnTheLine> now{};
    // In this function now is the array above and hides the method of that name.
    std::size_t count = 0;
    for (std::size_t i = 0; i < hits; ++i) {
        Renderer* r = _wallHits[i].collider ? _wallHits[i].collider->gameObject().GetComponent<Renderer>() : nullptr;
        // A renderer that something else switched off is left alone, as this code would later turn
        // it on; hidesOnTheLine lets through those switched off here. The search keeps a wall hit
        // through several colliders from being listed twice.
        if (r && (r->enabled() || hidesOnTheLine(*r)) && std::find(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(count), r) == now.begin() + static_cast<std::ptrdiff_t>(count))
            now[count++] = r;
    }
    // Walls that left the line come back before the list is replaced, as only the old list
    // remembers them.
    for (std::size_t i = 0; i < _hiddenWallCount; ++i)
        if (std::find(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(count), _hiddenWalls[i]) == now.begin() + static_cast<std::ptrdiff_t>(count))
            _hiddenWalls[i]->setEnabled(true);
    for (std::size_t i = 0; i < count; ++i) now[i]->setEnabled(false);
    _hiddenWalls = now;
    _hiddenWallCount = count;
    _wallsCheckedAt = engine().structureVersion();
}

// The name must match the one ResetWalls gives to Invoke, or the delayed call would still run.
void UICameraRotateDrag::cancelTopWalls() { CancelInvoke("ShowTopWalls"); }

void UICameraRotateDrag::HideWalls(float yawDegrees) {
    // Without an outside model the player counts as inside here.
    if (!_playerOutsideState || _playerIsInsideOfTheWarehouse) {
        ResetWalls();
        if (_topCamera || _fppCamera) {
            show(_wallsTop, true);
            if (_fppCamera) show(_wallsFpp, true);
            return;
        }
        // fmod keeps the sign: -30 stays -30 and then becomes 330, which picks _walls315.
        float yaw = std::fmod(yawDegrees, 360.0f);
        if (yaw < 0) yaw += 360.0f;
        if (yaw >= 360.0f) yaw = 0;  // a hair below 0 wraps to 360 in floats
        // Each set serves a quarter turn and bears the number of its middle: 100 degrees lies
        // between 90 and 180 and picks _walls135.
        GameObject* facing = yaw < 90 ? _walls45 : yaw < 180 ? _walls135 : yaw < 270 ? _walls225 : _walls315;
        show(facing, true);
        return;
    }
    if (_playerOutsideState->activeSelf()) return;
    for (GameObject* o : {_wallsTop, _walls45, _walls135, _walls225, _walls315}) show(o, false);
    show(_playerOutsideState, true);
}

void UICameraRotateDrag::ResetWalls() {
    if (_playerOutsideState && !_playerIsInsideOfTheWarehouse) return;
    cancelTopWalls();
    if (_topCamera || _fppCamera) {
        // HideWalls puts the top walls up at once, and this call takes the side walls away 0.2 s
        // later. Because of the cancel above, repeated calls restart the delay instead of queueing
        // up.
        Invoke("ShowTopWalls", 0.2, [this] { ShowTopWalls(); });
        return;
    }
    for (GameObject* o : {_wallsTop, _playerOutsideState, _wallsFpp, _walls45, _walls135, _walls225, _walls315})
        show(o, false);
}

void UICameraRotateDrag::ShowTopWalls() {
    if (!_wallsTop) return;
    if (_playerIsInsideOfTheWarehouse) show(_playerOutsideState, false);
    show(_wallsTop, true);
    for (GameObject* o : {_walls45, _walls135, _walls225, _walls315}) show(o, false);
}

void UICameraRotateDrag::ForceWallsRefreshImmediate() {
    cancelTopWalls();
    // ResetWalls delays its hiding in the top view, so the side walls are taken away here without
    // that wait.
    for (GameObject* o : {_wallsTop, _wallsFpp, _walls45, _walls135, _walls225, _walls315}) show(o, false);
    refreshWallsForYaw();
}

void UICameraRotateDrag::PlayerIsInside() {
    // Repeated calls are ignored, so the walls are refreshed only on a real change.
    if (_playerIsInsideOfTheWarehouse) return;
    _playerIsInsideOfTheWarehouse = true;
    refreshWallsForYaw();
    engine().log().info("Player inside called");  // every level start: nothing for the user to act on
}

void UICameraRotateDrag::PlayerIsOutside() {
    if (!_playerIsInsideOfTheWarehouse) return;
    _playerIsInsideOfTheWarehouse = false;
    show(_playerOutsideState, true);
    for (GameObject* o : {_wallsTop, _walls45, _walls135, _walls225, _walls315}) show(o, false);
    refreshWallsForYaw();
    engine().log().info("Player outside called");
}

// The wall objects are not in this list; TryAutoAssign looks them up by name while autoFindWalls
// is on.
TROVANIX_REGISTER_COMPONENT(UICameraRotateDrag) {
    using C = UICameraRotateDrag;
    fields.add("cameraRotationTarget", &C::cameraRotationTarget);
    fields.add("targetCamera", &C::targetCamera);
    fields.add("followTarget", &C::followTarget);
    fields.add("followOffset", &C::followOffset);
    fields.add("followModifier", &C::followModifier);
    fields.add("followReverse", &C::followReverse);
    fields.add("followSmoothTime", &C::followSmoothTime);
    fields.add("instantSnapDuration", &C::instantSnapDuration);
    fields.add("followEnabled", &C::followEnabled);
    fields.add("rotationSpeed", &C::rotationSpeed);
    fields.add("maxRotationSpeed", &C::maxRotationSpeed);
    fields.add("startSmoothTime", &C::startSmoothTime);
    fields.add("instantWhileDragging", &C::instantWhileDragging);
    fields.add("cancelOnDirectionChange", &C::cancelOnDirectionChange);
    fields.add("minSpeedToCancel", &C::minSpeedToCancel);
    fields.add("inertiaMultiplier", &C::inertiaMultiplier);
    fields.add("useDragDeadzone", &C::useDragDeadzone);
    fields.add("dragDeadzonePx", &C::dragDeadzonePx);
    fields.add("CameraSize", &C::CameraSize);
    fields.add("minimumCameraSize", &C::minimumCameraSize);
    fields.add("maximumCameraSize", &C::maximumCameraSize);
    fields.add("defaultCameraSize", &C::defaultCameraSize);
    fields.add("pinchZoomSpeed", &C::pinchZoomSpeed);
    fields.add("mouseWheelZoomSpeed", &C::mouseWheelZoomSpeed);
    fields.add("zoomSmoothTime", &C::zoomSmoothTime);
    fields.add("easeInTime", &C::easeInTime);
    fields.add("easeOutTime", &C::easeOutTime);
    fields.add("enableSwipeEvents", &C::enableSwipeEvents);
    fields.add("swipeMinDistancePx", &C::swipeMinDistancePx);
    fields.add("swipeMaxTime", &C::swipeMaxTime);
    fields.add("swipeVerticalBias", &C::swipeVerticalBias);
    fields.add("onSwipeUp", &C::onSwipeUp);
    fields.add("onSwipeDown", &C::onSwipeDown);
    fields.add("viewTweenDuration", &C::viewTweenDuration);
    fields.add("lockYawAfterViewTween", &C::lockYawAfterViewTween);
    fields.add("gamepadRotateSpeed", &C::gamepadRotateSpeed);
    fields.add("gamepadZoomSpeed", &C::gamepadZoomSpeed);
    fields.add("gamepadRotateEaseTime", &C::gamepadRotateEaseTime);
    fields.add("gamepadRotateStopTime", &C::gamepadRotateStopTime);
    fields.add("autoFindWalls", &C::autoFindWalls);
    fields.add("hideWallsBetween", &C::hideWallsBetween);
}

TROVANIX_REGISTER_HANDLERS(UICameraRotateDrag) {
    using C = UICameraRotateDrag;
    handlers.add("SetTopViewKeepYawSmooth", &C::SetTopViewKeepYawSmooth);
    handlers.add("SetIsoViewKeepYawSmooth", &C::SetIsoViewKeepYawSmooth);
    handlers.add("SetIsoViewInstantKeepYaw", &C::SetIsoViewInstantKeepYaw);
    handlers.add("SetFppView", &C::SetFppView);
    handlers.add("PlayerIsInside", &C::PlayerIsInside);
    handlers.add("PlayerIsOutside", &C::PlayerIsOutside);
    handlers.add("ClearCameraSizeOverride", &C::ClearCameraSizeOverride);
    handlers.add("SetFollowEnabled", &C::SetFollowEnabled);
    handlers.add("SnapFollowNow", &C::SnapFollowNow);
}

}  // namespace trovanix
