// The driving bot's own cost as levels grow: career level 1 (2 pallets) played to its summary, and
// a level of 50 pallets (level 1's objects on a 64 x 48 m floor, the pallets in five columns of
// ten on the west side, their points on the east side) played for its first 300 s of game time.
// A decision is the bot's work for one frame (reading the level, planning, the controls). Reports:
//   slowest_decision_ms   the slowest decision of the run
//   bot_share_pct         the decisions' share of the run's wall time (decisions, engine frames)
//   decisions             frames the bot decided
//   delivered             pallets delivered in the time

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bot/LevelRun.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/scene/Engine.h"

using namespace trovanix;
using Json = nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

// A fresh folder that lives as long as the object and is removed with its contents. Copying is
// disabled because two owners would both remove the same folder.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trovanix-bench-XXXXXX").string();
        // mkdtemp creates the folder and writes its real name over the X's in place, so the path
        // is taken from pattern only afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~TempDir() {
        // The error code form is used so that a failed removal does not throw out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Finds a direct child by name, in "objects" for the scene itself and in "children" for an object.
// The pointer leads into the parent's list and holds only while that list is neither resized nor
// replaced.
Json* child(Json& parent, const std::string& name) {
    Json& list = parent.contains("objects") ? parent["objects"] : parent["children"];
    for (Json& o : list)
        if (o.value("name", "") == name) return &o;
    throw std::runtime_error("level 1 has no object " + name);
}

Json box(const std::string& name, double x, double y, double z, double sx, double sy, double sz) {
    return {{"name", name}, {"tag", "WallColliders"}, {"position", {x, y, z}},
            {"components", {{{"type", "BoxCollider"}, {"size", {sx, sy, sz}}},
                            {{"type", "Renderer"}, {"mesh", "box"}, {"size", {sx, sy, sz}}, {"material", "warehouse_wall"}}}}};
}

// Level 1 grown to 50 pallets.
Json fiftyPalletLevel() {
    std::ifstream file(std::string(TROVANIX_DATA_DIR) + "/scenes/1.json");
    Json scene = Json::parse(file);
    Json& warehouse = *child(scene, "Warehouse");
    warehouse["children"] = Json::array({box("Floor", 0, -0.1, 0, 64, 0.2, 48), box("WallNorth", 0, 1.5, 24.15, 64.6, 3, 0.3),
                                         box("WallSouth", 0, 1.5, -24.15, 64.6, 3, 0.3), box("WallEast", 32.15, 1.5, 0, 0.3, 3, 48),
                                         box("WallWest", -32.15, 1.5, 0, 0.3, 3, 48)});
    (*child(scene, "Forklift"))["position"] = {-30, 0, 0};
    (*child(*child(scene, "Obstacles"), "CrateStack"))["position"] = {0, 0.5, 22};
    (*child(*child(scene, "HardObstacles"), "Barrier"))["position"] = {0, 0.5, -21};
    Json& collectibles = *child(scene, "Collectibles");
    // The letters take these x positions in the order of the loop below, so LetterR stands at x 8.
    const double letterX[] = {-20, -8, 8, 20};
    int k = 0;
    for (const char* n : {"LetterF", "LetterO", "LetterR", "LetterK"}) (*child(collectibles, n))["position"] = {letterX[k++], 1, 21};
    (*child(collectibles, "SafetyPoster"))["position"] = {-29, 1, 20};
    (*child(scene, "Finish"))["position"] = {-29, 0, -20};

    Json& pallets = *child(scene, "Pallets");
    Json& markers = *child(scene, "Markers");
    Json& points = *child(scene, "DeliveryPoints");
    // The first entry of each list serves as the template. These are copies, because the lists are
    // emptied next and a reference into them would dangle.
    const Json pallet = pallets["children"][0], marker = markers["children"][0], point = points["children"][0];
    pallets["children"] = Json::array();
    markers["children"] = Json::array();
    points["children"] = Json::array();
    Json pickups = Json::array(), deliveries = Json::array();
    // The remainder gives the place in a column and the quotient the column. Pallet 37 has
    // remainder 7 and quotient 3, so it stands at x -11, z 10, and its delivery point at x 11 with
    // the same z. The columns run from x -26 to -6 and the points from 26 to 6.
    for (int i = 0; i < 50; ++i) {
        const double z = -18 + 4 * (i % 10);
        Json p = pallet, m = marker, d = point;
        p["name"] = "Pallet" + std::to_string(i);
        p["position"] = {-26 + 5 * (i / 10), 0, z};
        m["name"] = "Marker" + std::to_string(i);
        d["name"] = "DeliveryPoint" + std::to_string(i);
        d["position"] = {26 - 5 * (i / 10), 0, z};
        pallets["children"].push_back(p);
        markers["children"].push_back(m);
        points["children"].push_back(d);
        // Both path lists grow in the same step, so entry i of the pickups and entry i of the
        // deliveries belong to the same pallet number.
        pickups.push_back("Markers/" + m["name"].get<std::string>());
        deliveries.push_back("DeliveryPoints/" + d["name"].get<std::string>());
    }
    Json& manager = (*child(scene, "LevelManager"))["components"][0];
    manager["_palletsPickupLocations"] = pickups;
    manager["_palletsDeliveryLocations"] = deliveries;
    return scene;
}

