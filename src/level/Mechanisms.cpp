/*
 * Runs the level's machines from physics callbacks and the engine's updates. A WeightScales hands
 * the weight of the pallet on it to a Scales, which repaints only when the requested value differs
 * from the shown one. A PressurePlate counts down a delay, then switches an object and a
 * Mechanism, which swings by its hinge's spring. BigDoor is a state machine that moves a joint
 * target and judges by the door's own position when a move is done. Belts and rollers list the
 * pallets touching them, with a collider count for each, and push them in the fixed step.
 */
#include "level/Mechanisms.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "core/Tags.h"
#include "level/Pallet.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

namespace {

constexpr int kDigits = 4;
constexpr std::size_t kOffsets = 11;  // blank, then 0..9

// The pallet body a body belongs to (the body itself, or one above it).
paletaDolna* palletBodyOf(const GameObject& object) { return object.GetComponentInParent<paletaDolna>(); }

// The cached body is filled in by the pallet's Start; the lookup serves a pallet that has none
// cached yet.
Rigidbody* rigidbodyOf(paletaDolna& pallet) {
    return pallet._PalletRb ? pallet._PalletRb : pallet.gameObject().GetComponent<Rigidbody>();
}

}  // namespace

// ---- Scales ---------------------------------------------------------------------------------

void Scales::ValidateConfiguration() const {
    // Fewer than four meshes are allowed: show fills them from the units end, so two meshes show
    // tens and units.
    if (_digits.size() > static_cast<std::size_t>(kDigits))
        throw std::runtime_error("_digits: at most 4 digit meshes (thousands, hundreds, tens, units), got " +
                                 std::to_string(_digits.size()));
    // show indexes this table with 0 to 10 without a check, so its size must be exact as soon as
    // there is a digit to draw.
    if (!_digits.empty() && xOffset.size() != kOffsets)
        throw std::runtime_error("xOffset: 11 offsets are needed (a blank digit, then the digits 0 to 9), got " +
                                 std::to_string(xOffset.size()));
}

void Scales::Start() {
    // One entry per mesh, null meshes included, because show indexes these arrays by mesh number.
    // The offsets must be read before the first show, which overwrites them on the meshes.
    _initialCoordinates.assign(_digits.size(), Vector2{});
    for (std::size_t i = 0; i < _digits.size(); ++i)
        if (_digits[i]) _initialCoordinates[i] = _digits[i]->textureOffset;
    _currentCoordinates = _initialCoordinates;
    // The request starts equal to the shown value, so a weight requested before Start is
    // discarded.
    _finalWeightCurrent = _finalWeight;
    show(_finalWeight);
}

void Scales::Update() {
    if (_finalWeightCurrent != _finalWeight) show(_finalWeightCurrent);
}

// Storing the value first is what stops Update from painting it again next frame.
void Scales::show(std::int32_t value) {
    _finalWeight = value;
    const bool off = value == kPoweredOff;
    if (_powerOffScreen) _powerOffScreen->SetActive(off);
    // The digit meshes keep their last offsets while the display is off; the next weight repaints
    // every one of them.
    if (off) return;
    // The units sit in the last digit mesh, the thousands in the first; a value of more than four
    // digits shows its last four. No text is built: the digits come from the number itself.
    // A minus sign is not a digit: it shows blank.
    auto rest = static_cast<std::uint32_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
    const int n = static_cast<int>(_digits.size());
    for (int p = 0; p < n; ++p) {
        // Works from the units upwards. With four meshes, 45 puts 5 in mesh 3 and 4 in mesh 2,
        // then nothing is left and meshes 1 and 0 go blank. The units are always drawn, so 0 shows
        // a single 0.
        const std::size_t mesh = static_cast<std::size_t>(n - 1 - p);
        // A position the number does not reach shows the blank digit (as does the sign).
        const bool reached = p == 0 || rest > 0;
        const std::size_t offset = reached ? static_cast<std::size_t>(rest % 10) + 1 : 0;
        if (reached) rest /= 10;
        // Counted from the initial offset, not the current one, so shifts do not add up from one
        // weight to the next.
        const Vector2 c{_initialCoordinates[mesh].x + xOffset[offset], _initialCoordinates[mesh].y};
        _currentCoordinates[mesh] = c;
        if (_digits[mesh]) _digits[mesh]->textureOffset = c;
    }
}

