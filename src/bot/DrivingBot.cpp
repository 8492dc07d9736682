#include "bot/DrivingBot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "level/Collectibles.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix::bot {

namespace {

constexpr float kCornerCost = 3.0f;  // metres of path per radian of turn onto a straight run
constexpr float kTurnAboutCost = 5.0f;  // metres per radian of turning about on the spot

float angleBetween(P2 a, P2 b) { return std::fabs(wrapAngle(heading(a) - heading(b))); }

std::int8_t percent(float fraction, int lo, int hi) {
    return static_cast<std::int8_t>(std::clamp(static_cast<int>(std::lround(fraction * 100.0f)), lo, hi));
}

}  // namespace

DrivingBot::DrivingBot(Engine& engine) : engine_(engine) {
    // Room for any route on a level's floor, so that planning while driving allocates nothing.
    constexpr std::size_t kRoutePoints = 512;
    for (Plan* p : {&plan_, &candidate_, &palletPlan_, &bestPlan_}) {
        p->approach.points.reserve(kRoutePoints);
        p->straight.points.reserve(4);
    }
    scratchRoute_.points.reserve(kRoutePoints);
    collectRoute_.points.reserve(kRoutePoints);
    follower_.reserve(kRoutePoints);
}

const char* DrivingBot::name(Phase p) {
    switch (p) {
        case Phase::Waiting: return "waiting";
        case Phase::Choose: return "choosing";
        case Phase::ToCollectible: return "to collectible";
        case Phase::ToPallet: return "to pallet";
        case Phase::Insert: return "forks in";
        case Phase::Lift: return "lifting";
        case Phase::ToPoint: return "carrying";
        case Phase::Place: return "placing";
        case Phase::Lower: return "lowering";
        case Phase::AwaitDelivery: return "awaiting delivery";
        case Phase::BackOut: return "backing out";
        case Phase::Retreat: return "backing off";
        case Phase::Unstick: return "unsticking";
        case Phase::Turn: return "turning about";
        case Phase::ToFinish: return "to finish";
        case Phase::Parked: return "parked";
        case Phase::GaveUp: return "gave up";
    }
    return "?";
}

void DrivingBot::enter(Phase p) {
    if (trace && map_.body) {
        const P2 a = map_.axlePoint(), f = map_.forward();
        char buf[200];
        std::snprintf(buf, sizeof buf, "step %llu: %s -> %s at (%.2f, %.2f) heading (%.2f, %.2f) forks %.3f pallet %d try %d",
                      static_cast<unsigned long long>(steps_), name(phase_), name(p), a.x, a.z, f.x, f.z, map_.forkHeight(),
                      pallet_, tries_);
        trace(buf);
    }
    phase_ = p;
    stepInPhase_ = 0;
    watchPoint_ = map_.body ? map_.axlePoint() : P2{};
    watchStep_ = steps_;
}

void DrivingBot::giveUp(std::string why) {
    problem_ = std::move(why);
    follower_.stop();
    enter(Phase::GaveUp);
}

P2 DrivingBot::inBody(P2 world) const {
    const Vector3 local = map_.body->transform().InverseTransformPoint({world.x, map_.body->transform().position().y, world.z});
    return {local.x, local.z};
}

bool DrivingBot::delivered(int index) const { return map_.palletDone(index); }

bool DrivingBot::allDelivered() const { return map_.allPalletsDone(); }

// ---- Planning --------------------------------------------------------------------------------

void DrivingBot::buildGrid(int exclude) {
    planner_.reset(map_.minX, map_.minZ, map_.maxX, map_.maxZ, cellSize);
    map_.refreshMovingObstacles();
    for (const Obstacle& o : map_.obstacles)
        if (o.collider->isActiveAndEnabled()) planner_.addObstacle(o.footprint);
    for (const PalletInfo& p : map_.pallets) {
        if (p.index == exclude || !p.bodyObject->activeInHierarchy()) continue;
        const bool brushed = static_cast<std::size_t>(p.index) < brushed_.size() && brushed_[static_cast<std::size_t>(p.index)];
        planner_.addObstacle(p.footprint(), brushed ? 0.6f : 0.0f);
    }
    for (const Footprint& f : blockedSpots_) planner_.addObstacle(f);
    planner_.finishObstacles();
}

