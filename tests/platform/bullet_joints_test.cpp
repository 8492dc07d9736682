// The Bullet backend's joints: a configurable joint's drives hold a target position and rotation,
// a hinge's motor spins it (or lets it spin free), its spring pulls it to an angle within limits.

#include <cmath>

#include "platform/bullet_rig.h"
#include "platform/physics/Joints.h"

using namespace trovanix;
using trovanix::testing::BulletRig;

namespace {

// A fork carriage on a mast: joint x along the carriage's forward (+Z), y along its right (+X),
// so joint z is up; it slides up and down and tilts about its right axis.
struct Lift {
    BulletRig r;
    GameObject* mast = nullptr;
    GameObject* carriage = nullptr;
    ConfigurableJoint* joint = nullptr;

    explicit Lift(bool heldByWorld = false) {
        r.floor();
        mast = &r.object("Mast", {0, 1.5f, 0});
        Rigidbody& mrb = BulletRig::body(*mast, 500);
        mrb.isKinematic = true;
        BulletRig::box(*mast, {1, 3, 0.2f});
        carriage = &r.object("Carriage", {0, 0.3f, 0.5f});
        BulletRig::body(*carriage, 150);
        BulletRig::box(*carriage, {0.9f, 0.5f, 0.1f});
        GameObject& tine = r.object("Tine", {0, 0.1f, 1.1f}, carriage);
        BulletRig::box(tine, {0.2f, 0.05f, 1.1f});
        joint = &carriage->AddComponent<ConfigurableJoint>();
        joint->connectedBody = heldByWorld ? nullptr : &mrb;
        joint->axis = {0, 0, 1};
        joint->secondaryAxis = {1, 0, 0};
        joint->xMotion = joint->yMotion = ConfigurableJointMotion::Locked;
        joint->zMotion = ConfigurableJointMotion::Limited;
        joint->linearLimit = 2.5f;
        joint->angularXMotion = joint->angularZMotion = ConfigurableJointMotion::Locked;
        joint->angularYMotion = ConfigurableJointMotion::Limited;
        joint->angularYLimit = 12;
        joint->zDrive = {250000, 25000, 80000};
        joint->angularYZDrive = {600000, 60000, 200000};
    }
    float height() const { return carriage->transform().position().y - 0.3f; }
};

// A small part with no collider hinged about +Y on a kinematic base, as the cab's steering wheel.
GameObject& spinner(BulletRig& r, HingeJoint*& hinge) {
    GameObject& base = r.object("Base", {0, 1, 0});
    Rigidbody& baseRb = BulletRig::body(base, 100);
    baseRb.isKinematic = true;
    BulletRig::box(base, {1, 1, 1});
    GameObject& o = r.object("Spinner", {0, 2, 0}, &base);
    Rigidbody& rb = BulletRig::body(o, 2);
    rb.useGravity = false;
    rb.angularDrag = 0;
    hinge = &o.AddComponent<HingeJoint>();
    hinge->connectedBody = &baseRb;
    hinge->axis = {0, 1, 0};
    return o;
}

}  // namespace

TEST(BulletJoints, TheDriveHoldsTheOppositeOfTheTargetPositionAgainstGravity) {
    for (bool world : {false, true}) {
        SCOPED_TRACE(world ? "held by the world" : "held by the mast");
        Lift lift(world);
        lift.r.steps(20);
        EXPECT_NEAR(lift.height(), 0, 0.01f) << "at rest where it started";
        ASSERT_EQ(lift.r.world->jointCount(), 1u);
        lift.joint->targetPosition = {0, 0, -1.2f};
        lift.r.steps(50);
        EXPECT_NEAR(lift.height(), 1.2f, 0.01f);
        EXPECT_NEAR(lift.carriage->transform().position().z, 0.5f, 0.01f) << "only along joint z";
        lift.joint->targetPosition = {0, 0, -0.4f};
        lift.r.steps(50);
        EXPECT_NEAR(lift.height(), 0.4f, 0.01f);
    }
}

TEST(BulletJoints, TheDriveKeepsUpWithATargetMovedEveryStep) {
    // The forklift's way of lifting: each step the target is the measured height plus a little.
    Lift lift;
    lift.r.steps(10);
    for (int i = 0; i < 50; ++i) {
        lift.joint->targetPosition = {0, 0, -(lift.height() + 0.01f)};
        lift.r.steps(1);
    }
    EXPECT_NEAR(lift.height(), 0.5f, 0.02f);
}

