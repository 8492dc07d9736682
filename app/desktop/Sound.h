#pragma once
// The game's sounds. Clips are names here, so each name becomes a short synthesised sound: the
// engine's hum follows the engine source's pitch, the fork and tilt motors whine, the reversing
// beeper beeps, buttons click, stars and challenges chime, a crash thuds, the music is a quiet pad.
// Our own small mixer adds the voices; SDL's audio device plays the mix. Without an audio device
// the game goes on silently.
//
// The mixer is plain code (no SDL): the device's thread pulls from it under the device's lock,
// and a test can mix into a buffer directly.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace trovanix {
class AudioSource;
class Engine;
}  // namespace trovanix

namespace trovanix::desktop {

// What a clip name sounds like.
enum class Voice : std::uint8_t {
    Engine, EngineStart, EngineStop, ForkMotor, TiltMotor, Beeper, Clunk, Click, Star, Chime, Crash,
    Tick, Fanfare, Buy, Error, Music, Blip
};
Voice VoiceOf(std::string_view clipName);
// How long a one-shot of the voice lasts, seconds (looping voices: their period).
double VoiceLength(Voice v);

class Mixer {
public:
    static constexpr int kRate = 44100;
    static constexpr std::size_t kVoices = 32;

    // A looping voice held under a key (its source) until stopped; volume and pitch follow.
    void hold(const void* key, Voice v, float volume, float pitch);
    // Stops looping voices whose key is not in `keep`.
    void releaseAllBut(const std::vector<const void*>& keep);
    void release(const void* key);
    // A voice that plays once and ends.
    void playOnce(Voice v, float volume, float pitch = 1);
    // Mixes interleaved stereo floats; every voice advances.
    void mix(float* out, int frames);
    std::size_t activeVoices() const;
    float masterVolume = 0.8f;

private:
    struct Slot {
        bool on = false;
        bool loop = false;
        const void* key = nullptr;
        Voice voice = Voice::Blip;
        float volume = 0, pitch = 1;
        float shownVolume = 0, shownPitch = 1;  // eased towards the targets, so changes do not click
        double t = 0;      // seconds played
        double phase = 0;  // of the voice's base tone, in cycles
        double phase2 = 0;
        float low = 0;     // a low-pass filter's state
        std::uint32_t noise = 0x12345678u;
    };
    Slot* freeSlot();
    float sample(Slot& s, double dt);
    std::array<Slot, kVoices> slots_{};
};

// Listens to the engine's sources and the interface's sounds every frame and plays them.
class SoundBoard {
public:
    // Opens the default audio device (silence when there is none, with one log line).
    explicit SoundBoard(Engine& engine, bool enabled = true);
    ~SoundBoard();
    SoundBoard(const SoundBoard&) = delete;
    SoundBoard& operator=(const SoundBoard&) = delete;

    // Takes what the frame started, stopped and changed.
    void update();
    bool hasDevice() const { return device_ != 0; }
    Mixer& mixer() { return mixer_; }

private:
    static void callback(void* self, std::uint8_t* stream, int bytes);

    Engine& engine_;
    Mixer mixer_;
    std::uint32_t device_ = 0;
    std::uint64_t structureVersion_ = 0;
    std::vector<AudioSource*> sources_;
    std::vector<std::uint64_t> seenPlays_;
    std::vector<const void*> held_;
    std::uint64_t seenUiPlays_ = 0;
    std::vector<float> scratch_;
};

}  // namespace trovanix::desktop