TROVANIX_REGISTER_COMPONENT(Scales) {
    fields.add("xOffset", &Scales::xOffset);
    fields.add("_digits", &Scales::_digits);
    fields.add("_finalWeight", &Scales::_finalWeight);
    fields.add("_powerOffScreen", &Scales::_powerOffScreen);
}

// ---- WeightScales ---------------------------------------------------------------------------

void WeightScales::Awake() { contacts.reserve(8); }

float WeightScales::forceOf(const Rigidbody* body) const {
    for (const Contact& c : contacts)
        if (c.body == body) return c.force;
    return 0;
}

// Enter and Stay both come through here and share one entry per body; only Enter raises the
// collider count, which OnCollisionExit lowers again.
void WeightScales::record(const Collision& collision, bool begins) {
    Rigidbody* body = collision.rigidbody;
    if (!body) return;
    auto it = std::find_if(contacts.begin(), contacts.end(), [body](const Contact& c) { return c.body == body; });
    if (it == contacts.end()) {
        contacts.push_back({body, 0, 0});
        // The push may have moved the array, so the iterator is taken anew.
        it = contacts.end() - 1;
    }
    if (begins) ++it->colliders;
    // The step's impulse over the step's time is the force; a step of no time measures nothing
    // (the last force stays).
    const float dt = engine().time().fixedDeltaTime();
    // For example, a vertical impulse of 9.81 in a step of 0.02 s is 490.5 N. The sign is dropped,
    // so the direction in which the impulse is reported does not matter.
    if (dt > 0) it->force = std::fabs(collision.impulse.y) / dt;
    if (!_scales) return;
    // The display gets the pallet's configured weight, not the measured force. A body without a
    // paletaDolna on its own object leaves the display as it is.
    if (paletaDolna* pallet = body->gameObject().GetComponent<paletaDolna>())
        if (pallet->_pb) _scales->SetCurrentWeight(pallet->_pb->_weight);
}

void WeightScales::OnCollisionEnter(const Collision& collision) { record(collision, true); }
void WeightScales::OnCollisionStay(const Collision& collision) { record(collision, false); }

void WeightScales::OnCollisionExit(const Collision& collision) {
    Rigidbody* body = collision.rigidbody;
    if (!body) return;
    auto it = std::find_if(contacts.begin(), contacts.end(), [body](const Contact& c) { return c.body == body; });
    // The entry lives until the body's last collider leaves. An entry first made by a Stay has a
    // count of 0, so its first exit takes it below 0 and removes it too.
    if (it != contacts.end() && --it->colliders <= 0) contacts.erase(it);
    // Any body leaving sets the display to 0; a pallet still on the plate puts its weight back
    // with its next Stay.
    if (_scales) _scales->SetCurrentWeight(0);
}

TROVANIX_REGISTER_COMPONENT(WeightScales) {
    fields.add("_scales", &WeightScales::_scales);
}

// ---- PressurePlate and Mechanism ------------------------------------------------------------

bool PressurePlate::pressed() const { return transform().localPosition().y < -0.05f; }

void PressurePlate::Update() {
    // Only a change of state runs the countdown: pressing an active plate or releasing an
    // inactive one leaves it where it is.
    if (_isActivated == pressed()) return;
    // With a delay of 1 s, a press of 0.4 s that is then let go leaves 0.6 s, and the next press
    // needs only that much.
    _actionDelayCurrent -= engine().time().deltaTime();
    if (_actionDelayCurrent > 0) return;
    // Refilled before the switch, so the opposite change waits a full delay.
    _actionDelayCurrent = _actionDelayBase;
    if (_isActivated) Deactivate();
    else Activate();
}

// Does not look at the plate itself: if called while the plate is up, Update sees the mismatch and
// deactivates it again once the countdown has run.
void PressurePlate::Activate() {
    _isActivated = true;
    if (_TriggerObject) _TriggerObject->SetActive(true);
    if (_Mechanism) _Mechanism->Activate();
}

void PressurePlate::Deactivate() {
    _isActivated = false;
    if (_TriggerObject) _TriggerObject->SetActive(false);
    if (_Mechanism) _Mechanism->Deactivate();
}

TROVANIX_REGISTER_COMPONENT(PressurePlate) {
    fields.add("_TriggerObject", &PressurePlate::_TriggerObject);
    fields.add("_Mechanism", &PressurePlate::_Mechanism);
    fields.add("_isActivated", &PressurePlate::_isActivated);
    fields.add("_actionDelayBase", &PressurePlate::_actionDelayBase);
    fields.add("_actionDelayCurrent", &PressurePlate::_actionDelayCurrent);
}

