#include "platform/physics/bullet/BulletPhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletWorldImpl.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

using namespace bullet;

namespace {

constexpr float kGravity = -9.81f;
// Bullet multiplies the two sides' friction: 0.7746² gives 0.6 between any two surfaces.
constexpr float kSurfaceFriction = 0.7746f;
// A body without a collider turns like a solid ball of this radius.
constexpr float kColliderlessRadius = 0.15f;
constexpr float kMinimumMass = 1e-4f;

// The nearest Rigidbody on an object or above it. Walks only live objects (parents of a live
// object are live) and compares type names, so it is cheap enough for every step.
Rigidbody* nearestRigidbody(const GameObject* object) {
    for (const GameObject* o = object; o; o = o->parent())
        for (const auto& c : o->components())
            if (!c->destroyed() && c->typeName() == Rigidbody::TypeName()) return static_cast<Rigidbody*>(c.get());
    return nullptr;
}

int depthOf(const GameObject& object) {
    int depth = 0;
    for (const GameObject* o = object.parent(); o; o = o->parent()) ++depth;
    return depth;
}

void colliderWorldPose(const Collider& c, Vector3& position, Quaternion& rotation) {
    const Transform& t = c.transform();
    position = t.TransformPoint(c.center);
    rotation = t.rotation();
}

Vector3 absolute(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// The shape of a box or sphere collider, scaled by its object's world scale; none for other kinds.
std::unique_ptr<btCollisionShape> makeShape(const Collider& c) {
    const Vector3 scale = absolute(c.transform().lossyScale());
    if (c.typeName() == BoxCollider::TypeName()) {
        const auto& box = static_cast<const BoxCollider&>(c);
        Vector3 half = Vector3::scale(absolute(box.size), scale) * 0.5f;
        half = {std::max(half.x, 1e-3f), std::max(half.y, 1e-3f), std::max(half.z, 1e-3f)};
        auto shape = std::make_unique<btBoxShape>(toBt(half));
        // The margin sits inside the box; thin boxes (fork tines) need a thinner one.
        shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        return shape;
    }
    if (c.typeName() == SphereCollider::TypeName()) {
        const auto& sphere = static_cast<const SphereCollider&>(c);
        const float r = std::max(std::fabs(sphere.radius) * std::max({scale.x, scale.y, scale.z}), 1e-3f);
        return std::make_unique<btSphereShape>(r);
    }
    return nullptr;
}

// Per-step damping factor of Bullet ((1 - d)^dt) that slows a body by drag × dt each step.
float dampingFor(float drag, double dt) {
    if (drag <= 0 || dt <= 0) return 0;
    const double keep = 1.0 - static_cast<double>(drag) * dt;
    if (keep <= 0) return 1;
    return static_cast<float>(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

}  // namespace

// ---- The world ------------------------------------------------------------------------------------

namespace {
btDefaultCollisionConstructionInfo poolsOf(int pool) {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = pool;
    info.m_defaultMaxCollisionAlgorithmPoolSize = pool;
    return info;
}
// The smallest pools, and what a collider on a body adds to them: a resting pallet of six
// colliders holds about four manifolds and five algorithms, level 1 at most 35 and 49.
constexpr int kMinimumPool = 64;
constexpr int kPoolPerBodyCollider = 2;
}  // namespace

Core::Core(int poolSize)
    : configuration(poolsOf(poolSize)),
      dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration),
      pool(poolSize) {
    world.setGravity(btVector3(0, kGravity, 0));
    // Resting things keep their boxes; what moves is refreshed by Bullet or by this backend.
    world.setForceUpdateAllAabbs(false);
}

BulletPhysicsWorld::Impl::Impl(Engine& e) : engine(e), emptyShape(std::make_unique<btEmptyShape>()) {
    colliders.reserve(256);
    bodies.reserve(64);
    writeOrder.reserve(64);
    vehicles.reserve(8);
    joints.reserve(32);
    manifoldMemos.reserve(256);
    scan.reserve(64);
    scanned.reserve(64);
    walkStack.reserve(128);
    pairs.reserve(512);
    queryStack.reserve(256);
    watches.reserve(256);
    movedRecs.reserve(256);
    staticChanges.reserve(64);
    queryFound.reserve(256);
}

BulletPhysicsWorld::Impl::~Impl() {
    // Only Bullet objects are touched here: the scene may already be gone.
    if (!core) return;
    for (auto& j : joints)
        if (j->constraint) core->world.removeConstraint(j->constraint.get());
    joints.clear();
    vehicles.clear();
    for (auto& b : bodies)
        if (b->inWorld) core->world.removeRigidBody(b->body.get());
    bodies.clear();
    for (auto& c : colliders)
        if (c->object) core->world.removeCollisionObject(c->object.get());
    colliders.clear();
}

BulletPhysicsWorld::BulletPhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
    // Colliders already in place join now, in scene order.
    engine.forEachObject([this](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        for (const auto& c : o.components())
            if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && !c->destroyed() && c->enabled())
                impl_->join(*collider);
    });
}

