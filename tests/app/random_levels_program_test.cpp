// Random delivery levels through the program: the seed alone decides the level, so the same seed
// gives the same summary (wherever --seed stands on the command line) and other seeds build
// other levels.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/RunProgram.h"
#include "support/TestEngine.h"

using namespace trovanix::testing;

namespace {

// The run's summary line; a run the bot does not finish prints its figures too (status 1).
std::string playRandom(const TempDir& dir, const std::string& level, int seed, bool seedAfter, bool mustFinish = false) {
    const std::string data = (dir.path() / (level + "-" + std::to_string(seed) + (seedAfter ? "a" : "b"))).string();
    auto r = seedAfter ? runProgram({"--data-dir", data, "play", level, "--seed", std::to_string(seed), "--json"})
                       : runProgram({"--data-dir", data, "--seed", std::to_string(seed), "play", level, "--json"});
    if (mustFinish) {
        EXPECT_EQ(r.status, 0) << level << " seed " << seed << ": " << r.err;
    }
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
    EXPECT_NE(r.out.find("\"level\":\"" + level + "\""), std::string::npos) << r.out;
    return r.out;
}

}  // namespace

TEST(RandomLevelsProgram, TheSameSeedGivesTheSameSummaryAndOtherSeedsOtherLevels) {
    TempDir dir;
    const std::string five = playRandom(dir, "Random_1", 5, false);
    EXPECT_EQ(playRandom(dir, "Random_1", 5, true), five) << "the seed given after the command";
    std::set<std::string> summaries{five};
    for (int seed : {1, 2, 3, 4}) summaries.insert(playRandom(dir, "Random_1", seed, false));
    EXPECT_GE(summaries.size(), 4u) << "five seeds, nearly five levels";
}

TEST(RandomLevelsProgram, EveryVariantIsPlayedToItsSummary) {
    TempDir dir;
    for (const char* level : {"Random_2", "Random_3", "Random_4", "Random_5"}) {
        const std::string out = playRandom(dir, level, 3, false, true);
        EXPECT_EQ(playRandom(dir, level, 3, true), out) << level;
    }
}

// On this seed a delivered pallet is dragged off its point as the forks back out and stays
// beside a pillar, with no room for the long straight runs: the bot takes a short one rather
// than giving up with a pallet left.
TEST(RandomLevelsProgram, APalletLeftBesideAPillarIsStillDelivered) {
    TempDir dir;
    const std::string out = playRandom(dir, "Random_5", 2, false, true);
    EXPECT_NE(out.find("\"delivered\":3,\"to_deliver\":3"), std::string::npos) << out;
}
