// The forklift of data/templates/Forklift.json driven through a repeating script (throttle,
// reversing, every steering scheme, lifting, lowering, tilting, with their sounds) for 10,000
// physics steps: the cost of one step (a whole frame with one physics step) and the heap
// allocations per step, which must be 0 in steady state.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string_view>

#include "alloc_counter.h"
#include "camera/FollowCamera.h"
#include "core/AppStart.h"
#include "platform/physics/Joints.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/Engine.h"
#include "vehicle/DrivingInput.h"
#include "vehicle/Forklift_Controller.h"

using namespace trovanix;

namespace {

// A forklift controller runs against scripted controls and simplified physics, so the figures
// cover the game's own step and not a real physics solver. Each call of Rig::advance writes the
// control fields for one point of the script and then steps the engine. The controller reads those
// fields through DrivingInput, and RollingWorld turns the resulting wheel torque, steering and
// fork target back into motion and rpm. The benchmark repeats this after a warm-up and counts heap
// allocations around the repeated steps.
class ScriptInput : public Component, public DrivingInput {
    TROVANIX_COMPONENT(ScriptInput)
public:
    bool forward = false, brake = false, left = false, right = false, up = false, down = false;
    float pedal = 0, slider = 0, wheelInput = 0;
    bool joystick = false, wheel = false;

    bool GetControls(std::string_view id) const override {
        if (id == "forward") return forward;
        if (id == "brake") return brake;
        if (id == "left") return left;
        if (id == "right") return right;
        if (id == "up") return up;
        if (id == "down") return down;
        // Ids outside the six above, such as "leftRightSlider", read as not held.
        return false;
    }
    float GetForwardButtonSpeed() const override { return pedal; }
    float GetReverseButtonSpeed() const override { return pedal; }
    // The zero lasts only until the next advance(), which writes pedal again before stepping.
    void ZeroButtonSliders() override { pedal = 0; }
    float GetUpDownSlider() override { return slider; }
    bool usingJoystickControls() const override { return joystick; }
    bool steeringWheelControl() const override { return wheel; }
    float steeringWheelInput() const override { return wheelInput; }
    void EnterForklift(Forklift_Controller& c) override { c.ActivateControl(); }
};

// Accepts the FollowCamera calls without moving anything; only the last offset is kept.
class NullCamera : public Component, public FollowCamera {
    TROVANIX_COMPONENT(NullCamera)
public:
    Vector3 offset{};
    void SetFollowOffset(Vector3 o, bool) override { offset = o; }
    void AssignNewFollowTarget(GameObject*, bool) override {}
    void SetGamepadRotate(int) override {}
    void SetGamepadZoom(int) override {}
};

// A crude stand-in for the vehicle physics: the body rolls along its forward axis under the
// driven wheels' torque and brakes, the wheels report the matching rpm, the forks follow their
// joint's target.
class RollingWorld final : public PhysicsWorld {
public:
    // These pointers are not owned and simulate() uses them unchecked, so all of them must be set
    // before the first engine step.
    Forklift_Controller* fc = nullptr;
    WheelCollider* wheels[4] = {};
    ConfigurableJoint* forks = nullptr;

    void simulate(double dtSeconds) override {
        const float dt = static_cast<float>(dtSeconds);
        Rigidbody& body = *fc->body();
        float v = body.velocity.z;
        const WheelCollider& driven = *wheels[0];
        // Torque over radius is the force at one wheel; the factor 2 lets the front left wheel
        // stand for both front wheels.
        const float push = driven.motorTorque * 2 / driven.radius;
        const float brake = driven.brakeTorque * 2 / driven.radius;
        v += push / body.mass * dt;
        const float slow = brake / body.mass * dt;
        // Braking takes speed off towards zero and never past it: with slow = 0.08, a speed of
        // 0.05 becomes 0 and -0.5 becomes -0.42. Without the comparison a braked body would jitter
        // around standstill.
        v = std::fabs(v) <= slow ? 0.0f : v - std::copysign(slow, v);
        body.velocity = {0, 0, v};
        // Steering is taken from the rear left wheel. The turn rate is only reported, as the
        // body's rotation is left alone here.
        body.angularVelocity = {0, wheels[2]->steerAngle * v * 0.01f, 0};
        fc->transform().Translate({0, 0, v * dt});
        // Metres per second over the circumference gives turns per second, times 60 for rpm: 1 m/s
        // on a 0.25 m radius is about 38 rpm.
        for (WheelCollider* w : wheels) w->setRpm(v / (2 * kPi * w->radius) * 60.0f);
        Transform& f = fc->Widelki->transform();
        Vector3 p = fc->transform().localPosition();
        // A negative target z raises the forks: -0.5 puts them 0.5 above the body's position.
        p.y -= forks->targetPosition.z;
        f.setLocalPosition(p);
    }
};

struct Rig {
    std::unique_ptr<Engine> engine;
    ScriptInput* input = nullptr;
    Forklift_Controller* fc = nullptr;
    long step = 0;

