/*
 * Runs the pause panel's settings: sound, music and graphics quality, and the swap between the
 * pause panel and its two sub-panels. A sound or music change goes into the profile and marks the
 * settings dirty, is then applied to the playing audio, and ends with a refresh of the icons. The
 * level flow writes the profile later, when it sees the dirty mark. Graphics changes go to the
 * engine's device alone. The icons are redrawn from the stored settings and the device, so they
 * also follow changes made elsewhere.
 */
#include "session/PauseSettings.h"

#include <algorithm>

#include "core/AppStart.h"
#include "core/Settings.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix {

namespace {

void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
// Tests the object's own flag, not its parents', so the swap below works even while a parent is
// hidden.
bool shown(const GameObject* o) { return o && o->activeSelf(); }

}  // namespace

// Without a profile each setting reads as 0, which the icons show as off.
int PauseSettings::setting(int index) const { return ui_.profile() ? ui_.profile()->GetPlayerSettings(index) : 0; }

// Changes the value in the profile and only marks it as unsaved; LevelFlow::saveDirtySettings does
// the writing, for example when the pause closes.
void PauseSettings::changeSetting(int index, int value) {
    if (ui_.profile()) ui_.profile()->ChangePlayerSettings(index, value);
    ui_.controls().setSettingsDirty(true);
}

// Looked up on first use and then kept. A failed lookup is tried again on the next call, and
// callers check for null.
SoundManager* PauseSettings::soundManager() {
    if (!_soundManager) _soundManager = SoundManager::Instance(ui_.engine());
    return _soundManager;
}

// Both sub-panels start hidden, whatever state the scene gave them, as the swap expects the pause
// panel to be the one in view.
void PauseSettings::Start() {
    show(_settingsPanel, false);
    show(_controlsPanel, false);
    UpdateSoundAndMusicVolumeButtons();
    UpdateGraphicsButtons();
}

// ---- Sub-panels ------------------------------------------------------------------------------

void PauseSettings::swapWithPausePanel(GameObject* subPanel) {
    // One handler both opens and closes: with the pause panel active the sub-panel replaces it,
    // otherwise the pause panel returns and the given sub-panel is hidden. A sub-panel therefore
    // has to be closed through the toggle that opened it.
    ui_.flow().playSound(ui_.flow().widgets()._clickSound);
    GameObject* pausePanel = ui_.flow().widgets()._pausePanel;
    if (shown(pausePanel)) {
        show(pausePanel, false);
        show(subPanel, true);
    } else {
        show(pausePanel, true);
        show(subPanel, false);
    }
}

void PauseSettings::SettingsToggle() {
    // The icons are brought up to date before the panel can appear.
    UpdateSoundAndMusicVolumeButtons();
    UpdateGraphicsButtons();
    swapWithPausePanel(_settingsPanel);
}

void PauseSettings::ControlsToggle() { swapWithPausePanel(_controlsPanel); }

// ---- Sound and music -------------------------------------------------------------------------

void PauseSettings::SoundToggle() {
    // The stored level works as a switch: anything above 0 becomes 0, and 0 or less becomes 1.
    const int level = setting(settings::kSoundEffects) > 0 ? 0 : 1;
    _currentSoundLevel = level;
    changeSetting(settings::kSoundEffects, level);
    if (SoundManager* sm = soundManager()) sm->SetVolume(static_cast<float>(level));
    // The summary's counting sound has a source of its own, so it is set separately from the sound
    // manager.
    ui_.summaries().setCountingVolume(static_cast<float>(level));
    if (Forklift_Controller* f = ui_.controls().controlledForklift()) {
        // The reversing beeper stays at its third of the effects volume.
        f->SetVolumeLevel(static_cast<float>(level));
    }
    // Played after the change, so that it is heard.
    if (level) ui_.flow().playSound(ui_.flow().widgets()._clickSound);
    UpdateSoundAndMusicVolumeButtons();
}

void PauseSettings::MusicToggle() {
    // Played before the change, since the click belongs to the sound effects and does not depend
    // on the music setting.
    ui_.flow().playSound(ui_.flow().widgets()._clickSound);
    const int level = setting(settings::kMusic) > 0 ? 0 : 1;
    _currentMusicLevel = level;
    changeSetting(settings::kMusic, level);
    if (SoundManager* sm = soundManager()) sm->SetMusicVolume(static_cast<float>(level));
    // At once: the start's fade-in would otherwise take the volume back.
    ui_.flow().stopMusicFadeIn();
    const LevelFlow::Widgets& w = ui_.flow().widgets();
    // The level's own music sources are set directly, in addition to the sound manager's music
    // volume.
    if (w._audioSource) w._audioSource->volume = static_cast<float>(level);
    if (w.BgMusicPlayer) w.BgMusicPlayer->volume = static_cast<float>(level);
    UpdateSoundAndMusicVolumeButtons();
}

