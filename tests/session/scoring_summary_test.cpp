// The level summaries on the real in-level interface: the count-up on the engine clock and its
// skip, stars by difficulty, experience and cash, the Extreme and Zen summaries, the reward box,
// and a summary run again after the crashes are cleared.

#include "scoring_fixture.h"

#include <cmath>

#include "session/Scoring.h"

using namespace trovanix;
using trovanix::testing::ScoringLevelTest;

namespace {
// Plays levels through the fixture and checks what the summary shows, what it stores in the
// profile and what it leaves pending as cash, experience and letters. The tests share one order:
// load a level, report deliveries, letters and crashes, set the level time, end the level and run
// the clock until the figures say finished. Results are read after that point, because stars are
// recorded at the end of the count-up. A level time of 500 s keeps the time challenges out of the
// sums, while short times bring them in. The profile lives as long as the test, so a second load
// sees what the first run earned.
constexpr int kLevel = 35;
}

// Adds a standard run and a one-line view of the star row. The run lands on exactly 1000 points,
// Normal's third threshold for four pallets, so it leaves no margin: a third crash would make 950
// points and two stars.
class ScoringSummaryTest : public ScoringLevelTest {
protected:
    // Four pallets, all delivered, four letters, two crashes: 1000 + 100 - 100 points.
    void playFourPalletRun(Difficulty d, int level = kLevel) {
        // The level number serves both as scene name and as level id.
        load(std::to_string(level), level, d, 4);
        deliver(4);
        collect("FORK");
        ui->flow().setLevelTime(500);  // past every time limit
        // Extreme fails on a crash; the two crashes are set as the count stands at the end.
        if (d == Difficulty::Extreme)
            ui->flow().setCrashes(2);
        else
            crash(2);
    }
    std::string stars() {
        // Joins three coins and the box into one string, so a single comparison shows the whole
        // row when it fails.
        return sprite("SummaryStar1") + " " + sprite("SummaryStar2") + " " + sprite("SummaryStar3") + " " +
               sprite("SummaryLootBox");
    }
};

TEST_F(ScoringSummaryTest, CountUpTakesItsStepsOnTheEngineClock) {
    playFourPalletRun(Difficulty::Normal);
    // Ends the level without waiting for the summary, unlike finishLevel, so the count-up can be
    // looked at halfway.
    ui->AdBeforeSummary();
    EXPECT_TRUE(ui->summaries().updating());
    EXPECT_TRUE(object("SummarySkipButton").activeInHierarchy());
    AudioSource& counting = *object("SummaryCountingSound").GetComponent<AudioSource>();
    EXPECT_TRUE(counting.isPlaying());
    // 180 steps of 5 ms and three pauses of 0.25 s: about 1.65 s of game time.
    e->Advance(0.5, 0.001);
    // After 0.5 s the deliveries are counted and the letters have not begun, which fixes the order
    // of the count-up.
    EXPECT_EQ(text("SummaryDeliveryPoints"), "1000");
    EXPECT_EQ(text("SummaryLetterPoints"), "");
    EXPECT_EQ(profile->GetLevelProgress(kLevel), 0);  // stars are recorded at the end of the count-up
    // Brings the total to 1.6 s, just short of the 1.65 s the count-up needs: the letters are done
    // but the summary is not.
    e->Advance(1.1, 0.001);
    EXPECT_FALSE(ui->summaries().figures().finished);
    EXPECT_EQ(text("SummaryLetterPoints"), "100");
    // Allows up to 1.9 s in total. The 1 ms steps are finer than the 5 ms of the count-up, so
    // large frames do not blur its timing.
    ASSERT_TRUE(e->AdvanceUntil([&] { return ui->summaries().figures().finished; }, 0.3, 0.001));
    EXPECT_FALSE(ui->summaries().updating());
    EXPECT_FALSE(counting.isPlaying());
    // Three stars reached after the deliveries and again after the letters.
    EXPECT_EQ(e->services().getOrCreate<UiSound>().history().countOf("star"), 6u);

    EXPECT_EQ(text("SummaryDeliveredCount"), "4");
    EXPECT_EQ(text("SummaryLettersCount"), "4");
    EXPECT_EQ(text("SummaryCrashesCount"), "2");
    EXPECT_EQ(text("SummaryCrashPoints"), "-100");
    EXPECT_EQ(text("SummaryTotalPoints"), "1000");
    EXPECT_EQ(text("SummaryStar1Threshold") + "/" + text("SummaryStar2Threshold") + "/" + text("SummaryStar3Threshold"),
              "800/900/1000");
    EXPECT_EQ(stars(), "coin_gold coin_gold coin_gold box_gold");
    EXPECT_EQ(profile->GetLevelProgress(kLevel), 3);
    EXPECT_EQ(ui->summaries().figures().starsReached, 3);
    // The run's 1000 points over the 1100 that a run without crashes would reach.
    EXPECT_FLOAT_EQ(ui->summaries().targetBarValue(), 1000.0f / 1100.0f);
}

