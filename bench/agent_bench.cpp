// The agent session's own cost, in one process (no pipe, no child): career level 1 played from its
// start popup with held controls (forward, pedal 60, wheel 10), as python/bench_agent.py drives it.
//   BM_AgentStep/N        one step request of N frames and its answer (the observation after
//                         the N frames): frames_per_s, requests_per_s, allocs_per_request (the
//                         request's parse, the frames and the answer together)
//   BM_AgentObservation   the observation's text alone, in the same level: allocs_per_observation
//                         (0 once the text has grown to size), bytes
// A level that ends or is cut is started again outside the timing. Steps per second over the
// protocol, with parallel processes and pictures: python/bench_agent.py.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "AppContext.h"
#include "agent/AgentSession.h"
#include "alloc_counter.h"

using namespace trovanix;

namespace {

const char* const kPlay = R"({"op":"play","level":"1","seed":1,"max_seconds":300})";

const std::string& ask(app::AgentSession& session, std::string_view request) {
    bool quit = false;
    const std::string& answer = session.handle(request, quit);
    if (answer.starts_with(R"({"error")")) throw std::runtime_error(answer);
    return answer;
}

// Level 1 loaded and its start popup closed by its button, the controls free.
void start(app::AgentSession& session) {
    ask(session, kPlay);
    ask(session, R"({"op":"press","widget":"UI Root/LevelStartPopup/StartButton"})");
    for (int i = 0; i < 500 && ask(session, R"({"op":"step","frames":1})").find(R"("controls_locked":true)") != std::string::npos; ++i) {
    }
}

app::AppContext quietContext() {
    app::AppContext context;
    context.options.logLevel = "error";
    return context;
}

void BM_AgentStep(benchmark::State& state) {
    app::AppContext context = quietContext();
    app::AgentSession session(context);
    const auto frames = state.range(0);
    const std::string request = R"({"op":"step","frames":)" + std::to_string(frames) +
                                R"(,"controls":{"forward":true,"pedal":60,"wheel":10}})";
    start(session);
    std::uint64_t allocs = 0, requests = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocationCount();
        const std::string& answer = ask(session, request);
        allocs += bench::allocationCount() - before;
        ++requests;
        benchmark::DoNotOptimize(answer.data());
        if (answer.find(R"("ended":true)") != std::string::npos || answer.find(R"("cut":true)") != std::string::npos) {
            state.PauseTiming();
            start(session);
            state.ResumeTiming();
        }
    }
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(requests * frames), benchmark::Counter::kIsRate);
    state.counters["requests_per_s"] = benchmark::Counter(static_cast<double>(requests), benchmark::Counter::kIsRate);
    state.counters["allocs_per_request"] = requests ? static_cast<double>(allocs) / static_cast<double>(requests) : 0;
}
BENCHMARK(BM_AgentStep)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_AgentObservation(benchmark::State& state) {
    app::AppContext context = quietContext();
    app::AgentSession session(context);
    start(session);
    ask(session, R"({"op":"step","frames":50,"controls":{"forward":true,"pedal":60}})");
    session.observation();  // the text grows to size once
    std::uint64_t allocs = 0, observations = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::allocationCount();
        const std::string& text = session.observation();
        allocs += bench::allocationCount() - before;
        bytes = text.size();
        ++observations;
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["allocs_per_observation"] = static_cast<double>(allocs) / static_cast<double>(observations);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_AgentObservation)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
