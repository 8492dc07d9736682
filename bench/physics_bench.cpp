// Career level 1 on the Bullet backend: the cost of one physics step with the forklift standing
// (brakes on) and driving in circles, and heap allocations per step, through operator new and
// through Bullet's own allocator (0 in steady state).
//
// BM_BulletStep times the backend's step alone (the controller's FixedUpdate, which sets the
// wheel commands, runs outside the timing); BM_LevelFrame times a whole frame with one step.

#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "alloc_counter.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "vehicle/DrivingInput.h"
#include "vehicle/Forklift_Controller.h"

using namespace trovanix;

namespace {

std::atomic<std::uint64_t> g_bulletAllocations{0};
void* countedAlloc(std::size_t size) {
    g_bulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void countedFree(void* p) { std::free(p); }
// Before any Bullet object exists.
[[maybe_unused]] const bool g_hooked = [] {
    btAlignedAllocSetCustom(countedAlloc, countedFree);
    return true;
}();

std::uint64_t allocations() { return bench::allocationCount() + g_bulletAllocations.load(std::memory_order_relaxed); }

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
        engine.LoadScene("1");
        controls = &engine.CreateObject("Controls").AddComponent<Controls>();
        forklift = engine.Find("Forklift/Body")->GetComponent<Forklift_Controller>();
        controls->forward = controls->left = driving;
        engine.Advance(3.0, 0.02);  // settled, or up to speed on its circle
    }
};

void record(benchmark::State& state, std::uint64_t steps, std::uint64_t allocs) {
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
    // Proof that Bullet's allocator is counted: it allocated while the level was built.
    state.counters["bullet_blocks_before"] = static_cast<double>(g_bulletAllocations.load());
    state.SetItemsProcessed(static_cast<std::int64_t>(steps));
}

void BM_BulletStep(benchmark::State& state) {
    Level level(state.range(0) != 0);
    if (level.world->vehicleCount() != 1) state.SkipWithError("the forklift has no vehicle");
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
    const std::uint64_t before = allocations();
    std::uint64_t steps = 0;
    for (auto _ : state) {
        level.engine.Step(0.02);  // one physics step per frame
        ++steps;
    }
    record(state, steps, allocations() - before);
}
BENCHMARK(BM_LevelFrame)->ArgName("driving")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
