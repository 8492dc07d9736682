#pragma once
// The settings screen: language, graphics quality, frame-rate limit, control scheme, steering
// sensitivity, sound, music, vertical-axis inversion, parking skip and the default difficulty.
// Each is one entry of the profile's settings table, changed in place and applied at once; the
// menu saves the profile when the player goes home after a change (`_settingsAreDirty`), and the
// next level reads the entries when it starts. Its widgets are the template "SettingsControls"
// (data/templates/SettingsControls.json) on the settings screen, whose root `SettingsView` carries
// them.

#include <vector>

#include "menu/MenuPart.h"
#include "platform/math/Math.h"

namespace trovanix {

class Button;
class Label;

class MenuSettings : public MenuPart {
public:
    struct Widgets {
        GameObject* _page1 = nullptr;  // shown with the screen's first and second pages
        GameObject* _page2 = nullptr;
        Label* _languageLabel = nullptr;
        Label* _qualityLabel = nullptr;
        Label* _fpsLabel = nullptr;
        Label* _difficultyLabel = nullptr;
        GameObject* _soundOnIcon = nullptr;
        GameObject* _soundOffIcon = nullptr;
        GameObject* _musicOnIcon = nullptr;
        GameObject* _musicOffIcon = nullptr;
        GameObject* _invertOnIcon = nullptr;
        GameObject* _invertOffIcon = nullptr;
        GameObject* _skipParkingOnIcon = nullptr;
        GameObject* _skipParkingOffIcon = nullptr;
        GameObject* _chaseCameraOnIcon = nullptr;
        GameObject* _chaseCameraOffIcon = nullptr;
        GameObject* _wheelIcon = nullptr;
        GameObject* _buttonsIcon = nullptr;
        GameObject* _gamepadIcon = nullptr;
        GameObject* _sensitivityNormalIcon = nullptr;
        GameObject* _sensitivityHighIcon = nullptr;
        Button* _gamepadButton = nullptr;  // enabled while a gamepad is connected
        std::vector<Label*> _gamepadLabels;
        Color _gamepadDetectedColor = Color::white();
        Color _gamepadNotDetectedColor{0.5f, 0.5f, 0.5f, 1};

        static void describeFields(FieldTable<Widgets>& fields);
    };

    static void describeFields(FieldTable<MenuSettings>&) {}
    static void describeHandlers(PartHandlerTable<MenuSettings>& handlers);
    void setUp();
    const Widgets& widgets() const { return *w_; }

    // ---- Handlers ------------------------------------------------------------------------
    void SettingsScreen();
    void SetupSettingsScreen();
    void SettingsPageToggle();
    void ChangeLanguageRight() { stepLanguage(+1); }
    void ChangeLanguageLeft() { stepLanguage(-1); }
    void SetCurrentLanguageInGame();
    void SetCurrentLanguageInSettings();
    void ToggleQualityLeft() { stepQuality(+1); }
    void ToggleQualityRight() { stepQuality(-1); }
    void ToggleAntialiasing() {}
    void FPSLimitLeft() { stepFrameRate(-1); }
    void FPSLimitRight() { stepFrameRate(+1); }
    void ToggleControls();
    void ToggleControls_Wheel();
    void ToggleControls_Buttons();
    void ToggleControls_Gamepad();
    void ToggleSensitivity();
    void ToggleSoundEffects();
    void ToggleMusic();
    void ToggleInvertYAxis();
    void ToggleSkipParking();
    void ToggleChaseCamera();
    void ToggleDifficultyLeft() { stepDifficulty(-1); }
    void ToggleDifficultyRight() { stepDifficulty(+1); }
    // The gamepad's look on the screen (the menu's gamepad check calls it).
    void ShowGamepad(bool connected);

    int currentLanguage() const { return _currentLanguage; }

private:
    int get(int index) const;
    void set(int index, int value);
    void stepLanguage(int direction);
    void stepQuality(int direction);
    void stepFrameRate(int direction);
    void stepDifficulty(int direction);
    void flip(int index);
    void setScheme(int scheme);
    void refreshIcons();
    void refreshQualityLabel();
    void refreshFrameRateLabel();
    void refreshDifficultyLabel();
    bool gamepadConnected() const;
    Widgets none_;
    const Widgets* w_ = &none_;
    int _currentLanguage = 0;
};

}  // namespace trovanix
