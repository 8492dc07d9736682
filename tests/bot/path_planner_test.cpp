#include <gtest/gtest.h>

#include "bot/PathPlanner.h"

using namespace trovanix::bot;

namespace {

Footprint box(float x, float z, float halfX, float halfZ) {
    Footprint f;
    f.center = {x, z};
    f.halfX = halfX;
    f.halfZ = halfZ;
    return f;
}

// A 20 x 12 m room; optionally a wall across it at x = 10 with a 3 m gap at z 7.5..10.5.
PathPlanner room(bool wall, bool gap = true) {
    PathPlanner p;
    p.reset(0, 0, 20, 12, 0.2f);
    if (wall) {
        if (gap) {
            p.addObstacle(box(10, 3.75f, 0.15f, 3.75f));   // z 0 .. 7.5
            p.addObstacle(box(10, 11.25f, 0.15f, 0.75f));  // z 10.5 .. 12
        } else {
            p.addObstacle(box(10, 6, 0.15f, 6));
        }
    }
    p.finishObstacles();
    return p;
}

PlanLimits limits() {
    PlanLimits l;
    l.blockedWithin = 0.8f;
    l.preferredClearance = 2.0f;
    return l;
}

}  // namespace

TEST(PathPlanner, OpenFloorGivesTheStraightLine) {
    PathPlanner p = room(false);
    std::vector<P2> path;
    float cost = 0;
    ASSERT_TRUE(p.plan({3, 6}, {17, 6}, limits(), path, &cost));
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path.front(), (P2{3, 6}));
    EXPECT_EQ(path.back(), (P2{17, 6}));
    EXPECT_NEAR(cost, 14, 0.5);
}

TEST(PathPlanner, PassesAWallThroughItsGapWithRoomToSpare) {
    PathPlanner p = room(true);
    std::vector<P2> path;
    ASSERT_TRUE(p.plan({3, 3}, {17, 3}, limits(), path));
    bool crossedInGap = false;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const P2 a = path[i - 1], b = path[i];
        // Every leg keeps the blocked distance from the wall and the floor's edge.
        EXPECT_GE(p.clearanceAlong(a, b), limits().blockedWithin - 0.2f) << i;
        if ((a.x - 10) * (b.x - 10) <= 0) {
            const float t = (10 - a.x) / (b.x - a.x);
            const float z = a.z + (b.z - a.z) * t;
            crossedInGap = z > 7.5f && z < 10.5f;
        }
    }
    EXPECT_TRUE(crossedInGap);
    // The gap is 3 m wide: its middle has 1.5 m of room.
    EXPECT_NEAR(p.clearance({10, 9}), 1.5f, 0.25f);
}

TEST(PathPlanner, NoWayThroughAClosedWall) {
    PathPlanner p = room(true, false);
    std::vector<P2> path;
    EXPECT_FALSE(p.plan({3, 3}, {17, 3}, limits(), path));
    EXPECT_TRUE(path.empty());
    // Off the floor there is no path either.
    EXPECT_FALSE(p.plan({3, 3}, {25, 3}, limits(), path));
}

TEST(PathPlanner, LeavesAndReachesTightSpotsButDoesNotCrossThem) {
    PathPlanner p = room(true);
    std::vector<P2> path;
    // Starting 0.4 m from the wall (closer than the blocked distance) and ending next to its far
    // side: both ends are allowed, the way between keeps its room.
    ASSERT_TRUE(p.plan({9.5f, 3}, {10.6f, 3}, limits(), path));
    EXPECT_GT(path.size(), 2u) << "around through the gap, not through the wall";
    for (const P2& q : path) EXPECT_GT(p.clearance(q), 0.2f);
}

TEST(PathPlanner, SamePlanEveryTimeAndAfterAReset) {
    PathPlanner a = room(true);
    std::vector<P2> first, second, third;
    ASSERT_TRUE(a.plan({2, 2}, {18, 10}, limits(), first));
    ASSERT_TRUE(a.plan({2, 2}, {18, 10}, limits(), second));
    PathPlanner b = room(true);
    ASSERT_TRUE(b.plan({2, 2}, {18, 10}, limits(), third));
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
}

TEST(PathPlanner, RotatedObstacleBlocksItsOwnShapeOnly) {
    PathPlanner p;
    p.reset(0, 0, 10, 10, 0.1f);
    Footprint f = box(5, 5, 2, 0.25f);
    f.axisX = P2{1, 1}.normalized();
    f.axisZ = P2{-1, 1}.normalized();
    p.addObstacle(f);
    p.finishObstacles();
    EXPECT_LT(p.clearance({5, 5}), 0.1f);
    EXPECT_LT(p.clearance({6.2f, 6.2f}), 0.15f) << "along its diagonal";
    EXPECT_GT(p.clearance({6.2f, 3.8f}), 1.0f) << "off its diagonal";
}
