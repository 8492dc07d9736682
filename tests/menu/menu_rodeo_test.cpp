// The rodeo level screen of the real "mainMenu": the license level that opens it, the levels that
// open one by one, their stars, the how-to-unlock text, starting a level, the star totals.

#include <string>

#include "menu/MenuRodeo.h"
#include "menu_fixture.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Widget.h"

using namespace trovanix;
using trovanix::testing::MenuTest;

namespace {

// Widget path of level n's button. The tests press it and read its Open, Locked, Selected and
// Stars children by adding to this path.
std::string level(int n) { return "_RodeoScreen/Levels/RodeoLevel" + std::to_string(n); }

class RodeoMenuTest : public MenuTest {
protected:
    // The menu on the game-modes screen for a player with this experience (and pending experience).
    void enterWith(std::int32_t experience, float pending = 0) {
        // Both amounts go into the profile before the menu is entered. AddExperience adds to what
        // is already there, so a test that calls this twice has to bring the profile back to zero
        // in between.
        profile().AddExperience(experience);
        if (pending > 0) profile().SetRewardsToBeAdded(pending, 0, 0);
        enterMenu(0);
        press("_HomeScreen/Button_Play");
        // A failed ASSERT here leaves only this helper; the calling test still runs on.
        ASSERT_EQ(screen(), "_PlayScreen");
    }
    // Looked up afresh on each call, so a test that enters the menu several times keeps no
    // reference to an earlier scene's component.
    MenuRodeo& rodeo() { return *object("_RodeoScreen").GetComponent<MenuRodeo>(); }
    // A running total, so it means something only as a difference between two readings.
    std::size_t clicks() { return e->services().getOrCreate<UiSound>().history().countOf("click"); }
    // Counts the open levels, and checks for each that exactly one of Open and Locked is shown and
    // that levelOpen agrees with the widgets.
    int openLevels() {
        int n = 0;
        for (int i = 1; i <= MenuRodeo::kLevels; ++i) {
            const bool open = shown(level(i) + "/Open");
            EXPECT_NE(open, shown(level(i) + "/Locked")) << i;
            EXPECT_EQ(open, rodeo().levelOpen(i)) << i;
            n += open ? 1 : 0;
        }
        return n;
    }
};

}  // namespace

TEST_F(RodeoMenuTest, BelowLicenseLevelSevenTheScreenDoesNotOpenNorClick) {
    enterWith(52000, 499);  // 52499 with the pending experience
    // Read after enterWith, whose own press of Button_Play may already have clicked, so that only
    // the rodeo press is measured.
    const std::size_t before = clicks();
    press("GameModeScreens/_PlayScreen/_page1/Button_Rodeo");
    EXPECT_EQ(screen(), "_PlayScreen");
    EXPECT_EQ(clicks(), before);
}

TEST_F(RodeoMenuTest, TheLevelsOpenWithTheLicenseLevels) {
    // Rodeo level n opens at license level n + 6: license level 10 opens 10 - 6 = 4 levels.
    struct Row {
        std::int32_t experience;
        float pending;
        int open;
    } rows[] = {
        {52500, 0, 1},     // license level 7: the screen with level 1 only
        {52000, 500, 1},   // pending experience counts
        {127500, 0, 4},    // license level 10: levels 1 to 4
        {2127500, 0, 10},  // every level
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.experience + r.pending);
        enterWith(r.experience, r.pending);
        press("GameModeScreens/_PlayScreen/_page1/Button_Rodeo");
        ASSERT_EQ(screen(), "_RodeoScreen");
        EXPECT_EQ(openLevels(), r.open);
        EXPECT_EQ(rodeo().selectedLevel(), -1);
        EXPECT_FALSE(shown("_RodeoScreen/_rodeoStartButton"));
        EXPECT_FALSE(shown("_RodeoScreen/HowToUnlock"));
        // The rows share one profile, so both amounts are taken back to zero. Otherwise the second
        // row would start from 52500 + 52000 = 104500 experience and open more than its one level.
        profile().AddExperience(-profile().GetCurrentExperience());
        profile().SetRewardsToBeAdded(-profile().GetExperienceToBeAdded(), 0, 0);
    }
}

TEST_F(RodeoMenuTest, ALockedLevelSaysWhatOpensItAndStartsNothing) {
    bool loaded = false;
    e->registerSceneBuilder("r_5", [&](Scene& s) {
        loaded = true;
        s.CreateObject("Level");
    });
    enterWith(127500);  // levels 1 to 4 open
    press("GameModeScreens/_PlayScreen/_page1/Button_Rodeo");
    press(level(5));
    EXPECT_EQ(rodeo().selectedLevel(), 5);
    EXPECT_TRUE(shown(level(5) + "/Selected"));
    EXPECT_FALSE(shown("_RodeoScreen/_rodeoStartButton"));
    ASSERT_TRUE(shown("_RodeoScreen/HowToUnlock"));
    EXPECT_EQ(text("_RodeoScreen/HowToUnlock"), "Reach license level 11 to unlock");
    // Pressing it again, or starting by any other way, loads nothing.
    press(level(5));
    rodeo().StartRodeoLevel();
    // Gives a wrongly requested load time to happen; without it the checks below could pass too
    // early.
    run(0.1);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(e->activeSceneName(), "mainMenu");
    // The last level names license level 16.
    press(level(10));
    EXPECT_EQ(text("_RodeoScreen/HowToUnlock"), "Reach license level 16 to unlock");
}

