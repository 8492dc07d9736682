/*
 * Small level components driven by engine callbacks: contacts and timers come in, and the results
 * go to the level session, an animator, a camera or the component's own object. Where the kind of
 * object matters, the other side's tag filters the contact. Those that report to the session or
 * camera look it up in Start and again when it is needed, since it may come with a scene loaded
 * later. One-shot reactions clear or set their flag before acting, so further contacts do nothing.
 * The registration after each component binds field names to members, so their spelling has to
 * match the scene data.
 */
#include "level/Props.h"

#include "core/Tags.h"
#include "level/Collectibles.h"
#include "level/LevelSession.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"

namespace trovanix {

namespace {
// How far an obstacle must be pushed before it counts as hit (a brush with the forks does not).
constexpr float kDisplacedBeyond = 0.05f;
}  // namespace

// ---- TimePenaltyOnCollision -----------------------------------------------------------------

void TimePenaltyOnCollision::Start() {
    _uiManager = FindLevelSession(engine());
    // Kept in local space, so a parent that moves with the obstacle on it does not count as
    // displacement; only movement relative to the parent does.
    _initialPosition = transform().localPosition();
}

bool TimePenaltyOnCollision::Displaced() const {
    // Straight-line distance, not path length: an obstacle that rocks and settles back is not
    // displaced. Moves of 0.03 on two axes give about 0.042 and do not count, while 0.04 on both
    // gives about 0.057 and does.
    return Vector3::distance(transform().localPosition(), _initialPosition) > kDisplacedBeyond;
}

void TimePenaltyOnCollision::OnCollisionEnter(const Collision& collision) {
    if (collision.CompareTag(tags::WallColliders)) return;
    // A disabled component is not armed by new contacts, but one armed earlier can still count
    // through the check below.
    if (enabled() && !_active) _active = true;
    // The moment of contact counts as being in contact: a prop knocked away within its first
    // step of contact (and so never reporting a Stay) still counts.
    check(collision);
}

// Catches the slow push, where the contact begins with the obstacle in place and it passes the
// tolerance some steps later. Stay never arms: after a counted crash, a new Enter is needed first.
void TimePenaltyOnCollision::OnCollisionStay(const Collision& collision) {
    if (collision.CompareTag(tags::WallColliders)) return;
    check(collision);
}

// Shared by Enter and Stay; turns one arming into at most one counted crash, and leaves the
// obstacle armed while it is still within the tolerance.
void TimePenaltyOnCollision::check(const Collision&) {
    if (!_active || !Displaced()) return;
    // Disarmed before anything is called, so the Stay steps of the same contact cannot count
    // again. The start position is not renewed, so a kept obstacle lying away from it counts at
    // its next Enter without moving further.
    _active = false;
    ++crashes_;
    // Found again when the interface scene came after the level's start.
    if (!_uiManager) _uiManager = FindLevelSession(engine());
    // The crash is counted above even when no session is found; only the report is skipped.
    if (_uiManager) _uiManager->TimePenaltyOnCollision(&gameObject(), _penalty);
    if (_co) _co->CollectItem();
    // Comes last, so the session and the collectible are called while the obstacle is still
    // active.
    if (!_dontDestroyMe) gameObject().SetActive(false);
}

TROVANIX_REGISTER_COMPONENT(TimePenaltyOnCollision) {
    fields.add("_penalty", &TimePenaltyOnCollision::_penalty);
    fields.add("_co", &TimePenaltyOnCollision::_co);
    fields.add("_dontDestroyMe", &TimePenaltyOnCollision::_dontDestroyMe);
}

// ---- CrashPenaltyObject ---------------------------------------------------------------------

void CrashPenaltyObject::Activate() {
    // Refilled on each call, so a second crash while the marker is still up restarts the full
    // display time instead of adding to what is left.
    deactivateTime = baseDeactivateTime;
    gameObject().SetActive(true);
    // The two tweens have different types, so they are cast to their common base to share one
    // loop; either may be unset.
    for (Tween* t : {static_cast<Tween*>(_ta), static_cast<Tween*>(_tp)}) {
        if (!t) continue;
        t->ResetToBeginning();
        t->PlayForward();
    }
    if (_ps) {
        _ps->Stop();  // cleared, then played from the start
        _ps->Play();
    }
    _active = true;
}

void CrashPenaltyObject::Deactivate() {
    // Cleared together with hiding the object, so Update leaves the countdown alone until Activate
    // refills it.
    _active = false;
    gameObject().SetActive(false);
}

void CrashPenaltyObject::Update() {
    if (!_active) return;
    // Counted in frame time, so the marker may stay up to a frame longer than asked: from 1 second
    // with frames of 0.4, the remainder goes 0.6, 0.2, -0.2 and it hides on the third frame.
    deactivateTime -= engine().time().deltaTime();
    if (deactivateTime <= 0) Deactivate();
}

TROVANIX_REGISTER_COMPONENT(CrashPenaltyObject) {
    fields.add("_ta", &CrashPenaltyObject::_ta);
    fields.add("_tp", &CrashPenaltyObject::_tp);
    fields.add("_ps", &CrashPenaltyObject::_ps);
    fields.add("baseDeactivateTime", &CrashPenaltyObject::baseDeactivateTime);
}

// ---- DiscqualifyScript ----------------------------------------------------------------------

void DiscqualifyScript::Start() { _uiManager = FindLevelSession(engine()); }

void DiscqualifyScript::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(tags::FinishCollider) || _fired) return;
    // Set before the session is called, so further probe contacts, even ones during that call,
    // cannot fail the level twice.
    _fired = true;
    if (!_uiManager) _uiManager = FindLevelSession(engine());
    if (_uiManager) _uiManager->FailRodeoMode(gameObject());
}

