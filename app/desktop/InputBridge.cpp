#include "InputBridge.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"

namespace trovanix::desktop {

namespace {

// At this rate a held key takes the wheel from the middle to full lock (100) in about 0.38 s; the
// return below takes about 0.29 s.
constexpr float kWheelRate = 260;   // % of the wheel's range per second while a key turns it
constexpr float kWheelReturn = 340; // % per second back to the middle once let go

// The affirmative button is known by its sprite's name alone, so renaming that sprite changes what
// Enter picks by default.
bool isGreen(const Button& b) {
    const Sprite* s = b.gameObject().GetComponent<Sprite>();
    return s && s->spriteName == "button_green";
}

bool binds(const Button& b, std::string_view handler) {
    for (const EventBinding& e : b.onClick)
        if (e.handler == handler) return true;
    return false;
}

// Count stands for a button without a match here, such as the guide button; readPad() skips it.
GamepadButton padButton(int sdl) {
    switch (sdl) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::North;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Select;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DpadRight;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        default: return GamepadButton::Count;
    }
}

}  // namespace

InputBridge::InputBridge(Engine& engine) : engine_(engine), panel_(std::make_unique<bot::ControlPanel>(engine)) {
    // A pad keeps reporting while the window has no focus (an offscreen window never has it).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Takes the first device SDL knows as a game controller. Pads plugged in later arrive through
    // handle().
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
        if (SDL_IsGameController(i)) openPad(i);
}

InputBridge::~InputBridge() { closePad(); }

// One pad at a time: while one is open, others are ignored. SDL's added event carries a device
// index but its removed event carries an instance id, so the id is kept to recognise this pad when
// it goes.
void InputBridge::openPad(int deviceIndex) {
    if (pad_) return;
    pad_ = SDL_GameControllerOpen(deviceIndex);
    if (!pad_) return;
    padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_));
    engine_.input().gamepad.connected = true;
    padWasHeld_.fill(false);
}

void InputBridge::closePad() {
    if (!pad_) return;
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
    padId_ = -1;
    // Resetting the whole state also drops sticks and buttons that were held when the pad went;
    // nothing would release them later.
    GamepadState& g = engine_.input().gamepad;
    g = GamepadState{};
}

// SDL counts y downwards from the top and the engine upwards from the bottom, hence the window
// height: in a window 720 high, y 100 becomes 620. The result is true for input events that are
// deliberately ignored too, such as the right mouse button.
bool InputBridge::handle(const SDL_Event& e, int windowHeight) {
    const float h = static_cast<float>(windowHeight);
    // Actions past the queue's 32 places in one frame are dropped.
    auto push = [&](Action a) {
        if (actionCount_ < actions_.size()) actions_[actionCount_++] = a;
    };
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // fingers come as touches
            mouseAt_ = {static_cast<float>(e.motion.x), h - static_cast<float>(e.motion.y)};
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
            mouseAt_ = {static_cast<float>(e.button.x), h - static_cast<float>(e.button.y)};
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouseDown_ = true;
                // A new press cancels a release still waiting, so the button simply stays down.
                mouseReleasePending_ = false;
            } else if (mouseDown_ && !engine_.input().mouse.leftHeld) {
                // beforeFrame() is what sets leftHeld, so mouseDown_ without leftHeld means the
                // engine has not been shown this press yet. Clearing mouseDown_ now would lose the
                // click.
                mouseReleasePending_ = true;  // pressed and let go within one frame
            } else {
                mouseDown_ = false;
            }
            return true;
        case SDL_MOUSEWHEEL: scroll_ += static_cast<float>(e.wheel.y); return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (fingerCount_ == fingers_.size()) return true;
            // SDL gives finger positions as fractions of the window, so they are scaled to the
            // interface's screen size and y is flipped: on a 1280 by 720 screen, (0.25, 0.25)
            // becomes (320, 540).
            const Vector2 screen = UISystem::of(engine_).screenSize;
            const int kind = e.type == SDL_FINGERDOWN ? 0 : (e.type == SDL_FINGERMOTION ? 1 : 2);
            fingers_[fingerCount_++] = {kFingerBase + static_cast<int>(e.tfinger.fingerId % 1000),
                                        {e.tfinger.x * screen.x, (1 - e.tfinger.y) * screen.y}, kind};
            return true;
        }
        case SDL_KEYDOWN: {
            if (e.key.keysym.scancode >= 0 && e.key.keysym.scancode < SDL_NUM_SCANCODES) keyHeld_[e.key.keysym.scancode] = true;
            // Key repeats are ignored, so a held P does not keep toggling the pause; Tab is let
            // through so that holding it walks the focus along.
            if (e.key.repeat && e.key.keysym.sym != SDLK_TAB) return true;
            const bool shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            switch (e.key.keysym.sym) {
                case SDLK_TAB: push(shift ? Action::Previous : Action::Next); break;
                case SDLK_LEFT: push(Action::Left); break;
                case SDLK_RIGHT: push(Action::Right); break;
                case SDLK_UP: push(Action::Up); break;
                case SDLK_DOWN: push(Action::Down); break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                case SDLK_SPACE: push(Action::Press); break;
                case SDLK_ESCAPE:
                case SDLK_p: push(Action::Pause); break;
                case SDLK_c: push(Action::Camera); break;
                case SDLK_v: push(Action::ForksCamera); break;
                case SDLK_t: push(Action::Tilt); break;
                case SDLK_g: push(Action::TiltFront); break;
                default: break;
            }
            return true;
        }
        case SDL_KEYUP:
            if (e.key.keysym.scancode >= 0 && e.key.keysym.scancode < SDL_NUM_SCANCODES) keyHeld_[e.key.keysym.scancode] = false;
            return true;
        case SDL_CONTROLLERDEVICEADDED: openPad(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (e.cdevice.which == padId_) closePad();
            return true;
        default: return false;
    }
}

