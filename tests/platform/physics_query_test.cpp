// Ray casts and overlap tests, asked of both backends about the same small scene: each case must
// get the same answer from the scripted world (shapes and poses of the colliders) and from Bullet
// (its broadphase and the poses it holds).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ScriptedPhysics.h"
#include "platform/physics/bullet/BulletMemory.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

// Chooses which PhysicsWorld a QueryScene installs; the parameterized tests below run once for
// each value.
enum class Backend { Scripted, Bullet };

// Seen from above (x right, z forward), all standing on y 0..2 unless said:
//   Wall    box 4 x 2 x 1 at (0, 1, 5), tag "Wall"
//   Pillar  sphere r 0.5 at (5, 1, 0)
//   Zone    trigger box 2 x 2 x 2 at (0, 1, -5)
//   Ramp    box 2 x 2 x 2 at (-5, 1, 0), turned 45 degrees about y
//   Cart    kinematic body at (0, 1, 10), tag "Cart": a box 1 x 1 x 1, and its child Sensor, a
//           trigger sphere r 1.5
struct QueryScene {
    TestEngine e;
    // Points into the world that the engine owns once setPhysics has taken it, so it must not be
    // deleted here and is valid while the engine keeps that world.
    PhysicsWorld* world = nullptr;
    Rigidbody* cart = nullptr;

    // The world goes in before the first collider is made, because a scripted world built without
    // an engine does not see colliders that joined earlier. The order of creation below is also
    // the join order (Wall, Pillar, Zone, Ramp, Cart, Sensor) that the overlap tests spell out, so
    // adding or moving an object here changes their expected lists.
    explicit QueryScene(Backend backend) {
        if (backend == Backend::Bullet) {
            auto w = std::make_unique<BulletPhysicsWorld>(*e);
            // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
            world = w.get();
            e->setPhysics(std::move(w));
        } else {
            auto w = std::make_unique<ScriptedPhysicsWorld>();
            world = w.get();
            e->setPhysics(std::move(w));
        }
        e->CreateScene("Queries");
        box("Wall", {0, 1, 5}, {4, 2, 1}).gameObject().setTag("Wall");
        object("Pillar", {5, 1, 0}).AddComponent<SphereCollider>().radius = 0.5f;
        box("Zone", {0, 1, -5}, {2, 2, 2}).isTrigger = true;
        box("Ramp", {-5, 1, 0}, {2, 2, 2}, {0, 45, 0});
        GameObject& c = object("Cart", {0, 1, 10});
        c.setTag("Cart");
        cart = &c.AddComponent<Rigidbody>();
        cart->isKinematic = true;
        c.AddComponent<BoxCollider>().size = {1, 1, 1};
        // The sensor gets no pose of its own, so it sits on the cart's centre (0, 1, 10) and its
        // surface starts at z 8.5, one unit before the box's face at z 9.5. Having no Rigidbody,
        // it belongs to the cart's body, which is why ignoring that body drops it too.
        auto& sensor = e->activeScene()->CreateObject("Sensor", &c).AddComponent<SphereCollider>();
        sensor.radius = 1.5f;
        sensor.isTrigger = true;
        // Bullet builds what joined, and holds the poses, from its next step on.
        e->Step(0.02);
    }
    // Sets a world pose, with the angles in degrees. The caller adds the collider afterwards, so
    // it joins with the pose already in place.
    GameObject& object(const std::string& name, Vector3 position, Vector3 euler = {}) {
        GameObject& o = e->activeScene()->CreateObject(name);
        o.transform().setPosition(position);
        o.transform().setRotation(Quaternion::euler(euler));
        return o;
    }
    // The size is the full edge length, unlike overlapBox, which takes half extents: the wall's
    // depth of 1 puts its faces at z 4.5 and 5.5.
    BoxCollider& box(const std::string& name, Vector3 position, Vector3 size, Vector3 euler = {}) {
        auto& b = object(name, position, euler).AddComponent<BoxCollider>();
        b.size = size;
        return b;
    }
};

// Joins the object names with commas in the order found, so one string comparison checks both the
// set and the order. Two colliders on one object would give its name twice.
std::string names(std::span<Collider* const> found) {
    std::string s;
    for (const Collider* c : found) s += (s.empty() ? "" : ",") + c->gameObject().name();
    return s;
}

class PhysicsQuery : public ::testing::TestWithParam<Backend> {};

