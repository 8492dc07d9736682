// A level as large ones will be: career level 1 with 48 (or 198) more pallets resting in rows (50
// or 200 in all) and 991 more static colliders (1,000 in all, rack posts in a hall beside the warehouse), on the
// Bullet backend. The forklift stands braked (driving 0) or drives in circles (driving 1) while the
// pallets rest. Per frame of one physics step, side by side:
//   bullet_us          median time of Bullet's own step (its top-level profile zones)
//   game_us            median time of the rest of the frame: components, the backend's hand-over
//                      to and from Bullet, contact and trigger dispatch
//   allocs_per_frame   heap allocations (operator new and Bullet's memory), 0 in steady state
//   awake              Bullet objects awake after the last frame: the forklift's, not the pallets'

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <LinearMath/btQuickprof.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_counter.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/physics/bullet/BulletMemory.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "vehicle/DrivingInput.h"
#include "vehicle/Forklift_Controller.h"

using namespace trovanix;
using Json = nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

#if defined(__x86_64__) || defined(__i386__)
std::uint64_t ticks() { return __rdtsc(); }
#else
std::uint64_t ticks() { return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()); }
#endif

std::uint64_t allocations() { return bench::allocationCount() + bullet::heapBlocksTaken(); }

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

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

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

Json vec(float x, float y, float z) { return Json::array({x, y, z}); }

// The content folder with a scene "scale": level 1 and the added pallets and posts.
class ScaleContent {
public:
    static constexpr int kStatics = 1000;

