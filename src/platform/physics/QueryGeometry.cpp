/*
 * Turns colliders and query arguments into world-space boxes and spheres, and does the ray and
 * overlap arithmetic on them. A query's own values go through MakeRay, MakeBox or MakeSphere
 * first; the later tests rely on the unit direction and non-negative sizes set there and do not
 * check again. A collider goes through ShapeOf, after which RayShape or Overlap picks the routine
 * by the shape's box flag. Nothing is kept between calls; InsertHit works only on the caller's
 * list.
 */
#include "platform/physics/QueryGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/Collider.h"

namespace trovanix::query {

namespace {

// Floor for a collider's half extents and radius, so even a flat box is at least 0.002 thick in
// world units.
constexpr float kThinnest = 1e-3f;

Vector3 absolute(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float component(Vector3 v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A box's own axes in world space; a[0], a[1] and a[2] go with half.x, half.y and half.z, a
// pairing boxBox depends on.
struct Axes {
    Vector3 a[3];
    explicit Axes(Quaternion q) : a{q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()} {}
};

// The point of a box nearest to `p`, in the box's frame.
Vector3 clampToBox(Vector3 local, Vector3 half) {
    return {std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
            std::clamp(local.z, -half.z, half.z)};
}

// Works in the box's frame, where the nearest point is a plain clamp. With half extents of 1 and a
// local centre of (3, 0, 0) the nearest point is (1, 0, 0), so a radius of 2 just touches. A
// centre inside the box leaves no gap and overlaps at any radius.
bool sphereBox(const Shape& sphere, const Shape& box) {
    const Vector3 local = box.rotation.inverse() * (sphere.center - box.center);
    const Vector3 gap = local - clampToBox(local, box.half);
    return gap.sqrMagnitude() <= sphere.radius * sphere.radius;
}

// Separating axes of two boxes: their six face normals and the nine crossings of their edges.
bool boxBox(const Shape& p, const Shape& q) {
    const Axes a(p.rotation), b(q.rotation);
    const Vector3 d = q.center - p.center;
    float r[3][3], absR[3][3];
    // A little slack keeps the crossings of nearly parallel edges from separating what touches.
    constexpr float kSlack = 1e-6f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = Vector3::dot(a.a[i], b.a[j]);
            absR[i][j] = std::fabs(r[i][j]) + kSlack;
        }
    const float ea[3] = {p.half.x, p.half.y, p.half.z};
    const float eb[3] = {q.half.x, q.half.y, q.half.z};
    // The offset between the centres in p's axes, so the tests below need only r and never go back
    // to world space.
    const float t[3] = {Vector3::dot(d, a.a[0]), Vector3::dot(d, a.a[1]), Vector3::dot(d, a.a[2])};
    for (int i = 0; i < 3; ++i) {
        const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        const float s = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        if (std::fabs(s) > ra + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            // The offset projected on the cross product of p's axis i and q's axis j. The axis is
            // not normalised, which is harmless because ra and rb carry the same length factor.
            const float s = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            if (std::fabs(s) > ra + rb) return false;
        }
    }
    return true;
}

// Cuts the ray against three pairs of parallel faces: it is inside the box between the latest
// entry and the earliest exit. From x = -5 along +x with half.x = 1, the x faces give 4 and 6, so
// it enters at 4 with normal -x. Turning into the box's frame keeps lengths, so that 4 is also the
// world distance.
bool rayBox(const Ray& ray, const Shape& box, float& distance, Vector3& normal) {
    const Quaternion inverse = box.rotation.inverse();
    const Vector3 o = inverse * (ray.origin - box.center);
    const Vector3 d = inverse * ray.direction;
    float enter = -std::numeric_limits<float>::infinity();
    float exit = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0;
    for (int i = 0; i < 3; ++i) {
        const float oi = component(o, i), di = component(d, i), hi = component(box.half, i);
        if (di == 0) {
            // Parallel to this pair of faces: inside their slab (its faces included) or never in.
            if (oi < -hi || oi > hi) return false;
            continue;
        }
        float t0 = (-hi - oi) / di, t1 = (hi - oi) / di;
        if (t0 > t1) std::swap(t0, t1);
        // The strict comparison lets the earlier axis supply the normal when a ray enters exactly
        // through an edge or corner.
        if (t0 > enter) {
            enter = t0;
            enterAxis = i;
            enterSign = di > 0 ? -1.0f : 1.0f;
        }
        exit = std::min(exit, t1);
    }
    // A negative entry means the ray starts inside or the box lies behind it. Starting on a face
    // and heading inwards gives 0, which is a hit.
    if (enterAxis < 0 || enter > exit || enter < 0 || enter > ray.maxDistance) return false;
    distance = enter;
    Vector3 local{};
    if (enterAxis == 0) local.x = enterSign;
    else if (enterAxis == 1) local.y = enterSign;
    else local.z = enterSign;
    normal = box.rotation * local;
    return true;
}

// Solves the quadratic for the nearer crossing, in a form that needs a unit direction. From 5
// units away straight at a sphere of radius 1, b = -5, c = 24 and disc = 1, so t = 4.
bool raySphere(const Ray& ray, const Shape& sphere, float& distance, Vector3& normal) {
    const Vector3 m = ray.origin - sphere.center;
    const float b = Vector3::dot(m, ray.direction);
    const float c = m.sqrMagnitude() - sphere.radius * sphere.radius;
    if (c > 0 && b > 0) return false;  // outside and heading away
    const float disc = b * b - c;
    if (disc < 0) return false;
    const float t = -b - std::sqrt(disc);
    if (t < 0 || t > ray.maxDistance) return false;  // t < 0: it starts inside
    distance = t;
    normal = (ray.origin + ray.direction * t - sphere.center).normalized();
    return true;
}

}  // namespace

// Writes to the shape only for the two kinds it knows. A box of size 2 at scale 3 gets a half
// extent of 3.
bool ShapeOf(const Collider& collider, Shape& shape) {
    const Transform& t = collider.transform();
    const Vector3 scale = absolute(t.lossyScale());
    if (collider.typeName() == BoxCollider::TypeName()) {
        const auto& box = static_cast<const BoxCollider&>(collider);
        const Vector3 half = Vector3::scale(absolute(box.size), scale) * 0.5f;
        shape.box = true;
        shape.half = {std::max(half.x, kThinnest), std::max(half.y, kThinnest), std::max(half.z, kThinnest)};
    } else if (collider.typeName() == SphereCollider::TypeName()) {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        shape.box = false;
        // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 at
        // scale (1, 2, 3) becomes 1.5.
        shape.radius = std::max(std::fabs(sphere.radius) * std::max({scale.x, scale.y, scale.z}), kThinnest);
    } else {
        return false;
    }
    shape.center = t.TransformPoint(collider.center);
    shape.rotation = t.rotation();
    return true;
}

bool MakeRay(Vector3 origin, Vector3 direction, float maxDistance, Ray& ray) {
    // The negated comparison refuses NaN as well as negative reach, while infinity passes.
    if (!finite(origin) || !finite(direction) || !(maxDistance >= 0)) return false;
    const float length = direction.magnitude();
    if (!(length > 0)) return false;
    ray.origin = origin;
    ray.direction = direction / length;
    ray.maxDistance = maxDistance;
    return true;
}

// Unlike a collider's shape, a query's box has no minimum thickness, so zero half extents test a
// single point.
bool MakeBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, Shape& box) {
    if (!finite(center) || !finite(halfExtents)) return false;
    box.box = true;
    box.center = center;
    box.rotation = rotation.normalized();
    box.half = absolute(halfExtents);
    return true;
}

bool MakeSphere(Vector3 center, float radius, Shape& sphere) {
    if (!finite(center) || !(radius >= 0) || !std::isfinite(radius)) return false;
    sphere.box = false;
    sphere.center = center;
    sphere.radius = radius;
    return true;
}

bool RayShape(const Ray& ray, const Shape& shape, float& distance, Vector3& normal) {
    return shape.box ? rayBox(ray, shape, distance, normal) : raySphere(ray, shape, distance, normal);
}

bool Overlap(const Shape& a, const Shape& b) {
    if (a.box && b.box) return boxBox(a, b);
    if (!a.box && !b.box) {
        const float reach = a.radius + b.radius;
        return (a.center - b.center).sqrMagnitude() <= reach * reach;
    }
    return a.box ? sphereBox(b, a) : sphereBox(a, b);
}

bool Passes(const Collider& collider, bool trigger, const Rigidbody* body, const QueryFilter& filter) {
    if (trigger && !filter.triggers) return false;
    // The null check matters: without it, a query that ignores no body would pass over every
    // collider that has none.
    if (filter.ignoreBody && body == filter.ignoreBody) return false;
    return filter.tag.empty() || collider.CompareTag(filter.tag);
}

// One insertion-sort step; count must not exceed the size of the list. With room for three and
// distances 2, 5, 9, a hit at 4 shifts 5 over 9 and leaves 2, 4, 5. When the list is full, a hit
// that ties with the farthest is dropped.
std::size_t InsertHit(std::span<RaycastHit> hits, std::size_t count, const RaycastHit& hit) {
    if (hits.empty()) return 0;
    if (count == hits.size() && !(hit.distance < hits[count - 1].distance)) return count;
    std::size_t i = count < hits.size() ? count : count - 1;
    while (i > 0 && hit.distance < hits[i - 1].distance) {
        hits[i] = hits[i - 1];
        --i;
    }
    hits[i] = hit;
    return count < hits.size() ? count + 1 : count;
}

}  // namespace trovanix::query
