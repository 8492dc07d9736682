#include "level/RodeoLevelManager.h"

#include <stdexcept>
#include <string>

#include "core/LocalisedText.h"
#include "core/Tags.h"
#include "level/DeliveryTrigger.h"
#include "level/LevelSession.h"
#include "level/Pallet.h"
#include "level/Walkers.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

namespace {

constexpr std::string_view kDelivered = "Delivered";
constexpr std::string_view kFinalDestination = "FinalDestination";

std::vector<palletBase*> palletsUnder(const GameObject* container) {
    if (!container) return {};
    std::vector<palletBase*> out;
    for (GameObject* child : container->children())
        for (palletBase* p : child->GetComponentsInChildren<palletBase>()) out.push_back(p);
    return out;
}

void placeOn(GameObject& object, GameObject& anchor, float rise, bool parentFirst) {
    if (parentFirst) object.setParent(&anchor);
    object.transform().setPosition(anchor.transform().position() + Vector3(0, rise, 0));
    object.transform().setRotation(anchor.transform().rotation());
    if (!parentFirst) object.setParent(&anchor);
}

Animator* animatorOf(GameObject* object) { return object ? object->GetComponentInChildren<Animator>(true) : nullptr; }

void setAnimatorBool(GameObject* object, std::string_view name, bool value) {
    if (Animator* a = animatorOf(object)) a->SetBool(name, value);
}

}  // namespace

RodeoLevelManager* FindRodeoLevelManager(Engine& engine) {
    GameObject* object = engine.Find("RodeoLevelManager");
    return object ? object->GetComponent<RodeoLevelManager>() : nullptr;
}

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
    const std::vector<palletBase*> pallets = palletsUnder(_palletsContainer);
    if (_palletsPickupLocations.size() != pallets.size() || _palletsDeliveryLocations.size() != pallets.size())
        throw std::runtime_error("the level's lists do not line up: " + std::to_string(pallets.size()) +
                                 " pallets under _palletsContainer, " + std::to_string(_palletsPickupLocations.size()) +
                                 " markers in _palletsPickupLocations, " +
                                 std::to_string(_palletsDeliveryLocations.size()) +
                                 " delivery points in _palletsDeliveryLocations (pallet i needs marker i and delivery "
                                 "point i)");
    for (std::size_t i = 0; i < pallets.size(); ++i) {
        if (pallets[i]->gameObject().children().size() < 2)
            throw std::runtime_error("pallet '" + pallets[i]->gameObject().path() +
                                     "' needs two anchor children (where the marker hangs, where it waits)");
        if (!_palletsPickupLocations[i]) throw std::runtime_error("marker " + std::to_string(i) + " is not set");
        const GameObject* point = _palletsDeliveryLocations[i];
        if (!point) throw std::runtime_error("delivery point " + std::to_string(i) + " is not set");
        if (point->children().empty())
            throw std::runtime_error("delivery point '" + point->path() + "' needs its floor marking as first child");
    }
    if (_isBowling && _bowlingCount < 1) throw std::runtime_error("a bowling level needs _bowlingCount of 1 or more");
}

GameObject* RodeoLevelManager::palletAnchor(int index, int child) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _pallets.size() || !_pallets[static_cast<std::size_t>(index)])
        return nullptr;
    const auto& kids = _pallets[static_cast<std::size_t>(index)]->gameObject().children();
    return static_cast<std::size_t>(child) < kids.size() ? kids[static_cast<std::size_t>(child)] : nullptr;
}

GameObject* RodeoLevelManager::marker(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _palletsPickupLocations.size()) return nullptr;
    return _palletsPickupLocations[static_cast<std::size_t>(index)];
}

GameObject* RodeoLevelManager::deliveryPoint(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _palletsDeliveryLocations.size()) return nullptr;
    return _palletsDeliveryLocations[static_cast<std::size_t>(index)];
}

bool RodeoLevelManager::markerDelivered(int index) const {
    Animator* a = animatorOf(marker(index));
    return a && a->GetBool(kDelivered);
}

void RodeoLevelManager::pointArrowAt(GameObject* target) {
    if (_uiManager) _uiManager->SetDirectionalArrowTarget(target);
}

int RodeoLevelManager::IndexOfPallet(const palletBase* pallet) const {
    if (!pallet) return -1;
    for (std::size_t i = 0; i < _pallets.size(); ++i)
        if (_pallets[i] == pallet) return static_cast<int>(i);
    return -1;
}

