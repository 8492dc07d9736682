#pragma once
// The bot's fingers on the in-level interface: it turns a ControlState into touches on the
// widgets a player would touch (the pedals, the fork buttons, the arrow buttons or the on-screen
// steering wheel), where they are on screen, through the engine's touch input. The widgets then
// call the in-level controller's handlers exactly as they do for a player. When the level runs on
// the gamepad scheme (the profile's choice; the on-screen controls are hidden then) the same state
// goes to the engine's gamepad instead: triggers, left stick, right stick. Nothing here touches
// the forklift or the physics.
//
// Call apply() once before every frame; a state takes effect in the frame that follows.

#include <string_view>

#include "bot/ControlState.h"
#include "platform/math/Math.h"

namespace trovanix {
class Button;
class DrivingControls;
class Engine;
class GameObject;
class Slider;
class SteeringWheel;
class UIManager;
class Widget;
}  // namespace trovanix

namespace trovanix::bot {

class ControlPanel {
public:
    explicit ControlPanel(Engine& engine) : engine_(engine) {}

    // Finds the in-level controller and its widgets; false while they are not there.
    bool attach();
    bool attached() const { return ui_ != nullptr; }
    UIManager* ui() const { return ui_; }
    // The controller's driving controls (none before attach).
    const DrivingControls* controls() const { return controls_; }
    // What steers in the level now.
    Steering steering() const;

    // Touches the controls for this state.
    void apply(const ControlState& state);
    // Lifts every finger.
    void releaseAll();

    // Taps the shown button whose click calls `handler` at its centre, when a finger reaches it
    // there: on the screen (not while it slides in from beyond an edge) and covered by nothing (a
    // tap takes two frames: down, then up at the next apply). False when no such button is reached.
    bool tap(std::string_view handler);
    bool tapping() const { return tapFinger_ >= 0; }

    // The state last applied.
    const ControlState& current() const { return current_; }

private:
    enum Finger : int { kPedal = 1, kReverse, kLeft, kRight, kUp, kDown, kWheel, kTap };
    struct Hold {
        bool down = false;
        bool dragging = false;  // moved past the drag threshold once
        Vector2 at{};
    };
    void press(Finger f, Widget* w, Vector2 at);
    void lift(Finger f);
    void move(Finger f, Vector2 at);
    void holdButton(Finger f, Widget* w, bool held);
    void holdPedal(Finger f, Slider* pedal, bool held, int percent);
    void steerWheel(int percent);
    void applyGamepad(const ControlState& s);
    Vector2 pedalPoint(const Slider& pedal, int percent, bool nudged) const;

    Engine& engine_;
    UIManager* ui_ = nullptr;
    const DrivingControls* controls_ = nullptr;
    Slider* pedal_ = nullptr;
    Slider* reverse_ = nullptr;
    Widget* left_ = nullptr;
    Widget* right_ = nullptr;
    Widget* up_ = nullptr;
    Widget* down_ = nullptr;
    SteeringWheel* wheel_ = nullptr;
    Widget* wheelWidget_ = nullptr;
    Hold holds_[kTap + 1];
    int tapFinger_ = -1;
    int tapRest_ = 0;  // frames before the next tap
    static constexpr int kTapRest = 10;
    // The wheel finger's angle around the centre, degrees clockwise from screen-up, unwrapped.
    float wheelFingerAngle_ = 0;
    ControlState current_;
    bool gamepadHeld_ = false;
};

}  // namespace trovanix::bot
