// The currency and experience bars: license levels, the display at start, level-ups, and the
// crediting of the rewards a level left pending.

#include <algorithm>
#include <limits>
#include <vector>

#include "menu_fixture.h"
#include "platform/ui/Localization.h"
#include "profile/save/SaveRecord.h"

using namespace trovanix;
using trovanix::testing::MenuTest;
using trovanix::testing::TestEngine;

// Pins down how experience maps to license levels and how the menu's bars show and credit what the
// profile holds. The display tests drive the real menu scene: they set profile values, load the
// menu, advance time in 0.02 s steps and read labels, sounds and positions back. Pending rewards
// are amounts set aside in the preference store; a menu entered at a warehouse page credits them
// to the profile after a delay, while the home screen leaves them waiting. The restart tests open
// a second engine on the first one's data folder, so the first must quit before the next one
// loads.
TEST(LicenseLevels, TwentyFiveThresholdsAndTheirSpans) {
    struct Row {
        std::int64_t experience;
        int level;
    };
    // The rows sit on both sides of a threshold: 2499 is still level 1 and 2500 is already level
    // 2, so a threshold belongs to the level it opens. Negative experience reads as level 1, and
    // anything past the last threshold stays at 25.
    for (const Row r : {Row{0, 1}, {2499, 1}, {2500, 2}, {7499, 2}, {7500, 3}, {2127499, 24}, {2127500, 25},
                        {100000000, 25}, {-5, 1}})
        EXPECT_EQ(LicenseLevelOf(r.experience), r.level) << r.experience;
    EXPECT_EQ(LicenseLevelBase(1), 0);
    EXPECT_EQ(LicenseLevelTop(1), 2500);
    EXPECT_EQ(LicenseLevelTop(24), 2127500);
    // The last level has no next threshold: it shows level 24's span.
    EXPECT_EQ(LicenseLevelBase(25), 1872500);
    EXPECT_EQ(LicenseLevelTop(25), 2127500);
}

TEST_F(MenuTest, TheBarsShowTheProfileAtStart) {
    struct Row {
        std::int32_t experience;
        const char* level;
        const char* counter;
        float bar;
    };
    // The counter is relative to the level's base: 2500 experience is level 2 with 0 of its 5000
    // (7500 - 2500). At 3000000 the counter stops at the full span, 2127500 - 1872500 = 255000,
    // instead of running past it.
    const Row rows[] = {{0, "1", "0/2500", 0}, {2500, "2", "0/5000", 0}, {3000000, "25", "255000/255000", 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.experience);
        profile().profile.playerExperience = r.experience;
        // The profile field is assigned directly, so the previous experience has to be brought
        // level with it; otherwise the bars would see a gain to animate from the old value.
        profile().SetPreviousExperienceAfterUpdate();
        profile().profile.playerCash = 1234567;
        enterMenu(0);
        run(0.8);
        EXPECT_EQ(text("Bars/_experienceScreen/_levelLabel"), r.level);
        EXPECT_EQ(text("Bars/_experienceScreen/_licenseLevelProgressBarLabel"), r.counter);
        EXPECT_FLOAT_EQ(menu->bars()._licenseLevelProgressBar->value(), r.bar);
        EXPECT_EQ(text("Bars/_currencyScreen/_moneyCountLabel"), "1,234,567");
        EXPECT_EQ(text("Bars/_experienceScreen/_licenseLevelNameLabel"),
                  Localization::of(*e).Get(std::string("License_level_") + r.level));
        // Both turbo flags made the first display jump, without the counting sound.
        EXPECT_FALSE(menu->bars().turboUpdatingExperience);
        EXPECT_FALSE(menu->bars().turboUpdatingMoney);
        EXPECT_FALSE(object("CountingSound").GetComponent<AudioSource>()->isPlaying());
        // A sound that started and ended within the 0.8 s would pass the isPlaying check; the
        // history total catches it.
        EXPECT_EQ(object("CountingSound").GetComponent<AudioSource>()->history().total(), 0u);
    }
}