void Mechanism::Start() {
    // The hinge must be found before the activation below, which does nothing without one. A hinge
    // that is already assigned is kept.
    if (_HingeJointControl && !_hinge) _hinge = gameObject().GetComponent<HingeJoint>();
    if (_activateAtStart) Activate();
}

void Mechanism::Activate() {
    // Only the spring's target changes here; the part swings there over the following physics
    // steps.
    if (_hinge) _hinge->spring.targetPosition = static_cast<float>(_maximumPosition);
}

void Mechanism::Deactivate() {
    if (_hinge) _hinge->spring.targetPosition = static_cast<float>(_minimumPosition);
}

TROVANIX_REGISTER_COMPONENT(Mechanism) {
    fields.add("_HingeJointControl", &Mechanism::_HingeJointControl);
    fields.add("_minimumPosition", &Mechanism::_minimumPosition);
    fields.add("_maximumPosition", &Mechanism::_maximumPosition);
    fields.add("_activateAtStart", &Mechanism::_activateAtStart);
    fields.add("_hinge", &Mechanism::_hinge);
}

// ---- BigDoor --------------------------------------------------------------------------------

namespace {
// The door's travel in its local units (they fit the door's geometry).
constexpr float kOpenTargetLimit = -3.3f;
// The joint target and the door's z run in opposite directions: target = 3.54 - z. Target 0 is
// thus the closed door, and the limit of -3.3 stands for z 6.84, a little past the 6.7 that ends
// an opening. Closing likewise ends at 3.6, just short of 3.54.
constexpr float kClosedAt = 3.54f;
constexpr float kCloseDoneBelow = 3.6f;
constexpr float kWing1Until = 4.9f;
constexpr float kWing2Until = 6.0f;
constexpr float kOpenDoneAbove = 6.7f;
}  // namespace

void BigDoor::OnTriggerEnter(Collider& other) {
    // Only a proxy reacts to its trigger; the door it points to does the moving.
    if (!_bd) return;
    if (other.CompareTag(tags::Widlak) || other.CompareTag(tags::Forks)) _bd->ToggleDoor();
}

// A request during a move is dropped, not queued. Several tagged colliders may enter the trigger
// in turn, and those arriving while the door moves must not turn it round.
void BigDoor::ToggleDoor() {
    switch (_state) {
        case Closed:
        case Blocked: _state = Opening; break;
        case Open: CloseDoor(); break;
        default: break;  // already moving: it finishes what it does
    }
}

void BigDoor::OpenDoor() { _state = Opening; }

void BigDoor::CloseDoor() {
    _closingFrom = transform().localPosition().z;
    _state = Closing;
}

void BigDoor::wings(bool first, bool second) {
    if (_wing1) _wing1->setEnabled(first);
    if (_wing2) _wing2->setEnabled(second);
}

void BigDoor::drive(float target) {
    if (_doorJoint) _doorJoint->targetPosition = Vector3(0, 0, target);
}

void BigDoor::ToggleDoorVisibility() {
    _elementsHidden = !_elementsHidden;
    // The third wing is switched only here; the other two also follow the door's position through
    // wings.
    for (Renderer* r : {_wing1, _wing2, _wing3})
        if (r) r->setEnabled(!_elementsHidden);
    for (GameObject* o : _meshElementsToHide)
        if (o) o->SetActive(!_elementsHidden);
}

void BigDoor::Update() {
    if (_bd) return;  // a trigger proxy does nothing else
    if (ToggleDoorNow) {
        // Cleared before use, so one request toggles the door once.
        ToggleDoorNow = false;
        ToggleDoor();
    }
    const float dt = engine().time().deltaTime();
    const float z = transform().localPosition().z;
    switch (_state) {
        case Opening:
            // The target moves one unit a second, so a full run from 0 to -3.3 takes 3.3 s.
            _targetOpenPosition = std::max(_targetOpenPosition - dt, kOpenTargetLimit);
            drive(_targetOpenPosition);
            // Each wing is drawn until the door has passed its limit: at z 5.2 the first is gone
            // and the second still shows; beyond 6.0 both are gone.
            wings(z <= kWing1Until, z <= kWing2Until);
            // Tested on the door, not on the target: a door that is held back stays in Opening
            // until it really gets there.
            if (z > kOpenDoneAbove) {
                _state = Open;
                // The next close starts from where the door stands: at z 6.74 the target begins at
                // -3.2, so the joint is not given a sudden jump.
                _targetClosePosition = kClosedAt - z;
            }
            break;
        case Closed:
        case Open:
            // Without this test a resting door would switch hidden wings back on in the next
            // frame.
            if (!_elementsHidden) wings(z <= kWing1Until, z <= kWing2Until);
            break;
        case Closing:
            _targetClosePosition = std::min(_targetClosePosition + dt, 0.0f);
            drive(_targetClosePosition);
            wings(z < kWing1Until, z < kWing2Until);
            if (z < kCloseDoneBelow) {
                _state = Closed;
                // The same conversion for the next opening: a door that ends at z 3.59 starts it
                // from -0.05.
                _targetOpenPosition = kClosedAt - z;
            }
            break;
        default: break;
    }
}

