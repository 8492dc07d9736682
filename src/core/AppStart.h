#pragma once
// The components that bring the app from its first scene to the menu and load the in-level
// interface, the interface sound manager, the level music picker and the tablet-screen correction.

#include <vector>

#include "core/Singleton.h"
#include "platform/audio/Audio.h"
#include "platform/ui/UIRoot.h"

namespace trovanix {

inline constexpr const char* kMainMenuScene = "mainMenu";
inline constexpr const char* kIngameUiScene = "Ingame_UI";

// Loads "mainMenu" at the end of the start scene's first frame.
class startSceneScript : public Component {
    TROVANIX_COMPONENT(startSceneScript)
public:
    void Start() override;

private:
    Routine LoadMenuAtEndOfFrame();
};

// Carried by level scenes: loads "Ingame_UI" beside the level when it is not loaded yet.
class ui_loader : public Component {
    TROVANIX_COMPONENT(ui_loader)
public:
    void Awake() override;
};

class SoundManager : public Singleton<SoundManager> {
    TROVANIX_COMPONENT(SoundManager)
public:
    float volume = 1.0f;
    float musicVolume = 1.0f;
    float pitch = 1.0f;
    std::vector<AudioClip> sounds;

    void SetVolume(float value);
    void SetMusicVolume(float value);
    // Plays the clip through the interface sounds at the override, or at `volume` when it is 0.
    void PlaySelectedSound(const AudioClip& clip, float volumeOverride);
};

class MusicPlayer : public Component {
    TROVANIX_COMPONENT(MusicPlayer)
public:
    std::vector<AudioClip> _DefaultInGameMusic;
    std::vector<AudioClip> _WinterInGameMusic;
    AudioSource* _player = nullptr;

    void Awake() override;
};

class iPadUICorrections : public Component {
    TROVANIX_COMPONENT(iPadUICorrections)
public:
    UIRoot* root = nullptr;
    float aspect = 0;
    GameObject* driverCustomizationObject = nullptr;
    GameObject* forkliftCustomizationObject = nullptr;
    GameObject* othersCustomizationObject = nullptr;

    void Awake() override;
};

}  // namespace trovanix