    // `totalPallets`: the level's own two and the added ones; past 50 they rest in a yard of their
    // own west of the warehouse, on a floor of its own.
    explicit ScaleContent(int totalPallets = 50) {
        std::string pattern = (std::filesystem::temp_directory_path() / "trovanix-scale-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        std::filesystem::copy(TROVANIX_DATA_DIR, dir_, std::filesystem::copy_options::recursive);
        std::ifstream in(dir_ / "scenes" / "1.json");
        Json level = Json::parse(in);
        Json& objects = level["objects"];
        int pallets = 0, statics = 0;
        Json palletBody;
        countIn(objects, pallets, statics, palletBody);
        if (palletBody.is_null()) throw std::runtime_error("level 1 has no pallet body to copy");

        // Pallets rest in four rows of twelve, clear of the delivery points and the forklift's circle.
        Json stock = {{"name", "Stock"}, {"children", Json::array()}};
        const float rows[] = {9.0f, 10.5f, 16.5f, 18.0f};
        for (int i = 0; pallets < totalPallets; ++i, ++pallets) {
            const int yard = i - 48;
            const Json at = i < 48 ? vec(rows[i / 12], 0, -12.1f + 2.2f * static_cast<float>(i % 12))
                                   : vec(-32.0f - 1.5f * static_cast<float>(yard / 12), 0, -12.1f + 2.2f * static_cast<float>(yard % 12));
            Json p = {{"name", "StockPallet" + std::to_string(i)},
                      {"position", at},
                      {"rotation", vec(0, 90, 0)},
                      {"children", Json::array({palletBody})}};
            stock["children"].push_back(p);
        }
        // Rack posts in a hall east of the warehouse: nothing moving comes near them.
        Json racks = {{"name", "Racks"}, {"children", Json::array()}};
        for (int i = 0; statics < kStatics; ++i, ++statics) {
            const float x = 22.0f + 1.3f * static_cast<float>(i % 30), z = -14.5f + 1.0f * static_cast<float>(i / 30);
            racks["children"].push_back({{"name", "Post" + std::to_string(i)},
                                         {"position", vec(x, 1.5f, z)},
                                         {"components", Json::array({{{"type", "BoxCollider"}, {"size", vec(0.1f, 3, 0.1f)}}})}});
        }
        if (totalPallets > 50)
            objects.push_back({{"name", "YardFloor"},
                               {"position", vec(-45, -0.5f, 0)},
                               {"components", Json::array({{{"type", "BoxCollider"}, {"size", vec(40, 1, 40)}}})}});
        objects.push_back(stock);
        objects.push_back(racks);
        std::ofstream out(dir_ / "scenes" / "scale.json");
        out << level.dump();
    }
    ~ScaleContent() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ScaleContent(const ScaleContent&) = delete;
    ScaleContent& operator=(const ScaleContent&) = delete;
    const std::filesystem::path& dir() const { return dir_; }

private:
    // Pallet bodies and static solid colliders already in the level, and a pallet body to copy.
    static void countIn(const Json& objects, int& pallets, int& statics, Json& palletBody) {
        for (const Json& o : objects) {
            bool body = false, solid = false;
            for (const Json& c : o.value("components", Json::array())) {
                const std::string type = c.value("type", "");
                if (type == "Rigidbody") body = true;
                if (type == "BoxCollider" && !c.value("isTrigger", false)) solid = true;
                if (type == "paletaDolna") {
                    ++pallets;
                    if (palletBody.is_null()) palletBody = o;
                }
            }
            if (solid && !body) ++statics;
            if (!body) countIn(o.value("children", Json::array()), pallets, statics, palletBody);
        }
    }
    std::filesystem::path dir_;
};

void BM_ScaleFrame(benchmark::State& state) {
    const bool driving = state.range(0) != 0;
    ScaleContent content(static_cast<int>(state.range(1)));
    EngineOptions options;
    options.contentDir = content.dir();
    Engine engine(options);
    engine.log().setMinimumLevel(LogLevel::Warning);
    auto w = std::make_unique<BulletPhysicsWorld>(engine);
    BulletPhysicsWorld& world = *w;
    engine.setPhysics(std::move(w));
    Controls* controls = nullptr;
    engine.registerSceneBuilder("Ingame_UI", [&](Scene& s) { controls = &s.CreateObject("UI Root").AddComponent<Controls>(); });
    engine.LoadScene("scale");
    auto* forklift = engine.Find("Forklift/Body")->GetComponent<Forklift_Controller>();
    controls->forward = controls->left = driving;
    engine.Advance(4.0, 0.02);  // the pallets settle and fall asleep; the forklift is on its circle
    if (forklift->uiManager() != controls || (forklift->body()->velocity.magnitude() > 1.0f) != driving)
        state.SkipWithError("the forklift is not on its wheels as asked");

    btEnterProfileZoneFunc* previousEnter = btGetCurrentEnterProfileZoneFunc();
    btLeaveProfileZoneFunc* previousLeave = btGetCurrentLeaveProfileZoneFunc();
    btSetCustomEnterProfileZoneFunc(&BulletZones::enter);
    btSetCustomLeaveProfileZoneFunc(&BulletZones::leave);
    std::vector<double> bulletTimes, gameTimes;
    bulletTimes.reserve(1 << 20), gameTimes.reserve(1 << 20);
    std::uint64_t frames = 0, loopTicks = 0;
    const std::uint64_t allocsBefore = allocations();
    const Clock::time_point wall = Clock::now();
    for (auto _ : state) {
        BulletZones::spent = 0;
        const std::uint64_t t0 = ticks();
        engine.Step(0.02);
        const std::uint64_t spent = ticks() - t0;
        loopTicks += spent;
        bulletTimes.push_back(static_cast<double>(BulletZones::spent));
        gameTimes.push_back(static_cast<double>(spent - BulletZones::spent));
        ++frames;
    }
    const double loopSeconds = std::chrono::duration<double>(Clock::now() - wall).count();
    const std::uint64_t allocs = allocations() - allocsBefore;
    btSetCustomEnterProfileZoneFunc(previousEnter);
    btSetCustomLeaveProfileZoneFunc(previousLeave);
    // Seconds per tick, from the loop timed both ways (the loop's own overhead lands on the tick side).
    const double tick = loopTicks ? loopSeconds / static_cast<double>(loopTicks) : 0;
    const double bullet = median(bulletTimes) * tick, game = median(gameTimes) * tick;
    state.counters["bullet_us"] = bullet * 1e6;
    state.counters["game_us"] = game * 1e6;
    state.counters["game_over_bullet"] = bullet > 0 ? game / bullet : 0;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0;
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
    state.counters["awake"] = static_cast<double>(world.awakeCount());
    state.counters["speed"] = forklift->body()->velocity.magnitude();
    state.SetItemsProcessed(static_cast<std::int64_t>(frames));
}
BENCHMARK(BM_ScaleFrame)->ArgNames({"driving", "pallets"})->ArgsProduct({{0, 1}, {50, 200}})->Unit(benchmark::kMicrosecond);

// Queries over the large level on either backend: a ray along the warehouse (the nearest hit, or
// every hit), a sphere and a box among the pallets' rows. allocs_per_query counts operator new and
// Bullet's memory: 0.
enum QueryKind { kNearest, kAll, kSphere, kBox };

void BM_Query(benchmark::State& state) {
    const bool bullet = state.range(0) != 0;
    const auto kind = static_cast<QueryKind>(state.range(1));
    ScaleContent content;
    EngineOptions options;
    options.contentDir = content.dir();
    Engine engine(options);
    engine.log().setMinimumLevel(LogLevel::Warning);
    if (bullet) engine.setPhysics(std::make_unique<BulletPhysicsWorld>(engine));
    else engine.setPhysics(std::make_unique<ScriptedPhysicsWorld>());
    engine.registerSceneBuilder("Ingame_UI", [](Scene& s) { s.CreateObject("UI Root").AddComponent<Controls>(); });
    engine.LoadScene("scale");
    engine.Advance(1.0, 0.02);
    const PhysicsWorld& world = *engine.physics();
    std::array<RaycastHit, 16> hits{};
    std::array<Collider*, 64> found{};
    const QueryFilter triggers{.triggers = true};
    std::size_t total = 0;
    const std::uint64_t before = allocations();
    std::uint64_t queries = 0;
    for (auto _ : state) {
        switch (kind) {
            case kNearest: {
                RaycastHit hit;
                total += world.raycast({-19, 0.5f, -12.1f}, {1, 0, 0}, 60, hit) ? 1 : 0;
                break;
            }
            case kAll: total += world.raycastAll({-19, 0.5f, -12.1f}, {1, 0, 0}, 60, hits, triggers); break;
            case kSphere: total += world.overlapSphere({9.75f, 0.5f, 0}, 2.5f, found, triggers); break;
            case kBox: total += world.overlapBox({9.75f, 0.5f, 0}, {1.5f, 0.5f, 3}, Quaternion::euler({0, 30, 0}), found); break;
        }
        ++queries;
    }
    state.counters["allocs_per_query"] = static_cast<double>(allocations() - before) / static_cast<double>(queries);
    state.counters["found"] = static_cast<double>(total) / static_cast<double>(queries);
}
BENCHMARK(BM_Query)->ArgNames({"bullet", "kind"})->ArgsProduct({{0, 1}, {kNearest, kAll, kSphere, kBox}})->Unit(benchmark::kNanosecond);

// What making a world costs, as the program does once per run: a world is made, takes in one
// floor and steps once. The first world of the process (run this benchmark alone, first) pays for
// the memory it touches; rss_kb is how much the process grew.
long maxResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_WorldMadeAndStepped(benchmark::State& state) {
    Engine engine;
    engine.CreateScene("Floor");
    engine.activeScene()->CreateObject("Floor").AddComponent<BoxCollider>().size = {40, 1, 40};
    const long before = maxResidentKb();
    for (auto _ : state) {
        BulletPhysicsWorld world(engine);
        world.simulate(0.02);
        benchmark::DoNotOptimize(world.colliderCount());
    }
    state.counters["rss_kb"] = static_cast<double>(maxResidentKb() - before);
}
BENCHMARK(BM_WorldMadeAndStepped)->Name("BM_FirstWorld")->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorldMadeAndStepped)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
