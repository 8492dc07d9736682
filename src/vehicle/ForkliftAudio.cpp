// The forklift's sounds: looping sources that play while enabled, one-shot clips through the
// sound manager.

#include "core/AppStart.h"
#include "platform/scene/Engine.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix {

namespace {
// The three helpers accept a null source, so a forklift with a source left unwired runs the same
// code and that sound is just absent; isOn counts null as off.
void setOn(AudioSource* source, bool on) {
    if (source) source->setEnabled(on);
}
bool isOn(const AudioSource* source) { return source && source->enabled(); }
void setVolume(AudioSource* source, float volume) {
    if (source) source->volume = volume;
}
// Used by SetVolumeMax only. SetVolumeLevel(1) puts the beeper at a third instead, about 0.33.
constexpr float kBeeperVolumeMax = 0.3f;
}  // namespace

// An invalid clip or a missing sound manager means nothing plays. These clips go through the
// manager, so the volumes set on the forklift's own sources are not applied here.
void Forklift_Controller::playOneShot(const AudioClip& clip) {
    if (!clip.valid()) return;
    if (SoundManager* sm = SoundManager::Instance(engine())) sm->PlaySelectedSound(clip, 0);
}

void Forklift_Controller::TurnOnEngineSound() { setOn(_engineAudioSource, true); }
void Forklift_Controller::TurnOffEngineSound() { setOn(_engineAudioSource, false); }
void Forklift_Controller::TurnOnForksSound() { setOn(_forksAudioSource, true); }
void Forklift_Controller::TurnOffForksSound() { setOn(_forksAudioSource, false); }
void Forklift_Controller::TurnOnForksAngleSound() { setOn(_forksAngleAudioSource, true); }
void Forklift_Controller::TurnOffForksAngleSound() { setOn(_forksAngleAudioSource, false); }
void Forklift_Controller::TurnOnReverseSound() { setOn(_reverseAudioSource, true); }
void Forklift_Controller::TurnOffReverseSound() { setOn(_reverseAudioSource, false); }

void Forklift_Controller::PlayEngineStartSound() { playOneShot(_engineStartSound); }

void Forklift_Controller::PlayEngineOffSound() {
    TurnOffEngineSound();
    playOneShot(_engineStopSound);
}

void Forklift_Controller::PlayForkStartMoveSound() {
    TurnOnForksSound();
    playOneShot(_forkStartMoveSound);
}

void Forklift_Controller::PlayForkStopMoveSound() {
    TurnOffForksSound();
    playOneShot(_forkStopMoveSound);
}

// The tilt has its own looping source but shares the start and stop clips with the lift.
void Forklift_Controller::PlayForkAngleStartMoveSound() {
    TurnOnForksAngleSound();
    playOneShot(_forkStartMoveSound);
}

void Forklift_Controller::PlayForkAngleStopMoveSound() {
    TurnOffForksAngleSound();
    playOneShot(_forkStopMoveSound);
}

void Forklift_Controller::SoundStart() {
    PlayEngineStartSound();
    // The engine loop is held back by 1.0 so that the start clip is heard first.
    Invoke("TurnOnEngineSound", 1.0, [this] { TurnOnEngineSound(); });
}

void Forklift_Controller::SetVolumeMax() {
    setVolume(_forksAngleAudioSource, 1);
    setVolume(_forksAudioSource, 1);
    setVolume(_engineAudioSource, 1);
    setVolume(_reverseAudioSource, kBeeperVolumeMax);
}

void Forklift_Controller::SetVolumeZero() {
    for (AudioSource* s : {_forksAngleAudioSource, _forksAudioSource, _engineAudioSource, _reverseAudioSource})
        setVolume(s, 0);
}

// At level 0.6 the three motor sources get 0.6 and the beeper 0.2.
void Forklift_Controller::SetVolumeLevel(float level) {
    setVolume(_forksAngleAudioSource, level);
    setVolume(_forksAudioSource, level);
    setVolume(_engineAudioSource, level);
    setVolume(_reverseAudioSource, level / 3.0f);
}

void Forklift_Controller::PauseAudioSources() {
    for (AudioSource* s : {_engineAudioSource, _forksAudioSource, _forksAngleAudioSource, _reverseAudioSource})
        if (isOn(s)) s->Pause();
}

// Nothing remembers which sources were paused: the enabled state at this moment decides. A source
// switched off during the pause stays silent, and one switched on meanwhile is played too.
void Forklift_Controller::ResumeAudioSources() {
    for (AudioSource* s : {_engineAudioSource, _forksAudioSource, _forksAngleAudioSource, _reverseAudioSource})
        if (isOn(s)) s->Play();
}

void Forklift_Controller::audioStartUp() {
    TurnOffEngineSound();
    TurnOffForksSound();
    reverseSoundDelayCurrent_ = _reverseSoundDelayBase;
    // Outside the main menu the start clip comes after 0.1 and the engine loop 1.0 after that,
    // about 1.1 in total.
    if (engine().activeSceneName() != kMainMenuScene) Invoke("SoundStart", 0.1, [this] { SoundStart(); });
    const SoundManager* sm = SoundManager::Instance(engine());
    SetVolumeLevel(sm ? sm->volume : 1.0f);
}

// The beeper starts once enough reversing has accumulated; the countdown carries over between
// presses and restarts only when the beeper starts (or the forklift restarts).
void Forklift_Controller::updateReverseSound(bool forward, bool brake, float dt) {
    // Forward wins when both pedals are held, and it leaves the countdown as it stands.
    if (forward) {
        if (isOn(_reverseAudioSource)) TurnOffReverseSound();
    } else if (brake) {
        // currentSpeed is a squared magnitude, so this tests for movement in any direction;
        // braking at a standstill uses up no delay. With a base of 1, 0.6 of reversing leaves 0.4
        // for the next press.
        if (currentSpeed > 0 && !isOn(_reverseAudioSource)) {
            reverseSoundDelayCurrent_ -= dt;
            if (reverseSoundDelayCurrent_ <= 0) {
                TurnOnReverseSound();
                // Refilled as the beeper starts, so after it stops the next start needs the whole
                // delay again.
                reverseSoundDelayCurrent_ = _reverseSoundDelayBase;
            }
        }
    } else if (isOn(_reverseAudioSource)) {
        // With neither pedal held the beeper stops at once, even if the forklift is still rolling.
        TurnOffReverseSound();
    }
}

}  // namespace trovanix