BulletPhysicsWorld::~BulletPhysicsWorld() = default;

void BulletPhysicsWorld::colliderEnabled(Collider& collider) { impl_->join(collider); }
void BulletPhysicsWorld::colliderDisabled(Collider& collider) { impl_->leave(collider); }
void BulletPhysicsWorld::poseChanged(Transform& transform) { impl_->poseChanged(transform); }
std::uint64_t BulletPhysicsWorld::stepCount() const { return impl_->step; }
std::size_t BulletPhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
std::size_t BulletPhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t BulletPhysicsWorld::vehicleCount() const { return impl_->vehicles.size(); }
std::size_t BulletPhysicsWorld::jointCount() const { return impl_->joints.size(); }
std::size_t BulletPhysicsWorld::awakeCount() const {
    if (!impl_->core) return 0;
    const btCollisionObjectArray& objects = impl_->core->world.getCollisionObjectArray();
    std::size_t awake = 0;
    for (int i = 0; i < objects.size(); ++i) awake += objects[i]->isActive() ? 1 : 0;
    return awake;
}
std::size_t BulletPhysicsWorld::pairCount() const {
    return static_cast<std::size_t>(
        std::count_if(impl_->pairs.begin(), impl_->pairs.end(), [](const Pair& p) { return !p.dead && p.begun; }));
}

void BulletPhysicsWorld::simulate(double dt) {
    Impl& w = *impl_;
    if (!(dt > 0)) return;
    ++w.step;
    w.lastDt = dt;
    w.prefetchArticulations();
    w.checkOwners();
    w.buildPending();
    // Wheels and joints first: a body with no collider is only known alive once its joint was
    // found in this step.
    w.scanArticulations();
    for (auto& body : w.bodies) w.applySettings(*body, dt);
    if (w.articulationsDirty) w.rebuildArticulations();  // a centre of mass moved
    w.refreshWriteOrder();
    w.syncBeforeStep();
    w.driveBeforeStep(dt);
    // Exactly one step of dt: no sub-steps, no interpolation.
    if (w.core) {
        w.core->world.stepSimulation(static_cast<btScalar>(dt), 0);
        w.core->stepped = true;
    }
    w.prefetchArticulations();
    w.writeBack();
    w.reportAfterStep(dt);
    w.gatherContacts();
    w.reportContacts();
}

// ---- Colliders joining and leaving ------------------------------------------------------------------

void BulletPhysicsWorld::Impl::join(Collider& collider) {
    if (collider.destroyed()) return;
    for (const auto& rec : colliders)
        if (rec->collider == &collider) return;
    auto rec = std::make_unique<ColliderRec>();
    rec->collider = &collider;
    rec->joinOrder = ++joined;
    colliders.push_back(std::move(rec));
    pendingBuild = true;
}

void BulletPhysicsWorld::Impl::leave(Collider& collider) {
    ++buildEpoch;
    // The other side of each pair hears its Exit at once; the leaving side hears nothing.
    endPairsOf(collider);
    auto it = std::find_if(colliders.begin(), colliders.end(),
                           [&](const std::unique_ptr<ColliderRec>& r) { return r->collider == &collider; });
    if (it == colliders.end()) return;
    ColliderRec& rec = **it;
    if (rec.built) {
        if (rec.body) {
            Body* body = rec.body;
            unlinkFromBody(rec);
            if (!body->colliderless && body->solids.empty() && body->triggers.empty()) destroyBody(*body);
        } else {
            dropObject(rec);
        }
    }
    colliders.erase(it);
}

