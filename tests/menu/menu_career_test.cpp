// The career screens pressed through the real buttons of "mainMenu": warehouse and level locks,
// every way to start a level (a second tap, the difficulty arrows, the start button), the level
// panel and the difficulty bar.

#include <string>
#include <vector>

#include "menu/MenuButtons.h"
#include "platform/scene/SceneFile.h"
#include "menu_fixture.h"

using namespace trovanix;
using trovanix::testing::MenuTest;

namespace {

const std::string kOverview = "CareerScreens/_CareerScreen/";
const std::string kPanel = "CareerScreens/_levelPanel/";
const std::string kStart = "CareerScreens/_careerStartPanel/";

class CareerTest : public MenuTest {
protected:
    std::vector<std::string> loads;  // level scenes the menu loaded

    void SetUp() override {
        for (const char* scene : {"1", "2", "11", "12"})
            e->registerSceneBuilder(scene, [this, scene](Scene& s) {
                loads.push_back(scene);
                s.CreateObject("Level");
            });
    }
    void openWarehouse0() {
        enterMenu(0);
        press("_HomeScreen/Button_Career");
        press(kOverview + "Warehouses/0");  // selected by default: the second tap opens its page
        ASSERT_EQ(screen(), "_warehouseScreens[0]");
    }
    std::string level(int id) { return "CareerScreens/Warehouse" + std::to_string((id - 1) / 10 + 1) + "/Levels/" + std::to_string(id); }
    bool startPanel() { return shown("CareerScreens/_careerStartPanel"); }
    std::string why() { return shown(kPanel + "LockedReason") ? text(kPanel + "LockedReason") : std::string(); }
    // Presses the start button even while it is hidden, as a stale or scripted press would.
    void clickStartButton() { object(kStart + "_levelStartButton").GetComponent<Button>()->Click(); }
};

}  // namespace

TEST_F(CareerTest, AFreshProfileShowsItsLocksStarsAndPercentages) {
    openWarehouse0();
    press("CareerScreens/Warehouse1/Button_BackToCareerScreen");
    EXPECT_EQ(text(kOverview + "CareerStars"), "0/240");
    for (int w = 0; w < 8; ++w) {
        GameObject& b = object(kOverview + "Warehouses/" + std::to_string(w));
        EXPECT_EQ(IsOpenButton(&b), w == 0) << w;
        EXPECT_EQ(text(kOverview + "Warehouses/" + std::to_string(w) + "/Progress"), "0%") << w;
    }
    for (int id = 1; id <= 80; ++id) EXPECT_EQ(IsOpenButton(&object(level(id))), (id - 1) % 10 == 0) << id;
    EXPECT_EQ(text(kOverview + "WarehouseLabels/Stars"), "0/30");
}

