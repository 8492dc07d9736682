// What the in-level controller makes of the level's collectibles and mini-challenges, on the real
// interface: the poster panel and the poster challenge, the snowball and nutcrackers of winter
// levels, the rodeo failure and the bowling finish, the crashes' penalties.

#include <gtest/gtest.h>

#include "level/PosterPanel.h"
#include "session/scoring_fixture.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Adds short readers for the poster panel, the clock and the banners to the scoring fixture, which
// supplies the engine, the profile and the interface.
class SessionCollectibles : public ScoringLevelTest {
protected:
    PosterCollectPanel& panel() { return *object("PosterPanel").GetComponent<PosterCollectPanel>(); }
    bool panelShown() { return object("PosterCollect").activeInHierarchy(); }
    // An empty string stands for no poster shown, so tests can compare names without checking for
    // null.
    std::string shownPoster() {
        GameObject* p = panel().shownPoster();
        return p ? p->name() : "";
    }
    void run(double seconds) { e->Advance(seconds, 0.02); }
    // A banner on screen has left the waiting list, so both are added. The total then does not
    // depend on whether the first one has already come up.
    int popups() const { return static_cast<int>(ui->banners().waiting().size()) + (ui->banners().showing() ? 1 : 0); }
};

}  // namespace

TEST_F(SessionCollectibles, TheLastMissingPosterIsShownUnlockedAndPaidAndTheClaimGivesTheLevelBack) {
    load("3", 3, Difficulty::Normal, 2);
    // Stops one short of the full set, leaving just the last poster, item 191, to be unlocked. The
    // random choice has a single candidate and the result is certain.
    for (int id = kFirstPosterItem; id < kFirstPosterItem + kPosterCount - 1; ++id) profile->ChangeUnlockData(id, 1);
    // The timer is released first, so that finding it held afterwards can be put down to the
    // panel.
    ui->flow().setTimerHeld(false);
    ui->CompletePostersChallenge();
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(shownPoster(), "Poster191") << "the one poster not had yet";
    EXPECT_EQ(ui->challenges().unlockedPosterId(), 191);
    EXPECT_EQ(profile->GetItemUnlockData(191), 1);
    EXPECT_TRUE(profile->_newPoster);
    EXPECT_EQ(profile->GetChallenge_4_Progress(3), 1);
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 500);
    EXPECT_FLOAT_EQ(profile->_cashToBeAdded, 500);
    EXPECT_TRUE(ui->challenges().posterFound());
    EXPECT_TRUE(e.logSink->contains("Posters challenge completed"));
    EXPECT_EQ(popups(), 1);
    // The level waits under the panel.
    EXPECT_TRUE(ui->flow().timerHeld());
    EXPECT_TRUE(ui->controls().locked());
    // The level time is compared exactly after a full second: a held clock adds nothing, not even
    // a rounding difference.
    const float timer = ui->flow().levelTime();
    run(1.0);
    EXPECT_EQ(ui->flow().levelTime(), timer);
    panel().ClaimPoster();
    // The slide ends somewhere between 0.2 and 0.4 s after the claim, so the panel is still up at
    // this check and gone at the next.
    run(0.2);
    EXPECT_TRUE(panelShown()) << "it slides out first";
    run(0.2);
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(ui->flow().timerHeld());
    EXPECT_FALSE(ui->controls().locked());
}

