#pragma once
// A half line: where it starts and the unit direction it runs in.

#include "platform/math/Math.h"

namespace trovanix {

struct Ray {
    Vector3 origin{};
    Vector3 direction = Vector3::forward();  // unit length
    constexpr Ray() = default;
    Ray(Vector3 from, Vector3 towards) : origin(from), direction(towards.normalized()) {}
    constexpr Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace trovanix
