#pragma once
// The level manager: owns the level's pallets, their markers and delivery points, the optional
// checkpoint course, the finish location and the loot pallet, and runs the delivery flow.

#include <cstdint>
#include <vector>

#include "level/PalletDelivery.h"

namespace trovanix {

class checkpoint;

class LevelManager : public PalletDeliveryController {
    TROVANIX_COMPONENT(LevelManager)
public:
    // ---- Level configuration (the pallets, markers, points and finish: PalletDeliveryController)
    std::vector<GameObject*> _easyModeToHide;
    GameObject* _hardModeToShow = nullptr;
    bool _ReversedMode = false;
    bool _SandboxMode = false;
    bool _RandomMode = false;
    bool _survivalMode = false;
    std::vector<GameObject*> _survivalModePalletDropParticles;
    float _forkCollectTimeHardChallenge = 30;
    float _finishInTimeHardChallenge = 15;
    GameObject* _lootbox = nullptr;
    bool _thisIsTraining = false;
    std::vector<checkpoint*> _Checkpoints;
    bool _thisIsPalletsTraining = false;
    bool _thisIsChallengesTrainingFork = false;
    bool _thisIsChallengesTrainingTime = false;
    bool _thisIsChallengesTrainingCrashes = false;
    float _experienceForFinishing = 0;
    float _finishInTimeEasyChallenge = 120;

    // ---- State ------------------------------------------------------------------------------
    std::int32_t _currentCheckpoint = -1;

    // ---- Operations -------------------------------------------------------------------------
    void Start() override;
    void ValidateConfiguration() const override;

    void PickupPallet(palletBase* pallet) override;
    void ShowDeliveryLocation(int index);
    void DeliverPallet(palletBase* pallet, GameObject& deliveryPoint) override;
    void UndeliverPallet(palletBase* pallet, GameObject& deliveryPoint) override;
    void MarkDeliveryLocationAsDeliveredReversed();
    void ShowFinishLocation();
    void ShowFinishLocationReversed() override;
    void HideFinishLocation();
    void FinishWithoutParking();
    void CollectCheckpoint(GameObject& checkpointObject);
    void ShowNextCheckpoint();
    void CollectLootboxOnThisLevel();

    // Any training kind (driving, pallets, letters, time, crashes).
    bool IsAnyTraining() const;
};

}  // namespace trovanix
