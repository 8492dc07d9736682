// The menu's start, its screens and navigation, pressed through the real buttons of "mainMenu".

#include <vector>

#include "menu_fixture.h"
#include "menu/MenuViews.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Localization.h"
#include "services/AdvertService.h"

using namespace trovanix;
using trovanix::testing::MenuTest;

// The tests put the profile, scene builders or services in place first, because the menu's start
// reads them, and then enter the menu with `loadMenu` or with `enterMenu` and a return target.
// From there they act like a player: `press` takes a button by its object path, `run` lets game
// time pass, and `screen`, `shown`, the profile and the log counts tell what came of it. State
// carries over from one press to the next within a test, so its steps cannot be reordered freely.
// The last tests also step in for the player's side of things, by setting the developer flag or
// granting an advert's reward.
TEST_F(MenuTest, TheFirstStartGoesFromTheLoadingScreenToTheTutorial) {
    bool tutorialLoaded = false;
    // A stub stands for scene "0", so the test needs no real tutorial content. It captures the
    // flag by reference and must therefore run before the test body ends.
    e->registerSceneBuilder("0", [&](Scene& s) {
        tutorialLoaded = true;
        s.CreateObject("Tutorial");
    });
    // A precondition, hence ASSERT: the start goes to the tutorial only for a save that was just
    // created. The start clears the flag itself, which is checked below.
    ASSERT_TRUE(profile()._justCreatedFirstSave);
    loadMenu();
    run(0.1);
    EXPECT_TRUE(tutorialLoaded);
    EXPECT_EQ(e->activeSceneName(), "0");
    EXPECT_EQ(profile().LevelId(), 0);
    EXPECT_FALSE(profile()._justCreatedFirstSave);
    // Exactly one line of each: a start that synced or chose its way twice would leave two.
    EXPECT_EQ(e.logSink->count("Startup sync START"), 1u);
    EXPECT_EQ(e.logSink->count("_GoToTutorialFirst = True"), 1u);
}

// The failed load must not end the start. The flow remembers that the tutorial is missing,
// "mainMenu" stays the active scene and the home screen opens as in a normal start.
TEST_F(MenuTest, WithoutATutorialSceneTheFirstStartOpensTheMenu) {
    // A content whose tutorial cannot be loaded.
    e->registerSceneBuilder("0", [](Scene&) { throw SceneLoadError("0.json: no such scene"); });
    loadMenu();
    run(0.1);
    EXPECT_TRUE(menu->startFlow().tutorialMissing());
    EXPECT_EQ(e->activeSceneName(), "mainMenu");
    EXPECT_EQ(screen(), "_HomeScreen");
}

// The settings are written before the menu is entered because the start flow is what applies them;
// their effects are then read from the localization, the engine's time and the device.
TEST_F(MenuTest, TheNormalFlowRunsItsStepsInOrderAndEndsOnTheHomeScreen) {
    profile().ChangePlayerSettings(4, 99);  // a language past the list
    profile().ChangePlayerSettings(18, 3);
    profile().ChangePlayerSettings(7, 2);
    enterMenu(0);
    // The whole list is compared, so a step that is added, dropped or moved in the start flow
    // fails here, and this list has to change with it.
    EXPECT_EQ(menu->startFlow().stepsRun(),
              (std::vector<std::string>{"language", "gamepad", "review", "frame rate", "quality and difficulty",
                                        "advert icons", "consent", "environment", "turbo", "starting items",
                                        "license bar", "star totals", "counters", "customization", "sound",
                                        "hide loading", "return target", "notifications"}));
    // The index 99 is not just ignored for this run: the stored setting itself is put back to 0,
    // which is English.
    EXPECT_EQ(profile().GetPlayerSettings(4), 0);
    EXPECT_EQ(Localization::of(*e).language(), "English");
    EXPECT_EQ(e->time().targetFrameRate, 120);
    EXPECT_EQ(e->device().qualityLevel, 1);
    EXPECT_EQ(profile().GetItemUnlockData(104), 2);
    EXPECT_EQ(profile().GetItemUnlockData(95), 2);
    EXPECT_EQ(profile().profile.playerCurrentCustomizationDataTable[4], 4);
    EXPECT_EQ(profile().profile.playerCurrentCustomizationDataTable[6], 12);
    EXPECT_EQ(screen(), "_HomeScreen");
    EXPECT_FALSE(shown("_LoadingScreen"));
    EXPECT_TRUE(shown("Bars/_experienceScreen"));
    EXPECT_TRUE(shown("Bars/_currencyScreen"));
    EXPECT_FALSE(shown("_menuBG"));
    // The automatic first Home is silent.
    EXPECT_EQ(e->services().getOrCreate<UiSound>().history().countOf("click"), 0u);
}

