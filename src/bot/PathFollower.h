#pragma once
// Follows a route with pure pursuit: the point the forklift steers by is its fixed axle, whose
// motion always runs along the body's heading; the arc from it through a point one lookahead
// distance along the route gives the curvature, and the wheelbase turns that into a steer angle.
// The same arc holds driving forward and in reverse. A route's far end is extended straight
// ahead, so that a route that ends in a straight run is left on that line.

#include <vector>

#include "bot/Geometry.h"
#include "bot/LevelMap.h"

namespace trovanix::bot {

struct Route {
    std::vector<P2> points;  // at least two
    bool reverse = false;
    float cruiseSpeed = 3.0f;  // m/s
    float endSpeed = 0;        // m/s at the last point
};

struct Guidance {
    float steer = 0;       // -1..1 of full lock, positive curves to the right (+x)
    float speed = 0;       // target speed, negative in reverse
    float remaining = 0;   // metres to the route's end along it
    float crossTrack = 0;  // signed distance from the route, positive right of it
    float headingError = 0;  // radians between the heading of travel and the route
    bool finished = false;   // the end is reached or passed
};

class PathFollower {
public:
    // Takes the route's points (the buffer is kept between routes).
    void start(const Route& route);
    void reserve(std::size_t points) {
        route_.points.reserve(points);
        arc_.reserve(points);
    }
    bool active() const { return active_; }
    void stop() { active_ = false; }
    const Route& route() const { return route_; }

    Guidance update(P2 axle, P2 forward, float speed, const VehicleShape& shape);

    // Tuning.
    float minLookahead = 1.1f;
    float maxLookahead = 2.6f;
    float lookaheadPerSpeed = 0.6f;  // seconds
    float braking = 1.0f;            // m/s^2 planned deceleration towards the end
    float lateralAcceleration = 1.5f;
    float endTolerance = 0.04f;

private:
    P2 pointAt(float s) const;  // by arc length; beyond the end, straight on
    Route route_;
    std::vector<float> arc_;  // arc length at each point
    std::size_t segment_ = 0;
    float turnSide_ = 0;  // the side of a turn about, kept until the target is ahead again
    bool active_ = false;
};

}  // namespace trovanix::bot
