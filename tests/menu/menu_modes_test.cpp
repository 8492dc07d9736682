// The game-modes screens pressed through their real buttons: tiles opening at their license
// levels, training, the special warehouse's date window, pallet pressure, and the random, sandbox
// and daily starts with their own level ids.

#include <memory>
#include <string>
#include <vector>

#include "menu/MenuButtons.h"
#include "menu/MenuProgress.h"
#include "menu/MenuViews.h"
#include "menu_fixture.h"

using namespace trovanix;
using trovanix::testing::MenuTest;

namespace {

// Checks what a player can open and start in the game modes by pressing tiles and then reading the
// traces a start leaves. Stub builders record the scene names, the profile keeps the level id and
// progress, and the log counts some of the starts. The profile outlives a reload of the menu, so
// experience and progress add up within a test unless it resets them. A check on the recorded
// scenes follows a short run, which gives a pending load the frames to reach its builder.
const std::string kPage1 = "GameModeScreens/_PlayScreen/_page1/";
const std::string kPage2 = "GameModeScreens/_PlayScreen/_page2/";

// Adds a hand-set clock and recording scenes to the menu fixture, so starting a mode can be
// checked without loading real level content.
class ModesTest : public MenuTest {
protected:
    // Scene names in the order the stubs built them. The menu's own scene has no stub here, so
    // coming back to it adds nothing; tests clear the list to count afresh.
    std::vector<std::string> loads;
    // Borrowed: SetUp moves the clock into the engine, which owns it from then on. The pointer is
    // kept so that a test can change the time later.
    ManualClock* clock = nullptr;

    void SetUp() override {
        // The parsed date is dereferenced unchecked, so the text has to be one that
        // ParseConfigDate accepts. A fixed noon keeps the date windows independent of the day the
        // tests run.
        auto c = std::make_unique<ManualClock>(*progress::ParseConfigDate("2026-12-24 12:00"));
        clock = c.get();
        e->setClock(std::move(c));
        for (const char* scene : {"Sandbox", "Daily_1", "Random_1", "Random_2", "Random_3", "Random_4", "Random_5", "t_0", "t_12", "winter_0", "easter_0", "easter_1", "pp_1"})
            e->registerSceneBuilder(scene, [this, scene](Scene& s) {
                loads.push_back(scene);
                s.CreateObject("Level");
            });
    }
    // Adds the experience on top of what the profile holds, and does so before the menu loads, so
    // the tiles are built for the resulting license level.
    void openModes(int experience) {
        profile().AddExperience(experience);
        enterMenu(0);
        press("_HomeScreen/Button_Play");
        ASSERT_EQ(screen(), "_PlayScreen");
    }
    bool tileOpen(const std::string& path) { return object(path).GetComponent<GameModeMenuButton>()->isUnlocked(); }
    // Looked up again on each call, since entering the menu anew loads a new scene. The result is
    // dereferenced, so the menu has to be loaded first.
    GameModesView& view() { return *e->FindObjectOfType<GameModesView>(true); }
};

}  // namespace

TEST_F(ModesTest, TilesOpenAtTheirLicenseLevels) {
    struct Row {
        int experience;
        bool rodeo, pressure, random, sandbox;
    };
    // Each row opens one more tile than the row before, so a tile that opens too early or too late
    // fails in a row of its own. Naming Row in the first element gives the whole list its type.
    for (const Row& r : {Row{0, false, false, false, false}, {52500, true, false, false, false},
                         {127500, true, true, false, false}, {427500, true, true, true, false},
                         {1052500, true, true, true, true}}) {
        SCOPED_TRACE(r.experience);
        openModes(r.experience);
        EXPECT_EQ(tileOpen(kPage1 + "Button_Rodeo"), r.rodeo);
        EXPECT_EQ(tileOpen(kPage1 + "Button_PalletPressure"), r.pressure);
        EXPECT_EQ(tileOpen(kPage2 + "Button_RandomDelivery"), r.random);
        EXPECT_EQ(tileOpen(kPage2 + "Button_Sandbox"), r.sandbox);
        EXPECT_EQ(object(kPage2 + "Button_Sandbox").GetComponent<Button>()->isEnabled, r.sandbox);
        profile().profile.playerExperience = 0;  // the next row adds its own
    }
    // Read after the last row, when these tiles are open: text() does not need the label to be
    // shown, and the hint still names the tile's level.
    EXPECT_EQ(text(kPage2 + "Button_RandomDelivery/Locked/HowTo"), "Reach license level 15 to unlock");
    EXPECT_EQ(text(kPage1 + "Button_Rodeo/Locked/HowTo"), "Reach license level 7 to unlock");
}

