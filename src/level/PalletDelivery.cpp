/*
 * Keeps a level's pallets, markers and delivery points in step by index, and moves the markers as
 * pallets are carried, dropped and delivered. collectPallets has to run first, since it fills the
 * pallet list and sizes the statuses that the other methods index. A delivery is recorded twice:
 * in _palletsDeliveryStatus, which guards the counting, and as the marker animator's Delivered
 * flag, which the methods that send markers back read. countDelivery and uncountDelivery change
 * both together with the session's count. The lookup helpers answer null for a bad index, so a
 * level with incomplete lists skips those pairs.
 */
#include "level/PalletDelivery.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/LocalisedText.h"
#include "level/DeliveryTrigger.h"
#include "level/LevelSession.h"
#include "level/Pallet.h"
#include "platform/anim/Animator.h"
#include "platform/scene/Engine.h"

namespace trovanix {

void PlaceOnAnchor(GameObject& object, GameObject& anchor, float rise, bool parentFirst) {
    if (parentFirst) object.setParent(&anchor);
    object.transform().setPosition(anchor.transform().position() + Vector3(0, rise, 0));
    object.transform().setRotation(anchor.transform().rotation());
    if (!parentFirst) object.setParent(&anchor);
}

// The order found here is the pallet index, so reordering pallets in the hierarchy pairs them with
// other markers and points. The search starts at the container's children, and a null container
// gives an empty list.
std::vector<palletBase*> PalletDeliveryController::PalletsUnder(const GameObject* container) {
    if (!container) return {};
    std::vector<palletBase*> out;
    for (GameObject* child : container->children())
        for (palletBase* p : child->GetComponentsInChildren<palletBase>()) out.push_back(p);
    return out;
}

// ---- Configuration check --------------------------------------------------------------------

void PalletDeliveryController::validatePairs(bool reversed) const {
    // Collected afresh from the container instead of read from _pallets, so the check also works
    // before collectPallets has run.
    const std::vector<palletBase*> pallets = PalletsUnder(_palletsContainer);
    const std::size_t n = pallets.size();
    // With 3 pallets, normal delivery needs exactly 3 points, while reversed delivery accepts 1 or
    // more. With no pallets, reversed delivery needs no point at all.
    const bool pointsFit = reversed ? (n == 0 || !_palletsDeliveryLocations.empty()) : _palletsDeliveryLocations.size() == n;
    if (_palletsPickupLocations.size() != n || !pointsFit)
        throw std::runtime_error("the level's lists do not line up: " + std::to_string(n) +
                                 " pallets under _palletsContainer, " + std::to_string(_palletsPickupLocations.size()) +
                                 " markers in _palletsPickupLocations, " +
                                 std::to_string(_palletsDeliveryLocations.size()) +
                                 " delivery points in _palletsDeliveryLocations" +
                                 (reversed ? " (reversed delivery needs one marker per pallet and delivery point 0)"
                                           : " (pallet i needs marker i and delivery point i)"));
    for (std::size_t i = 0; i < n; ++i) {
        if (pallets[i]->gameObject().children().size() < 2)
            throw std::runtime_error("pallet '" + pallets[i]->gameObject().path() +
                                     "' needs two anchor children (where the marker hangs, where it waits)");
        if (!_palletsPickupLocations[i]) throw std::runtime_error("marker " + std::to_string(i) + " is not set");
    }
    // Runs over the whole list, so in reversed delivery the points beyond point 0 must be set and
    // have a child too.
    for (std::size_t i = 0; i < _palletsDeliveryLocations.size(); ++i) {
        const GameObject* point = _palletsDeliveryLocations[i];
        if (!point) throw std::runtime_error("delivery point " + std::to_string(i) + " is not set");
        if (point->children().empty())
            throw std::runtime_error("delivery point '" + point->path() + "' needs its floor marking as first child");
    }
}

// ---- Helpers --------------------------------------------------------------------------------

int PalletDeliveryController::pairCount() const {
    // The shorter list decides: 3 pallets and 2 markers give 2, and the third pallet is left out
    // of marker moves and counting. Delivery points are not part of this, so code that needs one
    // checks deliveryPoint for null.
    return static_cast<int>(std::min(_pallets.size(), _palletsPickupLocations.size()));
}

GameObject* PalletDeliveryController::palletAnchor(int index, int child) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _pallets.size() || !_pallets[static_cast<std::size_t>(index)])
        return nullptr;
    const auto& kids = _pallets[static_cast<std::size_t>(index)]->gameObject().children();
    // A negative child turns into a huge unsigned number here, fails the range test and gives null
    // like any other missing anchor.
    return static_cast<std::size_t>(child) < kids.size() ? kids[static_cast<std::size_t>(child)] : nullptr;
}

