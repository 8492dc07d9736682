// The cloud save in the menu: the start-up sync behind the loading screen, and the settings
// screen's sync, save and load buttons with their busy line, toasts and confirmation.

#include <memory>

#include "cloud/CloudSaveManager.h"
#include "menu_fixture.h"
#include "platform/services/GameServices.h"
#include "platform/services/SavedGames.h"
#include "platform/ui/Localization.h"

using namespace trovanix;
using trovanix::testing::MenuTest;
using trovanix::testing::TempDir;
using trovanix::testing::TestEngine;

namespace {

const char* kSection = "_SettingsScreen/_SettingsPage1/CloudSection/";

// A device of its own (a data folder) on a cloud folder it shares with others.
struct Device {
    explicit Device(const std::filesystem::path& cloud) {
        engine->services().set<SavedGames>(std::make_shared<SavedGames>(cloud));
    }
    TestEngine engine;
    PlayerDataManager& profile() { return *PlayerDataManager::Instance(*engine); }
    // Boots the menu as an existing player and lets the start-up sync end.
    mainMenuManager& boot() {
        engine->LoadScene("mainMenu");
        engine->AdvanceUntil([&] {
            auto* m = engine->FindObjectOfType<mainMenuManager>();
            return m && m->startFlow().menuFlowStarted();
        }, 10.0, 0.02);
        return *engine->FindObjectOfType<mainMenuManager>();
    }
};

}  // namespace

TEST(MenuCloud, TheStartUpSyncBringsProgressFromAnotherDeviceAndSkipsTheTutorial) {
    TempDir cloud;
    Device phone(cloud.path());
    phone.profile().RemoveJustCreatedSaveFlag();
    phone.profile().AddExperience(40000);
    phone.profile().AddCash(900);
    phone.profile().ChangeLevelProgress(1, 3);
    phone.profile().SaveUserData();
    phone.boot();  // uploads: the cloud is empty

    Device tablet(cloud.path());  // a fresh install on the same account
    ASSERT_TRUE(tablet.profile()._justCreatedFirstSave);
    mainMenuManager& menu = tablet.boot();
    EXPECT_TRUE(menu.startFlow().menuFlowStarted());
    EXPECT_FALSE(menu.startFlow().tutorialStarted());
    ASSERT_TRUE(menu.cloud().startupResult().has_value());
    EXPECT_EQ(menu.cloud().startupResult()->Action, CloudSyncAction::DownloadedCloudToLocal);
    EXPECT_EQ(tablet.profile().GetCurrentExperience(), 40000);
    EXPECT_EQ(tablet.profile().GetCurrentCash(), 900);
    EXPECT_EQ(tablet.profile().GetLevelProgress(1), 3);
    EXPECT_EQ(tablet.engine.logSink->count("_GoToTutorialFirst = False"), 1u);
    // The loading screen's notice came and went.
    GameObject* notice = tablet.engine->Find("UI Root")->findChild("_LoadingScreen/SyncingLabelOnLoadingScreen");
    EXPECT_FALSE(notice->activeSelf());
    tablet.engine->Advance(1, 0.02);
    GameObject* cash = tablet.engine->Find("UI Root")->findChild("Bars/_currencyScreen/_moneyCountLabel");
    EXPECT_EQ(cash->GetComponent<Label>()->text, "900");
}

TEST_F(MenuTest, TheSyncButtonShowsItsBusyLineThenAToast) {
    enterMenu(0);
    press("_HomeScreen/Button_Settings");
    EXPECT_FALSE(shown(std::string(kSection) + "cloudWarningPanel"));  // signed in and ready after the start
    // The menu's start changed the profile (its starting items) since the start-up upload.
    press(std::string(kSection) + "Button_CloudSync");
    const Localization& loc = Localization::of(*e);
    // The press shows the busy line and hides the sync controls until the result.
    EXPECT_TRUE(shown(std::string(kSection) + "CloudNotReady"));
    run(0.3);
    EXPECT_FALSE(shown(std::string(kSection) + "_cloudBusyLabel"));
    EXPECT_TRUE(shown("_cloudToast"));
    EXPECT_EQ(text("_cloudToast/_cloudToastLabel"), loc.Get("Cloud_ProgressSaved"));
    EXPECT_TRUE(shown(std::string(kSection) + "Button_CloudSync"));
    EXPECT_FALSE(shown(std::string(kSection) + "CloudNotReady"));
    EXPECT_EQ(logged("SYNC UI RESULT: action=UploadedLocalToCloud"), 1u);
    run(2.1);
    EXPECT_FALSE(shown("_cloudToast"));
    press(std::string(kSection) + "Button_CloudSync");  // nothing changed since
    run(0.3);
    EXPECT_EQ(text("_cloudToast/_cloudToastLabel"), loc.Get("Cloud_ProgressUpToDate"));

    press(std::string(kSection) + "Button_CloudSave");
    run(0.3);
    EXPECT_EQ(text("_cloudToast/_cloudToastLabel"), loc.Get("Cloud_ProgressSaved"));
}