bool DrivingBot::planTo(P2 runEnd, P2 direction, float leadIn, int /*exclude*/, Plan& out) {
    // The axle steers, but the body reaches well behind and the forks ahead of it; on open
    // floor keep the room of about half a body length.
    const float blocked = map_.shape.halfWidth + 0.7f;
    const P2 runStart = runEnd - direction * leadIn;
    if (planner_.clearance(runStart) < blocked) return false;
    // The straight run must have room for the body up to where the load takes over.
    if (planner_.clearanceAlong(runStart, runEnd - direction * 1.5f) < map_.shape.halfWidth + 0.1f) return false;
    PlanLimits limits;
    limits.blockedWithin = blocked;
    limits.preferredClearance = blocked + 1.5f;
    limits.crowdingCost = 3.0f;
    const P2 axle = map_.axlePoint();
    out.direction = direction;
    out.end = runEnd;
    out.straight.points.assign({runStart, runEnd});
    out.straight.reverse = false;
    out.straight.cruiseSpeed = approachSpeed;
    out.straight.endSpeed = 0;
    out.approach.reverse = false;
    out.approach.cruiseSpeed = cruiseSpeed;
    out.approach.endSpeed = approachSpeed;
    if (distance(axle, runStart) < 1.0f) {
        out.approach.points.clear();
        out.cost = angleBetween(map_.forward(), direction) * kCornerCost;
        return true;
    }
    // The search ends a little before the straight run, which the route then follows in full:
    // the turn onto the line happens before the line starts.
    const P2 searchEnd = runStart - direction * leadOn;
    if (planner_.clearance(searchEnd) < blocked || planner_.clearanceAlong(searchEnd, runStart) < blocked) return false;
    float cost = 0;
    if (!planner_.plan(axle, searchEnd, limits, out.approach.points, &cost)) return false;
    const std::size_t n = out.approach.points.size();
    const P2 arrival = (out.approach.points[n - 1] - out.approach.points[n - 2]).normalized();
    out.approach.points.push_back(runStart);
    out.cost = cost + leadOn + angleBetween(arrival, direction) * kCornerCost;
    // Setting off against the path's first direction means turning on the spot first.
    const P2 departure = (out.approach.points[1] - out.approach.points[0]).normalized();
    out.cost += angleBetween(map_.forward(), departure) * kCornerCost * 0.5f;
    return true;
}

bool DrivingBot::planPallet(int index, Plan& out, float bound, bool gridReady) {
    const PalletInfo& p = map_.pallets[static_cast<std::size_t>(index)];
    if (!gridReady) buildGrid(-1);
    const P2 center = p.center();
    const P2 axis = p.pocketAxis();
    const P2 axle = map_.axlePoint();
    // Fully in: the pallet's near face against the backrest.
    const float reach = map_.shape.backrestZ + p.halfZ - map_.shape.frontAxleZ;
    // Both sides failed: the pallet may have moved since; both are tried afresh.
    std::uint8_t& failed = failedSides(failedPalletSides_, index);
    if (failed == 0b11) failed = 0;
    bool found = false;
    for (int s = 0; s < 2; ++s) {
        if (failed & (1u << s)) continue;
        const P2 dir = s == 0 ? axis : -axis;
        const P2 runEnd = center - dir * reach;
        const float onward = p.deliveryPoint ? distance(flat(p.deliveryPoint->transform().position()), runEnd) : 0.0f;
        // No plan costs less than the straight line to where its search ends (less the grid's
        // rounding) and the way on: a side that cannot beat the best so far is not searched.
        const P2 runStart = runEnd - dir * leadInPallet;
        const float lowest = distance(axle, runStart) < 1.0f
                                 ? onward
                                 : std::max(0.0f, distance(axle, runStart - dir * leadOn) - 4 * cellSize) + leadOn + onward;
        if (lowest >= (found ? std::min(bound, out.cost) : bound)) continue;
        Plan& candidate = candidate_;
        if (!planTo(runEnd, dir, leadInPallet, index, candidate)) continue;
        // The way on with the pallet counts too: leaving it facing away from its point means
        // turning about with the load.
        if (p.deliveryPoint) {
            const P2 onwardWay = flat(p.deliveryPoint->transform().position()) - candidate.end;
            candidate.cost += onwardWay.length() + angleBetween(dir, onwardWay.normalized()) * kTurnAboutCost;
        }
        if (!found || candidate.cost < out.cost) {
            out = candidate;
            side_ = s;
            found = true;
        }
    }
    // Only a side that failed before is left (and no better plan bounds this one): that side again
    // rather than none.
    if (!found && failed != 0 && bound == std::numeric_limits<float>::infinity()) {
        failed = 0;
        return planPallet(index, out, bound, true);
    }
    return found;
}

bool DrivingBot::planPoint(int index, Plan& out) {
    const PalletInfo& p = map_.pallets[static_cast<std::size_t>(index)];
    if (!p.deliveryPoint) return false;
    buildGrid(index);
    const Transform& t = p.deliveryPoint->transform();
    const P2 target = flat(t.position());
    const P2 f = flat(t.forward()).normalized(), r = flat(t.right()).normalized();
    const P2 headings[4] = {f, -f, r, -r};
    // Every way in failed: all are tried afresh (the pallet may sit differently on the forks).
    std::uint8_t& failed = failedSides(failedPointHeadings_, index);
    if (failed == 0b1111) failed = 0;
    bool found = false;
    for (int k = 0; k < 4; ++k) {
        if (failed & (1u << k)) continue;
        const P2 h = headings[k];
        const P2 end = target - h * carriedOffset_.z - rightOf(h) * carriedOffset_.x;
        Plan& candidate = candidate_;
        if (!planTo(end, h, leadInPoint, index, candidate)) continue;
        if (!found || candidate.cost < out.cost) {
            out = candidate;
            pointHeading_ = k;
            found = true;
        }
    }
    // Only ways that failed before remain: one of them again rather than none.
    if (!found && failed != 0) {
        failed = 0;
        return planPoint(index, out);
    }
    return found;
}