TROVANIX_REGISTER_COMPONENT(DiscqualifyScript) {}

// ---- SecurityCheckBase ----------------------------------------------------------------------

void SecurityCheckBase::showOnly(GameObject* monitor) {
    // Switches all three monitors in one pass, so the previous one goes off without anyone
    // remembering which it was. When the wanted monitor is unset, the others still go dark and
    // none is shown.
    for (GameObject* m : {_monitorIdle, _monitorProcessing, _monitorError})
        if (m) m->SetActive(m == monitor);
}

void SecurityCheckBase::SetIdle() { showOnly(_monitorIdle); }
void SecurityCheckBase::SetProcessing() { showOnly(_monitorProcessing); }
void SecurityCheckBase::SetError() { showOnly(_monitorError); }

void SecurityCheckBase::OnTriggerEnter(Collider& other) {
    if (other.CompareTag(tags::Paleta)) SetProcessing();
}

// The touching flag is set here and not on entry, so it turns true with the first Stay report;
// entry only changes the monitor.
void SecurityCheckBase::OnTriggerStay(Collider& other) {
    if (other.CompareTag(tags::Paleta)) _isTouching = true;
}

void SecurityCheckBase::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(tags::Paleta)) return;
    _isTouching = false;
    SetIdle();
}

TROVANIX_REGISTER_COMPONENT(SecurityCheckBase) {
    fields.add("_monitorIdle", &SecurityCheckBase::_monitorIdle);
    fields.add("_monitorProcessing", &SecurityCheckBase::_monitorProcessing);
    fields.add("_monitorError", &SecurityCheckBase::_monitorError);
}

// ---- InOutManager ---------------------------------------------------------------------------

InsideOutsideView* InOutManager::findCamera() const {
    // When an object is assigned, the search stays on it: the first component that implements the
    // interface and is not marked destroyed, or null. There is no fallback to the scene-wide
    // search below. The interface is not a component class itself, hence the dynamic_cast.
    if (_cameraScript) {
        for (const auto& c : _cameraScript->components())
            if (auto* view = dynamic_cast<InsideOutsideView*>(c.get()); view && !c->destroyed()) return view;
        return nullptr;
    }
    return engine().FindObjectOfType<InsideOutsideView>();
}

