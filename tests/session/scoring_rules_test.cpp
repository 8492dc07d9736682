// The summary's arithmetic on plain inputs: thresholds, score, experience, cash, achievements.

#include <gtest/gtest.h>

#include "core/LevelIds.h"
#include "session/Scoring.h"

using namespace trovanix;

// Checks the scoring functions with plain values, without an engine or an interface. The pieces
// build on one another: pallets, letters and crashes give the score, the score gives stars, bar
// and ordinary cash, and pallets and letters give the units behind experience. The level id and
// difficulty then pick the factors. The expected values are worked out by hand from the default
// ScoringValues, so a change to those defaults has to be followed here.
TEST(ScoringRules, ThresholdsByDifficultyAndTheStarsTheyGive) {
    const ScoringValues v;
    struct Row {
        Difficulty d;
        float first, second, third;
    };
    // Four pallets: a = 1000, p = 50.
    const Row rows[] = {{Difficulty::Normal, 800, 900, 1000},
                        {Difficulty::Easy, 800, 850, 900},
                        {Difficulty::Hard, 900, 950, 1000},
                        {Difficulty::Extreme, 900, 950, 1000}};
    for (const Row& r : rows) {
        // Four pallets at 250 points make 1000, and p is the step. Normal's thresholds lie 4, 2
        // and 0 steps below that, Easy's 4, 3 and 2, and those of Hard and Extreme 2, 1 and 0.
        const StarThresholds t = StarThresholdsFor(r.d, 4, v);
        EXPECT_FLOAT_EQ(t.first, r.first);
        EXPECT_FLOAT_EQ(t.second, r.second);
        EXPECT_FLOAT_EQ(t.third, r.third);
        EXPECT_EQ(StarsReached(r.third, t), 3);
        // Half a point below a threshold already loses its star, while meeting it exactly keeps
        // it.
        EXPECT_EQ(StarsReached(r.third - 0.5f, t), 2);
        EXPECT_EQ(StarsReached(r.second - 0.5f, t), 1);
        EXPECT_EQ(StarsReached(r.first - 0.5f, t), 0);
    }
}

TEST(ScoringRules, ScoreAndBar) {
    ScoringValues v;
    // Four pallets, four letters, two crashes: 1000 + 100 - 100.
    EXPECT_FLOAT_EQ(LevelScore(4, 4, 2, v), 1000);
    // The bar is full at 1100, the score of four pallets and four letters without a crash.
    EXPECT_FLOAT_EQ(ScoreBarTarget(1000, 4, v), 1000.0f / 1100.0f);
    // One pallet less ten crashes is 250 - 500. The score may go below zero; the bar stops at 0.
    EXPECT_FLOAT_EQ(LevelScore(1, 0, 10, v), -250);
    EXPECT_FLOAT_EQ(ScoreBarTarget(-250, 4, v), 0);
    EXPECT_FLOAT_EQ(ScoreBarTarget(0, 4, v), 0);
    v.allLettersBonusScore = 40;
    // Four letters at 25 plus the bonus of 40. Three letters miss the bonus and give 3 × 25 = 75.
    EXPECT_FLOAT_EQ(LetterPoints(4, v), 140);
    EXPECT_FLOAT_EQ(LetterPoints(3, v), 75);
}

TEST(ScoringRules, OrdinaryExperienceAndCash) {
    const ScoringValues v;
    // Level 35, Hard, 5 pallets, no letters: 25 units × 3 × 2 × 100; cash 1250 × 35 / 3.
    const float units = ExperienceUnits(5, 0, v);
    EXPECT_FLOAT_EQ(units, 25);
    EXPECT_FLOAT_EQ(OrdinaryExperience(units, 35, Difficulty::Hard, false), 15000);
    EXPECT_FLOAT_EQ(OrdinaryCash(LevelScore(5, 0, 0, v), 35, false), 1250.0f * 35 / 3);
    // Same units and level factor as above with the difficulty factor changed: 3 for Extreme and 1
    // for Easy, against 2 for Hard.
    EXPECT_FLOAT_EQ(OrdinaryExperience(units, 35, Difficulty::Extreme, false), 22500);
    EXPECT_FLOAT_EQ(OrdinaryExperience(units, 35, Difficulty::Easy, false), 7500);
    // Four letters carry the extra unit.
    EXPECT_FLOAT_EQ(ExperienceUnits(2, 4, v), 15);
    EXPECT_FLOAT_EQ(ExperienceUnits(2, 3, v), 13);
    // Random levels: units × 5 and score × 3, whatever the id and difficulty.
    EXPECT_FLOAT_EQ(OrdinaryExperience(units, 189, Difficulty::Hard, true), 125);
    EXPECT_FLOAT_EQ(OrdinaryCash(1000, 189, true), 3000);

    // The pairs sit on both sides of the band edges: 10 still has factor 1 and 11 already 1.5.
    // Past 80 the factor falls back to 1.
    const std::pair<int, float> factors[] = {{0, 1},  {10, 1}, {11, 1.5f}, {20, 1.5f}, {21, 2}, {31, 3}, {41, 4},
                                             {51, 5}, {61, 6}, {71, 7},    {80, 7},    {81, 1}, {125, 1}};
    for (auto [id, f] : factors) EXPECT_FLOAT_EQ(OrdinaryExperienceFactor(id), f) << id;
}

