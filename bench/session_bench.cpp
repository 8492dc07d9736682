// One frame of career level 1 (10 ms) with the session running: the start popup closed, the
// timer counting, the music fading in, the direction arrow turning towards a carried pallet's
// delivery point. Reports heap allocations per frame (0 in steady state: the timer's text is
// written once a second and fits the label's text without the heap).

#include <benchmark/benchmark.h>

#include "alloc_counter.h"
#include "core/Settings.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"

using namespace trovanix;

namespace {

void BM_SessionFrameTimerRunning(benchmark::State& state) {
    Engine engine;
    engine.setPhysics(std::make_unique<ScriptedPhysicsWorld>());
    PlayerDataManager::Instance(engine)->ChangePlayerSettings(settings::kMusic, 1);  // music on: it fades in
    engine.LoadScene("1");
    engine.Advance(0.05, 0.01);
    UIManager& ui = *UIManager::Instance(engine);
    ui.flow().HidePopup(nullptr);
    ui.controls().PressForward();
    engine.Advance(0.05, 0.01);
    ui.controls().ReleaseForward();
    ui.SetDirectionalArrowTarget(engine.Find("DeliveryPoints/DeliveryPoint0"));
    // Past the objective banner.
    engine.Advance(5.0, 0.01);
    if (ui.flow().levelFinished()) state.SkipWithError("the timer did not start");

    const std::uint64_t before = bench::allocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine.Step(0.01);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames);
    state.counters["level_seconds"] = ui.flow().levelTime();
}
BENCHMARK(BM_SessionFrameTimerRunning)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
