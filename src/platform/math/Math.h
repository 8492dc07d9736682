/*
 * Implements the float arithmetic behind positions, rotations and blends as small structs passed
 * by value, with no shared state. Angles come in and go out in degrees and become radians inside
 * the functions that need sines and cosines. The rotation functions build on one another: euler()
 * multiplies results of angleAxis(), eulerAngles() takes such a product apart again, and
 * lookRotation() turns three perpendicular axes made with Vector3::cross() into a quaternion.
 * Vector3::normalized() answers a near-zero length with the zero vector instead of dividing, and
 * lookRotation() tests for that value.
 */
#pragma once
// Value types of the engine: vectors, quaternions and colours. Rotations are unit quaternions;
// Euler angles are in degrees, applied Z, then X, then Y (roll, pitch, yaw), left-handed, Y up.

#include <algorithm>
#include <cmath>

namespace trovanix {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Lengths of 1e-5 or less give the zero vector, so the result is either unit length or exactly
    // zero, and callers can detect a missing direction by comparing with zero.
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static constexpr float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // t is held to 0..1, so this never extrapolates: a t of 1.5 counts as 1.
    static constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return a + (b - a) * t;
    }
    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // Landing on the target when it is within reach prevents overshoot: from 0 to 10 along x
        // with maxDelta 3 the steps give 3, 6, 9, then exactly 10. The test for 0 keeps the
        // division below defined even when maxDelta is negative.
        if (m <= maxDelta || m == 0) return target;
        return current + d / m * maxDelta;
    }
};
constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Holds a turn by an angle about a unit axis as (axis * sin(angle / 2), cos(angle / 2)). The
// products and inverse() expect unit length and do not restore it, so long chains of
// multiplications collect rounding error until normalized() is called.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {}; }
    // Compares components, not rotations: q and -q turn a vector the same way but are unequal
    // here. Use angle() to compare orientations.
    constexpr bool operator==(const Quaternion&) const = default;

    // In a * b the right-hand rotation acts first, so (a * b) * v equals a * (b * v) up to
    // rounding. Swapping the operands generally changes the result.
    constexpr Quaternion operator*(Quaternion b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    constexpr Vector3 operator*(Vector3 v) const {
        // v' = v + 2w(q x v) + 2 q x (q x v)
        Vector3 q{x, y, z};
        // Holding 2(q x v) in t lets both remaining terms reuse it. For 90 degrees about up, q is
        // (0, 0.707, 0) and w is 0.707; forward gives t = (1.414, 0, 0), t * w = (1, 0, 0) and q x
        // t = (0, 0, -1), which add up to right (1, 0, 0).
        Vector3 t = Vector3::cross(q, v) * 2.0f;
        return v + t * w + Vector3::cross(q, t);
    }
    // The conjugate, which equals the inverse only at unit length.
    constexpr Quaternion inverse() const { return {-x, -y, -z, w}; }
    Quaternion normalized() const {
        float m = std::sqrt(x * x + y * y + z * z + w * w);
        return m > 1e-9f ? Quaternion{x / m, y / m, z / m, w / m} : Quaternion{};
    }

    // The axis may have any length above 1e-5, since it is normalised first. Half the angle goes
    // into the sine and cosine: 90 degrees about up gives (0, 0.707, 0, 0.707).
    static Quaternion angleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    // Z, then X, then Y.
    static Quaternion euler(float xDeg, float yDeg, float zDeg) {
        // A zero angle about one of these axes is the identity exactly: its sine and cosine are skipped.
        auto about = [](float degrees, Vector3 axis) { return degrees == 0 ? Quaternion{} : angleAxis(degrees, axis); };
        // The rightmost factor acts first, which yields the Z, X, Y order. eulerAngles() depends
        // on this order, so the two must change together.
        return about(yDeg, Vector3::up()) * about(xDeg, Vector3::right()) * about(zDeg, Vector3::forward());
    }
    static Quaternion euler(Vector3 e) { return euler(e.x, e.y, e.z); }
    // Angles in degrees in [0, 360), inverse of euler() for the same order.
    Vector3 eulerAngles() const {
        // The formulas below hold for unit quaternions only.
        Quaternion q = normalized();
        float sinX = 2.0f * (q.w * q.x - q.y * q.z);
        // Rounding can push the value just past 1, where asin would return NaN.
        sinX = std::clamp(sinX, -1.0f, 1.0f);
        float ex = std::asin(sinX);
        float ey, ez;
        // Within about 0.26 degrees of straight up or down, yaw and roll turn about nearly the
        // same axis and can't be told apart. The other branch then sets roll to 0 and puts the
        // whole turn into yaw.
        if (std::fabs(sinX) < 0.99999f) {
            ey = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
            ez = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        } else {
            ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
            ez = 0;
        }
        auto wrap = [](float rad) {
            float d = rad * kRad2Deg;
            d = std::fmod(d, 360.0f);
            if (d < 0) d += 360.0f;
            return d;
        };
        // asin limits pitch to -90..90 before wrapping, so the angles may differ from those given
        // to euler() while the rotation is the same: (100, 0, 0) reads back as about (80, 180,
        // 180), and a pitch of -30 reads back as 330.
        return {wrap(ex), wrap(ey), wrap(ez)};
    }
    // A rotation whose forward (+Z) looks along `forward`, with `up` as close to up as possible.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
        Vector3 f = forward.normalized();
        if (f.sqrMagnitude() == 0) return identity();
        Vector3 r = Vector3::cross(up, f).normalized();
        // With `up` parallel to the view direction the cross product vanishes. For the default
        // `up` this happens when looking straight up or down, and world right then serves as the
        // side axis.
        if (r.sqrMagnitude() == 0) r = Vector3::right();
        Vector3 u = Vector3::cross(f, r);
        // Rotation matrix columns r, u, f to quaternion.
        float m00 = r.x, m01 = u.x, m02 = f.x;
        float m10 = r.y, m11 = u.y, m12 = f.y;
        float m20 = r.z, m21 = u.z, m22 = f.z;
        float trace = m00 + m11 + m22;
        Quaternion q;
        // Each branch takes the square root for a component that is well away from zero, because
        // the others are divided by it. For a half turn about up the trace is -1 and w is 0, so
        // the first formula would divide by 0; the m11 branch gets s = 4 and the result (0, 1, 0,
        // 0).
        if (trace > 0) {
            float s = std::sqrt(trace + 1.0f) * 2;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.normalized();
    }
    static float dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float angle(Quaternion a, Quaternion b) {
        // The absolute value treats q and -q as the same rotation, which keeps the angle within
        // 0..180. The cap at 1 stops rounding from making acos return NaN.
        float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
        return 2.0f * std::acos(d) * kRad2Deg;
    }
    static Quaternion slerp(Quaternion a, Quaternion b, float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        float d = dot(a, b);
        // Negating b keeps its rotation but makes the blend take the shorter way round.
        if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
        // For nearly equal rotations sin(th) approaches 0 and the weights below would lose
        // precision, so a normalised linear blend replaces them. It also catches a dot product
        // rounded above 1, which acos could not take.
        if (d > 0.9995f) {
            return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                              a.w + (b.w - a.w) * t}.normalized();
        }
        float th = std::acos(d);
        float s = std::sin(th);
        // Halfway between 0 and 90 degrees about one axis, th is 45 degrees and both weights are
        // sin(22.5) / sin(45) = 0.541.
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    constexpr bool operator==(const Color&) const = default;
    // Blends alpha like the other channels. Only t is clamped, so channel values outside 0..1 pass
    // through.
    static constexpr Color lerp(Color a, Color b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// Expects a maxDelta of 0 or more; a negative one moves away from the target.
inline float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace trovanix
