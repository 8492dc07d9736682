#pragma once
// Headless audio: clips are named assets; sources keep their state and a record of what they
// played, so that tests and a later renderer see the same thing.

#include <cstdint>
#include <deque>
#include <string>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace trovanix {

struct AudioClip {
    std::string name;  // empty: no clip
    float length = 1.0f;
    bool valid() const { return !name.empty(); }
    bool operator==(const AudioClip&) const = default;
};

template <>
struct FieldCodec<AudioClip> {
    // A clip is given by name ("engine_loop"), or as {"name": ..., "length": seconds}; null is none.
    static void read(const Json& j, AudioClip& out, FieldContext& ctx);
};

struct PlayRecord {
    std::string clip;
    float volume;
    float pitch;
    double time;       // unscaled engine time of the play
    bool oneShot;
};

// A bounded history of plays; the total count keeps growing.
class PlayHistory {
public:
    void add(PlayRecord r);
    const std::deque<PlayRecord>& recent() const { return recent_; }
    std::uint64_t total() const { return total_; }
    std::uint64_t countOf(const std::string& clip) const;
    void clear() { recent_.clear(); total_ = 0; }
    static constexpr std::size_t kKept = 256;

private:
    std::deque<PlayRecord> recent_;
    std::uint64_t total_ = 0;
};

class AudioSource : public Component {
    TROVANIX_COMPONENT(AudioSource)
public:
    AudioClip clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    const PlayHistory& history() const { return history_; }

    void Awake() override;
    void Update() override;

private:
    bool playing_ = false;
    bool paused_ = false;
    double startedAt_ = 0;
    PlayHistory history_;
};

// The interface toolkit's sounds: one global volume and clips played at a volume and pitch.
class UiSound {
public:
    float globalVolume = 1.0f;
    void play(const AudioClip& clip, float volume, float pitch, double time);
    const PlayHistory& history() const { return history_; }

private:
    PlayHistory history_;
};

}  // namespace trovanix
