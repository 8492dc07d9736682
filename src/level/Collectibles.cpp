/*
 * Turns physical contact or movement of props in a level into reports to the LevelSession.
 * Collectibles, nutcrackers, the basketball and bowling pins each report their outcome once,
 * guarded by a flag that is set before the report goes out. The snowball instead reports its size
 * on every physics step in which it moves. Most look for the session in Start and again at the
 * time of the report, so a session that appears late is still found.
 */
#include "level/Collectibles.h"

#include "level/LevelManager.h"

#include "core/LevelIds.h"
#include "core/Tags.h"
#include "level/LevelManager.h"
#include "level/LevelSession.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {

constexpr int kSettingDifficulty = 6;
constexpr int kEasy = 2;
constexpr int kZen = 3;
// How far a pin must move from its starting place, in its parent's units, to count as knocked
// over.
constexpr float kKnockedBeyond = 0.05f;

bool winterLevel(Engine& engine) { return FirstNamePart(engine.activeSceneName()) == "winter"; }

// `kept` is the caller's own member, filled in place, so the search stops once a session has been
// found.
LevelSession* session(Engine& engine, LevelSession*& kept) {
    // The interface scene may come after the level's start: look again when none was found.
    if (!kept) kept = FindLevelSession(engine);
    return kept;
}

}  // namespace

// ---- CollectibleObject ----------------------------------------------------------------------

bool CollectibleObject::Collects(const GameObject& other) {
    // Nutcracker uses this test too, so a tag added here also cracks nutcrackers.
    return other.CompareTag(tags::Forks) || other.CompareTag(tags::Widlak) || other.CompareTag(tags::Paleta) ||
           other.CompareTag(tags::PhysicalObject);
}

void CollectibleObject::Start() {
    if (!_animator) _animator = gameObject().GetComponentInChildren<Animator>(true);
    _uiManager = FindLevelSession(engine());
    if (!gameObject().children().empty()) {
        // The looks are the children of the first child, and look 0 is taken to be the one
        // showing. With _childEnable 2, look 0 goes off and look 2 on; with 0 the same look goes
        // off and on again, so the order of the two calls matters. An index out of range leaves
        // the looks untouched.
        const auto& looks = gameObject().children().front()->children();
        if (_childEnable >= 0 && static_cast<std::size_t>(_childEnable) < looks.size()) {
            looks.front()->SetActive(false);
            looks[static_cast<std::size_t>(_childEnable)]->SetActive(true);
        }
    }
    PlayerDataManager* profile = PlayerDataManager::Instance(engine());
    // Without a profile there is no difficulty to go by, and the item stays on offer.
    if (!profile) return;
    const int difficulty = profile->GetPlayerSettings(kSettingDifficulty);
    if (_thisIsSafetyPoster) {
        // Found once per level; and not offered in Easy or Zen.
        if (profile->GetChallenge_4_Progress(profile->LevelId()) > 0 || difficulty == kEasy || difficulty == kZen)
            gameObject().SetActive(false);
    } else if (difficulty == kZen) {
        // Zen offers no letters, except where collecting them is the level's task.
        const LevelManager* lm = FindLevelManager(engine());
        // With no level manager the task cannot be confirmed, so the letter is hidden as well.
        if (!lm || !lm->_thisIsChallengesTrainingFork) gameObject().SetActive(false);
    }
}

void CollectibleObject::touched(const GameObject& other) {
    if (_collected || !Collects(other)) return;
    CollectItem();
}

void CollectibleObject::OnCollisionEnter(const Collision& collision) { touched(collision.gameObject()); }
void CollectibleObject::OnTriggerEnter(Collider& other) { touched(other.gameObject()); }

