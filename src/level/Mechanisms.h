#pragma once
// Level machinery: the weighing plate with its digit display, pressure plates and the hinged
// mechanisms they drive, the sliding warehouse door, conveyor belts and transmission rollers.

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class ConfigurableJoint;
class HingeJoint;
class Renderer;
class Rigidbody;
class paletaDolna;

// The digit display of a weighing plate: four digit meshes (thousands, hundreds, tens, units)
// whose texture strip is shifted to the digit; -1 shows the power-off screen.
class Scales : public Component {
    TROVANIX_COMPONENT(Scales)
public:
    static constexpr std::int32_t kPoweredOff = -1;
    std::vector<float> xOffset;       // 11 offsets: [0] a blank digit, [d + 1] the digit d
    std::vector<Renderer*> _digits;   // thousands, hundreds, tens, units
    std::int32_t _finalWeight = kPoweredOff;   // shown
    std::int32_t _finalWeightCurrent = kPoweredOff;  // requested
    GameObject* _powerOffScreen = nullptr;
    std::vector<Vector2> _initialCoordinates;
    std::vector<Vector2> _currentCoordinates;

    void ValidateConfiguration() const override;
    void Start() override;
    void Update() override;
    void SetCurrentWeight(std::int32_t weight) { _finalWeightCurrent = weight; }

private:
    void show(std::int32_t value);
};

// The weighing plate: keeps the vertical force of every body on it and shows the weight of the
// pallet that touches it on its display.
class WeightScales : public Component {
    TROVANIX_COMPONENT(WeightScales)
public:
    Scales* _scales = nullptr;

    struct Contact {
        Rigidbody* body;
        float force;     // newtons, upwards on the plate
        int colliders;   // touching colliders of that body
    };
    std::vector<Contact> contacts;

    void Awake() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;
    // The force recorded for a body; 0 for one not on the plate.
    float forceOf(const Rigidbody* body) const;

private:
    void record(const Collision& collision, bool begins);
};

class Mechanism;

// A pressure plate: held down (its local height below -0.05) for `_actionDelayBase` seconds it
// activates, released for as long it deactivates; an interrupted countdown carries over.
class PressurePlate : public Component {
    TROVANIX_COMPONENT(PressurePlate)
public:
    GameObject* _TriggerObject = nullptr;
    Mechanism* _Mechanism = nullptr;
    bool _isActivated = false;
    float _actionDelayBase = 1;
    float _actionDelayCurrent = 1;

    void Update() override;
    void Activate();
    void Deactivate();
    bool pressed() const;
};

// A hinged part (a barrier arm, a flap) swung by its hinge's spring between two angles.
class Mechanism : public Component {
    TROVANIX_COMPONENT(Mechanism)
public:
    bool _HingeJointControl = true;
    std::int32_t _minimumPosition = 0;
    std::int32_t _maximumPosition = 90;
    bool _activateAtStart = false;
    HingeJoint* _hinge = nullptr;

    void Start() override;
    void Activate();
    void Deactivate();
};

// The sliding warehouse door, driven along its joint's z by the joint's target position; or,
// with `_bd` set, a trigger in front of such a door that toggles it when the forklift drives in.
class BigDoor : public Component {
    TROVANIX_COMPONENT(BigDoor)
public:
    enum DoorState : std::int32_t { Closed = 0, Open = 1, Closing = 2, Opening = 3, Blocked = 4 };

    BigDoor* _bd = nullptr;
    bool ToggleDoorNow = false;
    std::int32_t _state = Closed;
    ConfigurableJoint* _doorJoint = nullptr;
    Renderer* _wing1 = nullptr;
    Renderer* _wing2 = nullptr;
    Renderer* _wing3 = nullptr;
    std::vector<GameObject*> _meshElementsToHide;
    bool _elementsHidden = false;
    float _targetOpenPosition = 0;
    float _targetClosePosition = 0;

    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void ToggleDoor();
    void OpenDoor();
    void CloseDoor();
    void ToggleDoorVisibility();

private:
    void wings(bool first, bool second);
    void drive(float target);
    float _closingFrom = 0;  // where a close started
};

// Marks a pallet that rides conveyors along their move points: the index of its next one.
class ConveyorHelper : public Component {
    TROVANIX_COMPONENT(ConveyorHelper)
public:
    std::int32_t _currentPoint = 0;
};

// A conveyor belt (a trigger volume along the belt): pulls the pallets on it towards its move
// points (its children, in order) and scrolls its belt texture.
class ConveyorBelt : public Component {
    TROVANIX_COMPONENT(ConveyorBelt)
public:
    float _Acceleration = 1;
    float _MaxSpeed = 1;
    float _RotateSpeed = 90;  // degrees per second
    bool _rotateObjects = false;
    float visualSpeedScalar = 1;
    std::vector<Renderer*> _beltRenderers;
    std::vector<GameObject*> _movePoints;
    float currentScroll = 0;
    // What is on the belt: each object once, with the number of its colliders inside.
    struct Entry {
        GameObject* object;
        int colliders;
    };
    std::vector<Entry> currentCollisions;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    // Where an object on the belt heads next (advancing its helper past points it has reached).
    Vector3 NextMovePoint(GameObject& object);

private:
    GameObject* riderOf(Collider& other) const;
};

// A transmission roller: pushes every pallet touching it with a fixed force while it is slow.
class TransmissionRoller : public Component {
    TROVANIX_COMPONENT(TransmissionRoller)
public:
    Vector3 forceToApply{};
    float maxSpeed = 1;
    struct Entry {
        paletaDolna* pallet;
        int colliders;
    };
    std::vector<Entry> currentCollisions;

    void Awake() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;
};

}  // namespace trovanix
