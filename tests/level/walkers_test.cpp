// Waypoint walkers: the order paths are walked in, waiting and gestures at waypoints, the gaits,
// a stopped walker, and a walker moved by its gait's motion along a path.

#include <gtest/gtest.h>

#include <cmath>

#include "level/Walkers.h"
#include "level/level_rig.h"
#include "platform/anim/Animator.h"

using namespace trovanix;
using namespace trovanix::testing;
using nlohmann::json;

namespace {

// The trigger names that gestures() looks for. A gesture missing from this list goes uncounted, so
// a check for zero gestures would pass even though one had fired.
constexpr std::string_view kGestures[] = {"Wave", "LookAround", "Shake", "ShoulderRubbing", "ArmStretching",
                                          "ArmGesture", "Looking", "Pointing", "SearchPockets"};

// A waypoint on the ground plane, with y set to 0 by walkerScene. With only x and z given, as in
// {5, 0}, it is a plain walking point with no gesture and no wait.
struct PointSpec {
    float x, z;
    int gait = walkPoint::Walking;
    int idle = walkPoint::None;
    float wait = 0;
};

// Adds a path and one walker to the default level scene. points must not be empty, because the
// walker's start is derived from points[0]. Without rootMotion no gait motion component is added,
// and the tests place the walker by hand.
json walkerScene(const std::vector<PointSpec>& points, bool loop, bool pingpong, bool rootMotion = false) {
    json scene = MakeLevelScene(LevelLayout{});
    json path = {{"name", "Path"}, {"children", json::array()}};
    json refs = json::array();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PointSpec& p = points[i];
        const std::string name = "W" + std::to_string(i);
        path["children"].push_back({{"name", name},
                                    {"position", {p.x, 0, p.z}},
                                    {"components", json::array({{{"type", "walkPoint"},
                                                                 {"_walkPointBehaviourChangeTo", p.gait},
                                                                 {"_walkPointidleBreak", p.idle},
                                                                 {"_walkPointWaitTime", p.wait}}})}});
        // References are pushed in the order of points, so an index in _waypoints, and therefore
        // _currentWaypoint, is also the index into points.
        refs.push_back("Path/" + name);
    }
    // It starts 3 m along +x from waypoint 0, so it has not already arrived when the scene loads.
    // The box starts inactive so that a test can see carrying switch it on.
    json person = {{"name", "Person"},
                   {"position", {points[0].x + 3, 0, points[0].z}},
                   {"components", json::array({{{"type", "Animator"}},
                                               {{"type", "HumanAnimatedBase"}, {"_waypoints", refs}, {"_loop", loop},
                                                {"_pingpong", pingpong}, {"_carryObject", "Person/Box"}}})},
                   {"children", json::array({{{"name", "Box"}, {"active", false}}})}};
    if (rootMotion) person["components"].push_back({{"type", "GaitRootMotion"}, {"walkingSpeed", 2.0}});
    scene["objects"].push_back(path);
    scene["objects"].push_back(person);
    return scene;
}

// Walks the person by hand: each frame it stands on its current waypoint (as its clips would bring
// it there); the waypoints it goes for, in order.
std::vector<int> visits(LevelRig& rig, int count) {
    // The waypoint it is heading for at the start is the first entry and counts towards count. The
    // loop ends at count entries, at the end of the path, or after 1000 frames (10 s), which
    // bounds paths that never change waypoint.
    auto& w = rig.component<HumanAnimatedBase>("Person");
    std::vector<int> seen{w._currentWaypoint};
    for (int frame = 0; frame < 1000 && static_cast<int>(seen.size()) < count; ++frame) {
        const Vector3 at = w._waypoints[static_cast<std::size_t>(w._currentWaypoint)]->transform().position();
        rig.object("Person").transform().setPosition(at);
        rig.run(0.01);
        if (w._currentWaypoint != seen.back()) seen.push_back(w._currentWaypoint);
        // Checked after recording, so a change made in the frame that ends the path is still in
        // the result.
        if (w._pathEnded) break;
    }
    return seen;
}