struct RayCase {
    const char* what;
    Vector3 origin, direction;
    // Measured in world units from the origin, whatever the length of the direction.
    float reach;
    QueryFilter filter;
    const char* expected;  // the nearest hit's object, or "" for none
    float distance;
    Vector3 normal;  // checked when not zero
};

}  // namespace

// All the cases share one scene, since a query changes nothing in it. They pin the edges of the
// rule: a touch counts as a hit, a shape that holds the origin is skipped, and a zero direction or
// a negative reach finds nothing.
TEST_P(PhysicsQuery, RayCastsFindTheNearestColliderTheRayEnters) {
    QueryScene s(GetParam());
    const QueryFilter triggers{.triggers = true};
    // Each component of a unit vector at 45 degrees, about 0.707, for the normal of the ramp's
    // face.
    const float diagonal = std::sqrt(0.5f);
    // Distances follow from the layout. The wall is centred on z 5 with half depth 0.5, so from z
    // 0 it is hit at 4.5 and a reach of 4.4 falls short. The ray at x 4.5 just touches the pillar
    // (5 - 0.5) beside its centre, after 5 units. The ramp's centre is 3·√2 ≈ 4.243 away along the
    // diagonal and its turned face stands square to the ray 1 unit before that, giving about
    // 3.243.
    const RayCase cases[] = {
        {"hit", {0, 1, 0}, {0, 0, 1}, 100, {}, "Wall", 4.5f, {0, 0, -1}},
        {"direction of any length", {0, 1, 0}, {0, 0, 7}, 100, {}, "Wall", 4.5f, {0, 0, -1}},
        {"miss", {0, 1, 0}, {0, 1, 0}, 100, {}, "", 0, {}},
        {"out of reach", {0, 1, 0}, {0, 0, 1}, 4.4f, {}, "", 0, {}},
        {"reach ends on the face", {0, 1, 0}, {0, 0, 1}, 4.5f, {}, "Wall", 4.5f, {0, 0, -1}},
        {"trigger filtered", {0, 1, 0}, {0, 0, -1}, 100, {}, "", 0, {}},
        {"trigger counted", {0, 1, 0}, {0, 0, -1}, 100, triggers, "Zone", 4, {0, 0, 1}},
        {"tag filtered", {0, 1, 0}, {0, 0, 1}, 100, {.tag = "Cart"}, "Cart", 9.5f, {0, 0, -1}},
        {"other tag", {0, 1, 0}, {1, 0, 0}, 100, {.tag = "Wall"}, "", 0, {}},
        {"a body's trigger", {0, 1, 7}, {0, 0, 1}, 100, triggers, "Sensor", 1.5f, {0, 0, -1}},
        {"the body ignored", {0, 1, 7}, {0, 0, 1}, 100, {.triggers = true, .ignoreBody = s.cart}, "", 0, {}},
        {"inside a box", {0, 1, 5}, {0, 0, 1}, 100, {}, "Cart", 4.5f, {0, 0, -1}},
        {"inside a box, only it", {0, 1, 5}, {0, 0, 1}, 100, {.tag = "Wall"}, "", 0, {}},
        {"inside a sphere", {5, 1, 0}, {1, 0, 0}, 100, {}, "", 0, {}},
        {"grazing the top face", {0, 2, 0}, {0, 0, 1}, 100, {}, "Wall", 4.5f, {0, 0, -1}},
        {"just over the top face", {0, 2.001f, 0}, {0, 0, 1}, 100, {}, "", 0, {}},
        {"grazing a side edge", {2, 1, 0}, {0, 0, 1}, 100, {}, "Wall", 4.5f, {0, 0, -1}},
        {"just past a side edge", {2.001f, 1, 0}, {0, 0, 1}, 100, {}, "", 0, {}},
        {"grazing a sphere", {4.5f, 1, -5}, {0, 0, 1}, 100, {}, "Pillar", 5, {-1, 0, 0}},
        {"onto a sphere", {5, 1, -5}, {0, 0, 1}, 100, {}, "Pillar", 4.5f, {0, 0, -1}},
        {"a turned box's face", {-8, 1, -3}, {1, 0, 1}, 100, {}, "Ramp", 3 * std::sqrt(2.0f) - 1,
         {-diagonal, 0, -diagonal}},
        {"no ray: zero direction", {0, 1, 0}, {0, 0, 0}, 100, {}, "", 0, {}},
        {"no ray: negative reach", {0, 1, 0}, {0, 0, 1}, -1, {}, "", 0, {}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        // A value no real hit can have, so a miss that wrote to the result would show.
        hit.distance = -7;
        const bool found = s.world->raycast(c.origin, c.direction, c.reach, hit, c.filter);
        // An empty expected name means a miss. The assertion ends the test on a mismatch, so the
        // collider below is not read when nothing was hit.
        ASSERT_EQ(found, *c.expected != 0);
        if (!found) {
            EXPECT_EQ(hit.distance, -7) << "a miss leaves the hit as it was";
            continue;
        }
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        // Built from the normalized direction: for (0, 0, 7) and a distance of 4.5 the point is z
        // 4.5, not 31.5.
        const Vector3 point = c.origin + c.direction.normalized() * c.distance;
        EXPECT_NEAR(Vector3::distance(hit.point, point), 0, 1e-4f);
        if (c.normal != Vector3{}) {
            EXPECT_NEAR(Vector3::distance(hit.normal, c.normal), 0, 1e-4f);
        }
    }
}

TEST_P(PhysicsQuery, RayCastAllListsHitsNearestFirstAndKeepsTheNearestWhenFull) {
    QueryScene s(GetParam());
    // Along z through the zone, past the wall and into the cart's sensor and box.
    std::array<RaycastHit, 8> hits{};
    const QueryFilter triggers{.triggers = true};
    std::size_t n = s.world->raycastAll({0, 1, -10}, {0, 0, 1}, 100, hits, triggers);
    std::vector<Collider*> found;
    for (std::size_t i = 0; i < n; ++i) found.push_back(hits[i].collider);
    EXPECT_EQ(names(found), "Zone,Wall,Sensor,Cart");
    ASSERT_EQ(n, 4u);
    // The ray starts at z -10 and meets the near faces at z -6, 4.5, 8.5 and 9.5, hence 4, 14.5,
    // 18.5 and 19.5.
    EXPECT_NEAR(hits[0].distance, 4, 1e-4f);
    EXPECT_NEAR(hits[1].distance, 14.5f, 1e-4f);
    EXPECT_NEAR(hits[2].distance, 18.5f, 1e-4f);
    EXPECT_NEAR(hits[3].distance, 19.5f, 1e-4f);

    // Room for two of the four hits: the nearest two must remain, whatever order the backend comes
    // across them in.
    n = s.world->raycastAll({0, 1, -10}, {0, 0, 1}, 100, std::span(hits).first(2), triggers);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "Zone");
    EXPECT_EQ(hits[1].collider->gameObject().name(), "Wall");
    // Backwards from inside the cart's box: the sensor is left from inside too, so nothing of the
    // cart counts; only the wall's far face is entered.
    n = s.world->raycastAll({0, 1, 10}, {0, 0, -1}, 8, hits, triggers);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "Wall");
    // The wall's far face is at z 5.5, which is 4.5 back from z 10. The reach of 8 ends at z 2,
    // well before the zone.
    EXPECT_NEAR(hits[0].distance, 4.5f, 1e-4f);
    // Without room for a result the count is 0, even though this ray meets four colliders.
    EXPECT_EQ(s.world->raycastAll({0, 1, -10}, {0, 0, 1}, 100, std::span<RaycastHit>{}, triggers), 0u);
}

