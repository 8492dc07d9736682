#pragma once
// What a ray cast or an overlap test is told and tells: plain values, written into storage the
// caller owns (a query allocates nothing). The queries themselves are on PhysicsWorld.

#include <string_view>

#include "platform/math/Math.h"

namespace trovanix {

class Collider;
class Rigidbody;

// Which colliders a query looks at. The default looks at every solid collider.
struct QueryFilter {
    // Only colliders whose object carries this tag; empty: any tag. The text is not copied.
    std::string_view tag{};
    // Trigger volumes count as well (by default they are passed over).
    bool triggers = false;
    // The colliders of this body (its compound children and the triggers that move with it) are
    // passed over: a camera or a vehicle asking about the world around itself.
    const Rigidbody* ignoreBody = nullptr;
};

// Where a ray entered a collider.
struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{};     // world space, on the shape's surface
    Vector3 normal{};    // the surface's outward unit normal there
    float distance = 0;  // from the ray's origin to `point`
};

}  // namespace trovanix
