/*
 * Synthesizes the game's sounds from oscillators and filtered noise, without playing recorded
 * clips. Once per update, the board compares the play histories of the audio sources and the
 * interface with the totals it last saw, maps clip names to voices, and starts one-shots or
 * refreshes loops in the mixer. The SDL audio thread pulls samples through the callback, which has
 * the mixer sum its active slots and converts the result to 16-bit stereo. Both threads share the
 * mixer's slots, so update holds the device lock throughout. A loop lasts only while each update
 * holds it again; otherwise it fades out.
 */
#include "Sound.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/audio/Audio.h"
#include "platform/scene/Engine.h"

namespace trovanix::desktop {

namespace {

constexpr double kTwoPi = 6.283185307179586;

bool has(std::string_view name, std::string_view part) { return name.find(part) != std::string_view::npos; }

// The oscillators take phase in cycles, not radians, so a whole number is always the start of a
// wave. The sawtooth at phase 0.25 gives -0.5.
float sine(double phase) { return static_cast<float>(std::sin(kTwoPi * phase)); }
float saw(double phase) { return static_cast<float>(2.0 * (phase - std::floor(phase)) - 1.0); }
float square(double phase) { return phase - std::floor(phase) < 0.5 ? 1.0f : -1.0f; }

// A gentle attack and a decay to silence at `length`.
float envelope(double t, double attack, double length) {
    // Past the end the squared term would grow again, so the cut to zero is needed. Halfway
    // through, with the attack over, the level is 0.5 squared, or 0.25.
    if (t >= length) return 0;
    const double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    return static_cast<float>(a * std::pow(1.0 - t / length, 2.0));
}

// Xorshift noise scaled to -1..1. The state must not be zero: the shifts would keep it at zero and
// the output would be a constant -1.
float white(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

}  // namespace

// The first match wins, so the order matters: "engine_start" and "fork_start" both contain "star"
// and must be tested before it. Only "summary" has to match the whole name; a name that matches
// nothing becomes a blip.
Voice VoiceOf(std::string_view n) {
    if (has(n, "engine_loop")) return Voice::Engine;
    if (has(n, "engine_start")) return Voice::EngineStart;
    if (has(n, "engine_stop")) return Voice::EngineStop;
    if (has(n, "fork_loop")) return Voice::ForkMotor;
    if (has(n, "tilt_loop")) return Voice::TiltMotor;
    if (has(n, "reverse") || has(n, "beep")) return Voice::Beeper;
    if (has(n, "fork_start") || has(n, "fork_stop")) return Voice::Clunk;
    if (has(n, "click")) return Voice::Click;
    if (has(n, "star")) return Voice::Star;
    if (has(n, "challenge")) return Voice::Chime;
    if (has(n, "crash")) return Voice::Crash;
    if (has(n, "counting")) return Voice::Tick;
    if (n == "summary") return Voice::Fanfare;
    if (has(n, "buy")) return Voice::Buy;
    if (has(n, "error")) return Voice::Error;
    if (has(n, "music") || has(n, "theme")) return Voice::Music;
    return Voice::Blip;
}

// Lengths in seconds. They end one-shots in mix and shape the envelopes in sample; a loop runs
// past its length until it is released. Some branches of sample repeat these numbers as literals,
// so change both together.
double VoiceLength(Voice v) {
    switch (v) {
        case Voice::Engine: return 1.0;
        case Voice::EngineStart: return 1.0;
        case Voice::EngineStop: return 1.2;
        case Voice::ForkMotor:
        case Voice::TiltMotor: return 1.0;
        case Voice::Beeper: return 1.0;
        case Voice::Clunk: return 0.18;
        case Voice::Click: return 0.05;
        case Voice::Star: return 0.45;
        case Voice::Chime: return 0.7;
        case Voice::Crash: return 0.45;
        case Voice::Tick: return 0.06;
        case Voice::Fanfare: return 0.9;
        case Voice::Buy: return 0.3;
        case Voice::Error: return 0.35;
        case Voice::Music: return 8.0;
        case Voice::Blip: return 0.08;
    }
    return 0.1;
}

// Returns null only when every slot is busy with a loop, since loops are not displaced. The
// returned slot may still hold a playing one-shot, so callers reset it before use.
Mixer::Slot* Mixer::freeSlot() {
    for (Slot& s : slots_)
        if (!s.on) return &s;
    // All busy: the oldest one-shot makes room.
    Slot* oldest = nullptr;
    for (Slot& s : slots_)
        if (!s.loop && (!oldest || s.t > oldest->t)) oldest = &s;
    return oldest;
}

// Meant to be called repeatedly with the same key: a running loop just gets new targets, and its
// phase carries on without a click. A changed voice clears the slot and starts afresh below.
void Mixer::hold(const void* key, Voice v, float volume, float pitch) {
    for (Slot& s : slots_)
        if (s.on && s.loop && s.key == key) {
            if (s.voice != v) s = Slot{};
            else {
                s.volume = volume;
                s.pitch = pitch;
                return;
            }
        }
    Slot* s = freeSlot();
    if (!s) return;
    *s = Slot{};
    s->on = true;
    s->loop = true;
    s->key = key;
    s->voice = v;
    s->volume = volume;
    s->pitch = pitch;
    // The pitch starts on its target so a new loop does not glide into tune; the volume is left
    // for mix to ease in.
    s->shownPitch = pitch;
}

void Mixer::release(const void* key) {
    // Clearing the key detaches the fading slot, so a hold with the same key during the fade
    // starts a new loop instead of reviving this one.
    for (Slot& s : slots_)
        if (s.on && s.loop && s.key == key) s.volume = 0, s.key = nullptr;  // fades out, then ends
}

void Mixer::releaseAllBut(const std::vector<const void*>& keep) {
    for (Slot& s : slots_)
        if (s.on && s.loop && s.key && std::find(keep.begin(), keep.end(), s.key) == keep.end())
            s.volume = 0, s.key = nullptr;
}

void Mixer::playOnce(Voice v, float volume, float pitch) {
    Slot* s = freeSlot();
    if (!s) return;
    *s = Slot{};
    s->on = true;
    s->voice = v;
    // Shown and target volume start equal because easing would swallow the attack of a sound as
    // short as the 0.05 second click.
    s->volume = s->shownVolume = volume;
    s->pitch = s->shownPitch = pitch;
}

std::size_t Mixer::activeVoices() const {
    return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.on; }));
}

