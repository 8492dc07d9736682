// The reward box of the in-level interface: offered by a first three-star summary, opened and
// collected through its buttons, paying what the seeded draw gives.

#include <gtest/gtest.h>

#include "core/TextFormat.h"
#include "garage/RewardBoxPanel.h"
#include "session/scoring_fixture.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Every lookup goes by object name. shown() asks activeInHierarchy, so a button counts as shown
// only while its parents are active too.
class RewardBoxTest : public ScoringLevelTest {
protected:
    RewardBoxPanel& panel() { return *object("RewardBoxPanel").GetComponent<RewardBoxPanel>(); }
    bool shown(const std::string& name) { return object(name).activeInHierarchy(); }
    void click(const std::string& name) { object(name).GetComponent<Button>()->Click(); }
};

}  // namespace

TEST_F(RewardBoxTest, AFirstThreeStarSummaryOffersTheBoxAndCollectingBringsTheContinueButtonBack) {
    load("3", 3, Difficulty::Normal, 2);
    EXPECT_FALSE(shown("BoxCollectPanel"));
    deliver(2);
    ASSERT_TRUE(finishLevel());
    ASSERT_EQ(profile->GetLevelProgress(3), 3);
    EXPECT_TRUE(shown("BoxCollectPanel"));
    EXPECT_TRUE(shown("BoxCollectButton"));
    // Half a second lets the button reach its resting place before its position is compared.
    e->Advance(0.5);
    EXPECT_EQ(object("BoxCollectButton").transform().localPosition(), Vector3(0, -400, 0));

    // Both values are taken before the click because the click itself pays out: the checks below
    // run without advancing time. The table is a copy, so it keeps the old states.
    const float pendingCash = profile->GetCashToBeAdded();
    const auto unlockedBefore = profile->profile.playerUnlockDataTable;
    click("BoxCollectButton");
    ASSERT_NE(panel().lastReward(), nullptr);
    const RandomReward reward = *panel().lastReward();
    EXPECT_TRUE(shown("RandomRewardPanel"));
    // The draw may give cash or an item, so each outcome has its own checks. An unlock must go
    // from 0 to 1, which means the box picked something still locked.
    if (reward.kind == RandomReward::Kind::Cash) {
        EXPECT_FLOAT_EQ(profile->GetCashToBeAdded(), pendingCash + static_cast<float>(reward.cash));
        EXPECT_TRUE(object("CashImages").children()[static_cast<std::size_t>(reward.image)]->activeSelf());
    } else {
        EXPECT_EQ(unlockedBefore[static_cast<std::size_t>(reward.unlockIndex)], 0);
        EXPECT_EQ(profile->GetItemUnlockData(reward.unlockIndex), 1);
        EXPECT_EQ(profile->_newItemID, reward.unlockIndex);
    }

    click("RandomRewardCollectButton");
    e->Advance(0.6);
    EXPECT_FALSE(shown("BoxCollectPanel"));
    EXPECT_TRUE(shown("SummaryContinueButton"));
    EXPECT_EQ(object("SummaryContinueButton").transform().localPosition(), Vector3(0, -365, 0));
}

TEST_F(RewardBoxTest, CashWonIsAddedToTheSummarysCashOnItsLabel) {
    load("3", 3, Difficulty::Normal, 2);
    // Everything unlocked: the box can only pay cash.
    for (int i = 0; i < 250; ++i) profile->ChangeUnlockData(i, 2);
    deliver(2);
    ASSERT_TRUE(finishLevel());
    // Read before the click, so the expected label is this figure plus the prize: 300 earned and
    // 200 won must read "$500".
    const float summaryCash = ui->summaries().figures().cash;
    click("BoxCollectButton");
    const RandomReward reward = *panel().lastReward();
    ASSERT_EQ(reward.kind, RandomReward::Kind::Cash);
    EXPECT_EQ(text("SummaryCashEarned"), "$" + formatN0(static_cast<double>(summaryCash + static_cast<float>(reward.cash))));
    EXPECT_EQ(object("RandomRewardCollectButton").children().front()->GetComponent<Label>()->text, "Cash reward");
    EXPECT_TRUE(e.logSink->contains("Random Unlock Item"));
}

TEST_F(RewardBoxTest, AThreeStarReplayOffersNoSecondBox) {
    load("3", 3, Difficulty::Normal, 2);
    // Progress is raised to three stars after loading but before finishing, so this finish is no
    // longer the first with three stars.
    profile->ChangeLevelProgress(3, 3);
    deliver(2);
    ASSERT_TRUE(finishLevel());
    EXPECT_FALSE(shown("BoxCollectPanel"));
}
