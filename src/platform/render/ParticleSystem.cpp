/*
 * Keeps a play flag and a start time on the game clock, from which isPlaying works out whether the
 * effect still runs.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

void ParticleSystem::Play() {
    playing_ = true;
    startedAt_ = engine().time().timeAsDouble();
    ++plays_;
}

void ParticleSystem::Stop() { playing_ = false; }

bool ParticleSystem::isPlaying() const {
    if (!playing_ || !isActiveAndEnabled()) return false;
    // Started at 5.0 with a duration of 1, an effect that does not loop plays until just before
    // 6.0.
    return loop || engine().time().timeAsDouble() - startedAt_ < duration;
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { playing_ = false; }

TROVANIX_REGISTER_COMPONENT(ParticleSystem) {
    fields.add("duration", &ParticleSystem::duration);
    fields.add("loop", &ParticleSystem::loop);
    fields.add("playOnAwake", &ParticleSystem::playOnAwake);
}

}  // namespace trovanix
