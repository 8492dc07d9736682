/*
 * Turns a pallet's contacts into pickup and drop calls on the level controller, and blinks a
 * delivered pallet away. In paletaDolna, OnCollisionEnter arms the pallet and lists what it
 * touches, OnCollisionStay works out _touching from that list and times the drop, and Update times
 * the pickup once the height has changed. Both timings share one countdown, so whichever ends must
 * refill it for the other. palletBase holds the controllers looked up in Start and runs the hiding
 * as coroutines.
 */
#include "level/Pallet.h"

#include <algorithm>
#include <cmath>

#include "core/Tags.h"
#include "level/LevelController.h"
#include "level/LevelManager.h"
#include "level/LevelSession.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/time/Scheduler.h"

namespace trovanix {

namespace {
constexpr double kBlinkStep = 0.2;
constexpr int kBlinks = 8;
constexpr float kLiftTolerance = 0.005f;

// Leaves out the object's own renderer, which Start keeps separately in _renderer;
// setRenderersEnabled needs both.
void collectRenderers(const GameObject& object, std::vector<Renderer*>& out) {
    for (GameObject* child : object.children()) {
        if (auto* r = child->GetComponent<Renderer>()) out.push_back(r);
        collectRenderers(*child, out);
    }
}
}  // namespace

// ---- palletBase -----------------------------------------------------------------------------

void palletBase::Awake() {
    // Carried pallets move fast relative to the forks: smooth and sweep every body of the pallet.
    for (Rigidbody* body : gameObject().GetComponentsInChildren<Rigidbody>(true)) {
        body->interpolation = RigidbodyInterpolation::Interpolate;
        body->collisionDetectionMode = CollisionDetectionMode::Continuous;
    }
}

void palletBase::findControllers() {
    _lm = FindLevelManager(engine());
    _rlm = FindRodeoLevelController(engine());
}

void palletBase::Start() {
    findControllers();
    _renderer = gameObject().GetComponent<Renderer>();
    listOfChildren.clear();
    collectRenderers(gameObject(), listOfChildren);
}

// The level manager comes before the rodeo controller. With neither found the result is null, so
// callers test it.
LevelController* palletBase::levelController() const {
    if (_lm) return _lm;
    return _rlm;
}

GameObject* palletBase::anchor(std::size_t index) const {
    const auto& kids = gameObject().children();
    return index < kids.size() ? kids[index] : nullptr;
}

void palletBase::setRenderersEnabled(bool value) {
    if (_renderer) _renderer->setEnabled(value);
    // The list dates from Start, and a child's renderer may have been destroyed since.
    for (Renderer* r : listOfChildren)
        if (r && !r->destroyed()) r->setEnabled(value);
}

bool palletBase::IsBlinking() const { return blink_ && engine().routines().running(blink_); }

void palletBase::DeliverMe() {
    // Two blinks at once would fight over the renderers and report the delivery twice.
    if (IsBlinking()) StopCoroutine(blink_);
    blink_ = StartCoroutine(BlinkAndDisappear());
}

void palletBase::StopDeliveringMe() {
    if (blink_) StopCoroutine(blink_);
    blink_ = {};
    if (LevelController* controller = levelController()) controller->UnmarkDeliveryLocationAsDeliveredReversed();
    // The blink may have been stopped in a dark phase, or may have finished and deactivated the
    // pallet, so both are undone.
    setRenderersEnabled(true);
    gameObject().SetActive(true);
}

void palletBase::CollectMe() { StartCoroutine(BlinkAndDisappearLootbox()); }

Routine palletBase::BlinkAndDisappear() {
    co_await Wait::seconds(kBlinkStep);
    for (int i = 0; i < kBlinks; ++i) {
        setRenderersEnabled(false);
        co_await Wait::seconds(kBlinkStep);
        setRenderersEnabled(true);
        // The last flash is not followed by a wait. The whole run takes 0.2 s plus 8 dark and 7
        // lit steps, 3.2 s in all, and ends with the renderers on, ready for a later reactivation.
        if (i < kBlinks - 1) co_await Wait::seconds(kBlinkStep);
    }
    LevelController* controller = levelController();
    if (controller) {
        controller->UnmarkDeliveryLocationAsDeliveredReversed();
        controller->ShowFinishLocationReversed();
        if (LevelSession* session = FindLevelSession(engine()))
            if (GameObject* hangAt = anchor(0)) session->ShowTickAfterPalletDelivered(*hangAt);
    }
    gameObject().SetActive(false);
    co_await Wait::nextFrame();
}

Routine palletBase::BlinkAndDisappearLootbox() {
    // A loot box vanishes at once, without blinking. Only a level with a level manager records it
    // and opens the panel.
    gameObject().SetActive(false);
    if (_lm) {
        _lm->CollectLootboxOnThisLevel();
        if (LevelSession* session = FindLevelSession(engine())) session->ShowBoxCollectPanel();
    }
    co_await Wait::nextFrame();
}

TROVANIX_REGISTER_COMPONENT(palletBase) {
    fields.add("_weight", &palletBase::_weight);
}

// ---- paletaDolna ----------------------------------------------------------------------------

float paletaDolna::localHeight() const { return transform().localPosition().y; }

void paletaDolna::Start() {
    currentCollisions.reserve(16);  // what it touches while carried: no allocation on a new contact
    _delayBeforeActionCurrent = _delayBeforeAction;
    _PalletRb = gameObject().GetComponent<Rigidbody>();
    // The height that Update measures a lift against.
    _baseYposition = localHeight();
    if (!_pb && gameObject().parent()) _pb = gameObject().parent()->GetComponent<palletBase>();
    _uiManager = FindLevelSession(engine());
}

bool paletaDolna::inSurvivalLevel() const {
    LevelManager* lm = _pb ? _pb->_lm : nullptr;
    // True also means that _uiManager is set, which OnCollisionEnter relies on when it calls it
    // without a test.
    return _uiManager && lm && lm->_survivalMode;
}

void paletaDolna::OnCollisionEnter(const Collision& collision) {
    GameObject& other = collision.gameObject();
    if (!_activated) {
        if (other.CompareTag(tags::Widlak) || other.CompareTag(tags::Forks)) {
            _activated = true;
            // Touched by the forklift before it reached the floor: the level is failed and the
            // contact is not listed.
            if (_thisIsSurvivalPallet && !_landedOnGround) {
                if (_uiManager) _uiManager->FailSurvivalMode(gameObject());
                return;
            }
        }
        // A falling pallet is armed by the floor; one that lands on another pallet fails the level.
        if (_thisIsSurvivalPallet && inSurvivalLevel()) {
            if (other.CompareTag(tags::WallColliders)) {
                _activated = true;
                _uiManager->PlayPalletDropFX(gameObject());
                _landedOnGround = true;
            } else if (other.CompareTag(tags::Paleta)) {
                _uiManager->FailSurvivalMode(gameObject());
                return;
            }
        }
    }
    // An object that enters twice is listed twice, and each exit removes one entry, so it stays
    // listed until the last exit.
    currentCollisions.push_back(&other);
    // Every new contact resets the reference height, so a lift counts from the latest one.
    _baseYposition = localHeight();
}

void paletaDolna::OnCollisionExit(const Collision& collision) {
    auto it = std::find(currentCollisions.begin(), currentCollisions.end(), &collision.gameObject());
    if (it != currentCollisions.end()) currentCollisions.erase(it);
}

void paletaDolna::OnDisable() {
    // An inactive body touches nothing; its contacts are not reported back when it returns.
    currentCollisions.clear();
}

void paletaDolna::Update() {
    if (!_activated || _picked) return;
    const float height = localHeight();
    if (_touching) {
        // Either direction counts: a change of 0.004 is ignored, 0.006 runs the countdown. Falling
        // back within the tolerance pauses the countdown without refilling it.
        if (std::fabs(height - _baseYposition) <= kLiftTolerance) return;
        _delayBeforeActionCurrent -= engine().time().deltaTime();
        if (_delayBeforeActionCurrent > 0) return;
        _picked = true;
        _dropped = false;
        _delayBeforeActionCurrent = _delayBeforeAction;
        // A loot box is collected in place of being reported as a pickup.
        if (_isLootBox) {
            if (_pb) _pb->CollectMe();
        } else if (LevelController* controller = _pb ? _pb->levelController() : nullptr) {
            controller->PickupPallet(_pb);
        }
        engine().log().info("Touch, picking up");
    } else if (_delayBeforeActionCurrent != _delayBeforeAction) {
        // Contact was lost before the pickup was complete, so the next attempt starts with a full
        // delay and from the present height.
        _delayBeforeActionCurrent = _delayBeforeAction;
        _baseYposition = height;
    }
}

void paletaDolna::OnCollisionStay(const Collision&) {
    if (!_activated) return;
    // Only the Widlak tag counts as being carried; a Forks contact arms the pallet but does not
    // hold it.
    _touching = std::any_of(currentCollisions.begin(), currentCollisions.end(),
                            [](const GameObject* o) { return o->CompareTag(tags::Widlak); });
    // Timed in this callback, so the drop runs only while the pallet touches something, such as
    // the floor it was set down on.
    if (!_touching && _picked && !_dropped) {
        _delayBeforeActionCurrent -= engine().time().deltaTime();
        if (_delayBeforeActionCurrent > 0) return;
        _picked = false;
        _dropped = true;
        _baseYposition = localHeight();
        _delayBeforeActionCurrent = _delayBeforeAction;
        if (LevelController* controller = _pb ? _pb->levelController() : nullptr) controller->DropPallet(_pb);
        engine().log().info("No touch, dropping");
    } else if (_touching && _picked) {
        // Contact came back in time: the refill keeps short losses from adding up to a drop.
        _delayBeforeActionCurrent = _delayBeforeAction;
    }
}

TROVANIX_REGISTER_COMPONENT(paletaDolna) {
    fields.add("_activated", &paletaDolna::_activated);
    fields.add("_thisIsSurvivalPallet", &paletaDolna::_thisIsSurvivalPallet);
    fields.add("_landedOnGround", &paletaDolna::_landedOnGround);
    fields.add("_pb", &paletaDolna::_pb);
    fields.add("_isLootBox", &paletaDolna::_isLootBox);
    fields.add("_delayBeforeAction", &paletaDolna::_delayBeforeAction);
}

}  // namespace trovanix