void InOutManager::Start() { camera_ = findCamera(); }

void InOutManager::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(tags::Widlak)) return;
    // The camera may come with a scene loaded after this one started.
    if (!camera_) camera_ = findCamera();
    // Nothing is remembered about this entry; the next one searches again.
    if (!camera_) return;
    // With both flags set, inside wins; with neither set, the trigger does nothing.
    if (_InTrigger) camera_->PlayerIsInside();
    else if (_OutTrigger) camera_->PlayerIsOutside();
}

TROVANIX_REGISTER_COMPONENT(InOutManager) {
    fields.add("_cameraScript", &InOutManager::_cameraScript);
    fields.add("_InTrigger", &InOutManager::_InTrigger);
    fields.add("_OutTrigger", &InOutManager::_OutTrigger);
}

// ---- TruckBasic -----------------------------------------------------------------------------

void TruckAxle::describeFields(FieldTable<TruckAxle>& t) {
    t.add("leftWheel", &TruckAxle::leftWheel);
    t.add("rightWheel", &TruckAxle::rightWheel);
    t.add("leftWheelMesh", &TruckAxle::leftWheelMesh);
    t.add("rightWheelMesh", &TruckAxle::rightWheelMesh);
    t.add("motor", &TruckAxle::motor);
    t.add("steering", &TruckAxle::steering);
}

// Runs in the physics step, where the wheel poses change, and copies them one way only: the meshes
// never influence the wheels.
void TruckBasic::FixedUpdate() {
    for (const TruckAxle& axle : axleInfos) {
        const std::pair<WheelCollider*, GameObject*> wheels[] = {{axle.leftWheel, axle.leftWheelMesh},
                                                                 {axle.rightWheel, axle.rightWheelMesh}};
        for (const auto& [wheel, mesh] : wheels) {
            // A wheel without a mesh, or a mesh without a wheel, is skipped alone; the other side
            // of the axle still follows.
            if (!wheel || !mesh) continue;
            Vector3 position;
            Quaternion rotation;
            // Fills both variables by reference. The pose is in world space, so it is written as
            // world position and rotation, whatever the mesh is parented to.
            wheel->GetWorldPose(position, rotation);
            mesh->transform().setPositionAndRotation(position, rotation);
        }
    }
}

TROVANIX_REGISTER_COMPONENT(TruckBasic) {
    fields.add("axleInfos", &TruckBasic::axleInfos);
}

// ---- Small helpers --------------------------------------------------------------------------

void StopAnimatingOnCollision::OnCollisionEnter(const Collision& collision) {
    if (!_active || collision.CompareTag(tags::WallColliders)) return;
    // Disarmed for good by the first contact that passes the tag test; wall contacts return
    // earlier and leave it armed.
    _active = false;
    if (_animator) _animator->SetBool("stopped", true);
}

TROVANIX_REGISTER_COMPONENT(StopAnimatingOnCollision) {
    fields.add("_active", &StopAnimatingOnCollision::_active);
    fields.add("_animator", &StopAnimatingOnCollision::_animator);
}

void AnimationTrigger::OnTriggerEnter(Collider&) {
    if (!_active) return;
    // There is no tag test, so whatever enters first uses up the trigger, even when no animator is
    // set.
    _active = false;
    if (_animator && !_animationToPlay.empty()) _animator->SetTrigger(_animationToPlay);
}

TROVANIX_REGISTER_COMPONENT(AnimationTrigger) {
    fields.add("_animator", &AnimationTrigger::_animator);
    fields.add("_animationToPlay", &AnimationTrigger::_animationToPlay);
    fields.add("_active", &AnimationTrigger::_active);
}

void DestroyOverTime::Start() {
    // The timer's action only deactivates the object; nothing is destroyed, so pointers to it held
    // elsewhere stay valid.
    Invoke("DestroyMe", _time, [this] { gameObject().SetActive(false); });
}

TROVANIX_REGISTER_COMPONENT(DestroyOverTime) {
    fields.add("_time", &DestroyOverTime::_time);
}

