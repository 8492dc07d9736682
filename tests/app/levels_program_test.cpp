// `trovanix levels check`: levels that load, are reachable and are played to their summary pass;
// a level with something out of reach, a scene that does not load and bad arguments fail.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "support/RunProgram.h"
#include "support/TestEngine.h"

using trovanix::testing::runProgram;
using trovanix::testing::TempDir;

namespace {

// A copy of the game's content whose scenes the test may change; the program reads it while set.
class ContentCopy {
public:
    ContentCopy() {
        std::filesystem::copy(TROVANIX_DATA_DIR, dir_.path() / "data", std::filesystem::copy_options::recursive);
        setenv("TROVANIX_CONTENT_DIR", (dir_.path() / "data").c_str(), 1);
    }
    ~ContentCopy() { unsetenv("TROVANIX_CONTENT_DIR"); }
    std::filesystem::path scene(const std::string& name) const { return dir_.path() / "data" / "scenes" / (name + ".json"); }

private:
    TempDir dir_;
};

nlohmann::json readJson(const std::filesystem::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in);
}

}  // namespace

TEST(LevelsCheck, GeneratedAndHandMadeLevelsPassOnNormal) {
    auto r = runProgram({"levels", "check", "1", "2", "winter_0", "--difficulty", "normal", "--json", "--jobs", "3"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["levels"].size(), 3u);
    EXPECT_EQ(j["levels"][0]["level"], "1");
    EXPECT_EQ(j["levels"][2]["id"], 120);
    for (const auto& level : j["levels"]) {
        EXPECT_EQ(level["load"], "ok") << level["level"];
        EXPECT_TRUE(level["reach"].empty()) << level["reach"];
        ASSERT_EQ(level["runs"].size(), 1u);
        const auto& run = level["runs"][0];
        EXPECT_EQ(run["difficulty"], "normal");
        EXPECT_TRUE(run["ok"].get<bool>()) << run;
        EXPECT_EQ(run["delivered"], run["to_deliver"]);
        EXPECT_GE(run["stars"].get<int>(), 1);
        // The bot drives through the letters, so the letters challenge is earned.
        EXPECT_NE(std::find(run["challenges"].begin(), run["challenges"].end(), "letters"), run["challenges"].end());
    }
    // In a winter level the third line is the nutcrackers': the bot drives through two of them.
    const auto& winter = j["levels"][2]["runs"][0]["challenges"];
    EXPECT_NE(std::find(winter.begin(), winter.end(), "crashes"), winter.end()) << winter;
    EXPECT_EQ(j["summary"]["failed"], 0);
    EXPECT_EQ(j["summary"]["normal_runs"], 2);  // career levels only
}

TEST(LevelsCheck, ALetterWalledInAndASceneThatDoesNotLoadFailTheCheck) {
    ContentCopy content;
    // Level 1 with its letter K inside a closed box of walls.
    nlohmann::json level = readJson(content.scene("1"));
    nlohmann::json box = {{"name", "LetterCage"}, {"children", nlohmann::json::array()}};
    const double kx = 15, kz = 1;
    for (auto [dx, dz, sx, sz] : {std::tuple{0.0, 2.0, 4.3, 0.3}, std::tuple{0.0, -2.0, 4.3, 0.3},
                                  std::tuple{2.0, 0.0, 0.3, 4.3}, std::tuple{-2.0, 0.0, 0.3, 4.3}})
        box["children"].push_back({{"name", "Wall" + std::to_string(box["children"].size())},
                                   {"position", {kx + dx, 1, kz + dz}},
                                   {"components", {{{"type", "BoxCollider"}, {"size", {sx, 2, sz}}}}}});
    level["objects"].push_back(box);
    std::ofstream(content.scene("1")) << level.dump();
    std::ofstream(content.scene("2")) << "{\"objects\": [";

    auto r = runProgram({"levels", "check", "1", "2", "--difficulty", "normal", "--max-seconds", "30"});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("unreachable: letter K cannot be reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("does not load"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 levels, 2 failed"), std::string::npos) << r.out;
}

TEST(LevelsCheck, BadArguments) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"levels", "check", "90"},
             {"levels", "check", "nowhere_1"},
             {"levels", "check", "1", "--difficulty", "normal,insane"},
             {"levels", "check", "1", "--jobs", "-2"},
             {"levels", "check", "1", "--max-seconds", "0"}}) {
        auto r = runProgram(args);
        EXPECT_EQ(r.status, 2) << args[2] << " " << r.err;
        EXPECT_NE(r.err.find("trovanix: "), std::string::npos) << r.err;
    }
}

// A challenge no difficulty earns fails the level unless the level's data leaves it to a person's
// skill; the report says which difficulty earned which challenge.
TEST(LevelsCheck, AChallengeNoDifficultyEarnsFailsUnlessTheLevelLeavesItToSkill) {
    ContentCopy content;
    nlohmann::json level = readJson(content.scene("1"));
    // Without its poster, level 1's poster challenge cannot be earned.
    for (auto& o : level["objects"])
        if (o.value("name", "") == "Collectibles") {
            auto& items = o["children"];
            items.erase(std::remove_if(items.begin(), items.end(),
                                       [](const nlohmann::json& c) { return c.value("name", "") == "SafetyPoster"; }),
                        items.end());
        }
    std::ofstream(content.scene("1")) << level.dump();
    auto r = runProgram({"levels", "check", "1", "--difficulty", "normal,easy", "--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    auto j = nlohmann::json::parse(r.out);
    const auto& L = j["levels"][0];
    EXPECT_FALSE(L["ok"].get<bool>());
    EXPECT_EQ(L["unearned"], nlohmann::json::array({"poster"}));
    EXPECT_EQ(L["challenges"]["letters"], nlohmann::json::array({"normal", "easy"}));
    EXPECT_EQ(L["challenges"]["time"], nlohmann::json::array({"normal"}));
    // Only Hard and Extreme can earn these: not in play on Normal and Easy, so not unearned.
    EXPECT_TRUE(L["challenges"]["crashes"].empty());
    EXPECT_EQ(j["summary"]["unearned_challenges"], 1);

    level["skillChallenges"].push_back("poster");
    std::ofstream(content.scene("1")) << level.dump();
    r = runProgram({"levels", "check", "1", "--difficulty", "normal"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("left to a person's skill: hard_letters, hard_time, extreme, poster"), std::string::npos) << r.out;

    // The list is checked when the scene loads.
    level["skillChallenges"] = {"poster", 3};
    std::ofstream(content.scene("1")) << level.dump();
    r = runProgram({"levels", "check", "1", "--difficulty", "normal"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\"skillChallenges\" must be a list of challenge names"), std::string::npos) << r.out;
}
