// The level challenges on the real in-level interface: the lines of the start popup, the pause
// summary and the level summary, recording and paying each challenge once, the letters at the
// fourth letter, and the winter levels' own ids.

#include "scoring_fixture.h"

#include <map>
#include <vector>

#include "session/Challenges.h"

using namespace trovanix;
using trovanix::testing::ScoringLevelTest;

class ChallengesScreensTest : public ScoringLevelTest {
protected:
    // Reads the labels by prefix and line name in the order given, so the index of a line in the
    // result depends on the screen. The summary swaps hard letters and poster: hard letters is
    // entry 2 on the start and pause screens and entry 3 on the summary.
    std::vector<std::string> lines(const std::string& prefix, const std::array<ChallengeLine, 6>& order) {
        static const std::map<ChallengeLine, std::string> names = {
            {ChallengeLine::Letters, "Letters"}, {ChallengeLine::Time, "Time"},
            {ChallengeLine::HardLetters, "HardLetters"}, {ChallengeLine::Poster, "Poster"},
            {ChallengeLine::HardTime, "HardTime"}, {ChallengeLine::Crashes, "Crashes"}};
        std::vector<std::string> out;
        for (ChallengeLine l : order) out.push_back(text(prefix + names.at(l)));
        return out;
    }
    std::vector<std::string> startLines() { return lines("StartLine", kStartAndPauseLineOrder); }
    // Opens the pause widget to read it and toggles it back, so it must be called with the game
    // not paused. Tests go on to read the pause labels and icons after this returns, since closing
    // does not clear them.
    std::vector<std::string> pauseLines() {
        ui->flow().TogglePauseWidget();
        std::vector<std::string> out = lines("PauseLine", kStartAndPauseLineOrder);
        ui->flow().TogglePauseWidget();
        return out;
    }
    std::vector<std::string> summaryLines() { return lines("SummaryLine", kSummaryLineOrder); }
    // Searches the log of the whole test, so true means the banner was asked for at some point,
    // not that it came up once.
    bool banner(const std::string& name) { return e.logSink->contains(LogLevel::Info, "ShowPopup Called... " + name); }
};

TEST_F(ChallengesScreensTest, Level40NormalReadsTheSameOnEveryScreen) {
    load("40", 40, Difficulty::Normal, 2);  // multiplier 3, time limit 2 x 15 s
    const std::vector<std::string> start = {
        "Collect the letters F O R K [$900]", "Finish in 00:30 [$3000]", "Collect the letters within 00:30 [$2400]",
        "Find the safety poster [$1500]",     "Locked",                  "Locked"};
    EXPECT_EQ(startLines(), start);
    EXPECT_EQ(text("StartLevelName"), "Level 40");
    EXPECT_EQ(sprite("StartLineHardTimeIcon"), "challenge_locked");
    EXPECT_EQ(sprite("StartLineCrashesIcon"), "challenge_locked");
    EXPECT_EQ(sprite("StartLineTimeIcon"), "challenge_time");
    // Nothing is recorded here, so the completed colour on the hard header comes from Normal
    // locking that group.
    EXPECT_EQ(label("StartHardHeader").color, ui->flow().widgets()._challengesCompletedColor);
    EXPECT_NE(label("StartNormalHeader").color, ui->flow().widgets()._challengesCompletedColor);

    EXPECT_EQ(pauseLines(), start);
    EXPECT_EQ(text("PauseLevelName"), "Level 40");
    EXPECT_EQ(label("PauseDifficultyLabel").key, "NormalLabel");
    EXPECT_TRUE(object("PauseChallenges").activeSelf());
    EXPECT_FALSE(object("PauseExtreme").activeSelf());
    // The extreme panel is hidden but its line is filled in all the same: 5000 x 3.
    EXPECT_EQ(text("PauseExtremeLine"), "Finish in 00:15 without a crash [$15000]");

    // Filling the popup again must not scale the amounts again.
    ui->flow().ShowStartPopup();
    EXPECT_EQ(startLines(), start);
    // Scaling the already scaled 900 by 3 again would give 2700.
    EXPECT_FLOAT_EQ(ui->challenges().currentChallengeCash().letters, 900);

    deliver(2);
    ui->flow().setLevelTime(100);  // nothing earned
    ASSERT_TRUE(finishLevel());
    EXPECT_EQ(summaryLines(), (std::vector<std::string>{start[0], start[1], start[3], start[2], "Locked", "Locked"}));
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 0);
}

