// Control schemes, control groups, the gamepad and its popup, on the real in-level interface.

#include <functional>

#include "controls_fixture.h"
#include "core/Settings.h"
#include "platform/ui/Tween.h"
#include "vehicle/SteeringWheel.h"

using namespace trovanix;
using trovanix::testing::ControlReading;
using trovanix::testing::ControlsTest;

namespace {
constexpr const char* kEightButtons[] = {"UpButton", "DownButton", "AngleButton", "FrontTiltButton",
                                         "ForksCameraButton", "CameraButton", "ForwardPedal", "ReversePedal"};
// The scheme setters show these only on the gamepad scheme, but the tutorial shows them on the
// wheel scheme too, so they don't tell which scheme is active.
constexpr const char* kGamepadIcons[] = {"GamepadIconPedals", "GamepadIconForks", "GamepadIconCamera"};
// Folds an angle above 180 to its negative equivalent so that small turns either way compare as
// signed numbers: 330 becomes -30, while 180 stays 180.
float eulerAnglesY(GameObject& o) {
    float y = o.transform().localEulerAngles().y;
    return y > 180 ? y - 360 : y;
}
}  // namespace

// ---- Scheme setters and cycling --------------------------------------------------------------

TEST_F(ControlsTest, SchemeSettersSetFlagsGroupsButtonsAndTheStoredScheme) {
    struct Case {
        const char* name;
        std::function<void(DrivingControls&)> set;
        // Expected scheme flags. At most one is true, and on the gamepad scheme all three are
        // false.
        bool wheel, buttons, slider;
        bool arrowsShown, wheelShown, slidersShown;
        int stored;
        // buttonsShown applies to each of kEightButtons; iconsShown applies to each of
        // kGamepadIcons and to SteeringPopupOnHUD.
        bool buttonsShown, iconsShown, joystick;
    };
    // The slider is left to the next test, since its flag and its stored number name different
    // schemes.
    const Case cases[] = {
        {"wheel", [](DrivingControls& m) { m.SetWheelSteering(); }, true, false, false, false, true, false, 0, true, false, false},
        {"buttons", [](DrivingControls& m) { m.SetButtonsSteering(); }, false, true, false, true, false, false, 1, true, false, false},
        {"gamepad", [](DrivingControls& m) { m.SetGamepadSteering(); }, false, false, false, false, false, false, 2, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scene is rebuilt for each case but the profile lives on, so the buttons case starts
        // from the stored 0 and the gamepad case from the stored 1.
        loadLevel();
        closeStartPopup();
        c.set(ui->controls());
        EXPECT_EQ(ui->controls().GetSteeringWheelControl(), c.wheel);
        EXPECT_EQ(ui->controls().GetButtonControl(), c.buttons);
        EXPECT_EQ(ui->controls().GetSliderControl(), c.slider);
        // activeSelf is the object's own flag, so these checks hold whether or not a parent is
        // hidden.
        EXPECT_EQ(activeSelf("ArrowControls"), c.arrowsShown);
        EXPECT_EQ(activeSelf("SteeringWheel"), c.wheelShown);
        EXPECT_EQ(activeSelf("SteeringSlider"), c.slidersShown);
        EXPECT_EQ(setting(settings::kControlScheme), c.stored);
        for (const char* b : kEightButtons) EXPECT_EQ(activeSelf(b), c.buttonsShown) << b;
        for (const char* i : kGamepadIcons) EXPECT_EQ(activeSelf(i), c.iconsShown) << i;
        EXPECT_EQ(activeSelf("SteeringPopupOnHUD"), c.iconsShown);
        EXPECT_EQ(ui->controls().usingJoystickControls(), c.joystick);
        EXPECT_EQ(reads().joystick, c.joystick);
    }
    // The log isn't cleared between cases, so a single check after the loop still finds the
    // message of the gamepad case.
    EXPECT_TRUE(e.logSink->contains(LogLevel::Warning, "Setting Gamepad Steering"));
}

TEST_F(ControlsTest, SliderSchemeStoresTheWheelAndLeavesTheButtons) {
    loadLevel();
    closeStartPopup();
    // Stores 1 first. Without this the 0 expected below could simply be the value the profile
    // started with.
    ui->controls().SetButtonsSteering();
    // Hides the parent of the buttons, so the last check can tell that choosing the slider doesn't
    // show it again.
    ui->controls().HideAllOnScreenButtons();
    ui->controls().SetSliderSteering();
    EXPECT_TRUE(ui->controls().GetSliderControl());
    EXPECT_FALSE(ui->controls().GetButtonControl());
    EXPECT_TRUE(activeSelf("SteeringSlider"));
    EXPECT_FALSE(activeSelf("ArrowControls"));
    EXPECT_EQ(setting(settings::kControlScheme), 0);
    EXPECT_FALSE(activeSelf("OnScreenButtons"));
}

// Polling is a flag separate from the scheme: choosing the gamepad turns it on, and moving to the
// wheel, buttons or slider leaves it on. Answering No to the gamepad popup is what clears it here.
TEST_F(ControlsTest, OnlyTheGamepadAnswersChangeTheGamepadPolling) {
    loadLevel();
    closeStartPopup();
    ui->controls().SetGamepadSteering();
    ui->controls().SetWheelSteering();
    ui->controls().SetButtonsSteering();
    ui->controls().SetSliderSteering();
    EXPECT_TRUE(ui->controls().usingJoystickControls());
    ui->controls().GamepadDetectedPopup_Question_No();
    EXPECT_FALSE(ui->controls().usingJoystickControls());
}

// These calls do two things in order: they store the scheme, then close the start popup, which
// applies whatever is stored. The result therefore depends on the stored number and not on the
// scheme just named, which matters for the slider.
TEST_F(ControlsTest, SetControlsToSchemeClosesThePopupAndReappliesTheStoredScheme) {
    loadLevel();
    ASSERT_TRUE(ui->controls().locked());
    ui->controls().SetControlsToButtons();
    EXPECT_FALSE(ui->controls().locked());
    EXPECT_FALSE(shown("LevelStartPopup"));
    EXPECT_EQ(setting(settings::kControlScheme), 1);
    EXPECT_TRUE(ui->controls().GetButtonControl());
    EXPECT_TRUE(activeSelf("ArrowControls"));

    // The slider scheme is stored as the wheel's, so closing the popup brings the wheel back.
    ui->controls().SetControlsToSlider();
    EXPECT_EQ(setting(settings::kControlScheme), 0);
    EXPECT_TRUE(ui->controls().GetSteeringWheelControl());
    EXPECT_FALSE(ui->controls().GetSliderControl());

    // Connected before the scheme is stored, because a stored 2 without a pad falls back to the
    // wheel at scene start.
    e->input().gamepad.connected = true;
    ui->controls().SetControlsToGamepad();
    EXPECT_EQ(setting(settings::kControlScheme), 2);
    EXPECT_TRUE(ui->controls().usingJoystickControls());
}

// Right steps 0, 1, 2 and back to 0, Left steps the other way, and 2 is skipped when no pad is
// connected. So Right from 1 gives 2 with a pad and 0 without, and Left from 0 gives 2 with a pad
// and 1 without.
TEST_F(ControlsTest, SchemeCyclingFromThePausePanel) {
    struct Case {
        int from;
        bool gamepad;
        bool right;  // SteeringRight, else SteeringLeft
        int to;
    };
    // In the last row the pad is absent, so scene start has already replaced the stored 2 with 0,
    // and Left then goes from 0 to 1.
    const Case cases[] = {
        {0, false, true, 1}, {1, false, true, 0},
        {1, true, true, 2},  {2, true, true, 0},
        {0, false, false, 1},  {0, true, false, 2},
        {1, false, false, 0},  {2, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " gamepad " << c.gamepad);
        setting(settings::kControlScheme, c.from);
        e->input().gamepad.connected = c.gamepad;
        loadLevel();
        // Cleared after loading so that the check below proves the cycling call itself marked the
        // settings as changed.
        ui->controls().setSettingsDirty(false);
        if (c.right) ui->controls().SteeringRight();
        else ui->controls().SteeringLeft();
        EXPECT_EQ(setting(settings::kControlScheme), c.to);
        EXPECT_TRUE(ui->controls().settingsDirty());
    }
}

TEST_F(ControlsTest, PausePanelCyclesTheSchemeThroughItsButtonsAndSavesOnClose) {
    loadLevel();
    closeStartPopup();
    // Taps work by stepping frames, and those still process input while the time scale is 0, so
    // the panel's own buttons can be tapped below.
    tap("PauseButton");
    ASSERT_TRUE(shown("PauseWidget"));
    EXPECT_EQ(e->time().timeScale(), 0);
    EXPECT_TRUE(activeSelf("ControlsWheelIcon"));

    tap("SteeringRightButton");
    EXPECT_EQ(setting(settings::kControlScheme), 1);
    EXPECT_TRUE(ui->controls().GetButtonControl());
    EXPECT_TRUE(activeSelf("ControlsButtonsIcon"));
    EXPECT_FALSE(activeSelf("ControlsWheelIcon"));

    tap("ResumeButton");
    EXPECT_FALSE(shown("PauseWidget"));
    EXPECT_EQ(e->time().timeScale(), 1);
    // The cycling tap marked the settings as changed; closing the panel saves them and clears the
    // mark.
    EXPECT_FALSE(ui->controls().settingsDirty());
    // Saved as the panel closed: a fresh profile manager reads the buttons scheme back.
    EngineOptions options;
    // Sharing the data directory makes the second engine load what was written to disk. Asking the
    // first profile manager would only show the value held in memory.
    options.dataDir = e->options().dataDir;
    trovanix::testing::TestEngine other(options);
    EXPECT_EQ(PlayerDataManager::Instance(*other)->GetPlayerSettings(settings::kControlScheme), 1);
}

// Two toggles go from wheel to buttons and back. From the slider a toggle changes nothing, so it
// can't be used to leave that scheme.
TEST_F(ControlsTest, SteeringToggleSwapsWheelAndButtonsOnly) {
    loadLevel();
    ui->controls().SteeringToggle();
    EXPECT_TRUE(ui->controls().GetButtonControl());
    ui->controls().SteeringToggle();
    EXPECT_TRUE(ui->controls().GetSteeringWheelControl());
    ui->controls().SetSliderSteering();
    ui->controls().SteeringToggle();
    EXPECT_TRUE(ui->controls().GetSliderControl());
}

// ---- Scheme at scene start and when the start popup closes -----------------------------------

TEST_F(ControlsTest, StoredGamepadSchemeNeedsAConnectedGamepadAtStart) {
    // With no pad the start falls back to the wheel and also overwrites the stored 2 with 0, so
    // the choice isn't kept for a later level.
    setting(settings::kControlScheme, 2);
    loadLevel();
    EXPECT_TRUE(ui->controls().GetSteeringWheelControl());
    EXPECT_EQ(setting(settings::kControlScheme), 0);
    EXPECT_FALSE(ui->controls().usingJoystickControls());

    // Stored again because the first load replaced it with 0.
    setting(settings::kControlScheme, 2);
    e->input().gamepad.connected = true;
    loadLevel("2");
    EXPECT_FALSE(ui->controls().GetSteeringWheelControl());
    EXPECT_EQ(setting(settings::kControlScheme), 2);
    EXPECT_TRUE(ui->controls().usingJoystickControls());
}

TEST_F(ControlsTest, TutorialHidesTheControlGroupsUntilTheyAreRevealed) {
    // A connected pad doesn't change the scheme here: the stored wheel stays in force and only the
    // gamepad icons appear.
    e->input().gamepad.connected = true;
    loadLevel("0");
    EXPECT_FALSE(ui->controls().locked());
    EXPECT_TRUE(ui->controls().cameraLocked());
    // The player's scheme (the wheel) is the one the tutorial reveals at its steering step.
    EXPECT_TRUE(ui->controls().GetSteeringWheelControl());
    for (const char* b : {"LeftButton", "RightButton", "SteeringWheel", "SteeringSlider", "UpButton", "DownButton",
                          "ForwardPedal", "ReversePedal", "AngleButton", "CameraButton"})
        EXPECT_FALSE(activeSelf(b)) << b;
    EXPECT_TRUE(activeSelf("GamepadControlsIconInTutorial"));
    for (const char* i : kGamepadIcons) EXPECT_TRUE(activeSelf(i)) << i;
    EXPECT_FALSE(activeSelf("SteeringPopupOnHUD"));

    // Activates the pedals at once but starts them at alpha 0, so they count as shown before they
    // can be seen.
    ui->controls().EnableFirstControls();
    EXPECT_TRUE(shown("ForwardPedal"));
    EXPECT_TRUE(shown("ReversePedal"));
    auto* fade = object("ForwardPedal").GetComponent<TweenAlpha>();
    EXPECT_TRUE(fade->playing());
    EXPECT_FLOAT_EQ(widget("ForwardPedal").alpha(), 0);
    // 30 frames of 0.02 s are 0.6 s, by which time the fade has ended and the tween has stopped.
    frames(30);
    EXPECT_FLOAT_EQ(widget("ForwardPedal").alpha(), 1);
    EXPECT_FALSE(fade->playing());
}

// Closing the start popup normally reapplies the stored scheme. The slider stored as 0 makes that
// visible: level 1 comes back on the wheel, while pp_1 keeps the slider.
TEST_F(ControlsTest, ShowAllControlsInASurvivalLevelKeepsTheSchemeAndSchedulesNothing) {
    for (const char* level : {"pp_1", "1"}) {
        SCOPED_TRACE(level);
        loadLevel(level);
        ui->controls().SetSliderSteering();  // stores the wheel scheme
        ui->flow().HidePopup(nullptr);
        const bool survival = std::string(level) == "pp_1";
        EXPECT_EQ(ui->controls().GetSliderControl(), survival);
        EXPECT_EQ(ui->controls().GetSteeringWheelControl(), !survival);
        // The delayed call is pending only in level 1; the survival level never schedules it.
        EXPECT_EQ(ui->IsInvoking("DisableStartPanel"), !survival);
        EXPECT_TRUE(shown("OnScreenButtons"));
    }
}

TEST_F(ControlsTest, SandboxAndRodeoShowTheFrontTiltButtonInsteadOfTheObjective) {
    for (const char* level : {"Sandbox", "r_1"}) {
        SCOPED_TRACE(level);
        // The sink keeps messages across loads, so it is emptied to make the absence check below
        // speak for this level alone.
        e.logSink->clear();
        loadLevel(level);
        ui->flow().HidePopup(nullptr);
        EXPECT_TRUE(activeSelf("FrontTiltButton"));
        EXPECT_FALSE(e.logSink->contains(LogLevel::Info, "ShowPopup Called... Deliver the pallets"));
    }
}

// ---- Control groups and outlines -------------------------------------------------------------

TEST_F(ControlsTest, ControlGroupsHideAndRevealAndOutline) {
    loadLevel();
    closeStartPopup();
    struct Group {
        // Passed to DisableControls, EnableControls and ShowControlOutline alike.
        int id;
        std::vector<const char*> objects;
        // Outlined widgets needn't be the ones hidden and revealed: id 4 toggles the pedals but
        // outlines AngleButton.
        std::vector<const char*> outlined;
        float width;
    };
    // Id 0 lists the wheel because the level runs on the wheel scheme; on the buttons scheme the
    // same id acts on the arrows, as checked after the loop.
    const std::vector<Group> groups = {
        {0, {"SteeringWheel"}, {"ForwardPedal", "ReversePedal"}, 100},
        {1, {"UpButton", "DownButton"}, {"LeftButton", "RightButton"}, 100},
        {2, {"AngleButton"}, {"ForkLever"}, 100},
        {3, {"CameraButton"}, {"CameraButton"}, 50},
        {4, {"ReversePedal", "ForwardPedal"}, {"AngleButton"}, 50},
        {5, {"ForksCameraButton"}, {"ForksCameraButton"}, 50},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.id);
        ui->controls().DisableControls(g.id);
        for (const char* o : g.objects) EXPECT_FALSE(activeSelf(o)) << o;
        ui->controls().EnableControls(g.id);
        for (const char* o : g.objects) EXPECT_TRUE(activeSelf(o)) << o;
        ui->controls().ShowControlOutline(g.id);
        for (const char* o : g.outlined) EXPECT_FLOAT_EQ(object(o).GetComponent<Outline>()->width, g.width) << o;
    }
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "Wheel Controls set"));
    // Outlines pile up over the loop, as nothing removes them between groups, so this one call has
    // to clear all eight widgets.
    ui->controls().RemoveOutlines();
    for (const char* o : {"ForwardPedal", "ReversePedal", "LeftButton", "RightButton", "ForkLever", "CameraButton",
                          "AngleButton", "ForksCameraButton"})
        EXPECT_FLOAT_EQ(object(o).GetComponent<Outline>()->width, 0) << o;

    // Group 0 follows the scheme; nothing is revealed on the gamepad scheme; unknown ids do nothing.
    ui->controls().SetButtonsSteering();
    ui->controls().DisableControls(0);
    EXPECT_FALSE(activeSelf("LeftButton"));
    ui->controls().EnableControls(0);
    EXPECT_TRUE(activeSelf("LeftButton"));
    EXPECT_TRUE(activeSelf("ArrowControls"));
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "Button Controls set"));
    // This scheme hides the pedals, and the reveal of id 4 must leave them hidden.
    ui->controls().SetGamepadSteering();
    ui->controls().EnableControls(4);
    EXPECT_FALSE(activeSelf("ForwardPedal"));
    // Valid ids run from 0 to 5. No check follows these three calls; they pass by returning.
    ui->controls().EnableControls(6);
    ui->controls().DisableControls(-1);
    ui->controls().ShowControlOutline(7);
}