TEST(ScoringRules, ExtremeExperienceAndCash) {
    const ScoringValues v;
    // Level 45, three pallets: 15 units × 5 × 100; cash 750 × 45 / 1.5.
    EXPECT_FLOAT_EQ(ExtremeExperience(ExperienceUnits(3, 0, v), 45, false), 7500);
    EXPECT_FLOAT_EQ(ExtremeCash(3, 45, v), 22500);
    // Special levels pay on m = 10; a fraction rounds half to even; nothing delivered pays nothing.
    EXPECT_FLOAT_EQ(ExtremeCash(1, 125, v), 1667);
    // Neither zero nor a negative count may turn into negative cash.
    EXPECT_FLOAT_EQ(ExtremeCash(0, 45, v), 0);
    EXPECT_FLOAT_EQ(ExtremeCash(-2, 45, v), 0);
    const std::pair<int, float> factors[] = {{10, 1}, {11, 2},  {30, 3},  {40, 4},  {50, 5},  {60, 6},
                                             {200, 6}, {209, 6}, {219, 1}, {70, 7}, {239, 7}, {80, 8}, {262, 8},
                                             {81, 1},  {263, 1}, {150, 1}, {210, 1}, {221, 1}};
    for (auto [id, f] : factors) EXPECT_FLOAT_EQ(ExtremeExperienceFactor(id), f) << id;
    // A random level ignores the factor 5 of level 45: 10 units × 100.
    EXPECT_FLOAT_EQ(ExtremeExperience(10, 45, true), 1000);
}

TEST(ScoringRules, SpecialLevelsScaleCashByTheirPlaceInTheirSet) {
    // Twelve per set: winter 120..131, easter 132..143, ..., xxx 210..221.
    const std::pair<int, int> table[] = {{35, 35},  {80, 80},  {120, 1},   {129, 10},  {130, 11},  {131, 12},
                                         {132, 1},  {135, 4},  {167, 12},  {168, 168}, {210, 1},   {221, 12},
                                         {209, 209}, {222, 222}, {189, 189}, {119, 119}};
    for (auto [id, n] : table) EXPECT_EQ(CashLevelNumber(id), n) << id;
    // 135 is the fourth level of the set that starts at 132, so cash is scaled by 4 and not by
    // 135.
    EXPECT_FLOAT_EQ(OrdinaryCash(900, 135, false), 900.0f * 4 / 3);
    // The sandbox and the daily delivery pay as the first level, on Extreme too.
    const ScoringValues v;
    for (const int id : {kSandboxProgressId, kDailyLevelId}) {
        EXPECT_EQ(CashLevelNumber(id), 1) << id;
        EXPECT_FLOAT_EQ(OrdinaryCash(900, id, false), 300) << id;
        EXPECT_FLOAT_EQ(ExtremeCash(3, id, v), ExtremeCash(3, 1, v)) << id;
    }
}

TEST(ScoringRules, Achievements) {
    // Runs past both ends, so 0 and 90 are shown to give nothing. Level 10 gives achievement 2 and
    // level 80 gives 9.
    for (int id = 0; id <= 90; ++id) {
        const auto a = WarehouseAchievement(id);
        if (id >= 10 && id % 10 == 0 && id <= 80) {
            ASSERT_TRUE(a.has_value()) << id;
            EXPECT_EQ(*a, id / 10 + 1);
        } else {
            EXPECT_FALSE(a.has_value()) << id;
        }
    }
    EXPECT_TRUE(LevelHasEveryChallenge({4, 2, 2, 1, 1}));
    EXPECT_FALSE(LevelHasEveryChallenge({3, 2, 2, 1, 1}));
    EXPECT_FALSE(LevelHasEveryChallenge({4, 2, 1, 1, 1}));
    EXPECT_FALSE(LevelHasEveryChallenge({4, 2, 2, 1, 0}));
    // The same record fails LevelHasEveryChallenge above: mastery accepts 1 in the third place,
    // where the full set asks for 2, but it does not accept 0.
    EXPECT_TRUE(LevelMastered({4, 2, 1, 1, 1}));
    EXPECT_FALSE(LevelMastered({4, 1, 1, 1, 1}));
    EXPECT_FALSE(LevelMastered({4, 2, 0, 1, 1}));
}