TEST_F(CareerTest, StarsOpenWarehousesAndLevelsAndTheSummaryCountsChallenges) {
    PlayerDataManager& p = profile();
    for (int id = 1; id <= 4; ++id) p.ChangeLevelProgress(id, 3);  // 12 stars
    p.ChangeLevelProgress(5, 4);                                    // 15: warehouse 1 opens
    for (auto [table, value] : {std::pair{1, 2}, {2, 2}, {3, 1}, {4, 1}}) {
        IntTable& t = table == 1 ? p.profile.challenges_1_SaveDataTable : table == 2 ? p.profile.challenges_2_SaveDataTable
                      : table == 3 ? p.profile.challenges_3_SaveDataTable : p.profile.challenges_4_SaveDataTable;
        t[5] = value;
    }
    enterMenu(0);
    press("_HomeScreen/Button_Career");
    EXPECT_EQ(text(kOverview + "CareerStars"), "15/240");
    // Level 5 at 4 with every challenge: 10 points; levels 1..4 three each: 22 of 100.
    EXPECT_EQ(text(kOverview + "Warehouses/0/Progress"), "22%");
    EXPECT_EQ(text(kOverview + "WarehouseLabels/Stars"), "15/30");
    EXPECT_EQ(text(kOverview + "WarehouseLabels/Easy"), "1/10");
    EXPECT_EQ(text(kOverview + "WarehouseLabels/Normal"), "3/30");
    EXPECT_EQ(text(kOverview + "WarehouseLabels/Hard"), "2/20");
    EXPECT_EQ(text(kOverview + "WarehouseLabels/Extreme"), "1/10");
    EXPECT_TRUE(IsOpenButton(&object(kOverview + "Warehouses/1")));
    EXPECT_FALSE(IsOpenButton(&object(kOverview + "Warehouses/2")));
    EXPECT_TRUE(IsOpenButton(&object(level(6))));
    EXPECT_FALSE(IsOpenButton(&object(level(7))));
    auto* five = object(level(5)).GetComponent<mainMenuButton>();
    EXPECT_EQ(five->earnedStars(), 3);
    EXPECT_TRUE(object(level(5) + "/FullyCompleted").activeSelf());
    EXPECT_FALSE(object(level(4) + "/FullyCompleted").activeSelf());
    // Stars earned, still to earn and not open yet look different: gold coins, grey coins, locks.
    auto stars = [&](int id) {
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i)
            names.push_back(object(level(id) + "/Stars/" + std::to_string(i)).GetComponent<Sprite>()->spriteName);
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(stars(5), (Names{"coin_gold", "coin_gold", "coin_gold"}));
    EXPECT_EQ(stars(6), (Names{"coin_grey", "coin_grey", "coin_grey"}));  // open, not played yet
    EXPECT_EQ(stars(7), (Names{"challenge_locked", "challenge_locked", "challenge_locked"}));

    // A locked warehouse shows how far the player is and does not open on a second tap.
    press(kOverview + "Warehouses/2");
    EXPECT_EQ(text(kOverview + "UnlockHint"), "15 / 35");
    EXPECT_FALSE(shown(kOverview + "Button_OpenWarehouse"));
    press(kOverview + "Warehouses/2");
    EXPECT_EQ(screen(), "_CareerScreen");
    // An open one opens on the second tap.
    press(kOverview + "Warehouses/1");
    EXPECT_TRUE(shown(kOverview + "Button_OpenWarehouse"));
    press(kOverview + "Warehouses/1");
    EXPECT_EQ(screen(), "_warehouseScreens[1]");
    press(level(11));
    press(level(11));
    EXPECT_EQ(loads, (std::vector<std::string>{"11"}));
    EXPECT_EQ(profile().LevelId(), 11);
}

TEST_F(CareerTest, ALockedLevelStartsByNoButtonAndSaysWhy) {
    openWarehouse0();
    const std::string reason = "Finish level 1 with at least one star to open this level";
    // The level button, twice.
    press(level(2));
    EXPECT_FALSE(startPanel());
    EXPECT_EQ(why(), reason);
    press(level(2));
    // The difficulty arrows: the start panel stays away from a locked level.
    press(kPanel + "Button_DifficultyRight");
    EXPECT_FALSE(startPanel());
    EXPECT_EQ(why(), reason);
    press(kPanel + "Button_DifficultyLeft");
    EXPECT_FALSE(startPanel());
    // The start button itself, pressed though hidden.
    clickStartButton();
    run(0.1);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(e->activeSceneName(), "mainMenu");
    EXPECT_EQ(screen(), "_warehouseScreens[0]");
    EXPECT_EQ(why(), reason);
    EXPECT_EQ(profile().LevelId(), 0);  // as a fresh profile has it: never set to 2
    EXPECT_GE(logged("Level 2 not started: "), 1u);
}

TEST_F(CareerTest, AProfileReplacedUnderASelectedLevelStartsNothingAndRelocksItsButton) {
    profile().ChangeLevelProgress(1, 1);
    openWarehouse0();
    press(level(2));
    EXPECT_TRUE(startPanel());
    EXPECT_EQ(why(), "");
    // A cloud load brings a profile without level 1's star while level 2 is selected.
    profile().profile.levelsSaveDataTable[1] = 0;
    clickStartButton();
    run(0.1);
    EXPECT_TRUE(loads.empty());
    EXPECT_FALSE(startPanel());
    EXPECT_EQ(why(), "Finish level 1 with at least one star to open this level");
    // The screens recomputed from the profile lock the button again.
    menu->startFlow().RefreshAllFromPlayerData();
    EXPECT_FALSE(IsOpenButton(&object(level(2))));
    EXPECT_TRUE(IsOpenButton(&object(level(1))));
}