// Produces one sample before volume is applied and moves the slot's clock on by dt.
float Mixer::sample(Slot& s, double dt) {
    const double t = s.t;
    const double p = s.shownPitch;
    // Adding up phase, rather than computing it from time, keeps the wave continuous when the
    // pitch changes. Dropping whole cycles beyond a million preserves precision in long loops.
    auto advance = [&](double& phase, double hz) { phase += hz * dt; if (phase > 1e6) phase -= std::floor(phase); };
    float out = 0;
    switch (s.voice) {
        case Voice::Engine: {
            // A low diesel hum: its firing rate follows the pitch, rumble under it.
            advance(s.phase, 38.0 * p);
            advance(s.phase2, 19.0 * p);
            const float body = 0.55f * saw(s.phase) + 0.3f * square(s.phase2) * 0.5f + 0.25f * sine(s.phase * 2);
            // Swings the loudness between 0.3 and 1.0, 19 times a second at pitch 1.
            const float pulse = 0.65f + 0.35f * sine(s.phase2);
            // A one-pole low-pass: the value moves 8 percent of the way to each new noise sample,
            // leaving only the rumble.
            s.low += 0.08f * (white(s.noise) - s.low);
            out = 0.5f * (body * pulse + 0.5f * s.low);
            break;
        }
        case Voice::EngineStart:
        case Voice::EngineStop: {
            // Runs from 0 to 1 when starting and from 1 to 0 when stopping, so the frequency
            // climbs from 18 to 40 Hz or falls back. The clamp covers times past the end.
            const double k = s.voice == Voice::EngineStart ? t / 1.0 : 1.0 - t / 1.2;
            advance(s.phase, (18.0 + 22.0 * std::clamp(k, 0.0, 1.0)) * p);
            s.low += 0.1f * (white(s.noise) - s.low);
            out = 0.45f * (saw(s.phase) + s.low) * envelope(t, 0.05, VoiceLength(s.voice));
            break;
        }
        case Voice::ForkMotor:
        case Voice::TiltMotor: {
            const double hz = s.voice == Voice::ForkMotor ? 170.0 : 130.0;
            advance(s.phase, hz * p);
            // The factor 2.01 sits slightly off the sawtooth's second harmonic, so the two beat
            // slowly: 340 against 341.7 Hz for the fork at pitch 1.
            const float whine = 0.5f * saw(s.phase) + 0.3f * sine(s.phase * 2.01);
            s.low += 0.25f * (whine - s.low);
            out = 0.35f * s.low * (0.85f + 0.15f * sine(t * 6.0));
            break;
        }
        case Voice::Beeper: {
            advance(s.phase, 1150.0);
            const double within = t - std::floor(t);  // on for the first half of every second
            out = within < 0.5 ? 0.3f * square(s.phase) * 0.6f : 0.0f;
            break;
        }
        case Voice::Clunk: {
            advance(s.phase, 70.0);
            s.low += 0.2f * (white(s.noise) - s.low);
            out = (0.6f * sine(s.phase) + 0.6f * s.low) * envelope(t, 0.002, 0.18);
            break;
        }
        case Voice::Click:
        case Voice::Tick:
        case Voice::Blip: {
            const double hz = s.voice == Voice::Click ? 2100.0 : (s.voice == Voice::Tick ? 1500.0 : 900.0);
            advance(s.phase, hz * p);
            out = 0.5f * sine(s.phase) * envelope(t, 0.001, VoiceLength(s.voice));
            break;
        }
        case Voice::Star:
        case Voice::Chime:
        case Voice::Fanfare:
        case Voice::Buy: {
            // Rising notes of a major chord.
            static const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
            const double len = VoiceLength(s.voice);
            const int count = s.voice == Voice::Buy ? 2 : (s.voice == Voice::Star ? 3 : 4);
            // One step more than there are notes, so the last note rings for two. Buy has 0.3 / 3
            // = 0.1: its first note starts at 0, its second at 0.1 and lasts until 0.3.
            const double step = len / (count + 1);
            const int k = std::min(count - 1, static_cast<int>(t / step));
            advance(s.phase, notes[k] * (s.voice == Voice::Fanfare ? 0.5 : 1.0));
            // Each note restarts the envelope at its own onset, with the remaining time as its
            // length, so the last one reaches silence exactly at the end.
            out = 0.4f * (sine(s.phase) + 0.3f * sine(s.phase * 2)) * envelope(t - k * step, 0.003, len - k * step) ;
            break;
        }
        case Voice::Crash: {
            s.low += 0.12f * (white(s.noise) - s.low);
            advance(s.phase, 55.0);
            out = (1.2f * s.low + 0.5f * sine(s.phase)) * envelope(t, 0.001, 0.45);
            break;
        }
        case Voice::Error: {
            advance(s.phase, t < 0.15 ? 220.0 : 165.0);
            out = 0.3f * square(s.phase) * envelope(t, 0.002, 0.35);
            break;
        }
        case Voice::Music: {
            // A quiet pad: four chords of two seconds.
            static const double roots[] = {220.0, 174.61, 261.63, 196.0};
            // The remainder stays below 8, which keeps the chord index within 0..3 however long
            // the loop runs.
            const double bar = std::fmod(t, 8.0);
            const int c = static_cast<int>(bar / 2.0);
            advance(s.phase, roots[c]);
            const double ph = s.phase;
            // The swell repeats every two seconds, in step with the chords: about 0.2 at each
            // change, which hides the jump in pitch, and 1.0 near the middle.
            const float swell = static_cast<float>(0.6 + 0.4 * std::sin(kTwoPi * bar / 2.0 - 1.5));
            out = 0.12f * swell * (sine(ph) + 0.6f * sine(ph * 1.25) + 0.5f * sine(ph * 1.5));
            break;
        }
    }
    s.t += dt;
    return out;
}