TEST_P(PhysicsQuery, OverlapsListWhatTheShapeMeetsInJoinOrder) {
    QueryScene s(GetParam());
    // Both lambdas reuse this buffer, which works because names() copies the result into a string
    // before the next query. Eight places are more than the six colliders, so nothing is cut off
    // by accident.
    std::array<Collider*, 8> out{};
    auto sphere = [&](Vector3 c, float r, QueryFilter f = {}) {
        return names(std::span(out).first(s.world->overlapSphere(c, r, out, f)));
    };
    auto box = [&](Vector3 c, Vector3 half, Vector3 euler = {}, QueryFilter f = {}) {
        return names(std::span(out).first(s.world->overlapBox(c, half, Quaternion::euler(euler), out, f)));
    };
    // The wall's face is 1 unit from the centre, so a radius of 0.9 stops short and 1.0 just
    // touches, which counts as meeting it.
    EXPECT_EQ(sphere({0, 1, 3.5f}, 0.9f), "") << "a miss";
    EXPECT_EQ(sphere({0, 1, 3.5f}, 1.0f), "Wall") << "touching the face";
    // Large enough to reach the whole scene from above: the cart, the farthest centre, is √(19² +
    // 10²) ≈ 21.5 away. The zone and the sensor are missing because the default filter leaves out
    // triggers.
    EXPECT_EQ(sphere({0, 20, 0}, 25), "Wall,Pillar,Ramp,Cart") << "everything solid, in join order";
    EXPECT_EQ(sphere({0, 20, 0}, 25, {.triggers = true}), "Wall,Pillar,Zone,Ramp,Cart,Sensor");
    EXPECT_EQ(sphere({0, 20, 0}, 25, {.tag = "Cart"}), "Cart");
    EXPECT_EQ(sphere({0, 20, 0}, 25, {.triggers = true, .ignoreBody = s.cart}), "Wall,Pillar,Zone,Ramp");
    // With two places the list ends after the second collider in join order; it is not sorted by
    // distance.
    EXPECT_EQ(names(std::span(out).first(s.world->overlapSphere({0, 20, 0}, 25, std::span(out).first(2)))), "Wall,Pillar")
        << "a full list keeps the earliest joined";
    EXPECT_EQ(sphere({0, 1, -5}, 0.2f), "") << "inside the trigger, filtered";
    EXPECT_EQ(sphere({0, 1, -5}, 0.2f, {.triggers = true}), "Zone") << "inside the trigger";
    EXPECT_EQ(sphere({0, 3.5f, 10}, 1.0f), "") << "over the cart's box, out of its sensor's reach";
    // The centres are 2.5 apart, exactly the sum of the radii 1.5 and 1.0, so this too is a touch.
    // The cart's box ends at y 1.5, below the query's lowest point at y 2.5.
    EXPECT_EQ(sphere({0, 3.5f, 10}, 1.0f, {.triggers = true}), "Sensor");

    EXPECT_EQ(box({0, 1, 5}, {0.1f, 0.1f, 0.1f}), "Wall") << "inside a box";
    // The query box begins at x 2, where the wall's side is, and ends at z 4.5, where its front
    // is. Moving it by 0.001 in the next case separates them.
    EXPECT_EQ(box({2.5f, 1, 4}, {0.5f, 0.5f, 0.5f}), "Wall") << "touching a side face";
    EXPECT_EQ(box({2.501f, 1, 4}, {0.5f, 0.5f, 0.5f}), "") << "just clear of it";
    EXPECT_EQ(box({2.5f, 2.5f, 4}, {0.5f, 0.5f, 0.5f}), "Wall") << "touching at a corner";
    // Turned by 45 degrees, the ramp reaches √2 ≈ 1.414 from its centre along x, so its edge is at
    // about x -3.586. This query ends at x -3.5 and misses; the wider one below ends at -3.6 and
    // meets it.
    EXPECT_EQ(box({-3, 1, 0}, {0.5f, 0.5f, 0.5f}), "") << "clear of the turned box's edge";
    EXPECT_EQ(box({-3, 1, 0}, {0.6f, 0.5f, 0.5f}), "Ramp") << "over the turned box's edge";
    // A turned query box: its corner reaches 0.5·√2 ≈ 0.707 from its centre along x.
    EXPECT_EQ(box({2.65f, 1, 5}, {0.5f, 0.5f, 0.5f}, {0, 45, 0}), "Wall");
    // The corner gets to 2.75 - 0.707 ≈ 2.043, short of the wall's side at x 2, while the case
    // above gets to about 1.943.
    EXPECT_EQ(box({2.75f, 1, 5}, {0.5f, 0.5f, 0.5f}, {0, 45, 0}), "");
    // The query's right face is at x 4.5, the pillar's leftmost point; at 4.39 a gap of 0.01
    // remains.
    EXPECT_EQ(box({4.4f, 1, 0}, {0.1f, 0.1f, 0.1f}), "Pillar") << "a box touching a sphere";
    EXPECT_EQ(box({4.39f, 1, 0}, {0.1f, 0.1f, 0.1f}), "");
    EXPECT_EQ(sphere({0, 1, 0}, -1), "") << "no sphere";
}