// Polls the pad and reports a button only when it differs from padWasHeld_. beforeFrame() skips
// this call while the keyboard has the controls; padWasHeld_ then stays as it was, so a change
// that still holds at the next call is reported then.
void InputBridge::readPad() {
    if (!pad_) return;
    GamepadState& g = engine_.input().gamepad;
    g.connected = true;
    // Raw values run from -32768 to 32767, so the lowest would come out just under -1 without the
    // clamp.
    auto axis = [&](SDL_GameControllerAxis a) {
        return std::clamp(SDL_GameControllerGetAxis(pad_, a) / 32767.0f, -1.0f, 1.0f);
    };
    // Sticks as the pad reports them (down and right positive); the game reads the right stick
    // pushed up (negative) as forks up. A released trigger may report its minimum: never below 0.
    g.leftStick = {axis(SDL_CONTROLLER_AXIS_LEFTX), axis(SDL_CONTROLLER_AXIS_LEFTY)};
    g.rightStick = {axis(SDL_CONTROLLER_AXIS_RIGHTX), axis(SDL_CONTROLLER_AXIS_RIGHTY)};
    g.leftTrigger = std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    g.rightTrigger = std::max(0.0f, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    // The second limit keeps b inside padWasHeld_ when SDL's list of buttons is longer than its 15
    // entries.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < static_cast<int>(padWasHeld_.size()); ++b) {
        const GamepadButton gb = padButton(b);
        if (gb == GamepadButton::Count) continue;
        const bool held = SDL_GameControllerGetButton(pad_, static_cast<SDL_GameControllerButton>(b)) != 0;
        if (held && !padWasHeld_[b]) {
            g.press(gb);
            // Outside driving the pad moves the focus and presses buttons.
            if (!driving_) {
                if (gb == GamepadButton::DpadLeft) act(Action::Left);
                else if (gb == GamepadButton::DpadRight) act(Action::Right);
                else if (gb == GamepadButton::DpadUp) act(Action::Up);
                else if (gb == GamepadButton::DpadDown) act(Action::Down);
                else if (gb == GamepadButton::South) act(Action::Press);
            }
        } else if (!held && padWasHeld_[b]) {
            g.release(gb);
        }
        padWasHeld_[b] = held;
    }
}