TEST_F(MenuTest, TwoLevelUpsFillTheBarTwiceAndPlayTheEffectTwice) {
    profile().profile.playerExperience = 7000;
    profile().SetPreviousExperienceAfterUpdate();
    enterMenu(0);
    run(0.2);
    // 7000 lies in level 2, which starts at 2500: 4500 of 5000.
    ASSERT_EQ(text("Bars/_experienceScreen/_licenseLevelProgressBarLabel"), "4500/5000");
    profile().AddExperience(9000);  // 16000: level 4
    menu->bars().UpdateExperienceCashAndLetters();
    std::vector<std::string> counters;
    bool effectShown = false;
    // 250 steps of 0.02 s give the animation 5 s. The label is sampled after each step because the
    // full-bar counters are passing values that a single check at the end would miss.
    for (int frame = 0; frame < 250; ++frame) {
        e->Step(0.02);
        const std::string c = text("Bars/_experienceScreen/_licenseLevelProgressBarLabel");
        if (counters.empty() || counters.back() != c) counters.push_back(c);
        effectShown = effectShown || shown("Bars/_experienceScreen/_gainLevelFX");
    }
    auto seen = [&](const char* c) { return std::find(counters.begin(), counters.end(), c) != counters.end(); };
    EXPECT_TRUE(seen("5000/5000"));
    EXPECT_TRUE(seen("7500/7500"));
    EXPECT_EQ(counters.back(), "1000/10000");
    // The order check relies on the two seen() checks above: were "7500/7500" missing, find would
    // return end() and this comparison could still pass.
    EXPECT_LT(std::find(counters.begin(), counters.end(), "5000/5000"),
              std::find(counters.begin(), counters.end(), "7500/7500"));
    EXPECT_EQ(text("Bars/_experienceScreen/_levelLabel"), "4");
    EXPECT_EQ(menu->bars().levelUpsShown(), 2);
    EXPECT_TRUE(effectShown);
    EXPECT_FALSE(shown("Bars/_experienceScreen/_gainLevelFX"));
    EXPECT_EQ(object("Bars/_experienceScreen/_levelLabel").transform().localScale(), Vector3::one());
    // 16000 is 1000 into level 4, which starts at 15000 and spans 10000, hence 0.1.
    EXPECT_NEAR(menu->bars()._licenseLevelProgressBar->value(), 0.1f, 1e-3f);
    EXPECT_EQ(profile().GetPreviousExperience(), 16000);
}

TEST_F(MenuTest, PendingRewardsSlideTheBarsInAndAreCreditedOnce) {
    // The arguments are experience, cash, letters, in that order. The fraction in 1234.9 shows
    // that crediting truncates to 1234 and does not round to 1235.
    profile().SetRewardsToBeAdded(500, 1234.9f, 3);
    // Return target 2 opens the warehouse page with index 1; target 0 would open the home screen,
    // where nothing is credited.
    enterMenu(2);
    EXPECT_EQ(screen(), "_warehouseScreens[1]");
    EXPECT_FALSE(shown("_HomeScreen/_WhatsNewSection"));  // hidden while the bars slide in over the screen
    run(0.4);
    EXPECT_FALSE(shown("Bars/_currencyScreen"));
    run(0.2);  // after 0.5 s the bars come in from above
    EXPECT_TRUE(shown("Bars/_currencyScreen"));
    EXPECT_GT(object("Bars/_currencyScreen").transform().localPosition().y, 0);
    // The bars are already moving but the cash is untouched: crediting waits until 1 s after they
    // appear, about 1.5 s into the menu.
    EXPECT_EQ(profile().GetCurrentCash(), 0);
    run(1.2);  // 1 s later: credited, truncated
    EXPECT_EQ(profile().GetCurrentCash(), 1234);
    EXPECT_EQ(profile().GetCurrentExperience(), 500);
    EXPECT_EQ(profile().GetCurrentLetters(), 3);
    EXPECT_EQ(profile().GetCashToBeAdded(), 0);
    // The stored key must go together with the credit, or the next start would load the amount and
    // pay it again.
    EXPECT_FALSE(e->prefs().HasKey(PlayerDataManager::KEY_PENDING_CASH));
    EXPECT_EQ(object("Bars/_currencyScreen").transform().localPosition(), Vector3{});
    // The profile gets the whole amount at once, while the labels count up to it, so they need
    // this extra time.
    run(1.0);
    EXPECT_EQ(text("Bars/_currencyScreen/_moneyCountLabel"), "1,234");
    EXPECT_EQ(text("Bars/_experienceScreen/_licenseLevelProgressBarLabel"), "500/2500");
    EXPECT_GT(object("CountingSound").GetComponent<AudioSource>()->history().total(), 0u);
    run(2.5);  // 4 s after sliding in they leave again
    EXPECT_FALSE(shown("Bars/_currencyScreen"));
    EXPECT_FALSE(shown("_HomeScreen/_WhatsNewSection"));  // the news shows with the home screen only
    EXPECT_EQ(profile().GetCurrentCash(), 1234);
}

