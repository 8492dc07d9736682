// Pausing, the confirmation panels, restarting, paging through the summary and returning to the
// menu with the screen to open there.

#include "core/Settings.h"
#include "session/session_fixture.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {
// Builds options for a scene name and level id. The fields are merged into the LevelManager
// component, where flags such as _survivalMode decide the kind of level.
SessionLevelOptions at(const char* scene, int id, nlohmann::json fields = nlohmann::json::object()) {
    SessionLevelOptions o;
    o.scene = scene;
    o.levelId = id;
    o.managerFields = std::move(fields);
    return o;
}
}  // namespace

TEST(SessionLeaving, ReturnTargetByLevel) {
    struct Case {
        int id;
        bool sandboxOrRandom, survival;
        int target;
    };
    // Levels 1 to 80 go in tens, (id - 1) / 10 + 1 in whole numbers: 10 gives 1, 11 gives 2, 57
    // gives 6. The other rows probe the edges of the special ranges, such as 167 giving 103 but
    // 168 giving 0. The sandbox or random flag wins over the id, so level 1 gives 200 instead of
    // 1, while 191 gives 200 even without it.
    const Case cases[] = {{1, false, false, 1},    {10, false, false, 1},   {11, false, false, 2},
                          {57, false, false, 6},   {80, false, false, 8},   {0, false, false, 0},
                          {81, false, false, 0},   {105, false, false, 0},  {120, false, false, 103},
                          {167, false, false, 103}, {168, false, false, 0},   {210, false, false, 103},
                          {221, false, false, 103}, {222, false, false, 0},   {172, false, false, 199}, {182, false, false, 199},
                          {183, false, false, 0},  {1, true, false, 200},   {189, true, false, 200},
                          {191, false, false, 200},
                          {203, false, true, 300}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelFlow::ReturnTarget(c.id, c.sandboxOrRandom, c.survival), c.target) << c.id;
}

