// The controls and the real forklift together: built once the forklift controller is part of
// the build.

#if __has_include("vehicle/Forklift_Controller.h")

#include "controls_fixture.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/SceneFile.h"
#include "vehicle/Forklift_Controller.h"

using namespace trovanix;
using trovanix::testing::ControlsTest;

TEST_F(ControlsTest, RealForkliftEntersControlAndDrivesFromThePedal) {
    e->registerSceneBuilder("7", [this](Scene& s) {
        SceneFileLoader(*e).load(s, e->options().contentDir / "scenes" / "forklift_test.json");
        s.CreateObject("Level").AddComponent<ui_loader>();
    });
    e->LoadScene("7");
    frames(2);
    ui = UIManager::Instance(*e);
    auto* fc = e->Find("Forklift/Body")->GetComponent<Forklift_Controller>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->controls().controlledForklift(), fc);
    EXPECT_TRUE(fc->_isControlled);
    EXPECT_TRUE(activeSelf("ForkliftControls"));

    closeStartPopup();
    touchDown(1, at("ForwardPedal", 0.5f, 0.99f));
    frames(3);
    EXPECT_TRUE(ui->controls().GetControls("forward"));
    float torque = 0;
    // Summed over all wheel colliders, so the check doesn't depend on which wheels are driven.
    for (auto* wheel : e->Find("Forklift/Body")->GetComponentsInChildren<WheelCollider>()) torque += wheel->motorTorque;
    EXPECT_GT(torque, 0);

    ui->controls().LeaveForklift();
    EXPECT_FALSE(fc->_isControlled);
    EXPECT_FALSE(activeSelf("ForkliftControls"));
    EXPECT_EQ(ui->controls().controlledForklift(), nullptr);
}

#endif