// ---- Gamepad ---------------------------------------------------------------------------------

class GamepadControls : public ControlsTest {
protected:
    GamepadState& pad() { return e->input().gamepad; }
    // The scheme and the connection must precede loadLevel, or the level would start on the wheel
    // with polling off. Polling also waits for a cooldown of 0.1 s after the popup closes, which
    // the five frames of 0.02 s cover.
    void startOnGamepad() {
        setting(settings::kControlScheme, 2);
        pad().connected = true;
        loadLevel();
        closeStartPopup();
        frames(5);  // past the cooldown of the closed popup
    }
};

TEST_F(GamepadControls, TriggersAreThePedalValues) {
    startOnGamepad();
    pad().rightTrigger = 0.7f;
    frame();
    ControlReading r = reads();
    EXPECT_TRUE(r.forward);
    EXPECT_FALSE(r.brake);
    // The trigger value arrives unscaled: 0.7 in, 0.7 out.
    EXPECT_FLOAT_EQ(r.forwardSpeed, 0.7f);
    EXPECT_FLOAT_EQ(r.reverseSpeed, 1.0f);  // an idle trigger reads as full travel

    pad().rightTrigger = 0;
    pad().leftTrigger = 0.4f;
    frame();
    r = reads();
    EXPECT_FALSE(r.forward);
    EXPECT_TRUE(r.brake);
    EXPECT_FLOAT_EQ(r.reverseSpeed, 0.4f);

    pad().leftTrigger = 0.04f;  // inside the dead zone
    frame();
    r = reads();
    EXPECT_FALSE(r.forward || r.brake);
    // The dead zone affects only the pressed flags. The speed still reports the raw 0.04, whereas
    // a trigger at exactly 0 reports 1.
    EXPECT_FLOAT_EQ(r.reverseSpeed, 0.04f);
}

