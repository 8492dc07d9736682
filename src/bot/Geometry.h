#pragma once
// Plane geometry on the warehouse floor: points (x, z), directions and oriented rectangles.

#include <algorithm>
#include <cmath>

#include "platform/math/Math.h"

namespace trovanix::bot {

struct P2 {
    float x = 0, z = 0;
    constexpr P2 operator+(P2 o) const { return {x + o.x, z + o.z}; }
    constexpr P2 operator-(P2 o) const { return {x - o.x, z - o.z}; }
    constexpr P2 operator*(float s) const { return {x * s, z * s}; }
    constexpr P2 operator-() const { return {-x, -z}; }
    constexpr bool operator==(const P2&) const = default;
    float length() const { return std::sqrt(x * x + z * z); }
    P2 normalized() const {
        const float l = length();
        return l > 1e-9f ? P2{x / l, z / l} : P2{0, 0};
    }
};

constexpr float dot(P2 a, P2 b) { return a.x * b.x + a.z * b.z; }
// The z component of the 3D cross product (a.x, 0, a.z) x (b.x, 0, b.z) is 0; this is the
// planar "side" of b relative to a: positive when b lies to the right of a (x right, z forward).
constexpr float side(P2 a, P2 b) { return a.z * b.x - a.x * b.z; }
inline float distance(P2 a, P2 b) { return (a - b).length(); }
inline P2 flat(Vector3 v) { return {v.x, v.z}; }
// Rotates a direction a quarter turn to the right (x right, z forward: forward becomes right).
constexpr P2 rightOf(P2 d) { return {d.z, -d.x}; }

// Angle of a direction, radians, 0 along +z, increasing towards +x.
inline float heading(P2 d) { return std::atan2(d.x, d.z); }
inline P2 fromHeading(float radians) { return {std::sin(radians), std::cos(radians)}; }
inline float wrapAngle(float a) {
    constexpr float kTwoPi = 6.28318530717958647692f;
    while (a > kPi) a -= kTwoPi;
    while (a < -kPi) a += kTwoPi;
    return a;
}

// An oriented rectangle on the floor.
struct Footprint {
    P2 center;
    P2 axisX{1, 0};  // unit
    P2 axisZ{0, 1};  // unit, perpendicular to axisX
    float halfX = 0, halfZ = 0;

    // Distance from a point to the rectangle (0 inside).
    float distanceTo(P2 p) const {
        const P2 d = p - center;
        const float u = std::max(std::fabs(dot(d, axisX)) - halfX, 0.0f);
        const float v = std::max(std::fabs(dot(d, axisZ)) - halfZ, 0.0f);
        return std::sqrt(u * u + v * v);
    }
    bool contains(P2 p, float margin = 0) const {
        const P2 d = p - center;
        return std::fabs(dot(d, axisX)) <= halfX + margin && std::fabs(dot(d, axisZ)) <= halfZ + margin;
    }
};

}  // namespace trovanix::bot
