/*
 * Reads clip fields from scene data and turns play calls into state and history records. Play()
 * and PlayOneShot() both end in PlayHistory::add(), which writes into a ring of reused slots.
 * Update() later ends a clip that does not loop by comparing the engine's unscaled time with
 * startedAt_.
 */
#include "platform/audio/Audio.h"

#include "platform/scene/Engine.h"

namespace trovanix {

void FieldCodec<AudioClip>::read(const SceneValue& j, AudioClip& out, FieldContext& ctx) {
    if (j.isNull()) { out = {}; return; }
    if (j.isText()) { out = AudioClip{j.asText(), 1.0f}; return; }
    // Without "length" the value already in out stays, while the plain text form sets it to 1.
    if (j.isObject() && j.has("name")) {
        FieldCodec<std::string>::read(j.at("name"), out.name, ctx);
        if (j.has("length")) FieldCodec<float>::read(j.at("length"), out.length, ctx);
        return;
    }
    detail::expected("a clip name or {\"name\": ..., \"length\": ...}", j);
}

void PlayHistory::prepare() {
    // Makes repeated calls harmless: Awake() and every add() may call this, and kept records
    // survive.
    if (!slots_.empty()) return;
    slots_.resize(kKept);
    for (auto& slot : slots_) slot.clip.reserve(kNameReserve);
}

void PlayHistory::add(std::string_view clip, float volume, float pitch, double time, bool oneShot) {
    prepare();
    std::size_t at;
    // While there is room, the record goes behind the newest one. Once full, it overwrites the
    // oldest and first_ steps on: with first_ at 255, slot 255 is written and first_ wraps to 0.
    if (count_ < kKept) {
        at = (first_ + count_) % kKept;
        ++count_;
    } else {
        at = first_;
        first_ = (first_ + 1) % kKept;
    }
    PlayRecord& slot = slots_[at];
    slot.clip.assign(clip.data(), clip.size());  // reuses the slot's text
    slot.volume = volume;
    slot.pitch = pitch;
    slot.time = time;
    slot.oneShot = oneShot;
    ++total_;
}

std::uint64_t PlayHistory::countOf(std::string_view clip) const {
    std::uint64_t n = 0;
    for (const PlayRecord& r : recent())
        if (r.clip == clip) ++n;
    return n;
}

void AudioSource::Awake() { history_.prepare(); }

void AudioSource::OnEnable() {
    if (playOnAwake && clip.valid()) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
    playing_ = true;
    paused_ = false;
    startedAt_ = engine().time().unscaledTimeAsDouble();
    history_.add(clip.name, volume, pitch, startedAt_, false);
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

// Leaves playing_ and startedAt_ alone, so a one-shot does not disturb the running clip. Volume
// 0.5 with scale 0.5 is recorded as 0.25.
void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
    history_.add(oneShot.name, volume * volumeScale, pitch, engine().time().unscaledTimeAsDouble(), true);
}

void AudioSource::Update() {
    // A clip that does not loop ends after its length (stretched by the pitch).
    if (!playing_ || paused_ || loop) return;
    // A 2 second clip lasts 4 seconds at pitch 0.5. The floor of 0.01 keeps a zero or negative
    // pitch out of the division.
    const double length = clip.length / (pitch > 0.01f ? pitch : 0.01f);
    if (engine().time().unscaledTimeAsDouble() - startedAt_ >= length) playing_ = false;
}

void UiSound::play(const AudioClip& clip, float volume, float pitch, double time) {
    history_.add(clip.name, volume, pitch, time, true);
}

TROVANIX_REGISTER_COMPONENT(AudioSource) {
    fields.add("clip", &AudioSource::clip);
    fields.add("volume", &AudioSource::volume);
    fields.add("pitch", &AudioSource::pitch);
    fields.add("loop", &AudioSource::loop);
    fields.add("playOnAwake", &AudioSource::playOnAwake);
    fields.add("mute", &AudioSource::mute);
}

}  // namespace trovanix