bool InputBridge::modal() const {
    // A popup or a screen covers the view: the widget on top at the centre fills most of it and is
    // drawn (an invisible full-screen area that takes drags for the camera is no popup).
    UISystem& ui = UISystem::of(engine_);
    const Widget* top = ui.hitTest(ui.screenSize * 0.5f);
    if (!top) return false;
    const Sprite* drawn = top->gameObject().GetComponent<Sprite>();
    if (!drawn || !drawn->visible() || drawn->color.a < 0.05f || drawn->spriteName.empty()) return false;
    const UIRect r = top->screenRect();
    // On a 1000 by 500 screen the limit is 400000: a 900 by 450 panel (405000) counts as covering
    // the view, a 900 by 440 one (396000) does not.
    return r.width() * r.height() >= 0.8f * ui.screenSize.x * ui.screenSize.y;
}

void InputBridge::collectReachable() {
    reachableCount_ = 0;
    UISystem& ui = UISystem::of(engine_);
    const UIRect screen{0, 0, ui.screenSize.x, ui.screenSize.y};
    for (const Widget* w : ui.widgets()) {
        const auto* b = dynamic_cast<const Button*>(w);
        if (!b || !b->visible() || !b->isEnabled || reachableCount_ == reachable_.size()) continue;
        // Only what a player sees: the centre on the screen (a button parked off it to slide in
        // later is not there yet).
        const Vector2 centre = b->screenCenter();
        if (!screen.contains(centre)) continue;
        const Widget* hit = ui.hitTest(centre);
        if (!hit || &hit->gameObject() != &b->gameObject()) continue;
        reachable_[reachableCount_++] = b;
    }
    // Reading order: rows a 24th of the screen tall from the top, then left to right (the same
    // order the layout check lists controls in).
    const float row = std::max(1.0f, ui.screenSize.y / 24);
    auto key = [&](const Button* b) {
        const Vector2 c = b->screenCenter();
        return std::pair{std::floor((ui.screenSize.y - c.y) / row), c.x};
    };
    std::stable_sort(reachable_.begin(), reachable_.begin() + static_cast<std::ptrdiff_t>(reachableCount_),
                     [&](const Button* a, const Button* b) { return key(a) < key(b); });
    bool stillThere = false;
    for (std::size_t i = 0; i < reachableCount_; ++i) stillThere = stillThere || reachable_[i] == focus_;
    if (!stillThere) focus_ = nullptr;
}

const Widget* InputBridge::focused() const {
    // The frame may have taken the button away since the focus was set.
    for (const Widget* w : UISystem::of(engine_).widgets())
        if (w == focus_) return focus_;
    return nullptr;
}

// Two ways to move: a step other than 0 walks the reading order and wraps at its ends, while step
// 0 looks for a neighbour along the unit vector direction.
void InputBridge::moveFocus(int step, Vector2 direction) {
    if (reachableCount_ == 0) return;
    // The count itself serves as "not found", since valid indices lie below it.
    std::size_t at = reachableCount_;
    for (std::size_t i = 0; i < reachableCount_; ++i)
        if (reachable_[i] == focus_) at = i;
    if (at == reachableCount_) {
        // Nothing focused yet: start on the affirmative button, else the first.
        focus_ = reachable_[0];
        for (std::size_t i = 0; i < reachableCount_; ++i)
            if (isGreen(*reachable_[i])) {
                focus_ = reachable_[i];
                break;
            }
        return;
    }
    if (step != 0) {
        const auto n = static_cast<std::ptrdiff_t>(reachableCount_);
        // Adding n before the second remainder keeps the index from going negative: with 4
        // buttons, a step of -1 from index 0 gives (-1 + 4) % 4 = 3, the last one.
        focus_ = reachable_[static_cast<std::size_t>(((static_cast<std::ptrdiff_t>(at) + step) % n + n) % n)];
        return;
    }
    // The nearest button in the direction asked.
    const Vector2 from = focus_->screenCenter();
    const Button* best = nullptr;
    float bestScore = 1e30f;
    for (std::size_t i = 0; i < reachableCount_; ++i) {
        const Vector2 d = reachable_[i]->screenCenter() - from;
        const float along = d.x * direction.x + d.y * direction.y;
        // Leaves out the focused button itself, whose distance is 0, and whatever lies level with
        // it or behind.
        if (along <= 1) continue;
        const float across = std::fabs(d.x * direction.y - d.y * direction.x);
        // Sideways distance counts double, so a button straight ahead is preferred: one 100 ahead
        // scores 100, one 60 ahead but 30 to the side scores 120.
        const float score = along + 2 * across;
        if (score < bestScore) bestScore = score, best = reachable_[i];
    }
    // With no button that way the focus stays where it is.
    if (best) focus_ = best;
}

