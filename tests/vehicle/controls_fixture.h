#pragma once
// A level scene beside the real "Ingame_UI" scene, a stand-in for the forklift that reads the
// controls through DrivingInput in every physics step, and pointer helpers that touch widgets
// where they are on screen.

#include <gtest/gtest.h>

#include <string>

#include "core/AppStart.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "support/TestEngine.h"
#include "vehicle/DrivingInput.h"

namespace trovanix::testing {

// What the forklift controller reads in one physics step.
struct ControlReading {
    bool forward = false, brake = false, left = false, right = false, leftRightSlider = false, up = false,
         down = false, other = false;
    float forwardSpeed = 0, reverseSpeed = 0, upDown = 0, wheel = 0;
    bool joystick = false, wheelScheme = false;
};

class ForkliftStandIn : public Component {
    TROVANIX_COMPONENT(ForkliftStandIn)
public:
    DrivingInput* input = nullptr;
    ControlReading last;
    int steps = 0;
    bool readUpDown = true;

    void FixedUpdate() override {
        if (!input) input = FindDrivingInput(engine());
        if (!input) return;
        ControlReading r;
        r.forward = input->GetControls("forward");
        r.brake = input->GetControls("brake");
        r.left = input->GetControls("left");
        r.right = input->GetControls("right");
        r.leftRightSlider = input->GetControls("leftRightSlider");
        r.up = input->GetControls("up");
        r.down = input->GetControls("down");
        r.other = input->GetControls("Forward");
        r.forwardSpeed = input->GetForwardButtonSpeed();
        r.reverseSpeed = input->GetReverseButtonSpeed();
        if (readUpDown) r.upDown = input->GetUpDownSlider();
        r.wheel = input->steeringWheelInput();
        r.joystick = input->usingJoystickControls();
        r.wheelScheme = input->steeringWheelControl();
        last = r;
        ++steps;
    }
};

class ControlsTest : public ::testing::Test {
protected:
    TestEngine e;
    PlayerDataManager* profile = nullptr;
    UIManager* ui = nullptr;
    ForkliftStandIn* forklift = nullptr;

    void SetUp() override { profile = PlayerDataManager::Instance(*e); }

    void setting(int index, int value) { profile->ChangePlayerSettings(index, value); }
    int setting(int index) const { return profile->GetPlayerSettings(index); }

    // Loads a level scene of that name (its kind follows from the name) with the interface.
    void loadLevel(const std::string& name = "1") {
        e->registerSceneBuilder(name, [](Scene& s) {
            s.CreateObject("Level").AddComponent<ui_loader>();
            s.CreateObject("Forklift").AddComponent<ForkliftStandIn>();
        });
        e->LoadScene(name);
        ui = UIManager::Instance(*e);
        ASSERT_NE(ui, nullptr);
        ASSERT_EQ(ui->gameObject().name(), "UI Root");
        forklift = e->FindObjectOfType<ForkliftStandIn>();
        frame();
    }

    // One frame with exactly one physics step.
    void frame() { e->Step(0.02); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // What the forklift reads in the next physics step.
    ControlReading reads() {
        frame();
        return forklift->last;
    }

    GameObject& object(const std::string& name) {
        GameObject* o = e->findScene("Ingame_UI")->find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    bool shown(const std::string& name) { return object(name).activeInHierarchy(); }
    bool activeSelf(const std::string& name) { return object(name).activeSelf(); }
    Widget& widget(const std::string& name) { return *object(name).GetComponent<Widget>(); }
    // A point of a widget on screen: (0, 0) its bottom left, (1, 1) its top right.
    Vector2 at(const std::string& name, float u = 0.5f, float v = 0.5f) {
        const UIRect r = widget(name).screenRect();
        return {r.xMin + r.width() * u, r.yMin + r.height() * v};
    }

    void touchDown(int finger, Vector2 p) {
        e->input().beginTouch(finger, p);
        frame();
    }
    void touchMove(int finger, Vector2 p) {
        e->input().moveTouch(finger, p);
        frame();
    }
    void touchUp(int finger) {
        e->input().endTouch(finger);
        frame();
    }
    void tap(const std::string& name) {
        touchDown(9, at(name));
        touchUp(9);
    }
    void closeStartPopup() {
        ASSERT_TRUE(shown("LevelStartPopup"));
        tap("StartButton");
        ASSERT_FALSE(ui->controls().locked());
        frame();  // the controls just shown start
    }
};

}  // namespace trovanix::testing
