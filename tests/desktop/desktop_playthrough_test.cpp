// Level 1 played through the window as a person plays it, from the main menu to the level's summary
// and back to the menu: once with the keyboard alone and once with a gamepad alone (SDL's virtual
// game controller). Every input is an SDL event or a pad state the program reads; nothing touches
// the interface or the forklift directly. The driving is the driving bot's judgement (it decides
// each frame's controls), handed to the game only through the keys or the pad the way fingers
// would: pedal keys with Shift for half travel, steering keys held until the wheel comes round to
// the bot's angle, fork keys; or triggers and sticks.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "InputBridge.h"
#include "bot/ControlPanel.h"
#include "bot/DrivingBot.h"
#include "desktop_rig.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix::testing {

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr int kLevelFrames = 300 * 50;  // five minutes of game time: level 1 takes the bot about two

// The shown button that calls `handler` when clicked, if any.
const Button* buttonCalling(Engine& engine, std::string_view handler) {
    for (const Widget* w : UISystem::of(engine).widgets()) {
        const auto* b = dynamic_cast<const Button*>(w);
        if (!b || !b->visible()) continue;
        // On the screen, where a person sees it (one sliding in or away is not there yet).
        const Vector2 c = b->screenCenter(), screen = UISystem::of(engine).screenSize;
        if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y) continue;
        for (const EventBinding& e : b->onClick)
            if (e.handler == handler) return b;
    }
    return nullptr;
}

bool menuSettled(DesktopRig& rig) {
    if (!rig.engine().IsSceneLoaded("mainMenu")) return false;
    const GameObject* menu = rig.engine().Find("UI Root");
    const GameObject* loading = menu ? menu->findChild("_LoadingScreen") : nullptr;
    return loading && !loading->activeSelf();
}

// The profile's cash: the menu credits a finished level's rewards to it.
int cashOf(DesktopRig& rig) {
    const PlayerDataManager* profile = PlayerDataManager::Instance(rig.engine());
    return profile ? profile->GetCurrentCash() : -1;
}

// The ways of pressing: the keyboard (Tab to move the focus ring, Enter to press) or the pad
// (d-pad towards the button, A to press).
class Hands {
public:
    virtual ~Hands() = default;
    // Moves the focus ring onto the named shown button; false when it cannot be reached.
    virtual bool focusOn(const std::string& objectName) = 0;
    virtual void press() = 0;
    // The level's controls for this frame, as the bot wants them.
    virtual void drive(const bot::ControlState& s) = 0;
    virtual void letGo() = 0;
    virtual bot::Steering steering() = 0;
};

std::string focusedName(DesktopRig& rig) {
    const Widget* f = rig.app().input().focused();
    return f ? f->gameObject().name() : "";
}

// The keys give a pedal full travel, half with Shift, a tenth with Ctrl: the nearest of these (the
// bot eases off by letting go, as a person does).
int keyTravel(bool held, int wanted) { return !held || wanted < 3 ? 0 : wanted < 30 ? 10 : wanted < 70 ? 50 : 100; }

class Keyboard : public Hands {
public:
    explicit Keyboard(DesktopRig& rig) : rig_(rig), panel_(rig.engine()) {}

    bool focusOn(const std::string& objectName) override {
        for (int i = 0; i < 60; ++i) {
            if (focusedName(rig_) == objectName) return true;
            rig_.tapKey(SDL_SCANCODE_TAB);
            rig_.frames(2);
        }
        return false;
    }
    void press() override {
        rig_.tapKey(SDL_SCANCODE_RETURN);
        rig_.frames(2);
    }
    void drive(const bot::ControlState& s) override {
        const int forward = keyTravel(s.forward, s.pedal), reverse = keyTravel(s.brake, s.reverse);
        hold(SDL_SCANCODE_W, forward > 0);
        hold(SDL_SCANCODE_S, reverse > 0);
        hold(SDL_SCANCODE_LSHIFT, forward == 50 || reverse == 50);
        hold(SDL_SCANCODE_LCTRL, forward == 10 || reverse == 10);
        hold(SDL_SCANCODE_R, s.up);
        hold(SDL_SCANCODE_F, s.down);
        if (steering() == bot::Steering::Buttons) {
            hold(SDL_SCANCODE_A, s.left);
            hold(SDL_SCANCODE_D, s.right);
        } else {
            // The keys turn the wheel at a steady rate and it springs back when they are let go:
            // held while the wheel is short of the bot's angle.
            const int now = rig_.app().input().keyboardControls().wheel;
            hold(SDL_SCANCODE_D, s.wheel > now + 2);
            hold(SDL_SCANCODE_A, s.wheel < now - 2);
        }
    }
    void letGo() override {
        for (SDL_Scancode c : std::set<SDL_Scancode>(held_)) hold(c, false);
    }
    bot::Steering steering() override {
        panel_.attach();
        return panel_.steering();
    }

private:
    void hold(SDL_Scancode c, bool down) {
        if (down == (held_.count(c) > 0)) return;
        rig_.key(c, down);
        if (down) held_.insert(c);
        else held_.erase(c);
    }