    Rig() {
        EngineOptions options;
        engine = std::make_unique<Engine>(options);
        engine->LoadScene("forklift_test");
        input = &engine->CreateObject("UI Root").AddComponent<ScriptInput>();
        engine->CreateObject("Main Camera").AddComponent<NullCamera>();
        fc = engine->Find("Forklift/Body")->GetComponent<Forklift_Controller>();
        auto world = std::make_unique<RollingWorld>();
        world->fc = fc;
        // The order matters to simulate(), which reads index 0 as a driven wheel and index 2 as a
        // steered one.
        const char* names[4] = {"FrontLeftWheel", "FrontRightWheel", "RearLeftWheel", "RearRightWheel"};
        for (int i = 0; i < 4; ++i)
            world->wheels[i] = engine->Find("Forklift/Body/Wheels")->findChild(names[i])->GetComponent<WheelCollider>();
        world->forks = fc->Widelki->GetComponent<ConfigurableJoint>();
        engine->setPhysics(std::move(world));
        SoundManager::Instance(*engine);
        engine->Step(0.02);  // Start and the first step
    }

    // One script step: a 1,000-step cycle through every control, then one frame of one physics step.
    void advance() {
        // The counter runs on while t wraps, so step 1000 is t = 0 again.
        const long t = step++ % 1000;
        ScriptInput& in = *input;
        // Neither throttle nor brake is held for t 500-599 and 700-799, so the script also covers
        // rolling without a pedal.
        in.forward = t < 400 || (t >= 600 && t < 700);
        in.brake = (t >= 400 && t < 500) || t >= 800;
        in.pedal = t < 200 ? 0.6f : 1.0f;
        in.left = t < 200;
        in.right = t >= 400 && t < 500;
        in.wheel = t >= 500 && t < 700;
        in.wheelInput = in.wheel ? 0.3f : 0.0f;
        in.joystick = t >= 800;
        engine->input().gamepad.connected = in.joystick;
        engine->input().gamepad.leftStick = {t >= 900 ? -0.5f : 0.5f, 0};
        in.up = t >= 200 && t < 400;
        in.down = t >= 500 && t < 760;
        in.slider = in.up ? 0.9f : (in.down ? 0.2f : 0.0f);
        // Equality makes each toggle fire once at its moment; a range would flip it on every step.
        if (t == 400 || t == 700) fc->ToggleRotation();
        if (t == 900) fc->ToggleRotationFront();
        if (t == 990) fc->ToggleRotationFront();
        engine->Step(0.02);
    }
};

void BM_ForkliftPhysicsStep(benchmark::State& state) {
    Rig rig;
    // It also leaves the script at t = 0, so each measured batch of 10,000 steps is exactly ten
    // cycles with the same mix of work.
    for (int i = 0; i < 2000; ++i) rig.advance();  // two whole cycles: every sound has played once
    constexpr int kSteps = 10'000;
    std::uint64_t allocations = 0;
    std::uint64_t steps = 0;
    for (auto _ : state) {
        // Counting inside the iteration keeps allocations made between iterations out of the
        // figure.
        const std::uint64_t before = bench::allocationCount();
        for (int i = 0; i < kSteps; ++i) rig.advance();
        allocations += bench::allocationCount() - before;
        steps += kSteps;
    }
    benchmark::DoNotOptimize(rig.fc->forksTargetPosition());
    // An inverted rate is time divided by steps: 30,000 steps in 1.5 s come out as 50 microseconds
    // each.
    state.counters["ns_per_step"] = benchmark::Counter(static_cast<double>(steps),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / static_cast<double>(steps);
    state.counters["one_shots"] = static_cast<double>(
        rig.engine->services().getOrCreate<UiSound>().history().total());
}
BENCHMARK(BM_ForkliftPhysicsStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
