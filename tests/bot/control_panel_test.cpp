// The bot's fingers on the real in-level interface: its touches reach the controller's named
// controls the way a player's do.

#include <gtest/gtest.h>

#include "bot/ControlPanel.h"
#include "core/Settings.h"
#include "vehicle/SteeringWheel.h"
#include "vehicle/controls_fixture.h"

using namespace trovanix;
using namespace trovanix::bot;
using namespace trovanix::testing;

namespace {

class BotFingers : public ControlsTest {
protected:
    std::unique_ptr<ControlPanel> panel;

    void start() {
        loadLevel();
        panel = std::make_unique<ControlPanel>(*e);
        ASSERT_TRUE(panel->attach());
        ASSERT_TRUE(ui->controls().locked()) << "the start popup holds the controls";
        ASSERT_TRUE(panel->tap("HidePopup"));
        frame();
        EXPECT_FALSE(panel->tap("HidePopup")) << "one tap at a time";
        panel->apply({});  // the finger comes up: the click
        frame();
        ASSERT_FALSE(ui->controls().locked());
        frame();
    }
    ControlReading hold(const ControlState& s, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            panel->apply(s);
            frame();
        }
        return reads();
    }
};

}  // namespace

TEST_F(BotFingers, ATapReachesOnlyAButtonOnTheScreen) {
    loadLevel();
    panel = std::make_unique<ControlPanel>(*e);
    ASSERT_TRUE(panel->attach());
    // The start button still below the screen (as while it slides in): shown, but no finger gets
    // there; at its place again, the tap goes down on it.
    Transform& button = object("StartButton").transform();
    const Vector3 shownAt = button.localPosition();
    button.setLocalPosition({shownAt.x, -2000, shownAt.z});
    frame();
    EXPECT_FALSE(panel->tap("HidePopup"));
    button.setLocalPosition(shownAt);
    frame();
    EXPECT_TRUE(panel->tap("HidePopup"));
}

TEST_F(BotFingers, PedalsAndForkButtonsSetTheNamedControls) {
    start();
    ControlState s;
    s.forward = true;
    s.pedal = 60;
    ControlReading r = hold(s);
    EXPECT_TRUE(r.forward);
    EXPECT_NEAR(r.forwardSpeed, 0.6f, 0.01f);
    s.pedal = 90;  // the finger slides up the pedal
    r = hold(s);
    EXPECT_TRUE(r.forward);
    EXPECT_NEAR(r.forwardSpeed, 0.9f, 0.01f);

    s.brake = true;
    s.reverse = 30;
    s.up = true;
    r = hold(s);
    EXPECT_TRUE(r.forward && r.brake && r.up);
    EXPECT_FALSE(r.down);
    EXPECT_NEAR(r.reverseSpeed, 0.3f, 0.01f);

    s = ControlState{};
    s.down = true;
    r = hold(s);
    EXPECT_FALSE(r.forward || r.brake || r.up);
    EXPECT_TRUE(r.down);
    panel->releaseAll();
    frame();
    r = reads();
    EXPECT_FALSE(r.forward || r.brake || r.up || r.down);
    EXPECT_FALSE(ui->controls().GetTouchingControls());
}

TEST_F(BotFingers, TurnsTheOnScreenWheelBothWaysAcrossItsTop) {
    start();
    ASSERT_EQ(panel->steering(), Steering::Wheel) << "a new profile steers with the wheel";
    ControlState s;
    s.wheel = 50;
    ControlReading r = hold(s, 30);
    EXPECT_NEAR(r.wheel, 0.5f, 0.011f);
    EXPECT_TRUE(ui->controls().GetTouchingControls());
    // Round through the top to the other side, well past a half turn of the wheel.
    s.wheel = -80;
    r = hold(s, 40);
    EXPECT_NEAR(r.wheel, -0.8f, 0.011f);
    s.wheel = 0;
    r = hold(s, 40);
    EXPECT_NEAR(r.wheel, 0.0f, 0.011f);
    EXPECT_FALSE(r.left || r.right) << "the wheel scheme touches no arrow button";
}

TEST_F(BotFingers, ArrowButtonsInTheButtonsScheme) {
    setting(settings::kControlScheme, 1);
    start();
    ASSERT_EQ(panel->steering(), Steering::Buttons);
    ControlState s;
    s.left = true;
    ControlReading r = hold(s);
    EXPECT_TRUE(r.left);
    EXPECT_FALSE(r.right);
    s.left = false;
    s.right = true;
    r = hold(s);
    EXPECT_FALSE(r.left);
    EXPECT_TRUE(r.right);
    r = hold(ControlState{});
    EXPECT_FALSE(r.left || r.right);
}

TEST_F(BotFingers, TheGamepadSchemeTakesTheSameStatesThroughTheGamepad) {
    setting(settings::kControlScheme, 2);
    e->input().gamepad.connected = true;  // as the player who chose it has
    start();
    ASSERT_EQ(panel->steering(), Steering::Stick) << "the on-screen controls are hidden";
    ControlState s;
    s.forward = true;
    s.pedal = 70;
    s.wheel = -40;
    s.up = true;
    // The controller polls the gamepad once the popup's cooldown (0.1 s) has run out.
    ControlReading r = hold(s, 8);
    EXPECT_TRUE(r.forward && r.up && r.joystick);
    EXPECT_NEAR(r.forwardSpeed, 0.7f, 1e-6f);
    EXPECT_FLOAT_EQ(e->input().gamepadLeftStickX(), -0.4f);
    // Both pedals at once are neither on a gamepad: the forklift rolls out and brakes.
    s.brake = true;
    s.up = false;
    r = hold(s, 2);
    EXPECT_FALSE(r.forward || r.brake || r.up);
    s.forward = false;
    s.reverse = 20;
    r = hold(s, 2);
    EXPECT_TRUE(r.brake);
    EXPECT_NEAR(r.reverseSpeed, 0.2f, 1e-6f);
}
