#pragma once
// The exact tests behind the physics queries, shared by the backends so that they answer alike:
// a ray against a box or a sphere, and a box or a sphere against a box or a sphere. Each backend
// only finds the candidates (all colliders, or those its broadphase names) and their poses.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/math/Math.h"
#include "platform/physics/PhysicsQuery.h"

namespace trovanix {

class Collider;

namespace query {

// A collider's shape in world space: a box (rotation and half extents) or a sphere.
struct Shape {
    bool box = true;
    Vector3 center{};
    Quaternion rotation{};
    Vector3 half{};  // box
    float radius = 0;  // sphere
};

// A box or sphere collider's shape from its transform, sized as the backends size it (absolute
// world scale, never thinner than a millimetre); false for another kind of collider.
bool ShapeOf(const Collider& collider, Shape& shape);

// A ray with a unit direction and a finite or infinite reach; false when it is no ray.
struct Ray {
    Vector3 origin{};
    Vector3 direction{};
    float maxDistance = 0;
};
bool MakeRay(Vector3 origin, Vector3 direction, float maxDistance, Ray& ray);

// A query's own box (half extents taken as their size) or sphere; false when it is none (a
// coordinate not finite, a negative radius).
bool MakeBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, Shape& box);
bool MakeSphere(Vector3 center, float radius, Shape& sphere);

// Where the ray enters the shape within its reach (distance and outward normal); false when it
// does not, or starts inside it.
bool RayShape(const Ray& ray, const Shape& shape, float& distance, Vector3& normal);

// Whether two shapes meet (touching counts).
bool Overlap(const Shape& a, const Shape& b);

// Whether a collider passes a query's filter, given what the backend knows of it.
bool Passes(const Collider& collider, bool trigger, const Rigidbody* body, const QueryFilter& filter);

// Puts a hit into `hits` (the first `count` filled, nearest first; a tie goes after the hits
// already there), dropping the farthest when full. Returns the new count.
std::size_t InsertHit(std::span<RaycastHit> hits, std::size_t count, const RaycastHit& hit);

}  // namespace query
}  // namespace trovanix
