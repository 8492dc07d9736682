#pragma once
// What the level manager and the rodeo level manager share: the level's pallets, each with its
// marker and its delivery point (the same index in the three lists), the finish, and the markers'
// rules: a marker waits on its pallet, and shows on the pallet's point while the pallet is carried.
// Each manager keeps what differs (the level manager's reversed delivery, checkpoints and finish
// without parking; the rodeo manager's end on the last delivery) and registers these fields in its
// own table.

#include <functional>
#include <string_view>
#include <vector>

#include "level/LevelController.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Animator;
class LevelSession;
class palletBase;

class PalletDeliveryController : public Component, public LevelController {
public:
    // ---- Level configuration ----------------------------------------------------------------
    GameObject* _palletsContainer = nullptr;
    std::vector<GameObject*> _palletsPickupLocations;    // marker i of pallet i
    std::vector<GameObject*> _palletsDeliveryLocations;  // delivery point i of pallet i
    GameObject* _palletsDeliveryLocationsFolder = nullptr;
    GameObject* _finishLocation = nullptr;
    GameObject* _uiRootStart = nullptr;

    // ---- State ------------------------------------------------------------------------------
    std::vector<palletBase*> _pallets;
    std::vector<bool> _palletsDeliveryStatus;
    LevelSession* _uiManager = nullptr;

    // Every marker not yet delivered goes back onto its pallet.
    void DropPallet(palletBase* pallet) override;
    // Delivery point 0 forgets its occupant and shows as the destination again.
    void UnmarkDeliveryLocationAsDeliveredReversed() override;
    void MarkDeliveryLocationAsDelivered(int index);
    void UnmarkDeliveryLocationAsDelivered(int index);
    // True when every status is true (also for a level without pallets).
    bool AllPalletsDelivered() const;
    // The index of a pallet in `_pallets`; -1 for none or an unknown pallet.
    int IndexOfPallet(const palletBase* pallet) const;

    // The pallets under a container in hierarchy order (a parent before its children).
    static std::vector<palletBase*> PalletsUnder(const GameObject* container);

protected:
    // The start both share: `_uiRootStart` shown, the session found, the pallets collected with one
    // status each; a scene built in code skips the load-time check, so it is logged here once
    // (prefixed by `who`) and the pairs there are work on.
    void collectPallets(std::string_view who);
    // Throws when the pallets, markers and points do not line up (reversed delivery: one marker per
    // pallet and delivery point 0), naming what is missing.
    void validatePairs(bool reversed) const;
    // Marker i hangs from pallet i's first anchor, 0.05 above its second; `turnWithPallet` gives it
    // the pallet's rotation.
    void hangMarker(int index, bool turnWithPallet);
    // Every undelivered marker that is elsewhere goes back onto its pallet; `returning` hears each
    // one first.
    void returnWaitingMarkers(const std::function<void(int)>& returning = {});
    // Marker `index` shows on its delivery point as the destination, with the arrow on it.
    void showMarkerOnPoint(int index);
    // Pallet on its own point: counted once (status, marker, delivered count, arrow cleared); the
    // index when counted now, -1 otherwise (another pallet's point, already counted).
    int countDelivery(palletBase* pallet, GameObject& point);
    // The pallet left its own point after being counted: the count taken back, the arrow on its
    // marker; the index, -1 when nothing was counted.
    int uncountDelivery(palletBase* pallet, GameObject& point);
    // The finish shown with the arrow on it and the "park" banner; false (logged) when none is set.
    bool showFinishToPark();
    // False (logged) when no finish is set.
    bool hideFinish();

    int pairCount() const;
    GameObject* palletAnchor(int index, int child) const;
    GameObject* marker(int index) const;
    GameObject* deliveryPoint(int index) const;
    static Animator* animatorOf(GameObject* object);
    static void setAnimatorBool(GameObject* object, std::string_view name, bool value);
    bool markerDelivered(int index) const;
    void pointArrowAt(GameObject* target);

    static constexpr std::string_view kDelivered = "Delivered";
    static constexpr std::string_view kFinalDestination = "FinalDestination";
};

// Puts `object` under `anchor` at the anchor's pose raised by `rise` on the vertical axis (parented
// before or after it is placed).
void PlaceOnAnchor(GameObject& object, GameObject& anchor, float rise, bool parentFirst);

}  // namespace trovanix