TEST_F(RodeoMenuTest, AnOpenLevelIsSelectedThenStartedByTheStartButtonOrASecondPress) {
    for (const bool secondPress : {false, true}) {
        SCOPED_TRACE(secondPress ? "second press" : "start button");
        bool loaded = false;
        // Registered again in each pass, because the lambda refers to that pass's own `loaded`.
        e->registerSceneBuilder("r_3", [&](Scene& s) {
            loaded = true;
            s.CreateObject("Level");
        });
        enterWith(97500);  // license level 9: levels 1 to 3
        press("GameModeScreens/_PlayScreen/_page1/Button_Rodeo");
        // The locked level goes first so that the next press has a Selected mark and an unlock
        // text to clear.
        press(level(4));  // locked: its text shows
        press(level(3));
        EXPECT_EQ(rodeo().selectedLevel(), 3);
        EXPECT_TRUE(shown(level(3) + "/Selected"));
        EXPECT_FALSE(shown(level(4) + "/Selected"));
        EXPECT_FALSE(shown("_RodeoScreen/HowToUnlock"));
        ASSERT_TRUE(shown("_RodeoScreen/_rodeoStartButton"));
        press(secondPress ? level(3) : "_RodeoScreen/_rodeoStartButton");
        run(0.1);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(e->activeSceneName(), "r_3");
        // Rodeo levels have the ids 172 to 181, so level 3 is 171 + 3 = 174.
        EXPECT_EQ(profile().LevelId(), 174);
        // Without this the second pass would have 195000 experience, level 4 would be open and its
        // press would no longer show the unlock text.
        profile().AddExperience(-profile().GetCurrentExperience());
    }
}

TEST_F(RodeoMenuTest, ALevelWhoseSceneCannotBeLoadedBringsTheRodeoScreenBack) {
    // The builder throws when the scene is built, so the failure comes only after the start button
    // has already brought up the loading screen.
    e->registerSceneBuilder("r_2", [](Scene&) { throw SceneLoadError("r_2: a scene that cannot be built"); });
    enterWith(97500);
    press("GameModeScreens/_PlayScreen/_page1/Button_Rodeo");
    press(level(2));
    press("_RodeoScreen/_rodeoStartButton");
    EXPECT_EQ(screen(), "_LoadingScreen");
    run(0.1);
    EXPECT_EQ(e->activeSceneName(), "mainMenu");
    EXPECT_EQ(screen(), "_RodeoScreen");
    EXPECT_GE(logged("The level \"r_2\" could not be loaded"), 1u);
}

TEST_F(RodeoMenuTest, StarsOfEachLevelAndTheTotals) {
    profile().ChangeLevelProgress(172, 3);
    profile().ChangeLevelProgress(173, 1);
    profile().ChangeLevelProgress(181, 2);  // a locked level still shows its stars
    enterWith(52500);
    // The totals are read before the rodeo screen is opened, so entering the menu must already
    // have filled them: 3 + 1 + 2 = 6 of 10 * 3 stars, and 6 / 30 = 0.2 on the bar.
    EXPECT_EQ(text("_RodeoScreen/RodeoStars"), "6/30");
    EXPECT_FLOAT_EQ(object("_RodeoScreen/RodeoStarsBar").GetComponent<ProgressBar>()->value(), 0.2f);
    press("GameModeScreens/_PlayScreen/_page1/Button_Rodeo");
    // An earned star is told by its colour, not by being shown, so this compares each of the three
    // with the screen's own earned colour.
    auto earned = [&](int n) {
        int stars = 0;
        for (int i = 1; i <= 3; ++i)
            stars += object(level(n) + "/Stars/Star" + std::to_string(i)).GetComponent<Widget>()->color ==
                             rodeo()._starEarnedColor
                         ? 1
                         : 0;
        return stars;
    };
    EXPECT_EQ(earned(1), 3);
    EXPECT_EQ(earned(2), 1);
    EXPECT_EQ(earned(3), 0);
    EXPECT_EQ(earned(10), 2);
    EXPECT_EQ(rodeo().GetCurrentTotalRodeoStars(), 6);
}

TEST_F(RodeoMenuTest, BackFromARodeoLevelTheScreenOpensAndItsHelpToggles) {
    profile().AddExperience(72500);
    // Unlike the 0 that enterWith passes, this value opens the menu directly on the rodeo screen,
    // with no button pressed.
    enterMenu(199);
    EXPECT_EQ(screen(), "_RodeoScreen");
    EXPECT_EQ(openLevels(), 2);
    press("_RodeoScreen/Button_RodeoHelp");
    EXPECT_TRUE(shown("_rodeoHelpPopup"));
    press("_rodeoHelpPopup/Button_Close");
    EXPECT_FALSE(shown("_rodeoHelpPopup"));
    press("_RodeoScreen/Button_BackToPlayScreen");
    EXPECT_EQ(screen(), "_PlayScreen");
}