TEST_F(ScoringSummaryTest, SkipRunsTheRestAtOnceWithTheSameFigures) {
    playFourPalletRun(Difficulty::Normal);
    ui->AdBeforeSummary();
    // Well inside the 1.65 s of the count-up, so the skip has something left to shorten.
    e->Advance(0.2, 0.001);
    EXPECT_FALSE(ui->summaries().figures().finished);
    ui->summaries().SkipSummary();
    EXPECT_TRUE(ui->summaries().skipping());
    EXPECT_FLOAT_EQ(ui->summaries().countUpSpeed(), 0);
    // 20 ms of clock is far less than the remaining count-up, so finishing in time shows that the
    // waits are gone. The checks below then show that skipping changes no figure.
    ASSERT_TRUE(e->AdvanceUntil([&] { return ui->summaries().figures().finished; }, 0.02, 0.001));
    EXPECT_EQ(text("SummaryDeliveryPoints"), "1000");
    EXPECT_EQ(text("SummaryLetterPoints"), "100");
    EXPECT_EQ(text("SummaryCrashPoints"), "-100");
    EXPECT_EQ(text("SummaryTotalPoints"), "1000");
    EXPECT_EQ(profile->GetLevelProgress(kLevel), 3);
    // Four pallets and four letters (with the extra unit) on level 35: 25 units x 3 x 100.
    EXPECT_FLOAT_EQ(ui->summaries().figures().experience, 7500);
    EXPECT_FLOAT_EQ(ui->summaries().figures().cash, 1000.0f * 35 / 3);
    // The earnings wait in the profile as amounts to be added.
    EXPECT_FLOAT_EQ(profile->GetExperienceToBeAdded(), 7500);
    EXPECT_FLOAT_EQ(profile->GetLettersToBeAdded(), 4);
}

TEST_F(ScoringSummaryTest, ThreeStarsOnEasyAndHardByTheirOwnThresholds) {
    struct Row {
        Difficulty d;
        int level;
        const char* thresholds;
    };
    // The rows use different levels because they share one profile: the stars of the first cannot
    // pass for those of the second. The same 1000 points go past Easy's third threshold of 900 and
    // meet Hard's of 1000 exactly.
    for (const Row& r : {Row{Difficulty::Easy, 36, "800/850/900"}, Row{Difficulty::Hard, 37, "900/950/1000"}}) {
        SCOPED_TRACE(r.thresholds);
        playFourPalletRun(r.d, r.level);
        ASSERT_TRUE(finishLevel());
        EXPECT_EQ(text("SummaryStar1Threshold") + "/" + text("SummaryStar2Threshold") + "/" +
                      text("SummaryStar3Threshold"),
                  r.thresholds);
        EXPECT_EQ(stars(), "coin_gold coin_gold coin_gold box_gold");
        EXPECT_EQ(profile->GetLevelProgress(r.level), 3);
    }
}

TEST_F(ScoringSummaryTest, NegativeScoreShowsZeroAnEmptyBarAndPaysNoCash) {
    load("12", 12, Difficulty::Normal, 4);
    deliver(1);
    ui->flow().setLevelTime(500);
    crash(10);  // 250 - 500
    ASSERT_TRUE(finishLevel());
    e->Advance(0.5);  // the bar eases every frame
    // The screen shows 0 for a negative total, while the figures below keep the real -250.
    EXPECT_EQ(text("SummaryTotalPoints"), "0");
    EXPECT_EQ(text("SummaryCrashPoints"), "-500");
    EXPECT_FLOAT_EQ(ui->summaries().targetBarValue(), 0);
    EXPECT_FLOAT_EQ(object("SummaryProgressBar").GetComponent<ProgressBar>()->value(), 0);
    EXPECT_EQ(stars(), "coin_grey coin_grey coin_grey box_grey");
    EXPECT_EQ(profile->GetLevelProgress(12), 0);
    EXPECT_FLOAT_EQ(ui->summaries().figures().score, -250);
    EXPECT_FLOAT_EQ(ui->summaries().figures().cash, 0);
    EXPECT_EQ(text("SummaryCashEarned"), "0");
    EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), 0);
    // One pallet is 5 units, and level 12 has the factor 1.5, so 750 is earned in spite of the
    // score.
    EXPECT_FLOAT_EQ(profile->GetExperienceToBeAdded(), 5 * 1.5f * 100);  // the pallet's experience stays
}