bool DrivingBot::planFinish(Route& out) {
    if (!map_.finish || !map_.finish->activeInHierarchy()) return false;
    buildGrid(-1);
    const Transform& t = map_.finish->transform();
    const P2 target = flat(map_.finishVolume ? t.TransformPoint(map_.finishVolume->center) : t.position());
    PlanLimits limits;
    limits.blockedWithin = map_.shape.halfWidth + 0.7f;
    limits.preferredClearance = limits.blockedWithin + 1.5f;
    if (!planner_.plan(map_.axlePoint(), target, limits, out.points)) return false;
    out.reverse = false;
    out.cruiseSpeed = cruiseSpeed;
    out.endSpeed = finishSpeed;
    return true;
}

int DrivingBot::strayPalletOnForks() const {
    const bool travelling = phase_ == Phase::ToCollectible || phase_ == Phase::ToPallet || phase_ == Phase::ToFinish ||
                            (phase_ == Phase::Turn && !carrying_);
    if (!travelling || map_.forkHeight() > 0.05f) return -1;
    for (const PalletInfo& p : map_.pallets) {
        if (p.index == pallet_ && phase_ != Phase::ToCollectible && phase_ != Phase::ToFinish) continue;
        if (delivered(p.index) || !p.bodyObject->activeInHierarchy()) continue;
        // Its centre over the forks, within a pallet's reach of them: they carry or push it.
        const P2 c = inBody(p.center());
        const float reach = std::max(p.halfX, p.halfZ);
        if (std::fabs(c.x) < map_.shape.forkHalfSpread + reach && c.z > map_.shape.backrestZ &&
            c.z < map_.shape.forkTipZ + reach * 0.5f)
            return p.index;
    }
    return -1;
}

int DrivingBot::nextPallet() {
    // One grid for every candidate: nothing moves between their plans.
    buildGrid(-1);
    const auto search = [&] {
        int best = -1;
        for (const PalletInfo& p : map_.pallets) {
            if (delivered(p.index) || !p.bodyObject->activeInHierarchy()) continue;
            const float bound = best < 0 ? std::numeric_limits<float>::infinity() : bestPlan_.cost;
            if (!planPallet(p.index, palletPlan_, bound, true)) continue;
            if (best < 0 || palletPlan_.cost < bestPlan_.cost) {
                best = p.index;
                bestPlan_ = palletPlan_;
            }
        }
        return best;
    };
    int best = search();
    if (best < 0) {
        // A pallet pushed or dragged beside a pillar, a rack or a crate may leave no room for the
        // long straight runs: shorter ones rather than none (the insertion's retries mend the aim).
        const float longLeadIn = leadInPallet, longLeadOn = leadOn;
        leadInPallet = shortLeadInPallet;
        leadOn = shortLeadOn;
        best = search();
        leadInPallet = longLeadIn;
        leadOn = longLeadOn;
        if (best >= 0) note("no room for the long straight run: a short one");
    }
    if (best >= 0) plan_ = bestPlan_;
    return best;
}

bool DrivingBot::wanted(const CollectibleInfo& c) const {
    if (!collectsItems) return false;
    // Nutcrackers until two are cracked (the challenge counts two; a third does nothing).
    if (c.nutcracker) {
        if (c.nutcracker->_cracked || !c.nutcracker->gameObject().activeInHierarchy()) return false;
        int cracked = 0;
        for (const CollectibleInfo& o : map_.collectibles) cracked += o.nutcracker && o.nutcracker->_cracked;
        return cracked < 2;
    }
    if (!c.item || c.item->_collected || !c.item->gameObject().activeInHierarchy()) return false;
    // A shown poster is one the level still asks for (it hides itself otherwise).
    if (c.poster) return true;
    // Letters while the letters challenge (or its hard form) is open for this level.
    return !profile_ || profile_->GetChallenge_1_Progress(profile_->LevelId()) < 2;
}

int DrivingBot::nextCollectible() {
    if (passedBy_.size() != map_.collectibles.size()) passedBy_.assign(map_.collectibles.size(), false);
    // The nearest first as the crow flies (a search per candidate would cost a plan each); one
    // that cannot be reached is passed by and the next nearest tried.
    const P2 axle = map_.axlePoint();
    bool gridBuilt = false;
    while (true) {
        int best = -1;
        float bestDistance = 0;
        for (std::size_t i = 0; i < map_.collectibles.size(); ++i) {
            const CollectibleInfo& c = map_.collectibles[i];
            if (passedBy_[i] || !wanted(c)) continue;
            const float d = distance(axle, c.at);
            if (best < 0 || d < bestDistance) {
                best = static_cast<int>(i);
                bestDistance = d;
            }
        }
        if (best < 0) return -1;
        if (!gridBuilt) {
            buildGrid(-1);
            gridBuilt = true;
        }
        PlanLimits limits;
        limits.blockedWithin = map_.shape.halfWidth + 0.7f;
        limits.preferredClearance = limits.blockedWithin + 1.5f;
        if (planner_.plan(axle, map_.collectibles[static_cast<std::size_t>(best)].at, limits, collectRoute_.points)) {
            // Driven through, not stopped at.
            collectRoute_.reverse = false;
            collectRoute_.cruiseSpeed = cruiseSpeed;
            collectRoute_.endSpeed = approachSpeed;
            return best;
        }
        passedBy_[static_cast<std::size_t>(best)] = true;  // no way there: not asked again
    }
}

