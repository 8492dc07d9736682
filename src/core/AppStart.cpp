/*
 * Small scene components, most of which act once when their scene starts: they move on to the
 * menu, add the in-level interface, start a winter track or refit the interface to a narrow
 * screen. SoundManager instead waits for calls and passes them to the shared UiSound service. The
 * registrations bind members to the field names that scene data uses, so a renamed string no
 * longer matches existing scenes.
 */
#include "core/AppStart.h"

#include "core/LevelIds.h"
#include "platform/scene/ComponentRegistry.h"

namespace trovanix {

// ---- startSceneScript -----------------------------------------------------------------------

void startSceneScript::Start() { StartCoroutine(LoadMenuAtEndOfFrame()); }

Routine startSceneScript::LoadMenuAtEndOfFrame() {
    // Lets the start scene finish its first frame before the menu load is requested.
    co_await Wait::endOfFrame();
    engine().LoadScene(kMainMenuScene, LoadSceneMode::Single);
}

TROVANIX_REGISTER_COMPONENT(startSceneScript) {}

// ---- ui_loader ------------------------------------------------------------------------------

void ui_loader::Awake() {
    // The check prevents a second copy of the interface when it is already loaded; Additive keeps
    // the level itself loaded.
    if (!engine().IsSceneLoaded(kIngameUiScene)) engine().LoadScene(kIngameUiScene, LoadSceneMode::Additive);
}

TROVANIX_REGISTER_COMPONENT(ui_loader) {}

// ---- SoundManager ---------------------------------------------------------------------------

void SoundManager::SetVolume(float value) {
    // The value lives in two places, so change it through this method: writing the field alone
    // would leave the service's globalVolume at its old value.
    volume = value;
    engine().services().getOrCreate<UiSound>().globalVolume = value;
}

void SoundManager::SetMusicVolume(float value) { musicVolume = value; }

void SoundManager::PlaySelectedSound(const AudioClip& clip, float volumeOverride) {
    // Zero means no override, so it cannot be used to ask for silence: with volume 0.8, an
    // override of 0 plays at 0.8 and one of 0.25 at 0.25.
    const float playVolume = volumeOverride == 0.0f ? volume : volumeOverride;
    engine().services().getOrCreate<UiSound>().play(clip, playVolume, pitch, engine().time().unscaledTimeAsDouble());
}

TROVANIX_REGISTER_COMPONENT(SoundManager) {
    fields.add("volume", &SoundManager::volume);
    fields.add("musicVolume", &SoundManager::musicVolume);
    fields.add("pitch", &SoundManager::pitch);
    fields.add("sounds", &SoundManager::sounds);
}

// ---- MusicPlayer ----------------------------------------------------------------------------

void MusicPlayer::Awake() {
    // Looked up before the scene test, so _player is set in other levels too.
    _player = gameObject().GetComponent<AudioSource>();
    if (FirstNamePart(engine().activeSceneName()) != "winter") return;
    if (!_player || _WinterInGameMusic.empty()) return;
    // Range has to exclude its upper bound: with 3 tracks the valid picks are 0 to 2. The empty
    // check above ensures there is at least one.
    const int pick = engine().random().Range(0, static_cast<int>(_WinterInGameMusic.size()));
    _player->clip = _WinterInGameMusic[static_cast<std::size_t>(pick)];
    _player->Play();
}

TROVANIX_REGISTER_COMPONENT(MusicPlayer) {
    // _player is not registered because Awake finds it on its own object.
    fields.add("_DefaultInGameMusic", &MusicPlayer::_DefaultInGameMusic);
    fields.add("_WinterInGameMusic", &MusicPlayer::_WinterInGameMusic);
}

// ---- iPadUICorrections ----------------------------------------------------------------------

void iPadUICorrections::Awake() {
    // Fitting the height is the default for wide screens and is set even when the method returns
    // early below.
    if (root) {
        root->fitWidth = false;
        root->fitHeight = true;
    }
    aspect = engine().device().cameraAspect;
    // A 4:3 screen (about 1.33) goes on to the corrections, while 16:9 (about 1.78) stops here.
    if (aspect >= 1.5f) return;
    if (root) {
        root->fitWidth = true;
        root->fitHeight = false;
    }
    // Each object is optional, and an unset one is skipped.
    if (driverCustomizationObject) driverCustomizationObject->transform().setLocalPosition({42.47f, -0.88f, 8.99f});
    if (forkliftCustomizationObject)
        forkliftCustomizationObject->transform().setLocalPosition({43.78f, -1.164f, 11.178f});
    if (othersCustomizationObject)
        othersCustomizationObject->transform().setLocalPosition({43.92f, -1.164f, 11.178f});
}

TROVANIX_REGISTER_COMPONENT(iPadUICorrections) {
    fields.add("root", &iPadUICorrections::root);
    fields.add("driverCustomizationObject", &iPadUICorrections::driverCustomizationObject);
    fields.add("forkliftCustomizationObject", &iPadUICorrections::forkliftCustomizationObject);
    fields.add("othersCustomizationObject", &iPadUICorrections::othersCustomizationObject);
}

}  // namespace trovanix
