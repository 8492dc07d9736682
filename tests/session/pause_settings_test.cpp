// The pause panel's settings through its real buttons in the in-level interface, saved with the
// profile and read back by a new engine on the same data folder.

#include <gtest/gtest.h>

#include "core/AppStart.h"
#include "core/Settings.h"
#include "session/session_fixture.h"

namespace trovanix::testing {

namespace {

// Checks the pause panel's settings in three places: the profile in memory, the running game
// (icons, volumes, device quality) and the data folder. This helper does the last by starting a
// second engine on the same folder and reading the setting from its freshly loaded profile, while
// the level under test goes on running. Settings change in memory at each click but reach the
// folder when Resume closes the pause, so the tests click through the panels first and read the
// folder around that click.
int savedSetting(const std::filesystem::path& dataDir, int index) {
    EngineOptions options;
    options.dataDir = dataDir;
    TestEngine restarted(options);
    return PlayerDataManager::Instance(*restarted)->GetPlayerSettings(index);
}

}  // namespace

TEST(PauseSettings, EachSwitchChangesTheProfileShowsItsIconAndIsSavedOnResume) {
    SessionLevel level({.profile = [](PlayerDataManager& p) {
        p.ChangePlayerSettings(settings::kSoundEffects, 1);
        p.ChangePlayerSettings(settings::kMusic, 1);
        p.ChangePlayerSettings(settings::kControlScheme, settings::kSchemeWheel);
        p.ChangePlayerSettings(settings::kSteeringSensitivity, 0);
        p.ChangePlayerSettings(settings::kGraphicsQuality, 1);
    }});
    level.closeStartPopup();
    // Writes the starting values to the folder, so the later check that sound is still saved as 1
    // has a known value to find while the profile in memory already holds 0.
    ASSERT_TRUE(level.profile->SaveUserData());
    const std::filesystem::path dataDir = level.e->options().dataDir;
    EXPECT_FALSE(level.shown("SettingsPanel"));

    level.click("PauseButton");
    level.click("PauseSettingsButton");
    ASSERT_TRUE(level.shown("SettingsPanel"));
    EXPECT_FALSE(level.shown("PausePanel"));
    EXPECT_TRUE(level.shown("SoundEffectsOnIcon"));
    EXPECT_TRUE(level.shown("MusicOnIcon"));
    EXPECT_TRUE(level.shown("GraphicsHighIcon"));

    level.click("SoundButton");
    EXPECT_EQ(level.profile->GetPlayerSettings(settings::kSoundEffects), 0);
    EXPECT_TRUE(level.shown("SoundEffectsOffIcon"));
    EXPECT_FALSE(level.shown("SoundEffectsOnIcon"));
    EXPECT_EQ(SoundManager::Instance(*level.e)->volume, 0);

    level.click("MusicButton");
    EXPECT_EQ(level.profile->GetPlayerSettings(settings::kMusic), 0);
    EXPECT_TRUE(level.shown("MusicOffIcon"));
    EXPECT_FALSE(level.shown("MusicOnIcon"));
    EXPECT_EQ(SoundManager::Instance(*level.e)->musicVolume, 0);

    level.click("GraphicsLowButton");
    // The quality buttons act on the device alone. The profile keeps the 1 chosen in the setup,
    // and that 1 is also what the saved values are compared with at the end.
    EXPECT_EQ(level.profile->GetPlayerSettings(settings::kGraphicsQuality), 1) << "the menu's setting stays";
    EXPECT_EQ(level.e->device().qualityLevel, 0);
    EXPECT_TRUE(level.shown("GraphicsLowIcon"));
    EXPECT_FALSE(level.shown("GraphicsHighIcon"));
    EXPECT_TRUE(level.ui->controls().settingsDirty());

    level.click("SettingsBackButton");
    EXPECT_TRUE(level.shown("PausePanel"));
    EXPECT_FALSE(level.shown("SettingsPanel"));
    // The setup chose the wheel scheme, so this click has to switch to buttons; likewise the
    // sensitivity click takes its setting from 0 to 1.
    level.click("SteeringRightButton");
    EXPECT_EQ(level.profile->GetPlayerSettings(settings::kControlScheme), settings::kSchemeButtons);
    EXPECT_TRUE(level.shown("ControlsButtonsIcon"));
    level.click("SensitivityButton");
    EXPECT_EQ(level.profile->GetPlayerSettings(settings::kSteeringSensitivity), 1);
    EXPECT_TRUE(level.shown("HiSensitivityIcon"));

    // The profile already holds 0 here, so reading 1 from the folder proves that the clicks alone
    // write nothing.
    EXPECT_EQ(savedSetting(dataDir, settings::kSoundEffects), 1) << "saved only as the pause closes";
    level.click("ResumeButton");
    EXPECT_FALSE(level.ui->controls().settingsDirty());

    const struct {
        int index;
        int value;
    } saved[] = {{settings::kSoundEffects, 0},
                 {settings::kMusic, 0},
                 {settings::kGraphicsQuality, 1},
                 {settings::kControlScheme, settings::kSchemeButtons},
                 {settings::kSteeringSensitivity, 1}};
    for (const auto& s : saved) EXPECT_EQ(savedSetting(dataDir, s.index), s.value) << "setting " << s.index;
    level.expectNoErrors();
}

TEST(PauseSettings, SwitchingBackOnRestoresVolumesAndTheQualityButtonsFollowEachOther) {
    SessionLevel level({.profile = [](PlayerDataManager& p) {
        p.ChangePlayerSettings(settings::kSoundEffects, 0);
        p.ChangePlayerSettings(settings::kMusic, 0);
    }});
    level.closeStartPopup();
    const std::filesystem::path dataDir = level.e->options().dataDir;
    level.click("PauseButton");
    level.click("PauseSettingsButton");
    EXPECT_TRUE(level.shown("SoundEffectsOffIcon"));
    EXPECT_TRUE(level.shown("MusicOffIcon"));

    level.click("SoundButton");
    level.click("MusicButton");
    EXPECT_EQ(level.profile->GetPlayerSettings(settings::kSoundEffects), 1);
    EXPECT_EQ(level.profile->GetPlayerSettings(settings::kMusic), 1);
    EXPECT_EQ(SoundManager::Instance(*level.e)->volume, 1);
    // Both the fade flag and the source's own volume are checked: a fade just begun would leave
    // the volume below 1 on its way up.
    EXPECT_FALSE(level.ui->flow().musicFadingIn()) << "music on is full volume at once";
    const AudioSource* music = level.ui->flow().widgets().BgMusicPlayer;
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->volume, 1);