TEST_F(CareerTest, ExtremeNeedsTheLevelsChallengesAndZenStepsThePromptAway) {
    openWarehouse0();
    EXPECT_EQ(text(kPanel + "DifficultyLabel"), "Normal");
    press(kPanel + "Button_DifficultyRight");  // Hard
    press(kPanel + "Button_DifficultyRight");  // Extreme
    EXPECT_EQ(profile().GetPlayerSettings(6), 4);
    EXPECT_EQ(text(kPanel + "DifficultyLabel"), "Extreme");
    press(level(1));
    EXPECT_TRUE(startPanel());
    EXPECT_TRUE(shown(kStart + "ExtremeLockedPrompt"));
    EXPECT_FALSE(shown(kStart + "_levelStartButton"));
    press(level(1));  // a second tap does not start it either
    clickStartButton();
    run(0.1);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(text(kPanel + "Groups/Easy/Count"), "0/1");
    // Right from Extreme is Zen: the prompt goes and the level starts.
    press(kPanel + "Button_DifficultyRight");
    EXPECT_EQ(profile().GetPlayerSettings(6), 3);
    EXPECT_FALSE(shown(kStart + "ExtremeLockedPrompt"));
    EXPECT_TRUE(shown(kStart + "_levelStartButton"));
    EXPECT_EQ(why(), "");
    // Zen dims every challenge group.
    EXPECT_FLOAT_EQ(object(kPanel + "Groups/Easy").GetComponent<Widget>()->alpha(), 0.0f);
    // Left from Zen is Extreme again.
    press(kPanel + "Button_DifficultyLeft");
    EXPECT_EQ(profile().GetPlayerSettings(6), 4);
    press(kPanel + "Button_DifficultyRight");
    press(kStart + "_levelStartButton");
    run(0.1);
    EXPECT_EQ(loads, (std::vector<std::string>{"1"}));
    EXPECT_EQ(logged("Starting level 1"), 1u);
}

TEST_F(CareerTest, ALevelWithEveryChallengeMayBePlayedOnExtreme) {
    PlayerDataManager& p = profile();
    p.ChangeLevelProgress(1, 3);
    p.profile.challenges_1_SaveDataTable[1] = 2;
    p.profile.challenges_2_SaveDataTable[1] = 2;
    p.profile.challenges_3_SaveDataTable[1] = 1;
    p.profile.challenges_4_SaveDataTable[1] = 1;
    p.ChangePlayerSettings(6, 4);
    openWarehouse0();
    press(level(1));
    EXPECT_EQ(text(kPanel + "Groups/Normal/Count"), "3/3");
    EXPECT_FALSE(shown(kStart + "ExtremeLockedPrompt"));
    EXPECT_TRUE(shown(kPanel + "Groups/Extreme/Icon"));
    press(level(1));
    run(0.1);
    EXPECT_EQ(loads, (std::vector<std::string>{"1"}));
}

TEST_F(CareerTest, AStartWithNoLevelSelectedDoesNothingAndAMissingSceneBringsThePageBack) {
    openWarehouse0();
    clickStartButton();
    run(0.1);
    EXPECT_TRUE(loads.empty());
    // A level whose scene cannot be built: the menu leaves its loading screen for the page.
    PlayerDataManager& p = profile();
    for (int id = 1; id <= 10; ++id) p.ChangeLevelProgress(id, 3);
    p.ChangeLevelProgress(11, 3);
    p.ChangeLevelProgress(12, 3);  // 36 stars: warehouse 2 opens; level 13 is open
    e->registerSceneBuilder("13", [](Scene&) { throw SceneLoadError("13: a scene that cannot be built"); });
    press("CareerScreens/Warehouse1/Button_BackToCareerScreen");
    press(kOverview + "Warehouses/1");
    press(kOverview + "Warehouses/1");
    press(level(13));
    press(level(13));
    EXPECT_EQ(screen(), "_LoadingScreen");
    run(0.1);
    EXPECT_EQ(e->activeSceneName(), "mainMenu");
    EXPECT_EQ(screen(), "_warehouseScreens[1]");
    EXPECT_GE(logged("The level \"13\" could not be loaded"), 1u);
}

TEST_F(CareerTest, ADifficultyArrowWithNoLevelSelectedShowsTheStartPanelWhoseStartStartsNothing) {
    openWarehouse0();
    ASSERT_FALSE(startPanel());
    press(kPanel + "Button_DifficultyRight");
    EXPECT_TRUE(startPanel());
    clickStartButton();
    run(0.1);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(e->activeSceneName(), "mainMenu");
}
