// The small components beside the driving controls, in the real in-level interface.

#include "controls_fixture.h"
#include "vehicle/ControlWidgets.h"
#include "vehicle/SteeringWheel.h"

using namespace trovanix;
using trovanix::testing::ControlsTest;

namespace {
// Checks the small interface components one at a time: touch tracking on held controls, clicks
// cast into the scene, a click fired from code and a debug label. The raycaster here replaces the
// real one, returns whatever object the test put in hit and records each point it was asked about.
// A touch helper steps a frame, so its effects can be checked right after the call.
class FixedRaycaster : public ScreenRaycaster {
public:
    GameObject* hit = nullptr;
    std::vector<Vector2> asked;
    GameObject* raycast(Vector2 p) override {
        asked.push_back(p);
        return hit;
    }
};
}  // namespace

TEST_F(ControlsTest, HeldControlsKnowTheirTouchAndShowTheirPressedModel) {
    loadLevel();
    closeStartPopup();
    auto* pedalTouch = object("ForwardPedal").GetComponent<wheelTouch>();
    ASSERT_NE(pedalTouch, nullptr);
    // -1 means that no finger holds the control.
    EXPECT_EQ(pedalTouch->GetTouchId(), -1);
    touchDown(4, at("ForwardPedal"));
    EXPECT_EQ(pedalTouch->GetTouchId(), 4);
    // The two logged points are the same place: the first is measured from the centre of a 1920 by
    // 1080 screen, so 1780 - 960 = 820 and 210 - 540 = -330.
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "This - position = 820,-330"));
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "Pressed - position = 1780,210"));
    touchUp(4);
    EXPECT_EQ(pedalTouch->GetTouchId(), -1);

    touchDown(2, at("UpButton"));
    EXPECT_TRUE(activeSelf("UI Root/Models/UpButtonModel/Down"));
    EXPECT_FALSE(activeSelf("UI Root/Models/UpButtonModel/Normal"));
    touchUp(2);
    EXPECT_FALSE(activeSelf("UI Root/Models/UpButtonModel/Down"));
    EXPECT_TRUE(activeSelf("UI Root/Models/UpButtonModel/Normal"));
}

TEST_F(ControlsTest, TouchesThatBeginAreCastIntoTheSceneAndClickWhatTheyHit) {
    loadLevel();
    closeStartPopup();
    auto caster = std::make_shared<FixedRaycaster>();
    UISystem::of(*e).raycaster = caster;
    GameObject& crate = e->findScene("1")->CreateObject("Crate");
    auto& click = crate.AddComponent<OnClickOverride>();
    click.onClick.push_back(EventBinding::to(ui->gameObject(), "SetButtonsSteering"));
    caster->hit = &crate;

    touchDown(1, {100, 900});
    EXPECT_TRUE(ui->controls().GetButtonControl());
    EXPECT_EQ(caster->asked, (std::vector<Vector2>{{100, 900}}));
    frame();  // held, not begun: no second cast
    EXPECT_EQ(caster->asked.size(), 1u);
    touchUp(1);

    // The raycaster still returns the crate, so the wheel scheme surviving the touch shows that an
    // inactive object isn't clicked.
    crate.SetActive(false);
    ui->controls().SetWheelSteering();
    touchDown(1, {100, 900});
    EXPECT_TRUE(ui->controls().GetSteeringWheelControl());
}

TEST_F(ControlsTest, ClickExecuteFiresTheButtonOfItsObject) {
    loadLevel();
    closeStartPopup();
    GameObject& pause = object("PauseButton");
    auto& exec = pause.AddComponent<OnClickExecute>();
    exec.OnClickAction();
    EXPECT_TRUE(ui->flow().pauseShown());
}

TEST_F(ControlsTest, DebugInfoShowsTheWheel) {
    loadLevel();
    closeStartPopup();
    GameObject& o = e->findScene("Ingame_UI")->CreateObject("Debug");
    auto& label = o.AddComponent<Label>();
    auto& info = o.AddComponent<DebugInfo>();
    info.wheel = object("SteeringWheel").GetComponent<SteeringWheel>();
    info.label = &label;
    info.wheel->wheelAngle = -45.5f;
    // Stops the released wheel from turning back during the frame. The label then shows -45.5 /
    // 360 rounded to -0.13, and the angle rounded down to -46.
    info.wheel->wheelFreeSpeed = 0;
    frame();
    EXPECT_EQ(label.text, "Input value: -0.13 Angle value: -46 Pressed: False");
}