// Takes a built collider out of its body (its compound child or its trigger volume).
void BulletPhysicsWorld::Impl::unlinkFromBody(ColliderRec& rec) {
    ++buildEpoch;
    Body& body = *rec.body;
    if (rec.trigger) {
        dropObject(rec);
        body.triggers.erase(std::remove(body.triggers.begin(), body.triggers.end(), &rec), body.triggers.end());
    } else {
        auto it = std::find(body.solids.begin(), body.solids.end(), &rec);
        if (it != body.solids.end()) {
            // Bullet moves the last child into the gap; the list follows it.
            const int index = static_cast<int>(it - body.solids.begin());
            if (body.compound && index < body.compound->getNumChildShapes()) body.compound->removeChildShapeByIndex(index);
            *it = body.solids.back();
            body.solids.pop_back();
            body.needsBuild = true;  // mass and inertia follow the new shape
            pendingBuild = true;
            if (body.body) body.body->activate(true);
        }
    }
    rec.body = nullptr;
    rec.built = false;
}

// A collider whose owning body changed (its object was re-parented, or it became or stopped
// being a trigger) joins again as what it is now; its contacts carry on.
void BulletPhysicsWorld::Impl::checkOwners() {
    const std::uint64_t version = engine.structureVersion();
    const bool hierarchyChanged = version != ownersVersion;
    ownersVersion = version;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        ColliderRec& rec = *colliders[i];
        if (!rec.built) continue;
        if (!hierarchyChanged && rec.trigger == rec.collider->isTrigger) continue;
        const Rigidbody* now = nearestRigidbody(&rec.collider->gameObject());
        if (now == rec.owner && rec.trigger == rec.collider->isTrigger && (!now || !rec.body || rec.body->object == &now->gameObject()))
            continue;
        Body* old = rec.body;
        if (old) {
            unlinkFromBody(rec);
            if (!old->colliderless && old->solids.empty() && old->triggers.empty()) destroyBody(*old);
        } else {
            dropObject(rec);
        }
        rec.built = false;
        rec.shape.reset();
        pendingBuild = true;
    }
}

// Bullet's world is made for the colliders that first join it, and made afresh when they join a
// world that was used and left empty (a scene of the level replaced the last): a level plays the
// same whatever ran before it, and the pools fit it. A world of Bullet's default pools (4,096
// manifolds and algorithms, 4.4 MB) cost the program 2.0 ms and 4.8 MB of memory when first made
// (bench/level_scale_bench BM_FirstWorld), and the program made two; now 0.11 ms and 0.7 MB, and
// level 1's pools hold 106 of each (110 KB).
void BulletPhysicsWorld::Impl::freshWorldIfEmpty() {
    int onBodies = 0;
    for (const auto& rec : colliders)
        if (!rec->built && nearestRigidbody(&rec->collider->gameObject())) ++onBodies;
    const int pool = kMinimumPool + kPoolPerBodyCollider * onBodies;
    if (core) {
        const bool empty = core->world.getNumCollisionObjects() == 0 && core->world.getNumConstraints() == 0 &&
                           bodies.empty() && vehicles.empty() && joints.empty();
        if (!empty || (!core->stepped && core->pool >= pool)) return;
    }
    core.reset();
    core = std::make_unique<Core>(pool);
    manifoldMemos.clear();
    ++buildEpoch;
}