TEST_F(ModesTest, LockedTilesStartNothingAndOpenOnesStartTheirOwnIds) {
    openModes(427500);  // license 15: random open, sandbox locked
    press(kPage1 + "Button_NextPage");
    // A locked tile still takes the finger, because press() asserts that the button is the top
    // widget at that point. What is tested is that the press has no effect, not that the tile is
    // out of reach.
    press(kPage2 + "Button_Sandbox");
    menu->modes().SandboxStart();  // the handler itself, as a stale press would call it
    run(0.1);
    EXPECT_TRUE(loads.empty());
    // A refused start must leave the progress at 0; the real start further down raises it to 1.
    EXPECT_EQ(profile().GetLevelProgress(190), 0);
    EXPECT_EQ(text("GameModeScreens/LockedReason"), "Reach license level 20 to unlock");
    press(kPage2 + "Button_RandomDelivery");
    run(0.1);
    ASSERT_EQ(loads.size(), 1u);
    // The scene is one of several Random_ scenes, so the check covers the prefix; rfind from
    // position 0 returns 0 exactly when the name begins with it.
    EXPECT_EQ(loads[0].rfind("Random_", 0), 0u);
    EXPECT_EQ(profile().LevelId(), 189);

    loads.clear();
    // Added to the 427500 from the start of the test, which makes 1480000, past the 1052500 at
    // which the sandbox opens.
    profile().AddExperience(1052500);
    enterMenu(200);  // back on the second page
    press(kPage2 + "Button_Sandbox");
    run(0.1);
    EXPECT_EQ(loads, (std::vector<std::string>{"Sandbox"}));
    EXPECT_EQ(profile().LevelId(), 190);
    EXPECT_EQ(profile().GetLevelProgress(190), 1);
    // The start is recorded under the sandbox's own id, 190, and must not touch level 1.
    EXPECT_EQ(profile().GetLevelProgress(1), 0);
    enterMenu(200);
    EXPECT_FALSE(shown(kPage2 + "Button_Sandbox/NewMarker"));
    press(kPage2 + "Button_DailyDelivery");
    run(0.1);
    // The list was not cleared after the sandbox start, so the daily scene is its last entry
    // rather than its sole one.
    EXPECT_EQ(loads.back(), "Daily_1");
    EXPECT_EQ(profile().LevelId(), 191);
}