// Contacts are stopped by _collected in touched(), while this method tests handedOver_ alone, so a
// direct call still works on an item whose _collected was set beforehand.
void CollectibleObject::CollectItem() {
    // Collected once, whether touched or handed over by the obstacle that carried it.
    if (handedOver_) return;
    handedOver_ = true;
    _collected = true;
    if (LevelSession* s = session(engine(), _uiManager)) {
        if (_thisIsSafetyPoster) s->CompletePostersChallenge();
        else s->CollectLetters(_collectibleName);
    }
    if (_animator) _animator->SetBool("Collected", true);
    // Only box colliders are switched off. Contacts from colliders of other shapes still arrive
    // and end at _collected.
    for (Collider* c : gameObject().GetComponents<Collider>())
        if (dynamic_cast<BoxCollider*>(c)) c->setEnabled(false);
    if (_collectSound.valid())
        if (auto* source = gameObject().GetComponent<AudioSource>()) source->PlayOneShot(_collectSound);
    // The blue effect is for winter levels and falls back to the normal one when it is not set.
    GameObject* fx = winterLevel(engine()) && _CollectFXBlue ? _CollectFXBlue : _CollectFX;
    if (fx) {
        // The effect stays where it is when the collectible goes.
        fx->setParent(nullptr, true);
        fx->SetActive(true);
    }
    // The "Collected" animation ends by hiding the item; the animator here plays no clips, so the
    // item goes once that animation (and the collect sound) would have played.
    Invoke("DestroyItem", kCollectedSeconds, [this] { DestroyItem(); });
}

void CollectibleObject::DestroyItem() {
    // Drops the pending timed call when this is called directly before the delay is over.
    CancelInvoke("DestroyItem");
    gameObject().SetActive(false);
}

TROVANIX_REGISTER_COMPONENT(CollectibleObject) {
    fields.add("_collectibleName", &CollectibleObject::_collectibleName);
    fields.add("_childEnable", &CollectibleObject::_childEnable);
    fields.add("_CollectFX", &CollectibleObject::_CollectFX);
    fields.add("_CollectFXBlue", &CollectibleObject::_CollectFXBlue);
    fields.add("_collectSound", &CollectibleObject::_collectSound);
    fields.add("_animator", &CollectibleObject::_animator);
    fields.add("_thisIsSafetyPoster", &CollectibleObject::_thisIsSafetyPoster);
}

// ---- SnowBall -------------------------------------------------------------------------------

void SnowBall::Start() {
    if (!_rb) _rb = gameObject().GetComponent<Rigidbody>();
    // A scale of zero or less means none was given, so the x scale of the object is taken for all
    // three axes.
    if (_currentScale <= 0) _currentScale = transform().localScale().x;
    lastRot = transform().rotation();
    _ui = FindLevelSession(engine());
}

// Grows the ball as it rolls. At rest it returns early, with neither growth nor a report.
void SnowBall::FixedUpdate() {
    if (!_rb) return;
    const float speed = _rb->velocity.magnitude();
    if (speed == 0) return;
    // Growth per physics step is speed over divisor: at speed 5 the scale gains 0.01 on snow and
    // about 0.0033 elsewhere.
    const float divisor = _isOnSnow ? 500.0f : 1500.0f;
    const Quaternion rotation = transform().rotation();
    // Any change in the quaternion's y component since the last moving step counts as rolling; a
    // ball that slides without turning keeps its size.
    if (rotation.y != lastRot.y) _currentScale += speed / divisor;
    lastRot = rotation;
    transform().setLocalScale(Vector3(_currentScale, _currentScale, _currentScale));
    // In the sandbox the ball still grows, but no size is reported.
    if (_useInSandbox) return;
    if (!_ui) {
        _ui = FindLevelSession(engine());
        if (!_ui) {
            // Asked again every step; said once.
            if (!saidNoUi_) engine().log().info("No UI :(");
            saidNoUi_ = true;
            return;
        }
    }
    _ui->SetSnowballSize(_currentScale);
}

void SnowBall::OnTriggerEnter(Collider& other) { _isOnSnow = other.CompareTag(tags::Snow); }
// Repeating the test while inside turns the flag back on when the ball leaves one snow area but is
// still in another.
void SnowBall::OnTriggerStay(Collider& other) { _isOnSnow = other.CompareTag(tags::Snow); }
void SnowBall::OnTriggerExit(Collider& other) {
    if (other.CompareTag(tags::Snow)) _isOnSnow = false;
}

