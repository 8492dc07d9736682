// Career level 1 on the Bullet backend: the cost of one physics step with the forklift standing
// (brakes on) and driving in circles (past the west wall, so contact pairs come and go), and heap
// allocations per step, through operator new and Bullet's own memory (0 in steady state).
//
// BM_BulletStep times the backend's step alone (the controller's FixedUpdate, which sets the
// wheel commands, runs outside the timing); BM_LevelFrame times a whole frame with one step.

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>

#include "alloc_counter.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletMemory.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "vehicle/DrivingInput.h"
#include "vehicle/Forklift_Controller.h"

using namespace trovanix;

namespace {

// operator new, and Bullet's own memory taken from the heap.
std::uint64_t allocations() { return bench::allocationCount() + bullet::heapBlocksTaken(); }

class Controls : public Component, public DrivingInput {
    TROVANIX_COMPONENT(Controls)
public:
    bool forward = false, left = false;
    bool GetControls(std::string_view id) const override {
        if (id == "forward") return forward;
        if (id == "left") return left;
        return false;
    }
    float GetForwardButtonSpeed() const override { return 1; }
    float GetReverseButtonSpeed() const override { return 1; }
    void ZeroButtonSliders() override {}
    float GetUpDownSlider() override { return 0; }
    bool usingJoystickControls() const override { return false; }
    bool steeringWheelControl() const override { return false; }
    float steeringWheelInput() const override { return 0; }
    void EnterForklift(Forklift_Controller& c) override { c.ActivateControl(); }
};

struct Level {
    Engine engine;
    BulletPhysicsWorld* world = nullptr;
    Controls* controls = nullptr;
    Forklift_Controller* forklift = nullptr;

    explicit Level(bool driving) {
        auto w = std::make_unique<BulletPhysicsWorld>(engine);
        world = w.get();
        engine.setPhysics(std::move(w));
        // The in-level interface stands in as these controls.
        engine.registerSceneBuilder("Ingame_UI", [this](Scene& s) {
            controls = &s.CreateObject("UI Root").AddComponent<Controls>();
        });
        engine.LoadScene("1");
        forklift = engine.Find("Forklift/Body")->GetComponent<Forklift_Controller>();
        controls->forward = controls->left = driving;
        engine.Advance(3.0, 0.02);  // settled, or up to speed on its circle
    }
    bool drivingAsAsked(bool driving) const {
        return forklift->uiManager() == controls && (forklift->body()->velocity.magnitude() > 1.0f) == driving;
    }
};

void record(benchmark::State& state, std::uint64_t steps, std::uint64_t allocs) {
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
    // Proof that Bullet's memory is counted: it took blocks while the level was built.
    state.counters["bullet_blocks_before"] = static_cast<double>(bullet::heapBlocksTaken());
    state.SetItemsProcessed(static_cast<std::int64_t>(steps));
}

void BM_BulletStep(benchmark::State& state) {
    Level level(state.range(0) != 0);
    if (level.world->vehicleCount() != 1 || !level.drivingAsAsked(state.range(0) != 0))
        state.SkipWithError("the forklift is not on its wheels as asked");
    const double dt = level.engine.time().fixedDeltaTime();
    const std::uint64_t before = allocations();
    std::uint64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        level.forklift->FixedUpdate();
        state.ResumeTiming();
        level.world->simulate(dt);
        ++steps;
    }
    record(state, steps, allocations() - before);
    state.counters["speed"] = level.forklift->body()->velocity.magnitude();
}
BENCHMARK(BM_BulletStep)->ArgName("driving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_LevelFrame(benchmark::State& state) {
    Level level(state.range(0) != 0);
    if (!level.drivingAsAsked(state.range(0) != 0)) state.SkipWithError("the forklift is not on its wheels as asked");
    const std::uint64_t before = allocations();
    std::uint64_t steps = 0;
    for (auto _ : state) {
        level.engine.Step(0.02);  // one physics step per frame
        ++steps;
    }
    record(state, steps, allocations() - before);
    state.counters["speed"] = level.forklift->body()->velocity.magnitude();
}
BENCHMARK(BM_LevelFrame)->ArgName("driving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