// The target is a number that encodes the screen. 1 to 8 are warehouses, opened at index target -
// 1, so 3 gives `_warehouseScreens[2]`; 100 to 102 are training categories, opened at target -
// 100, so 102 gives Category2. A negative or unknown number falls back to the home screen.
TEST_F(MenuTest, EveryReturnTargetOpensItsScreen) {
    struct Row {
        int target;
        const char* screen;
        // A page or category inside the screen that must be visible too; nullptr when the screen
        // alone settles the matter.
        const char* alsoShown;
    };
    const Row rows[] = {
        {0, "_HomeScreen", nullptr},
        {-3, "_HomeScreen", nullptr},
        {1, "_warehouseScreens[0]", nullptr},
        {3, "_warehouseScreens[2]", nullptr},  // back from career level 23
        {8, "_warehouseScreens[7]", nullptr},
        {100, "_TrainingScreen", "GameModeScreens/_TrainingScreen/Category0"},
        {101, "_TrainingScreen", "GameModeScreens/_TrainingScreen/Category1"},
        {102, "_TrainingScreen", "GameModeScreens/_TrainingScreen/Category2"},
        {103, "_specialWarehouseLevelsScreen", nullptr},
        {199, "_RodeoScreen", nullptr},  // back from a rodeo level
        {200, "_PlayScreen", "GameModeScreens/_PlayScreen/_page2"},
        {300, "_PalletPressureScreen", nullptr},
        {57, "_HomeScreen", nullptr},  // written by no level
    };
    // All rows run in one engine, one menu entry after the other, which is what lets the log
    // counts after the loop tell work done per entry from work done once.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.target);
        enterMenu(row.target);
        EXPECT_EQ(screen(), row.screen);
        if (row.alsoShown) { EXPECT_TRUE(shown(row.alsoShown)); }
        // The screen's default page or category has to give way, otherwise two of them would lie
        // over each other while the check above still passed.
        if (row.target == 200) { EXPECT_FALSE(shown("GameModeScreens/_PlayScreen/_page1")); }
        if (row.target == 101) { EXPECT_FALSE(shown("GameModeScreens/_TrainingScreen/Category0")); }
        // The start of the menu does not run a second start-up sync.
        EXPECT_TRUE(menu->cloud().startupResult().has_value());
    }
    // Thirteen entries leave one sync but thirteen resolved flows: the sync's result outlives each
    // menu, while the way in is decided anew every time.
    EXPECT_EQ(logged("Startup cloud sync result"), 1u);
    EXPECT_EQ(logged("ResolveStartupFlow result: "), std::size(rows));
}

