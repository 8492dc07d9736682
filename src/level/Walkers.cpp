/*
 * Steers a person from waypoint to waypoint and, separately, moves them at the speed of the gait
 * being played. Each update the walker either turns the body towards its current waypoint or, once
 * close enough, stands there until the wait runs out, picks the gait for the next stretch and
 * advances the index. The animator's parameters link the two halves: ContinueWalking sets a gait
 * there, and GaitRootMotion reads it back and moves its object forward. The walker itself changes
 * no position, so a person whose gait is not played turns but never arrives.
 */
#include "level/Walkers.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

namespace {

constexpr float kArrivedWithin = 0.5f;
// Same order as WalkPointIdleBreak from Wave on, because playIdle indexes this table by the enum
// value; its length is also the bound given to Range there.
constexpr std::string_view kIdleTriggers[] = {"Wave",          "LookAround", "Shake",    "ShoulderRubbing", "ArmStretching",
                                              "ArmGesture",    "Looking",    "Pointing", "SearchPockets"};
// Each name also occurs in kGaits; otherwise GaitRootMotion would not pick up the trigger and the
// person would animate on the spot.
constexpr std::string_view kRandomGaitTriggers[] = {"isWalking", "isWalkingSilently", "isRunning", "isRunningScared",
                                                    "isJogging"};

// Height is ignored, so a waypoint placed above or below the body can still be reached.
float horizontalDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

// ---- walkPoint ------------------------------------------------------------------------------

TROVANIX_REGISTER_COMPONENT(walkPoint) {
    fields.add("_walkPointBehaviourChangeTo", &walkPoint::_walkPointBehaviourChangeTo);
    fields.add("_walkPointidleBreak", &walkPoint::_walkPointidleBreak);
    fields.add("_walkPointWaitTime", &walkPoint::_walkPointWaitTime);
}

// ---- HumanAnimatedBase ----------------------------------------------------------------------

void HumanAnimatedBase::ValidateConfiguration() const {
    // WalkToCurrentPoint dereferences waypoints without checking them, so an empty slot has to be
    // refused here.
    for (std::size_t i = 0; i < _waypoints.size(); ++i)
        if (!_waypoints[i]) throw std::runtime_error("_waypoints: waypoint " + std::to_string(i) + " is not set");
    if (_behaviour < Standing || _behaviour > Jogging)
        throw std::runtime_error("_behaviour: " + std::to_string(_behaviour) + " is not a gait (0 to 7)");
}

GameObject& HumanAnimatedBase::body() const { return _BaseTransform ? *_BaseTransform : gameObject(); }

// Null for an index past the end, an empty slot or an object without a walkPoint; callers then
// fall back to plain walking, no wait and no gesture.
const walkPoint* HumanAnimatedBase::pointAt(std::size_t index) const {
    return index < _waypoints.size() && _waypoints[index] ? _waypoints[index]->GetComponent<walkPoint>() : nullptr;
}

void HumanAnimatedBase::Awake() {
    _rb = body().GetComponent<Rigidbody>();
    // The animator must be found before ContinueWalking, which cannot set a gait without one.
    if (!_animator) _animator = body().GetComponentInChildren<Animator>(true);
    // Only Standing or not matters here: the gait itself comes from the current waypoint, and is
    // Walking when there is none.
    if (_behaviour != Standing) ContinueWalking();
}

void HumanAnimatedBase::Update() {
    if (!_waypoints.empty() && !_stopped) WalkToCurrentPoint();
}

// The gaits are independent booleans, so the old one has to be cleared before another is set; with
// two set, GaitRootMotion would use whichever comes first in kGaits.
void HumanAnimatedBase::stopGaits() {
    if (!_animator) return;
    for (std::string_view gait : kGaits) _animator->SetBool(gait, false);
}

void HumanAnimatedBase::ContinueWalking() {
    stopGaits();
    const walkPoint* point = pointAt(static_cast<std::size_t>(std::max(_currentWaypoint, 0)));
    // These are walkPoint's enum values, not those of Behaviour: RandomWalkRun sits at 1 there, so
    // Walking is 2 in one and 1 in the other.
    const std::int32_t gait = point ? point->_walkPointBehaviourChangeTo : walkPoint::Walking;
    _walking = gait != walkPoint::Standing;
    if (!_animator) return;
    switch (gait) {
        case walkPoint::Walking: _animator->SetBool("isWalking", true); break;
        case walkPoint::Walking_Carrying:
            _animator->SetBool("isCarrying", true);
            if (_carryObject) _carryObject->SetActive(true);
            break;
        case walkPoint::Walking_Carrying_Big_Box:
            _animator->SetBool("isCarryingBigBox", true);
            if (_carryBigObject) _carryBigObject->SetActive(true);
            break;
        case walkPoint::Walking_Silently: _animator->SetBool("isWalkingSilently", true); break;
        case walkPoint::Running: _animator->SetBool("isRunning", true); break;
        case walkPoint::Running_Scared: _animator->SetBool("isRunningScared", true); break;
        case walkPoint::Jogging: _animator->SetBool("isJogging", true); break;
        case walkPoint::RandomWalkRun:
            // Fired as a trigger, not a boolean, so stopGaits has nothing to clear for it;
            // GaitRootMotion consumes it and remembers which gait it was.
            _animator->SetTrigger(kRandomGaitTriggers[engine().random().Range(0, 5)]);
            break;
        default: break;  // Standing: the person idles
    }
}

void HumanAnimatedBase::playIdle(std::int32_t idleBreak) {
    if (!_animator) return;
    if (idleBreak == walkPoint::Random) {
        _animator->SetTrigger(kIdleTriggers[engine().random().Range(0, 9)]);
    } else if (idleBreak >= walkPoint::Wave && idleBreak <= walkPoint::Search_Pockets) {
        // Wave is 2 and maps to index 0; Pointing is 9 and maps to index 7. None and values
        // outside the enum fall through without a gesture.
        _animator->SetTrigger(kIdleTriggers[idleBreak - walkPoint::Wave]);
    }
}

// Picks the next index, with _loop taking precedence over _pingpong. Ping-pong over four waypoints
// visits 0, 1, 2, 3, 2, 1, 0, 1: stepping to 4 turns back to 2, and stepping to -1 turns forward
// to 1, so neither end is visited twice in a row.
void HumanAnimatedBase::advance() {
    const auto count = static_cast<std::int32_t>(_waypoints.size());
    _currentWaypoint += _goingBack ? -1 : 1;
    if (_currentWaypoint >= count) {
        if (_loop) {
            _currentWaypoint = 0;
        } else if (_pingpong && count > 1) {
            _goingBack = true;
            _currentWaypoint = count - 2;
        } else {
            // The end of a one-way path (or a ping-pong of one point): stay at the last waypoint.
            _currentWaypoint = count - 1;
            // ContinueWalking has already started a gait by the time advance runs, so the end of
            // the path has to stop it again.
            _pathEnded = true;
            _walking = false;
            stopGaits();
        }
    } else if (_currentWaypoint < 0) {
        _goingBack = false;
        _currentWaypoint = count > 1 ? 1 : 0;
    }
}

void HumanAnimatedBase::faceCurrentPoint() {
    Transform& t = body().transform();
    Vector3 target = _waypoints[static_cast<std::size_t>(_currentWaypoint)]->transform().position();
    const Vector3 at = t.position();
    // Aiming at the body's own height keeps the person upright, turning only sideways.
    target.y = at.y;
    // Almost on top of the waypoint there is no usable direction to look in, so the body keeps its
    // heading.
    if (horizontalDistance(target, at) > 1e-4f) t.LookAt(target);
}

// Needs at least one waypoint, which Update checks before calling.
void HumanAnimatedBase::WalkToCurrentPoint() {
    if (_pathEnded) return;
    if (_currentWaypoint < 0 || static_cast<std::size_t>(_currentWaypoint) >= _waypoints.size()) _currentWaypoint = 0;
    const GameObject* waypoint = _waypoints[static_cast<std::size_t>(_currentWaypoint)];
    const float d = horizontalDistance(body().transform().position(), waypoint->transform().position());
    if (d < kArrivedWithin) {
        const walkPoint* point = waypoint->GetComponent<walkPoint>();
        const float wait = point ? point->_walkPointWaitTime : 0;
        // True only on the first frame of an arrival: it loads the wait and stops the gait once,
        // and is armed again on leaving. Without it the wait would restart every frame.
        if (_canTransitToIdleAgain) {
            _waitTimeAtEachPoint = _waitTimeAtEachPointCurrent = wait;
            stopGaits();
            _walking = false;
            _canTransitToIdleAgain = false;
        }
        const std::int32_t idle = point ? point->_walkPointidleBreak : walkPoint::None;
        // One gesture per arrival, and none at a waypoint without a wait.
        if (_canPlayIdleAgain && _waitTimeAtEachPoint > 0 && idle != walkPoint::None) {
            playIdle(idle);
            _canPlayIdleAgain = false;
        }
        // The arrival frame counts too. A wait of 1 s at 0.25 s per frame ends on the fourth
        // frame, and a wait of 0 lets the walker leave in the frame it arrives.
        _waitTimeAtEachPointCurrent -= engine().time().deltaTime();
        // Waiting: no turning.
        if (_waitTimeAtEachPointCurrent > 0) return;
        // Must come before advance: it reads the gait from the waypoint being left, which governs
        // the stretch to the next one.
        ContinueWalking();
        _canPlayIdleAgain = true;
        _canTransitToIdleAgain = true;
        advance();
        if (_pathEnded) return;
    }
    faceCurrentPoint();
}

TROVANIX_REGISTER_COMPONENT(HumanAnimatedBase) {
    fields.add("_behaviour", &HumanAnimatedBase::_behaviour);
    fields.add("_waypoints", &HumanAnimatedBase::_waypoints);
    fields.add("_loop", &HumanAnimatedBase::_loop);
    fields.add("_pingpong", &HumanAnimatedBase::_pingpong);
    fields.add("_currentWaypoint", &HumanAnimatedBase::_currentWaypoint);
    fields.add("_BaseTransform", &HumanAnimatedBase::_BaseTransform);
    fields.add("_animator", &HumanAnimatedBase::_animator);
    fields.add("_carryObject", &HumanAnimatedBase::_carryObject);
    fields.add("_carryBigObject", &HumanAnimatedBase::_carryBigObject);
}

// ---- GaitRootMotion -------------------------------------------------------------------------

void GaitRootMotion::Awake() {
    if (!_animator) _animator = gameObject().GetComponentInChildren<Animator>(true);
    walker_ = gameObject().GetComponent<HumanAnimatedBase>();
}

float GaitRootMotion::speed() const {
    if (!_animator || (walker_ && walker_->stopped())) return 0;
    // Parallel to kGaits, entry by entry; carryingSpeed appears twice because both carrying gaits
    // share it.
    const float speeds[] = {walkingSpeed, carryingSpeed, carryingSpeed, silentSpeed,
                            runningSpeed, scaredSpeed,   joggingSpeed};
    for (std::size_t i = 0; i < std::size(HumanAnimatedBase::kGaits); ++i)
        if (_animator->GetBool(HumanAnimatedBase::kGaits[i])) return speeds[i];
    // Reached only when no gait boolean is set. A triggered gait counts until the animator's
    // change count moves past the value noted when it was consumed.
    if (triggeredGait_ >= 0 && _animator->changeCount() == triggeredAtChange_)
        return speeds[static_cast<std::size_t>(triggeredGait_)];
    return 0;
}

void GaitRootMotion::Update() {
    // A gait fired as a trigger is taken up by the animation, as a state machine's transition does.
    if (_animator)
        for (std::size_t i = 0; i < std::size(HumanAnimatedBase::kGaits); ++i)
            if (_animator->ConsumeTrigger(HumanAnimatedBase::kGaits[i])) {
                triggeredGait_ = static_cast<int>(i);
                // Read after ConsumeTrigger, so a change made by the consumption itself does not
                // end the gait at once. If several gait triggers are pending, the last in kGaits
                // order wins.
                triggeredAtChange_ = _animator->changeCount();
            }
    const float v = speed();
    if (v == 0) return;
    Transform& t = transform();
    Vector3 f = t.forward();
    // Flattened and normalised, so a tilted body neither climbs, sinks nor slows down; one facing
    // straight up or down has no heading and stays put.
    f.y = 0;
    if (f.sqrMagnitude() < 1e-8f) return;
    // At 1.3 m/s and a 0.02 s frame this is a step of 0.026 m.
    t.setPosition(t.position() + f.normalized() * (v * engine().time().deltaTime()));
}

TROVANIX_REGISTER_COMPONENT(GaitRootMotion) {
    fields.add("_animator", &GaitRootMotion::_animator);
    fields.add("walkingSpeed", &GaitRootMotion::walkingSpeed);
    fields.add("carryingSpeed", &GaitRootMotion::carryingSpeed);
    fields.add("silentSpeed", &GaitRootMotion::silentSpeed);
    fields.add("runningSpeed", &GaitRootMotion::runningSpeed);
    fields.add("scaredSpeed", &GaitRootMotion::scaredSpeed);
    fields.add("joggingSpeed", &GaitRootMotion::joggingSpeed);
}

}  // namespace trovanix