GameObject* PalletDeliveryController::marker(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _palletsPickupLocations.size()) return nullptr;
    return _palletsPickupLocations[static_cast<std::size_t>(index)];
}

GameObject* PalletDeliveryController::deliveryPoint(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _palletsDeliveryLocations.size()) return nullptr;
    return _palletsDeliveryLocations[static_cast<std::size_t>(index)];
}

Animator* PalletDeliveryController::animatorOf(GameObject* object) {
    return object ? object->GetComponentInChildren<Animator>(true) : nullptr;
}

void PalletDeliveryController::setAnimatorBool(GameObject* object, std::string_view name, bool value) {
    if (Animator* a = animatorOf(object)) a->SetBool(name, value);
}

bool PalletDeliveryController::markerDelivered(int index) const {
    Animator* a = animatorOf(marker(index));
    // A missing marker or one without an animator reads as not delivered.
    return a && a->GetBool(kDelivered);
}

void PalletDeliveryController::pointArrowAt(GameObject* target) {
    if (_uiManager) _uiManager->SetDirectionalArrowTarget(target);
}

int PalletDeliveryController::IndexOfPallet(const palletBase* pallet) const {
    if (!pallet) return -1;
    for (std::size_t i = 0; i < _pallets.size(); ++i)
        if (_pallets[i] == pallet) return static_cast<int>(i);
    return -1;
}

bool PalletDeliveryController::AllPalletsDelivered() const {
    return std::all_of(_palletsDeliveryStatus.begin(), _palletsDeliveryStatus.end(), [](bool d) { return d; });
}

// ---- Start ----------------------------------------------------------------------------------

void PalletDeliveryController::collectPallets(std::string_view who) {
    if (_uiRootStart) _uiRootStart->SetActive(true);
    _uiManager = FindLevelSession(engine());
    _pallets = PalletsUnder(_palletsContainer);
    // One status per pallet, so an index from IndexOfPallet fits both lists. Running this again
    // forgets earlier deliveries.
    _palletsDeliveryStatus.assign(_pallets.size(), false);
    try {
        ValidateConfiguration();
    } catch (const std::exception& e) {
        engine().log().error(std::string(who) + ": " + e.what());
    }
}

void PalletDeliveryController::hangMarker(int index, bool turnWithPallet) {
    GameObject* m = marker(index);
    GameObject* hangAt = palletAnchor(index, 0);
    GameObject* waitAt = palletAnchor(index, 1);
    if (!m || !hangAt || !waitAt) return;
    // The parent is the first anchor although the height comes from the second. The marker
    // therefore does not pass for a waiting one, and returnWaitingMarkers will still move it under
    // the second anchor.
    m->setParent(hangAt);
    m->transform().setPosition(waitAt->transform().position() + Vector3(0, 0.05f, 0));
    if (turnWithPallet) m->transform().setRotation(_pallets[static_cast<std::size_t>(index)]->transform().rotation());
}

// ---- Markers --------------------------------------------------------------------------------

void PalletDeliveryController::returnWaitingMarkers(const std::function<void(int)>& returning) {
    const int count = pairCount();
    for (int i = 0; i < count; ++i) {
        GameObject* m = marker(i);
        GameObject* waitAt = palletAnchor(i, 1);
        // A marker already under its waiting anchor is skipped, so repeated calls neither move it
        // again nor call `returning` for it.
        if (!m || !waitAt || m->parent() == waitAt || markerDelivered(i)) continue;
        // Called before the marker is touched, so the listener still finds it at its old place,
        // under its old parent.
        if (returning) returning(i);
        m->SetActive(true);
        PlaceOnAnchor(*m, *waitAt, 0.05f, true);
        setAnimatorBool(m, kFinalDestination, false);
    }
}

void PalletDeliveryController::showMarkerOnPoint(int index) {
    GameObject* m = marker(index);
    GameObject* point = deliveryPoint(index);
    if (!m || !point) return;
    m->SetActive(true);
    PlaceOnAnchor(*m, *point, 0.0f, true);
    setAnimatorBool(m, kFinalDestination, true);
    pointArrowAt(m);
}

