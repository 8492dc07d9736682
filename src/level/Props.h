#pragma once
// Props and hazards placed in levels: crashable obstacles and the head-up display's crash marker,
// disqualification zones, the security gate, the camera's inside/outside triggers, the decorative
// truck and a few small helpers. The weighing plate, pressure plates, doors and conveyors are
// level/Mechanisms.h. Contacts are recognised by the other side's tag (core/Tags.h).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace trovanix {

class Animator;
class CollectibleObject;
class Label;
class LevelSession;
class ParticleSystem;
class Sprite;
class TweenAlpha;
class TweenPosition;
class WheelCollider;

// A crashable obstacle (a cone, a crate): knocked out of place by anything but the floor and the
// walls, it counts one crash with the session, hands over the collectible it carries and vanishes
// (or, kept with `_dontDestroyMe`, counts again at its next contact).
class TimePenaltyOnCollision : public Component {
    TROVANIX_COMPONENT(TimePenaltyOnCollision)
public:
    float _penalty = 0;                  // reported with the crash
    CollectibleObject* _co = nullptr;    // collected when the obstacle counts a crash
    bool _dontDestroyMe = false;
    bool _active = false;                // armed by a contact
    LevelSession* _uiManager = nullptr;
    Vector3 _initialPosition{};          // local position at start

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;

    // Farther than the tolerance from where it stood at start.
    bool Displaced() const;
    int crashesCounted() const { return crashes_; }

private:
    void check(const Collision& collision);
    int crashes_ = 0;
};

// The crash marker of the head-up display: shown over a crash for `baseDeactivateTime` seconds
// with its tweens and particles replayed.
class CrashPenaltyObject : public Component {
    TROVANIX_COMPONENT(CrashPenaltyObject)
public:
    TweenAlpha* _ta = nullptr;
    TweenPosition* _tp = nullptr;
    ParticleSystem* _ps = nullptr;
    float baseDeactivateTime = 1;
    float deactivateTime = 0;
    bool _active = false;

    void Update() override;
    void Activate();
    void Deactivate();
};

// A disqualification zone (a trigger volume): the forklift's finish probe entering it fails a
// rodeo level, once.
class DiscqualifyScript : public Component {
    TROVANIX_COMPONENT(DiscqualifyScript)
public:
    LevelSession* _uiManager = nullptr;
    bool _fired = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

// A security gate: its monitors show idle, processing (a pallet inside) or an error.
class SecurityCheckBase : public Component {
    TROVANIX_COMPONENT(SecurityCheckBase)
public:
    GameObject* _monitorIdle = nullptr;
    GameObject* _monitorProcessing = nullptr;
    GameObject* _monitorError = nullptr;
    bool _isTouching = false;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void SetIdle();
    void SetProcessing();
    void SetError();

private:
    void showOnly(GameObject* monitor);
};

// What a camera trigger tells the camera: the forklift drove inside (a hall, under a roof) or
// back outside. The orbit camera implements it.
class InsideOutsideView {
public:
    virtual ~InsideOutsideView() = default;
    virtual void PlayerIsInside() = 0;
    virtual void PlayerIsOutside() = 0;
};

// A camera trigger: the forklift's body entering an in-trigger tells the camera it is inside, an
// out-trigger that it is outside.
class InOutManager : public Component {
    TROVANIX_COMPONENT(InOutManager)
public:
    GameObject* _cameraScript = nullptr;  // the object of the camera; none: the one in the scenes
    bool _InTrigger = false;
    bool _OutTrigger = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    InsideOutsideView* camera() const { return camera_; }

private:
    InsideOutsideView* findCamera() const;
    InsideOutsideView* camera_ = nullptr;
};

// One axle of a decorative vehicle: its two wheels and the meshes drawn for them (the fields of
// the forklift's axle records; a truck reads only these).
struct TruckAxle {
    WheelCollider* leftWheel = nullptr;
    WheelCollider* rightWheel = nullptr;
    GameObject* leftWheelMesh = nullptr;
    GameObject* rightWheelMesh = nullptr;
    bool motor = false;
    bool steering = false;
    static void describeFields(FieldTable<TruckAxle>& t);
};

// A decorative vehicle: its wheel meshes follow its wheels every physics step.
class TruckBasic : public Component {
    TROVANIX_COMPONENT(TruckBasic)
public:
    std::vector<TruckAxle> axleInfos;

    void FixedUpdate() override;
};

// ---- Small helpers --------------------------------------------------------------------------

// Sets the animation flag "stopped" at the first contact with anything but the floor and walls.
class StopAnimatingOnCollision : public Component {
    TROVANIX_COMPONENT(StopAnimatingOnCollision)
public:
    bool _active = true;
    Animator* _animator = nullptr;

    void OnCollisionEnter(const Collision& collision) override;
};

// Fires an animation trigger at the first trigger entry of anything.
class AnimationTrigger : public Component {
    TROVANIX_COMPONENT(AnimationTrigger)
public:
    Animator* _animator = nullptr;
    std::string _animationToPlay;
    bool _active = true;

    void OnTriggerEnter(Collider& other) override;
};

// Hides its object `_time` seconds after start.
class DestroyOverTime : public Component {
    TROVANIX_COMPONENT(DestroyOverTime)
public:
    float _time = 1;

    void Start() override;
};

// Moves its object under another parent at start.
class ChangeParentScript : public Component {
    TROVANIX_COMPONENT(ChangeParentScript)
public:
    GameObject* _newParent = nullptr;

    void Start() override;
};

// A text shadow: `_myText` shows what `_text` shows.
class ShadowScript : public Component {
    TROVANIX_COMPONENT(ShadowScript)
public:
    Label* _text = nullptr;
    Label* _myText = nullptr;

    void Start() override;
    void Update() override;
};

// A sprite's fill running down and up again over `_tweenTime` seconds each way.
class FillTweener : public Component {
    TROVANIX_COMPONENT(FillTweener)
public:
    float _tweenTime = 2;
    float _tweenTimeCurrent = 2;
    Sprite* _sprite = nullptr;
    float _currentFillTarget = 0;
    float _currentFill = 1;

    void Start() override;
    void Update() override;
};

// Shows the first of the forklift types when created (the menu and levels show one model).
class ForkliftTypeChooser : public Component {
    TROVANIX_COMPONENT(ForkliftTypeChooser)
public:
    std::vector<GameObject*> _forkliftTypes;

    void Awake() override;
};

// Shows its children one after another, `_timeOut` seconds each.
class rotationPalletsVideo : public Component {
    TROVANIX_COMPONENT(rotationPalletsVideo)
public:
    std::int32_t _current = 0;
    float _timeOut = 1;
    float _timeOutCurrent = 1;

    void Update() override;
};

}  // namespace trovanix
