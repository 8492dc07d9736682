// The Bullet backend's bodies: gravity, resting, rotated and compound colliders, centre of mass,
// kinematic bodies, the game's own writes to transforms and velocities, drag, determinism.

#include <cmath>

#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/bullet_rig.h"

using namespace trovanix;
using trovanix::testing::BulletRig;

TEST(BulletBodies, ABodyFallsWithGravityAndOneWithoutStaysPut) {
    BulletRig r;
    GameObject& falling = r.object("Falling", {0, 10, 0});
    Rigidbody& rb = BulletRig::body(falling, 2);
    BulletRig::ball(falling, 0.5f);
    GameObject& floating = r.object("Floating", {5, 10, 0});
    BulletRig::body(floating, 2).useGravity = false;
    BulletRig::ball(floating, 0.5f);

    r.steps(50);  // one second
    // Semi-implicit Euler: y = y0 - g dt² n(n+1)/2.
    EXPECT_NEAR(falling.transform().position().y, 10.0f - 9.81f * 0.0004f * 50 * 51 / 2, 1e-3f);
    EXPECT_NEAR(rb.velocity.y, -9.81f, 1e-3f);
    EXPECT_FLOAT_EQ(falling.transform().position().x, 0);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 10);
}

TEST(BulletBodies, ABoxComesToRestOnTheFloor) {
    BulletRig r;
    r.floor();
    GameObject& box = r.object("Box", {0.3f, 2, -0.4f});
    Rigidbody& rb = BulletRig::body(box, 10);
    BulletRig::box(box, {1, 1, 1});
    r.steps(150);
    const Vector3 p = box.transform().position();
    EXPECT_NEAR(p.y, 0.5f, 0.02f);
    EXPECT_NEAR(p.x, 0.3f, 0.01f);
    EXPECT_NEAR(p.z, -0.4f, 0.01f);
    EXPECT_LT(Quaternion::angle(box.transform().rotation(), Quaternion::identity()), 0.5f);
    EXPECT_LT(rb.velocity.magnitude(), 0.05f);
}

TEST(BulletBodies, CollidersTurnWithTheirObjects) {
    // A ball dropped on a plank turned to lie along Z lands on it; one dropped where the plank
    // would lie unturned falls past.
    BulletRig r;
    GameObject& plank = r.object("Plank", {0, 0, 0}, nullptr, {0, 90, 0});
    BulletRig::box(plank, {4, 0.2f, 0.5f});
    GameObject& onPlank = r.object("OnPlank", {0, 1, 1.5f});
    BulletRig::body(onPlank, 1);
    BulletRig::ball(onPlank, 0.2f);
    GameObject& beside = r.object("Beside", {1.5f, 1, 0});
    BulletRig::body(beside, 1);
    BulletRig::ball(beside, 0.2f);
    // A ramp rolled 25° about Z lifts its +X end: a ball on it rolls towards -X.
    GameObject& ramp = r.object("Ramp", {20, 0, 0}, nullptr, {0, 0, 25});
    BulletRig::box(ramp, {8, 0.2f, 2});
    GameObject& roller = r.object("Roller", {20, 0.45f, 0});
    BulletRig::body(roller, 1);
    BulletRig::ball(roller, 0.3f);

    r.steps(50);
    EXPECT_NEAR(onPlank.transform().position().y, 0.3f, 0.02f);
    EXPECT_LT(beside.transform().position().y, -1.0f);
    EXPECT_LT(roller.transform().position().x, 19.5f);
    EXPECT_LT(roller.transform().position().y, 0.2f);
}

