#pragma once
// Frame and physics clocks. Times are kept in double precision so that long runs do not drift;
// the float getters are what game code reads.

#include <cstdint>

namespace trovanix {

class Time {
public:
    // Scaled seconds of the current frame (of the physics step inside FixedUpdate).
    float deltaTime() const { return static_cast<float>(inFixedStep_ ? fixedDeltaTime_ : deltaTime_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDeltaTime_); }
    // Scaled seconds since the engine started (physics time inside FixedUpdate).
    float time() const { return static_cast<float>(timeAsDouble()); }
    double timeAsDouble() const { return inFixedStep_ ? fixedTime_ : time_; }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    double unscaledTimeAsDouble() const { return unscaledTime_; }
    float realtimeSinceStartup() const { return static_cast<float>(unscaledTime_); }
    float fixedDeltaTime() const { return static_cast<float>(fixedDeltaTime_); }
    double fixedDeltaTimeAsDouble() const { return fixedDeltaTime_; }
    double fixedTime() const { return fixedTime_; }
    std::uint64_t frameCount() const { return frameCount_; }
    std::uint64_t fixedStepCount() const { return fixedStepCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    float timeScale() const { return static_cast<float>(timeScale_); }
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    void setFixedDeltaTime(double seconds) { fixedDeltaTime_ = seconds > 0 ? seconds : fixedDeltaTime_; }
    // The longest scaled frame the physics catches up with (longer frames are cut to it).
    double maximumDeltaTime = 1.0 / 3.0;
    // The frame-rate cap the game asks for (-1: none). A renderer reads it; headless runs ignore it.
    int targetFrameRate = -1;

private:
    friend class Engine;
    double deltaTime_ = 0;
    double unscaledDeltaTime_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    double fixedDeltaTime_ = 0.02;
    double fixedTime_ = 0;
    double timeScale_ = 1;
    std::uint64_t frameCount_ = 0;
    std::uint64_t fixedStepCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace trovanix
