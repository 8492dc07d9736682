// Wheels and joints: found under the bodies again whenever the hierarchy changed (they have no join
// call of their own; the engine's structure version changes whenever a component is destroyed,
// so a pointer to one is followed only while the walk that found it still holds), turned into
// Bullet vehicles and constraints when the set changes, commanded before the step and measured
// after it.

#include <algorithm>
#include <cmath>

#include "platform/physics/Joints.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/bullet/BulletWorldImpl.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

using namespace bullet;

namespace {

// Tyre grip (friction coefficient) at stiffness 1.
constexpr float kTyreGrip = 1.0f;
// Share of the side force applied at the wheel's contact rather than level with the centre of
// mass: less of it keeps a turning vehicle from rolling over.
constexpr float kRollInfluence = 0.1f;
constexpr float kMaxSuspensionForce = 1e7f;
// Slower than this a wheel counts as standing (its rpm reads 0).
constexpr float kStandingSpeed = 0.01f;
// A drive with no damper closes the gap at this speed (m/s or rad/s).
constexpr float kDefaultServoSpeed = 10.0f;
constexpr float kLargestDriveForce = 1e9f;
// Enough to hold any velocity the spring asks for: the spring is solved implicitly.
constexpr float kSpringImpulse = 1e8f;
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kStopErp = 0.8f;

Rigidbody* rigidbodyOn(const GameObject& o) {
    for (const auto& c : o.components())
        if (!c->destroyed() && c->typeName() == Rigidbody::TypeName()) return static_cast<Rigidbody*>(c.get());
    return nullptr;
}

bool isWheel(const Component& c) { return c.typeName() == WheelCollider::TypeName(); }
bool isHinge(const Component& c) { return c.typeName() == HingeJoint::TypeName(); }
bool isConfigurable(const Component& c) { return c.typeName() == ConfigurableJoint::TypeName(); }

btTransform objectPose(const GameObject& o) {
    const Transform& t = o.transform();
    return toBt(t.position(), t.rotation());
}

btMatrix3x3 fromColumns(const btVector3& x, const btVector3& y, const btVector3& z) {
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

// Joint space in the own object's frame: a hinge turns about the frame's z, a configurable joint
// has x = axis, y = secondary axis, z = x × y.
btMatrix3x3 jointBasis(const Joint& joint, bool hinge) {
    btVector3 x = toBt(joint.axis);
    if (x.length2() < 1e-12f) x.setValue(1, 0, 0);
    x.normalize();
    if (hinge) {
        btVector3 p, q;
        btPlaneSpace1(x, p, q);
        return fromColumns(p, q, x);
    }
    const auto& cj = static_cast<const ConfigurableJoint&>(joint);
    btVector3 y = toBt(cj.secondaryAxis);
    btVector3 z = x.cross(y);
    if (z.length2() < 1e-12f) {
        btVector3 p, q;
        btPlaneSpace1(x, p, q);
        y = p;
        z = x.cross(y);
    }
    z.normalize();
    y = z.cross(x);
    return fromColumns(x, y, z);
}

float servoSpeed(const JointDrive& d) {
    if (d.positionDamper > 0) return std::min(d.maximumForce, kLargestDriveForce) / d.positionDamper;
    return kDefaultServoSpeed;
}

float sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Hinge angles run the other way round in Bullet (its angle is the connected side's turn against
// the own side's); the game's are the own body's turn about the axis.
constexpr float kHingeSign = -1.0f;

}  // namespace

// Bullet's vehicle with one change of order: the tyres' friction is worked out from the velocity
// before the springs push, not after. The springs' push turns the body a little each step (gravity
// and the joints turn it back within the step); a brake that cancels the contact's speed after the
// push would turn that turn into a steady crawl of a braked, front-heavy vehicle.
class FrictionFirstVehicle final : public btRaycastVehicle {
public:
    using btRaycastVehicle::btRaycastVehicle;
    void updateVehicle(btScalar step) override {
        const int n = getNumWheels();
        for (int i = 0; i < n; ++i) updateWheelTransform(i, false);
        for (int i = 0; i < n; ++i) rayCast(m_wheelInfo[i]);
        updateSuspension(step);
        updateFriction(step);
        btRigidBody& chassis = *getRigidBody();
        for (int i = 0; i < n; ++i) {
            btWheelInfo& wheel = m_wheelInfo[i];
            const btScalar force = std::min(wheel.m_wheelsSuspensionForce, wheel.m_maxSuspensionForce);
            chassis.applyImpulse(wheel.m_raycastInfo.m_contactNormalWS * force * step,
                                 wheel.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition());
        }
        // Wheel spin follows the ground speed along the chassis' forward; in the air it runs down.
        const btMatrix3x3& basis = getChassisWorldTransform().getBasis();
        const btVector3 forward = basis.getColumn(getForwardAxis());
        for (int i = 0; i < n; ++i) {
            btWheelInfo& wheel = m_wheelInfo[i];
            if (wheel.m_raycastInfo.m_isInContact) {
                const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
                const btVector3 along = forward - normal * forward.dot(normal);
                const btVector3 velocity =
                    chassis.getVelocityInLocalPoint(wheel.m_raycastInfo.m_hardPointWS - chassis.getCenterOfMassPosition());
                wheel.m_deltaRotation = along.dot(velocity) * step / wheel.m_wheelsRadius;
            } else {
                wheel.m_deltaRotation *= btScalar(0.99);
            }
            wheel.m_rotation += wheel.m_deltaRotation;
        }
    }
};

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
        const WheelRaycaster& owner;
        Callback(const btVector3& a, const btVector3& b, const WheelRaycaster& o)
            : ClosestRayResultCallback(a, b), owner(o) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!object->hasContactResponse()) return false;  // trigger volumes
            if (!(proxy->m_collisionFilterGroup & (kDynamic | kStatic | kKinematic))) return false;
            for (int i = 0; i < owner.excludedCount; ++i)
                if (owner.excluded[i] == object) return false;
            return true;
        }
    };
    Callback callback(from, to, *this);
    world_.rayTest(from, to, callback);
    if (!callback.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(callback.m_collisionObject);
    if (!body) return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
}