void BulletPhysicsWorld::Impl::buildPending() {
    if (!pendingBuild) return;
    pendingBuild = false;
    freshWorldIfEmpty();
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        ColliderRec& rec = *colliders[i];
        if (rec.built) continue;
        rec.built = true;
        rec.trigger = rec.collider->isTrigger;
        Rigidbody* rb = nearestRigidbody(&rec.collider->gameObject());
        rec.owner = rb;
        if (!rec.shape) rec.shape = makeShape(*rec.collider);
        if (!rec.shape) continue;  // a kind of collider this backend has no shape for
        if (rb) {
            Body& body = bodyFor(*rb, false);
            rec.body = &body;
            if (rec.trigger) {
                body.triggers.push_back(&rec);
                buildTrigger(rec);
            } else {
                body.solids.push_back(&rec);
            }
            body.needsBuild = true;
        } else if (rec.trigger) {
            buildTrigger(rec);
        } else {
            buildStatic(rec);
        }
    }
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i]->needsBuild) buildBody(*bodies[i]);
}

void BulletPhysicsWorld::Impl::buildStatic(ColliderRec& rec) {
    ++buildEpoch;
    Vector3 p;
    Quaternion q;
    colliderWorldPose(*rec.collider, p, q);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec.shape.get(), btVector3(0, 0, 0));
    info.m_startWorldTransform = toBt(p, q);
    info.m_friction = kSurfaceFriction;
    auto body = std::make_unique<btRigidBody>(info);
    body->setUserIndex(static_cast<int>(Owner::Collider));
    body->setUserPointer(&rec);
    core->world.addRigidBody(body.get(), kStatic, kMaskStatic);
    if (const btBroadphaseProxy* proxy = body->getBroadphaseHandle()) noteStaticChange(proxy->m_aabbMin, proxy->m_aabbMax);
    rec.lastPosition = p;
    rec.lastRotation = q;
    rec.object = std::move(body);
    watch(rec);
}

void BulletPhysicsWorld::Impl::buildTrigger(ColliderRec& rec) {
    ++buildEpoch;
    Vector3 p;
    Quaternion q;
    colliderWorldPose(*rec.collider, p, q);
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(rec.shape.get());
    object->setWorldTransform(toBt(p, q));
    object->setUserIndex(static_cast<int>(Owner::Collider));
    object->setUserPointer(&rec);
    if (rec.body) {
        // Moves with its body, and sleeps with it (followTriggers): Bullet leaves the overlaps of
        // two sleeping objects alone, so a resting pallet's trigger on the floor costs no test.
        object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        object->forceActivationState(ACTIVE_TAG);
        core->world.addCollisionObject(object.get(), kBodyTrigger, kMaskBodyTrigger);
        if (rec.body->body) object->setIgnoreCollisionCheck(rec.body->body.get(), true);
    } else {
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        object->forceActivationState(ISLAND_SLEEPING);
        core->world.addCollisionObject(object.get(), kStaticTrigger, kMaskStaticTrigger);
        if (const btBroadphaseProxy* proxy = object->getBroadphaseHandle()) noteStaticChange(proxy->m_aabbMin, proxy->m_aabbMax);
    }
    rec.lastPosition = p;
    rec.lastRotation = q;
    rec.object = std::move(object);
    watch(rec);
}

// ---- Static colliders and triggers: told when they move -----------------------------------------

// A static collider or trigger is looked at in a step only when its transform said it moved
// (Transform::watchPose): a level's hundreds of resting walls, racks and posts cost nothing.
// bench/level_scale_bench (1,000 static colliders): the hand-over before the step went from
// looking at every one to looking at none.
void BulletPhysicsWorld::Impl::watch(ColliderRec& rec) {
    Transform& t = rec.collider->transform();
    rec.watched = &t;
    // Kept in a reserved vector, sorted when next looked up: a collider joining mid-level takes no
    // memory (a map's node would).
    watches.push_back({&t, &rec});
    watchesSorted = false;
    t.watchPose();
}

namespace {
bool watchBefore(const BulletPhysicsWorld::Impl::WatchEntry& a, const BulletPhysicsWorld::Impl::WatchEntry& b) {
    return std::less<const Transform*>()(a.transform, b.transform);
}
}  // namespace

void BulletPhysicsWorld::Impl::sortWatches() {
    if (watchesSorted) return;
    std::sort(watches.begin(), watches.end(), watchBefore);
    watchesSorted = true;
}