void DrivingBot::startRetreat(Phase after, float distanceBack) {
    resume_ = after;
    const P2 axle = map_.axlePoint();
    // Back along the straight run, onto its line.
    P2 to = plan_.end - plan_.direction * (distanceBack + 1.5f);
    const float along = dot(axle - plan_.end, plan_.direction);
    if (along < -(distanceBack + 1.5f)) to = axle - map_.forward() * distanceBack;
    Route& r = scratchRoute_;
    r.points.assign({axle, to});
    r.reverse = true;
    r.cruiseSpeed = approachSpeed;
    r.endSpeed = 0;
    follower_.start(r);
    enter(Phase::Retreat);
}

std::uint8_t& DrivingBot::failedSides(std::vector<std::uint8_t>& table, int index) {
    if (table.size() != map_.pallets.size()) table.assign(map_.pallets.size(), 0);
    return table[static_cast<std::size_t>(index)];
}

void DrivingBot::approachFailed() {
    if (pallet_ < 0) return;
    // The straight runs only: a route that stalls on its way there is planned afresh anyway.
    const bool toPoint = phase_ == Phase::Place || (phase_ == Phase::Retreat && resume_ == Phase::Place);
    const bool toPallet = phase_ == Phase::Insert || (phase_ == Phase::Retreat && resume_ == Phase::Insert);
    if (toPoint) {
        failedSides(failedPointHeadings_, pallet_) |= static_cast<std::uint8_t>(1u << pointHeading_);
        ++approachesFailed_;
        note("this way onto the point failed; another next time");
    } else if (toPallet) {
        failedSides(failedPalletSides_, pallet_) |= static_cast<std::uint8_t>(1u << side_);
        ++approachesFailed_;
        note("this side of the pallet failed; the other next time");
    }
}

void DrivingBot::startUnstick() {
    approachFailed();
    if (++unsticks_ > 12) return giveUp("the forklift is stuck");
    const bool wasReversing = follower_.active() && follower_.route().reverse;
    const P2 axle = map_.axlePoint();
    // Stuck on the open floor, something the map does not hold stands where the forklift was
    // heading: planned around from now on. (Into a pallet or onto a point, contact is expected.)
    if (phase_ == Phase::ToPallet || phase_ == Phase::ToCollectible || phase_ == Phase::ToPoint || phase_ == Phase::ToFinish) {
        const VehicleShape& v = map_.shape;
        const float reach = wasReversing ? v.frontAxleZ - v.rearZ : v.forkTipZ - v.frontAxleZ;
        Footprint f;
        f.center = axle + map_.forward() * ((wasReversing ? -1.0f : 1.0f) * (reach + 0.3f));
        f.axisX = rightOf(map_.forward());
        f.axisZ = map_.forward();
        f.halfX = v.halfWidth;
        f.halfZ = 0.3f;
        blockedSpots_.push_back(f);
        note("stuck on the way: the spot ahead is planned around");
    }
    Route& r = scratchRoute_;
    r.points.assign({axle, axle + map_.forward() * (wasReversing ? 1.2f : -1.5f)});
    r.reverse = !wasReversing;
    r.cruiseSpeed = 1.0f;
    r.endSpeed = 0;
    follower_.start(r);
    resume_ = Phase::Choose;
    enter(Phase::Unstick);
}

float DrivingBot::bodyRoom(P2 p, P2 f) const {
    const P2 r = rightOf(f);
    const VehicleShape& v = map_.shape;
    const float back = v.rearZ - v.frontAxleZ;
    float front = v.forkTipZ - v.frontAxleZ;
    if (carrying_ && pallet_ >= 0) front = std::max(front, carriedOffset_.z + map_.pallets[static_cast<std::size_t>(pallet_)].halfZ);
    float least = 1e9f;
    for (int i = 0; i <= 4; ++i) {
        const float along = back + (front - back) * (static_cast<float>(i) / 4.0f);
        for (float across : {-v.halfWidth, 0.0f, v.halfWidth}) {
            if (across == 0.0f && i > 0 && i < 4) continue;
            least = std::min(least, planner_.clearance(p + f * along + r * across));
        }
    }
    return least;
}

