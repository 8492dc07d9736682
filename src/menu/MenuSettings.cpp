/*
 * Runs the settings screen: each handler changes one stored number, applies it to the engine where
 * that is needed and redraws the matching icon or label. Values go through get and set, which
 * reach the profile by index; set also marks the menu dirty, and the actual save happens when the
 * player goes home. Choices from a list are stored as positions in the tables below, not as the
 * values themselves. The widgets live in a SettingsView that setUp finds, so setUp has to come
 * before opening the screen. Opening it refreshes the widgets from the stored values.
 */
#include "menu/MenuSettings.h"

#include <array>

#include "core/AppStart.h"
#include "core/Settings.h"
#include "menu/MenuProgress.h"
#include "menu/MenuViews.h"
#include "menu/mainMenuManager.h"
#include "platform/audio/Audio.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/Difficulty.h"

namespace trovanix {

using namespace settings;

namespace {
// The setting stores a position in this list, so 1 means 60. Reordering or inserting entries would
// change what saved profiles mean.
constexpr std::array<int, 5> kFrameRates = {30, 60, 100, 120, 144};
// The stored position runs opposite to the device's level: position 0 is Ultra and gives level 3,
// position 3 is Low and gives level 0. kQualityLabels has to keep the same order.
constexpr std::array<int, 4> kQualityLevels = {3, 2, 1, 0};  // Ultra, High, Medium, Low
constexpr std::array<const char*, 4> kQualityLabels = {"UI_Settings_Quality_Ultra", "UI_Settings_Quality_High",
                                                       "UI_Settings_Quality_Medium", "UI_Settings_Quality_Low"};
// The settings screen's order, Right goes forwards: Normal, Hard, Extreme, Zen, Easy.
constexpr std::array<int, 5> kDifficultyOrder = {0, 1, 4, 3, 2};
}  // namespace

void MenuSettings::Widgets::describeFields(FieldTable<Widgets>& f) {
    f.add("_page1", &Widgets::_page1);
    f.add("_page2", &Widgets::_page2);
    f.add("_languageLabel", &Widgets::_languageLabel);
    f.add("_qualityLabel", &Widgets::_qualityLabel);
    f.add("_fpsLabel", &Widgets::_fpsLabel);
    f.add("_difficultyLabel", &Widgets::_difficultyLabel);
    f.add("_soundOnIcon", &Widgets::_soundOnIcon);
    f.add("_soundOffIcon", &Widgets::_soundOffIcon);
    f.add("_musicOnIcon", &Widgets::_musicOnIcon);
    f.add("_musicOffIcon", &Widgets::_musicOffIcon);
    f.add("_invertOnIcon", &Widgets::_invertOnIcon);
    f.add("_invertOffIcon", &Widgets::_invertOffIcon);
    f.add("_skipParkingOnIcon", &Widgets::_skipParkingOnIcon);
    f.add("_skipParkingOffIcon", &Widgets::_skipParkingOffIcon);
    f.add("_chaseCameraOnIcon", &Widgets::_chaseCameraOnIcon);
    f.add("_chaseCameraOffIcon", &Widgets::_chaseCameraOffIcon);
    f.add("_wheelIcon", &Widgets::_wheelIcon);
    f.add("_buttonsIcon", &Widgets::_buttonsIcon);
    f.add("_gamepadIcon", &Widgets::_gamepadIcon);
    f.add("_sensitivityNormalIcon", &Widgets::_sensitivityNormalIcon);
    f.add("_sensitivityHighIcon", &Widgets::_sensitivityHighIcon);
    f.add("_gamepadButton", &Widgets::_gamepadButton);
    f.add("_gamepadLabels", &Widgets::_gamepadLabels);
    f.add("_gamepadDetectedColor", &Widgets::_gamepadDetectedColor);
    f.add("_gamepadNotDetectedColor", &Widgets::_gamepadNotDetectedColor);
}

void MenuSettings::describeHandlers(PartHandlerTable<MenuSettings>& h) {
    h.add("SettingsPageToggle", &MenuSettings::SettingsPageToggle);
    h.add("ChangeLanguageRight", &MenuSettings::ChangeLanguageRight);
    h.add("ChangeLanguageLeft", &MenuSettings::ChangeLanguageLeft);
    h.add("ToggleQualityLeft", &MenuSettings::ToggleQualityLeft);
    h.add("ToggleQualityRight", &MenuSettings::ToggleQualityRight);
    h.add("ToggleAntialiasing", &MenuSettings::ToggleAntialiasing);
    h.add("FPSLimitLeft", &MenuSettings::FPSLimitLeft);
    h.add("FPSLimitRight", &MenuSettings::FPSLimitRight);
    h.add("ToggleControls", &MenuSettings::ToggleControls);
    h.add("ToggleControls_Wheel", &MenuSettings::ToggleControls_Wheel);
    h.add("ToggleControls_Buttons", &MenuSettings::ToggleControls_Buttons);
    h.add("ToggleControls_Gamepad", &MenuSettings::ToggleControls_Gamepad);
    h.add("ToggleSensitivity", &MenuSettings::ToggleSensitivity);
    h.add("ToggleSoundEffects", &MenuSettings::ToggleSoundEffects);
    h.add("ToggleMusic", &MenuSettings::ToggleMusic);
    h.add("ToggleInvertYAxis", &MenuSettings::ToggleInvertYAxis);
    h.add("ToggleSkipParking", &MenuSettings::ToggleSkipParking);
    h.add("ToggleChaseCamera", &MenuSettings::ToggleChaseCamera);
    h.add("ToggleDifficultyLeft", &MenuSettings::ToggleDifficultyLeft);
    h.add("ToggleDifficultyRight", &MenuSettings::ToggleDifficultyRight);
}

// w_ points into the view's own struct, so it is valid just as long as that view lives. If no view
// is found, w_ keeps the value it had.
void MenuSettings::setUp() {
    if (SettingsView* view = menu().gameObject().GetComponentInChildren<SettingsView>(true)) w_ = &view->w;
}

// Without a profile each setting reads as 0, which is also a real choice: 30 frames, Ultra
// quality, Normal difficulty.
int MenuSettings::get(int index) const {
    const PlayerDataManager* p = profile();
    return p ? p->GetPlayerSettings(index) : 0;
}

// The menu is marked dirty even when the value is the same as before. Nothing is written out here;
// MenuScreens::saveDirtySettings does that later.
void MenuSettings::set(int index, int value) {
    if (PlayerDataManager* p = profile()) p->ChangePlayerSettings(index, value);
    menu()._settingsAreDirty = true;
}

bool MenuSettings::gamepadConnected() const { return engine().input().gamepad.connected; }

// ---- Opening --------------------------------------------------------------------------------

void MenuSettings::SettingsScreen() {
    clickSound();
    MenuScreens& screens = menu().screens();
    // Clears the menu before anything is shown, since this call would hide the settings screen
    // again. The widgets are filled next, so the screen appears with current values.
    screens.DeactivateAllScreens();
    SetupSettingsScreen();
    show(screens._MainMenuClatter, false);
    show(screens._SettingsScreen, true);
    // The screen reopens on page one whatever page it was left on. Pages exist both in MenuScreens
    // and in the widgets, and the two pairs are switched together.
    show(screens._SettingsPage1, true);
    show(screens._SettingsPage2, false);
    show(w_->_page1, true);
    show(w_->_page2, false);
}

void MenuSettings::SettingsPageToggle() {
    MenuScreens& screens = menu().screens();
    // The page one object in MenuScreens decides which page is showing; the widgets' own page is
    // asked just when that field is null. Both pairs then follow this one answer, so they cannot
    // drift apart.
    const bool first = screens._SettingsPage1 ? screens._SettingsPage1->activeSelf() : w_->_page1 && w_->_page1->activeSelf();
    show(screens._SettingsPage1, !first);
    show(screens._SettingsPage2, first);
    show(w_->_page1, !first);
    show(w_->_page2, first);
}

void MenuSettings::refreshIcons() {
    const auto pair = [](GameObject* on, GameObject* off, bool value) {
        show(on, value);
        show(off, !value);
    };
    pair(w_->_invertOnIcon, w_->_invertOffIcon, get(kInvertVerticalAxis) != 0);
    pair(w_->_skipParkingOnIcon, w_->_skipParkingOffIcon, get(kSkipParking) != 0);
    pair(w_->_chaseCameraOnIcon, w_->_chaseCameraOffIcon, get(kChaseCamera) != 0);
    pair(w_->_soundOnIcon, w_->_soundOffIcon, get(kSoundEffects) != 0);
    pair(w_->_musicOnIcon, w_->_musicOffIcon, get(kMusic) != 0);
    const int scheme = get(kControlScheme);
    // The wheel icon stands for any value that is neither buttons nor gamepad, so an unknown
    // scheme still shows one icon.
    show(w_->_wheelIcon, scheme != kSchemeButtons && scheme != kSchemeGamepad);
    show(w_->_buttonsIcon, scheme == kSchemeButtons);
    show(w_->_gamepadIcon, scheme == kSchemeGamepad);
    pair(w_->_sensitivityHighIcon, w_->_sensitivityNormalIcon, get(kSteeringSensitivity) == 1);
}

void MenuSettings::refreshQualityLabel() {
    const int q = get(kGraphicsQuality);
    // A value outside the table leaves the label as it was. The test for a negative value must
    // come before the cast to an unsigned index.
    if (w_->_qualityLabel && q >= 0 && q < static_cast<int>(kQualityLabels.size()))
        w_->_qualityLabel->SetKey(kQualityLabels[static_cast<std::size_t>(q)]);
}

void MenuSettings::refreshFrameRateLabel() {
    const int f = get(kFrameRateLimit);
    // The table's number is shown, not the stored position: 2 gives "100". It is plain text
    // without a language key, so stepLanguage has no need to refresh it.
    if (w_->_fpsLabel && f >= 0 && f < static_cast<int>(kFrameRates.size()))
        w_->_fpsLabel->SetText(std::to_string(kFrameRates[static_cast<std::size_t>(f)]));
}

void MenuSettings::refreshDifficultyLabel() {
    const int d = get(kDifficulty);
    // An unknown difficulty leaves this label and the start flow's labels alone.
    if (d < 0 || d > static_cast<int>(Difficulty::Extreme)) return;
    if (w_->_difficultyLabel) w_->_difficultyLabel->SetKey(std::string(DifficultyLabelKey(static_cast<Difficulty>(d))));
    menu().startFlow().UpdateDifficultyLabels();
}

void MenuSettings::SetupSettingsScreen() {
    menu().cloud().RefreshCloudUI();
    // A gamepad scheme without a gamepad falls back to the wheel.
    if (get(kControlScheme) == kSchemeGamepad && !gamepadConnected()) set(kControlScheme, kSchemeWheel);
    // Comes after the fallback above, so the icons show the wheel rather than a gamepad that is
    // gone. That fallback uses set, so merely opening the screen can mark the settings dirty.
    refreshIcons();
    refreshDifficultyLabel();
    refreshQualityLabel();
    refreshFrameRateLabel();
    SetCurrentLanguageInSettings();
    ShowGamepad(gamepadConnected());
}

// ---- Language -------------------------------------------------------------------------------

void MenuSettings::stepLanguage(int direction) {
    clickSound();
    Localization& loc = Localization::of(engine());
    const auto& languages = loc.languages();
    if (languages.empty()) return;
    const int count = static_cast<int>(languages.size());
    // Adding count before the second remainder keeps the result from going negative, as C++ keeps
    // the sign of the dividend. With three languages, a step of -1 from 0 gives -1, then 2; a step
    // of +1 from 2 gives 0.
    _currentLanguage = ((_currentLanguage + direction) % count + count) % count;
    const std::string& name = languages[static_cast<std::size_t>(_currentLanguage)];
    loc.setLanguage(name);
    if (w_->_languageLabel) w_->_languageLabel->SetText(name);
    set(kLanguage, _currentLanguage);
    // The news stays hidden until the refresh that follows the save on the way home, which the
    // dirty flag set above brings about.
    menu().presenter().showNews(false);
    // These two labels are set through keys, so they are set again after the language change.
    refreshDifficultyLabel();
    refreshQualityLabel();
}

// Goes from the stored position to the language in use; SetCurrentLanguageInSettings goes the
// other way. A position outside the list changes nothing.
void MenuSettings::SetCurrentLanguageInGame() {
    Localization& loc = Localization::of(engine());
    const auto& languages = loc.languages();
    if (_currentLanguage >= 0 && static_cast<std::size_t>(_currentLanguage) < languages.size())
        loc.setLanguage(languages[static_cast<std::size_t>(_currentLanguage)]);
}

// Finds the position of the language in use by its name, so that the next step starts from there.
// If the name is not in the list, the position and label stay as they are.
void MenuSettings::SetCurrentLanguageInSettings() {
    const Localization& loc = Localization::of(engine());
    const auto& languages = loc.languages();
    for (std::size_t i = 0; i < languages.size(); ++i)
        if (languages[i] == loc.language()) {
            _currentLanguage = static_cast<int>(i);
            if (w_->_languageLabel) w_->_languageLabel->SetText(languages[i]);
        }
}

// ---- Quality and frame rate -----------------------------------------------------------------

void MenuSettings::stepQuality(int direction) {
    clickSound();
    menu()._settingsAreDirty = true;
    const int q = get(kGraphicsQuality);
    if (q < 0 || q > 3) return;  // an unknown value stays as it is
    // Adding 4 keeps a step to the left from going below zero: from 0, a step of -1 gives 3, and
    // from 3 a step of +1 gives 0.
    const int next = (q + direction + 4) % 4;
    set(kGraphicsQuality, next);
    // The new level takes effect at once; the profile gets the position, the device the level from
    // the table.
    engine().device().qualityLevel = kQualityLevels[static_cast<std::size_t>(next)];
    refreshQualityLabel();
}

void MenuSettings::stepFrameRate(int direction) {
    int next = get(kFrameRateLimit) + direction;
    // Wraps at both ends: 4 plus 1 becomes 0, and 0 minus 1 becomes 4. A stored value far outside
    // the list is also brought back to one of the ends, so the lookup below stays within the
    // table.
    if (next >= static_cast<int>(kFrameRates.size())) next = 0;
    if (next < 0) next = static_cast<int>(kFrameRates.size()) - 1;
    set(kFrameRateLimit, next);
    engine().time().targetFrameRate = kFrameRates[static_cast<std::size_t>(next)];
    refreshFrameRateLabel();
}

// ---- Controls -------------------------------------------------------------------------------

void MenuSettings::setScheme(int scheme) {
    set(kControlScheme, scheme);
    refreshIcons();
}

void MenuSettings::ToggleControls() {
    clickSound();
    // The cycle runs wheel, gamepad, buttons and back to wheel. Without a gamepad it skips that
    // stop and alternates between wheel and buttons.
    const int scheme = get(kControlScheme);
    if (scheme == kSchemeButtons) setScheme(kSchemeWheel);
    else if (scheme == kSchemeGamepad) setScheme(kSchemeButtons);
    else setScheme(gamepadConnected() ? kSchemeGamepad : kSchemeButtons);
}

void MenuSettings::ToggleControls_Wheel() {
    clickSound();
    setScheme(kSchemeWheel);
}

void MenuSettings::ToggleControls_Buttons() {
    clickSound();
    setScheme(kSchemeButtons);
}

void MenuSettings::ToggleControls_Gamepad() {
    clickSound();
    // The click still sounds, but the scheme stays as it is while no gamepad is connected.
    if (!gamepadConnected()) return;
    setScheme(kSchemeGamepad);
}

void MenuSettings::ToggleSensitivity() {
    clickSound();
    set(kSteeringSensitivity, get(kSteeringSensitivity) == 1 ? 0 : 1);
    refreshIcons();
}

// Affects the button and label colours alone; the chosen scheme is changed elsewhere, by
// SetupSettingsScreen or the toggles.
void MenuSettings::ShowGamepad(bool connected) {
    if (w_->_gamepadButton) w_->_gamepadButton->isEnabled = connected;
    for (Label* l : w_->_gamepadLabels)
        if (l) l->setColor(connected ? w_->_gamepadDetectedColor : w_->_gamepadNotDetectedColor);
}

// ---- Sound and the other switches -----------------------------------------------------------

void MenuSettings::ToggleSoundEffects() {
    menu()._settingsAreDirty = true;
    SoundManager* sound = SoundManager::Instance(engine());
    // The sound manager's live volume decides the direction, and the stored setting stands in when
    // there is no manager. The comparisons are exact, so a volume between 0 and 1 switches nothing
    // and just redraws the icons.
    const float volume = sound ? sound->volume : static_cast<float>(get(kSoundEffects));
    if (volume == 1.0f) {
        set(kSoundEffects, 0);
        if (sound) sound->SetVolume(0);
    } else if (volume == 0.0f) {
        set(kSoundEffects, 1);
        if (sound) sound->SetVolume(1);
        refreshIcons();
        // Played after the volume is back up, so the player hears that sound is on. Switching off
        // plays no click.
        clickSound();
        return;
    }
    refreshIcons();
}

void MenuSettings::ToggleMusic() {
    clickSound();
    SoundManager* sound = SoundManager::Instance(engine());
    const float volume = sound ? sound->musicVolume : static_cast<float>(get(kMusic));
    // Any volume above 0 counts as on, so 0.5 goes to 0 and the next press gives 1.
    const int next = volume > 0 ? 0 : 1;
    set(kMusic, next);
    if (sound) sound->SetMusicVolume(static_cast<float>(next));
    refreshIcons();
    // The menu music and the counting sound are separate sources with their own volume, so each is
    // set along with the manager's.
    if (AudioSource* music = menu().startFlow()._menuMusic) music->volume = static_cast<float>(next);
    if (AudioSource* counting = menu().bars()._countingSoundSource) counting->volume = static_cast<float>(next);
}

// Any value other than 0 counts as on and becomes 0, the same reading refreshIcons uses for these
// switches.
void MenuSettings::flip(int index) {
    set(index, get(index) == 0 ? 1 : 0);
    refreshIcons();
}

void MenuSettings::ToggleInvertYAxis() { flip(kInvertVerticalAxis); }
void MenuSettings::ToggleSkipParking() { flip(kSkipParking); }
void MenuSettings::ToggleChaseCamera() { flip(kChaseCamera); }

// Steps along kDifficultyOrder rather than by number, so a direction of +1 takes a stored 1 (Hard)
// to 4 (Extreme), not to 2.
void MenuSettings::stepDifficulty(int direction) {
    clickSound();
    set(kDifficulty, progress::StepThroughCycle(kDifficultyOrder, get(kDifficulty), direction, 0));  // unknown: from Normal
    refreshDifficultyLabel();
}

}  // namespace trovanix