void BulletPhysicsWorld::Impl::unwatch(ColliderRec& rec) {
    if (!rec.watched) return;
    auto it = std::find_if(watches.begin(), watches.end(), [&](const WatchEntry& e) { return e.rec == &rec; });
    if (it != watches.end()) watches.erase(it);  // erasing keeps the order
    if (rec.queued) std::erase(movedRecs, &rec);
    rec.queued = false;
    rec.watched = nullptr;
}

void BulletPhysicsWorld::Impl::dropObject(ColliderRec& rec) {
    unwatch(rec);
    if (!rec.object) return;
    core->world.removeCollisionObject(rec.object.get());
    rec.object.reset();
}

void BulletPhysicsWorld::Impl::poseChanged(const Transform& t) {
    sortWatches();
    const auto [from, to] = std::equal_range(watches.begin(), watches.end(), WatchEntry{&t, nullptr}, watchBefore);
    for (auto it = from; it != to; ++it) {
        if (it->rec->queued) continue;
        it->rec->queued = true;
        movedRecs.push_back(it->rec);
    }
}

Body* BulletPhysicsWorld::Impl::findBody(const Rigidbody* rb) const {
    for (const auto& b : bodies)
        if (b->rb == rb) return b.get();
    return nullptr;
}

Body& BulletPhysicsWorld::Impl::bodyFor(Rigidbody& rb, bool colliderless) {
    if (Body* found = findBody(&rb)) {
        if (!colliderless && found->colliderless) {
            found->colliderless = false;
            bodiesChanged = true;
            found->needsBuild = true;
        }
        return *found;
    }
    auto body = std::make_unique<Body>();
    body->rb = &rb;
    body->object = &rb.gameObject();
    body->colliderless = colliderless;
    bodies.push_back(std::move(body));
    bodiesChanged = true;
    orderDirty = true;
    articulationsDirty = true;
    return *bodies.back();
}

void BulletPhysicsWorld::Impl::buildBody(Body& body) {
    ++buildEpoch;
    if (!core) core = std::make_unique<Core>(kMinimumPool);  // a jointed body without colliders
    body.needsBuild = false;
    if (body.inWorld) removeBodyFromWorld(body);
    Rigidbody& rb = *body.rb;
    const Transform& t = body.object->transform();
    const Vector3 objectPosition = t.position();
    const Quaternion objectRotation = t.rotation();
    const Quaternion inverse = objectRotation.inverse();
    const Vector3 com = rb.centerOfMass;

    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(body.solids.size()));
    for (ColliderRec* rec : body.solids) {
        Vector3 p;
        Quaternion q;
        colliderWorldPose(*rec->collider, p, q);
        const Vector3 local = inverse * (p - objectPosition) - com;
        compound->addChildShape(toBt(local, inverse * q), rec->shape.get());
    }
    btCollisionShape* shape = compound->getNumChildShapes() > 0 ? static_cast<btCollisionShape*>(compound.get())
                                                                : static_cast<btCollisionShape*>(emptyShape.get());
    const btTransform pose = toBt(objectPosition + objectRotation * com, objectRotation);
    const bool first = !body.body;
    if (first) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, btVector3(1, 1, 1));
        info.m_startWorldTransform = pose;
        info.m_friction = kSurfaceFriction;
        body.body = std::make_unique<btRigidBody>(info);
        body.body->setUserIndex(static_cast<int>(Owner::Body));
        body.body->setUserPointer(&body);
        body.body->setLinearVelocity(toBt(rb.velocity));
        body.body->setAngularVelocity(toBt(rb.angularVelocity));
        body.velocity = rb.velocity;
        body.angularVelocity = rb.angularVelocity;
    } else {
        body.body->setCollisionShape(shape);
    }
    body.compound = std::move(compound);
    body.body->setWorldTransform(pose);
    body.body->setInterpolationWorldTransform(pose);
    body.position = objectPosition;
    body.rotation = objectRotation;
    body.centerOfMass = com;
    body.depth = depthOf(*body.object);

    // Mass, inertia and the rest follow from the new shape.
    body.mass = -1;
    body.drag = -1;
    body.angularDrag = -1;
    body.kinematic = rb.isKinematic;
    body.gravity = !rb.useGravity;  // forces the gravity setting below
    applySettings(body, lastDt);
    addBodyToWorld(body);
    for (ColliderRec* trigger : body.triggers)
        if (trigger->object) trigger->object->setIgnoreCollisionCheck(body.body.get(), true);
    body.body->activate(true);
    orderDirty = true;
    // Wheels and joints keep their places in the body's frame: rebuild them with it.
    articulationsDirty = true;
}