// ---- Finding wheels and joints ------------------------------------------------------------------

void BulletPhysicsWorld::Impl::scanArticulations() {
    const std::uint64_t version = engine.structureVersion();
    if (version != walkedVersion || bodiesChanged) {
        walkedVersion = version;
        bodiesChanged = false;
        scan.clear();
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (!bodies[i]->colliderless && bodies[i]->inWorld) walk(*bodies[i]);
    } else {
        // The same objects as last time: only a joint's connected body may have been set anew.
        for (ScanEntry& e : scan)
            if (!e.wheel) e.connected = static_cast<const Joint*>(e.component)->connectedBody;
    }
    if (!articulationsDirty && scan == scanned) return;
    rebuildArticulations();
}

// Depth first under a body with colliders, in child order, down to the next such body (which
// is walked on its own). Wheels belong to the body when no other body sits between.
void BulletPhysicsWorld::Impl::walk(Body& root) {
    walkStack.clear();
    walkStack.emplace_back(root.object, nullptr);
    while (!walkStack.empty()) {
        auto [o, above] = walkStack.back();
        walkStack.pop_back();
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        Rigidbody* own = rigidbodyOn(*o);
        if (own && o != root.object) {
            const Body* other = findBody(own);
            if (other && !other->colliderless) continue;
        }
        const Rigidbody* nearest = own ? own : above;
        for (const auto& c : o->components()) {
            if (c->destroyed() || !c->enabled()) continue;
            if (isWheel(*c)) {
                if (nearest == root.rb) scan.push_back(ScanEntry{c.get(), root.rb, nullptr, true});
            } else if (own && (isHinge(*c) || isConfigurable(*c))) {
                scan.push_back(ScanEntry{c.get(), own, static_cast<const Joint*>(c.get())->connectedBody, false});
            }
        }
        const auto& children = o->children();
        for (std::size_t i = children.size(); i-- > 0;) walkStack.emplace_back(children[i], nearest);
    }
}