void InputBridge::tap(const Widget& w) {
    // All taps share one finger id, so a second tap has to wait until the first has lifted; it is
    // dropped, not queued.
    if (tapFrames_ > 0) return;
    tapAt_ = w.screenCenter();
    engine_.input().beginTouch(kTapFinger, tapAt_);
    // beforeFrame() counts this down at its start: 1 at the next call, 0 at the one after, where
    // the touch ends.
    tapFrames_ = 2;
}

// Searches only the buttons that can be pressed now, so a shortcut does nothing while its button
// is hidden or covered. The false result lets Pause fall through to the resume button.
bool InputBridge::tapNamed(std::string_view objectName) {
    for (std::size_t i = 0; i < reachableCount_; ++i)
        if (reachable_[i]->gameObject().name() == objectName) {
            tap(*reachable_[i]);
            return true;
        }
    return false;
}

void InputBridge::act(Action a) {
    // While driving, the arrow keys are pedals and steering, so they must not move the focus as
    // well. Tab has no driving use and works in both cases.
    const bool navigate = !driving_;
    switch (a) {
        case Action::None: break;
        case Action::Next: moveFocus(1, {}); break;
        case Action::Previous: moveFocus(-1, {}); break;
        case Action::Left: if (navigate) moveFocus(0, {-1, 0}); break;
        case Action::Right: if (navigate) moveFocus(0, {1, 0}); break;
        case Action::Up: if (navigate) moveFocus(0, {0, 1}); break;
        case Action::Down: if (navigate) moveFocus(0, {0, -1}); break;
        case Action::Press: {
            if (focus_) {
                tap(*focus_);
                break;
            }
            // Nothing focused: skip a count-up, else press the affirmative button when there is one.
            const Button* pick = nullptr;
            for (std::size_t i = 0; i < reachableCount_ && !pick; ++i)
                if (binds(*reachable_[i], "SkipSummary")) pick = reachable_[i];
            for (std::size_t i = 0; i < reachableCount_ && !pick; ++i)
                if (isGreen(*reachable_[i])) pick = reachable_[i];
            // While driving, the first button of the list could be any of the level's controls, so
            // Enter with no focus leaves it alone.
            if (!pick && !driving_ && reachableCount_ > 0) pick = reachable_[0];
            if (pick) tap(*pick);
            break;
        }
        case Action::Pause: if (!tapNamed("PauseButton")) tapNamed("ResumeButton"); break;
        case Action::Camera: tapNamed("CameraButton"); break;
        case Action::ForksCamera: tapNamed("ForksCameraButton"); break;
        case Action::Tilt: tapNamed("AngleButton"); break;
        case Action::TiltFront: tapNamed("FrontTiltButton"); break;
    }
}