void BulletPhysicsWorld::Impl::addBodyToWorld(Body& body) {
    ++buildEpoch;
    int group = kDynamic, mask = kMaskDynamic;
    if (body.colliderless) group = mask = 0;
    else if (body.kinematic) group = kKinematic, mask = kMaskKinematic;
    core->world.addRigidBody(body.body.get(), group, mask);
    body.inWorld = true;
    bodiesChanged = true;
    if (body.kinematic || body.keepAwake) body.body->forceActivationState(DISABLE_DEACTIVATION);
    else if (body.body->getActivationState() == DISABLE_DEACTIVATION) body.body->forceActivationState(ACTIVE_TAG);
}

void BulletPhysicsWorld::Impl::removeBodyFromWorld(Body& body) {
    ++buildEpoch;
    core->world.removeRigidBody(body.body.get());
    body.inWorld = false;
    bodiesChanged = true;
}

void BulletPhysicsWorld::Impl::destroyBody(Body& body) {
    ++buildEpoch;
    removeArticulationsOf(body);
    for (ColliderRec* trigger : body.triggers) {
        dropObject(*trigger);
        trigger->body = nullptr;
        trigger->built = false;
        pendingBuild = true;
    }
    if (body.inWorld) removeBodyFromWorld(body);
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](const std::unique_ptr<Body>& b) { return b.get() == &body; });
    writeOrder.clear();
    orderDirty = true;
    articulationsDirty = true;
    if (it != bodies.end()) bodies.erase(it);
    bodiesChanged = true;
}

// ---- Settings and game-side state ---------------------------------------------------------------

void BulletPhysicsWorld::Impl::applySettings(Body& body, double dt) {
    if (!body.body) return;
    Rigidbody& rb = *body.rb;
    btRigidBody& b = *body.body;
    if (rb.centerOfMass != body.centerOfMass) {
        // The children sit around the centre of mass: place them again.
        buildBody(body);
        return;
    }
    const bool kinematicChanged = rb.isKinematic != body.kinematic;
    if (kinematicChanged || rb.mass != body.mass) {
        const bool wasInWorld = body.inWorld;
        if (kinematicChanged && wasInWorld) removeBodyFromWorld(body);
        body.kinematic = rb.isKinematic;
        body.mass = rb.mass;
        int flags = b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (body.kinematic) {
            b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setMassProps(0, btVector3(0, 0, 0));
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            b.setCollisionFlags(flags);
            const float mass = std::max(rb.mass, kMinimumMass);
            btVector3 inertia(0, 0, 0);
            if (body.compound && body.compound->getNumChildShapes() > 0) {
                body.compound->calculateLocalInertia(mass, inertia);
            } else {
                const float i = 0.4f * mass * kColliderlessRadius * kColliderlessRadius;
                inertia.setValue(i, i, i);
            }
            body.inertia = inertia;
            b.setMassProps(mass, inertia);
        }
        b.updateInertiaTensor();
        b.setInterpolationWorldTransform(b.getWorldTransform());
        if (kinematicChanged && wasInWorld) addBodyToWorld(body);
        body.gravity = !rb.useGravity;  // gravity is set again below for the new mass
        b.activate(true);
    }
    if (rb.useGravity != body.gravity) {
        body.gravity = rb.useGravity;
        if (body.gravity) {
            b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(btVector3(0, kGravity, 0));
        } else {
            b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(btVector3(0, 0, 0));
        }
    }
    if (rb.drag != body.drag || rb.angularDrag != body.angularDrag || dt != body.dampingDt) {
        body.drag = rb.drag;
        body.angularDrag = rb.angularDrag;
        body.dampingDt = dt;
        b.setDamping(dampingFor(rb.drag, dt), dampingFor(rb.angularDrag, dt));
    }
    if (rb.collisionDetectionMode != body.ccd) {
        body.ccd = rb.collisionDetectionMode;
        if (body.ccd == CollisionDetectionMode::Discrete || !body.compound || body.compound->getNumChildShapes() == 0) {
            b.setCcdMotionThreshold(0);
            b.setCcdSweptSphereRadius(0);
        } else {
            btVector3 lo, hi;
            body.compound->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 half = (hi - lo) * 0.5f;
            const float smallest = std::max(std::min({half.x(), half.y(), half.z()}), 0.01f);
            b.setCcdMotionThreshold(smallest);
            b.setCcdSweptSphereRadius(0.5f * smallest);
        }
    }
}