// Overwrites out, which must hold frames * 2 floats: interleaved stereo with the same signal on
// both sides.
void Mixer::mix(float* out, int frames) {
    const double dt = 1.0 / kRate;
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * 2, 0.0f);
    for (Slot& s : slots_) {
        if (!s.on) continue;
        const double length = VoiceLength(s.voice);
        for (int i = 0; i < frames; ++i) {
            // Volume and pitch ease over about 20 ms.
            s.shownVolume += (s.volume - s.shownVolume) * 0.0012f;
            s.shownPitch += (s.pitch - s.shownPitch) * 0.0012f;
            const float v = sample(s, dt) * s.shownVolume;
            out[2 * i] += v;
            out[2 * i + 1] += v;
            if (!s.loop && s.t >= length) {
                s.on = false;
                break;
            }
            // Only a released loop ends here; one held at volume zero keeps its slot. Fading from
            // volume 1 takes about 7,700 samples.
            if (s.loop && !s.key && s.shownVolume < 1e-4f) {
                s.on = false;
                break;
            }
        }
    }
    // Limits the sum smoothly to -1..1 instead of clipping it: 0.1 stays almost unchanged, while
    // 2.0 becomes about 0.96.
    for (int i = 0; i < frames * 2; ++i) out[i] = std::tanh(out[i] * masterVolume);
}

