// The driving controls of the real in-level interface, driven through its widgets and the gamepad,
// as the forklift reads them every physics step.

#include <cmath>

#include "controls_fixture.h"
#include "core/Settings.h"
#include "vehicle/SteeringWheel.h"

using namespace trovanix;
using trovanix::testing::ControlReading;
using trovanix::testing::ControlsTest;

namespace {
float eulerZ(GameObject& o) {
    float z = o.transform().localEulerAngles().z;
    return z > 180 ? z - 360 : z;
}
float eulerX(GameObject& o) {
    float x = o.transform().localEulerAngles().x;
    return x > 180 ? x - 360 : x;
}
}  // namespace

TEST_F(ControlsTest, LevelStartsOnTheStoredSchemeWithControlsLockedBehindTheStartPopup) {
    loadLevel();
    EXPECT_EQ(UIManager::Instance(*e), ui);
    EXPECT_TRUE(ui->controls().GetSteeringWheelControl());
    EXPECT_TRUE(ui->controls().locked());
    EXPECT_TRUE(shown("LevelStartPopup"));
    EXPECT_FALSE(shown("OnScreenButtons"));
    EXPECT_FLOAT_EQ(object("SteeringWheel").GetComponent<SteeringWheel>()->maxAngle, 360);

    closeStartPopup();
    EXPECT_TRUE(shown("OnScreenButtons"));
    EXPECT_TRUE(shown("SteeringWheel"));
    EXPECT_FALSE(shown("ArrowControls"));
    EXPECT_FALSE(shown("SteeringSlider"));
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "ShowPopup Called... Deliver the pallets"));
}

TEST_F(ControlsTest, PedalDrivesWhilePressedAndItsTravelIsTheSpeed) {
    loadLevel();
    closeStartPopup();
    touchDown(1, at("ForwardPedal", 0.5f, 0.75f));
    ControlReading r = reads();
    EXPECT_TRUE(r.forward);
    EXPECT_FALSE(r.brake);
    // This flag is polled with the name "Forward"; control names are case-sensitive, so it stays
    // false while "forward" is true.
    EXPECT_FALSE(r.other);
    EXPECT_NEAR(r.forwardSpeed, 0.75f, 1e-3);
    EXPECT_TRUE(ui->controls().GetTouchingControls());
    // The model rests at 15 degrees and tilts 30 more over the full travel, so 0.75 gives 37.5.
    EXPECT_NEAR(eulerX(object("ForwardPedalModel")), 0.75f * 30 + 15, 1e-2);

    touchMove(1, at("ForwardPedal", 0.5f, 1.0f));
    EXPECT_NEAR(reads().forwardSpeed, 1.0f, 1e-3);

    touchUp(1);
    r = reads();
    EXPECT_FALSE(r.forward);
    EXPECT_FALSE(ui->controls().GetTouchingControls());
    // The forklift zeroes the pedals while nothing is held.
    ui->controls().ZeroButtonSliders();
    EXPECT_FLOAT_EQ(reads().forwardSpeed, 0);
    EXPECT_NEAR(eulerX(object("ForwardPedalModel")), 15, 1e-2);
}

TEST_F(ControlsTest, LockBlocksEveryPressButNeverARelease) {
    loadLevel();
    // Start popup open: controls locked.
    touchDown(1, at("ForwardPedal", 0.5f, 0.5f));
    // Called directly, past the widgets, so the lock inside the press methods is what gets tested.
    ui->controls().PressBrake();
    ui->controls().PressLeft();
    ui->controls().PressUp();
    ui->controls().PressUpDown();
    ui->controls().PressLeftRightSlider();
    ControlReading r = reads();
    EXPECT_FALSE(r.forward || r.brake || r.left || r.up || r.leftRightSlider);
    EXPECT_FALSE(ui->controls().GetTouchingControls());
    touchUp(1);

    closeStartPopup();
    // Two fingers hold two controls, and each release must clear only its own.
    touchDown(1, at("ForwardPedal"));
    touchDown(2, at("UpButton"));
    r = reads();
    ASSERT_TRUE(r.forward);
    ASSERT_TRUE(r.up);
    // A popup locks the controls while both are held: the releases still clear them.
    ui->controls().setLocked(true);
    touchUp(1);
    touchUp(2);
    r = reads();
    EXPECT_FALSE(r.forward);
    EXPECT_FALSE(r.up);
}