TEST_F(ModesTest, TrainingLevelsOpenByTheirStateAndStartOnlyWhenOpen) {
    openModes(0);
    press(kPage1 + "Button_Training");
    ASSERT_EQ(screen(), "_TrainingScreen");
    const std::string tr = "GameModeScreens/_TrainingScreen/";
    for (int c = 0; c < 3; ++c) EXPECT_EQ(text(tr + "CategoryButtons/" + std::to_string(c) + "/Progress"), "0%");
    for (int n = 0; n < 18; ++n) {
        auto* b = object(tr + "Category" + std::to_string(n / 6) + "/" + std::to_string(n)).GetComponent<trainingLevelButton>();
        // Six levels to a category, so n / 6 picks the parent: level 14 sits in Category2. The
        // first two categories begin with one open level, the third with three: 12, 14 and 16.
        EXPECT_EQ(b->isOpen(), n == 0 || n == 6 || n == 12 || n == 14 || n == 16) << n;
    }
    press(tr + "Category0/1");
    EXPECT_FALSE(shown(tr + "_trainingStartButton"));
    // With a locked level pressed there is no selection to start, so calling the handler directly
    // must load nothing either.
    menu->modes().StartTrainingLevel();
    run(0.1);
    EXPECT_TRUE(loads.empty());
    press(tr + "CategoryButtons/2");
    EXPECT_TRUE(shown(tr + "Category2"));
    EXPECT_FALSE(shown(tr + "Category0"));
    press(tr + "Category2/12");
    EXPECT_TRUE(shown(tr + "_trainingStartButton"));
    // The first press selected the level and brought up the start button; a second press on the
    // selected level starts it. Its id is 100 + 12 = 112.
    press(tr + "Category2/12");
    run(0.1);
    EXPECT_EQ(loads, (std::vector<std::string>{"t_12"}));
    EXPECT_EQ(profile().LevelId(), 112);

    // The first driving level completed: the second opens and the category shows 17%.
    profile().ChangeLevelProgress(100, 2);
    // Progress 2 marks a level as completed and earns its star, while 1 merely opens it. One of
    // six levels gives 16.7, shown as 17%, and one star of 18.
    profile().ChangeLevelProgress(101, 1);
    enterMenu(100);
    EXPECT_EQ(text(tr + "CategoryButtons/0/Progress"), "17%");
    EXPECT_TRUE(object(tr + "Category0/0").GetComponent<trainingLevelButton>()->isCompleted());
    EXPECT_TRUE(object(tr + "Category0/1").GetComponent<trainingLevelButton>()->isOpen());
    EXPECT_EQ(text(tr + "TrainingStars"), "1/18");
}

TEST_F(ModesTest, TheSpecialTileFollowsItsDateWindow) {
    openModes(0);
    // Taken after the menu has loaded, because the window is set on the view of the current scene
    // and a reload would bring a new view.
    GameModesView& v = view();
    v.w._specialWarehouseAvailable = true;
    v.w._specialWarehouseStartDate = "2026-12-20";
    v.w._specialWarehouseEndDate = "1/7/2027 12:00:00 AM";  // the older stored form
    const std::string tile = kPage1 + "Button_SpecialWarehouse";
    struct Row {
        const char* now;
        bool shown;
        const char* label;  // empty: not shown
        bool opens;
    };
    // The rows sit on both edges of the window. The start day counts from its midnight; the end
    // day does not count, so 6 January 23:59:59 is open and 7 January 00:00 is closed. Before the
    // start the tile is visible but does not open.
    for (const Row& r : {Row{"2026-12-19 23:59:59", true, "Starts on 12/20/2026", false},
                         {"2026-12-20", true, "Ends on 1/7/2027", true},
                         {"2027-01-06 23:59:59", true, "Ends on 1/7/2027", true},
                         {"2027-01-07", false, "", false}}) {
        SCOPED_TRACE(r.now);
        clock->set(*progress::ParseConfigDate(r.now));
        // Leaves the play screen and comes back, so that each row sees it opened under the new
        // time.
        press("GameModeScreens/_PlayScreen/Button_BackToHome");
        press("_HomeScreen/Button_Play");
        EXPECT_EQ(shown(tile), r.shown);
        if (!r.shown) continue;
        EXPECT_EQ(text(tile + "/Timer"), r.label);
        press(tile);
        EXPECT_EQ(screen(), r.opens ? "_SpecialWarehouseScreen" : "_PlayScreen");
        // Returns to the play screen, where the next row expects to find its Back button.
        if (r.opens) press("GameModeScreens/_SpecialWarehouseScreen/Button_BackToPlayScreen");
    }
    // Dates that do not parse keep the warehouse closed and say so once.
    v.w._specialWarehouseStartDate = "20.12.2026";
    run(0.1);
    EXPECT_FALSE(shown(tile));
    // Several frames ran with the bad date, yet the message is logged a single time.
    EXPECT_EQ(logged("Special warehouse: the dates"), 1u);
}

