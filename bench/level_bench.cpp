// One frame of career level 1 (10 ms, half a physics step on average) while the forklift carries a
// pallet: contacts continue every step through the scripted backend, the pallet bodies and the
// delivery points run their tests. Reports heap allocations per frame (0 in steady state).

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "level/Pallet.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/scene/Engine.h"

using namespace trovanix;

namespace {

void BM_LevelFrameCarryingAPallet(benchmark::State& state) {
    Engine engine;
    auto world = std::make_unique<ScriptedPhysicsWorld>();
    ScriptedPhysicsWorld& physics = *world;
    engine.setPhysics(std::move(world));
    engine.LoadScene("1");
    // The contacts the forklift's body collider makes.
    GameObject& chassis = engine.activeScene()->CreateObject("Chassis", engine.Find("Forklift/Body"));
    chassis.setTag("Widlak");
    auto& chassisCollider = chassis.AddComponent<BoxCollider>();
    auto& floor = *engine.Find("Warehouse/Floor")->GetComponent<Collider>();
    for (const char* p : {"Pallets/Pallet0/Body/StringerMiddle", "Pallets/Pallet1/Body/StringerMiddle"})
        physics.beginContact(*engine.Find(p)->GetComponent<Collider>(), floor);
    // Pallet 0 is lifted and carried.
    GameObject& body = *engine.Find("Pallets/Pallet0/Body");
    physics.beginContact(*engine.Find("Pallets/Pallet0/Body/Load")->GetComponent<Collider>(), chassisCollider);
    engine.Advance(0.1, 0.01);
    physics.endContact(*engine.Find("Pallets/Pallet0/Body/StringerMiddle")->GetComponent<Collider>(), floor);
    ScriptedPhysicsWorld::raiseBody(*body.GetComponent<Rigidbody>(), 0.2f);
    engine.Advance(2.0, 0.01);
    if (!body.GetComponent<paletaDolna>()->_picked) state.SkipWithError("the pallet was not picked up");

    const std::uint64_t before = bench::allocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine.Step(0.01);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_LevelFrameCarryingAPallet)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
