// `trovanix play --json` on a lane with a crashable crate between the forklift and the finish:
// a recorded run straight through it reports one crash and the crate's time penalty; the bot's
// run, which plans round it, and the replay of its recording report none.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bot/ControlState.h"
#include "support/RunProgram.h"
#include "support/TestEngine.h"

using trovanix::testing::runProgram;
using trovanix::testing::TempDir;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Level "2" of a copy of the game's content: a lane with the crate in the middle and the finish
// shown from the start at its far end (the level has no pallets to deliver).
json laneScene() {
    auto box = [](const char* name, json pos, json size, const char* tag) {
        return json{{"name", name}, {"tag", tag}, {"position", pos},
                    {"components", json::array({{{"type", "BoxCollider"}, {"size", size}}})}};
    };
    return {
        {"description", "A lane: the forklift, a crashable crate, the finish."},
        {"objects",
         json::array(
             {{{"name", "Level UI"}, {"components", json::array({{{"type", "ui_loader"}}})}},
              box("Floor", {0, -0.1, 0}, {40, 0.2, 20}, "WallColliders"),
              box("WallNorth", {0, 1.5, 10.15}, {40, 3, 0.3}, "WallColliders"),
              box("WallSouth", {0, 1.5, -10.15}, {40, 3, 0.3}, "WallColliders"),
              {{"template", "Forklift"}, {"name", "Forklift"}, {"position", {-12, 0, 0}}, {"rotation", {0, 90, 0}}},
              {{"template", "CrashableCrate"}, {"name", "Crate"}, {"position", {-3, 0.5, 0}},
               {"overrides", {{"TimePenaltyOnCollision", {{"_penalty", 7.5}}}}}},
              {{"name", "Pallets"}},
              {{"name", "Finish"},
               {"position", {8, 0, 0}},
               {"components", json::array({{{"type", "FinishLine"}},
                                           {{"type", "BoxCollider"}, {"isTrigger", true}, {"center", {0, 1.25, 0}},
                                            {"size", {3.5, 2.5, 5}}}})}},
              {{"name", "LevelManager"},
               {"components", json::array({{{"type", "LevelManager"}, {"_palletsContainer", "Pallets"},
                                            {"_finishLocation", "Finish"}}})}}})}};
}

class CrashLane : public ::testing::Test {
protected:
    TempDir dir;
    fs::path content;

    void SetUp() override {
        content = dir.path() / "content";
        fs::copy(TROVANIX_DATA_DIR, content, fs::copy_options::recursive);
        std::ofstream(content / "scenes" / "2.json") << laneScene().dump(2);
        ::setenv("TROVANIX_CONTENT_DIR", content.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TROVANIX_CONTENT_DIR"); }

    json play(const std::string& data, std::vector<std::string> more) {
        std::vector<std::string> args = {"--data-dir", (dir.path() / data).string(), "play", "2", "--json",
                                         "--max-seconds", "60"};
        args.insert(args.end(), more.begin(), more.end());
        const auto r = runProgram(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out.empty() ? json::object() : json::parse(r.out);
    }
};

}  // namespace

TEST_F(CrashLane, DrivenThroughTheCrateOneCrashAndItsPenaltyDrivenRoundItNone) {
    // Straight ahead at full pedal: through the crate and on into the finish.
    trovanix::bot::ControlScript straight;
    straight.level = "2";
    straight.difficulty = "normal";
    straight.seed = 1;
    straight.fixedDeltaTime = 0.02;
    trovanix::bot::ControlState go;
    go.forward = true;
    go.pedal = 100;
    straight.steps.assign(600, go);
    const fs::path script = dir.path() / "straight.txt";
    {
        std::ofstream out(script);
        trovanix::bot::WriteControlScript(out, straight);
    }
    const json through = play("through", {"--driver", "script:" + script.string()});
    EXPECT_EQ(through["crashes"], 1);
    EXPECT_EQ(through["time_penalty"], 7.5);

    // The bot plans round the crate; its recording replays to the same summary.
    const fs::path recorded = dir.path() / "round.txt";
    const json round = play("round", {"--record", recorded.string()});
    EXPECT_EQ(round["crashes"], 0);
    EXPECT_EQ(round["time_penalty"], 0.0);
    const json replay = play("replay", {"--driver", "script:" + recorded.string()});
    EXPECT_EQ(replay, round);
    EXPECT_EQ(replay["crashes"], 0);
}
