// `trovanix levels`: every level with its scene, kind, whether it is open for the data folder's
// profile and its stars; playing the sandbox and the daily delivery writes their own entries and
// never career level 1's.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

#include "support/RunProgram.h"
#include "support/TestEngine.h"

using trovanix::testing::runProgram;
using trovanix::testing::TempDir;

namespace {

std::map<std::string, nlohmann::json> byScene(const nlohmann::json& j) {
    std::map<std::string, nlohmann::json> out;
    for (const auto& l : j["levels"]) out[l["scene"].get<std::string>()] = l;
    return out;
}

nlohmann::json list(const std::string& data) {
    auto r = runProgram({"--data-dir", data, "levels", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    return nlohmann::json::parse(r.out);
}

}  // namespace

TEST(LevelList, AFreshProfileHasTheFirstLevelsOpenAndEveryKindListed) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    const auto j = list(data);
    EXPECT_EQ(j["license_level"], 1);
    EXPECT_EQ(j["career_stars"], 0);
    auto levels = byScene(j);
    struct Row {
        const char* scene;
        int id;
        const char* kind;
        bool open;
    };
    for (const Row& r : {Row{"1", 1, "career", true}, {"2", 2, "career", false}, {"11", 11, "career", false},
                         {"winter_0", 120, "special", true}, {"winter_1", 121, "special", false},
                         {"easter_0", 132, "special", true}, {"r_1", 172, "rodeo", false},
                         {"pp_1", 200, "pallet_pressure", false}, {"Random_1", 189, "random", false},
                         {"Sandbox", 190, "sandbox", false}, {"Daily_1", 191, "daily", true}}) {
        SCOPED_TRACE(r.scene);
        ASSERT_TRUE(levels.count(r.scene));
        EXPECT_EQ(levels[r.scene]["id"], r.id);
        EXPECT_EQ(levels[r.scene]["kind"], r.kind);
        EXPECT_EQ(levels[r.scene]["open"], r.open);
        EXPECT_EQ(levels[r.scene]["stars"], 0);
    }
    // In id order; the text form says the same.
    int last = -1;
    for (const auto& l : j["levels"]) {
        EXPECT_GE(l["id"].get<int>(), last);
        last = l["id"].get<int>();
    }
    auto text = runProgram({"--data-dir", data, "levels"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("License level 1, career stars 0/240"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(" 190  Sandbox      sandbox          locked  0/3"), std::string::npos) << text.out;
    // The listing changes no file: the data folder holds no save.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "trovanix.dat"));
    // `levels check` is still there, and a bad option is refused.
    EXPECT_EQ(runProgram({"--data-dir", data, "levels", "--bogus"}).status, 2);
}

TEST(LevelList, SandboxAndDailyRunsWriteTheirOwnEntriesNotCareerLevelOnes) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    for (const char* scene : {"Sandbox", "Daily_1"}) {
        auto r = runProgram({"--data-dir", data, "play", scene, "--json"});
        ASSERT_EQ(r.status, 0) << scene << ": " << r.err;
        const auto summary = nlohmann::json::parse(r.out);
        EXPECT_EQ(summary["delivered"], summary["to_deliver"]) << r.out;
    }
    auto levels = byScene(list(data));
    EXPECT_EQ(levels["1"]["progress"], 0);
    EXPECT_EQ(levels["2"]["open"], false);
    EXPECT_GE(levels["Sandbox"]["progress"].get<int>(), 1);
    EXPECT_GE(levels["Daily_1"]["stars"].get<int>(), 1);

    // A career level played opens the next one.
    auto r = runProgram({"--data-dir", data, "play", "1", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    levels = byScene(list(data));
    EXPECT_GE(levels["1"]["stars"].get<int>(), 1);
    EXPECT_EQ(levels["2"]["open"], true);
}
