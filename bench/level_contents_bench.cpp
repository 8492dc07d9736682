// One frame (10 ms) of career level 1 with twenty waypoint walkers and twenty props added (cones,
// conveyor belts with pallets on them, rollers, pressure plates, sliding doors opening and
// closing, weighing plates, security gates), the session running. Reports heap allocations per
// frame: 0 in steady state.

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "alloc_counter.h"
#include "level/Mechanisms.h"
#include "level/Walkers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"

using namespace trovanix;
using nlohmann::json;

namespace {

json levelWithContents() {
    std::ifstream file(std::string(TROVANIX_DATA_DIR) + "/scenes/1.json");
    json scene = json::parse(file);
    json& objects = scene["objects"];
    // Twenty walkers, each looping round a square of its own out on the floor.
    for (int w = 0; w < 20; ++w) {
        const float x = -18.0f + 1.8f * static_cast<float>(w), z = 13.5f;
        json path = {{"name", "Path" + std::to_string(w)}, {"children", json::array()}};
        json refs = json::array();
        const float corners[4][2] = {{0, 0}, {1.5f, 0}, {1.5f, -1.5f}, {0, -1.5f}};
        for (int c = 0; c < 4; ++c) {
            const std::string name = "P" + std::to_string(c);
            path["children"].push_back({{"template", "WalkPoint"}, {"name", name},
                                        {"position", {x + corners[c][0], 0, z + corners[c][1]}},
                                        {"overrides", {{"walkPoint", {{"_walkPointidleBreak", c == 0 ? 1 : 0},
                                                                      {"_walkPointWaitTime", c == 0 ? 0.3 : 0.0}}}}}});
            refs.push_back("Path" + std::to_string(w) + "/" + name);
        }
        objects.push_back(path);
        objects.push_back({{"template", "Walker"}, {"name", "Walker" + std::to_string(w)}, {"position", {x, 0, z}},
                           {"overrides", {{"HumanAnimatedBase", {{"_waypoints", refs}, {"_loop", true}}}}}});
    }
    // Twenty props.
    const char* kinds[] = {"Cone", "Cone", "Cone", "Cone", "ConveyorBelt", "ConveyorBelt", "ConveyorBelt",
                           "TransmissionRoller", "TransmissionRoller", "TransmissionRoller", "PressurePlate",
                           "PressurePlate", "PressurePlate", "BigDoor", "BigDoor", "WeighingScales", "WeighingScales",
                           "SecurityGate", "SecurityGate", "DisqualifyZone"};
    for (int p = 0; p < 20; ++p)
        objects.push_back({{"template", kinds[p]}, {"name", "Prop" + std::to_string(p)},
                           {"position", {-18.0f + 1.9f * static_cast<float>(p), 0, -13.0f}}});
    return scene;
}

void BM_LevelFrameWithWalkersAndProps(benchmark::State& state) {
    Engine engine;
    auto world = std::make_unique<ScriptedPhysicsWorld>();
    ScriptedPhysicsWorld& physics = *world;
    engine.setPhysics(std::move(world));
    const json scene = levelWithContents();
    engine.registerSceneBuilder("1", [&](Scene& s) { SceneFileLoader(engine).load(s, scene, "1.json"); });
    PlayerDataManager::Instance(engine)->SetLevelId(1);
    engine.LoadScene("1");
    engine.Advance(0.05, 0.01);
    UIManager& ui = *UIManager::Instance(engine);
    ui.flow().HidePopup(nullptr);
    ui.controls().PressForward();
    engine.Advance(0.05, 0.01);
    ui.controls().ReleaseForward();

    // Things in motion: pallets riding the belts, a pallet on a roller and one on a scale, the
    // doors moving, the cones touched by the floor.
    GameObject* pallet0 = engine.Find("Pallets/Pallet0/Body/Deck");
    GameObject* pallet1 = engine.Find("Pallets/Pallet1/Body/Deck");
    for (int p = 4; p <= 6; ++p)
        physics.enterTrigger(*engine.Find("Prop" + std::to_string(p) + "/Belt")->GetComponent<Collider>(),
                             *pallet0->GetComponent<Collider>());
    physics.beginContact(*engine.Find("Prop7")->GetComponent<Collider>(), *pallet1->GetComponent<Collider>(),
                         Vector3(0, -5, 0));
    physics.beginContact(*engine.Find("Prop15/Plate")->GetComponent<Collider>(), *pallet1->GetComponent<Collider>(),
                         Vector3(0, -5, 0));
    for (int p = 0; p < 4; ++p)
        physics.beginContact(*engine.Find("Prop" + std::to_string(p))->GetComponent<Collider>(),
                             *engine.Find("Warehouse/Floor")->GetComponent<Collider>());
    for (int p = 13; p <= 14; ++p) engine.Find("Prop" + std::to_string(p) + "/Door")->GetComponent<BigDoor>()->ToggleDoor();
    // Past the first laps: every walker has met each of its waypoints, every animator parameter exists.
    engine.Advance(12.0, 0.01);
    if (ui.flow().levelFinished()) state.SkipWithError("the timer did not start");
    const auto& walker = *engine.Find("Walker0")->GetComponent<HumanAnimatedBase>();
    std::int32_t lastWaypoint = walker._currentWaypoint;
    std::uint64_t waypointsReached = 0;

    const std::uint64_t before = bench::allocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine.Step(0.01);
        ++frames;
        if (walker._currentWaypoint != lastWaypoint) {
            lastWaypoint = walker._currentWaypoint;
            ++waypointsReached;
        }
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames);
    // The walkers walked on during the measured frames (a waypoint about every second).
    state.counters["walker0_waypoints_per_s"] =
        static_cast<double>(waypointsReached) / (static_cast<double>(frames) * 0.01);
}
BENCHMARK(BM_LevelFrameWithWalkersAndProps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