// The experience given here is license level 20, at which rodeo, pallet pressure, random delivery
// and sandbox are all open, so no mode button is locked during the walk.
TEST_F(MenuTest, BackAndHomeFromEveryScreen) {
    // A player far enough for every mode, during the special warehouse's window.
    profile().AddExperience(1052500);
    enterMenu(0);
    GameModesView* modes = e->FindObjectOfType<GameModesView>();
    ASSERT_NE(modes, nullptr);
    // These fields belong to a view of the loaded scene, so they can be set only after
    // `enterMenu`. The window is wide enough to hold whatever date the clock gives.
    modes->w._specialWarehouseAvailable = true;
    modes->w._specialWarehouseStartDate = "2000-01-01";
    modes->w._specialWarehouseEndDate = "9999-12-31";
    struct Step {
        const char* button;
        const char* opens;
    };
    // Each screen is opened by its button and left by its Back button.
    const std::vector<Step> steps = {
        {"_HomeScreen/Button_Play", "_PlayScreen"},
        {"GameModeScreens/_PlayScreen/_page1/Button_Training", "_TrainingScreen"},
        {"GameModeScreens/_TrainingScreen/Button_BackToPlayScreen", "_PlayScreen"},
        {"GameModeScreens/_PlayScreen/_page1/Button_Rodeo", "_RodeoScreen"},
        {"_RodeoScreen/Button_BackToPlayScreen", "_PlayScreen"},
        {"GameModeScreens/_PlayScreen/_page1/Button_PalletPressure", "_PalletPressureScreen"},
        {"GameModeScreens/_PalletPressureScreen/Button_BackToPlayScreen", "_PlayScreen"},
        {"GameModeScreens/_PlayScreen/_page1/Button_SpecialWarehouse", "_SpecialWarehouseScreen"},
        {"GameModeScreens/_SpecialWarehouseScreen/Button_SpecialLevels", "_specialWarehouseLevelsScreen"},
        {"GameModeScreens/_specialWarehouseLevelsScreen/Button_BackToSpecialWarehouse", "_SpecialWarehouseScreen"},
        {"GameModeScreens/_SpecialWarehouseScreen/Button_BackToPlayScreen", "_PlayScreen"},
        {"GameModeScreens/_PlayScreen/_page1/Button_NextPage", "_PlayScreen"},
        {"GameModeScreens/_PlayScreen/_page2/Button_PreviousPage", "_PlayScreen"},
        {"GameModeScreens/_PlayScreen/_page1/Button_Career", "_CareerScreen"},
        {"CareerScreens/_CareerScreen/Warehouses/0", "_warehouseScreens[0]"},  // selected already: its page
        {"CareerScreens/Warehouse1/Button_BackToCareerScreen", "_CareerScreen"},
        {"CareerScreens/_CareerScreen/Button_OpenWarehouse", "_warehouseScreens[0]"},
        {"CareerScreens/Warehouse1/Button_BackToCareerScreen", "_CareerScreen"},
        {"CareerScreens/_CareerScreen/Button_BackToHome", "_HomeScreen"},
        {"_HomeScreen/Button_Career", "_CareerScreen"},
        {"CareerScreens/_CareerScreen/Button_BackToHome", "_HomeScreen"},
        {"_HomeScreen/Button_Garage", "_ShopScreen"},
        {"_ShopScreen/Button_BackToHome", "_HomeScreen"},
        {"_HomeScreen/Button_Trials", "_TrialsScreen"},
        {"_TrialsScreen/Button_BackToHome", "_HomeScreen"},
        {"_HomeScreen/Button_License", "_LicenseScreen"},
        {"_LicenseScreen/Button_BackToHome", "_HomeScreen"},
        {"_HomeScreen/Button_Settings", "_SettingsScreen"},
        {"_SettingsScreen/Button_Credits", "_CreditsScreen"},
        {"_CreditsScreen/Button_BackToSettingsScreen", "_SettingsScreen"},
        {"_SettingsScreen/Button_BackToHome", "_HomeScreen"},
        {"_HomeScreen/Button_Play", "_PlayScreen"},
        {"GameModeScreens/_PlayScreen/Button_BackToHome", "_HomeScreen"},
    };
    // The steps form one continuous walk: each button must lie on the screen or page that the step
    // before it left open. A new step therefore needs its way back as well, just as
    // Button_NextPage is followed by Button_PreviousPage before Button_Career on `_page1` is
    // pressed.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        press(s.button);
        EXPECT_EQ(screen(), s.opens);
        // Exactly one full screen at a time.
        int full = 0;
        // Counting the active screen objects catches a screen that was left open under the new
        // one, which the name returned by `screen()` alone would not show.
        for (GameObject* o : menu->screens().screens().screens()) full += o->activeSelf() ? 1 : 0;
        EXPECT_EQ(full, 1);
        // The background behind every screen but home and the garage (which has its own).
        EXPECT_EQ(shown("_menuBG"), std::string(s.opens) != "_HomeScreen" && std::string(s.opens) != "_ShopScreen");
    }
    EXPECT_TRUE(shown("GameModeScreens/_PlayScreen/_page1") || screen() != "_PlayScreen");
    // The page buttons switched the game modes' pages; Home shows both bars in their places.
    EXPECT_TRUE(shown("Bars/_experienceScreen"));
    EXPECT_EQ(object("Bars/_experienceScreen").transform().localPosition(), (Vector3{1080, 0, 0}));
    // Every press after the first second clicked.
    EXPECT_GE(e->services().getOrCreate<UiSound>().history().countOf("click"), 10u);
}

