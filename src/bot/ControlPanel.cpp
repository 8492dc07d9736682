#include "bot/ControlPanel.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"
#include "session/UIManager.h"
#include "vehicle/SteeringWheel.h"

namespace trovanix::bot {

namespace {

Widget* widgetOf(GameObject* o) { return o ? o->GetComponent<Widget>() : nullptr; }

// Pixels a finger moves sideways on a pedal so that the pedal takes its drags (the event system
// starts a drag past its threshold).
constexpr float kNudge = 14;
// Degrees the wheel finger travels at most in one frame.
constexpr float kWheelStep = 45;

// A finger reaches the widget at that point: the point is on the screen (a widget sliding in
// from below it is not reached yet) and no other widget covers it there.
bool hits(Engine& engine, const Widget& w, Vector2 at) {
    UISystem& ui = UISystem::of(engine);
    if (at.x < 0 || at.y < 0 || at.x > ui.screenSize.x || at.y > ui.screenSize.y) return false;
    const Widget* hit = ui.hitTest(at);
    return hit && &hit->gameObject() == &w.gameObject();
}

}  // namespace

bool ControlPanel::attach() {
    if (ui_) return true;
    UIManager* ui = engine_.FindObjectOfType<UIManager>();
    if (!ui) return false;
    ui_ = ui;
    controls_ = &ui->controls();
    const DrivingControls::Widgets& w = controls_->widgets();
    pedal_ = w._forwardButtonSlider;
    reverse_ = w._reverseButtonSlider;
    left_ = widgetOf(w.leftButton);
    right_ = widgetOf(w.rightButton);
    up_ = widgetOf(w.upButton);
    down_ = widgetOf(w.downButton);
    wheel_ = w._sW;
    wheelWidget_ = wheel_ ? widgetOf(&wheel_->gameObject()) : nullptr;
    return true;
}

Steering ControlPanel::steering() const {
    if (controls_ && controls_->usingJoystickControls()) return Steering::Stick;
    if (controls_ && controls_->GetSteeringWheelControl()) return Steering::Wheel;
    return Steering::Buttons;
}

void ControlPanel::applyGamepad(const ControlState& s) {
    // The controller polls a connected gamepad every frame; a trigger held with the other one
    // counts as the first alone, so both pedals together become neither (the forklift brakes).
    GamepadState& pad = engine_.input().gamepad;
    pad.connected = true;
    const bool forward = s.forward && !s.brake, reverse = s.brake && !s.forward;
    pad.rightTrigger = forward ? std::max(0.06f, s.pedal / 100.0f) : 0.0f;
    pad.leftTrigger = reverse ? std::max(0.06f, s.reverse / 100.0f) : 0.0f;
    pad.leftStick = {std::clamp(s.wheel, std::int8_t{-100}, std::int8_t{100}) / 100.0f, 0};
    pad.rightStick = {0, s.up ? -1.0f : (s.down ? 1.0f : 0.0f)};
    gamepadHeld_ = true;
}

void ControlPanel::press(Finger f, Widget* w, Vector2 at) {
    (void)w;
    engine_.input().beginTouch(f, at);
    holds_[f] = Hold{true, false, at};
}

void ControlPanel::move(Finger f, Vector2 at) {
    Hold& h = holds_[f];
    if (!h.down || at == h.at) return;
    engine_.input().moveTouch(f, at);
    h.at = at;
}

void ControlPanel::lift(Finger f) {
    Hold& h = holds_[f];
    if (!h.down) return;
    engine_.input().endTouch(f);
    h = Hold{};
}

void ControlPanel::holdButton(Finger f, Widget* w, bool held) {
    Hold& h = holds_[f];
    if (held && !h.down) {
        if (!w || !w->visible()) return;
        const Vector2 at = w->screenCenter();
        if (!hits(engine_, *w, at)) return;  // covered: a finger would press something else
        press(f, w, at);
    } else if (!held && h.down) {
        lift(f);
    }
}

Vector2 ControlPanel::pedalPoint(const Slider& pedal, int percent, bool nudged) const {
    const UIRect r = pedal.screenRect();
    const float v = std::clamp(percent, 0, 100) / 100.0f;
    Vector2 at{r.xMin + r.width() * 0.4f, r.yMin + r.height() * v};
    if (pedal.direction == SliderDirection::LeftToRight || pedal.direction == SliderDirection::RightToLeft) {
        const float u = pedal.direction == SliderDirection::RightToLeft ? 1 - v : v;
        at = {r.xMin + r.width() * u, r.yMin + r.height() * 0.4f};
        if (nudged) at.y += kNudge;
    } else {
        if (pedal.direction == SliderDirection::TopToBottom) at.y = r.yMax - r.height() * v;
        if (nudged) at.x += kNudge;
    }
    return at;
}

void ControlPanel::holdPedal(Finger f, Slider* pedal, bool held, int percent) {
    Hold& h = holds_[f];
    if (!held) {
        lift(f);
        return;
    }
    if (!pedal || !pedal->visible()) return;
    if (!h.down) {
        const Vector2 at = pedalPoint(*pedal, percent, false);
        if (!hits(engine_, *pedal, at)) return;
        press(f, pedal, at);
        return;
    }
    // Held: a sideways nudge starts the drag; from then on moves set the travel.
    const Vector2 at = pedalPoint(*pedal, percent, true);
    if (!h.dragging || at != h.at) {
        move(f, at);
        h.dragging = true;
    }
}

void ControlPanel::steerWheel(int percent) {
    Hold& h = holds_[kWheel];
    if (!wheel_ || !wheelWidget_ || !wheelWidget_->visible()) {
        lift(kWheel);
        return;
    }
    const UIRect r = wheelWidget_->screenRect();
    const float radius = 0.3f * std::min(r.width(), r.height());
    const Vector2 center = wheelWidget_->screenCenter();
    auto pointAt = [&](float degrees, float rad) {
        const float a = degrees * kDeg2Rad;
        return Vector2{center.x + rad * std::sin(a), center.y + rad * std::cos(a)};
    };
    if (!h.down) {
        // Take hold at the top, where the wheel's own reference angle is 0.
        wheelFingerAngle_ = 0;
        const Vector2 at = pointAt(0, radius);
        if (!hits(engine_, *wheelWidget_, at)) return;
        press(kWheel, wheelWidget_, at);
        return;
    }
    const float range = std::fabs(wheel_->maxAngle);
    const float want = std::clamp(percent, -100, 100) / 100.0f * range;
    const float step = std::clamp(want - wheel_->wheelAngle, -kWheelStep, kWheelStep);
    float next = wheelFingerAngle_ + step;
    // The wheel reads the finger's angle from screen-up without a sign and takes the side from
    // the finger's x: stop exactly on the vertical when crossing it, so no turn is lost.
    const float from = std::floor(wheelFingerAngle_ / 180.0f), to = std::floor(next / 180.0f);
    const bool onLine = std::fmod(std::fabs(wheelFingerAngle_), 180.0f) == 0.0f;
    if (from != to && !onLine) next = (step > 0 ? to : from) * 180.0f;
    wheelFingerAngle_ = next;
    // The first move goes out past the drag threshold so that the wheel follows the finger.
    Vector2 at = pointAt(next, radius + kNudge);
    if (std::fmod(std::fabs(next), 180.0f) == 0.0f) at.x = center.x;
    if (!h.dragging || at != h.at) {
        move(kWheel, at);
        h.dragging = true;
    }
}

void ControlPanel::apply(const ControlState& s) {
    if (tapRest_ > 0) --tapRest_;
    if (tapFinger_ >= 0) {
        engine_.input().endTouch(tapFinger_);
        holds_[tapFinger_] = Hold{};
        tapFinger_ = -1;
        // A finger lifted now cannot touch again in the same frame; and a tap needs time to act.
        tapRest_ = kTapRest;
    }
    if (!ui_ && !attach()) return;
    current_ = s;
    if (steering() == Steering::Stick) {
        for (int f = kPedal; f <= kWheel; ++f) lift(static_cast<Finger>(f));
        applyGamepad(s);
        return;
    }
    holdPedal(kPedal, pedal_, s.forward, s.pedal);
    holdPedal(kReverse, reverse_, s.brake, s.reverse);
    holdButton(kLeft, left_, s.left);
    holdButton(kRight, right_, s.right);
    holdButton(kUp, up_, s.up);
    holdButton(kDown, down_, s.down);
    if (steering() == Steering::Wheel) steerWheel(s.wheel);
    else lift(kWheel);
}

void ControlPanel::releaseAll() {
    for (int f = kPedal; f <= kTap; ++f) lift(static_cast<Finger>(f));
    if (gamepadHeld_) {
        GamepadState& pad = engine_.input().gamepad;
        pad.rightTrigger = pad.leftTrigger = 0;
        pad.leftStick = pad.rightStick = {};
    }
    tapFinger_ = -1;
    current_ = ControlState{};
}

bool ControlPanel::tap(std::string_view handler) {
    if (tapFinger_ >= 0 || tapRest_ > 0) return false;
    for (Button* b : engine_.FindObjectsOfType<Button>()) {
        if (!b->visible() || !b->isEnabled) continue;
        bool binds = false;
        for (const EventBinding& e : b->onClick) binds = binds || e.handler == handler;
        if (!binds) continue;
        const Vector2 at = b->screenCenter();
        if (!hits(engine_, *b, at)) continue;
        engine_.input().beginTouch(kTap, at);
        holds_[kTap] = Hold{true, false, at};
        tapFinger_ = kTap;
        return true;
    }
    return false;
}

}  // namespace trovanix::bot