TEST_F(MenuTest, ReturningToTheHomeScreenLeavesPendingRewardsPending) {
    profile().SetRewardsToBeAdded(500, 100, 0);
    enterMenu(0);
    run(3);
    EXPECT_EQ(profile().GetCurrentCash(), 0);
    EXPECT_EQ(profile().GetCashToBeAdded(), 100);
    // On the home screen the bars stand at their resting place from the start, with no slide.
    EXPECT_EQ(object("Bars/_currencyScreen").transform().localPosition(), Vector3{});
}

TEST(PendingRewards, AGameClosedOnASummaryCreditsThemAtTheNextVisitToTheMenu) {
    TestEngine first;
    {
        PlayerDataManager& p = *PlayerDataManager::Instance(*first);
        p.SetRewardsToBeAdded(1000, 166.7f, 0);
        p.SaveUserData();
        first->Quit();  // closed from the summary: the menu never credited them
    }
    EngineOptions options;
    // Sharing the data folder makes the second engine a restart of the same installation.
    options.dataDir = first.dir.path() / "data";
    TestEngine second(options);
    PlayerDataManager& p = *PlayerDataManager::Instance(*second);
    EXPECT_FLOAT_EQ(p.GetExperienceToBeAdded(), 1000);
    EXPECT_FLOAT_EQ(p.GetCashToBeAdded(), 166.7f);
    // This test has no fixture, so it does what enterMenu does: mark the player as an existing one
    // and set a return target before the scene loads.
    p.RemoveJustCreatedSaveFlag();
    p._goToLevelSelection = 1;
    second->LoadScene("mainMenu");
    second->Advance(3, 0.02);
    EXPECT_EQ(p.GetCurrentCash(), 166);
    EXPECT_EQ(p.GetCurrentExperience(), 1000);
    EXPECT_EQ(p.GetCashToBeAdded(), 0);
}

TEST(PendingRewards, AmountsInTheStoreThatAreNotNumbersOrDoNotFitAreDroppedOnLoad) {
    TestEngine first;
    {
        // As a hand-edited preference file would hold them.
        PlayerDataManager& p = *PlayerDataManager::Instance(*first);
        p.SetRewardsToBeAdded(std::numeric_limits<float>::quiet_NaN(), 1e30f, 12);
        // The amounts reach the store without a SaveUserData call here, as the 12 letters read
        // back below show.
        first->Quit();
    }
    EngineOptions options;
    options.dataDir = first.dir.path() / "data";
    TestEngine second(options);
    PlayerDataManager& p = *PlayerDataManager::Instance(*second);
    EXPECT_EQ(p.GetExperienceToBeAdded(), 0);
    EXPECT_EQ(p.GetCashToBeAdded(), 0);
    // Amounts are judged one by one: the valid letters survive although the other two are dropped
    // to 0.
    EXPECT_EQ(p.GetLettersToBeAdded(), 12);
}

