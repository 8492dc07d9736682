// Named input actions read from the gamepad, and the touch helpers of the input state.

#include <gtest/gtest.h>

#include "platform/input/InputActions.h"
#include "platform/scene/Engine.h"

using namespace trovanix;

namespace {
// Loads the bindings file from the data directory. The actions keep reading the `input` given
// here, so it must outlive the asset.
std::unique_ptr<InputActionAsset> shipped(const Input& input) {
    return InputActionAsset::load(input, std::filesystem::path(TROVANIX_DATA_DIR) / "config" / "input_actions.json");
}
}  // namespace

TEST(InputActions, ShippedBindingsReadTheGamepad) {
    Input input;
    auto asset = shipped(input);
    asset->Enable();
    InputAction* bumperLeft = asset->FindAction("BumperLeft");
    // A name with a slash is looked up in that map alone, so "UI/CameraZoom" below finds nothing
    // although the Player map has such an action. A bare name needs no map.
    InputAction* zoom = asset->FindAction("Player/CameraZoom");
    InputAction* rotate = asset->FindAction("Player/CameraRotate");
    ASSERT_TRUE(bumperLeft && zoom && rotate && asset->FindAction("BumperRight") && asset->FindActionMap("UI"));
    EXPECT_EQ(asset->FindAction("UI/CameraZoom"), nullptr);

    // The trigger counts as pressed from somewhere between 0.4 and 0.6, so the two values used
    // here lie on either side.
    input.gamepad.leftTrigger = 0.6f;
    EXPECT_FALSE(bumperLeft->IsPressed());  // no gamepad connected
    input.gamepad.connected = true;
    EXPECT_TRUE(bumperLeft->IsPressed());
    input.gamepad.leftTrigger = 0.4f;
    EXPECT_FALSE(bumperLeft->IsPressed());
    // The trigger still stands at 0.4, so the shoulder button alone presses the action now: either
    // binding is enough.
    input.gamepad.press(GamepadButton::LeftShoulder);
    EXPECT_TRUE(bumperLeft->IsPressed());
    EXPECT_FLOAT_EQ(bumperLeft->ReadValue(), 1);

    input.gamepad.press(GamepadButton::DpadDown);
    input.gamepad.press(GamepadButton::DpadRight);
    EXPECT_FLOAT_EQ(zoom->ReadValue(), -1);
    EXPECT_FLOAT_EQ(rotate->ReadValue(), 1);
    // Down is still held, so the two directions cancel out: -1 + 1 = 0.
    input.gamepad.press(GamepadButton::DpadUp);
    EXPECT_FLOAT_EQ(zoom->ReadValue(), 0);

    // DpadRight stays held to the end of the test. The 0 therefore comes from the disabled map,
    // and the 1 returns once the map is enabled and the override is cleared.
    asset->FindActionMap("Player")->Disable();
    EXPECT_FLOAT_EQ(rotate->ReadValue(), 0);
    asset->Enable();
    rotate->setValueOverride(-0.75f);
    EXPECT_FLOAT_EQ(rotate->ReadValue(), -0.75f);
    rotate->setValueOverride(std::nullopt);
    EXPECT_FLOAT_EQ(rotate->ReadValue(), 1);
}

TEST(InputActions, BadFilesNameTheEntry) {
    Input input;
    struct Case {
        const char* text;
        const char* message;
    };
    // The first case spells out the full path to the bad entry, from file to map to action; the
    // others check a fragment, since the message is searched for the text.
    const Case cases[] = {
        {R"({"maps": [{"name": "P", "actions": [{"name": "A", "bindings": ["gamepad/leftTriger"]}]}]})",
         "t.json: map 'P': action 'A': unknown control \"gamepad/leftTriger\""},
        {R"({"maps": [{"name": "P", "actions": [{"name": "A", "type": "axis"}]}]})", "\"type\" is \"button\" or \"value\""},
        {R"({"maps": {}})", "needs a \"maps\" list"},
        {R"({"maps": [)", "not valid JSON"},
    };
    for (const Case& c : cases) {
        try {
            // Parsing has to throw; reaching the next line is itself the failure.
            InputActionAsset::parse(input, c.text, "t.json");
            ADD_FAILURE() << c.text;
        } catch (const InputActionsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(InputState, TouchesAgeAtTheEndOfTheirFrame) {
    Input input;
    input.beginTouch(3, {10, 10});
    input.moveTouch(4, {50, 50});  // unknown finger: begins
    ASSERT_EQ(input.touches.size(), 2u);
    EXPECT_EQ(input.touches[1].phase, TouchPhase::Began);
    input.endFrame();
    EXPECT_EQ(input.touches[0].phase, TouchPhase::Stationary);
    // From (10, 10) to (15, 12) is a delta of (5, 2). It belongs to this frame and is back at zero
    // after the next endFrame().
    input.moveTouch(3, {15, 12});
    EXPECT_EQ(input.findTouch(3)->phase, TouchPhase::Moved);
    EXPECT_EQ(input.findTouch(3)->deltaPosition, (Vector2{5, 2}));
    input.endTouch(4);
    input.gamepad.press(GamepadButton::Start);
    // Once the frame ends, finger 4 is gone and the Start press is no longer new, but the button
    // still counts as held.
    input.endFrame();
    EXPECT_EQ(input.touches.size(), 1u);
    EXPECT_EQ(input.findTouch(3)->deltaPosition, (Vector2{0, 0}));
    EXPECT_FALSE(input.gamepad.wasPressedThisFrame(GamepadButton::Start));
    EXPECT_TRUE(input.gamepad.isHeld(GamepadButton::Start));
}
