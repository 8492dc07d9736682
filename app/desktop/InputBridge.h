#pragma once
// Turns a person's window events into the engine's own input, the same input the headless game
// reads: the mouse becomes the engine's mouse (pointer -1 of the interface's event system),
// fingers on a touch screen become touches, a game controller becomes the engine's gamepad. The
// keyboard drives through the game's control scheme: held keys become a driver's control state
// that the bot's control panel turns into touches on the on-screen pedals, buttons and wheel (or
// into the gamepad on the gamepad scheme). Outside driving, the keyboard and the pad's d-pad move a
// focus ring over the buttons that can be pressed, and Enter / Space / the pad's A press it with a
// tap at its centre.
//
// A press and a release that arrive within one frame reach the engine in two frames, so a quick
// click is never lost.
//
// Keys: W/S or Up/Down forward and reverse pedal (Shift: half travel, Ctrl: a tenth, to creep the
// forks into a pallet), A/D or Left/Right steer,
// R/PageUp forks up, F/PageDown forks down, T tilt, G tilt forwards, C camera, V forks camera,
// Escape or P pause and resume, Tab / Shift+Tab focus, Enter or Space press.

#include <SDL.h>

#include <array>
#include <memory>
#include <string_view>

#include "bot/ControlPanel.h"
#include "bot/ControlState.h"
#include "platform/math/Math.h"

namespace trovanix {
class Button;
class Engine;
class Widget;
}  // namespace trovanix

namespace trovanix::desktop {

class InputBridge {
public:
    explicit InputBridge(Engine& engine);
    ~InputBridge();
    InputBridge(const InputBridge&) = delete;
    InputBridge& operator=(const InputBridge&) = delete;

    // Takes one window event; false for events that are not input.
    bool handle(const SDL_Event& e, int windowHeight);
    // Hands the input gathered since the last frame to the engine; call once before each frame.
    // `drive` is false while another driver (the bot) has the controls.
    void beforeFrame(double dt, bool drive);

    // The button the keyboard focus is on (drawn with a ring), if any.
    const Widget* focused() const;
    // The driving controls the keyboard asked for this frame.
    const bot::ControlState& keyboardControls() const { return keys_; }
    // True while the level's driving controls take the keys (no popup or screen over them).
    bool driving() const { return driving_; }
    bool gamepadConnected() const { return pad_ != nullptr; }
    // Forgets the keys held (the window lost the keyboard: their releases go elsewhere).
    void releaseKeys() { keyHeld_.fill(false); }

private:
    enum class Action { None, Next, Previous, Left, Right, Up, Down, Press, Pause, Camera, ForksCamera, Tilt, TiltFront };
    void act(Action a);
    void moveFocus(int step, Vector2 direction);
    void tap(const Widget& w);
    bool tapNamed(std::string_view objectName);
    void collectReachable();
    bool modal() const;
    void openPad(int deviceIndex);
    void closePad();
    void readPad();

    Engine& engine_;
    // The level's controls, found again whenever another scene becomes active.
    std::unique_ptr<bot::ControlPanel> panel_;
    const void* panelScene_ = nullptr;
    bool inLevel_ = false;
    bool driving_ = false;
    bool keyboardHeld_ = false;
    // Keys held, from the key events themselves (events a program pushes into SDL's queue never
    // reach SDL's own keyboard state).
    std::array<bool, SDL_NUM_SCANCODES> keyHeld_{};
    bot::ControlState keys_;
    float wheel_ = 0;  // the keyboard's wheel, -100..100

    // Mouse, as the window saw it; a release in the frame of its press waits a frame.
    Vector2 mouseAt_{};
    bool mouseDown_ = false;
    bool mouseReleasePending_ = false;
    float scroll_ = 0;

    // Taps made for the keyboard: down this frame, up the next.
    static constexpr int kTapFinger = 900;
    int tapFrames_ = 0;
    Vector2 tapAt_{};

    // Touch-screen fingers: ids offset so they never meet the control panel's fingers.
    static constexpr int kFingerBase = 1000;
    struct FingerEvent {
        int id;
        Vector2 at;
        int kind;  // 0 down, 1 move, 2 up
    };
    std::array<FingerEvent, 64> fingers_{};
    std::size_t fingerCount_ = 0;

    // Focus over the buttons that can be pressed now.
    std::array<const Button*, 64> reachable_{};
    std::size_t reachableCount_ = 0;
    const Button* focus_ = nullptr;
    std::array<Action, 32> actions_{};
    std::size_t actionCount_ = 0;

    SDL_GameController* pad_ = nullptr;
    SDL_JoystickID padId_ = -1;
    std::array<bool, 15> padWasHeld_{};
};

}  // namespace trovanix::desktop