TEST_F(ModesTest, SpecialLevelsStartWithTheirSetsIdsAndOpenAfterAStar) {
    openModes(0);
    GameModesView& v = view();
    v.w._specialWarehouseAvailable = true;
    v.w._specialWarehouseStartDate = "2026-12-01";
    v.w._specialWarehouseEndDate = "2027-01-07";
    v.w._currentSpecialWarehouseName = "Easter";
    profile().ChangeLevelProgress(120, 3);  // winter's first level: opens nothing of easter's
    run(0.05);                              // the tile follows the window every frame
    press("GameModeScreens/_PlayScreen/_page1/Button_SpecialWarehouse");
    press("GameModeScreens/_SpecialWarehouseScreen/Button_SpecialLevels");
    const std::string levels = "GameModeScreens/_specialWarehouseLevelsScreen/Levels/";
    EXPECT_TRUE(IsOpenButton(&object(levels + "0")));
    EXPECT_FALSE(IsOpenButton(&object(levels + "1")));
    // Level 1 stays closed because level 0 of this set has no star yet, so neither the press nor
    // the handler starts it.
    press(levels + "1");
    EXPECT_FALSE(shown("GameModeScreens/_specialWarehouseLevelsScreen/_specialStartButton"));
    menu->modes().StartSpecialLevel();
    run(0.1);
    EXPECT_TRUE(loads.empty());
    // Two completed challenges fill the groups from the easiest up: one of one easy, then one of
    // three normal, and none of two hard.
    profile().profile.challenges_1_SaveDataTable[132] = 2;  // easter's first level: easy and one normal
    press(levels + "0");
    EXPECT_EQ(text("GameModeScreens/_specialWarehouseLevelsScreen/Challenges/Easy"), "1/1");
    EXPECT_EQ(text("GameModeScreens/_specialWarehouseLevelsScreen/Challenges/Normal"), "1/3");
    EXPECT_EQ(text("GameModeScreens/_specialWarehouseLevelsScreen/Challenges/Hard"), "0/2");
    press(levels + "0");
    run(0.1);
    EXPECT_EQ(loads, (std::vector<std::string>{"easter_0"}));
    // The sets have separate id ranges: winter's first level is 120, easter's is 132.
    EXPECT_EQ(profile().LevelId(), 132);
    EXPECT_EQ(logged("Starting special Easter level 0"), 1u);
}

TEST_F(ModesTest, PalletPressureLevelsOpenWithTheLicense) {
    openModes(127500);  // license 10
    press(kPage1 + "Button_PalletPressure");
    ASSERT_EQ(screen(), "_PalletPressureScreen");
    const std::string pp = "GameModeScreens/_PalletPressureScreen/";
    EXPECT_TRUE(IsOpenButton(&object(pp + "Levels/1")));
    EXPECT_FALSE(IsOpenButton(&object(pp + "Levels/2")));
    // Pressing a closed level explains the license it needs and offers no start button; pressing
    // an open one below swaps the two.
    press(pp + "Levels/2");
    EXPECT_EQ(text(pp + "HowTo"), "Reach license level 11 to unlock");
    EXPECT_FALSE(shown(pp + "_palletPressureStartButton"));
    menu->modes().StartPalletPressureLevel();
    run(0.1);
    EXPECT_TRUE(loads.empty());
    press(pp + "Levels/1");
    EXPECT_FALSE(shown(pp + "HowTo"));
    press(pp + "_palletPressureStartButton");
    run(0.1);
    EXPECT_EQ(loads, (std::vector<std::string>{"pp_1"}));
    EXPECT_EQ(profile().LevelId(), 200);
}
