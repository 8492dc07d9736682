#include "bot/PathFollower.h"

#include <algorithm>
#include <cmath>

namespace trovanix::bot {

void PathFollower::start(const Route& route) {
    route_.points.assign(route.points.begin(), route.points.end());
    route_.reverse = route.reverse;
    route_.cruiseSpeed = route.cruiseSpeed;
    route_.endSpeed = route.endSpeed;
    if (route_.points.size() == 1) route_.points.push_back(route_.points.front());
    arc_.resize(route_.points.size());
    arc_[0] = 0;
    for (std::size_t i = 1; i < route_.points.size(); ++i)
        arc_[i] = arc_[i - 1] + distance(route_.points[i - 1], route_.points[i]);
    segment_ = 0;
    turnSide_ = 0;
    active_ = route_.points.size() >= 2;
}

P2 PathFollower::pointAt(float s) const {
    const std::size_t n = route_.points.size();
    if (s <= 0) return route_.points.front();
    for (std::size_t i = 1; i < n; ++i)
        if (s <= arc_[i]) {
            const float len = arc_[i] - arc_[i - 1];
            const float t = len > 1e-6f ? (s - arc_[i - 1]) / len : 1.0f;
            return route_.points[i - 1] + (route_.points[i] - route_.points[i - 1]) * t;
        }
    // Straight on past the end, along the last segment that has a length.
    P2 dir{0, 0};
    for (std::size_t i = n - 1; i > 0 && dir.length() < 0.5f; --i) dir = (route_.points[i] - route_.points[i - 1]).normalized();
    return route_.points.back() + dir * (s - arc_.back());
}

Guidance PathFollower::update(P2 axle, P2 forward, float speed, const VehicleShape& shape) {
    Guidance g;
    if (!active_) {
        g.finished = true;
        return g;
    }
    const std::size_t n = route_.points.size();
    // The nearest point on the route, searching from the segment reached so far a few metres on.
    float bestDist = 1e30f, bestS = arc_[segment_];
    std::size_t bestSeg = segment_;
    P2 bestDir{0, 1};
    for (std::size_t i = segment_; i + 1 < n; ++i) {
        // The segments that begin within a few metres of the one reached (and always the next).
        if (i > segment_ + 1 && arc_[i] > arc_[segment_ + 1] + 6.0f) break;
        const P2 a = route_.points[i], b = route_.points[i + 1];
        const P2 ab = b - a;
        const float len2 = dot(ab, ab);
        float t = len2 > 1e-9f ? dot(axle - a, ab) / len2 : 0.0f;
        const bool last = i + 2 == n;
        t = std::max(t, 0.0f);
        if (!last) t = std::min(t, 1.0f);
        const P2 q = a + ab * t;
        const float d = distance(axle, q);
        if (d < bestDist - 1e-6f) {
            bestDist = d;
            bestS = arc_[i] + t * std::sqrt(len2);
            bestSeg = i;
            if (len2 > 1e-9f) bestDir = ab.normalized();
        }
    }
    segment_ = bestSeg;
    const P2 onRoute = pointAt(std::min(bestS, arc_.back()));
    g.crossTrack = side(bestDir, axle - onRoute);
    g.remaining = arc_.back() - bestS;
    const P2 travel = route_.reverse ? -forward : forward;
    g.headingError = wrapAngle(heading(bestDir) - heading(travel));
    if (g.remaining <= endTolerance) {
        g.finished = true;
        return g;
    }

    const float lookahead = std::clamp(std::fabs(speed) * lookaheadPerSpeed, minLookahead, maxLookahead);
    const P2 target = pointAt(bestS + lookahead);
    const P2 d = target - axle;
    const float d2 = std::max(dot(d, d), 1e-4f);
    const float lateral = side(forward, d);  // positive: target to the right of the body axis
    float curvature = 2.0f * lateral / d2;
    // A target behind the way of travel gives no useful arc (straight on, away from it): turn
    // about at full lock, to the side it lies on (the right when it is dead behind).
    const P2 way = route_.reverse ? -forward : forward;
    if (dot(d, way) < 0.2f * std::sqrt(d2)) {
        const float towards = std::fabs(lateral) > 0.05f ? (lateral > 0 ? 1.0f : -1.0f) : (turnSide_ != 0 ? turnSide_ : 1.0f);
        turnSide_ = towards;
        curvature = towards * 10.0f;
    } else {
        turnSide_ = 0;
    }
    float steerRadians = std::atan(curvature * shape.wheelbase);
    if (!shape.steeredAxleBehind) steerRadians = -steerRadians;
    const float maxSteer = std::max(1.0f, shape.maxSteerDegrees) * kDeg2Rad;
    g.steer = std::clamp(steerRadians / maxSteer, -1.0f, 1.0f);

    float v = route_.cruiseSpeed;
    v = std::min(v, std::sqrt(route_.endSpeed * route_.endSpeed + 2.0f * braking * g.remaining));
    // The tightest curve the wheels can take bounds the curvature the speed must allow for.
    const float k = std::min(std::fabs(curvature), std::tan(maxSteer) / std::max(0.3f, shape.wheelbase));
    if (k > 1e-3f) v = std::min(v, std::sqrt(lateralAcceleration / k));
    // Far off the line or turned away from it: slow down until the steering has caught up.
    v *= std::clamp(1.0f - 0.5f * std::fabs(g.headingError), 0.35f, 1.0f);
    g.speed = route_.reverse ? -v : v;
    return g;
}

}  // namespace trovanix::bot
