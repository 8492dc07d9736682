// `trovanix play pp_1`, `r_1` and later levels of both modes (the basketball and bowling rodeo
// variants among them): the bot plays them to their summaries, the same seed gives the same summary, and `trovanix profile` lists
// their stars.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/RunProgram.h"
#include "support/TestEngine.h"

using trovanix::testing::runProgram;
using trovanix::testing::TempDir;

TEST(ModeLevelsProgram, TheBotFinishesPalletPressureAndRodeoAlikeForOneSeed) {
    struct Level {
        const char* scene;
        int toDeliver;
        const char* profileLine;
    } levels[] = {{"pp_1", 8, "Pallet pressure stars: "}, {"r_1", 2, "Rodeo stars: "},
                  // Three drops a round from three zones; the ball pushed into its goal; the pins.
                  {"pp_7", 15, "Pallet pressure stars: "}, {"r_5", 1, "Rodeo stars: "}, {"r_3", 5, "Rodeo stars: "}};
    for (const Level& level : levels) {
        std::string first;
        for (int run = 0; run < 2; ++run) {
            TempDir dir;
            const std::string data = (dir.path() / "data").string();
            auto r = runProgram({"--data-dir", data, "--seed", "11", "play", level.scene, "--json"});
            ASSERT_EQ(r.status, 0) << level.scene << ": " << r.err;
            const auto j = nlohmann::json::parse(r.out);
            EXPECT_EQ(j["level"], level.scene);
            EXPECT_EQ(j["delivered"], level.toDeliver) << r.out;
            EXPECT_EQ(j["to_deliver"], level.toDeliver);
            EXPECT_GE(j["stars"].get<int>(), 1) << r.out;
            EXPECT_GT(j["cash"].get<double>(), 0);
            if (run == 0) first = r.out;
            else EXPECT_EQ(r.out, first) << level.scene << ": the same seed, another summary";
            auto profile = runProgram({"--data-dir", data, "profile"});
            ASSERT_EQ(profile.status, 0) << profile.err;
            const std::string stars = std::string(level.profileLine) + std::to_string(j["stars"].get<int>()) + "/30 (" +
                                      level.scene + " " + std::to_string(j["stars"].get<int>()) + ")";
            EXPECT_NE(profile.out.find(stars), std::string::npos) << profile.out;
        }
    }
}

TEST(ModeLevelsProgram, AZenRunReportsTheStarsItsModesSummaryRecorded) {
    // Zen's three stars are the career summary's; rodeo and survival score on Zen as on any other.
    for (const auto& [scene, profileLine] : {std::pair{"r_1", "Rodeo stars: "}, std::pair{"pp_1", "Pallet pressure stars: "}}) {
        TempDir dir;
        const std::string data = (dir.path() / "data").string();
        auto r = runProgram({"--data-dir", data, "--seed", "11", "play", scene, "--difficulty", "zen", "--json"});
        ASSERT_EQ(r.status, 0) << scene << ": " << r.err;
        const int stars = nlohmann::json::parse(r.out)["stars"].get<int>();
        auto profile = runProgram({"--data-dir", data, "profile"});
        const std::string line = std::string(profileLine) + std::to_string(stars) + "/30 (" + scene + " " +
                                 std::to_string(stars) + ")";
        EXPECT_NE(profile.out.find(line), std::string::npos) << r.out << "\n" << profile.out;
    }
}