bool DrivingBot::planTurnLeg(TurnLeg& out) {
    const float want = heading(turnTowards_);
    const float now = heading(map_.forward());
    const float turn = wrapAngle(want - now);
    const float kappa = std::tan(map_.shape.maxSteerDegrees * kDeg2Rad) / std::max(0.3f, map_.shape.wheelbase);
    const float kDone = turnDoneAngle();
    constexpr float kRoom = 0.15f;
    constexpr float kStep = 0.1f;
    bool found = false;
    float bestScore = -1e9f;
    // Clockwise (towards the right) is forward with right lock or reverse with left lock.
    const float cw = turn > 0 ? 1.0f : -1.0f;
    for (float direction : {-1.0f, 1.0f}) {
        const float steer = cw * direction;
        P2 p = map_.axlePoint();
        float h = now;
        float travel = 0, rotated = 0;
        while (std::fabs(wrapAngle(want - h)) > kDone && rotated < 3.5f) {
            const P2 f = fromHeading(h);
            const P2 np = p + f * (kStep * direction);
            const float nh = h + steer * kappa * kStep * direction;
            if (bodyRoom(np, fromHeading(nh)) < kRoom) break;
            p = np;
            h = nh;
            travel += kStep;
            rotated += kappa * kStep;
        }
        const bool reaches = std::fabs(wrapAngle(want - h)) <= kDone;
        if (rotated < 10.0f * kDeg2Rad) continue;
        // Reaching the heading beats rotating more; reversing is preferred on a tie (the forks
        // swing away from what the forklift faces).
        const float score = (reaches ? 100.0f : 0.0f) + rotated - travel * 0.01f + (direction < 0 ? 0.05f : 0.0f);
        if (score > bestScore) {
            bestScore = score;
            out = TurnLeg{direction, steer, travel};
            found = true;
        }
    }
    return found;
}

void DrivingBot::note(const char* what) {
    if (trace) trace(std::string("  ") + what);
}

void DrivingBot::beginRoute(const Route& route, Phase phase) {
    follower_.start(route);
    const P2 axle = map_.axlePoint();
    // Where the route leads in its first metres.
    P2 ahead = route.points.back();
    float run = 0;
    for (std::size_t i = 1; i < route.points.size(); ++i) {
        run += distance(route.points[i - 1], route.points[i]);
        if (run >= 2.5f) {
            ahead = route.points[i];
            break;
        }
    }
    const P2 towards = (ahead - axle).normalized();
    const P2 way = route.reverse ? -map_.forward() : map_.forward();
    carrying_ = phase == Phase::ToPoint || phase == Phase::Place;
    if (towards.length() > 0.5f && angleBetween(way, towards) > 100.0f * kDeg2Rad && !route.reverse) {
        turnTowards_ = towards;
        afterTurn_ = phase;
        legs_ = 0;
        if (planTurnLeg(leg_)) {
            legStart_ = axle;
            enter(Phase::Turn);
            return;
        }
        note("no room to turn about; the route turns on the move");
    }
    enter(phase);
}

// ---- Controls --------------------------------------------------------------------------------

void DrivingBot::steer(float fraction, ControlState& out) {
    fraction = std::clamp(fraction, -1.0f, 1.0f);
    if (steering_ != Steering::Buttons) {
        out.wheel = percent(fraction, -100, 100);
        return;
    }
    // Arrow buttons: the controller ramps a held button to full lock in a tenth of a second and
    // eases the wheels towards it by 4 % a step; hold whichever button brings the eased angle
    // closest to the one wanted.
    constexpr float kEase = 0.039743997f;
    const float dt = engine_.time().fixedDeltaTime();
    auto next = [&](int choice, float& ramp) {
        if (choice > 0) ramp = ramp > 0 ? std::min(ramp + dt * 10, 1.0f) : std::min(dt * 10, 1.0f);
        else if (choice < 0) ramp = ramp < 0 ? std::max(ramp - dt * 10, -1.0f) : std::max(-dt * 10, -1.0f);
        else ramp = 0;
        return buttonSteer_ * (1 - kEase) + ramp * kEase;
    };
    int best = 0;
    float bestError = 1e9f, bestRamp = 0;
    for (int choice : {0, 1, -1}) {
        float ramp = buttonRamp_;
        const float e = std::fabs(next(choice, ramp) - fraction);
        if (e < bestError - 1e-6f) bestError = e, best = choice, bestRamp = ramp;
    }
    buttonRamp_ = bestRamp;
    buttonSteer_ = buttonSteer_ * (1 - kEase) + bestRamp * kEase;
    out.right = best > 0;
    out.left = best < 0;
}

void DrivingBot::throttle(float target, ControlState& out) {
    const float v = map_.forwardSpeed();
    const float bound = std::max(1.0f, maxSpeedBound_);
    // The pedal sets the controller's bound on the squared speed: 0.125 of the full bound below
    // 10 % travel, else 1.25 x the travel (up to 80 %).
    auto pedalFor = [&](float speed) {
        const float want = (std::fabs(speed) + 0.3f) * (std::fabs(speed) + 0.3f) / (1.25f * bound);
        return static_cast<std::int8_t>(std::clamp(static_cast<int>(std::ceil(want * 100.0f)), 0, 100));
    };
    const float slowest = std::sqrt(0.125f * bound);
    const float speed = std::fabs(target);
    if (speed < 0.03f) {
        pressing_ = false;
        return;
    }
    if (target > 0) {
        // Forward: the pedal stays down (the controller holds its bound); below the slowest bound
        // the other foot brakes in short touches.
        out.forward = true;
        out.pedal = pedalFor(speed);
        if (v > speed + (speed < slowest ? 0.08f : 0.35f)) pressing_ = true;
        else if (v < speed - 0.02f) pressing_ = false;
        out.brake = pressing_ && v > 0.05f;
        return;
    }
    // Reverse: the reverse pedal, let off whenever the speed is over.
    const float back = -v;
    if (back < -0.05f || back < speed - 0.05f) pressing_ = true;
    else if (back > speed + 0.12f) pressing_ = false;
    else if (speed >= slowest) pressing_ = true;
    if (!pressing_) return;
    out.brake = true;
    out.reverse = pedalFor(speed);
}

