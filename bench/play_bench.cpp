// A whole run of career level 1 by the driving bot on the Bullet backend, from the level's load to
// its summary, frame by frame (one physics step of 0.02 s per frame), as `trovanix play 1` runs it.
// Reports:
//   sim_x_realtime      simulated seconds per wall-clock second of the run's frames
//   bullet_us           median time of Bullet's own step per frame (its top-level profile zones:
//                       the world's step, and the vehicle's rays, springs and tyres that the
//                       backend runs just before it)
//   game_us             median time of everything else in the engine frame: components, the
//                       interface, the backend's hand-over to and from Bullet, contact dispatch
//   game_over_bullet    game_us / bullet_us (the game's work beside the bare physics step)
//   bot_us              median time of the bot's decision and its touches per frame
//   allocs_per_frame    heap allocations per frame once the bot drives, after its first second
//                       (operator new, and blocks Bullet's memory takes from the heap)
//   allocs_per_step     the same per physics step
//   frames_allocating   frames (of those) that allocated at all: frames with a game event (a
//                       marker shown, a pallet delivered, the finish and its popup, the summary)
//                       and Bullet's first meeting of a new pair; driving frames allocate nothing
//   TROVANIX_BENCH_ALLOCS=1 lists the allocating frames on standard error.
// The run must end with every pallet delivered, or the benchmark fails.

#include <benchmark/benchmark.h>
#include <LinearMath/btQuickprof.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "bot/DrivingBot.h"
#include "bot/LevelRun.h"
#include "platform/physics/bullet/BulletMemory.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/scene/Engine.h"

using namespace trovanix;

namespace {

using Clock = std::chrono::steady_clock;

// The frame's pieces are timed with the processor's tick counter where there is one: reading it
// costs a third of a clock read, and what the timing itself costs lands on the game's side. Ticks
// become seconds by the wall clock over the whole run.
#if defined(__x86_64__) || defined(__i386__)
std::uint64_t ticks() { return __rdtsc(); }
#else
std::uint64_t ticks() { return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()); }
#endif

// A fresh data folder for each run, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trovanix-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Bullet's profile zones bracket its step; only the outermost ones are timed.
struct BulletZones {
    static inline int depth = 0;
    static inline std::uint64_t entered = 0;
    static inline std::uint64_t spent = 0;
    static void enter(const char*) {
        if (depth++ == 0) entered = ticks();
    }
    static void leave() {
        if (--depth == 0) spent += ticks() - entered;
    }
};

// Set while a steady frame runs, for a debugger's conditional breakpoint on the allocator.
volatile bool inSteadyFrame = false;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Blocks taken from the heap: through operator new, and by Bullet's memory hook.
std::uint64_t heapAllocations() { return bench::allocationCount() + bullet::heapBlocksTaken(); }

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void BM_BotPlaysLevel1(benchmark::State& state) {
    btEnterProfileZoneFunc* previousEnter = btGetCurrentEnterProfileZoneFunc();
    btLeaveProfileZoneFunc* previousLeave = btGetCurrentLeaveProfileZoneFunc();
    btSetCustomEnterProfileZoneFunc(&BulletZones::enter);
    btSetCustomLeaveProfileZoneFunc(&BulletZones::leave);
    for (auto _ : state) {
        TempDir dir;
        EngineOptions options;
        options.dataDir = dir.path() / "data";
        Engine engine(options);
        engine.log().setMinimumLevel(LogLevel::Warning);  // as the program runs
        engine.setPhysics(std::make_unique<BulletPhysicsWorld>(engine));
        bot::PlayOptions play;
        play.scene = "1";
        play.levelId = 1;
        bot::LevelRun run(engine, play);
        run.start();

        std::vector<double> bulletTimes, gameTimes, botTimes;  // in ticks until the run ends
        bulletTimes.reserve(40000), gameTimes.reserve(40000), botTimes.reserve(40000);
        std::uint64_t steadyFrames = 0, steadyAllocs = 0, allocatingFrames = 0, steadySteps = 0;
        std::uint64_t drivingFrames = 0;
        double loopSeconds = 0;
        std::uint64_t loopTicks = 0;
        const double gameStart = engine.time().timeAsDouble();
        for (;;) {
            const std::uint64_t allocsBefore = heapAllocations();
            const std::uint64_t stepsBefore = engine.time().fixedStepCount();
            const Clock::time_point wall = Clock::now();
            const std::uint64_t t0 = ticks();
            inSteadyFrame = run.driving() && drivingFrames > 50;
            if (!run.decide()) break;
            const std::uint64_t t1 = ticks();
            BulletZones::spent = 0;
            run.advance();
            const std::uint64_t t2 = ticks();
            run.observe();
            inSteadyFrame = false;
            loopTicks += ticks() - t0;
            loopSeconds += since(wall);
            const double bullet = static_cast<double>(BulletZones::spent);
            bulletTimes.push_back(bullet);
            gameTimes.push_back(static_cast<double>(t2 - t1) - bullet);
            botTimes.push_back(static_cast<double>(t1 - t0));
            if (run.driving() && ++drivingFrames > 50) {
                const std::uint64_t allocs = heapAllocations() - allocsBefore;
                ++steadyFrames;
                steadySteps += engine.time().fixedStepCount() - stepsBefore;
                steadyAllocs += allocs;
                if (allocs) ++allocatingFrames;
                if (allocs && std::getenv("TROVANIX_BENCH_ALLOCS"))
                    std::fprintf(stderr, "frame %llu: %llu allocations (bot %s)\n",
                                 static_cast<unsigned long long>(drivingFrames), static_cast<unsigned long long>(allocs),
                                 bot::DrivingBot::name(run.bot().phase()));
            }
        }
        // Seconds per tick, from the same frames timed both ways.
        const double tick = loopTicks ? loopSeconds / static_cast<double>(loopTicks) : 0;
        for (auto* times : {&bulletTimes, &gameTimes, &botTimes})
            for (double& t : *times) t *= tick;
        const bot::PlaySummary summary = run.finish();
        if (!summary.finished || summary.delivered != summary.toDeliver) {
            state.SkipWithError("the bot did not finish level 1");
            break;
        }
        const double simulated = engine.time().timeAsDouble() - gameStart;
        state.SetIterationTime(loopSeconds);
        const double bulletMedian = median(bulletTimes), gameMedian = median(gameTimes);
        state.counters["sim_x_realtime"] = simulated / loopSeconds;
        state.counters["game_seconds"] = simulated;
        state.counters["bullet_us"] = bulletMedian * 1e6;
        state.counters["game_us"] = gameMedian * 1e6;
        state.counters["game_over_bullet"] = bulletMedian > 0 ? gameMedian / bulletMedian : 0;
        state.counters["bot_us"] = median(botTimes) * 1e6;
        state.counters["allocs_per_frame"] = steadyFrames ? static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames) : 0;
        state.counters["allocs_per_step"] = steadySteps ? static_cast<double>(steadyAllocs) / static_cast<double>(steadySteps) : 0;
        state.counters["frames_allocating"] = static_cast<double>(allocatingFrames);
        state.counters["frames"] = static_cast<double>(steadyFrames);
    }
    btSetCustomEnterProfileZoneFunc(previousEnter);
    btSetCustomLeaveProfileZoneFunc(previousLeave);
}
BENCHMARK(BM_BotPlaysLevel1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
