#pragma once
// The forklift of data/templates/Forklift.json in its test scene, driven by scripted controls, a
// recording follow camera and a stand-in physics world whose fork joint follows its target.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "camera/FollowCamera.h"
#include "core/AppStart.h"
#include "platform/physics/Joints.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"
#include "vehicle/DrivingInput.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix::testing {

// Control states set by the test, as the in-level UI manager would hold them.
class ScriptedControls : public Component, public DrivingInput {
    TROVANIX_COMPONENT(ScriptedControls)
public:
    bool forward = false, brake = false, left = false, right = false, up = false, down = false;
    float forwardSpeed = 1, reverseSpeed = 1;
    float upDownSlider = 0;
    bool joystick = false, wheel = false;
    float wheelInput = 0;
    int zeroCalls = 0;
    int enterCalls = 0;
    Forklift_Controller* controlled = nullptr;

    bool GetControls(std::string_view id) const override {
        if (id == "forward") return forward;
        if (id == "brake") return brake;
        if (id == "left") return left;
        if (id == "right") return right;
        if (id == "up") return up;
        if (id == "down") return down;
        return false;
    }
    float GetForwardButtonSpeed() const override { return forwardSpeed; }
    float GetReverseButtonSpeed() const override { return reverseSpeed; }
    void ZeroButtonSliders() override {
        ++zeroCalls;
        forwardSpeed = reverseSpeed = 0;
    }
    float GetUpDownSlider() override { return upDownSlider; }
    bool usingJoystickControls() const override { return joystick; }
    bool steeringWheelControl() const override { return wheel; }
    float steeringWheelInput() const override { return wheelInput; }
    // Only the first forklift that enters takes control.
    void EnterForklift(Forklift_Controller& c) override {
        ++enterCalls;
        if (controlled) return;
        controlled = &c;
        c.ActivateControl();
    }
};

class RecordingCamera : public Component, public FollowCamera {
    TROVANIX_COMPONENT(RecordingCamera)
public:
    Vector3 offset{};
    bool snapped = false;
    int calls = 0;
    void SetFollowOffset(Vector3 o, bool snapInstantly) override {
        offset = o;
        snapped = snapInstantly;
        ++calls;
    }
    void AssignNewFollowTarget(GameObject*, bool) override {}
    void SetGamepadRotate(int) override {}
    void SetGamepadZoom(int) override {}
};

// Stands in for the physics backend: the forks sit where their joint's target puts them after
// every step (a perfectly stiff drive); the wheels report what the test sets.
class FollowingForks final : public PhysicsWorld {
public:
    Forklift_Controller* forklift = nullptr;
    bool follow = true;
    void simulate(double) override {
        if (!forklift || !follow || !forklift->Widelki) return;
        auto* joint = forklift->Widelki->GetComponent<ConfigurableJoint>();
        Transform& forks = forklift->Widelki->transform();
        Vector3 p = forks.localPosition();
        p.y = forklift->transform().localPosition().y - joint->targetPosition.z;
        forks.setLocalPosition(p);
    }
};

struct ForkliftTest : ::testing::Test {
    TestEngine e;
    ScriptedControls* input = nullptr;
    RecordingCamera* camera = nullptr;
    FollowingForks* world = nullptr;
    Forklift_Controller* fc = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* frontLeft = nullptr;
    WheelCollider* frontRight = nullptr;
    WheelCollider* rearLeft = nullptr;
    WheelCollider* rearRight = nullptr;
    ConfigurableJoint* forksJoint = nullptr;

    explicit ForkliftTest(const char* scene = "forklift_test") {
        e->LoadScene(scene);
        input = &e->CreateObject("UI Root").AddComponent<ScriptedControls>();
        camera = &e->CreateObject("Main Camera").AddComponent<RecordingCamera>();
        auto physics = std::make_unique<FollowingForks>();
        world = physics.get();
        e->setPhysics(std::move(physics));
        GameObject* bodyObject = e->Find("Forklift/Body");
        fc = bodyObject->GetComponent<Forklift_Controller>();
        body = bodyObject->GetComponent<Rigidbody>();
        world->forklift = fc;
        frontLeft = e->Find("Forklift/Body/Wheels/FrontLeftWheel")->GetComponent<WheelCollider>();
        frontRight = e->Find("Forklift/Body/Wheels/FrontRightWheel")->GetComponent<WheelCollider>();
        rearLeft = e->Find("Forklift/Body/Wheels/RearLeftWheel")->GetComponent<WheelCollider>();
        rearRight = e->Find("Forklift/Body/Wheels/RearRightWheel")->GetComponent<WheelCollider>();
        forksJoint = e->Find("Forklift/Widelki")->GetComponent<ConfigurableJoint>();
    }

    // Starts the scene (Start and the first physics step) with the given garage forklift type.
    void start(int forkliftType = 0) {
        PlayerDataManager::Instance(*e)->ChangeCurrentCustomization(0, forkliftType);
        e->Step(0.02);
    }
    // Physics steps of 0.02 s, one per frame.
    void steps(int n) {
        for (int i = 0; i < n; ++i) e->Step(0.02);
    }
    UiSound& oneShots() { return e->services().getOrCreate<UiSound>(); }
    std::uint64_t oneShotsOf(std::string_view clip) { return oneShots().history().countOf(clip); }
};

}  // namespace trovanix::testing