void BulletPhysicsWorld::Impl::removeArticulationsOf(const Body& body) {
    for (std::size_t i = vehicles.size(); i-- > 0;) {
        if (vehicles[i]->chassis != &body) continue;
        vehicles.erase(vehicles.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto& j : joints) {
        if (j->own != &body && j->connected != &body) continue;
        if (j->constraint) core->world.removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->own = j->connected = nullptr;
    }
    articulationsDirty = true;
}

void BulletPhysicsWorld::Impl::rebuildArticulations() {
    for (auto& v : vehicles)
        if (v->chassis) v->chassis->vehicle = nullptr;
    vehicles.clear();
    for (auto& j : joints) {
        if (j->constraint) core->world.removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->own = j->connected = nullptr;
        j->seen = false;
    }

    // Bodies without colliders stay only while a joint found now sits on them.
    for (auto& b : bodies) b->used = !b->colliderless;
    for (const ScanEntry& e : scan) {
        if (e.wheel) continue;
        Rigidbody& rb = *const_cast<Rigidbody*>(e.owner);  // found alive in this step's walk
        Body* body = findBody(&rb);
        if (body && body->colliderless && body->object != &rb.gameObject()) {
            body->object = &rb.gameObject();
            body->needsBuild = true;
        }
        if (!body) body = &bodyFor(rb, true);
        body->used = true;
    }
    for (std::size_t i = bodies.size(); i-- > 0;)
        if (!bodies[i]->used) destroyBody(*bodies[i]);
    for (auto& b : bodies)
        if (b->needsBuild) buildBody(*b);

    // Joints in the order found; records seen before keep their rest pose.
    std::size_t kept = 0;
    for (const ScanEntry& e : scan) {
        if (e.wheel) continue;
        auto* joint = static_cast<Joint*>(e.component);
        std::size_t k = kept;
        while (k < joints.size() && !(joints[k]->joint == joint && joints[k]->connectedRb == e.connected)) ++k;
        if (k == joints.size()) {
            auto rec = std::make_unique<JointRec>();
            rec->joint = joint;
            rec->connectedRb = e.connected;
            rec->kind = isHinge(*joint) ? JointKind::Hinge : JointKind::Configurable;
            joints.push_back(std::move(rec));
        }
        std::swap(joints[kept], joints[k]);
        JointRec& rec = *joints[kept];
        rec.seen = true;
        rec.own = findBody(e.owner);
        // A connected body is followed only when it is one this world knows (and so alive);
        // any other holds the joint to the core->world.
        rec.connected = e.connected ? findBody(e.connected) : nullptr;
        if (rec.connected == rec.own) rec.connected = nullptr;
        if (!rec.captured && rec.own) {
            rec.captured = true;
            const btTransform ownPose = objectPose(*rec.own->object);
            const Transform& t = rec.own->object->transform();
            const Vector3 anchorWorld = t.TransformPoint(joint->anchor);
            const btTransform inOwn(jointBasis(*joint, rec.kind == JointKind::Hinge),
                                    ownPose.inverse() * toBt(anchorWorld));
            const btTransform world = ownPose * inOwn;
            rec.frameInOwnObject = inOwn;
            if (rec.connected) {
                rec.frameInConnectedObject = objectPose(*rec.connected->object).inverse() * world;
                if (!joint->autoConfigureConnectedAnchor) rec.frameInConnectedObject.setOrigin(toBt(joint->connectedAnchor));
            } else {
                rec.frameInConnectedObject = world;
                if (!joint->autoConfigureConnectedAnchor) rec.frameInConnectedObject.setOrigin(toBt(joint->connectedAnchor));
            }
        }
        ++kept;
    }
    joints.erase(joints.begin() + static_cast<std::ptrdiff_t>(kept), joints.end());
    for (auto& j : joints) buildJoint(*j);

    // Vehicles: the wheels of each body, in the order found.
    for (std::size_t i = 0; i < scan.size(); ++i) {
        if (!isWheel(*scan[i].component)) continue;
        Body* chassis = findBody(scan[i].owner);
        if (chassis && !chassis->vehicle) buildVehicle(*chassis, i);
    }

    // Whatever a drive can start never sleeps.
    for (auto& b : bodies) b->keepAwake = b->vehicle != nullptr;
    for (auto& j : joints) {
        if (j->own) j->own->keepAwake = true;
        if (j->connected) j->connected->keepAwake = true;
    }
    for (auto& b : bodies) {
        if (!b->inWorld) continue;
        if (b->kinematic || b->keepAwake) b->body->forceActivationState(DISABLE_DEACTIVATION);
        else if (b->body->getActivationState() == DISABLE_DEACTIVATION) b->body->forceActivationState(ACTIVE_TAG);
    }
    scanned = scan;
    articulationsDirty = false;
}

void BulletPhysicsWorld::Impl::buildJoint(JointRec& rec) {
    rec.driveApplied = false;  // a new constraint takes its drives and limits afresh
    rec.limitApplied = false;
    if (!rec.own || !rec.own->body) return;
    btRigidBody& own = *rec.own->body;
    btRigidBody& other = rec.connected ? *rec.connected->body : btTypedConstraint::getFixedBody();
    // Frames about the centres of mass.
    btTransform frameOwn = rec.frameInOwnObject;
    frameOwn.setOrigin(frameOwn.getOrigin() - toBt(rec.own->centerOfMass));
    btTransform frameOther = rec.frameInConnectedObject;
    if (rec.connected) frameOther.setOrigin(frameOther.getOrigin() - toBt(rec.connected->centerOfMass));
    if (rec.kind == JointKind::Hinge) {
        rec.constraint = std::make_unique<btHingeConstraint>(other, own, frameOther, frameOwn, false);
    } else {
        const auto& cj = *static_cast<const ConfigurableJoint*>(rec.joint);
        auto c = std::make_unique<btGeneric6DofSpring2Constraint>(other, own, frameOther, frameOwn, RO_XYZ);
        const ConfigurableJointMotion linear[3] = {cj.xMotion, cj.yMotion, cj.zMotion};
        for (int i = 0; i < 3; ++i) {
            switch (linear[i]) {
                case ConfigurableJointMotion::Locked: c->setLimit(i, 0, 0); break;
                case ConfigurableJointMotion::Limited: c->setLimit(i, -cj.linearLimit, cj.linearLimit); break;
                case ConfigurableJointMotion::Free: c->setLimit(i, 1, -1); break;
            }
        }
        const ConfigurableJointMotion angular[3] = {cj.angularXMotion, cj.angularYMotion, cj.angularZMotion};
        const float low[3] = {cj.lowAngularXLimit, -cj.angularYLimit, -cj.angularZLimit};
        const float high[3] = {cj.highAngularXLimit, cj.angularYLimit, cj.angularZLimit};
        for (int i = 0; i < 3; ++i) {
            switch (angular[i]) {
                case ConfigurableJointMotion::Locked: c->setLimit(3 + i, 0, 0); break;
                case ConfigurableJointMotion::Limited: c->setLimit(3 + i, low[i] * kDeg2Rad, high[i] * kDeg2Rad); break;
                case ConfigurableJointMotion::Free: c->setLimit(3 + i, 1, -1); break;
            }
        }
        for (int i = 0; i < 6; ++i) {
            // Drives close the whole gap within a step (the default only a fifth of it); limits
            // and locked axes hold firm under a load.
            c->setParam(BT_CONSTRAINT_ERP, 1.0f, i);
            c->setParam(BT_CONSTRAINT_STOP_ERP, kStopErp, i);
        }
        rec.constraint = std::move(c);
    }
    core->world.addConstraint(rec.constraint.get(), true);
}

void BulletPhysicsWorld::Impl::buildVehicle(Body& chassis, std::size_t firstEntry) {
    auto v = std::make_unique<Vehicle>();
    v->chassis = &chassis;
    v->raycaster = std::make_unique<WheelRaycaster>(core->world);
    // The vehicle's own parts are not ground to it.
    WheelRaycaster& ray = *v->raycaster;
    ray.excluded[ray.excludedCount++] = chassis.body.get();
    for (auto& j : joints) {
        if (ray.excludedCount == WheelRaycaster::kMaxExcluded) break;
        if (j->own == &chassis && j->connected) ray.excluded[ray.excludedCount++] = j->connected->body.get();
        else if (j->connected == &chassis && j->own) ray.excluded[ray.excludedCount++] = j->own->body.get();
    }
    btRaycastVehicle::btVehicleTuning tuning;
    v->vehicle = std::make_unique<FrictionFirstVehicle>(tuning, chassis.body.get(), v->raycaster.get());
    v->vehicle->setCoordinateSystem(0, 1, 2);  // x right, y up, z forward

    const Transform& ct = chassis.object->transform();
    const Vector3 origin = ct.position();
    const Quaternion inverse = ct.rotation().inverse();
    for (std::size_t i = firstEntry; i < scan.size(); ++i) {
        if (!isWheel(*scan[i].component) || scan[i].owner != chassis.rb) continue;
        auto& wheel = *static_cast<WheelCollider*>(scan[i].component);
        const Transform& wt = wheel.transform();
        // The suspension hangs from the wheel's centre (the top of its travel) down its up axis;
        // the spring is at rest `targetPosition` of the way up the travel.
        const Vector3 top = inverse * (wt.TransformPoint(wheel.center) - origin) - chassis.centerOfMass;
        const Quaternion relative = inverse * wt.rotation();
        const float travel = std::max(wheel.suspensionDistance, 0.001f);
        const float rest = std::max(travel * (1.0f - clamp01(wheel.suspensionSpring.targetPosition)), 0.001f);
        const float radius = std::max(wheel.radius, 0.01f);
        btWheelInfo& info = v->vehicle->addWheel(toBt(top), toBt(relative * Vector3{0, -1, 0}),
                                                 toBt(relative * Vector3{-1, 0, 0}), rest, radius, tuning, false);
        info.m_maxSuspensionTravelCm = rest * 100.0f;
        info.m_maxSuspensionForce = kMaxSuspensionForce;
        info.m_rollInfluence = kRollInfluence;
        v->wheels.push_back(WheelRec{&wheel, v->vehicle->getNumWheels() - 1, radius, top, relative * Vector3{0, -1, 0},
                                     relative.normalized()});
    }
    chassis.vehicle = v.get();
    vehicles.push_back(std::move(v));
}

// ---- Commands before the step, reports after it ---------------------------------------------------

// The wheels' and joints' components and Bullet's records of them are scattered and, after a step
// or a frame, out of the cache; asking for them ahead lets the other hand-over work hide the wait.
void BulletPhysicsWorld::Impl::prefetchArticulations() {
    auto ahead = [](const void* p) {
        __builtin_prefetch(p);
        __builtin_prefetch(static_cast<const char*>(p) + 64);
    };
    for (const auto& v : vehicles) {
        ahead(v->chassis->rb);
        for (const WheelRec& w : v->wheels) {
            ahead(w.wheel);
            ahead(&v->vehicle->getWheelInfo(w.index));
        }
    }
    for (const auto& j : joints) {
        ahead(j->joint);
        if (j->constraint) ahead(j->constraint.get());
    }
}


void BulletPhysicsWorld::Impl::driveBeforeStep(double dtSeconds) {
    const float dt = static_cast<float>(dtSeconds);
    for (auto& v : vehicles) {
        btRaycastVehicle& vehicle = *v->vehicle;
        // Bullet's suspension works per kilogram of chassis.
        const float mass = std::max(v->chassis->rb->mass, 1.0f);
        for (WheelRec& w : v->wheels) {
            const WheelCollider& wheel = *w.wheel;
            WheelRec::Settings now;
            now.stiffness = std::max(wheel.suspensionSpring.spring, 0.0f) / mass;
            now.damping = std::max(wheel.suspensionSpring.damper, 0.0f) / mass;
            now.frictionSlip = kTyreGrip * 0.5f * (wheel.forwardStiffness + wheel.sidewaysStiffness);
            now.steering = wheel.steerAngle * kDeg2Rad;

            // Motor and brake torque become a driving force or a braking impulse at the contact.
            // The brake holds the motor back: the stronger of the two wins by the difference.
            const float motor = wheel.motorTorque;
            const float brake = std::max(wheel.brakeTorque, 0.0f);
            if (brake <= 0) {
                now.engineForce = motor / w.radius;
            } else {
                const float roll = vehicle.getWheelInfo(w.index).m_deltaRotation * w.radius / dt;
                const float rolling = std::fabs(roll) > kStandingSpeed ? sign(roll) : sign(motor);
                if (motor != 0 && sign(motor) == rolling) {
                    if (std::fabs(motor) > brake) now.engineForce = (motor - sign(motor) * brake) / w.radius;
                    else now.brake = (brake - std::fabs(motor)) / w.radius * dt;
                } else {
                    now.brake = (brake + std::fabs(motor)) / w.radius * dt;
                }
            }
            // Bullet keeps a wheel's settings between steps: only a change is handed over.
            if (w.handedKnown && now == w.handed) continue;
            w.handed = now;
            w.handedKnown = true;
            btWheelInfo& info = vehicle.getWheelInfo(w.index);
            info.m_suspensionStiffness = now.stiffness;
            info.m_wheelsDampingCompression = now.damping;
            info.m_wheelsDampingRelaxation = now.damping;
            info.m_frictionSlip = now.frictionSlip;
            vehicle.setSteeringValue(now.steering, w.index);
            vehicle.applyEngineForce(now.engineForce, w.index);
            vehicle.setBrake(now.brake, w.index);
        }
        // Wheel forces go in before the step (not as an action after it), so they act together
        // with gravity and contacts and the velocity written back is the step's own. A kinematic
        // chassis is moved by the game; its wheels stand.
        if (v->chassis->kinematic) {
            for (const WheelRec& w : v->wheels) vehicle.getWheelInfo(w.index).m_deltaRotation = 0;
        } else {
            // Bullet's own vehicle work (its ray casts, springs and tyres), timed as part of its step.
            BT_PROFILE("updateVehicle");
            vehicle.updateVehicle(dt);
        }
    }
    for (auto& j : joints) {
        if (!j->constraint) continue;
        if (j->kind == JointKind::Hinge) {
            const auto& h = *static_cast<const HingeJoint*>(j->joint);
            auto& c = static_cast<btHingeConstraint&>(*j->constraint);
            // Bullet keeps the limits (and works their angles out anew on each set): only a change
            // is handed over.
            const float low = h.useLimits ? kHingeSign * h.limits.max * kDeg2Rad : 1.0f;
            const float high = h.useLimits ? kHingeSign * h.limits.min * kDeg2Rad : -1.0f;
            if (!j->limitApplied || low != j->limitLow || high != j->limitHigh) {
                c.setLimit(low, high);
                j->limitLow = low;
                j->limitHigh = high;
                j->limitApplied = true;
            }
            const btRigidBody& own = *j->own->body;
            const btRigidBody& other = c.getRigidBodyA();
            const btVector3 axis = own.getWorldTransform().getBasis() * c.getBFrame().getBasis().getColumn(2);
            const float speed = (own.getAngularVelocity() - other.getAngularVelocity()).dot(axis);
            if (h.useMotor) {
                const float target = h.motor.targetVelocity * kDeg2Rad;
                // A free-spinning motor only pushes: past its speed it lets go.
                const bool push = !h.motor.freeSpin || (target > 0 ? speed < target : speed > target);
                if (push) c.enableAngularMotor(true, kHingeSign * target, std::max(h.motor.force, 0.0f) * dt);
                else c.enableMotor(false);
            } else if (h.useSpring && (h.spring.spring > 0 || h.spring.damper > 0)) {
                // Implicit spring and damper about the axis (stable however stiff), as a motor
                // that reaches this step's speed.
                const btVector3 inv = own.getInvInertiaTensorWorld() * axis + other.getInvInertiaTensorWorld() * axis;
                const float invInertia = axis.dot(inv);
                if (invInertia > 0) {
                    const float inertia = 1.0f / invInertia;
                    const float k = std::max(h.spring.spring, 0.0f), d = std::max(h.spring.damper, 0.0f);
                    const float angle = kHingeSign * c.getHingeAngle();
                    const float error = h.spring.targetPosition * kDeg2Rad - angle;
                    const float next = (inertia * speed + dt * k * error) / (inertia + dt * d + dt * dt * k);
                    c.enableAngularMotor(true, kHingeSign * next, kSpringImpulse);
                } else {
                    c.enableMotor(false);
                }
            } else {
                c.enableMotor(false);
            }
        } else {
            const auto& cj = *static_cast<const ConfigurableJoint*>(j->joint);
            const DriveSettings wanted{{cj.xMotion, cj.yMotion, cj.zMotion, cj.angularXMotion, cj.angularYMotion, cj.angularZMotion},
                                       {cj.xDrive, cj.yDrive, cj.zDrive, cj.angularXDrive, cj.angularYZDrive, cj.angularYZDrive},
                                       cj.targetPosition,
                                       cj.targetRotation};
            // The drives hold their settings in Bullet between steps: only a change is handed over.
            if (j->driveApplied && wanted == j->applied) continue;
            j->applied = wanted;
            j->driveApplied = true;
            auto& c = static_cast<btGeneric6DofSpring2Constraint&>(*j->constraint);
            // The position drive pulls to the opposite of the target; the rotation drive to it.
            btVector3 angles(0, 0, 0);
            btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(toBt(cj.targetRotation.normalized())), angles);
            const float target[6] = {-cj.targetPosition.x, -cj.targetPosition.y, -cj.targetPosition.z,
                                     angles.x(), angles.y(), angles.z()};
            for (int i = 0; i < 6; ++i) {
                const JointDrive& d = wanted.drive[i];
                if (wanted.motion[i] == ConfigurableJointMotion::Locked || d.positionSpring <= 0) {
                    c.enableMotor(i, false);
                    continue;
                }
                c.enableMotor(i, true);
                c.setServo(i, true);
                c.setServoTarget(i, target[i]);
                c.setTargetVelocity(i, servoSpeed(d));
                c.setMaxMotorForce(i, std::clamp(d.maximumForce, 0.0f, kLargestDriveForce));
            }
        }
    }
}

