#pragma once
// The simulating physics backend, on the Bullet library: rigid bodies, box and sphere colliders
// (compound bodies), static colliders, trigger volumes, wheels, configurable and hinge joints, and
// contact and trigger events through the shared dispatcher, stepped once per fixed step.
//
//   engine.setPhysics(std::make_unique<BulletPhysicsWorld>(engine));
//
// Colliders already in the engine's scenes join at construction; later ones join and leave through
// colliderEnabled / colliderDisabled. Wheels (WheelCollider) and joints (HingeJoint,
// ConfigurableJoint) are found under the bodies every step, so adding, hiding or removing them
// needs no call.
//
// Coordinates go to Bullet unchanged: metres, kilograms, seconds, gravity -9.81 on Y, forward +Z.
// The engine's vectors, quaternions and cross products use the same formulas as Bullet's (a
// quaternion q turns v into q v q*), so a pose, a velocity or an angular velocity means the same
// numbers on both sides; handedness only decides how the axes are drawn, and a mirrored world
// obeys the same mechanics. Wheels roll along +Z with their axle on -X (the vehicle's forward is
// up x axle), so a positive steer angle turns the front of a wheel towards +X, to the right, as
// the engine's rotations about +Y do.
//
// What each step does, in order:
//  1. colliders that joined since the last step are built, in the order they joined; a body whose
//     colliders changed is rebuilt (its state kept);
//  2. a collider whose owning body changed (re-parenting) is moved to its new body; wheels and
//     joints under the bodies are gathered and their vehicles and constraints rebuilt if the set
//     changed;
//  3. each body takes its settings (mass, centre of mass, drag, gravity, kinematic flag) and its
//     game-side state: a kinematic body is moved to its transform, a dynamic body whose transform
//     the game changed since the last write-back is placed there, a velocity the game wrote is
//     applied, so is a force added with AddForce; static colliders and triggers whose
//     transforms said they moved follow them (Transform::watchPose); wheel commands and joint
//     targets are handed over and the wheels' spring and tyre forces applied (so they act
//     together with gravity, contacts and joints);
//  4. Bullet steps exactly `dt` once;
//  5. body poses and velocities are written back (parents before children), wheels report rpm,
//     contact and pose, hinges their angle and speed;
//  6. contacts and overlaps are read from the dispatcher's manifolds and reported: Enter and Exit
//     first in the order the pairs began, then one Stay per pair that was already in place.
//
// Queries (ray casts, overlaps) ask Bullet's broadphase for candidates and test the shapes at the
// poses Bullet holds, which are those of the last step: a collider that joined or a transform the
// game moved since is seen after the next step.

#include <cstdint>
#include <memory>

#include "platform/physics/PhysicsWorld.h"

namespace trovanix {

class Engine;

class BulletPhysicsWorld final : public PhysicsWorld {
public:
    explicit BulletPhysicsWorld(Engine& engine);
    ~BulletPhysicsWorld() override;
    BulletPhysicsWorld(const BulletPhysicsWorld&) = delete;
    BulletPhysicsWorld& operator=(const BulletPhysicsWorld&) = delete;

    void simulate(double dt) override;
    void colliderEnabled(Collider& collider) override;
    void colliderDisabled(Collider& collider) override;
    void poseChanged(Transform& transform) override;

    bool raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                 const QueryFilter& filter = {}) const override;
    std::size_t raycastAll(Vector3 origin, Vector3 direction, float maxDistance, std::span<RaycastHit> hits,
                           const QueryFilter& filter = {}) const override;
    std::size_t overlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation, std::span<Collider*> out,
                           const QueryFilter& filter = {}) const override;
    std::size_t overlapSphere(Vector3 center, float radius, std::span<Collider*> out,
                              const QueryFilter& filter = {}) const override;

    std::uint64_t stepCount() const;
    // What is in the world (for tests and benchmarks).
    std::size_t bodyCount() const;
    std::size_t colliderCount() const;
    std::size_t vehicleCount() const;
    std::size_t jointCount() const;
    // Bullet objects awake (moving, or able to): resting bodies and their triggers sleep.
    std::size_t awakeCount() const;
    // Contact and overlap pairs in place after the last step.
    std::size_t pairCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace trovanix
