// Loading a scene file whose one object holds many components (renderers, colliders, bodies), up
// to the loader's limit of 1024 per object: the cost per component as the count grows.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"

using namespace trovanix;

namespace {

std::string sceneWithComponents(int count) {
    const char* kinds[] = {R"({"type": "Renderer", "mesh": "box"})", R"({"type": "BoxCollider", "size": [1, 1, 1]})",
                           R"({"type": "Rigidbody"})"};
    std::string text = R"({"objects": [{"name": "Crowded", "components": [)";
    for (int i = 0; i < count; ++i) text += std::string(i ? "," : "") + kinds[i % 3];
    return text + "]}]}";
}

void BM_LoadOneObjectWithManyComponents(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string text = sceneWithComponents(count);
    for (auto _ : state) {
        Engine engine{EngineOptions{}};
        engine.registerSceneBuilder("crowded", [&](Scene& s) { SceneFileLoader(engine).loadText(s, text, "crowded.json"); });
        engine.LoadScene("crowded");
        engine.Step(0.02);
        benchmark::DoNotOptimize(engine.activeScene());
    }
    state.counters["components_per_second"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_LoadOneObjectWithManyComponents)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
