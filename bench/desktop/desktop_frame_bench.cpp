// A frame of the window program on career level 1 at 1280x720 (in the full look and, beside it,
// in the plain look of the first renderer), the start popup closed and the
// forklift driving under the keyboard: the game's step, the scene, the interface, the sound
// board and the swap, on SDL's offscreen driver with software OpenGL (as CI and a machine without
// a GPU draw). The figure is the median of five runs; counters give the parts of the frame, the
// processor time of all the process's threads and the heap allocations a frame makes. The long run
// reports how much the process's resident memory grew over its frames (it stays flat: every frame
// is flushed). LP_NUM_THREADS=0 draws on the calling thread (the frame's whole cost in one place);
// unset, the software renderer takes a thread per core.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

#include "DesktopApp.h"
#include "alloc_counter.h"
#include "InputBridge.h"
#include "SceneRenderer.h"
#include "WidgetPainter.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"

using namespace trovanix;

namespace {

// Processor time of the whole process (the game's thread and the software renderer's threads).
double processSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

double residentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Level1 {
    app::AppContext context;
    std::unique_ptr<desktop::DesktopApp> app;
    std::filesystem::path dir;

    Level1() {
        dir = std::filesystem::temp_directory_path() / ("trovanix-desktop-bench-" + std::to_string(getpid()));
        context.options.dataDir = (dir / "data").string();
        context.options.logLevel = "error";
        desktop::DesktopOptions o;
        o.window.width = 1280;
        o.window.height = 720;
        // The renderer's own cost, at one sample per pixel: the game's anti-aliasing (two samples,
        // its default) costs about 2 to 3 times the frame's CPU more on llvmpipe, measured apart.
        o.window.samples = 0;
        o.level = "1";
        o.sound = true;
        o.fixedFrameSeconds = 0.02;
        app = std::make_unique<desktop::DesktopApp>(context, o);
        // Close the start popup with a click on its button, then hold the forward key.
        for (int i = 0; i < 300 && !app->engine().Find("StartButton"); ++i) app->frame(0.02);
        GameObject* start = app->engine().Find("StartButton");
        if (!start) throw std::runtime_error("no start popup");
        const Vector2 at = start->GetComponent<Widget>()->screenCenter();
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(at.x);
            e.button.y = 720 - static_cast<int>(at.y);
            SDL_PushEvent(&e);
        }
        for (int i = 0; i < 300 && !app->input().driving(); ++i) app->frame(0.02);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_W;
        SDL_PushEvent(&e);
        for (int i = 0; i < 50; ++i) app->frame(0.02);
    }
    ~Level1() {
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void frames(benchmark::State& state, bool plainLooks) {
    Level1 level;
    level.app->scene().setPlainLooks(plainLooks);
    desktop::FrameTimes sum;
    const double cpu0 = processSeconds();
    const std::uint64_t allocations0 = bench::allocationCount();
    for (auto _ : state) {
        level.app->frame(0.02);
        const desktop::FrameTimes& t = level.app->lastFrameTimes();
        sum.input += t.input, sum.step += t.step, sum.scene += t.scene, sum.widgets += t.widgets;
        sum.sound += t.sound, sum.present += t.present;
    }
    const double n = static_cast<double>(state.iterations());
    // All threads' processor time per frame: the frame's work, whatever else the machine runs.
    state.counters["process_cpu_ms"] = (processSeconds() - cpu0) / n * 1e3;
    // Heap allocations a frame makes through operator new (the game's, the window code's).
    state.counters["allocations"] = static_cast<double>(bench::allocationCount() - allocations0) / n;
    state.counters["step_ms"] = sum.step / n * 1e3;
    state.counters["scene_ms"] = sum.scene / n * 1e3;
    state.counters["widgets_ms"] = sum.widgets / n * 1e3;
    state.counters["swap_ms"] = sum.present / n * 1e3;
    state.counters["input_sound_ms"] = (sum.input + sum.sound) / n * 1e3;
    state.counters["instances"] = static_cast<double>(level.app->scene().drawnInstances());
    state.counters["widgets"] = static_cast<double>(level.app->painter().drawnWidgets());
}
void Frame(benchmark::State& state) { frames(state, false); }
// The same frame drawn in the first renderer's look (every mesh a box, no shadow map, the forklift
// from its colliders): the figure the full look is weighed against, in the same run.
void FramePlainLooks(benchmark::State& state) { frames(state, true); }
// Five runs: the median is the figure (the machine is shared, so single runs wander).
BENCHMARK(FramePlainLooks)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(Frame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);

// Ten thousand frames (200 s of play): resident memory after the first thousand and at the end.
void LongRunMemory(benchmark::State& state) {
    Level1 level;
    double after1000 = 0, atEnd = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            level.app->frame(0.02);
            if (i == 999) after1000 = residentMegabytes();
        }
        atEnd = residentMegabytes();
    }
    state.counters["rss_mb"] = atEnd;
    state.counters["rss_growth_mb"] = atEnd - after1000;
}
BENCHMARK(LongRunMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (SDL_Init(SDL_INIT_EVENTS) != 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