void ChangeParentScript::Start() {
    if (_newParent) gameObject().setParent(_newParent);
}

TROVANIX_REGISTER_COMPONENT(ChangeParentScript) {
    fields.add("_newParent", &ChangeParentScript::_newParent);
}

// Copies once at start, so the shadow is already right before its first regular Update.
void ShadowScript::Start() { Update(); }

void ShadowScript::Update() {
    // SetText is called only when the strings differ, which spares the label a needless update on
    // every frame.
    if (_text && _myText && _myText->text != _text->text) _myText->SetText(_text->text);
}

TROVANIX_REGISTER_COMPONENT(ShadowScript) {
    fields.add("_text", &ShadowScript::_text);
    fields.add("_myText", &ShadowScript::_myText);
}

void FillTweener::Start() { _tweenTimeCurrent = _tweenTime; }

void FillTweener::Update() {
    _tweenTimeCurrent -= engine().time().deltaTime();
    // The timer is refilled to the full time and the overshoot is dropped, so each sweep can run
    // up to a frame long.
    if (_tweenTimeCurrent <= 0) {
        _tweenTimeCurrent = _tweenTime;
        // The target doubles as the direction flag. It is assigned exactly 0 or 1 here, so
        // comparing it with == is reliable.
        _currentFillTarget = _currentFillTarget == 0 ? 1.0f : 0.0f;
    }
    // With `_tweenTime` 2, the way down gives 1 at 2 seconds left, 0.5 at 1 and 0 at the end;
    // after the flip the timer is 2 again and the second formula starts at 1 - 1 = 0 and rises to
    // 1, so the fill does not jump.
    _currentFill = _currentFillTarget == 0 ? _tweenTimeCurrent * 0.5f : 1 - _tweenTimeCurrent * 0.5f;
    if (_sprite) _sprite->fillAmount = _currentFill;
}

TROVANIX_REGISTER_COMPONENT(FillTweener) {
    fields.add("_tweenTime", &FillTweener::_tweenTime);
    fields.add("_sprite", &FillTweener::_sprite);
    fields.add("_currentFill", &FillTweener::_currentFill);
}

void ForkliftTypeChooser::Awake() {
    // The choice goes by index, not by the first usable entry: if entry 0 is null, all the others
    // are still hidden and none is shown.
    for (std::size_t i = 0; i < _forkliftTypes.size(); ++i)
        if (_forkliftTypes[i]) _forkliftTypes[i]->SetActive(i == 0);
}

TROVANIX_REGISTER_COMPONENT(ForkliftTypeChooser) {
    fields.add("_forkliftTypes", &ForkliftTypeChooser::_forkliftTypes);
}

void rotationPalletsVideo::Update() {
    _timeOutCurrent -= engine().time().deltaTime();
    if (_timeOutCurrent > 0) return;
    // Refilled before the children are looked at, so an object without children looks again only
    // after another full interval.
    _timeOutCurrent = _timeOut;
    const auto& kids = gameObject().children();
    if (kids.empty()) return;
    // The index can be set from the scene and the number of children can change, so it is checked
    // before use: 5 with three children becomes 0.
    if (_current < 0 || static_cast<std::size_t>(_current) >= kids.size()) _current = 0;
    // All are hidden first, so children that were active in the scene do not stay visible beside
    // the chosen one.
    for (GameObject* child : kids) child->SetActive(false);
    kids[static_cast<std::size_t>(_current)]->SetActive(true);
    // Holds the child to show next, not the one showing now. With three children it runs 0, 1, 2,
    // 0.
    _current = static_cast<std::size_t>(_current) + 1 >= kids.size() ? 0 : _current + 1;
}

TROVANIX_REGISTER_COMPONENT(rotationPalletsVideo) {
    fields.add("_current", &rotationPalletsVideo::_current);
    fields.add("_timeOut", &rotationPalletsVideo::_timeOut);
    fields.add("_timeOutCurrent", &rotationPalletsVideo::_timeOutCurrent);
}

}  // namespace trovanix
