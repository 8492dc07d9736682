/*
 * Runs four small camera helpers from their engine callbacks. ForksCamera renders a switched-off
 * Camera by hand at a capped rate, ChaseCamera eases itself to a place behind its target, and
 * CameraTrigger passes zone entries and exits to the orbit camera as a follow modifier.
 * RotCamTouch turns a drag into a rotation, trying touch first and the mouse otherwise, and drops
 * the drag when the CameraInputGate on "UI Root" blocks the view or time does not run at normal
 * speed.
 */
#include "camera/AuxiliaryCameras.h"

#include <cmath>

#include <algorithm>
#include <string_view>

#include "camera/FollowCamera.h"
#include "camera/UICameraRotateDrag.h"
#include "core/Tags.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UISystem.h"

namespace trovanix {

// ---- Forks camera ---------------------------------------------------------------------------

void ForksCamera::Start() {
    if (!cam) cam = gameObject().GetComponent<Camera>();
    if (cam) cam->setEnabled(false);  // it draws only when asked, below
}

void ForksCamera::LateUpdate() {
    if (!cam) return;
    elapsed += engine().time().deltaTime();
    // An fps of 0 or less stops the drawing and is tested before the division. The reset drops the
    // time left over, so fps is an upper bound: at fps 20 and frames of 0.02 s it draws at 0.06 s,
    // about 17 times a second.
    if (fps <= 0 || elapsed <= 1.0f / fps) return;
    elapsed = 0;
    RenderSettings& settings = RenderSettings::of(engine());
    shadowDisatance = settings.shadowDistance;
    // The settings are shared by the whole engine, so the distance is 0 only around this one
    // Render; otherwise other cameras would lose their shadows too.
    settings.shadowDistance = 0;
    cam->Render();
    settings.shadowDistance = shadowDisatance;
}

TROVANIX_REGISTER_COMPONENT(ForksCamera) {
    fields.add("fps", &ForksCamera::fps);
    fields.add("cam", &ForksCamera::cam);
}

// ---- Follow zones ---------------------------------------------------------------------------

namespace {
bool liftsTheFollowPoint(const Collider& other) {
    const std::string& tag = other.tag();
    return tag == tags::Widlak || tag == tags::Forks || tag == tags::Paleta;
}
}  // namespace

void CameraTrigger::Update() {
    if (!_cameraScript) _cameraScript = engine().FindObjectOfType<UICameraRotateDrag>();
}

void CameraTrigger::OnTriggerEnter(Collider& other) {
    if (_cameraScript && liftsTheFollowPoint(other)) _cameraScript->SetFollowModifier({0, 0.5f, 2}, false);
}

void CameraTrigger::OnTriggerExit(Collider& other) {
    if (_cameraScript && liftsTheFollowPoint(other)) _cameraScript->SetFollowModifier({0, 0, 0}, false);
}

void ChaseCamera::place(float blend) {
    if (!target) return;
    const Transform& t = target->transform();
    Vector3 heading = t.forward();
    heading.y = 0;
    // A target pointing straight up or down has no horizontal heading left to normalize, so world
    // forward stands in.
    heading = heading.sqrMagnitude() > 1e-6f ? heading.normalized() : Vector3{0, 0, 1};
    const Vector3 desired = t.position() - heading * distance + Vector3{0, height, 0};
    Transform& me = transform();
    me.setPosition(Vector3::lerp(me.position(), desired, blend));
    me.LookAt(t.position() + Vector3{0, lookHeight, 0});
}

// The exponential makes the lag independent of the frame rate: at followRate 4 a frame of 1/60 s
// covers about 6.4% of the way, and two half frames cover as much as a whole one.
void ChaseCamera::LateUpdate() { place(1.0f - std::exp(-followRate * engine().time().deltaTime())); }

TROVANIX_REGISTER_COMPONENT(ChaseCamera) {
    fields.add("target", &ChaseCamera::target);
    fields.add("distance", &ChaseCamera::distance);
    fields.add("height", &ChaseCamera::height);
    fields.add("lookHeight", &ChaseCamera::lookHeight);
    fields.add("followRate", &ChaseCamera::followRate);
}

TROVANIX_REGISTER_COMPONENT(CameraTrigger) { fields.add("_cameraScript", &CameraTrigger::_cameraScript); }

// ---- First-person look ----------------------------------------------------------------------

void RotCamTouch::Start() {
    xAngle = xAngleTemp = 0;
    yAngle = yAngleTemp = -5;
    applyRotation();
    _uiRoot = engine().Find("UI Root");
}

CameraInputGate* RotCamTouch::gate() {
    if (!_uiRoot || _uiRoot->destroyed()) _uiRoot = engine().Find("UI Root");
    return _uiRoot ? _uiRoot->GetComponent<CameraInputGate>() : nullptr;
}

// Both angles are doubled here, so the start value of -5 gives a pitch of 10 degrees.
void RotCamTouch::applyRotation() { transform().setLocalRotation(Quaternion::euler(-2 * yAngle, 2 * xAngle, 0)); }

void RotCamTouch::apply(Vector2 current) {
    const Vector2 screen = UISystem::of(engine()).screenSize;
    if (screen.x <= 0 || screen.y <= 0) return;
    // Measured from the press point and the angle held then, not added up frame by frame, so
    // errors can't build up. On a screen 1000 px wide a drag of 250 px adds 45, which is 90
    // degrees of yaw.
    xAngle = xAngleTemp + (current.x - _firstPoint.x) * 180.0f / screen.x;
    yAngle = std::clamp(yAngleTemp + (current.y - _firstPoint.y) * 90.0f / screen.y, -kVerticalLimit, kVerticalLimit);
    applyRotation();
}

bool RotCamTouch::handleTouch() {
    const Input& in = engine().input();
    if (in.touches.empty()) return false;
    const Touch& t = in.touches.front();  // the primary touch
    switch (t.phase) {
        case TouchPhase::Began:
            _firstPoint = t.position;
            _isPointerDragging = true;
            xAngleTemp = xAngle;
            yAngleTemp = yAngle;
            return true;
        default: break;
    }
    const bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    // Returning true keeps handleMouse out of this frame. A touch whose drag Update dropped does
    // not resume; turning by touch needs a new Began.
    if (!_isPointerDragging) return ends;
    if (_dragStartedOnMouse) return ends;
    if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
        _secondPoint = t.position;
        apply(_secondPoint);
        return true;
    }
    if (ends) {
        _isPointerDragging = false;
        return true;
    }
    return false;
}