// Reads both levels again from the profile instead of relying on the cached ones. Each on and off
// pair gets opposite conditions, so exactly one icon of a pair is switched on.
void PauseSettings::UpdateSoundAndMusicVolumeButtons() {
    _currentSoundLevel = setting(settings::kSoundEffects);
    _currentMusicLevel = setting(settings::kMusic);
    show(_MusicOffIcon, _currentMusicLevel <= 0);
    show(_MusicOnIcon, _currentMusicLevel > 0);
    show(_SoundEffectsOffIcon, _currentSoundLevel <= 0);
    show(_SoundEffectsOnIcon, _currentSoundLevel > 0);
}

// Sets effects and music to the same level in one step, whatever they were before, where the
// toggles flip one of them. Level is 0 or 1 here and serves directly as the volume.
void PauseSettings::setAllSound(int level) {
    const auto v = static_cast<float>(level);
    changeSetting(settings::kSoundEffects, level);
    changeSetting(settings::kMusic, level);
    _currentSoundLevel = _currentMusicLevel = level;
    if (SoundManager* sm = soundManager()) {
        sm->SetVolume(v);
        sm->SetMusicVolume(v);
    }
    const LevelFlow::Widgets& w = ui_.flow().widgets();
    if (w._audioSource) w._audioSource->volume = v;
    ui_.summaries().setCountingVolume(v);
    if (w.BgMusicPlayer) {
        w.BgMusicPlayer->volume = v;
        // Turning sound on also starts the music player; turning it off only silences it, so
        // playback is not stopped here.
        if (level) w.BgMusicPlayer->Play();
    }
    ui_.flow().stopMusicFadeIn();
    if (Forklift_Controller* f = ui_.controls().controlledForklift()) {
        if (level) f->SetVolumeMax();
        else f->SetVolumeZero();
    }
    UpdateSoundAndMusicVolumeButtons();
    // Both public entry points end by closing a popup, so they serve as the answers to a question
    // about sound.
    ui_.flow().HidePopup(nullptr);
}

void PauseSettings::EnableSoundAndMusic() { setAllSound(1); }

void PauseSettings::DisableSoundAndMusic() { setAllSound(0); }

// ---- Graphics --------------------------------------------------------------------------------

// The device's quality for this run only: the menu's graphics setting (Ultra among its four) stays
// what the player chose there, and the menu applies it again when it next starts.
void PauseSettings::setGraphics(int qualityLevel) {
    ui_.flow().playSound(ui_.flow().widgets()._clickSound);
    // Only the device's value changes. Neither the profile nor the dirty mark is touched, so
    // closing the pause saves nothing for it.
    ui_.engine().device().qualityLevel = qualityLevel;
    UpdateGraphicsButtons();
}

void PauseSettings::UpdateGraphicsButtons() {
    // Ultra (3) has no button of its own here: it marks High.
    const int level = std::clamp(ui_.engine().device().qualityLevel, 0, 2);
    show(_GraphicsLowIcon, level == 0);
    show(_GraphicsMediumIcon, level == 1);
    show(_GraphicsHighIcon, level == 2);
}

// ---- Scene fields and handlers ---------------------------------------------------------------

void PauseSettings::describeFields(FieldTable<PauseSettings>& fields) {
    // The scene's objects are bound to the members by these names; a member left unbound is
    // tolerated, since show ignores null.
    fields.add("_settingsPanel", &PauseSettings::_settingsPanel);
    fields.add("_controlsPanel", &PauseSettings::_controlsPanel);
    fields.add("_SoundEffectsOnIcon", &PauseSettings::_SoundEffectsOnIcon);
    fields.add("_SoundEffectsOffIcon", &PauseSettings::_SoundEffectsOffIcon);
    fields.add("_MusicOnIcon", &PauseSettings::_MusicOnIcon);
    fields.add("_MusicOffIcon", &PauseSettings::_MusicOffIcon);
    fields.add("_GraphicsLowIcon", &PauseSettings::_GraphicsLowIcon);
    fields.add("_GraphicsMediumIcon", &PauseSettings::_GraphicsMediumIcon);
    fields.add("_GraphicsHighIcon", &PauseSettings::_GraphicsHighIcon);
}

// The names widgets call. The shared helpers behind them, such as setAllSound and setGraphics,
// take arguments and are not listed.
void PauseSettings::describeHandlers(PartHandlerTable<PauseSettings>& handlers) {
    handlers.add("SettingsToggle", &PauseSettings::SettingsToggle);
    handlers.add("ControlsToggle", &PauseSettings::ControlsToggle);
    handlers.add("SoundToggle", &PauseSettings::SoundToggle);
    handlers.add("MusicToggle", &PauseSettings::MusicToggle);
    handlers.add("UpdateSoundAndMusicVolumeButtons", &PauseSettings::UpdateSoundAndMusicVolumeButtons);
    handlers.add("ToggleGraphicsLow", &PauseSettings::ToggleGraphicsLow);
    handlers.add("ToggleGraphicsMedium", &PauseSettings::ToggleGraphicsMedium);
    handlers.add("ToggleGraphicsHigh", &PauseSettings::ToggleGraphicsHigh);
    handlers.add("EnableSoundAndMusic", &PauseSettings::EnableSoundAndMusic);
    handlers.add("DisableSoundAndMusic", &PauseSettings::DisableSoundAndMusic);
}

}  // namespace trovanix