TROVANIX_REGISTER_COMPONENT(BigDoor) {
    fields.add("_bd", &BigDoor::_bd);
    fields.add("ToggleDoorNow", &BigDoor::ToggleDoorNow);
    fields.add("_state", &BigDoor::_state);
    fields.add("_doorJoint", &BigDoor::_doorJoint);
    fields.add("_wing1", &BigDoor::_wing1);
    fields.add("_wing2", &BigDoor::_wing2);
    fields.add("_wing3", &BigDoor::_wing3);
    fields.add("_meshElementsToHide", &BigDoor::_meshElementsToHide);
    fields.add("_elementsHidden", &BigDoor::_elementsHidden);
    fields.add("_targetOpenPosition", &BigDoor::_targetOpenPosition);
    fields.add("_targetClosePosition", &BigDoor::_targetClosePosition);
}

// ---- Conveyors ------------------------------------------------------------------------------

TROVANIX_REGISTER_COMPONENT(ConveyorHelper) {
    fields.add("_currentPoint", &ConveyorHelper::_currentPoint);
}

void ConveyorBelt::Start() {
    currentCollisions.reserve(8);
    // The order of the children is the route. Points added to the belt after Start are not picked
    // up.
    _movePoints.assign(gameObject().children().begin(), gameObject().children().end());
}

// Enter and Exit must resolve a collider to the same object, or the collider counts would not
// balance.
GameObject* ConveyorBelt::riderOf(Collider& other) const {
    GameObject& object = other.gameObject();
    if (object.GetComponent<paletaDolna>()) return &object;
    // A collider of a pallet's body: the body (the collider's parent) rides.
    if (object.parent() && object.parent()->GetComponentInParent<paletaDolna>()) return object.parent();
    return nullptr;
}

void ConveyorBelt::OnTriggerEnter(Collider& other) {
    GameObject* rider = riderOf(other);
    if (!rider) return;
    for (Entry& e : currentCollisions)
        if (e.object == rider) {
            ++e.colliders;
            return;
        }
    currentCollisions.push_back({rider, 1});
}

void ConveyorBelt::OnTriggerExit(Collider& other) {
    GameObject* rider = riderOf(other);
    // A collider that belongs to no pallet gives a null rider, which matches no entry because
    // Enter stores none.
    auto it = std::find_if(currentCollisions.begin(), currentCollisions.end(),
                           [rider](const Entry& e) { return e.object == rider; });
    if (it != currentCollisions.end() && --it->colliders <= 0) currentCollisions.erase(it);
}

void ConveyorBelt::Update() {
    currentScroll += engine().time().deltaTime() * _MaxSpeed * visualSpeedScalar;
    for (Renderer* r : _beltRenderers)
        if (r) r->textureOffset = Vector2(0, currentScroll);
}

Vector3 ConveyorBelt::NextMovePoint(GameObject& object) {
    const auto pointAt = [this](std::size_t i) { return _movePoints[i]->transform().position(); };
    ConveyorHelper* helper = object.GetComponentInParent<ConveyorHelper>();
    // A pallet without a helper has nowhere to keep its progress, so it is drawn to the first
    // point throughout.
    if (!helper) return pointAt(0);
    // Needs at least one point, or the subtraction wraps round; FixedUpdate returns early on an
    // empty route.
    const std::size_t last = _movePoints.size() - 1;
    const auto current = [&] {
        // The stored index can run past the end once the last point is reached, so it is clamped
        // at each use and the pallet keeps heading for that point.
        return std::min(static_cast<std::size_t>(std::max(helper->_currentPoint, 0)), last);
    };
    const Vector3 at = object.transform().position();
    // Past the points it has reached, at most one check per point.
    for (std::size_t i = 0; i < _movePoints.size(); ++i) {
        // The distance is squared, so a point counts as reached within about 0.77 units: 0.7 away
        // gives 0.49 and moves on, 0.8 gives 0.64 and does not.
        if ((pointAt(current()) - at).sqrMagnitude() >= 0.6f) break;
        ++helper->_currentPoint;
    }
    return pointAt(current());
}

