#pragma once
// Headless audio: clips are named assets; sources keep their state and a record of what they
// played, so that tests and a later renderer see the same thing.

#include <cstdint>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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
    static void read(const SceneValue& j, AudioClip& out, FieldContext& ctx);
};

struct PlayRecord {
    std::string clip;
    float volume;
    float pitch;
    double time;       // unscaled engine time of the play
    bool oneShot;
};

// A bounded history of plays; the total count keeps growing. The history is a ring of fixed
// slots, so recording a play allocates nothing once the ring exists (clip names of up to
// kNameReserve - 1 characters fit the slots' reserved text).
class PlayHistory {
public:
    static constexpr std::size_t kKept = 256;
    static constexpr std::size_t kNameReserve = 32;

    // The kept plays, oldest first.
    class Recent {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = PlayRecord;
            using difference_type = std::ptrdiff_t;
            using pointer = const PlayRecord*;
            using reference = const PlayRecord&;
            iterator(const PlayHistory* h, std::size_t i) : h_(h), i_(i) {}
            reference operator*() const { return h_->at(i_); }
            pointer operator->() const { return &h_->at(i_); }
            iterator& operator++() { ++i_; return *this; }
            iterator operator++(int) { iterator t = *this; ++i_; return t; }
            bool operator==(const iterator& o) const { return i_ == o.i_; }

        private:
            const PlayHistory* h_;
            std::size_t i_;
        };
        std::size_t size() const { return h_->count_; }
        bool empty() const { return h_->count_ == 0; }
        const PlayRecord& operator[](std::size_t i) const { return h_->at(i); }
        const PlayRecord& front() const { return (*this)[0]; }
        const PlayRecord& back() const { return (*this)[h_->count_ - 1]; }
        iterator begin() const { return {h_, 0}; }
        iterator end() const { return {h_, h_->count_}; }

    private:
        friend class PlayHistory;
        explicit Recent(const PlayHistory* h) : h_(h) {}
        const PlayHistory* h_;
    };

    void add(const PlayRecord& r) { add(r.clip, r.volume, r.pitch, r.time, r.oneShot); }
    void add(std::string_view clip, float volume, float pitch, double time, bool oneShot);
    Recent recent() const { return Recent(this); }
    std::uint64_t total() const { return total_; }
    std::uint64_t countOf(std::string_view clip) const;
    // Takes the ring's memory now (a source does as it wakes) so that no play allocates.
    void prepare();
    void clear() {
        first_ = 0;
        count_ = 0;
        total_ = 0;
    }

private:
    const PlayRecord& at(std::size_t i) const { return slots_[(first_ + i) % kKept]; }

    std::vector<PlayRecord> slots_;  // kKept entries once the first play is recorded
    std::size_t first_ = 0;
    std::size_t count_ = 0;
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

    // An enabled source with playOnAwake starts its clip; a disabled one is silent.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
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
    UiSound() { history_.prepare(); }
    float globalVolume = 1.0f;
    void play(const AudioClip& clip, float volume, float pitch, double time);
    const PlayHistory& history() const { return history_; }

private:
    PlayHistory history_;
};

}  // namespace trovanix
