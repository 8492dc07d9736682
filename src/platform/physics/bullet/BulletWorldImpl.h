#pragma once
// Inside the Bullet backend: what it keeps per collider, body, vehicle, joint and contact pair.
// Everything lives in plain vectors filled in the order things join; Bullet objects sit behind
// unique_ptr so their addresses stay put while the vectors move.

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/ContactDispatch.h"
#include "platform/physics/Joints.h"
#include "platform/physics/QueryGeometry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"

namespace trovanix {

class Collider;
class Component;
class GameObject;
class Joint;
class Transform;
class WheelCollider;

namespace bullet {

// Engine and Bullet share their numbers (see BulletPhysicsWorld.h): these only change the type.
inline btVector3 toBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform toBt(Vector3 p, Quaternion q) { return btTransform(toBt(q.normalized()), toBt(p)); }

// Broadphase groups: which kinds of object meet (each mask names the groups it meets; the
// relation is symmetric). Static and kinematic solids meet neither each other nor themselves;
// a static trigger meets only moving things.
enum Group : int {
    kDynamic = 1 << 0,
    kStatic = 1 << 1,
    kKinematic = 1 << 2,
    kStaticTrigger = 1 << 4,
    kBodyTrigger = 1 << 5,
};
inline constexpr int kMaskDynamic = kDynamic | kStatic | kKinematic | kStaticTrigger | kBodyTrigger;
inline constexpr int kMaskStatic = kDynamic | kBodyTrigger;
inline constexpr int kMaskKinematic = kDynamic | kStaticTrigger | kBodyTrigger;
inline constexpr int kMaskStaticTrigger = kDynamic | kKinematic | kBodyTrigger;
inline constexpr int kMaskBodyTrigger = kDynamic | kStatic | kKinematic | kStaticTrigger | kBodyTrigger;

// What a Bullet object's user pointer points to.
enum class Owner : int { None = 0, Body = 1, Collider = 2 };

// Bullet's world and what it is made of. Its pools of contact manifolds and collision algorithms
// hold `pool` of each, sized for the colliders it was made for; past that Bullet takes blocks
// from its memory (BulletMemory.h), which recycles them.
struct Core {
    explicit Core(int pool);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    int pool;
    bool stepped = false;
};

struct Body;

struct ColliderRec {
    Collider* collider = nullptr;
    // When it joined the world, counted up: queries list what they found in this order.
    std::uint64_t joinOrder = 0;
    // The body it belongs to; for a trigger, the body it moves with.
    Body* body = nullptr;
    // The owner found when it joined, to notice a change (compared, never followed).
    const Rigidbody* owner = nullptr;
    bool trigger = false;
    bool built = false;
    std::unique_ptr<btCollisionShape> shape;
    // A static collider (a body of mass 0) or a trigger volume; solids of a body live in its compound.
    std::unique_ptr<btCollisionObject> object;
    // The world pose last handed to Bullet (static colliders and triggers).
    Vector3 lastPosition{};
    Quaternion lastRotation{};
    // The transform watched for moves (static colliders and triggers), and whether it was told
    // it moved since the last step.
    const Transform* watched = nullptr;
    bool queued = false;
};

struct Vehicle;

struct Body {
    Rigidbody* rb = nullptr;
    GameObject* object = nullptr;
    // A body found through a joint, with no collider of its own: it collides with nothing.
    bool colliderless = false;
    std::vector<ColliderRec*> solids;    // compound children, in this order
    std::vector<ColliderRec*> triggers;  // trigger volumes moving with the body
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool needsBuild = true;
    // Bodies with wheels or joints never sleep: a drive may start them at any time.
    bool keepAwake = false;
    int depth = 0;
    Vehicle* vehicle = nullptr;
    bool used = false;  // scratch of the wheel and joint rebuild

    // Settings as last applied.
    float mass = 0, drag = -1, angularDrag = -1;
    double dampingDt = 0;
    bool kinematic = false, gravity = true;
    Vector3 centerOfMass{};
    CollisionDetectionMode ccd = CollisionDetectionMode::Discrete;
    btVector3 inertia{1, 1, 1};

