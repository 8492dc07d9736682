#pragma once
// What the forklift controller reads from the driving controls every physics step. The in-level
// controller's driving-controls part provides it; tests may provide their own.

#include <string_view>

namespace trovanix {

class Engine;
class Forklift_Controller;

class DrivingInput {
public:
    virtual ~DrivingInput() = default;
    // The named control states "forward", "brake", "left", "right", "leftRightSlider", "up",
    // "down"; false for any other id.
    virtual bool GetControls(std::string_view id) const = 0;
    // Pedal travel or trigger value, 0..1.
    virtual float GetForwardButtonSpeed() const = 0;
    virtual float GetReverseButtonSpeed() const = 0;
    virtual void ZeroButtonSliders() = 0;
    // The fork slider's value; 0 means no slider value is present.
    virtual float GetUpDownSlider() = 0;
    virtual bool usingJoystickControls() const = 0;
    virtual bool steeringWheelControl() const = 0;
    // The on-screen steering wheel's GetInput(), -1..1.
    virtual float steeringWheelInput() const = 0;
    // The controller announces itself to the controls when it takes over.
    virtual void EnterForklift(Forklift_Controller& controller) = 0;
};

// A component whose driving input is a part it owns (the in-level controller).
class DrivingInputOwner {
public:
    virtual DrivingInput& drivingInput() = 0;

protected:
    ~DrivingInputOwner() = default;
};

// The driving input of the running level: a component on "UI Root" that is one or owns one, else
// the first such component in the loaded scenes; none when there is no such component.
DrivingInput* FindDrivingInput(Engine& engine);

}  // namespace trovanix