    DesktopRig& rig_;
    bot::ControlPanel panel_;  // only to read how the level steers
    std::set<SDL_Scancode> held_;
};

class Gamepad : public Hands {
public:
    explicit Gamepad(DesktopRig& rig) : rig_(rig) {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ >= 0) pad_ = SDL_JoystickOpen(index_);
        letGo();
    }
    ~Gamepad() override {
        if (pad_) SDL_JoystickClose(pad_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    bool attached() const { return pad_ != nullptr; }

    // Towards the button on the d-pad, along the longer way first; a way already tried from the
    // button the ring is on is not tried again (the nearest button that way may lead back).
    bool focusOn(const std::string& objectName) override {
        std::set<std::pair<std::string, int>> tried;
        for (int i = 0; i < 40; ++i) {
            const std::string at = focusedName(rig_);
            if (at == objectName) return true;
            GameObject* target = rig_.engine().Find(objectName);
            const Widget* focus = rig_.app().input().focused();
            if (!target || !target->GetComponent<Widget>()) return false;
            if (!focus) {
                tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // nothing focused: the first press puts the ring on
                continue;
            }
            const Vector2 d = target->GetComponent<Widget>()->screenCenter() - focus->screenCenter();
            const SDL_GameControllerButton across = d.x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT;
            const SDL_GameControllerButton upDown = d.y > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
            const bool wide = std::fabs(d.x) > std::fabs(d.y);
            bool pressed = false;
            for (SDL_GameControllerButton b : {wide ? across : upDown, wide ? upDown : across}) {
                if (!tried.insert({at, b}).second) continue;
                tap(b);
                pressed = true;
                break;
            }
            if (!pressed) return false;
        }
        return false;
    }
    void press() override { tap(SDL_CONTROLLER_BUTTON_A); }
    void drive(const bot::ControlState& s) override {
        // As the game reads a pad on its gamepad scheme: triggers are the pedals (both together:
        // neither), the left stick steers, the right stick pushed up lifts the forks.
        const bool forward = s.forward && !s.brake, reverse = s.brake && !s.forward;
        trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, forward ? std::max(0.06f, s.pedal / 100.0f) : 0.0f);
        trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, reverse ? std::max(0.06f, s.reverse / 100.0f) : 0.0f);
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(std::lround(s.wheel / 100.0 * 32767)));
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTY, static_cast<Sint16>(s.up ? -32767 : s.down ? 32767 : 0));
    }
    void letGo() override {
        if (!pad_) return;
        trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
        trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_LEFTX, 0);
        SDL_JoystickSetVirtualAxis(pad_, SDL_CONTROLLER_AXIS_RIGHTY, 0);
    }
    bot::Steering steering() override { return bot::Steering::Stick; }

private:
    void tap(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(pad_, b, 1);
        rig_.frames(2);
        SDL_JoystickSetVirtualButton(pad_, b, 0);
        rig_.frames(2);
    }
    // A virtual pad's trigger runs over the whole axis: released is its minimum.
    void trigger(SDL_GameControllerAxis a, float v) {
        SDL_JoystickSetVirtualAxis(pad_, a, static_cast<Sint16>(std::lround(-32768.0 + std::clamp(v, 0.0f, 1.0f) * 65535.0)));
    }

    DesktopRig& rig_;
    int index_ = -1;
    SDL_Joystick* pad_ = nullptr;
};

// Presses the named shown buttons one after another, waiting for each to appear.
void pressInTurn(DesktopRig& rig, Hands& hands, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        ASSERT_TRUE(rig.framesUntil([&] { return rig.active(name); }, 300)) << "'" << name << "' never showed";
        rig.frames(20);  // screens slide in
        ASSERT_TRUE(hands.focusOn(name)) << "the focus does not reach '" << name << "' (on '" << focusedName(rig) << "')";
        hands.press();
    }
}