    // The game-side state as last written back (or read), to notice the game's own writes.
    Vector3 position{};
    Quaternion rotation{};
    std::uint64_t stamp = 0;  // the transform's world stamp then
    Vector3 velocity{};
    Vector3 angularVelocity{};
};

// Wheel rays hit solids only, never the vehicle's own parts.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    explicit WheelRaycaster(btDynamicsWorld& world) : world_(world) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    static constexpr int kMaxExcluded = 8;
    const btCollisionObject* excluded[kMaxExcluded] = {};
    int excludedCount = 0;

private:
    btDynamicsWorld& world_;
};

struct WheelRec {
    WheelCollider* wheel = nullptr;
    int index = 0;
    float radius = 0.5f;
    // The wheel's mount in the chassis' frame (about its centre of mass): where it hangs, the
    // way its spring extends, and its rotation before steering and rolling.
    Vector3 connection{};
    Vector3 direction{};
    Quaternion mount{};
    // What Bullet's wheel was last given: the same again is not handed over.
    struct Settings {
        float stiffness = 0, damping = 0, frictionSlip = 0, steering = 0, engineForce = 0, brake = 0;
        bool operator==(const Settings&) const = default;
    };
    Settings handed{};
    bool handedKnown = false;
    // The steering turn of its pose, for the half steering angle it was worked out for.
    float halfSteer = 0;
    Quaternion steering{};
};

struct Vehicle {
    Body* chassis = nullptr;
    std::vector<WheelRec> wheels;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

enum class JointKind : std::uint8_t { Hinge, Configurable };

// A configurable joint's drive settings as last handed to Bullet.
struct DriveSettings {
    ConfigurableJointMotion motion[6]{};
    JointDrive drive[6];
    Vector3 targetPosition{};
    Quaternion targetRotation{};
    bool operator==(const DriveSettings&) const = default;
};

struct JointRec {
    Joint* joint = nullptr;
    JointKind kind = JointKind::Hinge;
    Body* own = nullptr;
    Body* connected = nullptr;  // none: held by the world
    const Rigidbody* connectedRb = nullptr;
    // The rest pose, captured when the joint first joined: the joint frame in the own object's
    // space, and in the connected object's space (or the world).
    btTransform frameInOwnObject = btTransform::getIdentity();
    btTransform frameInConnectedObject = btTransform::getIdentity();
    bool captured = false;
    std::unique_ptr<btTypedConstraint> constraint;
    bool seen = false;
    // Configurable joints: what the drives were last set to (unset for a new constraint).
    DriveSettings applied;
    bool driveApplied = false;
    // Hinges: the limits last set (low above high: none), unset for a new constraint.
    float limitLow = 0, limitHigh = 0;
    bool limitApplied = false;
};

// What the step gathers under the bodies: wheels and joints, with what they hang on.
struct ScanEntry {
    Component* component = nullptr;
    const Rigidbody* owner = nullptr;      // the wheel's body, or the joint's own body
    const Rigidbody* connected = nullptr;  // joints only
    bool wheel = false;
    bool operator==(const ScanEntry&) const = default;
};

struct Pair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    bool begun = false;  // its Enter was delivered
    bool dead = false;
    std::uint64_t enteredStep = 0;
    std::uint64_t seenStep = 0;
    ContactDetails details;  // as seen from a
    // Which sides have anyone to hear them (ContactSides bits), as of a structure version.
    std::uint64_t hearingVersion = 0;
    std::uint8_t hearing = 0;
};

// What one manifold gave the pairs when it was last read, to be given again while it cannot have
// changed: both its objects asleep then and now (Bullet leaves a manifold between two sleeping
// objects alone), the same objects and points, and nothing rebuilt or compacted since.
struct ManifoldMemo {
    const btPersistentManifold* manifold = nullptr;
    const btCollisionObject* o0 = nullptr;
    const btCollisionObject* o1 = nullptr;
    std::uint64_t buildEpoch = 0, structure = 0;
    int points = 0;
    int pair = -1;         // the one pair it touched, at this index of the pairs; -1: none
    bool usable = false;   // asleep when read, and one pair touched first by it
    ContactDetails given;  // what it set on its pair: the first point's, and all its impulse
};

// Finds the entry for two colliders (in either order) and a trigger flag among the entries of a
// vector, without a walk over all of them. Holds indices only; the vector stays the order.
// Past half full it stops taking entries and walks the vector's `count` entries instead.
class PairIndex {
public:
    void clear() {
        if (count_ > 0 || full_) slots_.fill(-1);
        count_ = 0;
        full_ = false;
    }
    // The index of the entry `matches` accepts, or -1.
    template <class Matches>
    int find(const Collider* a, const Collider* b, bool trigger, std::size_t count, Matches&& matches) const {
        if (full_) {
            for (std::size_t k = 0; k < count; ++k)
                if (matches(static_cast<int>(k))) return static_cast<int>(k);
            return -1;
        }
        for (std::size_t i = slotOf(a, b, trigger);; i = (i + 1) & (kSlots - 1)) {
            const int entry = slots_[i];
            if (entry < 0) return -1;
            if (matches(entry)) return entry;
        }
    }
    void insert(const Collider* a, const Collider* b, bool trigger, int entry) {
        if (full_) return;
        if (static_cast<std::size_t>(count_) + 1 > kSlots / 2) {
            full_ = true;
            return;
        }
        std::size_t i = slotOf(a, b, trigger);
        while (slots_[i] >= 0) i = (i + 1) & (kSlots - 1);
        slots_[i] = entry;
        ++count_;
    }

private:
    static constexpr std::size_t kSlots = 256;
    static std::size_t slotOf(const Collider* a, const Collider* b, bool trigger) {
        auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
        if (x > y) std::swap(x, y);
        const std::uint64_t h = (x * 0x9E3779B97F4A7C15ull) ^ (y * 0xC2B2AE3D27D4EB4Full) ^ (trigger ? 0x165667B1ull : 0);
        return static_cast<std::size_t>(h >> 56) & (kSlots - 1);
    }
    std::array<int, kSlots> slots_ = filled();
    static std::array<int, kSlots> filled() {
        std::array<int, kSlots> a{};
        a.fill(-1);
        return a;
    }
    int count_ = 0;
    bool full_ = false;
};

}  // namespace bullet