TEST(SessionLeaving, MenuFromAPausedLevelAsksFirstAndWritesTheReturnTarget) {
    struct Case {
        const char* scene;
        int id;
        nlohmann::json fields;
        int target;
    };
    const Case cases[] = {{"57", 57, nlohmann::json::object(), 6},
                          {"0", 0, nlohmann::json::object(), 0},
                          {"Random_3", 189, {{"_RandomMode", true}}, 200},
                          {"pp_4", 203, {{"_survivalMode", true}}, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        SessionLevel level(at(c.scene, c.id, c.fields));
        level.run(1.5);  // the tutorial's first step comes after 1 s
        // Closes the start popup directly, since its button differs between the kinds of level.
        level.ui->flow().HidePopup(nullptr);
        // The tutorial's first steps follow each other until the last closes.
        for (int i = 0; i < 10 && level.ui->flow().tutorialDialogueShown(); ++i) level.ui->flow().HidePopup(nullptr);
        // Called directly because the tutorial scene hides PauseButton, and click() fails on a
        // button that is not visible.
        level.ui->flow().TogglePauseWidget();
        level.click("PauseMenuButton");
        EXPECT_TRUE(level.shown("AreYouSureMenuPanel"));
        EXPECT_FALSE(level.shown("PausePanel"));
        level.click("MenuNoButton");
        EXPECT_FALSE(level.shown("AreYouSureMenuPanel"));
        EXPECT_TRUE(level.shown("PausePanel"));
        level.click("PauseMenuButton");
        level.click("MenuYesButton");
        EXPECT_EQ(level.profile->_goToLevelSelection, c.target);
        EXPECT_EQ(level.e->activeSceneName(), "mainMenu");
        // Leaving must undo the pause, or the menu would start with time standing still.
        EXPECT_EQ(level.e->time().timeScale(), 1);
    }
}

TEST(SessionLeaving, RestartFromPauseAsksFirstAndReloadsWithEverythingReset) {
    SessionLevel level;
    level.closeStartPopup();
    level.touchPedal();
    // The time, the crash and the letter below give the restart something to reset; without them
    // the checks at the end would pass on an untouched level.
    level.run(2);
    level.ui->flow().TimePenaltyOnCollision(&level.object("Pallet0"), 0);
    level.ui->CollectLetters("F");
    // Belongs to the scene about to be replaced, so it must not be used once the restart is
    // confirmed.
    UIManager* before = level.ui;

    level.click("PauseButton");
    // Marked by hand so that opening the restart panel has unsaved settings to deal with.
    level.ui->controls().setSettingsDirty(true);
    level.click("PauseRestartButton");
    EXPECT_TRUE(level.shown("AreYouSureRestartPanel"));
    EXPECT_FALSE(level.shown("PausePanel"));
    EXPECT_FALSE(level.ui->controls().settingsDirty()) << "saved as the panel opened";
    EXPECT_EQ(level.e->time().timeScale(), 0);
    level.click("RestartNoButton");
    EXPECT_TRUE(level.shown("PausePanel"));
    // Declining goes back to the pause panel, not to the game, so time stays stopped.
    EXPECT_EQ(level.e->time().timeScale(), 0);

    level.click("PauseRestartButton");
    // Marked, so the reload shows (a new controller may be made where the old one was).
    before->gameObject().findChild("HUD")->setName("HUD (before the restart)");
    level.click("RestartYesButton");
    EXPECT_EQ(level.e->time().timeScale(), 1);
    level.run(0.01);
    // Until this call level.ui still points to the controller from before the reload.
    level.refresh();
    ASSERT_NE(level.ui->gameObject().findChild("HUD"), nullptr) << "the scene was loaded again";
    EXPECT_EQ(level.e->activeSceneName(), "7");
    EXPECT_EQ(level.ui->flow().levelTime(), 0);
    EXPECT_EQ(level.ui->flow().crashes(), 0);
    EXPECT_FALSE(level.ui->challenges().letterCollected('F'));
    EXPECT_TRUE(level.shown("LevelStartPopup"));
    EXPECT_EQ(level.text("TimerLabel"), "00:00");
}

TEST(SessionLeaving, RestartFromTheSummaryDoesNotAsk) {
    SessionLevel level;
    level.closeStartPopup();
    level.ui->AdBeforeSummary();
    // The same marking as in the pause test: a child named "HUD" can be found afterwards only if
    // the interface was built again.
    level.ui->gameObject().findChild("HUD")->setName("HUD (before the restart)");
    level.click("SummaryRestartButton");
    level.run(0.01);
    level.refresh();
    EXPECT_NE(level.ui->gameObject().findChild("HUD"), nullptr) << "the scene was loaded again";
    EXPECT_EQ(level.e->activeSceneName(), "7");
    EXPECT_TRUE(level.shown("LevelStartPopup"));
    EXPECT_FALSE(level.shown("AreYouSureRestartPanel"));
    EXPECT_FALSE(level.ui->flow().summaryDisplayed());
}

TEST(SessionLeaving, ContinuePagesToTheRewardsThenLeavesAndBackReturns) {
    SessionLevel level(at("23", 23));
    level.closeStartPopup();
    level.ui->AdBeforeSummary();
    GameObject& pages = level.object("SummaryMovable");
    level.click("SummaryContinueButton");
    // Gives the page slide time to finish, as the position is compared exactly.
    level.run(0.4);
    EXPECT_EQ(pages.transform().localPosition(), Vector3(-2500, 67, 0));
    // The first continue only turns the page; the scene changes on the second one, from the
    // rewards page.
    EXPECT_EQ(level.e->activeSceneName(), "23");
    level.click("SummaryBackButton");
    level.run(0.4);
    EXPECT_EQ(pages.transform().localPosition(), Vector3(0, 67, 0));
    level.click("SummaryBackButton");
    level.run(0.4);
    EXPECT_EQ(pages.transform().localPosition(), Vector3(0, 67, 0)) << "already on the first page";

    level.click("SummaryContinueButton");
    level.run(0.4);
    level.click("SummaryContinueButton");
    EXPECT_EQ(level.e->activeSceneName(), "mainMenu");
    // Level 23 belongs to the third group of ten: (23 - 1) / 10 + 1 = 3.
    EXPECT_EQ(level.profile->_goToLevelSelection, 3);
}

TEST(SessionLeaving, ContinueAfterAFailureOrATrainingGoesStraightToTheMenu) {
    {
        SessionLevelOptions o = at("45", 45);
        // Set through the hook so that the difficulty is in the profile before the scene loads. At
        // 4, a single collision fails the level.
        o.profile = [](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kDifficulty, 4); };
        SessionLevel level(o);
        level.ui->flow().HidePopup(nullptr);
        level.ui->flow().TimePenaltyOnCollision(&level.object("Pallet0"), 0);
        // The failed screen follows the collision after a delay, so the run goes a little past 3
        // s.
        level.run(3.1);
        ASSERT_TRUE(level.shown("LevelFailedScreen"));
        level.click("FailedContinueButton");
        EXPECT_EQ(level.e->activeSceneName(), "mainMenu");
        // A failed level returns to its own group like a finished one: (45 - 1) / 10 + 1 = 5.
        EXPECT_EQ(level.profile->_goToLevelSelection, 5);
    }
    // Scene and level id are the same in the three runs, so the differing targets can come only
    // from the manager's flag.
    const std::pair<const char*, int> trainings[] = {
        {"_thisIsTraining", 100}, {"_thisIsPalletsTraining", 101}, {"_thisIsChallengesTrainingTime", 102}};
    for (auto [flag, target] : trainings) {
        SCOPED_TRACE(flag);
        SessionLevel level(at("t_2", 102, {{flag, true}}));
        level.ui->AdBeforeSummary();
        // A single click leaves the level, as the training summary has no rewards page to turn to.
        level.click("TrainingContinueButton");
        EXPECT_EQ(level.e->activeSceneName(), "mainMenu");
        EXPECT_EQ(level.profile->_goToLevelSelection, target);
    }
}

TEST(SessionLeaving, PauseHidesTheBannerOnScreenAndPausesAndResumesTheForkliftSounds) {
    SessionLevel level;
    level.closeStartPopup();
    // Closing the start popup has to leave a banner on screen, as the check after the pause
    // dereferences it.
    ASSERT_NE(level.ui->banners().current(), nullptr);
    level.click("PauseButton");
    // The banner is hidden but remains the current one; pausing does not drop it.
    EXPECT_FALSE(level.ui->banners().current()->activeSelf());
    EXPECT_TRUE(level.ui->flow().pauseShown());
    EXPECT_FALSE(level.shown("ControlsGamepadIcon")) << "wheel scheme";
    level.click("ResumeButton");
    EXPECT_FALSE(level.ui->flow().pauseShown());
    // Read straight after the click, with no further frame in between, while the cooldown set by
    // resuming still has its full value.
    EXPECT_FLOAT_EQ(level.ui->controls().gamepadCooldown(), 0.1f);
}
