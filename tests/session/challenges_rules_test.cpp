// The challenge rules on plain inputs: conditions, cash per level, line states and texts.

#include <gtest/gtest.h>

#include "session/Challenges.h"

using namespace trovanix;

namespace {

// By default the letters are not collected, so the time of 0 beside them must not be read as a
// fast collection. The limits are in the order hard letters, time, hard time.
ChallengeRun run(Difficulty d, float timer, float crashes, bool letters = false, float lettersTime = 0) {
    ChallengeRun r;
    r.difficulty = d;
    r.timer = timer;
    r.crashes = crashes;
    r.allLettersCollected = letters;
    r.allLettersCollectTime = lettersTime;
    r.limits = {30, 30, 15};  // hard letters 30 s, time 2 × 15 s, hard time 15 s
    return r;
}

// crashes stands for both values of the hard flag, since that challenge has no harder form;
// extreme is the result with the flag set.
struct Expect {
    bool letters, hardLetters, time, hardTime, crashes, extreme;
};

// Asks for each of the four challenges with the hard flag off and on. The extreme challenge exists
// only with the flag set, hence the fixed false at the end. The trace names the case, as a failure
// would otherwise point only at a line in this helper.
void expectChallenges(const ChallengeRun& r, const Expect& e, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(CheckChallengeCompleted(0, false, r), e.letters);
    EXPECT_EQ(CheckChallengeCompleted(0, true, r), e.hardLetters);
    EXPECT_EQ(CheckChallengeCompleted(1, false, r), e.time);
    EXPECT_EQ(CheckChallengeCompleted(1, true, r), e.hardTime);
    EXPECT_EQ(CheckChallengeCompleted(2, false, r), e.crashes);
    EXPECT_EQ(CheckChallengeCompleted(2, true, r), e.crashes);
    EXPECT_EQ(CheckChallengeCompleted(kExtremeChallengeId, true, r), e.extreme);
    EXPECT_FALSE(CheckChallengeCompleted(kExtremeChallengeId, false, r));
}

}  // namespace

TEST(ChallengeConditions, EachDifficultyEarnsOnlyItsGroups) {
    // Easy: every limit beaten, yet only the letters count.
    expectChallenges(run(Difficulty::Easy, 5, 0, true, 5), {true, false, false, false, false, false}, "easy");
    // Normal never earns the hard group.
    expectChallenges(run(Difficulty::Normal, 5, 0, true, 5), {true, true, true, false, false, false}, "normal");
    // Hard on the hard limit + 1 s exactly with one crash: hard time, time and crashes.
    expectChallenges(run(Difficulty::Hard, 16, 1), {false, false, true, true, true, false}, "hard at limit");
    // Just past 15 + 1 s the hard time is lost, while 16.01 is still within 30 + 1 for the
    // ordinary time. The second crash loses the crash challenge, which allows one.
    expectChallenges(run(Difficulty::Hard, 16.01f, 2), {false, false, true, false, false, false}, "hard late, 2 crashes");
    // Letters at 31 s and a time of 16 s both sit exactly on their limit plus 1 s, so the bounds
    // are inclusive. With no crash this also earns the extreme challenge.
    expectChallenges(run(Difficulty::Extreme, 16, 0, true, 31), {true, true, true, true, true, true}, "extreme");
    expectChallenges(run(Difficulty::Extreme, 16, 1), {false, false, true, true, true, false}, "extreme, a crash");
    expectChallenges(run(Difficulty::Extreme, 16.5f, 0), {false, false, true, false, true, false}, "extreme, late");
    expectChallenges(run(Difficulty::Zen, 0, 0, true, 0), {true, true, true, false, false, false}, "zen");
    // Letters after the hard letters limit + 1 s, and a time past the doubled limit + 1 s.
    expectChallenges(run(Difficulty::Normal, 31.5f, 0, true, 31.5f), {true, false, false, false, false, false},
                     "normal, slow");
}

TEST(ChallengeConditions, WinterIdsOnlyKnowTheLetters) {
    // These figures would earn everything up to the hard group under the ordinary ids, so each
    // false below comes from the id and not from a slow or crashed run.
    const ChallengeRun r = run(Difficulty::Hard, 1, 0, true, 1);
    EXPECT_TRUE(CheckChallengeCompleted(kWinterChallengeIds.letters, false, r));
    EXPECT_TRUE(CheckChallengeCompleted(kWinterChallengeIds.letters, true, r));
    for (int id : {kWinterChallengeIds.time, kWinterChallengeIds.crashes, 3, 7, -1}) {
        EXPECT_FALSE(CheckChallengeCompleted(id, false, r)) << id;
        EXPECT_FALSE(CheckChallengeCompleted(id, true, r)) << id;
    }
}

TEST(ChallengeCash, LevelMultiplierByIdRange) {
    // Both sides of each boundary are listed, so moving one by a single id fails here: 8 pays 1
    // and 9 pays 1.5, 262 pays 2 and 263 pays 1. Ids outside the ranges, negative ones included,
    // fall back to 1.
    const std::pair<int, float> table[] = {{0, 1},  {8, 1},    {9, 1.5f},  {18, 1.5f}, {19, 2},   {36, 2},
                                           {37, 3}, {42, 3},   {43, 1},    {80, 1},    {199, 1},  {200, 2},
                                           {262, 2}, {263, 1}, {-5, 1}};
    for (auto [id, m] : table) EXPECT_FLOAT_EQ(LevelCashMultiplier(id), m) << id;

    // Empty braces give the base amounts. Level 40 has multiplier 3, so the letters go from 300 to
    // 900 and extreme from 5000 to 15000.
    const ChallengeCash level40 = WithLevelMultiplier({}, 40);
    EXPECT_EQ(level40, (ChallengeCash{900, 2400, 3000, 1500, 4500, 3000, 15000}));
    EXPECT_EQ(CashTag(level40.letters), " [$900]");
    EXPECT_EQ(CashTag(WithLevelMultiplier({}, 12).letters), " [$450]");
    EXPECT_EQ(CashTag(1.5f), " [$1.5]");
    // The multiplier scales the amounts it is given: applying it to scaled amounts scales twice.
    EXPECT_FLOAT_EQ(WithLevelMultiplier(level40, 40).letters, 2700);
}