struct BulletPhysicsWorld::Impl {
    explicit Impl(Engine& engine);
    ~Impl();

    Engine& engine;
    // Bullet's world, made when colliders first join and made afresh when a level's colliders
    // join a world left empty (freshWorldIfEmpty); none before. The references below name it.
    std::unique_ptr<bullet::Core> core;
    std::unique_ptr<btEmptyShape> emptyShape;

    std::vector<std::unique_ptr<bullet::ColliderRec>> colliders;  // in join order
    std::vector<std::unique_ptr<bullet::Body>> bodies;            // in creation order
    std::vector<bullet::Body*> writeOrder;                        // parents before children
    std::vector<std::unique_ptr<bullet::Vehicle>> vehicles;
    std::vector<std::unique_ptr<bullet::JointRec>> joints;
    std::vector<bullet::ScanEntry> scan, scanned;
    std::vector<std::pair<GameObject*, const Rigidbody*>> walkStack;  // object, nearest body above it
    std::vector<bullet::Pair> pairs;
    bullet::PairIndex pairIndex;  // where each pair stands in `pairs`
    std::vector<bullet::ManifoldMemo> manifoldMemos;  // by the dispatcher's manifold index
    // Moves on whenever colliders, bodies or the pairs' places change.
    std::uint64_t buildEpoch = 1;
    bool pendingBuild = false;
    // The engine's structure version the owners were checked and the wheels and joints were
    // looked for at, and whether the set of bodies in the world changed since.
    std::uint64_t ownersVersion = 0;
    std::uint64_t walkedVersion = 0;
    std::uint64_t orderVersion = 0;
    bool bodiesChanged = true;
    bool orderDirty = true;
    bool articulationsDirty = true;
    int dispatching = 0;
    std::uint64_t step = 0;
    double lastDt = 0.02;