TEST_F(GamepadControls, BumpersDriveThroughTheirActions) {
    startOnGamepad();
    pad().press(GamepadButton::LeftShoulder);
    frame();
    EXPECT_TRUE(reads().brake);
    // Release and press fall in the same frame, so one poll has to clear the brake and set
    // forward.
    pad().release(GamepadButton::LeftShoulder);
    pad().press(GamepadButton::RightShoulder);
    frame();
    ControlReading r = reads();
    EXPECT_TRUE(r.forward);
    EXPECT_FALSE(r.brake);
    // A bumper has no travel of its own; the speed is 1 because the right trigger is idle.
    EXPECT_FLOAT_EQ(r.forwardSpeed, 1.0f);
    // A map that is off reads nothing.
    ui->controls().inputActions()->FindActionMap("Player")->Disable();
    frame();
    EXPECT_FALSE(reads().forward);
}

TEST_F(GamepadControls, SticksSteerAndMoveTheForks) {
    startOnGamepad();
    pad().leftStick = {-0.3f, 0};
    // The fork axis runs opposite to the stick's sign: negative y lifts and positive y lowers.
    pad().rightStick = {0, -0.8f};
    frame();
    ControlReading r = reads();
    EXPECT_TRUE(r.left);
    EXPECT_FALSE(r.right);
    EXPECT_TRUE(r.up);
    EXPECT_NEAR(eulerAnglesY(object("LeftArrowModel")), 30, 1e-2);

    pad().leftStick = {0.3f, 0};
    pad().rightStick = {0, 0.8f};
    frame();
    r = reads();
    EXPECT_TRUE(r.right);
    EXPECT_TRUE(r.down);
    EXPECT_FALSE(r.up);

    // Both sticks are inside their dead zones, which differ in size: 0.3 steers on the left stick
    // above, yet 0.3 on the right stick moves nothing.
    pad().leftStick = {0.02f, 0};
    pad().rightStick = {0, 0.3f};
    frame();
    r = reads();
    EXPECT_FALSE(r.left || r.right || r.up || r.down);

    // Locked: the forks stick is ignored.
    ui->controls().setLocked(true);
    pad().rightStick = {0, -0.8f};
    frame();
    EXPECT_FALSE(reads().up);
}