// The pallet passed in is not looked at: one drop sends back the markers of all pairs not yet
// delivered. Unlike returnWaitingMarkers, it also places markers that are already waiting, at a
// rise of 0.01 instead of 0.05.
void PalletDeliveryController::DropPallet(palletBase*) {
    const int count = pairCount();
    for (int i = 0; i < count; ++i) {
        GameObject* m = marker(i);
        GameObject* waitAt = palletAnchor(i, 1);
        if (!m || !waitAt || markerDelivered(i)) continue;
        engine().log().info("Not delivered setting pickup location back");
        setAnimatorBool(m, kFinalDestination, false);
        m->SetActive(true);
        PlaceOnAnchor(*m, *waitAt, 0.01f, false);
    }
}

// Changes only the animator flag, which keeps the marker where it is on later drops. The status
// list and the session's count are countDelivery's work.
void PalletDeliveryController::MarkDeliveryLocationAsDelivered(int index) {
    setAnimatorBool(marker(index), kDelivered, true);
}

void PalletDeliveryController::UnmarkDeliveryLocationAsDelivered(int index) {
    setAnimatorBool(marker(index), kDelivered, false);
}

// Resets the trigger and the look of point 0 only; the delivery statuses and the session's count
// stay as they are.
void PalletDeliveryController::UnmarkDeliveryLocationAsDeliveredReversed() {
    GameObject* point0 = deliveryPoint(0);
    if (!point0) return;
    if (auto* trigger = point0->GetComponent<DeliveryTrigger>()) trigger->ResetThisTrigger();
    if (Animator* a = animatorOf(point0)) {
        a->SetBool(kDelivered, false);
        a->SetBool(kFinalDestination, true);
    }
}

// ---- Delivery -------------------------------------------------------------------------------

int PalletDeliveryController::countDelivery(palletBase* pallet, GameObject& point) {
    const int i = IndexOfPallet(pallet);
    // Points are compared by address, so pallet 1 standing on point 0 is refused. A pallet whose
    // point is missing is refused as well, because deliveryPoint gives null.
    if (i < 0 || i >= pairCount() || &point != deliveryPoint(i)) return -1;  // another pallet's point
    // This is a proxy into the vector<bool>, so assigning to it changes the stored status. A plain
    // bool would change only a copy, and the pallet could be counted again.
    std::vector<bool>::reference status = _palletsDeliveryStatus[static_cast<std::size_t>(i)];
    if (status) return -1;  // counted once
    // Set before the session is told, so a call that came back here for the same pallet would
    // already find it counted.
    status = true;
    MarkDeliveryLocationAsDelivered(i);
    if (_uiManager) _uiManager->RegisterPalletDelivery();
    pointArrowAt(nullptr);
    return i;
}

int PalletDeliveryController::uncountDelivery(palletBase* pallet, GameObject& point) {
    const int i = IndexOfPallet(pallet);
    if (i < 0 || i >= pairCount() || &point != deliveryPoint(i)) return -1;
    std::vector<bool>::reference status = _palletsDeliveryStatus[static_cast<std::size_t>(i)];
    if (!status) return -1;  // never counted, nothing to take back
    status = false;
    // Clearing the flag lets DropPallet and returnWaitingMarkers move this marker again; with the
    // flag left on they would skip it.
    UnmarkDeliveryLocationAsDelivered(i);
    pointArrowAt(marker(i));
    if (_uiManager) _uiManager->UnregisterPalletDelivery();
    return i;
}

// ---- Finish ---------------------------------------------------------------------------------

bool PalletDeliveryController::showFinishToPark() {
    // Without a finish nothing changes, neither arrow nor banner, and the result tells the caller
    // that there is nowhere to park.
    if (!_finishLocation) {
        engine().log().info("Please set finish location in Level Manager!");
        return false;
    }
    _finishLocation->SetActive(true);
    pointArrowAt(_finishLocation);
    if (_uiManager)
        _uiManager->ShowChallengeCompletedPopup(LocalisedText(engine(), "ParkTheForkliftLabel"), "", "", false);
    return true;
}

// Only the finish object is hidden; the arrow target and the banner are left alone.
bool PalletDeliveryController::hideFinish() {
    if (!_finishLocation) {
        engine().log().info("Please set finish location in Level Manager!");
        return false;
    }
    _finishLocation->SetActive(false);
    return true;
}

}  // namespace trovanix