Guidance DrivingBot::follow() {
    return follower_.update(map_.axlePoint(), map_.forward(), map_.forwardSpeed(), map_.shape);
}

float DrivingBot::turnDoneAngle() const {
    // The rest of a turn is left to the route follower only where there is room to take it on the
    // move (2.2 m clear about the axle); near walls the arcs turn it all the way.
    const float room = planner_.clearance(map_.axlePoint());
    return (room > 2.2f ? turnDoneDegrees : 35.0f) * kDeg2Rad;
}

void DrivingBot::approach(Phase straightPhase, ControlState& out) {
    const Guidance g = follow();
    if (!g.finished) {
        drive(g, out);
        return;
    }
    follower_.start(plan_.straight);
    enter(straightPhase);
}

void DrivingBot::drive(const Guidance& g, ControlState& out) {
    steer(g.steer, out);
    throttle(g.speed, out);
}

void DrivingBot::forks(float targetHeight, ControlState& out) {
    const float h = map_.forkHeight();
    if (targetHeight <= 0.001f) {
        out.down = h > 0.003f;
        return;
    }
    if (h < targetHeight - 0.01f) out.up = true;
    else if (h > targetHeight + 0.04f) out.down = true;
}

// ---- The run ---------------------------------------------------------------------------------

ControlState DrivingBot::step(Steering steering) {
    steering_ = steering;
    ++steps_;
    ++stepInPhase_;
    ControlState out;
    const double dt = engine_.time().fixedDeltaTimeAsDouble();
    const auto seconds = [&](double s) { return static_cast<std::uint64_t>(std::llround(s / dt)); };

    if (phase_ == Phase::Waiting) {
        if (!map_.read(engine_)) {
            if (steps_ > seconds(5.0)) giveUp("the level has no level manager or no forklift in control");
            return out;
        }
        ui_ = engine_.FindObjectOfType<UIManager>();
        profile_ = PlayerDataManager::Instance(engine_);
        if (!ui_ || ui_->controls().locked()) return out;
        if (map_.forklift->maxSpeed > 0) maxSpeedBound_ = map_.forklift->maxSpeed;
        enter(Phase::Choose);
    }
    if (done()) return out;
    if (trace && steps_ % 25 == 0) {
        const P2 a = map_.axlePoint(), f = map_.forward();
        char buf[160];
        std::snprintf(buf, sizeof buf, "  step %llu %s at (%.2f, %.2f) heading (%.2f, %.2f) speed %.2f forks %.3f",
                      static_cast<unsigned long long>(steps_), name(phase_), a.x, a.z, f.x, f.z, map_.forwardSpeed(),
                      map_.forkHeight());
        trace(buf);
    }

    // No progress for a while although the route asks for motion: back off and plan again.
    const bool moving = phase_ == Phase::ToCollectible || phase_ == Phase::ToPallet || phase_ == Phase::Insert || phase_ == Phase::ToPoint ||
                        phase_ == Phase::Place || phase_ == Phase::BackOut || phase_ == Phase::Retreat ||
                        phase_ == Phase::ToFinish || phase_ == Phase::Unstick || phase_ == Phase::Turn;
    if (moving) {
        const P2 axle = map_.axlePoint();
        if (distance(axle, watchPoint_) > 0.2f) {
            watchPoint_ = axle;
            watchStep_ = steps_;
        } else if (steps_ - watchStep_ > seconds(phase_ == Phase::Insert ? 6.0 : 4.0)) {
            startUnstick();
            return out;
        }
    }

    // A pallet the forks took on the way (driving past it, the tips slid into its pockets) is lifted
    // and delivered now, rather than pushed about the level until it lands where it cannot be reached.
    if (const int stray = strayPalletOnForks(); stray >= 0) {
        // Kept at a greater distance from now on.
        if (brushed_.size() != map_.pallets.size()) brushed_.assign(map_.pallets.size(), false);
        brushed_[static_cast<std::size_t>(stray)] = true;
        const PalletInfo& p = map_.pallets[static_cast<std::size_t>(stray)];
        const P2 c = inBody(p.center());
        const float offAxis = angleBetween(map_.forward(), p.pocketAxis());
        plan_.end = map_.axlePoint();
        plan_.direction = map_.forward();
        follower_.stop();
        carrying_ = false;
        if (std::fabs(c.x) < 0.12f && std::min(offAxis, kPi - offAxis) < 6.0f * kDeg2Rad) {
            // Square on the forks: lifted and delivered now (a failed lift backs straight off).
            note("a pallet came onto the forks on the way: lifting it");
            pallet_ = stray;
            tries_ = 0;
            enter(Phase::Lift);
        } else {
            note("the forks caught a pallet on the way: backing off it");
            startRetreat(Phase::Choose, 2.0f);
        }
    }

    switch (phase_) {
        case Phase::Waiting: break;
        case Phase::Choose: {
            if (allDelivered()) {
                Route& r = scratchRoute_;
                if (planFinish(r)) {
                    beginRoute(r, Phase::ToFinish);
                } else if (stepInPhase_ > seconds(5.0)) {
                    giveUp("the finish is not shown or cannot be reached");
                }
                break;
            }
            // Still carrying a pallet (after an unstick): take it on to its point.
            if (pallet_ >= 0 && map_.pallets[static_cast<std::size_t>(pallet_)].body &&
                map_.pallets[static_cast<std::size_t>(pallet_)].body->_picked && !delivered(pallet_)) {
                forks(carryHeight, out);
                if (planPoint(pallet_, plan_)) {
                    tries_ = 0;
                    if (plan_.approach.points.empty()) beginRoute(plan_.straight, Phase::Place);
                    else beginRoute(plan_.approach, Phase::ToPoint);
                } else {
                    giveUp("no way to the delivery point of pallet " + std::to_string(pallet_));
                }
                break;
            }
            forks(0, out);
            // The letters and the poster first, while nothing is carried.
            if (const int c = nextCollectible(); c >= 0) {
                collectible_ = c;
                beginRoute(collectRoute_, Phase::ToCollectible);
                break;
            }
            const int next = nextPallet();
            if (next < 0) {
                giveUp("no pallet left that can be reached");
                break;
            }
            pallet_ = next;
            tries_ = 0;
            if (plan_.approach.points.empty()) beginRoute(plan_.straight, Phase::Insert);
            else beginRoute(plan_.approach, Phase::ToPallet);
            break;
        }
        case Phase::ToCollectible: {
            forks(0, out);
            const CollectibleInfo& c = map_.collectibles[static_cast<std::size_t>(collectible_)];
            if (!wanted(c)) {
                // Collected (or gone): on to the next thing from here.
                enter(Phase::Choose);
                break;
            }
            const Guidance g = follow();
            if (!g.finished) {
                drive(g, out);
                break;
            }
            // The route's end did not collect it: not tried again.
            passedBy_[static_cast<std::size_t>(collectible_)] = true;
            note("reached a collectible without collecting it");
            enter(Phase::Choose);
            break;
        }
        case Phase::ToPallet:
            forks(0, out);
            approach(Phase::Insert, out);
            break;
        case Phase::Insert: {
            forks(0, out);
            const PalletInfo& p = map_.pallets[static_cast<std::size_t>(pallet_)];
            const P2 c = inBody(p.center());
            // How far the fork tips still are from the pallet's near face, along the run.
            const float tipGap = dot(p.center() - map_.axlePoint(), plan_.direction) - p.halfZ -
                                 (map_.shape.forkTipZ - map_.shape.frontAxleZ);
            const float headingOff = angleBetween(map_.forward(), plan_.direction);
            if (tipGap > -0.05f && tipGap < 0.45f && (std::fabs(c.x) > 0.07f || headingOff > 4.0f * kDeg2Rad)) {
                if (++tries_ > 4) {
                    // This side does not work out: plan afresh, from the other side.
                    approachFailed();
                    tries_ = 0;
                    startRetreat(Phase::Choose, 2.5f);
                } else {
                    startRetreat(Phase::Insert, 2.0f);
                }
                break;
            }
            const Guidance g = follow();
            if (c.z <= map_.shape.backrestZ + p.halfZ + 0.01f || g.finished) {
                if (std::fabs(map_.forwardSpeed()) < 0.05f) enter(Phase::Lift);
                steer(g.steer, out);
                break;
            }
            Guidance slow = g;
            // The last stretch into the pockets at walking pace.
            if (tipGap < 0.6f) slow.speed = std::min(slow.speed, 0.45f);
            drive(slow, out);
            break;
        }
        case Phase::Lift: {
            const PalletInfo& p = map_.pallets[static_cast<std::size_t>(pallet_)];
            forks(carryHeight, out);
            if (p.body && p.body->_picked) {
                liftsFailed_ = 0;
                const P2 c = p.center() - map_.axlePoint();
                carriedOffset_ = {side(map_.forward(), c), dot(c, map_.forward())};
                if (planPoint(pallet_, plan_)) {
                    tries_ = 0;
                    carrying_ = true;
                    if (plan_.approach.points.empty()) beginRoute(plan_.straight, Phase::Place);
                    else beginRoute(plan_.approach, Phase::ToPoint);
                } else {
                    giveUp("no way to the delivery point of pallet " + std::to_string(pallet_));
                }
            } else if (stepInPhase_ > seconds(5.0)) {
                // Lifted but not taken: set it down, back off and try again; twice on one side
                // (the forks push the pallet along instead of entering), from another side.
                if (++liftsFailed_ >= 2) {
                    liftsFailed_ = 0;
                    failedSides(failedPalletSides_, pallet_) |= static_cast<std::uint8_t>(1u << side_);
                    ++approachesFailed_;
                    note("the pallet was not taken twice from this side: another side next");
                }
                enter(Phase::Lower);
                resume_ = Phase::Retreat;
            }
            break;
        }
        case Phase::ToPoint:
            forks(carryHeight, out);
            approach(Phase::Place, out);
            break;
        case Phase::Place: {
            forks(carryHeight, out);
            const PalletInfo& p = map_.pallets[static_cast<std::size_t>(pallet_)];
            const P2 target = flat(p.deliveryPoint->transform().position());
            const P2 pc = p.center();
            const Guidance g = follow();
            const bool reached = g.finished || dot(target - pc, plan_.direction) <= 0.01f;
            if (!reached) {
                drive(g, out);
                break;
            }
            steer(g.steer, out);
            if (std::fabs(map_.forwardSpeed()) > 0.05f) break;
            const float error = distance(pc, target);
            if (error > 0.3f && tries_ >= 4) approachFailed();
            if (error > 0.3f && tries_ < 4) {
                ++tries_;
                // Aim the next run by the miss.
                plan_.end = plan_.end + (target - pc);
                plan_.straight.points.assign({plan_.end - plan_.direction * leadInPoint, plan_.end});
                startRetreat(Phase::Place, 2.5f);
                break;
            }
            resume_ = Phase::AwaitDelivery;
            enter(Phase::Lower);
            break;
        }
        case Phase::Lower: {
            forks(0, out);
            if (map_.forkHeight() <= 0.004f && stepInPhase_ > seconds(0.4)) {
                if (resume_ == Phase::Retreat) {
                    startRetreat(Phase::Choose, 2.0f);
                } else {
                    enter(Phase::AwaitDelivery);
                }
            } else if (stepInPhase_ > seconds(6.0)) {
                enter(Phase::AwaitDelivery);
            }
            break;
        }
        case Phase::AwaitDelivery: {
            forks(0, out);
            if (delivered(pallet_) || stepInPhase_ > seconds(3.0)) {
                const P2 axle = map_.axlePoint();
                Route& r = scratchRoute_;
                r.points.assign({axle, axle - map_.forward() * (map_.shape.forkTipZ - map_.shape.backrestZ + 1.2f)});
                r.reverse = true;
                r.cruiseSpeed = approachSpeed;
                r.endSpeed = 0;
                follower_.start(r);
                enter(Phase::BackOut);
            }
            break;
        }
        case Phase::BackOut:
        case Phase::Retreat:
        case Phase::Unstick: {
            if (phase_ != Phase::Unstick) forks(0, out);
            const Guidance g = follow();
            if (!g.finished) {
                drive(g, out);
                break;
            }
            steer(g.steer, out);
            if (std::fabs(map_.forwardSpeed()) > 0.08f) break;
            if (phase_ == Phase::BackOut) {
                pallet_ = delivered(pallet_) ? -1 : pallet_;
                enter(Phase::Choose);
            } else if (resume_ == Phase::Insert || resume_ == Phase::Place) {
                // Run the straight again from where the retreat ended.
                const P2 axle = map_.axlePoint();
                const P2 from = plan_.end - plan_.direction * std::max(0.5f, dot(plan_.end - axle, plan_.direction));
                plan_.straight.points.assign({from, plan_.end});
                follower_.start(plan_.straight);
                enter(resume_);
            } else {
                enter(Phase::Choose);
            }
            break;
        }
        case Phase::Turn: {
            if (carrying_) forks(carryHeight, out);
            const bool legDone = distance(map_.axlePoint(), legStart_) >= leg_.travel ||
                                 angleBetween(map_.forward(), turnTowards_) <= turnDoneAngle();
            if (!legDone) {
                steer(leg_.steer, out);
                const float left = std::max(0.0f, leg_.travel - distance(map_.axlePoint(), legStart_));
                const float v = std::min(turnSpeed, turnEndSpeed + std::sqrt(2.0f * follower_.braking * left));
                throttle(leg_.direction * v, out);
                break;
            }
            steer(leg_.steer, out);
            if (std::fabs(map_.forwardSpeed()) > 0.08f) break;
            if (angleBetween(map_.forward(), turnTowards_) > turnDoneAngle() && ++legs_ < 6 && planTurnLeg(leg_)) {
                legStart_ = map_.axlePoint();
                stepInPhase_ = 0;
                break;
            }
            enter(afterTurn_);
            break;
        }
        case Phase::ToFinish: {
            const Guidance g = follow();
            if (ui_->flow().summaryDisplayed()) {
                enter(Phase::Parked);
                break;
            }
            if (!g.finished) {
                drive(g, out);
            } else if (stepInPhase_ > seconds(60.0)) {
                giveUp("parked, but the finish did not end the level");
            }
            break;
        }
        case Phase::Parked:
        case Phase::GaveUp: break;
    }
    return out;
}

}  // namespace trovanix::bot