void RotCamTouch::handleMouse() {
    const MouseState& mouse = engine().input().mouse;
    const bool pressedNow = mouse.leftHeld && !_mouseWasHeld;
    const bool releasedNow = !mouse.leftHeld && _mouseWasHeld;
    _mouseWasHeld = mouse.leftHeld;
    if (pressedNow) {
        _dragStartedOnMouse = true;
        _firstPoint = mouse.position;
        xAngleTemp = xAngle;
        yAngleTemp = yAngle;
    } else if (_dragStartedOnMouse && mouse.leftHeld) {
        apply(mouse.position);
    } else if (releasedNow) {
        _dragStartedOnMouse = false;
    }
}

void RotCamTouch::Update() {
    const CameraInputGate* g = gate();
    if (!g) return;
    if (g->touchingDrivingControl() || engine().time().timeScale() != 1.0f || g->cameraControlLocked()) {
        _isPointerDragging = false;
        _dragStartedOnMouse = false;
        // The button is still tracked while blocked, so one held through the block isn't taken for
        // a new press afterwards.
        _mouseWasHeld = engine().input().mouse.leftHeld;
        return;
    }
    if (!handleTouch()) handleMouse();
    else _mouseWasHeld = engine().input().mouse.leftHeld;
}

TROVANIX_REGISTER_COMPONENT(RotCamTouch) {}

}  // namespace trovanix