TEST_F(ScoringSummaryTest, Level35HardFivePalletsExperienceAndCash) {
    signIn();
    // A total from before the run, so the reported score can be told apart: it must be 105, the
    // running total, and not the 5 pallets of this level.
    profile->profile._totalPalletsDelivered = 100;
    load("35", 35, Difficulty::Hard, 5);
    deliver(5);
    // Rules out the time challenges. The run has no crash, so the 1000 × 2 for that challenge is
    // the only extra cash.
    ui->flow().setLevelTime(500);
    ASSERT_TRUE(finishLevel());
    // 25 units × 3 × 2 × 100; cash 1250 × 35 / 3 before the challenge cash (no crash: 1000 × 2).
    EXPECT_FLOAT_EQ(ui->summaries().figures().experience, 15000);
    EXPECT_EQ(text("SummaryExperienceEarned"), "15,000");
    EXPECT_FLOAT_EQ(ui->summaries().figures().cash, 1250.0f * 35 / 3);
    // The level's own cash leaves the challenge cash out. The screen adds the two, 14583.33 +
    // 2000, and shows 16,583.
    EXPECT_FLOAT_EQ(ui->summaries().levelCash(), 1250.0f * 35 / 3);
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 2000);
    EXPECT_EQ(text("SummaryCashEarned"), "16,583");
    EXPECT_FLOAT_EQ(profile->GetExperienceToBeAdded(), 15000);
    EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), 1250.0f * 35 / 3 + 2000);
    EXPECT_FLOAT_EQ(profile->GetLettersToBeAdded(), 0);
    EXPECT_EQ(profile->profile._totalPalletsDelivered, 105);
    const auto& scores = e->services().getOrCreate<GameServices>().scoreReports();
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores.back().score, 105);
}

TEST_F(ScoringSummaryTest, ExtremeOnLevel45PaysItsExperienceCashAndTheChallengeOnce) {
    // Extreme opens once the other challenges are done.
    profile->UnlockChallenge1(45, 2);
    profile->UnlockChallenge2(45, 2);
    profile->UnlockChallenge3(45, 1);
    profile->UnlockChallenge4(45, 1);
    profile->ChangeLevelProgress(45, 3);
    // The second pass plays the same level on the same profile, where the Extreme challenge is
    // already done, so its 5000 must not be paid again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // Pending cash carries over from the first run, so the check below works on the
        // difference.
        const float cashBefore = profile->GetCashToBeAdded();
        load("45", 45, Difficulty::Extreme, 3);
        deliver(3);
        ui->flow().setLevelTime(16);  // the hard limit + 1 s
        ASSERT_TRUE(finishLevel());
        EXPECT_TRUE(object("SummaryExtreme").activeInHierarchy());
        EXPECT_FALSE(object("SummaryOrdinary").activeInHierarchy());
        EXPECT_EQ(text("SummaryExtremeTime"), "00:16");
        EXPECT_EQ(text("SummaryExtremeDelivered"), "3");
        EXPECT_FLOAT_EQ(ui->summaries().figures().experience, 7500);
        EXPECT_FLOAT_EQ(ui->summaries().figures().cash, 22500);
        EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), run == 0 ? 5000 : 0);
        EXPECT_EQ(text("SummaryCashEarned"), run == 0 ? "27,500" : "22,500");
        EXPECT_FLOAT_EQ(profile->GetCashToBeAdded() - cashBefore, run == 0 ? 27500 : 22500);
        // Extreme raises the progress from 3 to 4, and the repeat leaves it there.
        EXPECT_EQ(profile->GetLevelProgress(45), 4);
        EXPECT_EQ(profile->GetChallenge_2_Progress(45), 2);
    }
}