TEST(PendingRewards, CreditingStopsAtTheLimitsASaveKeepsAndLogsWhatIsDropped) {
    struct Row {
        std::int32_t cash, experience, letters;  // before
        float pendingCash, pendingExperience, pendingLetters;
        std::int32_t cashAfter, experienceAfter, lettersAfter;
        std::size_t drops;
    };
    const std::int32_t cap = kSaveValueCap, int32Max = std::numeric_limits<std::int32_t>::max();
    // Cash and experience stop at the save cap, letters at the int32 maximum, and a negative
    // amount stops at 0. In the second row, cap - 1000 + 5000 ends at cap and the letters at
    // int32Max, which makes two drops, while 5 + 100 fits. In the last row 1.9 credits 1, and the
    // lost fraction does not count as a drop.
    const Row rows[] = {
        {1968, 0, 0, 99000000, 2147483000.0f, 0, 99001968, cap, 0, 1},
        {cap - 1000, 5, int32Max - 10, 5000, 100, 1000, cap, 105, int32Max, 2},
        {50, 50, 0, -100, -20, 0, 0, 30, 0, 1},
        {10, 20, 30, 1.9f, 2, 3, 11, 22, 33, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pendingCash);
        TestEngine e;
        PlayerDataManager& p = *PlayerDataManager::Instance(*e);
        p.profile.playerCash = r.cash;
        p.profile.playerExperience = r.experience;
        p.profile.playerLetters = r.letters;
        // The row lists cash first, but the call takes experience first.
        p.SetRewardsToBeAdded(r.pendingExperience, r.pendingCash, r.pendingLetters);
        // Clearing the log here leaves just the lines written by the crediting to be counted.
        e.logSink->clear();
        p.CreditRewardsToBeAdded();
        EXPECT_EQ(p.GetCurrentCash(), r.cashAfter);
        EXPECT_EQ(p.GetCurrentExperience(), r.experienceAfter);
        EXPECT_EQ(p.GetCurrentLetters(), r.lettersAfter);
        const auto& lines = e.logSink->entries();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const LogEntry& l) {
                                    return l.level == LogLevel::Warning && l.text.starts_with("Pending reward '");
                                }),
                  static_cast<std::ptrdiff_t>(r.drops));
    }
}

// The case of a hand-edited store: the menu credits what fits, and the save it writes loads as valid.
TEST(PendingRewards, AHugePendingAmountInTheStoreNeitherWrapsNorNeedsARepairOnTheNextLoad) {
    TestEngine first;
    {
        PlayerDataManager& p = *PlayerDataManager::Instance(*first);
        p.AddCash(1968);
        // A float near 2^31 holds multiples of 128 only, so 2147483000 is stored as 2147483008,
        // the number the warning below quotes.
        p.SetRewardsToBeAdded(2147483000.0f, 99000000, 0);
        p.SaveUserData();
        first->Quit();
    }
    EngineOptions options;
    options.dataDir = first.dir.path() / "data";
    {
        // The inner scope destroys this engine before the third one opens the same folder.
        TestEngine second(options);
        PlayerDataManager& p = *PlayerDataManager::Instance(*second);
        p.RemoveJustCreatedSaveFlag();
        p._goToLevelSelection = 1;
        second->LoadScene("mainMenu");
        second->Advance(3, 0.02);
        // 1968 + 99000000 stays below the cap of 100000000, so the cash is credited in full
        // although the experience is cut.
        EXPECT_EQ(p.GetCurrentCash(), 99001968);
        EXPECT_EQ(p.GetCurrentExperience(), kSaveValueCap);
        EXPECT_TRUE(second.logSink->contains(LogLevel::Warning,
                                             "Pending reward 'pending_experience' of 2147483008 would take 0 to 2147483008, "
                                             "outside 0..100000000; credited 100000000, dropped 2047483008"));
        EXPECT_EQ(p.GetExperienceToBeAdded(), 0);
        second->Quit();
    }
    TestEngine third(options);
    EXPECT_EQ(PlayerDataManager::Instance(*third)->GetCurrentExperience(), kSaveValueCap);
    // A valid status shows that the capped values were written within the limits the loader
    // accepts, so it had nothing to repair.
    EXPECT_TRUE(third.logSink->contains(LogLevel::Info, "Loaded save status: Valid | Signed save valid."));
}