TEST_F(ControlsTest, ForkLeverDeadZoneAndInversion) {
    struct Case {
        float value;
        bool inverted;
        bool up, down;
    };
    // 0.60 lies in the dead zone and sets no direction. Inversion swaps up and down and also
    // mirrors the value read: 0.30 is reported as 0.70.
    const Case cases[] = {
        {0.30f, false, false, true}, {0.60f, false, false, false}, {0.80f, false, true, false},
        {0.30f, true, true, false},  {0.60f, true, false, false},  {0.80f, true, false, true},
    };
    loadLevel();
    closeStartPopup();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << c.value << " inverted " << c.inverted);
        // Changed after the level has loaded; the lever must follow the setting as it is now.
        setting(settings::kInvertVerticalAxis, c.inverted ? 1 : 0);
        touchDown(1, at("ForkLever", 0.5f, c.value));
        const ControlReading r = reads();
        EXPECT_EQ(r.up, c.up);
        EXPECT_EQ(r.down, c.down);
        EXPECT_NEAR(r.upDown, c.inverted ? 1 - c.value : c.value, 1e-3);
        // The model follows the raw lever value even when inverted: 0.30 gives 9.9 degrees either
        // way.
        EXPECT_NEAR(eulerZ(object("ForkLeverModel")), c.value * 33, 1e-2);
        touchUp(1);
        frame();  // 0.01 s after the release the lever is zeroed
        EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "ZERO SLIDER"));
        EXPECT_FLOAT_EQ(static_cast<Slider&>(widget("ForkLever")).value(), 0);
        // The resting pose is a fixed 20 degrees, not the 0 that the formula above would give for
        // value 0.
        EXPECT_NEAR(eulerZ(object("ForkLeverModel")), 20, 1e-2);
        EXPECT_FALSE(reads().up || forklift->last.down);
    }
}

TEST_F(ControlsTest, ForkLeverInsideTheDeadZoneKeepsTheDirectionChosenBefore) {
    loadLevel();
    closeStartPopup();
    touchDown(1, at("ForkLever", 0.5f, 0.9f));
    ASSERT_TRUE(reads().up);
    // From 0.9 into the dead zone: up stays set, so there the lever keeps a direction although it
    // can't start one. Only crossing to the far side at 0.1 swaps the flags.
    touchMove(1, at("ForkLever", 0.5f, 0.6f));
    EXPECT_TRUE(reads().up);
    EXPECT_NEAR(eulerZ(object("ForkLeverModel")), 19.8f, 1e-2);
    touchMove(1, at("ForkLever", 0.5f, 0.1f));
    const ControlReading r = reads();
    EXPECT_FALSE(r.up);
    EXPECT_TRUE(r.down);
}

TEST_F(ControlsTest, ForkLeverWhileLockedClearsTheOppositeFlagButSetsNone) {
    loadLevel();
    closeStartPopup();
    touchDown(1, at("UpButton"));
    // Must come before the lock, since a locked press is refused and the lever wouldn't count as
    // held.
    ui->controls().PressUpDown();
    ui->controls().setLocked(true);
    // 0.2 means down. Clearing up happens despite the lock, but setting down is blocked, so the
    // forks stop.
    ui->controls().ResolveUpDownSliderAction(0.2f);
    const ControlReading r = reads();
    EXPECT_FALSE(r.up);
    EXPECT_FALSE(r.down);
}

TEST_F(ControlsTest, InvertedAxisMakesTheUpButtonLiftAtFullSpeed) {
    setting(settings::kInvertVerticalAxis, 1);
    loadLevel();
    closeStartPopup();
    touchDown(1, at("UpButton"));
    const ControlReading r = reads();
    EXPECT_TRUE(r.up);
    // The untouched lever is at 0, which inversion reports as 1 - 0 = 1.
    EXPECT_FLOAT_EQ(r.upDown, 1);
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "V = 1"));
}

TEST_F(ControlsTest, ForkSliderReadsZeroOnTheGamepadScheme) {
    setting(settings::kControlScheme, 2);
    setting(settings::kInvertVerticalAxis, 1);
    e->input().gamepad.connected = true;
    loadLevel();
    // Inversion would turn the idle 0 into 1; on the gamepad scheme the result is 0 regardless.
    EXPECT_FLOAT_EQ(reads().upDown, 0);
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "V = 0"));
}

// ---- Steering wheel --------------------------------------------------------------------------

TEST_F(ControlsTest, WheelTurnsWithTheDragAndReturnsByItsFreeSpeedPerFrame) {
    loadLevel();
    closeStartPopup();
    auto& wheel = *object("SteeringWheel").GetComponent<SteeringWheel>();
    const Vector2 c = wheel.wheelCenter;
    ASSERT_EQ(c, widget("SteeringWheel").screenCenter());

    touchDown(1, c + Vector2{0, 100});
    touchMove(1, c + Vector2{100, 0});  // a quarter turn clockwise
    frame();
    EXPECT_NEAR(wheel.wheelAngle, 90, 1e-3);
    EXPECT_TRUE(wheel.isPressed());
    // Input is the angle over the range: 90 / 360 = 0.25.
    EXPECT_FLOAT_EQ(reads().wheel, 0.25f);
    EXPECT_FLOAT_EQ(widget("SteeringWheel").alpha(), 1.0f);
    // Clockwise is positive for the wheel but negative for the transform's z rotation.
    EXPECT_NEAR(eulerZ(object("SteeringWheel")), -90, 1e-2);

    touchMove(1, c + Vector2{100, -100});  // on towards the bottom
    frame();
    EXPECT_NEAR(wheel.wheelAngle, 135, 1e-3);

    touchUp(1);
    EXPECT_FALSE(wheel.isPressed());
    // Replaces the angle left by the drag with one that isn't a multiple of the step of 10: 25,
    // 15, 5, then 0, where the return stops instead of overshooting to -5.
    wheel.wheelAngle = 25;
    frame();
    EXPECT_FLOAT_EQ(wheel.wheelAngle, 15);
    frame();
    EXPECT_FLOAT_EQ(wheel.wheelAngle, 5);
    frame();
    EXPECT_FLOAT_EQ(wheel.wheelAngle, 0);
    EXPECT_FLOAT_EQ(widget("SteeringWheel").alpha(), 0.5f);
}