// Counts the gestures fired since the last call: consuming a trigger also clears it, so a second
// call without a new gesture gives 0.
int gestures(Animator& a) {
    int n = 0;
    for (std::string_view g : kGestures)
        if (a.ConsumeTrigger(g)) ++n;
    return n;
}

}  // namespace

TEST(Walker, PathOrderLoopingPingPongingOrStoppingAtTheEnd) {
    const std::vector<PointSpec> three = {{0, 0}, {5, 0}, {5, 5}};
    struct Case {
        bool loop, pingpong;
        std::vector<int> order;
    };
    // Each order is long enough to show its turn: ping-pong reverses at both ends without
    // repeating the end point (1, 2, 1 and 1, 0, 1), and the loop goes from 2 straight to 0.
    const Case cases[] = {{false, true, {0, 1, 2, 1, 0, 1, 2}},
                          {true, false, {0, 1, 2, 0, 1, 2}},
                          {false, false, {0, 1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop ? "loop" : c.pingpong ? "ping-pong" : "one way");
        LevelRig rig(walkerScene(three, c.loop, c.pingpong));
        EXPECT_EQ(visits(rig, static_cast<int>(c.order.size())), c.order);
    }
    // One way: it stays on its last waypoint and stops walking.
    LevelRig rig(walkerScene(three, false, false));
    // Ten is more than a one-way path of three can give, so this runs on until _pathEnded instead
    // of stopping at the third entry.
    visits(rig, 10);
    auto& w = rig.component<HumanAnimatedBase>("Person");
    EXPECT_TRUE(w._pathEnded);
    EXPECT_EQ(w._currentWaypoint, 2);
    rig.run(1.0);
    EXPECT_EQ(w._currentWaypoint, 2);
    for (std::string_view g : HumanAnimatedBase::kGaits) EXPECT_FALSE(rig.component<Animator>("Person").GetBool(g)) << g;
}

TEST(Walker, ASinglePointPingPongStaysOnIt) {
    // First and last waypoint are the same here, so there is no neighbour to turn back to and the
    // index must stay in range at 0.
    LevelRig rig(walkerScene({{0, 0}}, false, true));
    EXPECT_EQ(visits(rig, 3), std::vector<int>{0});
    EXPECT_EQ(rig.component<HumanAnimatedBase>("Person")._currentWaypoint, 0);
}

TEST(Walker, WaitsGesturesOncePerArrivalAndLeavesWithTheWaypointsGait) {
    LevelRig rig(walkerScene({{0, 0, walkPoint::Walking_Carrying, walkPoint::Random, 1.0f},
                              {6, 0, walkPoint::Running, walkPoint::Wave, 0.0f},
                              {6, 6, walkPoint::Walking, walkPoint::Random, 0.5f}},
                             true, false));
    auto& w = rig.component<HumanAnimatedBase>("Person");
    auto& a = rig.component<Animator>("Person");
    EXPECT_TRUE(a.GetBool("isCarrying")) << "the gait of the first waypoint at creation";
    // The result is ignored on purpose: this clears a Wave that may be pending, which would
    // otherwise add to the count below.
    a.ConsumeTrigger("Wave");
    // Arrived at waypoint 0: gait stopped, one gesture, a second of waiting without turning.
    GameObject& person = rig.object("Person");
    // 0.2 m off the waypoint is near enough to count as arrived.
    person.transform().setPosition({0.2f, 0, 0});
    const Quaternion facing = person.transform().rotation();
    rig.run(0.5);
    EXPECT_FALSE(a.GetBool("isCarrying"));
    EXPECT_EQ(gestures(a), 1);
    EXPECT_EQ(person.transform().rotation(), facing) << "no turning while waiting";
    rig.run(0.4);
    EXPECT_EQ(gestures(a), 0) << "one gesture per arrival";
    EXPECT_EQ(w._currentWaypoint, 0);
    // 0.5 + 0.4 s left it still waiting at 0.9 s; this brings the total to 1.1 s, past the 1 s
    // wait.
    rig.run(0.2);
    EXPECT_EQ(w._currentWaypoint, 1);
    EXPECT_TRUE(a.GetBool("isCarrying")) << "it leaves with the gait waypoint 0 names";
    EXPECT_TRUE(rig.object("Person/Box").activeSelf()) << "carrying shows the box";
    // Turned towards the next waypoint (along +x), about the vertical only.
    EXPECT_NEAR(person.transform().forward().x, 1, 1e-4f);
    EXPECT_NEAR(person.transform().forward().y, 0, 1e-4f);
    // A wait of 0 is passed through: no gesture, the next waypoint at once.
    person.transform().setPosition({6, 0, 0});
    // One frame is enough. Waypoint 1 names Wave as its gesture, but with no wait it is not
    // played, and its Running gait applies to the next leg.
    rig.run(0.01);
    EXPECT_EQ(w._currentWaypoint, 2);
    EXPECT_EQ(gestures(a), 0);
    EXPECT_TRUE(a.GetBool("isRunning"));
}

TEST(Walker, AStoppedWalkerKeepsItsPoseAndNoLongerTurns) {
    LevelRig rig(walkerScene({{0, 0}, {5, 5}}, true, false));
    auto& w = rig.component<HumanAnimatedBase>("Person");
    rig.run(0.05);
    GameObject& person = rig.object("Person");
    // The short run comes first so the pose is taken while it heads for waypoint 0, towards -x.
    // From (-4, 3) that waypoint lies in another direction, so a walker still turning would change
    // its rotation.
    const Quaternion pose = person.transform().rotation();
    w.Deactivate();
    person.transform().setPosition({-4, 0, 3});  // somewhere the waypoint lies elsewhere
    rig.run(0.5);
    EXPECT_EQ(person.transform().rotation(), pose);
    EXPECT_EQ(w._currentWaypoint, 0);
}

TEST(Walker, TheGaitsMotionWalksItRoundALoop) {
    LevelRig rig(walkerScene({{0, 0}, {8, 0}, {8, 8}, {0, 8}}, true, false, true));
    auto& w = rig.component<HumanAnimatedBase>("Person");
    // From 3 m beside waypoint 0, at 2 m/s, 8 m a side: a new waypoint every 4 s after the first.
    std::vector<int> seen{w._currentWaypoint};
    // 1900 frames are 19 s. Waypoints are reached at about 1.5, 5.5, 9.5, 13.5 and 17.5 s and the
    // next would be at 21.5 s, so exactly five changes follow the initial 0.
    for (int i = 0; i < 1900; ++i) {
        rig.run(0.01);
        if (w._currentWaypoint != seen.back()) seen.push_back(w._currentWaypoint);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0, 1}));
    const Vector3 p = rig.object("Person").transform().position();
    EXPECT_NEAR(p.y, 0, 1e-4f) << "it keeps its height";
}

TEST(Walker, ARandomWalkOrRunMovesItOnAndAStoppedWalkerMovesNoMore) {
    // Every waypoint sends it on with a random gait (a trigger, not a held boolean).
    const int random = walkPoint::RandomWalkRun;
    LevelRig rig(walkerScene({{0, 0, random}, {8, 0, random}, {8, 8, random}, {0, 8, random}}, true, false, true));
    auto& w = rig.component<HumanAnimatedBase>("Person");
    std::vector<int> seen{w._currentWaypoint};
    // The random gait leaves the pace open, so the loop ends on six entries rather than at a fixed
    // time; 30 s is only the upper limit.
    for (int i = 0; i < 3000 && seen.size() < 6; ++i) {
        rig.run(0.01);
        if (w._currentWaypoint != seen.back()) seen.push_back(w._currentWaypoint);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 0, 1})) << "it keeps going round on random gaits";

    GameObject& person = rig.object("Person");
    w.Deactivate();
    // Read after Deactivate, so the exact comparison covers only movement made once it was
    // stopped.
    const Vector3 at = person.transform().position();
    rig.run(1);
    EXPECT_EQ(person.transform().position(), at) << "a stopped walker stays where it is";
}