TEST_F(MenuTest, BackToHomeSavesChangedSettingsOnceAndRefreshesTheNews) {
    enterMenu(0);
    press("_HomeScreen/Button_Settings");
    // The flag is set directly, so the test depends on no particular setting. Going back to home
    // is what saves, and it clears the flag so that the next visit starts unchanged.
    menu->_settingsAreDirty = true;  // a setting changed on the screen
    const std::string savedLine = "Saving user data";
    // Saves made before this point log the same line, so only the difference counts.
    const auto savesBefore = e.logSink->count(savedLine);
    press("_SettingsScreen/Button_BackToHome");
    EXPECT_EQ(screen(), "_HomeScreen");
    EXPECT_FALSE(menu->_settingsAreDirty);
    EXPECT_EQ(e.logSink->count(savedLine), savesBefore + 1);
    // The news panel is hidden for a frame and comes back.
    EXPECT_FALSE(shown("_HomeScreen/_WhatsNewSection"));
    // The check above has to come before this call: once a frame has passed, the panel is back.
    run(0.1);
    EXPECT_TRUE(shown("_HomeScreen/_WhatsNewSection"));
    // A second visit without a change: the count stays at savesBefore + 1, so leaving the settings
    // screen does not save by itself.
    press("_HomeScreen/Button_Settings");
    press("_SettingsScreen/Button_BackToHome");
    EXPECT_EQ(e.logSink->count(savedLine), savesBefore + 1);
}