TEST_F(ChallengesScreensTest, RecordedChallengesAreStruckOnEveryScreenAndEasyLocksAllButTheLetters) {
    // The records are written before load, so the level opens with them. Step 2 of the second
    // challenge covers both the time and the hard time, so both are struck, while step 1 of the
    // first leaves the hard letters to Easy's lock.
    profile->UnlockChallenge1(3, 1);
    profile->UnlockChallenge2(3, 2);
    load("3", 3, Difficulty::Easy, 1, 20);  // Easy keeps the configured time of 120 s
    const std::vector<std::string> start = {"[s]Collect the letters F O R K [$300][/s]",
                                            "[s]Finish in 02:00 [$1000][/s]",
                                            "Locked",
                                            "Locked",
                                            "[s]Finish fast in 00:20 [$1500][/s]",
                                            "Locked"};
    EXPECT_EQ(startLines(), start);
    EXPECT_EQ(label("StartLineLetters").color, ui->flow().widgets()._challengesCompletedColor);
    EXPECT_EQ(label("StartNormalHeader").color, ui->flow().widgets()._challengesCompletedColor);
    EXPECT_EQ(pauseLines(), start);
    EXPECT_EQ(sprite("PauseLinePosterIcon"), "challenge_locked");
    EXPECT_EQ(sprite("PauseLinePosterBadge"), "challenge_badge");  // the second icon is a winter look
}

TEST_F(ChallengesScreensTest, FourthLetterPaysLettersAndHardLettersOnceAndTheSummaryPaysNoLetters) {
    load("12", 12, Difficulty::Normal, 1);  // multiplier 1.5
    ui->flow().setLevelTime(10);
    collect("FOR");
    EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), 0);
    EXPECT_EQ(profile->GetChallenge_1_Progress(12), 0);
    collect("K");
    EXPECT_TRUE(ui->challenges().allLettersCollected());
    EXPECT_FLOAT_EQ(ui->challenges().allLettersCollectTime(), 10);
    EXPECT_EQ(text("CollectLetterLabel"), "K");
    EXPECT_FLOAT_EQ(label("LetterK").color.a, 1);
    // Letters at 10 s are within both the plain challenge and the 30 s one, so a single step to 2
    // records the two together, and they pay 300 x 1.5 plus 800 x 1.5.
    EXPECT_EQ(profile->GetChallenge_1_Progress(12), 2);
    EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), 450 + 1200);
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 1650);
    EXPECT_TRUE(banner("Collect the letters F O R K"));
    EXPECT_TRUE(banner("Collect the letters within 00:30"));
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "fork collected full"));

    collect("K");  // a letter met again
    EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), 1650);

    deliver(1);
    // 100 s is past the time limit, so nothing new is earned at the finish and the profile grows
    // by the level's own cash alone.
    ui->flow().setLevelTime(100);
    ASSERT_TRUE(finishLevel());
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 1650);
    EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), 1650 + ui->summaries().figures().cash);
    EXPECT_EQ(summaryLines()[0], "[s]Collect the letters F O R K [$450][/s]");
    EXPECT_EQ(summaryLines()[3], "[s]Collect the letters within 00:30 [$1200][/s]");

    // The next run of the level pays no letters again.
    load("12", 12, Difficulty::Normal, 1);
    collect("FORK");
    // cashEarned starts from zero on each load, while the record in the profile stays and blocks
    // the payment.
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 0);
}

TEST_F(ChallengesScreensTest, HardAtTheLimitWithOneCrashPaysTimeHardTimeAndCrashesOnce) {
    // The second pass finds the challenges recorded: the progress and the struck lines are the
    // same, but nothing is paid. Level 5 has multiplier 1, so the first pass pays the base 1000 +
    // 1500 + 1000 = 3500.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        load("5", 5, Difficulty::Hard, 1);
        deliver(1);
        crash(1);
        ui->flow().setLevelTime(16);  // the hard limit + 1 s exactly
        ASSERT_TRUE(finishLevel());
        EXPECT_EQ(profile->GetChallenge_2_Progress(5), 2);
        EXPECT_EQ(profile->GetChallenge_3_Progress(5), 1);
        EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), run == 0 ? 1000 + 1500 + 1000 : 0);
        EXPECT_EQ(summaryLines()[1], "[s]Finish in 00:30 [$1000][/s]");
        EXPECT_EQ(summaryLines()[4], "[s]Finish fast in 00:15 [$1500][/s]");
        EXPECT_EQ(summaryLines()[5], "[s]Finish with at most one crash [$1000][/s]");
    }
    EXPECT_TRUE(banner("Finish in 00:30 [$1000]"));
    EXPECT_TRUE(banner("Finish fast in 00:15 [$1500]"));
    EXPECT_TRUE(banner("Finish with at most one crash [$1000]"));
}

