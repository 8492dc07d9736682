#pragma once
// The pause panel's settings: a part of the in-level controller. The settings and controls
// sub-panels of the pause panel, the sound-effect and music switches with their icons, the
// graphics quality buttons with theirs, and a popup's all-sound choice. Every change of a profile
// setting here marks the settings dirty; the level flow saves the profile when the pause widget
// closes or the level is left through its confirmation panels.

#include "core/ComponentParts.h"

namespace trovanix {

class GameObject;
class SoundManager;
class UIManager;

class PauseSettings {
public:
    explicit PauseSettings(UIManager& owner) : ui_(owner) {}

    void Start();

    // Sub-panels: each swaps itself with the pause panel.
    void SettingsToggle();
    void ControlsToggle();
    // Sound effects and music, on or off (profile settings 0 and 1).
    void SoundToggle();
    void MusicToggle();
    void UpdateSoundAndMusicVolumeButtons();
    // Graphics quality level 0, 1, 2 for the device while the level runs (the menu's setting stays).
    void ToggleGraphicsLow() { setGraphics(0); }
    void ToggleGraphicsMedium() { setGraphics(1); }
    void ToggleGraphicsHigh() { setGraphics(2); }
    void UpdateGraphicsButtons();
    // A popup's all-sound choice.
    void EnableSoundAndMusic();
    void DisableSoundAndMusic();

    int currentSoundLevel() const { return _currentSoundLevel; }
    int currentMusicLevel() const { return _currentMusicLevel; }

    static void describeFields(FieldTable<PauseSettings>& fields);
    static void describeHandlers(PartHandlerTable<PauseSettings>& handlers);

private:
    int setting(int index) const;
    void changeSetting(int index, int value);
    SoundManager* soundManager();
    void setGraphics(int qualityLevel);
    void setAllSound(int level);
    void swapWithPausePanel(GameObject* subPanel);

    UIManager& ui_;
    // Scene objects.
    GameObject* _settingsPanel = nullptr;
    GameObject* _controlsPanel = nullptr;
    GameObject* _SoundEffectsOnIcon = nullptr;
    GameObject* _SoundEffectsOffIcon = nullptr;
    GameObject* _MusicOnIcon = nullptr;
    GameObject* _MusicOffIcon = nullptr;
    GameObject* _GraphicsLowIcon = nullptr;     // the mark on the chosen quality button
    GameObject* _GraphicsMediumIcon = nullptr;
    GameObject* _GraphicsHighIcon = nullptr;
    // State.
    int _currentSoundLevel = 1;
    int _currentMusicLevel = 1;
    SoundManager* _soundManager = nullptr;
};

}  // namespace trovanix