TEST_F(MenuTest, HelpPopupsToggleAndCloseEachOther) {
    enterMenu(0);
    press("_HomeScreen/Button_Career");
    press("CareerScreens/_CareerScreen/Button_CareerHelp");
    EXPECT_TRUE(shown("_careerHelpPopup"));
    EXPECT_TRUE(shown("_forkliftCamera"));
    tapAt({10, 10});  // a tap beside the popup closes it (the screen behind waits)
    EXPECT_FALSE(shown("_careerHelpPopup"));
    // Opened again to try the second way of closing it, by its own button.
    press("CareerScreens/_CareerScreen/Button_CareerHelp");
    press("_careerHelpPopup/Button_Close");
    EXPECT_FALSE(shown("_careerHelpPopup"));

    // On the home screen with its bars: the license help, then the money help, one at a time.
    press("CareerScreens/_CareerScreen/Button_BackToHome");
    press("Bars/_experienceScreen/Button_LicenseHelp");
    EXPECT_TRUE(shown("_licenseHelpPopup"));
    press("_licenseHelpPopup/Button_Close");
    press("Bars/_currencyScreen/Button_MoneyHelp");
    EXPECT_FALSE(shown("_licenseHelpPopup"));
    EXPECT_TRUE(shown("_moneyHelpPopup"));
    // The money popup has two contents, and here the one with the advert button is shown in place
    // of RegularCashHelp.
    EXPECT_TRUE(shown("_moneyHelpPopup/Button_AdForCash"));
    EXPECT_FALSE(shown("_moneyHelpPopup/RegularCashHelp"));
    // The news panel makes room while the money popup is open and returns when it closes.
    EXPECT_FALSE(shown("_HomeScreen/_WhatsNewSection"));
    press("_moneyHelpPopup/Button_Close");
    EXPECT_FALSE(shown("_moneyHelpPopup"));
    EXPECT_TRUE(shown("_HomeScreen/_WhatsNewSection"));

    press("_HomeScreen/Button_Trials");
    press("_TrialsScreen/Button_TrialsHelp");
    EXPECT_TRUE(shown("_trialsHelpPopup"));
    // A screen change closes every popup.
    menu->screens().Home();
    EXPECT_FALSE(shown("_trialsHelpPopup"));
}

// The sidebar stays open while its buttons are used, so they can be pressed one after another
// until Button_SidebarClose.
TEST_F(MenuTest, TheSidebarOpensAndClosesAndItsButtonsReachTheServices) {
    enterMenu(0);
    press("_HomeScreen/Button_Sidebar");
    EXPECT_TRUE(shown("_sideBar"));
    EXPECT_FALSE(shown("_HomeScreen/_WhatsNewSection"));
    // Signed in by the menu's start: the services' views open.
    press("_sideBar/Grid/Button_Achievements");
    press("_sideBar/Grid/Button_Leaderboards");
    // The views are recorded in the order they were opened, so the first entry belongs to the
    // first button pressed.
    EXPECT_EQ(menu->popups().servicesViewsShown().size(), 2u);
    EXPECT_EQ(menu->popups().servicesViewsShown()[0], "achievements");
    press("_sideBar/Grid/Button_MoreGames");
    press("_sideBar/Grid/Button_RateUs");
    // The device keeps a list of the pages it was asked to open, one for each of the last two
    // buttons.
    EXPECT_EQ(e->device().openedUrls.size(), 2u);
    press("_sideBar/Grid/Button_SidebarClose");
    EXPECT_FALSE(shown("_sideBar"));
    EXPECT_TRUE(shown("_HomeScreen/_WhatsNewSection"));
}

// Each question is answered with No first, which must close it without any effect. Yes on the quit
// question only raises a request, which the test can read while the program goes on.
TEST_F(MenuTest, TheQuitQuestionAndTheAdvertQuestion) {
    enterMenu(0);
    press("_HomeScreen/Button_Quit");
    EXPECT_TRUE(shown("AreYouSureQuestionScreen"));
    press("AreYouSureQuestionScreen/Button_No");
    EXPECT_FALSE(shown("AreYouSureQuestionScreen"));
    EXPECT_FALSE(menu->quitRequested());

    press("_HomeScreen/Button_AdQuestion");
    EXPECT_TRUE(shown("DisplayAdQuestionScreen"));
    press("DisplayAdQuestionScreen/Button_No");
    EXPECT_FALSE(shown("DisplayAdQuestionScreen"));

    press("_HomeScreen/Button_Quit");
    press("AreYouSureQuestionScreen/Button_Yes");
    EXPECT_TRUE(menu->quitRequested());
}