void BulletPhysicsWorld::Impl::reportAfterStep(double dtSeconds) {
    const float dt = static_cast<float>(dtSeconds);
    for (auto& v : vehicles) {
        btRaycastVehicle& vehicle = *v->vehicle;
        // Each wheel hangs down its spring from its mount on the chassis' new place, steered about
        // its up axis and rolled about its axle (the pose Bullet's vehicle gives its wheels).
        const btTransform& chassis = vehicle.getChassisWorldTransform();
        const Vector3 chassisPosition = fromBt(chassis.getOrigin());
        const Quaternion chassisRotation = fromBt(chassis.getRotation()).normalized();
        for (WheelRec& w : v->wheels) {
            WheelCollider& wheel = *w.wheel;
            const btWheelInfo& info = vehicle.getWheelInfo(w.index);
            wheel.setGrounded(info.m_raycastInfo.m_isInContact);
            const Vector3 hub = w.connection + w.direction * info.m_raycastInfo.m_suspensionLength;
            const float steer = 0.5f * info.m_steering, roll = 0.5f * info.m_rotation;
            if (steer != w.halfSteer) {  // the steering mostly stands still; the wheel rolls on
                w.halfSteer = steer;
                w.steering = {0, std::sin(steer), 0, std::cos(steer)};
            }
            const Quaternion rolling{std::sin(roll), 0, 0, std::cos(roll)};
            wheel.setWorldPose(chassisPosition + chassisRotation * hub,
                               (chassisRotation * w.mount * w.steering * rolling).normalized());
            const float rollSpeed = info.m_deltaRotation * w.radius / dt;
            wheel.setRpm(std::fabs(rollSpeed) < kStandingSpeed ? 0.0f : info.m_deltaRotation / dt * 60.0f / kTwoPi);
        }
    }
    for (auto& j : joints) {
        if (!j->constraint || j->kind != JointKind::Hinge) continue;
        auto& h = *static_cast<HingeJoint*>(j->joint);
        auto& c = static_cast<btHingeConstraint&>(*j->constraint);
        const btRigidBody& own = *j->own->body;
        const btVector3 axis = own.getWorldTransform().getBasis() * c.getBFrame().getBasis().getColumn(2);
        const float speed = (own.getAngularVelocity() - c.getRigidBodyA().getAngularVelocity()).dot(axis);
        h.setMeasured(kHingeSign * c.getHingeAngle() * kRad2Deg, speed * kRad2Deg);
    }
}

}  // namespace trovanix
