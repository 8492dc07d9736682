// How the forklift finds its controls: a component on "UI Root" that is a DrivingInput or owns
// one (the in-level controller), else the first such component anywhere; none without one.

#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "support/TestEngine.h"
#include "vehicle/DrivingInput.h"

using namespace trovanix;

namespace {

// The answers are fixed because the lookup test compares addresses and reads no control value.
class StubInput : public DrivingInput {
public:
    bool GetControls(std::string_view) const override { return false; }
    float GetForwardButtonSpeed() const override { return 0; }
    float GetReverseButtonSpeed() const override { return 0; }
    void ZeroButtonSliders() override {}
    float GetUpDownSlider() override { return 0; }
    bool usingJoystickControls() const override { return false; }
    bool steeringWheelControl() const override { return false; }
    float steeringWheelInput() const override { return 0; }
    void EnterForklift(Forklift_Controller&) override {}
};

// The component is itself the DrivingInput, so comparing the lookup's result with &elsewhere
// converts the component pointer to its DrivingInput base.
class InputComponent : public Component, public StubInput {
    TROVANIX_COMPONENT(InputComponent)
};

// This component is not a DrivingInput; the lookup has to go through drivingInput() to reach the
// part. The part is a member, so a pointer to it is valid for as long as the component lives.
class OwnerComponent : public Component, public DrivingInputOwner {
    TROVANIX_COMPONENT(OwnerComponent)
public:
    StubInput part;
    DrivingInput& drivingInput() override { return part; }
};

}  // namespace

TEST(DrivingInputLookup, UiRootFirstThenAnyOwnerOrInputThenNone) {
    trovanix::testing::TestEngine e;
    EXPECT_EQ(FindDrivingInput(*e), nullptr);

    auto& elsewhere = e->CreateObject("Elsewhere").AddComponent<InputComponent>();
    EXPECT_EQ(FindDrivingInput(*e), &elsewhere) << "anywhere, when UI Root has none";

    auto& owner = e->CreateObject("UI Root").AddComponent<OwnerComponent>();
    EXPECT_EQ(FindDrivingInput(*e), &owner.part) << "the part the controller on UI Root owns";

    // With the plain input gone, two owners remain, and the result shows which object name wins.
    // The step after the destruction lets the engine bring its scene up to date before the lookup.
    e->Destroy(elsewhere.gameObject());
    auto& other = e->CreateObject("Other").AddComponent<OwnerComponent>();
    e->Step(0.01);
    EXPECT_EQ(FindDrivingInput(*e), &owner.part) << "UI Root before another owner";

    e->Destroy(owner.gameObject());
    e->Step(0.01);
    EXPECT_EQ(FindDrivingInput(*e), &other.part) << "an owner anywhere, when UI Root is gone";
}
