/*
 * Runs a rodeo level from the first pickup to the summary, and the people in it whose touch ends
 * it in failure. The manager works by pallet index: a pickup marks that pallet's own point, a
 * delivery is counted in the base controller, and the one that completes the set hands over to the
 * session. RodeoHuman works apart from this, through its walker and the session.
 */
#include "level/RodeoLevelManager.h"

#include <stdexcept>
#include <string>

#include "core/Tags.h"
#include "level/LevelSession.h"
#include "level/Pallet.h"
#include "level/Walkers.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

RodeoLevelManager* FindRodeoLevelManager(Engine& engine) {
    GameObject* object = engine.Find("RodeoLevelManager");
    return object ? object->GetComponent<RodeoLevelManager>() : nullptr;
}

// Ids 2, 3 and 5 share one text. The views point at string literals, so a caller may keep them.
std::string_view RodeoLevelManager::TaskTextKey(std::int32_t id) {
    switch (id) {
        case 1: return "ForkliftRodeoGameModeTask2";
        case 2:
        case 3:
        case 5: return "ForkliftRodeoGameModeTask1";
        case 4: return "ForkliftRodeoGameModeTask3";
        case 44: return "ForkliftRodeoGameModeTask4";
        default: return {};
    }
}

void RodeoLevelManager::ValidateConfiguration() const {
    validatePairs(false);
    if (_isBowling && _bowlingCount < 1) throw std::runtime_error("a bowling level needs _bowlingCount of 1 or more");
}

void RodeoLevelManager::Start() {
    collectPallets("RodeoLevelManager");
    const int count = pairCount();
    for (int i = 0; i < count; ++i) {
        hangMarker(i, false);
        if (GameObject* point = deliveryPoint(i); point && !point->children().empty())
            point->children()[0]->SetActive(false);
    }
}

void RodeoLevelManager::PickupPallet(palletBase* pallet) {
    const int index = IndexOfPallet(pallet);
    if (index >= 0) ShowDeliveryLocation(index);
}

void RodeoLevelManager::ShowDeliveryLocation(int index) {
    engine().log().info("Showing delivery location");
    if (index < 0 || index >= pairCount()) return;
    // Markers still waiting go back before the new one is shown; in the other order the new one
    // could be taken back with them.
    returnWaitingMarkers();
    showMarkerOnPoint(index);
}

// countDelivery has to run first so that this pallet is included, and a negative result stops the
// chain: a delivery that was not counted cannot open the summary.
void RodeoLevelManager::DeliverPallet(palletBase* pallet, GameObject& point) {
    // No finish and no parking: the last pallet on its point ends the level.
    if (countDelivery(pallet, point) >= 0 && AllPalletsDelivered() && _uiManager) _uiManager->AdBeforeSummary();
}

void RodeoLevelManager::UndeliverPallet(palletBase* pallet, GameObject& point) {
    if (uncountDelivery(pallet, point) >= 0) HideFinishLocation();
}

void RodeoLevelManager::ShowFinishLocationReversed() {
    // Point 0 is hidden whether or not the pallets are delivered; only the finish waits for them.
    if (GameObject* point0 = deliveryPoint(0)) point0->SetActive(false);
    if (AllPalletsDelivered()) ShowFinishLocation();
}

void RodeoLevelManager::ShowFinishLocation() { showFinishToPark(); }
void RodeoLevelManager::HideFinishLocation() { hideFinish(); }

TROVANIX_REGISTER_COMPONENT(RodeoLevelManager) {
    fields.add("_palletsContainer", &RodeoLevelManager::_palletsContainer);
    fields.add("_palletsPickupLocations", &RodeoLevelManager::_palletsPickupLocations);
    fields.add("_palletsDeliveryLocations", &RodeoLevelManager::_palletsDeliveryLocations);
    fields.add("_palletsDeliveryLocationsFolder", &RodeoLevelManager::_palletsDeliveryLocationsFolder);
    fields.add("_finishLocation", &RodeoLevelManager::_finishLocation);
    fields.add("_isBowling", &RodeoLevelManager::_isBowling);
    fields.add("_bowlingCount", &RodeoLevelManager::_bowlingCount);
    fields.add("_isBasketball", &RodeoLevelManager::_isBasketball);
    fields.add("_leadeboardID", &RodeoLevelManager::_leadeboardID);
    fields.add("_timeForBestScore", &RodeoLevelManager::_timeForBestScore);
    fields.add("_uiRootStart", &RodeoLevelManager::_uiRootStart);
}

// ---- RodeoHuman ------------------------------------------------------------------------------

void RodeoHuman::Start() {
    _anim = gameObject().GetComponent<Animator>();
    // The search climbs from the direct parent and stops at the nearest walker; one already set
    // skips it.
    for (GameObject* o = gameObject().parent(); o && !_walker; o = o->parent()) _walker = o->GetComponent<HumanAnimatedBase>();
    _uiManager = FindLevelSession(engine());
    forklift_ = engine().FindWithTag(tags::Widlak);
}

void RodeoHuman::Update() {
    if (_stopped) return;
    // Looked up again when the kept forklift is missing or switched off, so the person turns to
    // the one in use.
    if (!forklift_ || !forklift_->activeInHierarchy()) forklift_ = engine().FindWithTag(tags::Widlak);
    if (!forklift_) return;
    Vector3 target = forklift_->transform().position();
    // Taking the model's own height keeps the turn level. With the forklift straight above or
    // below no direction remains, so offsets up to 0.001 units (1e-6 squared) are skipped.
    target.y = transform().position().y;
    if ((target - transform().position()).sqrMagnitude() > 1e-6f) transform().LookAt(target);
}

void RodeoHuman::OnTriggerEnter(Collider& other) {
    if (_stopped) return;
    if (!other.CompareTag(tags::Widlak) && !other.CompareTag(tags::Forks) && !other.CompareTag(tags::Paleta)) return;
    // Set before the rest because several colliders may enter in turn: the level is failed once,
    // and Update stops turning the model, so the LookAt below stays.
    _stopped = true;
    if (_walker) {
        _walker->Deactivate();
        // The walker's animator plays the gait that carries the body forward: clearing only this
        // model's own would leave the person walking through the fail message.
        if (Animator* gaits = _walker->_animator ? _walker->_animator : _walker->body().GetComponent<Animator>())
            for (std::string_view gait : HumanAnimatedBase::kGaits) gaits->SetBool(gait, false);
    }
    if (_anim) {
        _anim->SetBool("isWalking", false);
        _anim->SetTrigger("9");
    }
    Vector3 at = other.transform().position();
    at.y = 0;
    transform().LookAt(at);
    if (!_uiManager) _uiManager = FindLevelSession(engine());
    if (_uiManager) _uiManager->FailRodeoMode(gameObject());
}

TROVANIX_REGISTER_COMPONENT(RodeoHuman) {}

}  // namespace trovanix
