// The settings screen pressed through its real buttons: each setting's steps, the save the menu
// makes when the player goes home (read back with `trovanix save show`), and the next level
// starting with the new frame-rate cap, control scheme and difficulty.

#include <nlohmann/json.hpp>

#include <string>

#include "core/AppStart.h"
#include "menu_fixture.h"
#include "platform/ui/Localization.h"
#include "session/UIManager.h"
#include "support/RunProgram.h"

using namespace trovanix;
using trovanix::testing::MenuTest;
using trovanix::testing::runProgram;

namespace {

const std::string kPage1 = "_SettingsScreen/SettingsControls/Page1/";
const std::string kPage2 = "_SettingsScreen/SettingsControls/Page2/";

class SettingsTest : public MenuTest {
protected:
    void openSettings() {
        enterMenu(0);
        press("_HomeScreen/Button_Settings");
        ASSERT_EQ(screen(), "_SettingsScreen");
    }
    int setting(int index) { return profile().GetPlayerSettings(index); }
};

}  // namespace

TEST_F(SettingsTest, EachStepWrapsAsTheScreenOrdersIt) {
    openSettings();
    EXPECT_EQ(text(kPage1 + "FrameRateLabel"), "60");  // a new profile
    // Language: Left from the first is the last, Right from the last is the first.
    press(kPage1 + "Button_LanguageLeft");
    EXPECT_EQ(setting(4), 16);
    EXPECT_EQ(text(kPage1 + "LanguageLabel"), Localization::of(*e).languages().back());
    EXPECT_EQ(Localization::of(*e).language(), Localization::of(*e).languages().back());
    press(kPage1 + "Button_LanguageRight");
    EXPECT_EQ(text(kPage1 + "LanguageLabel"), "English");
    // Quality: Right from Ultra is Low, Left from Low is Ultra.
    press(kPage1 + "Button_QualityRight");
    EXPECT_EQ(setting(7), 3);
    EXPECT_EQ(e->device().qualityLevel, 0);
    EXPECT_EQ(text(kPage1 + "QualityLabel"), "Low");
    press(kPage1 + "Button_QualityLeft");
    EXPECT_EQ(setting(7), 0);
    // Frame rate: 60 -> 30 -> 144 -> 30.
    press(kPage1 + "Button_FrameRateLeft");
    press(kPage1 + "Button_FrameRateLeft");
    EXPECT_EQ(text(kPage1 + "FrameRateLabel"), "144");
    EXPECT_EQ(e->time().targetFrameRate, 144);
    press(kPage1 + "Button_FrameRateRight");
    EXPECT_EQ(text(kPage1 + "FrameRateLabel"), "30");
    // Difficulty: Right goes Normal, Hard, Extreme, Zen, Easy; Left from Extreme is Hard.
    for (int want : {1, 4, 3}) {
        press(kPage1 + "Button_DifficultyRight");
        EXPECT_EQ(setting(6), want);
    }
    EXPECT_EQ(text(kPage1 + "DifficultyLabel"), "Zen");
    // A language change re-localises the Zen label.
    press(kPage1 + "Button_LanguageRight");
    EXPECT_EQ(object(kPage1 + "DifficultyLabel").GetComponent<Label>()->key, "UI_Zen");
    press(kPage1 + "Button_LanguageLeft");
    press(kPage1 + "Button_DifficultyLeft");
    press(kPage1 + "Button_DifficultyLeft");
    EXPECT_EQ(setting(6), 1);
    // Controls without a gamepad: wheel, buttons, wheel; the gamepad button does nothing.
    press("_SettingsScreen/_SettingsPage1/Button_SettingsNextPage");
    EXPECT_TRUE(shown(kPage2 + "Button_Controls"));
    EXPECT_FALSE(shown("_SettingsScreen/_SettingsPage1"));
    press(kPage2 + "Button_Controls");
    EXPECT_EQ(setting(2), 1);
    EXPECT_TRUE(shown(kPage2 + "Button_Controls/Buttons"));
    press(kPage2 + "Button_Controls");
    EXPECT_EQ(setting(2), 0);
    press(kPage2 + "Button_ControlsGamepad");
    EXPECT_EQ(setting(2), 0);
    press(kPage2 + "Button_SettingsPreviousPage");
    EXPECT_TRUE(shown("_SettingsScreen/_SettingsPage1/CloudSection"));
}