void BulletPhysicsWorld::Impl::refreshWriteOrder() {
    const std::uint64_t version = engine.structureVersion();
    if (!orderDirty && writeOrder.size() == bodies.size() && version == orderVersion) return;
    orderVersion = version;
    if (orderDirty || writeOrder.size() != bodies.size()) {
        writeOrder.clear();
        for (auto& b : bodies) writeOrder.push_back(b.get());
        orderDirty = false;
    }
    // Depths change when the game re-parents; a stable insertion sort keeps creation order among equals.
    for (Body* b : writeOrder) b->depth = depthOf(*b->object);
    for (std::size_t i = 1; i < writeOrder.size(); ++i) {
        Body* b = writeOrder[i];
        std::size_t j = i;
        while (j > 0 && writeOrder[j - 1]->depth > b->depth) {
            writeOrder[j] = writeOrder[j - 1];
            --j;
        }
        writeOrder[j] = b;
    }
}

void BulletPhysicsWorld::Impl::syncBeforeStep() {
    for (auto& owned : bodies) {
        Body& body = *owned;
        if (!body.inWorld) continue;
        Rigidbody& rb = *body.rb;
        btRigidBody& b = *body.body;
        const Transform& t = body.object->transform();
        const Vector3 p = t.position();
        const Quaternion q = t.rotation();
        // The same stamp as at the last write-back: the game did not move it.
        const bool moved = t.worldStamp() != body.stamp && (p != body.position || q != body.rotation);
        if (body.kinematic) {
            // Bullet works out the velocity from where it was to where the game put it.
            if (moved) b.setWorldTransform(toBt(p + q * body.centerOfMass, q));
            rb.clearPendingForce();
            followTriggers(body);
            continue;
        }
        if (moved) {
            const btTransform pose = toBt(p + q * body.centerOfMass, q);
            b.setWorldTransform(pose);
            b.setInterpolationWorldTransform(pose);
            b.activate(true);
        }
        if (rb.velocity != body.velocity) {
            b.setLinearVelocity(toBt(rb.velocity));
            b.activate(true);
        }
        if (rb.angularVelocity != body.angularVelocity) {
            b.setAngularVelocity(toBt(rb.angularVelocity));
            b.activate(true);
        }
        const Vector3 force = rb.pendingForce();
        if (force != Vector3{}) {
            b.applyCentralForce(toBt(force));
            b.activate(true);
            rb.clearPendingForce();
        }
        followTriggers(body);
    }
    // Static colliders and triggers whose transforms moved follow them, in join order (the
    // broadphase takes the boxes of resting things in the order it was given them).
    std::sort(movedRecs.begin(), movedRecs.end(),
              [](const ColliderRec* a, const ColliderRec* b) { return a->joinOrder < b->joinOrder; });
    for (ColliderRec* moved : movedRecs) {
        ColliderRec& rec = *moved;
        rec.queued = false;
        if (!rec.object) continue;
        Vector3 p;
        Quaternion q;
        colliderWorldPose(*rec.collider, p, q);
        if (p == rec.lastPosition && q == rec.lastRotation) continue;
        rec.lastPosition = p;
        rec.lastRotation = q;
        const btBroadphaseProxy* proxy = rec.object->getBroadphaseHandle();
        btVector3 lo = proxy ? proxy->m_aabbMin : btVector3(0, 0, 0), hi = proxy ? proxy->m_aabbMax : lo;
        rec.object->setWorldTransform(toBt(p, q));
        if (!rec.object->isActive()) core->world.updateSingleAabb(rec.object.get());
        if (!rec.body && proxy) {
            lo.setMin(proxy->m_aabbMin);
            hi.setMax(proxy->m_aabbMax);
            noteStaticChange(lo, hi);
        }
    }
    movedRecs.clear();
    wakeTriggersAtStaticChanges();
}