void ConveyorBelt::FixedUpdate() {
    if (_movePoints.empty()) return;
    const float dt = engine().time().deltaTime();
    for (const Entry& e : currentCollisions) {
        paletaDolna* pallet = e.object->GetComponent<paletaDolna>();
        if (!pallet) pallet = e.object->GetComponentInParent<paletaDolna>();
        Rigidbody* rb = pallet ? rigidbodyOf(*pallet) : nullptr;
        // The squared speed is compared with _MaxSpeed as it stands, so a setting of 4 ends the
        // pull at a speed of 2. A pallet that is too fast is not turned either.
        if (!rb || !(rb->velocity.sqrMagnitude() < _MaxSpeed)) continue;
        Transform& t = e.object->transform();
        // The pull grows with the distance: 2 units from the point, an _Acceleration of 1.5 gives
        // 3 units per second squared.
        const Vector3 target = NextMovePoint(*e.object);
        // An acceleration, whatever the pallet weighs.
        rb->AddForce((target - t.position()) * (_Acceleration * rb->mass));
        if (!_rotateObjects) continue;
        Vector3 towards = target - t.position();
        // Height is left out so that the pallet turns level and does not tip towards a higher or
        // lower point.
        towards.y = 0;
        // Right above or below the point there is no heading to normalise.
        if (towards.sqrMagnitude() < 1e-8f) continue;
        const Quaternion want = Quaternion::lookRotation(towards.normalized());
        const float angle = Quaternion::angle(t.rotation(), want);
        // At 90 degrees per second a step of 0.02 s allows 1.8 degrees; with 45 to go, the slerp
        // fraction is 0.04.
        const float step = _RotateSpeed * dt;
        // Within one step of the heading it is set exactly, which prevents overshoot and keeps the
        // division below away from an angle of 0.
        if (angle < 1e-3f || angle <= step) t.setRotation(want);
        else t.setRotation(Quaternion::slerp(t.rotation(), want, step / angle));
    }
}

TROVANIX_REGISTER_COMPONENT(ConveyorBelt) {
    fields.add("_Acceleration", &ConveyorBelt::_Acceleration);
    fields.add("_MaxSpeed", &ConveyorBelt::_MaxSpeed);
    fields.add("_RotateSpeed", &ConveyorBelt::_RotateSpeed);
    fields.add("_rotateObjects", &ConveyorBelt::_rotateObjects);
    fields.add("visualSpeedScalar", &ConveyorBelt::visualSpeedScalar);
    fields.add("_beltRenderers", &ConveyorBelt::_beltRenderers);
}

void TransmissionRoller::Awake() { currentCollisions.reserve(8); }

void TransmissionRoller::OnCollisionEnter(const Collision& collision) {
    paletaDolna* pallet = palletBodyOf(collision.gameObject());
    if (!pallet) return;
    // One entry per pallet however many of its colliders touch, so FixedUpdate pushes it once a
    // step.
    for (Entry& e : currentCollisions)
        if (e.pallet == pallet) {
            ++e.colliders;
            return;
        }
    currentCollisions.push_back({pallet, 1});
}

void TransmissionRoller::OnCollisionExit(const Collision& collision) {
    paletaDolna* pallet = palletBodyOf(collision.gameObject());
    auto it = std::find_if(currentCollisions.begin(), currentCollisions.end(),
                           [pallet](const Entry& e) { return e.pallet == pallet; });
    if (it != currentCollisions.end() && --it->colliders <= 0) currentCollisions.erase(it);
}

void TransmissionRoller::FixedUpdate() {
    for (const Entry& e : currentCollisions) {
        Rigidbody* rb = rigidbodyOf(*e.pallet);
        // The force is not scaled by mass, so a heavy pallet gains speed more slowly than on a
        // belt. The limit is again compared with the squared speed: 2.25 stands for 1.5.
        if (rb && rb->velocity.sqrMagnitude() < maxSpeed) rb->AddForce(forceToApply);
    }
}

TROVANIX_REGISTER_COMPONENT(TransmissionRoller) {
    fields.add("forceToApply", &TransmissionRoller::forceToApply);
    fields.add("maxSpeed", &TransmissionRoller::maxSpeed);
}

}  // namespace trovanix
