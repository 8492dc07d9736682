#pragma once
// The physics world the engine steps after every FixedUpdate. Backends (scripted for tests, real
// on a physics library) implement it; the bodies, colliders and contacts they offer are in the
// headers beside this one. Every backend reports contacts and trigger overlaps through
// ContactDispatch.h, so the game sees the same callbacks whichever backend runs.

#include <cstddef>
#include <span>

#include "platform/math/Math.h"
#include "platform/physics/PhysicsQuery.h"

namespace trovanix {

class Collider;
class Transform;

class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    // Advances the world by one fixed step and delivers contact and trigger callbacks.
    virtual void simulate(double dt) = 0;

    // A collider joins the world when it is enabled on an active object and leaves it when it is
    // disabled, deactivated or destroyed. A backend must forget a collider that leaves: it ends
    // the collider's contacts and overlaps, and the other side of each gets its Exit callback at
    // once (the leaving side gets none), so no component keeps a contact with a vanished object.
    virtual void colliderEnabled(Collider& /*collider*/) {}
    virtual void colliderDisabled(Collider& /*collider*/) {}
    // A pose the world watches (Transform::watchPose) went stale: it or one above it moved. Called
    // once until the pose is read again; a world may be told of poses it no longer knows.
    virtual void poseChanged(Transform& /*transform*/) {}

    // ---- Queries: boxes and spheres as the backend holds them; results written into caller storage.
    // Every backend answers alike. Shapes are closed: touching counts as a hit or an overlap. A
    // world that keeps no shapes (a test's stand-in) finds nothing.

    // The nearest collider the ray from `origin` along `direction` (any length but zero) enters
    // within `maxDistance`; false and `hit` untouched when none. Trap: a ray that starts inside a
    // shape does not hit that shape (it is never entered).
    virtual bool raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                         const QueryFilter& filter = {}) const;
    // Every collider the ray enters within `maxDistance`, nearest first (ties in join order), into
    // `hits`; returns how many were written. Trap: when more are hit than `hits` holds, only the
    // nearest ones are kept and nothing tells how many were left out.
    virtual std::size_t raycastAll(Vector3 origin, Vector3 direction, float maxDistance, std::span<RaycastHit> hits,
                                   const QueryFilter& filter = {}) const;
    // The colliders whose shapes meet the box (centre, half extents, rotation), in the order they
    // joined the world, into `out`; returns how many were written. Trap: a full `out` keeps the
    // earliest joined, not the nearest.
    virtual std::size_t overlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation,
                                   std::span<Collider*> out, const QueryFilter& filter = {}) const;
    // The colliders whose shapes meet the sphere, in join order, into `out`; returns how many were
    // written. Trap: as overlapBox, a full `out` keeps the earliest joined.
    virtual std::size_t overlapSphere(Vector3 center, float radius, std::span<Collider*> out,
                                      const QueryFilter& filter = {}) const;
};

}  // namespace trovanix