void RodeoLevelManager::Start() {
    if (_uiRootStart) _uiRootStart->SetActive(true);
    _uiManager = FindLevelSession(engine());
    _pallets = palletsUnder(_palletsContainer);
    _palletsDeliveryStatus.assign(_pallets.size(), false);
    try {
        ValidateConfiguration();
    } catch (const std::exception& e) {
        engine().log().error(std::string("RodeoLevelManager: ") + e.what());
    }
    const int count = static_cast<int>(std::min(_pallets.size(), _palletsPickupLocations.size()));
    for (int i = 0; i < count; ++i) {
        GameObject* m = marker(i);
        GameObject* hangAt = palletAnchor(i, 0);
        GameObject* waitAt = palletAnchor(i, 1);
        if (m && hangAt && waitAt) {
            m->setParent(hangAt);
            m->transform().setPosition(waitAt->transform().position() + Vector3(0, 0.05f, 0));
        }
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
    const int count = static_cast<int>(std::min(_pallets.size(), _palletsPickupLocations.size()));
    if (index < 0 || index >= count) return;
    for (int i = 0; i < count; ++i) {
        GameObject* m = marker(i);
        GameObject* waitAt = palletAnchor(i, 1);
        if (!m || !waitAt || m->parent() == waitAt || markerDelivered(i)) continue;
        m->SetActive(true);
        placeOn(*m, *waitAt, 0.05f, true);
        setAnimatorBool(m, kFinalDestination, false);
    }
    GameObject* m = marker(index);
    GameObject* point = deliveryPoint(index);
    if (!m || !point) return;
    m->SetActive(true);
    placeOn(*m, *point, 0.0f, true);
    setAnimatorBool(m, kFinalDestination, true);
    pointArrowAt(m);
}

void RodeoLevelManager::DropPallet(palletBase*) {
    const int count = static_cast<int>(std::min(_pallets.size(), _palletsPickupLocations.size()));
    for (int i = 0; i < count; ++i) {
        GameObject* m = marker(i);
        GameObject* waitAt = palletAnchor(i, 1);
        if (!m || !waitAt || markerDelivered(i)) continue;
        engine().log().info("Not delivered setting pickup location back");
        setAnimatorBool(m, kFinalDestination, false);
        m->SetActive(true);
        placeOn(*m, *waitAt, 0.01f, false);
    }
}

void RodeoLevelManager::DeliverPallet(palletBase* pallet, GameObject& point) {
    const int i = IndexOfPallet(pallet);
    if (i < 0 || &point != deliveryPoint(i)) return;  // another pallet's point counts nothing
    std::vector<bool>::reference status = _palletsDeliveryStatus[static_cast<std::size_t>(i)];
    if (status) return;
    status = true;
    MarkDeliveryLocationAsDelivered(i);
    if (_uiManager) _uiManager->RegisterPalletDelivery();
    pointArrowAt(nullptr);
    // No finish and no parking: the last pallet on its point ends the level.
    if (AllPalletsDelivered() && _uiManager) _uiManager->AdBeforeSummary();
}

void RodeoLevelManager::UndeliverPallet(palletBase* pallet, GameObject& point) {
    const int i = IndexOfPallet(pallet);
    if (i < 0 || &point != deliveryPoint(i)) return;
    std::vector<bool>::reference status = _palletsDeliveryStatus[static_cast<std::size_t>(i)];
    if (!status) return;
    status = false;
    UnmarkDeliveryLocationAsDelivered(i);
    pointArrowAt(marker(i));
    if (_uiManager) _uiManager->UnregisterPalletDelivery();
    HideFinishLocation();
}

void RodeoLevelManager::MarkDeliveryLocationAsDelivered(int index) { setAnimatorBool(marker(index), kDelivered, true); }
void RodeoLevelManager::UnmarkDeliveryLocationAsDelivered(int index) {
    setAnimatorBool(marker(index), kDelivered, false);
}

bool RodeoLevelManager::AllPalletsDelivered() const {
    for (bool delivered : _palletsDeliveryStatus)
        if (!delivered) return false;
    return true;
}

void RodeoLevelManager::UnmarkDeliveryLocationAsDeliveredReversed() {
    GameObject* point0 = deliveryPoint(0);
    if (!point0) return;
    if (auto* trigger = point0->GetComponent<DeliveryTrigger>()) trigger->ResetThisTrigger();
    if (Animator* a = animatorOf(point0)) {
        a->SetBool(kDelivered, false);
        a->SetBool(kFinalDestination, true);
    }
}

void RodeoLevelManager::ShowFinishLocationReversed() {
    if (GameObject* point0 = deliveryPoint(0)) point0->SetActive(false);
    if (AllPalletsDelivered()) ShowFinishLocation();
}

void RodeoLevelManager::ShowFinishLocation() {
    if (!_finishLocation) {
        engine().log().info("Please set finish location in Level Manager!");
        return;
    }
    _finishLocation->SetActive(true);
    pointArrowAt(_finishLocation);
    if (_uiManager)
        _uiManager->ShowChallengeCompletedPopup(LocalisedText(engine(), "ParkTheForkliftLabel"), "", "", false);
}

void RodeoLevelManager::HideFinishLocation() {
    if (!_finishLocation) {
        engine().log().info("Please set finish location in Level Manager!");
        return;
    }
    _finishLocation->SetActive(false);
}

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
    for (GameObject* o = gameObject().parent(); o && !_walker; o = o->parent()) _walker = o->GetComponent<HumanAnimatedBase>();
    _uiManager = FindLevelSession(engine());
    forklift_ = engine().FindWithTag(tags::Widlak);
}

void RodeoHuman::Update() {
    if (_stopped) return;
    if (!forklift_ || !forklift_->activeInHierarchy()) forklift_ = engine().FindWithTag(tags::Widlak);
    if (!forklift_) return;
    Vector3 target = forklift_->transform().position();
    target.y = transform().position().y;
    if ((target - transform().position()).sqrMagnitude() > 1e-6f) transform().LookAt(target);
}

void RodeoHuman::OnTriggerEnter(Collider& other) {
    if (_stopped) return;
    if (!other.CompareTag(tags::Widlak) && !other.CompareTag(tags::Forks) && !other.CompareTag(tags::Paleta)) return;
    _stopped = true;
    if (_walker) _walker->Deactivate();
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