// Plays one scene to its end or to the game time limit in a new engine and data folder per
// iteration, so no save carries over from one run to the next. A null content plays the shipped
// level; otherwise the scene file is replaced in a private copy of the content.
void playAndTime(benchmark::State& state, const std::string& scene, const Json* content, double gameSeconds) {
    for (auto _ : state) {
        // Declared first so that it is destroyed last, after the engine that works in the folder.
        TempDir dir;
        EngineOptions options;
        options.dataDir = dir.path() / "data";
        if (content) {
            // A copy of the content with the level in place of career level 80.
            std::filesystem::copy(TROVANIX_DATA_DIR, dir.path() / "content", std::filesystem::copy_options::recursive);
            // The temporary stream closes at the end of this statement, so the level is complete
            // on disk before the engine is made.
            std::ofstream(dir.path() / "content" / "scenes" / (scene + ".json")) << content->dump();
            options.contentDir = dir.path() / "content";
        }
        Engine engine(options);
        engine.log().setMinimumLevel(LogLevel::Error);
        engine.setPhysics(std::make_unique<BulletPhysicsWorld>(engine));
        bot::PlayOptions play;
        play.scene = scene;
        // The scene name doubles as the level number, so callers have to pass a name made of
        // digits, such as "80".
        play.levelId = std::atoi(scene.c_str());
        play.maxSeconds = gameSeconds;
        bot::LevelRun run(engine, play);
        run.start();
        double slowest = 0, decisions = 0, total = 0;
        std::uint64_t frames = 0;
        // Each frame is decide, advance, observe. One start time serves two measures: the bot's
        // part ends after decide, while the whole frame ends after observe.
        for (;;) {
            const Clock::time_point t0 = Clock::now();
            const bool more = run.decide();
            const double decision = std::chrono::duration<double>(Clock::now() - t0).count();
            slowest = std::max(slowest, decision);
            decisions += decision;
            if (!more) break;
            run.advance();
            run.observe();
            total += std::chrono::duration<double>(Clock::now() - t0).count();
            ++frames;
        }
        const bot::PlaySummary summary = run.finish();
        // Hands over the summed frame time, so copying the content, building the engine and
        // loading the level stay out of the result.
        state.SetIterationTime(total);
        state.counters["slowest_decision_ms"] = slowest * 1e3;
        // With 0.3 s of decisions in 12 s of frames this gives 2.5. The guard covers a run that
        // ends before its first frame.
        state.counters["bot_share_pct"] = total > 0 ? 100 * decisions / total : 0;
        state.counters["decisions"] = static_cast<double>(frames);
        state.counters["delivered"] = summary.delivered;
        state.counters["game_seconds"] = summary.gameSeconds;
    }
}

// 600 s of game time is a ceiling, for a run that does not reach its summary sooner.
void BM_BotLevel1(benchmark::State& state) { playAndTime(state, "1", nullptr, 600); }
// Manual time makes the library use the value from SetIterationTime, and the fixed count keeps it
// from repeating a whole playthrough to fill its minimum time.
BENCHMARK(BM_BotLevel1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BotFiftyPallets(benchmark::State& state) {
    // Built once, outside the timed function; playAndTime gets a pointer to it, so it has to
    // outlive that call.
    const Json level = fiftyPalletLevel();
    playAndTime(state, "80", &level, 300);
}
BENCHMARK(BM_BotFiftyPallets)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