// The menu opens only when everything comes together: the permission, the language "Polski", three
// openings of the money help, then the license help, and the sidebar button within a second of it.
// The parts below take away one condition at a time.
TEST_F(MenuTest, TheDeveloperMenuNeedsItsBuildOrSettingAndTheWholeGesture) {
    enterMenu(0);
    Localization::of(*e).setLanguage("Polski");
    auto gesture = [&](int moneyOpenings) {
        for (int i = 0; i < moneyOpenings; ++i) {
            press("Bars/_currencyScreen/Button_MoneyHelp");
            // Closing the popup after each opening lets the next press count as a new opening.
            if (shown("_moneyHelpPopup")) press("_moneyHelpPopup/Button_Close");
        }
        press("Bars/_experienceScreen/Button_LicenseHelp");
        press("_HomeScreen/Button_Sidebar");
    };
    const bool developerBuild = menu->developer().allowed();
    gesture(3);
    EXPECT_EQ(shown("_DevMenu"), developerBuild);  // the shipped scene allows it only in developer builds
    // In a developer build the first gesture has already opened the menu, while the rest starts
    // from a closed one and a missing permission.
    if (developerBuild) return;

    menu->developer()._devMenuAllowed = true;
    // Three openings were already made in the refused attempt. They must not carry over, or the
    // two that follow would be enough.
    menu->screens().Home();
    gesture(2);  // two openings are not enough: the sidebar opens
    EXPECT_FALSE(shown("_DevMenu"));
    EXPECT_TRUE(shown("_sideBar"));
    press("_sideBar/Grid/Button_SidebarClose");
    gesture(3);
    EXPECT_TRUE(shown("_DevMenu"));
    press("_DevMenu/TestAddMoney1000");
    EXPECT_EQ(profile().GetCurrentCash(), 1000);
    press("_DevMenu/Button_HideDevMenu");
    EXPECT_FALSE(shown("_DevMenu"));

    // Too late: more than a second after the license help opened.
    menu->screens().Home();
    // The gesture is written out here because the wait has to fall between the license help and
    // the sidebar button, which the lambda presses back to back.
    for (int i = 0; i < 3; ++i) {
        press("Bars/_currencyScreen/Button_MoneyHelp");
        press("_moneyHelpPopup/Button_Close");
    }
    press("Bars/_experienceScreen/Button_LicenseHelp");
    run(1.1);
    press("_HomeScreen/Button_Sidebar");
    EXPECT_FALSE(shown("_DevMenu"));

    // Another language.
    menu->screens().Home();
    Localization::of(*e).setLanguage("English");
    // The permission is still set and the gesture is complete and in time, so only the language
    // can be the reason for the refusal.
    gesture(3);
    EXPECT_FALSE(shown("_DevMenu"));
}

TEST_F(MenuTest, TheTalkingPresenterSlidesInAndOut) {
    enterMenu(0);
    menu->presenter().TweenTalkingManagerIn();
    EXPECT_TRUE(shown("_talkingManagerModel"));
    EXPECT_FALSE(shown("_talkingManagerWidget/_talkingManagerDialogueWindow"));
    // The dialogue waits for the slide to finish, and 0.4 seconds are enough for it; the model
    // itself is visible from the first moment.
    run(0.4);
    EXPECT_TRUE(shown("_talkingManagerWidget/_talkingManagerDialogueWindow"));
    EXPECT_NEAR(object("_talkingManagerModel").transform().localPosition().x, 42.48f, 1e-3f);
    press("_talkingManagerWidget/_talkingManagerDialogueWindow/2");
    EXPECT_EQ(text("_talkingManagerWidget/_talkingManagerDialogueWindow/Line"),
              Localization::of(*e).Get("TalkingManager_Line_2"));
    press("_talkingManagerWidget/_talkingManagerDialogueWindow/Button_FinishTalking");
    EXPECT_FALSE(shown("_talkingManagerWidget/_talkingManagerDialogueWindow"));
    // On the way out the order is reversed: the dialogue goes at once, the model and its root only
    // after the slide.
    run(0.4);
    EXPECT_FALSE(shown("_talkingManagerModel"));
    EXPECT_FALSE(shown("_talkingManager"));
    EXPECT_EQ(screen(), "_HomeScreen");
}