TEST_F(ScoringSummaryTest, ZenOnLevel20RecordsThreeStarsAndTheWarehouseAndGivesNothing) {
    signIn();
    load("20", 20, Difficulty::Zen, 2);
    deliver(2);
    ui->flow().setLevelTime(5);  // within every limit
    ASSERT_TRUE(finishLevel());
    EXPECT_TRUE(object("SummaryZen").activeInHierarchy());
    EXPECT_EQ(text("SummaryZenDelivered"), "2");
    EXPECT_EQ(profile->GetLevelProgress(20), 3);
    // Warehouse achievements are indexed by level: 20 / 10 + 1 = 3. Zen still records this one
    // although it pays nothing.
    EXPECT_EQ(profile->profile.achievementsSaveDataTable[3], 1);
    EXPECT_FLOAT_EQ(profile->GetExperienceToBeAdded(), 0);
    EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), 0);
    EXPECT_FLOAT_EQ(profile->GetLettersToBeAdded(), 0);
    EXPECT_EQ(profile->GetChallenge_2_Progress(20), 0);  // Zen evaluates no challenges
    // Three stars are stored, but Zen asks for no reward box.
    EXPECT_EQ(ui->flow().rewardBoxRequests(), 0);
}

TEST_F(ScoringSummaryTest, RewardBoxOpensOnTheFirstThreeStarRunOnly) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        playFourPalletRun(Difficulty::Normal);
        ASSERT_TRUE(finishLevel());
        EXPECT_EQ(profile->GetLevelProgress(kLevel), 3);
        // The counter belongs to the interface of the newly loaded level, so 0 means that the
        // second run made no request. The three stars kept in the profile are what stop it.
        EXPECT_EQ(ui->flow().rewardBoxRequests(), run == 0 ? 1 : 0);
        EXPECT_EQ(ui->summaries().figures().rewardBoxOpened, run == 0);
        // The count-up is over: skip goes, continue comes.
        e->Advance(0.4);
        // 0.4 s is enough for both buttons to finish sliding, so their positions can be compared
        // exactly.
        EXPECT_EQ(object("SummarySkipButton").transform().localPosition(), Vector3(600, -2000, 0));
        EXPECT_EQ(object("SummaryContinueButton").transform().localPosition(), Vector3(0, -365, 0));
    }
}

TEST_F(ScoringSummaryTest, ClearingTheCrashesReplacesTheSummaryRewardsInsteadOfAddingThemAgain) {
    load("35", 35, Difficulty::Normal, 4);
    deliver(4);
    ui->flow().setLevelTime(500);
    // 1000 for the pallets less 2 × 50. No letters are collected, so nothing makes up for the
    // crashes.
    crash(2);  // 900 points: two stars
    ASSERT_TRUE(finishLevel());
    EXPECT_EQ(profile->GetLevelProgress(35), 2);
    EXPECT_EQ(ui->flow().rewardBoxRequests(), 0);
    EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), 900.0f * 35 / 3);

    // Clears the crashes and starts the summary again. The wait that follows has to see this new
    // run finish, not the one before.
    ui->flow().ClearCrashesAfterTimeout();
    ASSERT_TRUE(e->AdvanceUntil([&] { return ui->summaries().figures().finished; }, 10));
    EXPECT_EQ(text("SummaryCrashPoints"), "0");
    // Without the crashes the score is 1000 and the third star is new, so the reward box is
    // requested now for the first time.
    EXPECT_EQ(profile->GetLevelProgress(35), 3);
    EXPECT_EQ(ui->flow().rewardBoxRequests(), 1);
    // The pending rewards are those of the cleared run alone; the pallets count once.
    EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), 1000.0f * 35 / 3);
    // 4 pallets × 5 units, level factor 3, times 100. Adding the first summary's share again would
    // double it.
    EXPECT_FLOAT_EQ(profile->GetExperienceToBeAdded(), 20 * 3 * 100);
    // 4 and not 8, although the summary ran twice.
    EXPECT_EQ(profile->profile._totalPalletsDelivered, 4);
}

