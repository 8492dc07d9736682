#pragma once
// Waypoint walkers: animated people who walk a path of waypoints, wait at each, play an idle
// gesture there and move on with the gait the waypoint names. The walker only turns the body and
// chooses the animation; the forward motion is the played animation's own (`GaitRootMotion`
// stands in for it where no animation system moves the body).

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace trovanix {

class Animator;
class Rigidbody;

// A waypoint and what happens on arrival there.
class walkPoint : public Component {
    TROVANIX_COMPONENT(walkPoint)
public:
    enum WalkPointBehaviour : std::int32_t {
        Standing, RandomWalkRun, Walking, Walking_Carrying, Walking_Carrying_Big_Box, Walking_Silently, Running,
        Running_Scared, Jogging
    };
    enum WalkPointIdleBreak : std::int32_t {
        None, Random, Wave, Look_Around, Shake, Shoulder_Rubbing, Arm_Stretching, Arm_Gesture, Looking, Pointing,
        Search_Pockets
    };
    std::int32_t _walkPointBehaviourChangeTo = Walking;
    std::int32_t _walkPointidleBreak = None;
    float _walkPointWaitTime = 0;  // seconds
};

class HumanAnimatedBase : public Component {
    TROVANIX_COMPONENT(HumanAnimatedBase)
public:
    enum Behaviour : std::int32_t {
        Standing, Walking, Walking_Carrying, Walking_Carrying_Big_Box, Walking_Silently, Running, Running_Scared,
        Jogging
    };
    std::int32_t _behaviour = Walking;
    bool _canTransitToIdleAgain = true;
    bool _walking = false;
    std::vector<GameObject*> _waypoints;
    bool _loop = false;
    bool _pingpong = false;
    float _waitTimeAtEachPoint = 0;
    bool _canPlayIdleAgain = true;
    float _waitTimeAtEachPointCurrent = 0;
    std::int32_t _currentWaypoint = 0;
    GameObject* _BaseTransform = nullptr;  // the person's body; none: this object
    Rigidbody* _rb = nullptr;
    Animator* _animator = nullptr;
    bool _goingBack = false;
    GameObject* _carryObject = nullptr;
    GameObject* _carryBigObject = nullptr;
    bool _stopped = false;
    // A path that neither loops nor ping-pongs has been walked to its end: the walker stands at
    // its last waypoint.
    bool _pathEnded = false;

    static constexpr std::string_view kGaits[] = {"isWalking",   "isCarrying",      "isCarryingBigBox", "isWalkingSilently",
                                                  "isRunning",   "isRunningScared", "isJogging"};

    void ValidateConfiguration() const override;
    void Awake() override;
    void Update() override;
    // The gait the current waypoint names.
    void ContinueWalking();
    void WalkToCurrentPoint();
    void Deactivate() { _stopped = true; }
    bool stopped() const { return _stopped; }
    GameObject& body() const;

private:
    void stopGaits();
    void playIdle(std::int32_t idleBreak);
    void advance();
    void faceCurrentPoint();
    const walkPoint* pointAt(std::size_t index) const;
};

// Moves a person forward at the speed of the gait its animator plays: what the walking clips'
// own motion does. A gait set as a boolean plays while it is set; a gait fired as a trigger (a
// random walk or run) plays until the animator's parameters next change. A stopped walker on this
// object keeps its pose and moves no more. Speeds in metres per second.
class GaitRootMotion : public Component {
    TROVANIX_COMPONENT(GaitRootMotion)
public:
    Animator* _animator = nullptr;  // none: the one on this object or below
    float walkingSpeed = 1.3f;
    float carryingSpeed = 1.0f;
    float silentSpeed = 0.8f;
    float runningSpeed = 3.5f;
    float scaredSpeed = 4.5f;
    float joggingSpeed = 2.4f;

    void Awake() override;
    void Update() override;
    // The speed of the gait played now (0 while none is).
    float speed() const;

private:
    const HumanAnimatedBase* walker_ = nullptr;
    int triggeredGait_ = -1;  // index into HumanAnimatedBase::kGaits of a gait fired as a trigger
    std::uint64_t triggeredAtChange_ = 0;
};

}  // namespace trovanix