TEST_F(SettingsTest, ChangesAreSavedWhenThePlayerGoesHomeAndTheNextLevelStartsWithThem) {
    openSettings();
    press(kPage1 + "Button_LanguageRight");    // 4: 1 (Polski)
    press(kPage1 + "Button_QualityLeft");      // 7: 1 (High)
    press(kPage1 + "Button_FrameRateRight");   // 18: 2 (100 a second)
    press(kPage1 + "Button_DifficultyRight");  // 6: 1 (Hard)
    press(kPage1 + "Button_Sound");            // 0: 1
    press(kPage1 + "Button_Music");            // 1: 1
    press("_SettingsScreen/_SettingsPage1/Button_SettingsNextPage");
    press(kPage2 + "Button_Controls");         // 2: 1 (buttons)
    press(kPage2 + "Button_Sensitivity");      // 17: 1
    press(kPage2 + "Button_InvertY");          // 21: 1
    press(kPage2 + "Button_SkipParking");      // 20: 1
    EXPECT_TRUE(shown(kPage2 + "Button_SkipParking/On"));
    EXPECT_TRUE(shown(kPage2 + "Button_Sensitivity/High"));
    EXPECT_EQ(SoundManager::Instance(*e)->volume, 1.0f);
    EXPECT_TRUE(menu->_settingsAreDirty);
    const auto saves = e.logSink->count("Saving user data");
    press(kPage2 + "Button_SettingsPreviousPage");
    press("_SettingsScreen/Button_BackToHome");
    EXPECT_EQ(e.logSink->count("Saving user data"), saves + 1);
    EXPECT_FALSE(menu->_settingsAreDirty);

    // The save file holds every change.
    auto r = runProgram({"save", "show", profile().GetPreferredSaveFilePath().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto save = nlohmann::json::parse(r.out);
    EXPECT_EQ(save["status"], "Valid") << r.out;
    std::string want;
    const int values[30] = {1, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 30; ++i) want += (i ? "," : "") + std::to_string(values[i]);
    EXPECT_EQ(save["p_s_d"], want);

    // The next level, started from the career screen, runs with them.
    press("_HomeScreen/Button_Career");
    press("CareerScreens/_CareerScreen/Warehouses/0");
    press("CareerScreens/Warehouse1/Levels/1");
    press("CareerScreens/Warehouse1/Levels/1");
    ASSERT_TRUE(e->AdvanceUntil([&] { return e->FindObjectOfType<UIManager>() != nullptr; }, 2.0));
    run(0.1);
    EXPECT_EQ(e->activeSceneName(), "1");
    EXPECT_EQ(e->time().targetFrameRate, 100);
    UIManager* ui = e->FindObjectOfType<UIManager>();
    EXPECT_TRUE(ui->controls().GetButtonControl());
    EXPECT_FALSE(ui->controls().GetSteeringWheelControl());
    EXPECT_EQ(ui->flow().difficultySetting(), 1);
}

TEST_F(SettingsTest, LeavingWithoutAChangeSavesNothingAndAGamepadSchemeWithoutAGamepadFallsBack) {
    profile().ChangePlayerSettings(2, 2);
    const auto saves = e.logSink->count("Saving user data");
    openSettings();
    EXPECT_EQ(setting(2), 0);  // no gamepad connected: the wheel
    EXPECT_TRUE(object(kPage2 + "Button_Controls/Wheel").activeSelf());
    menu->_settingsAreDirty = false;
    press("_SettingsScreen/Button_BackToHome");
    EXPECT_EQ(e.logSink->count("Saving user data"), saves);
    // With a gamepad the gamepad button picks it.
    e->input().gamepad.connected = true;
    press("_HomeScreen/Button_Settings");
    press("_SettingsScreen/_SettingsPage1/Button_SettingsNextPage");
    press(kPage2 + "Button_ControlsGamepad");
    EXPECT_EQ(setting(2), 2);
    press(kPage2 + "Button_Controls");  // gamepad -> buttons
    EXPECT_EQ(setting(2), 1);
}

TEST_F(MenuTest, TheMenusStartAppliesTheAntiAliasingSetting) {
    for (const auto& [setting, samples] : {std::pair{1, 0}, std::pair{0, 2}, std::pair{7, 2}}) {
        profile().ChangePlayerSettings(settings::kAntiAliasing, setting);
        enterMenu(0);
        EXPECT_EQ(e->device().antiAliasing, samples) << "setting " << setting;  // 7: left as it was
    }
}
