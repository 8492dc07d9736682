// Naming a level to the programs (play, levels check, the agent, the window): every level id and
// scene name of the game resolves by the level-id rule to its scene and the id it runs with, and
// whatever names no level, or a level whose scene is not in the content, fails in one line.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/LevelIds.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TempDir;

namespace {

// Every level scene the game names.
std::vector<std::string> everyLevelScene() {
    std::vector<std::string> out;
    for (int n = 0; n <= 80; ++n) out.push_back(std::to_string(n));
    for (int n = 0; n <= 17; ++n) out.push_back("t_" + std::to_string(n));
    for (const auto& set : kSpecialSets)
        for (int k = 0; k < kSpecialSetLevels; ++k) out.push_back(std::string(set.prefix) + "_" + std::to_string(k));
    for (int n = 1; n <= 10; ++n) out.push_back("r_" + std::to_string(n)), out.push_back("pp_" + std::to_string(n));
    for (int n = 1; n <= 5; ++n) out.push_back("Random_" + std::to_string(n));
    out.push_back("Sandbox");
    out.push_back("Daily_1");
    return out;
}

}  // namespace

TEST(LevelResolve, EveryIdAndSceneNameOfTheGame) {
    TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    for (const std::string& scene : everyLevelScene()) std::ofstream(content.path() / "scenes" / (scene + ".json")) << "{}";
    std::string error;
    // By scene name: the scene itself, with the id the rule gives it.
    for (const std::string& scene : everyLevelScene()) {
        const auto level = ResolveLevel(scene, content.path(), error);
        ASSERT_TRUE(level.has_value()) << scene << ": " << error;
        EXPECT_EQ(level->scene, scene);
        EXPECT_EQ(level->id, LevelIdOfScene(scene).value_or(-1)) << scene;
    }
    // By id: the scene of the id, running with that id (the sandbox's entry 190 runs with its scene's id).
    struct Case {
        const char* text;
        const char* scene;
        int id;
    };
    const Case cases[] = {{"0", "0", 0},           {"1", "1", 1},           {"80", "80", 80},
                          {"100", "t_0", 100},     {"117", "t_17", 117},    {"120", "winter_0", 120},
                          {"131", "winter_11", 131}, {"132", "easter_0", 132}, {"167", "haloween_11", 167},
                          {"210", "xxx_0", 210},   {"221", "xxx_11", 221},  {"172", "r_1", 172},
                          {"181", "r_10", 181},    {"200", "pp_1", 200},    {"209", "pp_10", 209},
                          {"189", "Random_1", 189}, {"190", "Sandbox", LevelIdOfScene("Sandbox").value_or(-1)},
                          {"191", "Daily_1", LevelIdOfScene("Daily_1").value_or(-1)}};
    for (const Case& c : cases) {
        const auto level = ResolveLevel(c.text, content.path(), error);
        ASSERT_TRUE(level.has_value()) << c.text << ": " << error;
        EXPECT_EQ(level->scene, c.scene) << c.text;
        EXPECT_EQ(level->id, c.id) << c.text;
    }
}

TEST(LevelResolve, WhatNamesNoLevelOrAMissingSceneFailsInOneLine) {
    TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    std::ofstream(content.path() / "scenes" / "1.json") << "{}";
    // A folder of the scene's name is no scene, and is said to be a folder.
    std::filesystem::create_directories(content.path() / "scenes" / "2.json");
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"81", "level 81 is not a level id of the game (0..80, 100..117, 120..167, 172..181, 189..191, 200..221)"},
        {"-1", "level -1 is not a level id"},
        {"168", "level 168 is not a level id"},
        {"999", "level 999 is not a level id"},
        {"nosuchlevel", "'nosuchlevel' is neither a level id nor the scene name of a level"},
        {"", "'' is neither"},
        {"winter_12", "'winter_12' is neither"},
        {"t_18", "'t_18' is neither"},
        // A scene name never leaves the scenes folder.
        {"Random_../../1", "'Random_../../1' is neither"},
        {"Random_1/..", "is neither"},
        {"t_3", "level t_3: the game's content has no scene 't_3' yet"},
        {"103", "level 103: the game's content has no scene 't_3' yet"},
        {"2", "scenes/2.json is a folder, not a regular file"},
        {"Daily_1", "no scene 'Daily_1'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ResolveLevel(c.text, content.path(), error).has_value()) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(ResolveLevel("1", content.path(), error).has_value()) << error;
}