TEST_P(PhysicsQuery, QueriesFollowCollidersThatMoveJoinAndLeave) {
    QueryScene s(GetParam());
    GameObject& wall = *s.e->Find("Wall");
    wall.transform().setPosition({0, 1, 8});
    // A post of two colliders on one object, under a stand that moves.
    GameObject& stand = s.object("Stand", {0, 0, 0});
    GameObject& post = s.e->activeScene()->CreateObject("Post", &stand);
    post.transform().setPosition({0, 1, 2});
    post.AddComponent<BoxCollider>();
    // The ball is inside the post's box, with the same centre. A ray along z therefore enters the
    // box 0.5 before the centre and the ball 0.25 before it, as two separate hits.
    post.AddComponent<SphereCollider>().radius = 0.25f;
    s.e->Step(0.02);  // Bullet holds the poses of its last step
    RaycastHit hit;
    ASSERT_TRUE(s.world->raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Post");
    EXPECT_NEAR(hit.distance, 1.5f, 1e-4f);
    for (int i = 0; i < 3; ++i) {
        // The stand alone is moved, so the colliders have to take their new poses through the
        // hierarchy. For i = 0 the post is at z 3, with the box entered at 2.5 and the ball at
        // 2.75.
        stand.transform().setPosition({0, 0, static_cast<float>(i + 1)});
        s.e->Step(0.02);
        std::array<RaycastHit, 4> hits{};
        // The reach ends 1 unit past the box's face, at most at z 5.5, so the wall at 7.5 cannot
        // add a third hit.
        ASSERT_EQ(s.world->raycastAll({0, 1, 0}, {0, 0, 1}, 2.5f + static_cast<float>(i) + 1, hits), 2u);
        EXPECT_NEAR(hits[0].distance, 2.5f + static_cast<float>(i), 1e-4f) << "the box moved with its stand";
        EXPECT_NEAR(hits[1].distance, 2.75f + static_cast<float>(i), 1e-4f) << "and so did the ball";
    }
    // No step follows, so a deactivated collider has to be gone from the very next query, unlike a
    // move, for which Bullet needs a step.
    post.SetActive(false);
    ASSERT_TRUE(s.world->raycast({0, 1, 0}, {0, 0, 1}, 100, hit)) << "a collider that left is never found";
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

// The generator gives each run a readable suffix, Scripted or Bullet, in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, PhysicsQuery, ::testing::Values(Backend::Scripted, Backend::Bullet),
                         [](const ::testing::TestParamInfo<Backend>& backend) {
                             return std::string(backend.param == Backend::Bullet ? "Bullet" : "Scripted");
                         });

TEST(BulletQuery, QueriesTakeNoMemoryOfBullet) {
    QueryScene s(Backend::Bullet);
    std::array<RaycastHit, 8> hits{};
    std::array<Collider*, 8> out{};
    // Read after the scene has been built and stepped, so blocks taken for the set-up are not
    // counted. The queries then have to leave the count unchanged while writing into the caller's
    // own arrays.
    const std::uint64_t before = bullet::heapBlocksTaken();
    for (int i = 0; i < 100; ++i) {
        RaycastHit hit;
        s.world->raycast({0, 1, 0}, {0, 0, 1}, 100, hit);
        s.world->raycastAll({0, 1, -10}, {0, 0, 1}, 100, hits, {.triggers = true});
        s.world->overlapSphere({0, 20, 0}, 25, out, {.triggers = true});
        s.world->overlapBox({0, 1, 5}, {1, 1, 1}, Quaternion{}, out);
    }
    EXPECT_EQ(bullet::heapBlocksTaken(), before);
}

// Neither world is installed in the engine or stepped; both are asked directly. The one built
// without the engine knows nothing of the wall, while the one given the engine picks it up in its
// constructor.
TEST(ScriptedQuery, AWorldMadeForTheEngineSeesTheCollidersAlreadyThere) {
    TestEngine e;
    e->CreateScene("Queries");
    GameObject& wall = e->activeScene()->CreateObject("Wall");
    wall.transform().setPosition({0, 1, 5});
    wall.AddComponent<BoxCollider>();
    auto blind = std::make_unique<ScriptedPhysicsWorld>();
    RaycastHit hit;
    EXPECT_FALSE(blind->raycast({0, 1, 0}, {0, 0, 1}, 100, hit)) << "it joined before this world was made";
    auto w = std::make_unique<ScriptedPhysicsWorld>(*e);
    ASSERT_TRUE(w->raycast({0, 1, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "Wall");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
}