TEST_F(GamepadControls, PollingWaitsOutTheCooldownInGameTime) {
    // Set up by hand because startOnGamepad would already have waited out the cooldown under test.
    setting(settings::kControlScheme, 2);
    pad().connected = true;
    loadLevel();
    // Held from before the popup closes, so the trigger is ignored because of the cooldown and not
    // because it is idle.
    pad().rightTrigger = 1;
    tap("StartButton");  // cooldown 0.1 s from here
    EXPECT_FALSE(reads().forward);
    // The read above took one step, and four more make five, or 0.1 s.
    frames(4);
    EXPECT_TRUE(reads().forward);

    pad().rightTrigger = 0;
    pad().press(GamepadButton::Start);  // pauses: time stops, and so does the cooldown
    frame();
    ASSERT_TRUE(ui->flow().pauseShown());
    pad().rightTrigger = 1;
    // 20 steps of 0.02 s are 0.4 s, four times the cooldown, yet none of it counts at time scale
    // 0.
    for (int i = 0; i < 20; ++i) e->Step(0.02);
    EXPECT_FALSE(ui->controls().GetControls("forward"));
    EXPECT_NEAR(ui->controls().gamepadCooldown(), 0.1f, 1e-6);
}

TEST_F(GamepadControls, WithoutAGamepadPollingDoesNothingAndPedalsReadFull) {
    startOnGamepad();
    pad().rightTrigger = 0.6f;
    frame();
    ASSERT_TRUE(reads().forward);
    // Losing the pad ends polling without clearing anything: forward stays set, and its speed goes
    // from 0.6 to 1 because trigger values are no longer used.
    pad().connected = false;
    frames(3);
    const ControlReading r = reads();
    EXPECT_TRUE(r.forward);  // left as it was
    EXPECT_FLOAT_EQ(r.forwardSpeed, 1.0f);
    EXPECT_FLOAT_EQ(r.reverseSpeed, 1.0f);
}

