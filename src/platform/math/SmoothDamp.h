#pragma once
// Critically damped spring smoothing towards a target that may move: each call moves `current`
// one frame of `deltaTime` towards `target`, keeping its speed in `velocity` between calls, and
// never passes the target. `smoothTime` is roughly the time to get there (at least 0.0001 s);
// `maxSpeed` caps the speed (infinite: no cap). A zero or negative frame time leaves everything
// as it is, so a paused game's smoothing stands still.

#include <cmath>
#include <limits>

#include "platform/math/Math.h"

namespace trovanix {

inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = std::numeric_limits<float>::infinity()) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;  // the target, nearer when the speed is capped
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = goal + (change + temp) * decay;
    // Arriving: stop on the target instead of swinging past it.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

inline Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float deltaTime,
                          float maxSpeed = std::numeric_limits<float>::infinity()) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    if (change.sqrMagnitude() > maxChange * maxChange) change = change.normalized() * maxChange;
    const Vector3 goal = current - change;
    const Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 out = goal + (change + temp) * decay;
    // Passed the target along the line it came from: stop on it.
    if (Vector3::dot(target - current, out - target) > 0) {
        out = target;
        velocity = Vector3::zero();
    }
    return out;
}

}  // namespace trovanix