TEST_F(ControlsTest, WheelIgnoresTheCentreButFollowsThePointerAngleThere) {
    loadLevel();
    closeStartPopup();
    auto& wheel = *object("SteeringWheel").GetComponent<SteeringWheel>();
    const Vector2 c = wheel.wheelCenter;
    touchDown(1, c + Vector2{0, 100});
    touchMove(1, c + Vector2{100, 0});
    ASSERT_NEAR(wheel.wheelAngle, 90, 1e-3);
    touchMove(1, c + Vector2{2, -2});  // inside the dead zone, at 135 degrees from up
    EXPECT_NEAR(wheel.wheelAngle, 90, 1e-3);
    // The reference angle follows the pointer even where the wheel doesn't turn, so leaving the
    // centre causes no jump.
    EXPECT_NEAR(wheel.wheelTempAngle, 135, 1e-3);
    // Out of the dead zone on the left, at 90 degrees from up: 45 degrees back from the reference.
    touchMove(1, c + Vector2{-100, 0});
    // The kept 90 plus the 45 since the reference at 135. Measured from the old reference of 90,
    // the wheel wouldn't have moved.
    EXPECT_NEAR(wheel.wheelAngle, 135, 1e-3);
}

TEST_F(ControlsTest, WheelIsClampedToItsRangeAndItsInputRoundsHalfToEven) {
    loadLevel();
    closeStartPopup();
    auto& wheel = *object("SteeringWheel").GetComponent<SteeringWheel>();
    const Vector2 c = wheel.wheelCenter;
    touchDown(1, c + Vector2{-1, 100});
    // Four half turns clockwise: 720 degrees, clamped to 360.
    for (int i = 0; i < 4; ++i) {
        // Each pass visits the right, bottom, left and top, about 360 degrees, so later passes
        // push against the limit.
        touchMove(1, c + Vector2{100, 1});
        touchMove(1, c + Vector2{1, -100});
        touchMove(1, c + Vector2{-100, -1});
        touchMove(1, c + Vector2{-1, 100});
    }
    EXPECT_FLOAT_EQ(wheel.wheelAngle, 360);
    EXPECT_FLOAT_EQ(wheel.GetInput(), 1);
    touchUp(1);

    struct Case {
        float angle, maxAngle, input;
        int whole;
    };
    // 45 / 360 = 0.125 rounds to 0.12 and 135 / 360 = 0.375 to 0.38, the even digit each time. The
    // whole angle is rounded down, not towards zero: -0.5 gives -1.
    const Case cases[] = {
        {45, 360, 0.12f, 45},    {135, 360, 0.38f, 135}, {-45, 360, -0.12f, -45},
        {-0.5f, 360, 0, -1},     {90.9f, 180, 0.5f, 90}, {-179.99f, 180, -1, -180},
    };
    for (const Case& k : cases) {
        // Fields are set and read with no frame between, so the wheel's own return can't alter the
        // angle.
        wheel.wheelAngle = k.angle;
        wheel.maxAngle = k.maxAngle;
        EXPECT_FLOAT_EQ(wheel.GetInput(), k.input) << k.angle << "/" << k.maxAngle;
        EXPECT_EQ(wheel.GetAngle(), k.whole) << k.angle;
    }
    // A range of 0 gives 0 instead of a division by zero.
    wheel.maxAngle = 0;
    EXPECT_FLOAT_EQ(wheel.GetInput(), 0);
}

TEST_F(ControlsTest, SensitivitySetsTheWheelRange) {
    // Stored before loading, as scene start sets the range from it. The shorter range of 180
    // doubles the input for the same turn: 90 degrees give 0.5 instead of 0.25.
    setting(settings::kSteeringSensitivity, 1);
    loadLevel();
    auto& wheel = *object("SteeringWheel").GetComponent<SteeringWheel>();
    EXPECT_FLOAT_EQ(wheel.maxAngle, 180);
    // The toggle changes the range of the live wheel at once, along with the stored value and the
    // icons.
    ui->controls().SteeringSensitivityToggle();
    EXPECT_FLOAT_EQ(wheel.maxAngle, 360);
    EXPECT_EQ(setting(settings::kSteeringSensitivity), 0);
    EXPECT_TRUE(ui->controls().settingsDirty());
    EXPECT_TRUE(activeSelf("NormalSensitivityIcon"));
    EXPECT_FALSE(activeSelf("HiSensitivityIcon"));
    ui->controls().SteeringSensitivityToggle();
    EXPECT_FLOAT_EQ(wheel.maxAngle, 180);
    EXPECT_EQ(setting(settings::kSteeringSensitivity), 1);
    EXPECT_TRUE(activeSelf("HiSensitivityIcon"));
}