TEST_F(GamepadControls, HelpScreenFreezesTimeOnlyWhenItRuns) {
    startOnGamepad();
    ui->controls().ShowGamepadControlsIngame();
    EXPECT_TRUE(activeSelf("GamepadControlsScreen"));
    EXPECT_EQ(e->time().timeScale(), 0);
    ui->controls().HideGamepadControlsIngame();
    EXPECT_FALSE(activeSelf("GamepadControlsScreen"));
    EXPECT_EQ(e->time().timeScale(), 1);
    // Time is already stopped, as in a pause, so the screen refuses to open. Were it to open,
    // hiding it would set the scale to 1 and end that pause.
    e->time().setTimeScale(0);
    ui->controls().ShowGamepadControlsIngame();
    EXPECT_FALSE(activeSelf("GamepadControlsScreen"));
}

// ---- Gamepad-detected popup ------------------------------------------------------------------

TEST_F(ControlsTest, GamepadPopupIsOfferedOnlyWhenItShouldBe) {
    struct Case {
        const char* level;
        bool connected;
        int scheme;
        bool discarded;
        bool offered;
    };
    // The offer needs a connected pad, a stored scheme other than 2, no earlier answer and a level
    // other than the tutorial; each refused row breaks one of these.
    const Case cases[] = {
        {"1", true, 0, false, true},  {"1", true, 1, false, true},  {"1", false, 0, false, false},
        {"1", true, 2, false, false}, {"1", true, 0, true, false},  {"0", true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.level << " connected " << c.connected << " scheme " << c.scheme
                                          << " discarded " << c.discarded);
        setting(settings::kControlScheme, c.scheme);
        e->input().gamepad.connected = c.connected;
        // Written for each case because the profile outlives the scene, and a value left by one
        // row would decide the next.
        profile->_gamepadControlsDiscarded = c.discarded;
        loadLevel(c.level);
        ui->flow().HidePopup(nullptr);
        // 45 frames are 0.9 s and the ten below bring it to 1.1 s, so the offer has to appear
        // between those two times.
        frames(45);
        EXPECT_FALSE(activeSelf("GamepadDetectedPopup"));  // not before the start panel goes
        frames(10);
        EXPECT_EQ(activeSelf("GamepadDetectedPopup"), c.offered);
        // Offering the popup turns polling on before any answer is given. Without an offer,
        // polling is on only for a stored 2 with a pad.
        EXPECT_EQ(ui->controls().usingJoystickControls(), c.offered || (c.scheme == 2 && c.connected));
    }
}

