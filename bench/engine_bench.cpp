// One frame and one physics step of a scene with 1,000 objects, each with a per-frame and a
// per-step component: the cost per object, and heap allocations per frame (0 in steady state).

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "platform/scene/Engine.h"

using namespace trovanix;

namespace {
class Spinner : public Component {
    TROVANIX_COMPONENT(Spinner)
public:
    float angle = 0;
    void Update() override { angle += 90.0f * engine().time().deltaTime(); }
};
class Mover : public Component {
    TROVANIX_COMPONENT(Mover)
public:
    void FixedUpdate() override {
        Vector3 p = transform().localPosition();
        p.x += 0.01f;
        transform().setLocalPosition(p);
    }
};

std::unique_ptr<Engine> makeScene(int objects) {
    EngineOptions options;
    auto engine = std::make_unique<Engine>(options);
    Scene& scene = engine->CreateScene("bench");
    for (int i = 0; i < objects; ++i) {
        GameObject& o = scene.CreateObject("Object");
        o.AddComponent<Spinner>();
        o.AddComponent<Mover>();
    }
    engine->Step(0.02);  // starts everything
    return engine;
}

void BM_FrameWithOnePhysicsStep(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    auto engine = makeScene(objects);
    for (int i = 0; i < 10; ++i) engine->Step(0.02);  // warm up to steady state
    const std::uint64_t before = bench::allocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine->Step(0.02);  // exactly one physics step per frame
        ++frames;
    }
    const std::uint64_t allocations = bench::allocationCount() - before;
    state.counters["ns_per_object"] = benchmark::Counter(
        static_cast<double>(frames) * objects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.SetItemsProcessed(static_cast<std::int64_t>(frames) * objects);
}
BENCHMARK(BM_FrameWithOnePhysicsStep)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
