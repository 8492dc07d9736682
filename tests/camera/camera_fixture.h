#pragma once
// A level with the orbit camera rig of data/templates/CameraRig.json, a follow target, the four
// quadrant wall groups and the top and first-person groups, and an interface root whose full-screen
// drag area sends presses and drags to the camera, as the in-level interface does. The input gate
// on "UI Root" stands for the in-level controller's flags.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "camera/FollowCamera.h"
#include "camera/UICameraRotateDrag.h"
#include "platform/render/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/EventBinding.h"
#include "support/TestEngine.h"

namespace trovanix::testing {

class TestCameraGate : public Component, public CameraInputGate {
    TROVANIX_COMPONENT(TestCameraGate)
public:
    bool touching = false;
    bool locked = false;
    int swipesUp = 0, swipesDown = 0;
    bool touchingDrivingControl() const override { return touching; }
    bool cameraControlLocked() const override { return locked; }
    void SwipedUp() { ++swipesUp; }
    void SwipedDown() { ++swipesDown; }
};

class OrbitCameraTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    TestEngine e;
    UICameraRotateDrag* rig = nullptr;
    TestCameraGate* gate = nullptr;
    GameObject* pivot = nullptr;
    GameObject* target = nullptr;
    Camera* cam = nullptr;

    // `extra` adds objects (JSON list items, each with a leading comma).
    void load(const std::string& rigOverrides = "{}", const std::string& extra = "") {
        const std::string text = R"({"objects": [
          {"name": "UI Root", "components": [{"type": "UIEventSystem"}, {"type": "UIRoot"}, {"type": "TestCameraGate"}],
           "children": [{"name": "CameraDragArea", "components": [
             {"type": "Widget", "width": 1920, "height": 1080, "depth": -100, "raycastTarget": true},
             {"type": "CameraDragArea"}]}]},
          {"name": "Target", "position": [4, 0, 2]},
          {"template": "CameraRig", "overrides": {"UICameraRotateDrag": )" + rigOverrides + R"(}},
          {"name": "Walls45", "active": false}, {"name": "Walls135", "active": false},
          {"name": "Walls225", "active": false}, {"name": "Walls315", "active": false},
          {"name": "WallsTop", "active": false}, {"name": "WallsBase", "active": false})" + extra + "]}";
        const auto doc = nlohmann::json::parse(text);
        e->registerSceneBuilder("level", [this, doc](Scene& s) { SceneFileLoader(*e).load(s, doc, "level.json"); });
        e->LoadScene("level");
        rig = e->FindObjectOfType<UICameraRotateDrag>();
        gate = e->FindObjectOfType<TestCameraGate>();
        pivot = e->Find("CameraRig/Pivot");
        target = e->Find("Target");
        cam = Camera::main(*e);
        ASSERT_TRUE(rig && gate && pivot && target && cam);
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) e->Step(kFrame);
    }
    float yaw() const { return pivot->transform().eulerAngles().y; }
    // Signed change of yaw from `from`, in (-180, 180].
    float yawSince(float from) const {
        float d = std::fmod(yaw() - from + 540.0f, 360.0f) - 180.0f;
        return d;
    }
    bool shown(const char* name) {
        for (Scene* s : e->loadedScenes())
            if (GameObject* o = s->find(name)) return o->activeSelf();
        ADD_FAILURE() << name;
        return false;
    }
    // A finger on the drag area, moved by the event system's rules.
    void press(Vector2 at) {
        e->input().beginTouch(0, at);
        frame();
    }
    void moveBy(Vector2 by) {
        const Touch* t = e->input().findTouch(0);
        e->input().moveTouch(0, t->position + by);
        frame();
    }
    void release() {
        e->input().endTouch(0);
        frame();
    }
};

}  // namespace trovanix::testing
