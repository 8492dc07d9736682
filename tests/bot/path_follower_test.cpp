#include <gtest/gtest.h>

#include <cmath>

#include "bot/PathFollower.h"

using namespace trovanix;
using namespace trovanix::bot;

namespace {

// The forklift's fixed axle as the follower sees it: it moves along its heading, turning at the
// curvature the steered axle gives (positive steer curves to the right, +x of the heading).
struct Cart {
    P2 axle;
    float heading = 0;  // radians, 0 along +z, towards +x positive
    float speed = 0;
    VehicleShape shape;
    Cart() {
        shape.wheelbase = 1.4f;
        shape.maxSteerDegrees = 40;
    }
    P2 forward() const { return fromHeading(heading); }
    void step(const Guidance& g, float dt) {
        // Speed follows the target at 1 m/s^2, as the forklift roughly does.
        const float dv = std::clamp(g.speed - speed, -dt, dt);
        speed += dv;
        const float curvature = std::tan(g.steer * shape.maxSteerDegrees * kDeg2Rad) / shape.wheelbase;
        axle = axle + forward() * (speed * dt);
        heading = wrapAngle(heading + curvature * speed * dt);
    }
};

Guidance run(PathFollower& f, Cart& c, int steps, float* worstLate = nullptr, float lateFrom = 1e9f) {
    Guidance g;
    for (int i = 0; i < steps; ++i) {
        g = f.update(c.axle, c.forward(), c.speed, c.shape);
        if (g.finished) break;
        if (worstLate && c.axle.z > lateFrom) *worstLate = std::max(*worstLate, std::fabs(g.crossTrack));
        c.step(g, 0.02f);
    }
    return g;
}

}  // namespace

TEST(PathFollower, PullsOntoAStraightRunAndStopsAtItsEnd) {
    PathFollower f;
    Route r;
    r.points = {{0, 0}, {0, 20}};
    r.cruiseSpeed = 2;
    f.start(r);
    Cart c;
    c.axle = {1.0f, 0};  // a metre off the line, heading along it
    float late = 0;
    const Guidance g = run(f, c, 3000, &late, 10);
    EXPECT_TRUE(g.finished);
    EXPECT_LT(late, 0.05f) << "on the line for the second half";
    EXPECT_NEAR(c.axle.z, 20, 0.3f);
    EXPECT_LT(std::fabs(wrapAngle(c.heading)), 0.05f);
}

TEST(PathFollower, SlowsTowardsTheEndAndOnTightCurves) {
    PathFollower f;
    Route r;
    r.points = {{0, 0}, {0, 10}, {10, 10}};
    r.cruiseSpeed = 3;
    f.start(r);
    const VehicleShape shape = Cart().shape;
    EXPECT_NEAR(f.update({0, 1}, {0, 1}, 3, shape).speed, 3, 1e-3) << "straight, far from the end";
    EXPECT_LT(f.update({9.8f, 10}, {1, 0}, 1, shape).speed, 0.7f) << "20 cm before the end";
    // At the corner, heading on while the route turns right: a tight arc at a lower speed.
    const Guidance corner = f.update({0, 9.5f}, {0, 1}, 3, shape);
    EXPECT_GT(corner.steer, 0.3f);
    EXPECT_LT(corner.speed, 2.5f);
}

TEST(PathFollower, TurnsAboutForARouteBehindIt) {
    PathFollower f;
    Route r;
    r.points = {{0, 0}, {0, -12}};
    r.cruiseSpeed = 2;
    f.start(r);
    Cart c;  // facing +z, the route runs to -z
    const Guidance first = f.update(c.axle, c.forward(), 0, c.shape);
    EXPECT_EQ(std::fabs(first.steer), 1.0f) << "full lock to turn about";
    const Guidance g = run(f, c, 4000);
    EXPECT_TRUE(g.finished);
    EXPECT_LT(c.axle.z, -11.5f);
}

TEST(PathFollower, BacksAlongARouteInReverse) {
    PathFollower f;
    Route r;
    r.points = {{0, 0}, {0, -8}};
    r.reverse = true;
    r.cruiseSpeed = 1;
    f.start(r);
    Cart c;
    c.axle = {0.4f, 0};
    const Guidance first = f.update(c.axle, c.forward(), 0, c.shape);
    EXPECT_LT(first.speed, 0);
    float late = 0;
    Guidance g;
    for (int i = 0; i < 3000 && !g.finished; ++i) {
        g = f.update(c.axle, c.forward(), c.speed, c.shape);
        if (c.axle.z < -5) late = std::max(late, std::fabs(g.crossTrack));
        c.step(g, 0.02f);
    }
    EXPECT_TRUE(g.finished);
    EXPECT_LT(late, 0.05f);
    EXPECT_LT(std::fabs(wrapAngle(c.heading)), 0.05f) << "still facing +z: it backed";
}
