// Ray casts and overlap tests: Bullet's broadphase trees name the objects whose boxes the query
// meets, and the shapes of those are tested exactly (QueryGeometry.h, as the scripted backend
// does) at the poses Bullet holds. Bullet's own ray test is not used: its boxes have rounded
// edges (the collision margin) and its tree walks allocate a stack per call.

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/Collider.h"
#include "platform/physics/bullet/BulletWorldImpl.h"

namespace trovanix {

using namespace bullet;

namespace {

// Whether the ray meets an axis-aligned box within [0, reach] (its faces included).
bool rayMeetsBox(const query::Ray& ray, const btVector3& lo, const btVector3& hi, float reach) {
    // The ray is clipped against the box one axis at a time: [enter, exit] starts as the whole ray
    // and shrinks to the part between each pair of faces. With origin x 0, direction x 1 and faces
    // at 2 and 4, a reach of 1.5 gives enter 2 > exit 1.5, a miss.
    float enter = 0, exit = reach;
    const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these two faces never crosses them, so only its origin decides.
        // Dividing would give 0/0, a NaN, for an origin lying on a face.
        if (d[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        // Against a negative direction the far face comes first: origin 5, direction -1, faces 1
        // and 3 give a = 4, b = 2, swapped to enter at 2 and leave at 4.
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        exit = std::min(exit, b);
        if (enter > exit) return false;
    }
    return true;
}

bool boxesMeet(const btVector3& lo0, const btVector3& hi0, const btVector3& lo1, const btVector3& hi1) {
    // Boxes meet only if their intervals overlap on all three axes. Touching counts, so a
    // candidate that just touches still reaches the exact test.
    return lo0.x() <= hi1.x() && lo1.x() <= hi0.x() && lo0.y() <= hi1.y() && lo1.y() <= hi0.y() &&
           lo0.z() <= hi1.z() && lo1.z() <= hi0.z();
}

// A box or sphere shape of this backend at a pose.
bool shapeAt(const btCollisionShape& s, const btTransform& pose, query::Shape& out) {
    // Only the size field that `box` selects is written; the other may hold a value from an
    // earlier shape, since visitShapes reuses one Shape for a whole compound.
    switch (s.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            out.box = true;
            // Bullet keeps a box's half extents shrunk by its collision margin; this call adds the
            // margin back, giving the full size with sharp corners.
            out.half = fromBt(static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin());
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            out.box = false;
            out.radius = static_cast<const btSphereShape&>(s).getRadius();
            break;
        default: return false;
    }
    out.center = fromBt(pose.getOrigin());
    out.rotation = fromBt(pose.getRotation());
    return true;
}

// The world-aligned box around a query's shape.
void boundsOf(const query::Shape& s, btVector3& lo, btVector3& hi) {
    Vector3 reach{s.radius, s.radius, s.radius};
    if (s.box) {
        const Vector3 x = s.rotation * Vector3(s.half.x, 0, 0), y = s.rotation * Vector3(0, s.half.y, 0),
                      z = s.rotation * Vector3(0, 0, s.half.z);
        // Each world axis sums how far the three turned half edges reach along it. Half extents
        // (2, 1, 1) turned 90 degrees about Y give a reach of (1, 1, 2).
        reach = {std::fabs(x.x) + std::fabs(y.x) + std::fabs(z.x), std::fabs(x.y) + std::fabs(y.y) + std::fabs(z.y),
                 std::fabs(x.z) + std::fabs(y.z) + std::fabs(z.z)};
    }
    lo = toBt(s.center - reach);
    hi = toBt(s.center + reach);
}

}  // namespace

// Hands `visit` each collider of an object that passes the filter, with its shape in the world.
template <class Visit>
void BulletPhysicsWorld::Impl::visitShapes(const btCollisionObject& object, const QueryFilter& filter,
                                           Visit&& visit) const {
    query::Shape shape;
    switch (static_cast<Owner>(object.getUserIndex())) {
        case Owner::Body: {
            // The user index tells which type the user pointer has, so the two must be set
            // together: a wrong pairing makes this cast invalid.
            const auto& body = *static_cast<const Body*>(object.getUserPointer());
            if (body.colliderless || !body.compound) return;
            const btTransform& pose = object.getWorldTransform();
            // Child i of the compound and solids[i] must describe the same collider, so both lists
            // have to keep the same order. The smaller count keeps the index within both.
            const std::size_t children = std::min(static_cast<std::size_t>(body.compound->getNumChildShapes()), body.solids.size());
            for (std::size_t i = 0; i < children; ++i) {
                const ColliderRec& rec = *body.solids[i];
                if (!rec.shape || !query::Passes(*rec.collider, false, body.rb, filter)) continue;
                // A child's transform is relative to the body, so the body's pose goes on the
                // left. An unturned body at (0, 2, 0) with a child at (1, 0, 0) puts the shape at
                // (1, 2, 0).
                if (shapeAt(*rec.shape, pose * body.compound->getChildTransform(static_cast<int>(i)), shape)) visit(rec, shape);
            }
            return;
        }
        case Owner::Collider: {
            const auto& rec = *static_cast<const ColliderRec*>(object.getUserPointer());
            // An object of its own may still belong to a body; the filter then gets that body's
            // rigid body, and null otherwise.
            if (!rec.shape || !query::Passes(*rec.collider, rec.trigger, rec.body ? rec.body->rb : nullptr, filter)) return;
            if (shapeAt(*rec.shape, object.getWorldTransform(), shape)) visit(rec, shape);
            return;
        }
        case Owner::None: return;
    }
}

std::size_t BulletPhysicsWorld::Impl::castRay(const query::Ray& ray, std::span<RaycastHit> hits,
                                              const QueryFilter& filter) const {
    if (hits.empty()) return 0;
    if (hits.size() == 1) {
        // The nearest only: boxes farther than the best hit so far are passed over.
        float best = ray.maxDistance;
        // Starting at the largest order lets a first hit at exactly maxDistance through the tie
        // test below.
        std::uint64_t bestOrder = std::numeric_limits<std::uint64_t>::max();
        RaycastHit nearest;
        // `best` is captured by reference, so each closer hit shortens the ray for the boxes still
        // to be visited.
        visitBroadphase([&](const btVector3& lo, const btVector3& hi) { return rayMeetsBox(ray, lo, hi, best); },
                        [&](const btCollisionObject& object) {
                            visitShapes(object, filter, [&](const ColliderRec& rec, const query::Shape& shape) {
                                float distance = 0;
                                Vector3 normal;
                                if (!query::RayShape(ray, shape, distance, normal)) return;
                                // At equal distance the collider that joined first wins, so the
                                // result does not depend on the order in which the trees are
                                // walked. Of two hits at 3.0 with orders 7 and 4, order 4 is kept.
                                if (distance > best || (distance == best && rec.joinOrder > bestOrder)) return;
                                best = distance;
                                bestOrder = rec.joinOrder;
                                nearest = RaycastHit{rec.collider, ray.origin + ray.direction * distance, normal, distance};
                            });
                        });
        if (!nearest.collider) return 0;
        hits[0] = nearest;
        return 1;
    }
    // queryFound is shared with overlap(), so one query must finish with it before another begins.
    queryFound.clear();
    // The full reach is used here: the trees give no order by distance, so every hit has to be
    // gathered before the nearest can be chosen.
    visitBroadphase([&](const btVector3& lo, const btVector3& hi) { return rayMeetsBox(ray, lo, hi, ray.maxDistance); },
                    [&](const btCollisionObject& object) {
                        visitShapes(object, filter, [&](const ColliderRec& rec, const query::Shape& shape) {
                            float distance = 0;
                            Vector3 normal;
                            if (!query::RayShape(ray, shape, distance, normal)) return;
                            queryFound.push_back(
                                {rec.joinOrder, {rec.collider, ray.origin + ray.direction * distance, normal, distance}});
                        });
                    });
    // Ties fall back to join order, as in the single-hit branch, so both agree on which hit comes
    // first.
    std::sort(queryFound.begin(), queryFound.end(), [](const Found& a, const Found& b) {
        return a.hit.distance < b.hit.distance || (a.hit.distance == b.hit.distance && a.order < b.order);
    });
    // Five hits and room for three give the nearest three and a return of 3, not 5; entries past
    // the returned count are left as they were.
    const std::size_t n = std::min(hits.size(), queryFound.size());
    for (std::size_t i = 0; i < n; ++i) hits[i] = queryFound[i].hit;
    return n;
}

std::size_t BulletPhysicsWorld::Impl::overlap(const query::Shape& shape, std::span<Collider*> out,
                                              const QueryFilter& filter) const {
    if (out.empty()) return 0;
    btVector3 lo, hi;
    boundsOf(shape, lo, hi);
    queryFound.clear();
    // The bounds only pick candidates; a turned box has corners of empty space in them, which the
    // exact test then rules out.
    visitBroadphase([&](const btVector3& nodeLo, const btVector3& nodeHi) { return boxesMeet(lo, hi, nodeLo, nodeHi); },
                    [&](const btCollisionObject& object) {
                        visitShapes(object, filter, [&](const ColliderRec& rec, const query::Shape& other) {
                            // The found list is shared with ray casts, so an overlap fills in just
                            // the collider and leaves point, normal and distance zero.
                            if (query::Overlap(shape, other)) queryFound.push_back({rec.joinOrder, {rec.collider, {}, {}, 0}});
                        });
                    });
    // Sorting by join order makes the result repeatable, and when `out` is too small the colliders
    // that joined earliest are the ones kept.
    std::sort(queryFound.begin(), queryFound.end(), [](const Found& a, const Found& b) { return a.order < b.order; });
    const std::size_t n = std::min(out.size(), queryFound.size());
    for (std::size_t i = 0; i < n; ++i) out[i] = queryFound[i].hit.collider;
    return n;
}

bool BulletPhysicsWorld::raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                                 const QueryFilter& filter) const {
    query::Ray ray;
    if (!query::MakeRay(origin, direction, maxDistance, ray)) return false;
    // A span of one selects the nearest-hit branch of castRay. On a miss `hit` is not written, so
    // callers must check the return value first.
    return impl_->castRay(ray, std::span<RaycastHit>(&hit, 1), filter) == 1;
}

std::size_t BulletPhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                           std::span<RaycastHit> hits, const QueryFilter& filter) const {
    query::Ray ray;
    if (!query::MakeRay(origin, direction, maxDistance, ray)) return 0;
    return impl_->castRay(ray, hits, filter);
}

std::size_t BulletPhysicsWorld::overlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation,
                                           std::span<Collider*> out, const QueryFilter& filter) const {
    query::Shape box;
    // A box that MakeBox refuses counts as overlapping nothing, and `out` stays untouched.
    if (!query::MakeBox(center, halfExtents, rotation, box)) return 0;
    return impl_->overlap(box, out, filter);
}

std::size_t BulletPhysicsWorld::overlapSphere(Vector3 center, float radius, std::span<Collider*> out,
                                              const QueryFilter& filter) const {
    query::Shape sphere;
    if (!query::MakeSphere(center, radius, sphere)) return 0;
    return impl_->overlap(sphere, out, filter);
}

}  // namespace trovanix