TROVANIX_REGISTER_COMPONENT(SnowBall) {
    fields.add("_rb", &SnowBall::_rb);
    fields.add("_currentScale", &SnowBall::_currentScale);
    fields.add("_useInSandbox", &SnowBall::_useInSandbox);
}

// ---- Nutcracker -----------------------------------------------------------------------------

void Nutcracker::touched(const GameObject& other) {
    // The flag lets one nutcracker count once, however many contacts follow.
    if (_cracked || !CollectibleObject::Collects(other)) return;
    _cracked = true;
    if (_animator) _animator->SetBool("Cracked", true);
    if (LevelSession* s = FindLevelSession(engine())) s->CompleteNutcrackersChallenge();
}

void Nutcracker::OnCollisionEnter(const Collision& collision) { touched(collision.gameObject()); }
void Nutcracker::OnTriggerEnter(Collider& other) { touched(other.gameObject()); }

TROVANIX_REGISTER_COMPONENT(Nutcracker) {
    fields.add("_animator", &Nutcracker::_animator);
}

// ---- Basketball -----------------------------------------------------------------------------

void Basketball::Start() {
    if (!_rb) _rb = gameObject().GetComponent<Rigidbody>();
    _uiManager = FindLevelSession(engine());
}

void Basketball::damp(float linear, float angular) {
    if (!_rb) return;
    _rb->drag = linear;
    _rb->angularDrag = angular;
}

// A wall or pallet contact ends the try as failed, while trash only slows the ball and may do so
// repeatedly. _stopped is shared with the finish trigger, so whichever comes first decides the
// outcome.
void Basketball::OnCollisionEnter(const Collision& collision) {
    if (_stopped) return;
    if (collision.CompareTag(tags::WallColliders) || collision.CompareTag(tags::Paleta)) {
        _stopped = true;
        damp(0.5f, 0.05f);
        if (LevelSession* s = session(engine(), _uiManager)) s->FailRodeoMode(gameObject());
    } else if (collision.CompareTag(tags::RodeoTrash)) {
        damp(1.0f, 0.05f);
    }
}

void Basketball::OnTriggerEnter(Collider& other) {
    if (_stopped || !other.CompareTag(tags::RodeoFinishTrigger)) return;
    LevelSession* s = session(engine(), _uiManager);
    if (s) s->RegisterPalletDelivery();
    _stopped = true;
    damp(1.0f, 0.05f);
    // The session is looked up again after the two seconds, as it may not have been there at the
    // finish.
    Invoke("AdBeforeSummary", 2.0, [this] {
        if (LevelSession* later = session(engine(), _uiManager)) later->AdBeforeSummary();
    });
}

TROVANIX_REGISTER_COMPONENT(Basketball) {
    fields.add("_rb", &Basketball::_rb);
}

// ---- BowlingPin -----------------------------------------------------------------------------

void BowlingPin::Start() {
    if (!_rb) _rb = gameObject().GetComponent<Rigidbody>();
    _uiManager = FindLevelSession(engine());
    // The local position is kept, so moving the pin's parent does not count as knocking the pin.
    _initialPosition = transform().localPosition();
}

void BowlingPin::Update() {
    if (_stopped) return;
    // Movement in any direction counts, but turning on the spot does not: 0.04 is ignored and 0.06
    // counts. Written as a negated "greater than", the test also ignores a distance that is not a
    // number.
    if (!(Vector3::distance(transform().localPosition(), _initialPosition) > kKnockedBeyond)) return;
    _stopped = true;
    // A knocked pin is counted through the same call as a delivery, and once only, even if it
    // returns to its place.
    if (LevelSession* s = session(engine(), _uiManager)) s->RegisterPalletDelivery();
}

TROVANIX_REGISTER_COMPONENT(BowlingPin) {
    fields.add("_rb", &BowlingPin::_rb);
}

}  // namespace trovanix