TEST_F(ControlsTest, GamepadPopupAnswersAreRememberedForTheRun) {
    setting(settings::kControlScheme, 0);
    e->input().gamepad.connected = true;
    loadLevel();
    closeStartPopup();
    frames(55);
    ASSERT_TRUE(shown("GamepadDetectedPopup"));
    tap("GamepadYesButton");
    EXPECT_FALSE(shown("GamepadDetectedPopup"));
    EXPECT_TRUE(profile->_gamepadControlsDiscarded);
    EXPECT_EQ(setting(settings::kControlScheme), 2);
    EXPECT_TRUE(ui->controls().usingJoystickControls());

    // Back to the wheel, so that only the remembered answer can hold the popup back in the next
    // level.
    setting(settings::kControlScheme, 0);
    loadLevel("2");
    closeStartPopup();
    frames(55);
    EXPECT_FALSE(shown("GamepadDetectedPopup"));

    // Forgetting the answer brings the offer back, which lets the same run test No as well.
    profile->_gamepadControlsDiscarded = false;
    loadLevel("3");
    closeStartPopup();
    frames(55);
    ASSERT_TRUE(shown("GamepadDetectedPopup"));
    EXPECT_TRUE(ui->controls().usingJoystickControls());
    tap("GamepadNoButton");
    // No undoes the polling that the offer turned on and leaves the stored scheme at 0. Like Yes,
    // it counts as an answer and isn't asked again.
    EXPECT_FALSE(ui->controls().usingJoystickControls());
    EXPECT_TRUE(profile->_gamepadControlsDiscarded);
    EXPECT_EQ(setting(settings::kControlScheme), 0);
}