TEST(BulletBodies, CompoundCollidersOfABodyAndItsChildrenTurnWithThem) {
    // Two rails along X with a gap between them: a bar that lies along Z spans the gap and rests
    // on them, one along X drops through.
    struct Case {
        const char* name;
        Vector3 bodyEuler, barEuler;
        bool rests;
    };
    const Case cases[] = {
        {"body turned", {0, 90, 0}, {0, 0, 0}, true},
        {"child turned", {0, 0, 0}, {0, 90, 0}, true},
        {"neither turned", {0, 0, 0}, {0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BulletRig r;
        for (float z : {-1.2f, 1.2f}) {
            GameObject& rail = r.object(z < 0 ? "RailA" : "RailB", {0, -0.1f, z});
            BulletRig::box(rail, {4, 0.2f, 0.4f});
        }
        GameObject& body = r.object("Body", {0, 0.5f, 0}, nullptr, c.bodyEuler);
        BulletRig::body(body, 5);
        GameObject& bar = r.object("Bar", {0, 0.5f, 0}, &body);
        bar.transform().setLocalPosition({0, 0, 0});
        bar.transform().setLocalEulerAngles(c.barEuler);
        BulletRig::box(bar, {3, 0.2f, 0.2f});
        r.steps(60);
        if (c.rests) EXPECT_NEAR(body.transform().position().y, 0.1f, 0.03f);
        else EXPECT_LT(body.transform().position().y, -1.0f);
    }
}

TEST(BulletBodies, ChildCollidersFormOneBodyAndReportThemselves) {
    BulletRig r;
    GameObject& floor = r.floor();
    auto& floorLog = BulletRig::log(floor);
    // A dumbbell: no collider on the body's own object, one ball on each child.
    GameObject& body = r.object("Dumbbell", {0, 1, 0});
    BulletRig::body(body, 4);
    auto& bodyLog = BulletRig::log(body);
    for (float x : {-1.0f, 1.0f}) {
        GameObject& end = r.object(x < 0 ? "Left" : "Right", {x, 1, 0}, &body);
        BulletRig::ball(end, 0.25f);
    }
    r.steps(100);
    EXPECT_NEAR(body.transform().position().y, 0.25f, 0.02f);
    EXPECT_LT(Quaternion::angle(body.transform().rotation(), Quaternion::identity()), 1.0f);
    EXPECT_EQ(r.world->bodyCount(), 1u);
    // The body's object hears both balls' contacts with the floor; the floor hears each ball.
    EXPECT_EQ(bodyLog.count("enter", "Floor"), 2);
    EXPECT_EQ(floorLog.count("enter", "Left"), 1);
    EXPECT_EQ(floorLog.count("enter", "Right"), 1);
    EXPECT_EQ(bodyLog.count("exit"), 0);
}

TEST(BulletBodies, TheCentreOfMassDecidesWhereABodyBalances) {
    // A bar on a narrow support stays level when the support is under its centre of mass and tips
    // towards the heavy end otherwise.
    for (float support : {0.8f, 0.0f}) {
        SCOPED_TRACE(support);
        BulletRig r;
        r.floor();
        GameObject& post = r.object("Post", {support, 0.5f, 0});
        BulletRig::box(post, {0.2f, 1, 1});
        GameObject& bar = r.object("Bar", {0, 1.06f, 0});
        Rigidbody& rb = BulletRig::body(bar, 3);
        rb.centerOfMass = {0.8f, 0, 0};
        BulletRig::box(bar, {2, 0.1f, 0.3f});
        r.steps(12);
        EXPECT_LT(bar.transform().right().y, support != 0 ? 0.01f : -0.1f) << "the heavy +X end goes down";
        r.steps(100);
        if (support != 0) {
            EXPECT_NEAR(bar.transform().right().y, 0.0f, 0.01f);
            EXPECT_NEAR(bar.transform().position().y, 1.05f, 0.01f);
        } else {
            EXPECT_LT(bar.transform().position().y, 0.5f) << "it slid off the post";
        }
    }
}

TEST(BulletBodies, AKinematicBodyFollowsItsTransformAndPushesOthers) {
    BulletRig r;
    r.floor();
    GameObject& pusher = r.object("Pusher", {-2, 0.5f, 0});
    Rigidbody& prb = BulletRig::body(pusher, 100);
    prb.isKinematic = true;
    BulletRig::box(pusher, {1, 1, 1});
    GameObject& box = r.object("Box", {0, 0.5f, 0});
    BulletRig::body(box, 5);
    BulletRig::box(box, {1, 1, 1});
    for (int i = 0; i < 100; ++i) {
        Vector3 p = pusher.transform().position();
        p.x += 0.02f;  // 1 m/s
        pusher.transform().setPosition(p);
        r.steps(1);
    }
    EXPECT_FLOAT_EQ(pusher.transform().position().y, 0.5f) << "no gravity on a kinematic body";
    EXPECT_NEAR(pusher.transform().position().x, 0, 1e-4f);
    EXPECT_NEAR(prb.velocity.x, 1.0f, 0.01f);
    EXPECT_GT(box.transform().position().x, 0.9f) << "pushed ahead of the pusher";
}

TEST(BulletBodies, GameWritesToTransformsAndVelocitiesAreFollowed) {
    BulletRig r;
    r.floor();
    GameObject& box = r.object("Box", {0, 0.5f, 0});
    Rigidbody& rb = BulletRig::body(box, 5);
    BulletRig::box(box, {1, 1, 1});
    r.steps(60);  // at rest, maybe asleep
    // Teleported: it falls from its new place.
    box.transform().setPosition({5, 3, 0});
    r.steps(10);
    EXPECT_NEAR(box.transform().position().x, 5, 1e-4f);
    EXPECT_LT(box.transform().position().y, 3.0f);
    EXPECT_GT(box.transform().position().y, 2.0f);
    // A velocity written by the game moves it.
    GameObject& puck = r.object("Puck", {0, 5, 10});
    Rigidbody& prb = BulletRig::body(puck, 1);
    prb.useGravity = false;
    BulletRig::ball(puck, 0.2f);
    r.steps(1);
    prb.velocity = {2, 0, 0};
    r.steps(50);
    EXPECT_NEAR(puck.transform().position().x, 2.0f, 1e-3f);
    // A force added with AddForce acts for one step: F dt / m.
    prb.AddForce({0, 0, 50});
    r.steps(1);
    EXPECT_NEAR(prb.velocity.z, 1.0f, 1e-4f);
    EXPECT_LT(rb.velocity.magnitude(), 0.05f) << "the box has landed again";
}

TEST(BulletBodies, DragSlowsABodyByDragTimesTheStep) {
    BulletRig r;
    GameObject& o = r.object("Slowed", {0, 0, 0});
    Rigidbody& rb = BulletRig::body(o, 1);
    rb.useGravity = false;
    rb.drag = 2;
    BulletRig::ball(o, 0.2f);
    r.steps(1);
    rb.velocity = {10, 0, 0};
    r.steps(1);
    EXPECT_NEAR(rb.velocity.x, 10.0f * (1 - 2 * 0.02f), 1e-3f);
}

TEST(BulletBodies, TheSameSceneRunsTheSameTwice) {
    auto run = [] {
        BulletRig r;
        r.floor();
        std::vector<GameObject*> boxes;
        for (int i = 0; i < 6; ++i) {
            GameObject& b = r.object("Box", {0.13f * static_cast<float>(i), 0.5f + 1.02f * static_cast<float>(i), 0.07f * static_cast<float>(i)},
                                     nullptr, {0, 17.0f * static_cast<float>(i), 0});
            BulletRig::body(b, 3);
            BulletRig::box(b, {1, 1, 1});
            boxes.push_back(&b);
        }
        GameObject& ball = r.object("Ball", {-3, 0.5f, 0.2f});
        BulletRig::body(ball, 20).velocity = {6, 0, 0};
        BulletRig::ball(ball, 0.5f);
        r.steps(200);
        std::vector<float> out;
        for (GameObject* b : boxes) {
            const Vector3 p = b->transform().position();
            const Quaternion q = b->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return out;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << i;
    EXPECT_GT(std::fabs(first[0] - 0.0f) + std::fabs(first[7] - 0.13f), 0.01f) << "the stack was knocked about";
}

TEST(BulletBodies, CollidersFollowTheirObjectsIntoAndOutOfBodies) {
    BulletRig r;
    r.floor();
    GameObject& crate = r.object("Crate", {0, 2, 0});
    BulletRig::body(crate, 5);
    BulletRig::box(crate, {1, 1, 1});
    // A static box, later hung under the crate: from then on part of it.
    GameObject& lid = r.object("Lid", {3, 1, 0});
    BulletRig::box(lid, {1, 0.2f, 1});
    r.steps(60);
    EXPECT_NEAR(lid.transform().position().y, 1, 1e-5f) << "static while on its own";
    lid.setParent(&crate);
    lid.transform().setLocalPosition({0, 0.6f, 0});
    crate.transform().setPosition({0, 3, 0});
    r.steps(80);
    EXPECT_EQ(r.world->bodyCount(), 1u);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(lid.transform().position().y, 1.1f, 0.02f) << "carried down with the crate";
    // Taken off again and left in the air: static once more.
    lid.setParent(nullptr);
    lid.transform().setPosition({3, 2, 0});
    r.steps(30);
    EXPECT_NEAR(lid.transform().position().y, 2, 1e-5f);
}

TEST(BulletBodies, AWorldSetAfterTheSceneTakesInWhatIsThere) {
    trovanix::testing::TestEngine e;
    e->CreateScene("Late");
    GameObject& floor = e->CreateObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    BulletRig::box(floor, {10, 1, 10});
    GameObject& ball = e->CreateObject("Ball");
    ball.transform().setPosition({0, 1, 0});
    BulletRig::body(ball, 1);
    BulletRig::ball(ball, 0.25f);
    auto world = std::make_unique<BulletPhysicsWorld>(*e);
    EXPECT_EQ(world->colliderCount(), 2u);
    e->setPhysics(std::move(world));
    for (int i = 0; i < 60; ++i) e->Step(0.02);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.02f);
}

TEST(BulletBodies, ABodyUnderAMovedParentIsWrittenBackInWorldSpace) {
    BulletRig r;
    r.floor();
    GameObject& holder = r.object("Holder", {10, 0, 0}, nullptr, {0, 90, 0});
    holder.transform().setLocalScale({2, 2, 2});
    GameObject& box = r.object("Box", {}, &holder);
    box.transform().setLocalPosition({1, 1, 0});  // world (10, 2, -2)
    BulletRig::body(box, 3);
    BulletRig::box(box, {0.5f, 0.5f, 0.5f});  // 1 m across with the parent's scale
    r.steps(100);
    const Vector3 p = box.transform().position();
    EXPECT_NEAR(p.x, 10, 0.01f);
    EXPECT_NEAR(p.z, -2, 0.01f);
    EXPECT_NEAR(p.y, 0.5f, 0.02f) << "scaled shape, world pose";
    EXPECT_NEAR(box.transform().localPosition().y, 0.25f, 0.01f);
    EXPECT_NEAR(holder.transform().position().x, 10, 1e-6f) << "the parent stays where it is";
}
