#pragma once
// The rodeo level controller: each pallet has its own delivery point and the level ends as soon as
// every pallet stands on its point (no finish, no parking). The markers follow the same rules as
// the level manager's ordinary delivery. Found by the level's components through the scene object
// "RodeoLevelManager". `RodeoHuman` is a rodeo pedestrian's model (the child that carries its look
// and its touch trigger): it turns to face the forklift while its walker's body keeps its own way,
// and touched by the forklift, its forks or a pallet it stops the walker and fails the level.

#include <cstdint>
#include <string_view>

#include "level/PalletDelivery.h"

namespace trovanix {

class Animator;
class HumanAnimatedBase;

class RodeoLevelManager : public PalletDeliveryController {
    TROVANIX_COMPONENT(RodeoLevelManager)
public:
    // ---- Level configuration (the pallets, markers, points and finish: PalletDeliveryController)
    bool _isBowling = false;
    std::int32_t _bowlingCount = 0;
    bool _isBasketball = false;
    std::int32_t _leadeboardID = 0;   // selects the start popup's task text
    float _timeForBestScore = 30;     // seconds for the full score

    void Start() override;
    void ValidateConfiguration() const override;

    void PickupPallet(palletBase* pallet) override;
    void DeliverPallet(palletBase* pallet, GameObject& deliveryPoint) override;
    void UndeliverPallet(palletBase* pallet, GameObject& deliveryPoint) override;
    void ShowFinishLocationReversed() override;

    void ShowDeliveryLocation(int index);
    void ShowFinishLocation();
    void HideFinishLocation();

    // What the start popup's task says for a leaderboard id (empty: left as it is).
    static std::string_view TaskTextKey(std::int32_t leaderboardId);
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