TEST_F(ScoringSummaryTest, LettersAndWarehouseAchievementOnTheOrdinarySummary) {
    signIn();
    load("40", 40, Difficulty::Normal, 2);
    deliver(2);
    collect("FOR");  // three of four
    ui->flow().setLevelTime(500);
    ASSERT_TRUE(finishLevel());
    EXPECT_EQ(text("SummaryLettersEarned"), "3");
    EXPECT_FLOAT_EQ(profile->GetLettersToBeAdded(), 3);
    EXPECT_EQ(text("SummaryLetterPoints"), "75");
    // Two pallets give 10 units and three letters 3, without the extra unit for a full set. Level
    // 40 is the last with factor 3.
    EXPECT_FLOAT_EQ(ui->summaries().figures().experience, (10 + 3) * 3 * 100);
    // 40 / 10 + 1 = 5, the warehouse entry for level 40.
    EXPECT_EQ(profile->profile.achievementsSaveDataTable[5], 1);
    EXPECT_EQ(profile->profile.achievementsSaveDataTable[10], 0);
}

TEST_F(ScoringSummaryTest, ChallengeAchievementsLookAtEveryCareerLevelUpTo80) {
    signIn();
    for (int id = 1; id <= 80; ++id) {
        profile->ChangeLevelProgress(id, 4);
        profile->UnlockChallenge1(id, 2);
        // Level 80 alone is left without this challenge, so a single gap is enough to hold back
        // the mastery achievement.
        profile->UnlockChallenge2(id, id == 80 ? 0 : 2);
        profile->UnlockChallenge3(id, 1);
        profile->UnlockChallenge4(id, 1);
    }
    // Level 80 still lacks its time challenges: the mastery achievement waits for it.
    load("79", 79, Difficulty::Normal, 1);
    deliver(1);
    ui->flow().setLevelTime(500);
    ASSERT_TRUE(finishLevel());
    // The missing time challenge does not hold this achievement back, while the mastery below
    // still waits.
    EXPECT_EQ(profile->profile.achievementsSaveDataTable[kChallengeConquerorAchievement], 1);
    EXPECT_EQ(profile->profile.achievementsSaveDataTable[kExtremeMasteryAchievement], 0);

    load("80", 80, Difficulty::Normal, 1);
    deliver(1);
    ui->flow().setLevelTime(20);  // within the time challenge (2 x 15 s + 1 s): level 80 gets it now
    ASSERT_TRUE(finishLevel());
    // 1 is less than the 2 given to the other levels, yet it is enough for mastery, which asks
    // only that this challenge is not at 0.
    EXPECT_EQ(profile->GetChallenge_2_Progress(80), 1);
    EXPECT_EQ(profile->profile.achievementsSaveDataTable[9], 1);
    EXPECT_EQ(profile->profile.achievementsSaveDataTable[kExtremeMasteryAchievement], 1);
}

TEST_F(ScoringSummaryTest, RandomLevelPaysFiveTimesAndDoubleLettersWithoutChallenges) {
    // The scene name and the id 189 belong to a random level, which has its own factors and shows
    // random rewards in place of challenges.
    load("Random_1", 189, Difficulty::Normal, 2);
    deliver(2);
    collect("FO");
    // Short enough to meet a time challenge, so the progress of 0 below shows that challenges are
    // not evaluated here.
    ui->flow().setLevelTime(5);
    ASSERT_TRUE(finishLevel());
    EXPECT_FALSE(object("SummaryChallenges").activeSelf());
    EXPECT_TRUE(object("SummaryRandomRewards").activeSelf());
    // 550 points: experience 12 units x 5, cash 550 x 3 x 5, letters doubled.
    EXPECT_FLOAT_EQ(ui->summaries().figures().experience, 60);
    // 2 × 250 + 2 × 25 = 550 points. Times 3 is 1650, the amount under SummaryCashEarned, and five
    // times that is the 8250 paid out.
    EXPECT_FLOAT_EQ(ui->summaries().figures().cash, 8250);
    EXPECT_EQ(text("SummaryRandomCash"), "8,250");
    EXPECT_EQ(text("SummaryCashEarned"), "1,650");
    EXPECT_EQ(text("SummaryRandomLetters"), "4");
    EXPECT_FLOAT_EQ(profile->GetLettersToBeAdded(), 4);
    EXPECT_EQ(profile->GetChallenge_2_Progress(189), 0);
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 0);
    EXPECT_EQ(ui->flow().rewardBoxRequests(), 1);  // 550 reaches the third threshold (500) of a random level
}