TEST_F(MenuTest, SyncWhileSignedOutShowsTheErrorThenThatItFailed) {
    GameServices::For(*e).faults.signInStatus = SignInStatus::Canceled;
    enterMenu(0);
    press("_HomeScreen/Button_Settings");
    EXPECT_TRUE(shown(std::string(kSection) + "cloudWarningPanel"));
    EXPECT_EQ(text(std::string(kSection) + "cloudWarningPanel/cloudWarningText"),
              CloudSaveManager::Instance(*e)->GetCloudAvailabilityMessage());
    // Not ready: the sync controls are replaced by their notice; the handler is called as they would.
    EXPECT_FALSE(shown(std::string(kSection) + "Button_CloudSync"));
    EXPECT_TRUE(shown(std::string(kSection) + "CloudNotReady"));
    menu->cloud().OnSyncButtonPressed();
    EXPECT_EQ(text(std::string(kSection) + "_cloudBusyLabel"), Localization::of(*e).Get("Cloud_Syncing"));
    run(0.3);
    // The sign-in error took the busy line; the result (local kept, but nothing synced) then says
    // the sync failed, not that the progress is up to date.
    EXPECT_EQ(text(std::string(kSection) + "_cloudBusyLabel"), "Google Play Games authentication failed: Canceled");
    EXPECT_FALSE(shown(std::string(kSection) + "_cloudBusyLabel"));
    EXPECT_TRUE(shown("_cloudToast"));
    EXPECT_EQ(text("_cloudToast/_cloudToastLabel"), Localization::of(*e).Get("Cloud_SyncFailed"));
}

TEST(MenuCloud, LoadingFromTheCloudAsksFirstAndReplacesAMoreAdvancedProfile) {
    TempDir cloud;
    Device other(cloud.path());
    other.profile().RemoveJustCreatedSaveFlag();
    other.profile().AddCash(5);
    other.profile().SaveUserData();
    other.boot();  // the cloud holds a profile with 5 cash

    Device here(cloud.path());
    here.profile().RemoveJustCreatedSaveFlag();
    here.profile().AddExperience(90000);  // far ahead: the start-up sync keeps and uploads this one
    here.profile().SaveUserData();
    mainMenuManager& menu = here.boot();
    ASSERT_EQ(here.profile().GetCurrentExperience(), 90000);
    // The other device uploads again: the cloud now holds the smaller profile.
    other.profile().AddCash(7);
    CloudSaveManager::Instance(*other.engine)->SaveCurrentLocalToCloud([] {}, [](const std::string&) {});
    other.engine->Advance(0.2, 0.02);

    menu.screens().SettingsScreen();
    menu.cloud().OnLoadFromCloudButtonPressed();
    GameObject* popup = here.engine->Find("UI Root")->findChild("_loadConfirmationPopup");
    EXPECT_TRUE(popup->activeSelf());
    menu.cloud().OnLoadFromCloud_No();
    EXPECT_FALSE(popup->activeSelf());
    EXPECT_EQ(here.profile().GetCurrentExperience(), 90000);
    menu.cloud().OnLoadFromCloudButtonPressed();
    menu.cloud().OnLoadFromCloud_Yes();
    here.engine->Advance(1.0, 0.02);
    EXPECT_EQ(here.profile().GetCurrentExperience(), 0);
    EXPECT_EQ(here.profile().GetCurrentCash(), 12);
    EXPECT_EQ(here.engine->Find("UI Root")->findChild("_cloudToast/_cloudToastLabel")->GetComponent<Label>()->text,
              Localization::of(*here.engine).Get("Cloud_ProgressLoaded"));
    EXPECT_EQ(here.engine->Find("UI Root")->findChild("Bars/_currencyScreen/_moneyCountLabel")->GetComponent<Label>()->text,
              "12");
}

TEST_F(MenuTest, TheMenuMakesTheCloudManagerSoPauseAndQuitUpload) {
    enterMenu(0);
    ASSERT_TRUE(CloudSaveManager::HasInstance(*e));
    ASSERT_NE(FindCloudSaveHooks(*e), nullptr);
    // Past the throttle since the start-up upload: a pause uploads in the background.
    const float before = CloudSaveManager::Instance(*e)->lastCloudSaveTime();
    run(46);
    e->SendApplicationPause(true);
    run(0.5);
    EXPECT_GT(CloudSaveManager::Instance(*e)->lastCloudSaveTime(), before);
}