// With drive false the keys give no driving controls, and the arrows and Enter work on the
// interface instead.
void InputBridge::beforeFrame(double dt, bool drive) {
    Input& input = engine_.input();
    // A keyboard tap lifts in the frame after it went down.
    if (tapFrames_ > 0 && --tapFrames_ == 0) input.endTouch(kTapFinger);

    input.mouse.position = mouseAt_;
    input.mouse.leftHeld = mouseDown_;
    // leftHeld was set to true just above, so the engine sees the press in this frame and the
    // release in the next.
    if (mouseReleasePending_) {
        mouseReleasePending_ = false;
        mouseDown_ = false;  // next frame
    }
    // Added rather than assigned, so scrolling already in the engine's input is kept.
    input.mouse.scrollDelta += scroll_;
    scroll_ = 0;
    for (std::size_t i = 0; i < fingerCount_; ++i) {
        const FingerEvent& f = fingers_[i];
        const Touch* t = input.findTouch(f.id);
        if (f.kind == 0) input.beginTouch(f.id, f.at);
        else if (f.kind == 1) input.moveTouch(f.id, f.at);
        else if (t && t->phase == TouchPhase::Began) {
            // Down and up in one frame: the end waits for the next frame.
            fingers_[0] = f;
            fingerCount_ = 1;
            goto fingersKept;
        } else {
            input.endTouch(f.id);
        }
    }
    fingerCount_ = 0;
fingersKept:

    // panelScene_ starts as null, so the first frame with an active scene takes this path too.
    if (engine_.activeScene() != panelScene_) {
        // A new scene: the old controls are gone with the old interface.
        panelScene_ = engine_.activeScene();
        panel_->releaseAll();  // lifts its fingers; reads nothing of the old interface
        panel_ = std::make_unique<bot::ControlPanel>(engine_);
        keyboardHeld_ = false;
        focus_ = nullptr;
    }
    // The order matters: driving_ depends on inLevel_, and readPad() and act() further down use
    // both the fresh button list and driving_.
    inLevel_ = panel_->attach();
    collectReachable();
    driving_ = drive && inLevel_ && !modal();

    // The keyboard's driving controls.
    const auto& k = keyHeld_;
    const bool shift = k[SDL_SCANCODE_LSHIFT] || k[SDL_SCANCODE_RSHIFT];
    const bool ctrl = k[SDL_SCANCODE_LCTRL] || k[SDL_SCANCODE_RCTRL];
    const bool fwd = k[SDL_SCANCODE_W] || k[SDL_SCANCODE_UP];
    const bool rev = k[SDL_SCANCODE_S] || k[SDL_SCANCODE_DOWN];
    const bool left = k[SDL_SCANCODE_A] || k[SDL_SCANCODE_LEFT];
    const bool right = k[SDL_SCANCODE_D] || k[SDL_SCANCODE_RIGHT];
    const bool up = k[SDL_SCANCODE_R] || k[SDL_SCANCODE_PAGEUP];
    const bool down = k[SDL_SCANCODE_F] || k[SDL_SCANCODE_PAGEDOWN];
    const float step = static_cast<float>(dt);
    // Left and right held together cancel out, and the wheel then returns to the middle as if
    // neither were held.
    const int turn = (right ? 1 : 0) - (left ? 1 : 0);
    // At 60 frames a second a held key adds about 4.3 per frame and letting go takes off about
    // 5.7. The limits at 0 stop the return from swinging past the middle.
    if (turn != 0) wheel_ = std::clamp(wheel_ + turn * kWheelRate * step, -100.0f, 100.0f);
    else wheel_ = wheel_ > 0 ? std::max(0.0f, wheel_ - kWheelReturn * step) : std::min(0.0f, wheel_ + kWheelReturn * step);
    keys_ = {};
    if (driving_) {
        // A key gives its pedal full travel; less for fine work: half, or a tenth to creep the
        // forks into a pallet (half travel runs the forklift at 2.3 m/s: it pushes the pallet away).
        const auto travel = static_cast<std::int8_t>(ctrl ? 10 : shift ? 50 : 100);
        keys_.forward = fwd;
        keys_.brake = rev;
        keys_.pedal = fwd ? travel : 0;
        keys_.reverse = rev ? travel : 0;
        if (panel_->steering() == bot::Steering::Buttons) {
            keys_.left = left;
            keys_.right = right;
        }
        keys_.up = up;
        keys_.down = down;
        // Rounding lets the wheel reach a true 0 as soon as it is within half a percent of the
        // middle.
        keys_.wheel = static_cast<std::int8_t>(std::lround(wheel_));
    }
    // A wheel still on its way back counts as active, so after the keys are let go the panel stays
    // in the keyboard's hands until the rounded wheel is 0.
    const bool active = keys_ != bot::ControlState{};
    if (active) {
        panel_->apply(keys_);
        keyboardHeld_ = true;
    } else if (keyboardHeld_) {
        // Runs once, in the first frame without keyboard controls, to lift what the last apply()
        // left pressed.
        panel_->releaseAll();
        keyboardHeld_ = false;
    }
    // A real pad, unless the keyboard holds the controls this frame.
    if (!active) readPad();

    // Runs after the button list is rebuilt, so a tap goes to a button present in this frame.
    for (std::size_t i = 0; i < actionCount_; ++i) act(actions_[i]);
    actionCount_ = 0;
}

}  // namespace trovanix::desktop