// From the main menu into level 1, through it to its summary, and back to the menu.
void playLevelOneFromTheMenu(DesktopRig& rig, Hands& hands, bool gamepad) {
    ASSERT_TRUE(rig.framesUntil([&] { return menuSettled(rig); }, 600)) << "a returning player starts at the menu";
    const int cash = cashOf(rig);
    pressInTurn(rig, hands, {"Button_Play", "Button_Career", "Button_OpenWarehouse", "1", "_levelStartButton"});
    ASSERT_TRUE(rig.framesUntil([&] { return rig.active("StartButton"); }, 500)) << "level 1 did not start";
    rig.frames(5);
    hands.press();  // the start popup's only button
    if (gamepad) {
        // The level offers its gamepad scheme when a pad is connected; yes.
        pressInTurn(rig, hands, {"GamepadYesButton"});
    }

    std::unique_ptr<bot::DrivingBot> bot;
    bool summary = false;
    for (int i = 0; i < kLevelFrames && !summary; ++i) {
        if (const Button* claim = buttonCalling(rig.engine(), "ClaimPoster")) {
            // The safety poster found: the level waits under its panel until it is claimed.
            hands.letGo();
            const std::string name = claim->gameObject().name();
            if (!hands.focusOn(name))
                FAIL() << "the focus does not reach the poster's '" << name << "' (at " << claim->screenRect().yMin << ".."
                       << claim->screenRect().yMax << ", focus on '" << focusedName(rig) << "')";
            hands.press();
            rig.frames(10);
            continue;
        }
        summary = rig.active("SummaryContinueButton");
        if (rig.app().input().driving()) {
            if (!bot) bot = std::make_unique<bot::DrivingBot>(rig.engine());
            hands.drive(bot->step(hands.steering()));
            ASSERT_NE(bot->phase(), bot::DrivingBot::Phase::GaveUp) << bot->problem();
        } else {
            hands.letGo();
        }
        rig.frames(1);
    }
    hands.letGo();
    ASSERT_TRUE(summary) << "no summary after " << kLevelFrames / 50 << " s of play; the bot was "
                         << (bot ? bot::DrivingBot::name(bot->phase()) : "never driving");

    // The summary: its count-up, the rewards page, then on to the menu.
    for (int i = 0; i < 10 && !rig.engine().IsSceneLoaded("mainMenu"); ++i) {
        rig.frames(30);
        // Three stars the first time: the reward box over the summary is opened and collected first.
        for (const char* box : {"BoxCollectButton", "RandomRewardCollectButton"}) {
            if (!buttonCalling(rig.engine(), box == std::string("BoxCollectButton") ? "OpenBox" : "ClaimRandomReward")) continue;
            ASSERT_TRUE(hands.focusOn(box)) << "the focus does not reach the reward box's '" << box << "'";
            hands.press();
            rig.frames(40);
        }
        // (The box may come up while the count-up ends: then it is the next round's.)
        if (rig.active("SummaryContinueButton") && !hands.focusOn("SummaryContinueButton")) continue;
        hands.press();
        rig.framesUntil([&] { return rig.engine().IsSceneLoaded("mainMenu"); }, 100);
    }
    ASSERT_TRUE(rig.framesUntil([&] { return menuSettled(rig); }, 600)) << "back at the menu";
    // The menu credits the level's cash.
    EXPECT_TRUE(rig.framesUntil([&] { return cashOf(rig) > cash; }, 600)) << "cash " << cash << " -> " << cashOf(rig);
}

}  // namespace

// A returning player: the first start of a fresh profile goes to the tutorial (and saves the
// profile); the game is started again.
void returningPlayer(DesktopRig& rig) {
    ASSERT_TRUE(rig.framesUntil([&] { return rig.engine().IsSceneLoaded("0"); }, 600)) << "the first start opens the tutorial";
    rig.frames(10);
    rig.restart();
}

TEST(DesktopPlaythrough, LevelOneFromTheMenuToItsSummaryAndBackWithTheKeyboardAlone) {
    DesktopRig rig("", "player", kWidth, kHeight);
    returningPlayer(rig);
    Keyboard keys(rig);
    playLevelOneFromTheMenu(rig, keys, false);
}

TEST(DesktopPlaythrough, LevelOneFromTheMenuToItsSummaryAndBackWithAGamepadAlone) {
    DesktopRig rig("", "player", kWidth, kHeight);
    returningPlayer(rig);
    Gamepad pad(rig);
    ASSERT_TRUE(pad.attached()) << SDL_GetError();
    ASSERT_TRUE(rig.framesUntil([&] { return rig.app().input().gamepadConnected(); }, 50));
    playLevelOneFromTheMenu(rig, pad, true);
}

}  // namespace trovanix::testing
