/*
 * Checks the rules the profile manager applies when progress, currencies, achievements and markers
 * change. The fixture gives each of its tests a new engine with its own manager, and takes the
 * GameServices object from that engine so that the reports sent by the manager can be read back.
 * Some tests write to pdm.profile directly to reach states that would take many calls otherwise.
 * The level id depends on the loaded scenes, so its test builds an engine for each case instead.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "platform/services/GameServices.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {
struct ProfileTest : ::testing::Test {
    // Must stay the first member: the two references below are initialized from the engine and
    // point into it.
    TestEngine e;
    PlayerDataManager& pdm = *PlayerDataManager::Instance(*e);
    GameServices& services = e->services().getOrCreate<GameServices>();
};
}  // namespace

TEST_F(ProfileTest, RaiseOnlyLevelProgressLogsWhenKept) {
    pdm.ChangeLevelProgress(5, 3);
    pdm.ChangeLevelProgress(5, 2);
    EXPECT_EQ(pdm.GetLevelProgress(5), 3);
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "Will not update level progress since saved (3) is higher than 2"));
    pdm.ChangeLevelProgress(6, 2);
    // An equal value is not an improvement either, so it takes the same path and logs the same
    // message.
    pdm.ChangeLevelProgress(6, 2);
    EXPECT_EQ(pdm.GetLevelProgress(6), 2);
    EXPECT_TRUE(e.logSink->contains("Will not update level progress since saved (2) is higher than 2"));
    pdm.ChangeLevelLootPalletProgress(7, 1);
    pdm.ChangeLevelLootPalletProgress(7, 1);
    EXPECT_TRUE(e.logSink->contains("Will not update level loot pallet progress since saved (1) is higher than 1"));
    // Taken after the logging calls above, so any line added by the next four calls would show as
    // a difference.
    const auto lines = e.logSink->entries().size();
    pdm.UnlockChallenge2(5, 1);
    pdm.UnlockChallenge2(5, 0);
    pdm.ChangeUnlockData(9, 2);
    pdm.ChangeUnlockData(9, 1);
    EXPECT_EQ(e.logSink->entries().size(), lines);  // the other raise-only updates are silent
    EXPECT_EQ(pdm.GetChallenge_2_Progress(5), 1);
    EXPECT_EQ(pdm.GetItemUnlockData(9), 2);
}

TEST_F(ProfileTest, OutOfRangeIndicesAreIgnoredAndGettersHaveTheirDefaults) {
    pdm.ChangeLevelProgress(300, 3);
    pdm.ChangeLevelProgress(-1, 3);
    pdm.ChangePlayerSettings(static_cast<int>(settings::kCount), 1);  // one past the end
    pdm.ChangeCurrentCustomization(15, 4);
    // The out-of-range defaults differ between getters: 1 for loot pallets, 0 for level progress.
    EXPECT_EQ(pdm.GetLevelLootPalletProgress(300), 1);
    EXPECT_EQ(pdm.GetLevelProgress(300), 0);
    EXPECT_EQ(pdm.GetPlayerSettings(-5), 0);
    // This setting reads 1 on a new profile, unlike the 0 given for an invalid index.
    EXPECT_EQ(pdm.GetPlayerSettings(settings::kFrameRateLimit), 1);
}

TEST_F(ProfileTest, CurrenciesExperienceAndPendingRewards) {
    pdm.AddCash(300);
    // Spending more than there is stops at 0, so 300 - 500 does not leave -200.
    pdm.SubstractCash(500);
    EXPECT_EQ(pdm.GetCurrentCash(), 0);
    pdm.AddCash(50);
    // Adding has no such floor: 50 - 100 stays at -50.
    pdm.AddCash(-100);
    EXPECT_EQ(pdm.GetCurrentCash(), -50);
    pdm.AddExperience(100);
    pdm.AddExperience(100);
    EXPECT_EQ(pdm.GetCurrentExperience(), 200);
    // The previous value is the total before the latest addition: 0, then 100, then 200.
    EXPECT_EQ(pdm.GetPreviousExperience(), 100);
    pdm.SetRewardsToBeAdded(10, 20, 1);
    // Repeated calls add up rather than replace, and the arguments are experience, cash and
    // letters: twice 10, 20 and 1 gives 20, 40 and 2.
    pdm.SetRewardsToBeAdded(10, 20, 1);
    EXPECT_FLOAT_EQ(pdm.GetExperienceToBeAdded(), 20);
    EXPECT_FLOAT_EQ(pdm.GetCashToBeAdded(), 40);
    EXPECT_FLOAT_EQ(pdm.GetLettersToBeAdded(), 2);
    pdm.ResetRewardsToBeAdded();
    EXPECT_FLOAT_EQ(pdm.GetCashToBeAdded(), 0);
    // Overflow wraps like the stored int32 rather than being undefined.
    pdm.profile.playerCash = INT32_MAX;
    pdm.AddCash(1);
    EXPECT_EQ(pdm.GetCurrentCash(), INT32_MIN);
    pdm.profile.playerLetters = 5;
    // Wrapped to 32 bits, 5 - INT32_MIN is -2147483643, which the floor then turns into 0.
    pdm.SubstractLetters(INT32_MIN);
    EXPECT_EQ(pdm.GetCurrentLetters(), 0);
}

TEST_F(ProfileTest, AchievementsAndLeaderboardNeedSignIn) {
    // While signed out the unlock is not even recorded in the profile, so the same achievement can
    // still be unlocked and reported after signing in.
    pdm.UnlockAchievement(3);
    EXPECT_EQ(pdm.profile.achievementsSaveDataTable[3], 0);
    EXPECT_TRUE(services.achievementReports().empty());
    pdm.profile._totalPalletsDelivered = 100;
    pdm.PalletsDeliveredIcrement(7);
    // The pallet total, in contrast, grows while signed out; only the report is left out.
    EXPECT_EQ(pdm.profile._totalPalletsDelivered, 107);
    EXPECT_TRUE(services.scoreReports().empty());

    services.setSignedIn(true);
    pdm.UnlockAchievement(3);
    pdm.UnlockAchievement(12);
    // An index without an identifier is kept in the profile and not reported.
    pdm.UnlockAchievement(13);
    // Three unlocks but two reports, since index 13 has no identifier to send.
    ASSERT_EQ(services.achievementReports().size(), 2u);
    EXPECT_EQ(services.achievementReports()[0].id, pdm.ids().achievement_great_joeys_finest);
    EXPECT_FALSE(pdm.ids().achievement_great_joeys_finest.empty());
    EXPECT_EQ(services.achievementReports()[0].progress, 100.0);
    // The pallet-pressure three stars have their own identifier.
    EXPECT_EQ(services.achievementReports()[1].id, pdm.ids().achievement_pallet_pressure_master);
    EXPECT_FALSE(pdm.ids().achievement_pallet_pressure_master.empty());
    EXPECT_EQ(pdm.profile.achievementsSaveDataTable[12], 1);
    EXPECT_EQ(pdm.profile.achievementsSaveDataTable[13], 1);
    pdm.PalletsDeliveredIcrement(7);
    ASSERT_EQ(services.scoreReports().size(), 1u);
    // The score is the whole total, 107 + 7, not the increment, so deliveries made while signed
    // out are included in the next report.
    EXPECT_EQ(services.scoreReports()[0].score, 114);
    EXPECT_EQ(services.scoreReports()[0].leaderboard, pdm.ids().leaderboard_pallets_delivered_leaderboard);
}

TEST_F(ProfileTest, MarkersAndReloadEvent) {
    pdm.SetNewItems(true, false, true, false, 42);
    // Only two of the four arguments are true but three flags are set, so flags and arguments do
    // not pair off one to one.
    EXPECT_TRUE(pdm._newItems && pdm._newForklifts && pdm._newDrivers && !pdm._newPaints);
    EXPECT_EQ(pdm._newItemID, 42);
    pdm.ResetNewItems();
    EXPECT_FALSE(pdm._newItems || pdm._newForklifts || pdm._newDrivers);
    int raised = 0;
    int token = pdm.OnPlayerDataReloaded.subscribe([&] { ++raised; });
    // Set behind the manager's back, as a reload would do; the notification then brings the
    // previous experience to the same 70, so no gain shows.
    pdm.profile.playerExperience = 70;
    pdm.NotifyPlayerDataReloaded();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(pdm.GetPreviousExperience(), 70);
    pdm.OnPlayerDataReloaded.unsubscribe(token);
    pdm.NotifyPlayerDataReloaded();
    EXPECT_EQ(raised, 1);
}

TEST(ProfileLevelId, FromTheSceneNames) {
    struct Case { const char* first; const char* active; int id; };
    // Plain numbers are their own id and start is 0. The others add an offset to their number:
    // winter_3 is 120 + 3, easter_2 is 132 + 2 and xxx_11 is 210 + 11.
    for (auto c : {Case{"start", "start", 0}, Case{"12", "12", 12}, Case{"winter_3", "winter_3", 123},
                   Case{"easter_2", "easter_2", 134}, Case{"xxx_11", "xxx_11", 221}, Case{"12", "winter_2", 122}}) {
        TestEngine e;
        e->CreateScene(c.first);
        // Only the last case, with two different names, goes through here. The builders are empty
        // because just the scene names matter.
        if (std::string(c.active) != c.first) {
            e->registerSceneBuilder(c.active, [](Scene&) {});
            e->LoadScene(c.active, LoadSceneMode::Single);
            // A replacing load makes the new scene both first and active; load the first again beside it.
            e->registerSceneBuilder(c.first, [](Scene&) {});
            // An additive load leaves winter_2 active, so the expected id is 122 and not 12.
            e->LoadScene(c.first, LoadSceneMode::Additive);
        }
        auto* pdm = PlayerDataManager::Instance(*e);
        if (std::string(c.active) == c.first) EXPECT_EQ(pdm->LevelId(), c.id) << c.first;
        else EXPECT_EQ(pdm->LevelId(), 122) << "winter active scene wins";
    }
}