TEST_F(MenuTest, EveryTextKeyOfTheMenuHasAnEnglishText) {
    enterMenu(0);
    const Localization& loc = Localization::of(*e);
    int labels = 0;
    for (Label* l : e->FindObjectsOfType<Label>(true)) {
        // A label without a key has nothing to look up, and it does not count towards the total
        // either.
        if (l->key.empty()) continue;
        ++labels;
        EXPECT_TRUE(loc.Exists(l->key)) << l->gameObject().path() << ": " << l->key;
    }
    // Guards against an empty pass: if the search found no labels, the loop would check nothing
    // and succeed.
    EXPECT_GT(labels, 50);
    // These keys are checked by name, whether or not a label happens to carry them at this moment.
    for (const char* key : {"Cloud_Syncing", "Cloud_Connecting", "Cloud_LoadingFromCloud", "Cloud_ProgressUpToDate",
                            "Cloud_ProgressSaved", "Cloud_ProgressLoaded", "Cloud_SyncFailed", "License_level_25"})
        EXPECT_TRUE(loc.Exists(key)) << key;
}

namespace {
// An advert service that is always ready and shows nothing: a request is only counted, and the
// test plays the viewer by setting `granted`. That keeps the moment of the reward in the test's
// hands.
class ReadyAdverts final : public AdvertService {
public:
    // Set by the test and cleared through `ResetRewardGranted`. While it stays true, whoever asks
    // is told that a reward is due.
    bool granted = false;
    int shown = 0;
    bool consentInitialized() const override { return true; }
    void TryLoadAdIfPreviousFailed() override {}
    void InterstitialBeforeSummary(int) override {}
    bool IsRewardedReady() const override { return true; }
    void ShowRewardedInterstitialAd() override { ++shown; }
    bool rewardGranted() const override { return granted; }
    void ResetRewardGranted() override { granted = false; }
};
}  // namespace

TEST_F(MenuTest, TheGarageLivesInTheShopScreenAndAnAdvertForCashIsGrantedByTheMenusFrame) {
    auto adverts = std::make_shared<ReadyAdverts>();
    // Registered before the menu is entered, so the start's own advert and consent steps already
    // meet this service. The test keeps its pointer to read the count and to grant the reward.
    e->services().set<AdvertService>(adverts);
    enterMenu(0);
    press("_HomeScreen/Button_Garage");
    EXPECT_EQ(screen(), "_ShopScreen");
    EXPECT_TRUE(shown("_ShopScreen/GarageScreen"));
    EXPECT_TRUE(shown("Bars/_currencyScreen"));
    // The garage keeps the money in view but not the experience, unlike the home screen, which
    // shows both bars.
    EXPECT_FALSE(shown("Bars/_experienceScreen"));
    press("_ShopScreen/Button_BackToHome");
    EXPECT_EQ(screen(), "_HomeScreen");

    press("Bars/_currencyScreen/Button_MoneyHelp");
    press("_moneyHelpPopup/Button_AdForCash");
    EXPECT_EQ(adverts->shown, 1);
    // Showing the advert pays nothing by itself: after half a second without a grant the cash is
    // still 0.
    run(0.5);
    EXPECT_EQ(profile().GetCurrentCash(), 0);
    adverts->granted = true;  // the player watched it to the end
    // No button is pressed here: the menu notices the grant while its frames run. It has a whole
    // second to do so, yet the cash ends at exactly 10000, because the grant is reset when it is
    // credited.
    run(1.0);
    EXPECT_EQ(profile().GetCurrentCash(), 10000);
    EXPECT_FALSE(adverts->granted);
    EXPECT_FALSE(shown("_moneyHelpPopup"));
    // The bar follows the credit without a change of screen, and writes 10000 with a thousands
    // separator.
    EXPECT_EQ(text("Bars/_currencyScreen/_moneyCountLabel"), "10,000");
}