TEST_F(SessionCollectibles, WithEveryPosterHadARandomOneIsShownAndNoItemChanges) {
    load("3", 3, Difficulty::Normal, 2);
    for (int id = kFirstPosterItem; id < kFirstPosterItem + kPosterCount; ++id) profile->ChangeUnlockData(id, 1);
    // A snapshot of items 0 to 249, taken after the posters were unlocked, so that a change to any
    // of them, poster or not, shows up in the comparison.
    std::vector<int> before;
    for (int i = 0; i < 250; ++i) before.push_back(profile->GetItemUnlockData(i));
    ui->CompletePostersChallenge();
    EXPECT_NE(shownPoster(), "");
    EXPECT_EQ(ui->challenges().unlockedPosterId(), 0);
    EXPECT_FALSE(profile->_newPoster);
    for (int i = 0; i < 250; ++i) EXPECT_EQ(profile->GetItemUnlockData(i), before[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(profile->GetChallenge_4_Progress(3), 1) << "the challenge is still the level's";
}

TEST_F(SessionCollectibles, APosterFoundAgainOnARecordedLevelPaysNothing) {
    // The challenge is recorded before the level is loaded, so finding the poster counts as a
    // repeat. The panel still opens, but there is neither cash nor a banner.
    profile->UnlockChallenge4(3, 1);
    load("3", 3, Difficulty::Hard, 2);
    ui->CompletePostersChallenge();
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(e.logSink->contains("Posters challenge was already completed"));
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 0);
    EXPECT_EQ(popups(), 0);
}

TEST_F(SessionCollectibles, TheSnowballRecordsThreeAndSixMetresAndSaysRollingAtMostOnceASecond) {
    load("winter_2", 121, Difficulty::Normal, 1);
    // The sizes run from 2.5 to 2.89, all below the first mark, and no time passes between them.
    // Forty reports must therefore give one log line and no progress.
    for (int i = 0; i < 40; ++i) ui->SetSnowballSize(2.5f + 0.01f * static_cast<float>(i));
    EXPECT_EQ(e.logSink->count("Rolling"), 1u) << "one line for the reports of one moment";
    EXPECT_EQ(profile->GetChallenge_2_Progress(121), 0);
    ui->SetSnowballSize(3.01f);
    EXPECT_EQ(profile->GetChallenge_2_Progress(121), 1);
    EXPECT_TRUE(e.logSink->contains("Ball size reached 3m"));
    ui->SetSnowballSize(3.5f);
    EXPECT_EQ(popups(), 1) << "3 m is recorded once";
    // Passing the second mark raises the progress from 1 to 2 and adds one more banner to the one
    // from 3 m.
    ui->SetSnowballSize(6.2f);
    EXPECT_EQ(profile->GetChallenge_2_Progress(121), 2);
    EXPECT_EQ(popups(), 2);
    EXPECT_FLOAT_EQ(ui->challenges().snowballSize(), 6.2f);
    EXPECT_FLOAT_EQ(ui->challenges().cashEarned(), 0) << "no cash";
    // The reports at 3.01, 3.5 and 6.2 came in the same moment as the first and added no line.
    // After 1.1 s the one-second limit has passed, so the next report is logged again.
    run(1.1);
    ui->SetSnowballSize(6.3f);
    EXPECT_EQ(e.logSink->count("Rolling"), 2u);
}

TEST_F(SessionCollectibles, TwoNutcrackersCompleteTheWinterChallengeAndTheThirdDoesNothing) {
    load("winter_2", 121, Difficulty::Normal, 1);
    ui->CompleteNutcrackersChallenge();
    // One nutcracker alone records nothing; the progress moves at the second.
    EXPECT_EQ(profile->GetChallenge_3_Progress(121), 0);
    ui->CompleteNutcrackersChallenge();
    EXPECT_EQ(profile->GetChallenge_3_Progress(121), 1);
    EXPECT_TRUE(e.logSink->contains("Nutcrackers completed!"));
    ui->CompleteNutcrackersChallenge();
    // The third call neither raises the count nor writes a log line, so both stop at 2.
    EXPECT_EQ(ui->flow().nutcrackersCracked(), 2);
    EXPECT_EQ(e.logSink->count("Nutcrackers cracked +1"), 2u);
}

TEST_F(SessionCollectibles, NutcrackersOutsideWinterLevelsAreIgnored) {
    load("3", 3, Difficulty::Normal, 1);
    ui->CompleteNutcrackersChallenge();
    ui->CompleteNutcrackersChallenge();
    EXPECT_EQ(ui->flow().nutcrackersCracked(), 0);
    EXPECT_EQ(profile->GetChallenge_3_Progress(3), 0);
}

TEST_F(SessionCollectibles, ARodeoFailureEndsTheLevelThreeSecondsLaterOnce) {
    load("3", 3, Difficulty::Normal, 1);
    GameObject& culprit = e->activeScene()->CreateObject("Cone");
    ui->FailRodeoMode(culprit);
    // A repeated report in the same moment must leave the outcome as it is for one failure: the
    // level ends at once and the summary follows on the first report's schedule.
    ui->FailRodeoMode(culprit);
    EXPECT_TRUE(ui->flow().ended());
    EXPECT_TRUE(ui->flow().rodeoFailed());
    EXPECT_TRUE(object("FailMessage").activeSelf());
    // The checks stand at 2.9 and 3.1 s, on either side of the three-second delay.
    run(2.9);
    EXPECT_FALSE(ui->flow().summaryDisplayed());
    run(0.2);
    EXPECT_TRUE(ui->flow().summaryDisplayed());
    EXPECT_FALSE(object("FailMessage").activeSelf()) << "the summary hides the failure banner";
}

TEST_F(SessionCollectibles, TheBowlingFinishTurnsTheForkliftOffAfterTwoSecondsAndEndsAfterThree) {
    load("3", 3, Difficulty::Normal, 6);
    ui->FinishBowlingMode();
    ui->FinishBowlingMode();
    // The runs add up to 1.9, 2.1, 2.95 and 3.05 s. The summary must still be missing after the
    // two-second step and just before three seconds, and be there right after.
    run(1.9);
    EXPECT_FALSE(ui->flow().summaryDisplayed());
    run(0.2);
    EXPECT_FALSE(ui->flow().summaryDisplayed());
    run(0.85);
    EXPECT_FALSE(ui->flow().summaryDisplayed());
    run(0.1);
    EXPECT_TRUE(ui->flow().summaryDisplayed());
}

TEST_F(SessionCollectibles, CrashesKeepTheirPenaltiesBesideTheCount) {
    load("3", 3, Difficulty::Normal, 1);
    GameObject& cone = e->activeScene()->CreateObject("Cone");
    // Two crashes against the same object both count, and their penalties add up to 7.5 apart from
    // the number of crashes.
    ui->TimePenaltyOnCollision(&cone, 5);
    ui->TimePenaltyOnCollision(&cone, 2.5f);
    EXPECT_FLOAT_EQ(ui->flow().crashes(), 2);
    EXPECT_FLOAT_EQ(ui->flow().timePenaltyTotal(), 7.5f);
    EXPECT_TRUE(object("CrashPenaltyMarker").activeSelf());
    run(1.0);
    // A penalty of 0 still restarts the marker. At the next check 2.0 s have passed since the
    // first crashes but 1.0 s since this one, and the marker is still up.
    ui->TimePenaltyOnCollision(&cone, 0);  // a new crash restarts the marker's time
    run(1.0);
    EXPECT_TRUE(object("CrashPenaltyMarker").activeSelf());
    // Now 1.3 s have passed since the last crash, so the marker's time ends between 1.0 and 1.3 s.
    run(0.3);
    EXPECT_FALSE(object("CrashPenaltyMarker").activeSelf()) << "the marker goes when its time is up";
}