TEST(BulletJoints, TheRotationDriveTiltsAboutJointY) {
    Lift lift;
    lift.joint->targetPosition = {0, 0, -1};  // clear of the floor
    lift.r.steps(10);
    // (0, -0.08, 0, 1): about joint y (the carriage's right) by -9.1°: the tips come up.
    lift.joint->targetRotation = Quaternion(0, -0.08f, 0, 1);
    lift.r.steps(50);
    const float expected = 2 * std::atan(0.08f);
    EXPECT_NEAR(lift.carriage->transform().forward().y, std::sin(expected), 0.01f);
    EXPECT_NEAR(lift.carriage->transform().right().y, 0, 0.01f);
    EXPECT_NEAR(lift.height(), 1, 0.02f);
    // Beyond the limit it stops at the limit.
    lift.joint->targetRotation = Quaternion(0, 0.5f, 0, 1);
    lift.r.steps(50);
    EXPECT_NEAR(lift.carriage->transform().forward().y, -std::sin(12 * kDeg2Rad), 0.01f);
}

TEST(BulletJoints, AHingeMotorSpinsItsBodyAboutTheAxis) {
    BulletRig r;
    HingeJoint* hinge = nullptr;
    GameObject& o = spinner(r, hinge);
    hinge->useMotor = true;
    hinge->motor = {90, 100, false};
    r.steps(50);
    EXPECT_NEAR(hinge->velocity(), 90, 1);
    // Turning positively about +Y brings forward round to the right.
    EXPECT_GT(o.transform().forward().x, 0.5f);
    EXPECT_NEAR(hinge->angle(), o.transform().eulerAngles().y, 2);
    EXPECT_EQ(r.world->bodyCount(), 2u) << "a body with no collider is simulated for its joint";
}

TEST(BulletJoints, AFreeSpinningMotorOnlyPushes) {
    for (bool freeSpin : {true, false}) {
        SCOPED_TRACE(freeSpin);
        BulletRig r;
        HingeJoint* hinge = nullptr;
        GameObject& o = spinner(r, hinge);
        hinge->useMotor = true;
        hinge->motor = {90, 100, freeSpin};
        r.steps(1);
        o.GetComponent<Rigidbody>()->angularVelocity = {0, 360 * kDeg2Rad, 0};
        r.steps(25);
        if (freeSpin) EXPECT_NEAR(hinge->velocity(), 360, 1);
        else EXPECT_NEAR(hinge->velocity(), 90, 1);
    }
}

TEST(BulletJoints, AHingeSpringSettlesAtItsTargetWithinTheLimits) {
    struct Case {
        float target, min, max;
        bool limits;
        float expected;
    };
    for (const Case c : {Case{30, 0, 0, false, 30}, Case{-25, 0, 0, false, -25}, Case{30, -10, 12, true, 12}}) {
        SCOPED_TRACE(c.target);
        BulletRig r;
        HingeJoint* hinge = nullptr;
        GameObject& o = spinner(r, hinge);
        hinge->useSpring = true;
        hinge->spring = {60, 4, c.target};
        hinge->useLimits = c.limits;
        hinge->limits = {c.min, c.max, 0};
        r.steps(150);
        EXPECT_NEAR(hinge->angle(), c.expected, 1);
        EXPECT_NEAR(std::atan2(o.transform().forward().x, o.transform().forward().z) * kRad2Deg, c.expected, 1);
        if (!c.limits) continue;
        // Limits changed later hold from then on: widened, then taken off.
        hinge->limits.max = 20;
        r.steps(150);
        EXPECT_NEAR(hinge->angle(), 20, 1);
        hinge->useLimits = false;
        r.steps(150);
        EXPECT_NEAR(hinge->angle(), c.target, 1);
    }
}

TEST(BulletJoints, AJointedBodyTakenAwayGoesWithItsJoint) {
    BulletRig r;
    HingeJoint* hinge = nullptr;
    GameObject& o = spinner(r, hinge);
    hinge->useMotor = true;
    hinge->motor = {90, 100, false};
    r.steps(10);
    ASSERT_EQ(r.world->jointCount(), 1u);
    r.e->Destroy(o);
    r.steps(10);
    EXPECT_EQ(r.world->jointCount(), 0u);
    EXPECT_EQ(r.world->bodyCount(), 1u) << "the base stays";
}
