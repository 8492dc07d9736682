/*
 * Turns pointer drags into a wheel angle and a steering value. The pointer handlers only record
 * the touch position and the hold and drag flags; Update does the turning once a frame, adding the
 * change in pointer angle since the last frame. Start must run first, since it finds the widget
 * and the centre that the angles are measured from. Without a drag, Update walks the angle back to
 * zero, and GetInput offers the result as a fraction of maxAngle.
 */
#include "vehicle/SteeringWheel.h"

#include <cmath>

#include "core/TextFormat.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"

namespace trovanix {

// The clamp matters: rounding can push the cosine just past 1, where acos returns NaN.
float SteeringWheel::angleBetween(Vector2 from, Vector2 to) {
    const double sqrFrom = static_cast<double>(from.x) * from.x + static_cast<double>(from.y) * from.y;
    const double sqrTo = static_cast<double>(to.x) * to.x + static_cast<double>(to.y) * to.y;
    if (sqrFrom * sqrTo < 1e-30) return 0;
    const double dot = static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y;
    const double c = std::clamp(dot / std::sqrt(sqrFrom * sqrTo), -1.0, 1.0);
    return static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
}

float SteeringWheel::GetInput() const {
    // A wheel configured without a range gives no input rather than an endless one.
    if (maxAngle == 0) return 0;
    // At 45 of 360 degrees the ratio is 0.125, which becomes 12.5, rounds to the even 12 and
    // returns 0.12.
    const double ratio = static_cast<double>(wheelAngle / maxAngle);
    return static_cast<float>(static_cast<double>(roundHalfEven(ratio * 100.0)) / 100.0);
}

int SteeringWheel::GetAngle() const { return static_cast<int>(std::floor(wheelAngle)); }

// Prefers the widget's own screen centre, then a projection through the parent UIRoot, then the
// raw position.
void SteeringWheel::projectCenter() {
    if (widget_) {
        wheelCenter = widget_->screenCenter();
        return;
    }
    const Vector3 p = transform().position();
    if (const UIRoot* root = gameObject().GetComponentInParent<UIRoot>())
        wheelCenter = root->UiToScreen(root->WorldToUi(p));
    else
        wheelCenter = {p.x, p.y};
}

void SteeringWheel::Start() {
    wheelRect = &gameObject();
    widget_ = gameObject().GetComponent<Widget>();
    projectCenter();
    sprite = gameObject().GetComponent<Sprite>();
    if (sprite) col = sprite->color;
}

void SteeringWheel::OnPointerDown(const PointerEvent& e) {
    engine().log().info("Steering wheel pressed");
    _isTouching = true;
    isHold = true;
    touchPos = e.position;
    // Starting from the press angle keeps the wheel from jumping to the finger on the first drag
    // frame.
    wheelTempAngle = angleBetween({0, 1}, touchPos - wheelCenter);
}

void SteeringWheel::OnPointerUp(const PointerEvent&) { _isTouching = false; }

void SteeringWheel::OnDrag(const PointerEvent& e) {
    _isTouching = true;
    touchPos = e.position;
    _isDragging = true;
}

void SteeringWheel::OnEndDrag(const PointerEvent&) {
    isHold = false;
    _isDragging = false;
}

void SteeringWheel::Update() {
    if (!(isHold && _isDragging)) {
        col.a = defaultAlpha;
        if (wheelAngle != 0) {
            // With speed 10, an angle of 25 goes 15, 5, 0; without this snap it would swing past
            // zero. The image follows a frame later.
            if (std::fabs(wheelFreeSpeed) > std::fabs(wheelAngle)) {
                wheelAngle = 0;
                return;
            }
            wheelAngle += wheelAngle > 0 ? -wheelFreeSpeed : wheelFreeSpeed;
        }
    } else {
        if (Interactable) {
            col.a = activeAlpha;
            wheelNewAngle = angleBetween({0, 1}, touchPos - wheelCenter);
            projectCenter();
            if ((touchPos - wheelCenter).magnitude() > centerDeadZoneRadius) {
                // The angle from straight up is unsigned, so clockwise motion raises it on the
                // right half and lowers it on the left, hence the opposite signs.
                const float d = wheelNewAngle - wheelTempAngle;
                if (touchPos.x > wheelCenter.x) wheelAngle += d;
                else wheelAngle -= d;
            }
            wheelAngle = std::clamp(wheelAngle, -std::fabs(maxAngle), std::fabs(maxAngle));
            // Also inside the dead zone, so that leaving it does not jump by the angle crossed there.
            wheelTempAngle = wheelNewAngle;
        }
        _touchDelayCurrent = _touchDelay;
    }
    if (sprite) sprite->color = col;
    // Turned only when the angle changed: the image's pose stays kept meanwhile.
    if (wheelRect && wheelAngle != shownAngle_) {
        wheelRect->transform().setLocalEulerAngles({0, 0, -wheelAngle});
        shownAngle_ = wheelAngle;
    }
}

TROVANIX_REGISTER_COMPONENT(SteeringWheel) {
    fields.add("maxAngle", &SteeringWheel::maxAngle);
    fields.add("wheelFreeSpeed", &SteeringWheel::wheelFreeSpeed);
    fields.add("centerDeadZoneRadius", &SteeringWheel::centerDeadZoneRadius);
    fields.add("defaultAlpha", &SteeringWheel::defaultAlpha);
    fields.add("activeAlpha", &SteeringWheel::activeAlpha);
    fields.add("Interactable", &SteeringWheel::Interactable);
}

}  // namespace trovanix