TEST_F(ChallengesScreensTest, EasyWithLettersUnderEveryLimitRecordsOnlyTheLetters) {
    load("7", 7, Difficulty::Easy, 1);
    ui->flow().setLevelTime(3);
    collect("FORK");
    deliver(1);
    ASSERT_TRUE(finishLevel());
    // 3 s and no crash beat every limit, yet Easy records step 1 for the letters, not 2, and pays
    // only the base 300.
    EXPECT_EQ(profile->GetChallenge_1_Progress(7), 1);
    EXPECT_EQ(profile->GetChallenge_2_Progress(7), 0);
    EXPECT_EQ(profile->GetChallenge_3_Progress(7), 0);
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 300);
}

TEST_F(ChallengesScreensTest, ExtremeLineAndPauseOnExtreme) {
    // Progress 4 is the value that marks the extreme challenge as recorded, so its line is struck
    // before this run has earned anything. Level 9 is the first with multiplier 1.5: 5000 becomes
    // 7500.
    profile->ChangeLevelProgress(9, 4);
    load("9", 9, Difficulty::Extreme, 1);
    EXPECT_EQ(text("ExtremeStartLevelName"), "Level 9");
    EXPECT_EQ(text("ExtremeStartLine"), "[s]Finish in 00:15 without a crash [$7500][/s]");
    ui->flow().TogglePauseWidget();
    EXPECT_TRUE(object("PauseExtreme").activeSelf());
    EXPECT_FALSE(object("PauseChallenges").activeSelf());
    EXPECT_EQ(text("PauseExtremeLevelName"), "Level 9");
    EXPECT_EQ(text("PauseExtremeLine"), "[s]Finish in 00:15 without a crash [$7500][/s]");
    EXPECT_EQ(label("PauseDifficultyLabel").key, "UI_ExtremeDifficulty");
    EXPECT_EQ(label("PauseDifficultyLabel").color, ui->flow().widgets()._extremeColor);
}

TEST_F(ChallengesScreensTest, WinterLevelUsesItsOwnIdsAndNeverEarnsTimeOrCrashes) {
    // Level 122 falls outside the multiplied ranges, so the letters pay the base 300.
    load("winter_2", 122, Difficulty::Normal, 1);
    EXPECT_EQ(ui->challenges().currentChallengeIds().letters, 6);
    EXPECT_EQ(ui->challenges().currentChallengeIds().time, 4);
    EXPECT_EQ(ui->challenges().currentChallengeIds().crashes, 5);
    EXPECT_EQ(text("StartLevelName"), "Santa's workshop Level 3");
    EXPECT_EQ(startLines()[0], "Collect the letters X M A S [$300]");
    EXPECT_EQ(pauseLines()[5], "Locked");
    EXPECT_EQ(sprite("PauseLineCrashesBadge"), "challenge_locked");
    ui->flow().setLevelTime(1);
    // The letters are collected by their place in FORK and shown by their place in XMAS, so F
    // reads X.
    collect("F");
    EXPECT_EQ(text("CollectLetterLabel"), "X");
    collect("ORK");
    EXPECT_EQ(profile->GetChallenge_1_Progress(122), 2);
    deliver(1);
    ASSERT_TRUE(finishLevel());
    // 1 s would earn the time on Normal in an ordinary level; the winter id for it never
    // completes.
    EXPECT_EQ(profile->GetChallenge_2_Progress(122), 0);
    EXPECT_EQ(profile->GetChallenge_3_Progress(122), 0);
    // A special level's cash counts it as the third of its set.
    EXPECT_FLOAT_EQ(ui->summaries().figures().cash, (250.0f + 100) * 3 / 3);
}