TEST(ChallengeLines, StateByDifficultyAndRecord) {
    using L = ChallengeLine;
    const ChallengeRecord fresh{};
    struct Row {
        Difficulty d;
        ChallengeRecord record;
        LineState letters, time, hardLetters, poster, hardTime, crashes;
    };
    const LineState O = LineState::Open, K = LineState::Locked, C = LineState::Completed;
    // The first two record numbers are steps: 1 is the plain challenge and 2 adds its hard form.
    // So 1 and 2 on Easy complete the time and the hard time but leave the hard letters locked,
    // and 2 and 1 on Normal do the reverse: hard letters completed, hard time locked.
    const Row rows[] = {
        {Difficulty::Normal, fresh, O, O, O, O, K, K},
        {Difficulty::Easy, fresh, O, K, K, K, K, K},
        {Difficulty::Hard, fresh, O, O, O, O, O, O},
        {Difficulty::Zen, fresh, O, O, O, O, O, O},
        {Difficulty::Extreme, fresh, O, O, O, O, O, O},
        // A recorded challenge reads completed even where it could not be earned now.
        {Difficulty::Easy, {1, 2, 1, 1, 3}, C, C, K, C, C, C},
        {Difficulty::Normal, {2, 1, 0, 0, 2}, C, C, C, O, K, K},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.d));
        EXPECT_EQ(ChallengeLineState(L::Letters, r.d, r.record), r.letters);
        EXPECT_EQ(ChallengeLineState(L::Time, r.d, r.record), r.time);
        EXPECT_EQ(ChallengeLineState(L::HardLetters, r.d, r.record), r.hardLetters);
        EXPECT_EQ(ChallengeLineState(L::Poster, r.d, r.record), r.poster);
        EXPECT_EQ(ChallengeLineState(L::HardTime, r.d, r.record), r.hardTime);
        EXPECT_EQ(ChallengeLineState(L::Crashes, r.d, r.record), r.crashes);
    }
    // The last number decides: 3 is not enough even with all the others recorded, and 4 is enough
    // with none of them.
    EXPECT_FALSE(ExtremeRecorded({2, 2, 1, 1, 3}));
    EXPECT_TRUE(ExtremeRecorded({0, 0, 0, 0, 4}));
    EXPECT_TRUE(HardGroupUnavailable(Difficulty::Normal));
    EXPECT_TRUE(HardGroupUnavailable(Difficulty::Easy));
    EXPECT_FALSE(HardGroupUnavailable(Difficulty::Hard));
    EXPECT_TRUE(NormalGroupUnavailable(Difficulty::Easy));
    EXPECT_FALSE(NormalGroupUnavailable(Difficulty::Normal));
}

TEST(ChallengeLines, TextsCarryTheirOwnLimitAndCash) {
    ChallengeTexts t;
    t.lettersName = "Collect the letters";
    t.timeName = "Finish in";
    t.hardLettersName = "Letters within";
    t.hardTimeName = "Finish fast in";
    t.posterName = "Find the poster";
    t.crashesName = "At most one crash";
    t.extremeFormat = "Extreme: finish in {0} without a crash";
    t.locked = "Locked";
    // Three different limits, so a line that took another's would show the wrong time: 45 s reads
    // 00:45, 150 s reads 02:30 and 75 s reads 01:15.
    const ChallengeLimits limits{45, 150, 75};
    const ChallengeCash cash = WithLevelMultiplier({}, 12);
    using L = ChallengeLine;
    EXPECT_EQ(ChallengeLineText(L::Letters, t, limits, cash), "Collect the letters [$450]");
    EXPECT_EQ(ChallengeLineText(L::Time, t, limits, cash), "Finish in 02:30 [$1500]");
    EXPECT_EQ(ChallengeLineText(L::HardLetters, t, limits, cash), "Letters within 00:45 [$1200]");
    EXPECT_EQ(ChallengeLineText(L::Poster, t, limits, cash), "Find the poster [$750]");
    EXPECT_EQ(ChallengeLineText(L::HardTime, t, limits, cash), "Finish fast in 01:15 [$2250]");
    EXPECT_EQ(ChallengeLineText(L::Crashes, t, limits, cash), "At most one crash [$1500]");
    EXPECT_EQ(ExtremeLineText(t, limits, cash), "Extreme: finish in 01:15 without a crash [$7500]");
    // Locked replaces the whole text, cash included, while completed keeps it and puts the strike
    // tags around it.
    EXPECT_EQ(DisplayedLineText(L::Crashes, LineState::Locked, t, limits, cash), "Locked");
    EXPECT_EQ(DisplayedLineText(L::Letters, LineState::Completed, t, limits, cash),
              "[s]Collect the letters [$450][/s]");
    EXPECT_EQ(DisplayedLineText(L::Poster, LineState::Open, t, limits, cash), "Find the poster [$750]");
}