// A static collider or trigger that joined or moved may now meet a sleeping body's trigger,
// which Bullet would not test (both asleep): such triggers are woken for the coming step, as
// they were when body triggers never slept. Their bodies sleep on.
void BulletPhysicsWorld::Impl::noteStaticChange(const btVector3& lo, const btVector3& hi) {
    staticChanges.emplace_back(lo, hi);
}

void BulletPhysicsWorld::Impl::wakeTriggersAtStaticChanges() {
    for (const auto& change : staticChanges) {
        // Named copies: a lambda may not capture structured bindings before C++20's later fix.
        const btVector3& lo = change.first;
        const btVector3& hi = change.second;
        visitBroadphase(
            [&](const btVector3& nodeLo, const btVector3& nodeHi) {
                return lo.x() <= nodeHi.x() && nodeLo.x() <= hi.x() && lo.y() <= nodeHi.y() && nodeLo.y() <= hi.y() &&
                       lo.z() <= nodeHi.z() && nodeLo.z() <= hi.z();
            },
            [](const btCollisionObject& object) {
                if (static_cast<Owner>(object.getUserIndex()) != Owner::Collider || object.isActive()) return;
                const auto& rec = *static_cast<const ColliderRec*>(object.getUserPointer());
                if (rec.body && rec.trigger && rec.object) rec.object->forceActivationState(ACTIVE_TAG);
            });
    }
    staticChanges.clear();
}

// A body's triggers are awake exactly while it is, as of the coming step. A body Bullet wakes
// within a step (something ran into it) had its triggers asleep for that step's tests; they did
// not move, so what they overlapped is what they overlapped before.
//
// A sleeping trigger's box is still handed to the broadphase every step, unchanged, as Bullet
// does for an awake object: that keeps it in the broadphase's set of moving objects, so the
// broadphase finds new pairs in the order it did while triggers never slept, and runs stay the
// same bit for bit (left out, level 1's run ends 0.38 s later through Bullet's pair order alone).
// bench/level_scale_bench (50 resting pallets): Bullet's step 26 -> 13 us a frame; this refresh
// gives back about 0.5 us of it.
void BulletPhysicsWorld::Impl::followTriggers(Body& body) {
    if (body.triggers.empty()) return;
    const bool awake = body.body->isActive();
    for (ColliderRec* trigger : body.triggers) {
        btCollisionObject* object = trigger->object.get();
        if (!object) continue;
        if (object->isActive() != awake) object->forceActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
        if (!awake) {
            btBroadphaseProxy* proxy = object->getBroadphaseHandle();
            if (proxy) core->broadphase.setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, &core->dispatcher);
        }
    }
}

void BulletPhysicsWorld::Impl::writeBack() {
    for (Body* body : writeOrder) {
        if (!body->inWorld) continue;
        Rigidbody& rb = *body->rb;
        btRigidBody& b = *body->body;
        if (!body->kinematic && b.isActive()) {
            const btTransform& w = b.getWorldTransform();
            const Quaternion q = fromBt(w.getRotation()).normalized();
            body->object->transform().setPositionAndRotation(fromBt(w.getOrigin()) - q * body->centerOfMass, q);
        }
        rb.velocity = fromBt(b.getLinearVelocity());
        rb.angularVelocity = fromBt(b.getAngularVelocity());
        body->velocity = rb.velocity;
        body->angularVelocity = rb.angularVelocity;
    }
    // What the transforms read now, once every parent is in place.
    for (Body* body : writeOrder) {
        if (!body->inWorld) continue;
        const Transform& t = body->object->transform();
        body->position = t.position();
        body->rotation = t.rotation();
        body->stamp = t.worldStamp();
    }
}

}  // namespace trovanix
