#pragma once
// A particle effect. Headless no particles exist; the state is whether the effect plays, and how
// often it was started, which is what a renderer would draw from.

#include <cstdint>

#include "platform/scene/Component.h"

namespace trovanix {

class ParticleSystem : public Component {
    TROVANIX_COMPONENT(ParticleSystem)
public:
    float duration = 1;  // seconds of one emission
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    // Playing: started and, unless looping, within its duration (game time).
    bool isPlaying() const;
    std::uint64_t playCount() const { return plays_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    bool playing_ = false;
    double startedAt_ = 0;
    std::uint64_t plays_ = 0;
};

}  // namespace trovanix