    // Read from the profile instead of written as a number, since this test's setup leaves the
    // graphics setting at its default.
    const int menuGraphics = level.profile->GetPlayerSettings(settings::kGraphicsQuality);
    const struct {
        const char* button;
        int quality;
        const char* mark;
    } quality[] = {{"GraphicsMediumButton", 1, "GraphicsMediumIcon"},
                   {"GraphicsHighButton", 2, "GraphicsHighIcon"},
                   {"GraphicsLowButton", 0, "GraphicsLowIcon"}};
    // The order medium, high, low makes each click move away from the quality set before it, so
    // the previous mark has to go out as the new one comes on.
    for (const auto& q : quality) {
        level.click(q.button);
        EXPECT_EQ(level.profile->GetPlayerSettings(settings::kGraphicsQuality), menuGraphics) << q.button;
        EXPECT_EQ(level.e->device().qualityLevel, q.quality) << q.button;
        int marks = 0;
        // Each shown call adds 1 or 0, so a sum of 1 means exactly one icon is lit; the check
        // after it says that it is the right one.
        for (const char* m : {"GraphicsLowIcon", "GraphicsMediumIcon", "GraphicsHighIcon"}) marks += level.shown(m);
        EXPECT_EQ(marks, 1) << q.button;
        EXPECT_TRUE(level.shown(q.mark)) << q.button;
    }

    // The controls sub-panel swaps with the pause panel the same way.
    level.click("SettingsBackButton");
    level.click("PauseControlsButton");
    EXPECT_TRUE(level.shown("ControlsPanel"));
    EXPECT_FALSE(level.shown("PausePanel"));
    level.click("ControlsBackButton");
    EXPECT_TRUE(level.shown("PausePanel"));
    level.click("ResumeButton");
    // Sound and music were 0 when the level started, so reading 1 for both shows that Resume saved
    // the two clicks.
    EXPECT_EQ(savedSetting(dataDir, settings::kSoundEffects), 1);
    EXPECT_EQ(savedSetting(dataDir, settings::kMusic), 1);
    EXPECT_EQ(savedSetting(dataDir, settings::kGraphicsQuality), menuGraphics);
}

}  // namespace trovanix::testing