namespace {
// While SDL looks for a sound device its drivers' libraries print their own lines on standard
// error (ALSA prints nine on a machine without a card); the player gets our one line instead.
class QuietStandardError {
public:
    QuietStandardError() {
        // Flushes text already buffered so it still reaches the real standard error. The
        // redirection affects the whole process, other threads included, so keep this object's
        // life short.
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};
}  // namespace

SoundBoard::SoundBoard(Engine& engine, bool enabled) : engine_(engine) {
    // Sized before the device opens, because the callback uses it as its work buffer: 4096 frames
    // of two floats.
    scratch_.resize(4096 * 2);
    if (!enabled) return;
    // An optional, so that standard error can be restored before a warning is logged.
    std::optional<QuietStandardError> quiet(std::in_place);
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet.reset();
        engine_.log().warning(std::string("trovanix-desktop: no sound, the game is silent (") + SDL_GetError() + ")");
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = Mixer::kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SoundBoard::callback;
    want.userdata = this;
    // With no changes allowed, SDL converts to the requested format itself, so the callback can
    // rely on 16-bit stereo at the mixer's rate. The device opens paused and calls back only after
    // the unpause below.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    quiet.reset();
    if (device_ == 0) {
        engine_.log().warning(std::string("trovanix-desktop: no sound, the game is silent (") + SDL_GetError() + ")");
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SoundBoard::~SoundBoard() {
    // Closing waits for a running callback, so the audio thread is done before the mixer and the
    // buffer are destroyed.
    if (device_) SDL_CloseAudioDevice(device_);
}

void SoundBoard::callback(void* self, std::uint8_t* stream, int bytes) {
    auto& board = *static_cast<SoundBoard*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    // Four bytes make a frame: two channels of 16 bits. Requests larger than the work buffer are
    // mixed in several passes.
    int frames = bytes / 4;
    while (frames > 0) {
        const int n = std::min(frames, static_cast<int>(board.scratch_.size() / 2));
        board.mixer_.mix(board.scratch_.data(), n);
        for (int i = 0; i < n * 2; ++i)
            *out++ = static_cast<std::int16_t>(std::lround(std::clamp(board.scratch_[static_cast<std::size_t>(i)], -1.0f, 1.0f) * 32767.0f));
        frames -= n;
    }
}

void SoundBoard::update() {
    // Keeps the callback out while slots change. Every path must reach the unlock at the end, or
    // the audio thread would stay blocked.
    if (device_) SDL_LockAudioDevice(device_);
    if (structureVersion_ != engine_.structureVersion()) {
        structureVersion_ = engine_.structureVersion();
        std::vector<AudioSource*> now = engine_.FindObjectsOfType<AudioSource>(true);
        // Plays already seen stay seen for sources that remain.
        std::vector<std::uint64_t> seen(now.size(), 0);
        for (std::size_t i = 0; i < now.size(); ++i) {
            const auto it = std::find(sources_.begin(), sources_.end(), now[i]);
            // A source seen for the first time starts at its current total, so its earlier plays
            // stay unheard. Old pointers are only compared here, not dereferenced, as their
            // objects may be gone.
            seen[i] = it != sources_.end() ? seenPlays_[static_cast<std::size_t>(it - sources_.begin())]
                                           : now[i]->history().total();
        }
        sources_ = std::move(now);
        seenPlays_ = std::move(seen);
    }
    held_.clear();
    for (std::size_t i = 0; i < sources_.size(); ++i) {
        AudioSource* s = sources_[i];
        const PlayHistory& h = s->history();
        // New plays: one-shots, and plays of clips that do not loop.
        if (h.total() > seenPlays_[i]) {
            // The history may retain fewer records than were played. With total 12, seen 7 and 3
            // retained, all 3 are played; without the limit the unsigned start index would wrap
            // around.
            const std::uint64_t fresh = std::min<std::uint64_t>(h.total() - seenPlays_[i], h.recent().size());
            for (std::size_t k = h.recent().size() - fresh; k < h.recent().size(); ++k) {
                const PlayRecord& r = h.recent()[k];
                // A looping source's own play is voiced by hold below and would otherwise sound
                // twice.
                if (!r.oneShot && s->loop) continue;
                if (!s->mute) mixer_.playOnce(VoiceOf(r.clip), r.volume, r.pitch);
            }
            // Muted plays count as seen too, so unmuting does not release a backlog.
            seenPlays_[i] = h.total();
        }
        if (s->loop && s->isPlaying() && !s->mute && s->clip.valid() && s->isActiveAndEnabled()) {
            mixer_.hold(s, VoiceOf(s->clip.name), s->volume, s->pitch);
            held_.push_back(s);
        }
    }
    // Must follow the whole loop over the sources: a source that stopped, was muted or disappeared
    // is missing from the held list, and its loop fades out.
    mixer_.releaseAllBut(held_);
    // The interface's sounds (clicks, stars, the forklift's one-shots through the sound manager).
    const UiSound& ui = engine_.services().getOrCreate<UiSound>();
    if (ui.history().total() > seenUiPlays_) {
        const std::uint64_t fresh = std::min<std::uint64_t>(ui.history().total() - seenUiPlays_, ui.history().recent().size());
        for (std::size_t k = ui.history().recent().size() - fresh; k < ui.history().recent().size(); ++k) {
            const PlayRecord& r = ui.history().recent()[k];
            mixer_.playOnce(VoiceOf(r.clip), r.volume * ui.globalVolume, r.pitch);
        }
        seenUiPlays_ = ui.history().total();
    }
    if (device_) SDL_UnlockAudioDevice(device_);
}

}  // namespace trovanix::desktop