    // ---- Colliders and bodies (BulletPhysicsWorld.cpp) ----
    void join(Collider& collider);
    void leave(Collider& collider);
    void buildPending();
    void freshWorldIfEmpty();
    void buildStatic(bullet::ColliderRec& rec);
    void buildTrigger(bullet::ColliderRec& rec);
    void buildBody(bullet::Body& body);
    void addBodyToWorld(bullet::Body& body);
    void removeBodyFromWorld(bullet::Body& body);
    void destroyBody(bullet::Body& body);
    bullet::Body& bodyFor(Rigidbody& rb, bool colliderless);
    bullet::Body* findBody(const Rigidbody* rb) const;
    void checkOwners();
    void refreshWriteOrder();
    void applySettings(bullet::Body& body, double dt);
    void syncBeforeStep();
    void followTriggers(bullet::Body& body);
    void noteStaticChange(const btVector3& lo, const btVector3& hi);
    void wakeTriggersAtStaticChanges();
    // Boxes where static colliders joined or moved since the last step.
    std::vector<std::pair<btVector3, btVector3>> staticChanges;
    void writeBack();
    void unlinkFromBody(bullet::ColliderRec& rec);

    // ---- Contacts (BulletContacts.cpp) ----
    void gatherContacts();
    bullet::Pair* touch(Collider* c0, Collider* c1, bool trigger, const btManifoldPoint& point,
                        const btCollisionObject* o0, const btCollisionObject* o1, bool& first);
    void reportContacts();
    void endPairsOf(const Collider& collider);
    void compactPairs();

    // ---- Watched poses of static colliders and triggers (BulletPhysicsWorld.cpp) ----
    struct WatchEntry {
        const Transform* transform;
        bullet::ColliderRec* rec;
    };
    std::vector<WatchEntry> watches;  // by transform (sortWatches), the colliders watching each
    bool watchesSorted = true;
    std::vector<bullet::ColliderRec*> movedRecs;  // told they moved since the last step
    void sortWatches();
    void watch(bullet::ColliderRec& rec);
    void unwatch(bullet::ColliderRec& rec);
    void dropObject(bullet::ColliderRec& rec);
    void poseChanged(const Transform& transform);

    // ---- Queries (BulletQueries.cpp) ----
    std::uint64_t joined = 0;  // colliders that ever joined
    struct Found {
        std::uint64_t order;
        RaycastHit hit;
    };
    // Scratch of the queries, kept so that a query allocates nothing.
    mutable std::vector<const btDbvtNode*> queryStack;
    mutable std::vector<Found> queryFound;
    template <class NodeMeets, class Visit>
    void visitBroadphase(NodeMeets&& meets, Visit&& visit) const;
    template <class Visit>
    void visitShapes(const btCollisionObject& object, const QueryFilter& filter, Visit&& visit) const;
    std::size_t castRay(const query::Ray& ray, std::span<RaycastHit> hits, const QueryFilter& filter) const;
    std::size_t overlap(const query::Shape& shape, std::span<Collider*> out, const QueryFilter& filter) const;

    // ---- Wheels and joints (BulletArticulations.cpp) ----
    void scanArticulations();
    void walk(bullet::Body& root);
    void rebuildArticulations();
    void removeArticulationsOf(const bullet::Body& body);
    void buildVehicle(bullet::Body& chassis, std::size_t firstEntry);
    void buildJoint(bullet::JointRec& rec);
    void prefetchArticulations();
    void driveBeforeStep(double dt);
    void reportAfterStep(double dt);
};

// Walks both of the broadphase's trees (moving and resting objects), into the nodes `meets`
// accepts, and hands each object found to `visit`.
template <class NodeMeets, class Visit>
void BulletPhysicsWorld::Impl::visitBroadphase(NodeMeets&& meets, Visit&& visit) const {
    if (!core) return;
    for (const btDbvt& tree : core->broadphase.m_sets) {
        if (!tree.m_root) continue;
        queryStack.clear();
        queryStack.push_back(tree.m_root);
        while (!queryStack.empty()) {
            const btDbvtNode* node = queryStack.back();
            queryStack.pop_back();
            if (!meets(node->volume.Mins(), node->volume.Maxs())) continue;
            if (node->isinternal()) {
                queryStack.push_back(node->childs[0]);
                queryStack.push_back(node->childs[1]);
                continue;
            }
            const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
            visit(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        }
    }
}

}  // namespace trovanix
