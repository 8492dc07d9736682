#pragma once
// The rodeo level controller: each pallet has its own delivery point and the level ends as soon as
// every pallet stands on its point (no finish, no parking). The markers follow the same rules as
// the level manager's ordinary delivery. Found by the level's components through the scene object
// "RodeoLevelManager". `RodeoHuman` is a rodeo pedestrian: touched by the forklift, its forks or a
// pallet it stops and fails the level.

#include <cstdint>
#include <string_view>
#include <vector>

#include "level/LevelController.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Animator;
class HumanAnimatedBase;
class LevelSession;
class palletBase;

class RodeoLevelManager : public Component, public LevelController {
    TROVANIX_COMPONENT(RodeoLevelManager)
public:
    // ---- Level configuration ----------------------------------------------------------------
    GameObject* _palletsContainer = nullptr;
    std::vector<GameObject*> _palletsPickupLocations;    // marker i of pallet i
    std::vector<GameObject*> _palletsDeliveryLocations;  // delivery point i of pallet i
    GameObject* _palletsDeliveryLocationsFolder = nullptr;
    GameObject* _finishLocation = nullptr;  // optional
    bool _isBowling = false;
    std::int32_t _bowlingCount = 0;
    bool _isBasketball = false;
    std::int32_t _leadeboardID = 0;   // selects the start popup's task text
    float _timeForBestScore = 30;     // seconds for the full score
    GameObject* _uiRootStart = nullptr;

    // ---- State ------------------------------------------------------------------------------
    std::vector<palletBase*> _pallets;
    std::vector<bool> _palletsDeliveryStatus;
    LevelSession* _uiManager = nullptr;

    void Start() override;
    void ValidateConfiguration() const override;

    void PickupPallet(palletBase* pallet) override;
    void DropPallet(palletBase* pallet) override;
    void DeliverPallet(palletBase* pallet, GameObject& deliveryPoint) override;
    void UndeliverPallet(palletBase* pallet, GameObject& deliveryPoint) override;
    void UnmarkDeliveryLocationAsDeliveredReversed() override;
    void ShowFinishLocationReversed() override;

    void ShowDeliveryLocation(int index);
    void MarkDeliveryLocationAsDelivered(int index);
    void UnmarkDeliveryLocationAsDelivered(int index);
    bool AllPalletsDelivered() const;
    void ShowFinishLocation();
    void HideFinishLocation();

    int IndexOfPallet(const palletBase* pallet) const;
    // What the start popup's task says for a leaderboard id (empty: left as it is).
    static std::string_view TaskTextKey(std::int32_t leaderboardId);

private:
    GameObject* palletAnchor(int index, int child) const;
    GameObject* marker(int index) const;
    GameObject* deliveryPoint(int index) const;
    bool markerDelivered(int index) const;
    void pointArrowAt(GameObject* target);
};

// The rodeo controller of the running level, if any.
RodeoLevelManager* FindRodeoLevelManager(Engine& engine);

class RodeoHuman : public Component {
    TROVANIX_COMPONENT(RodeoHuman)
public:
    Animator* _anim = nullptr;
    HumanAnimatedBase* _walker = nullptr;
    LevelSession* _uiManager = nullptr;
    bool _stopped = false;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

private:
    GameObject* forklift_ = nullptr;
};

}  // namespace trovanix
