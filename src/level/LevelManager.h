#pragma once
// The level manager: owns the level's pallets, their markers and delivery points, the optional
// checkpoint course, the finish location and the loot pallet, and runs the delivery flow.

#include <cstdint>
#include <string_view>
#include <vector>

#include "level/LevelController.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Animator;
class LevelSession;
class checkpoint;
class palletBase;

class LevelManager : public Component, public LevelController {
    TROVANIX_COMPONENT(LevelManager)
public:
    // ---- Level configuration ----------------------------------------------------------------
    std::vector<GameObject*> _easyModeToHide;
    GameObject* _hardModeToShow = nullptr;
    bool _ReversedMode = false;
    bool _SandboxMode = false;
    bool _RandomMode = false;
    bool _survivalMode = false;
    std::vector<GameObject*> _survivalModePalletDropParticles;
    float _forkCollectTimeHardChallenge = 30;
    float _finishInTimeHardChallenge = 15;
    GameObject* _palletsContainer = nullptr;
    std::vector<GameObject*> _palletsPickupLocations;    // marker i of pallet i
    std::vector<GameObject*> _palletsDeliveryLocations;  // delivery point i of pallet i
    GameObject* _palletsDeliveryLocationsFolder = nullptr;
    GameObject* _finishLocation = nullptr;
    GameObject* _lootbox = nullptr;
    GameObject* _uiRootStart = nullptr;
    bool _thisIsTraining = false;
    std::vector<checkpoint*> _Checkpoints;
    bool _thisIsPalletsTraining = false;
    bool _thisIsChallengesTrainingFork = false;
    bool _thisIsChallengesTrainingTime = false;
    bool _thisIsChallengesTrainingCrashes = false;
    float _experienceForFinishing = 0;
    float _finishInTimeEasyChallenge = 120;

    // ---- State ------------------------------------------------------------------------------
    std::vector<palletBase*> _pallets;
    std::vector<bool> _palletsDeliveryStatus;
    LevelSession* _uiManager = nullptr;
    std::int32_t _currentCheckpoint = -1;

    // ---- Operations -------------------------------------------------------------------------
    void Start() override;
    void ValidateConfiguration() const override;

    void PickupPallet(palletBase* pallet) override;
    void ShowDeliveryLocation(int index);
    void DropPallet(palletBase* pallet) override;
    void DeliverPallet(palletBase* pallet, GameObject& deliveryPoint) override;
    void UndeliverPallet(palletBase* pallet, GameObject& deliveryPoint) override;
    void MarkDeliveryLocationAsDelivered(int index);
    void UnmarkDeliveryLocationAsDelivered(int index);
    void MarkDeliveryLocationAsDeliveredReversed();
    void UnmarkDeliveryLocationAsDeliveredReversed() override;
    bool AllPalletsDelivered() const;
    void ShowFinishLocation();
    void ShowFinishLocationReversed() override;
    void HideFinishLocation();
    void FinishWithoutParking();
    void CollectCheckpoint(GameObject& checkpointObject);
    void ShowNextCheckpoint();
    void CollectLootboxOnThisLevel();

    // The index of a pallet in `_pallets`; -1 for none or an unknown pallet.
    int IndexOfPallet(const palletBase* pallet) const;
    // Any training kind (driving, pallets, letters, time, crashes).
    bool IsAnyTraining() const;

private:
    int pairCount() const;
    GameObject* palletAnchor(int index, int child) const;
    GameObject* marker(int index) const;
    GameObject* deliveryPoint(int index) const;
    static Animator* animatorOf(GameObject* object);
    static void setAnimatorBool(GameObject* object, std::string_view name, bool value);
    bool markerDelivered(int index) const;
    void pointArrowAt(GameObject* target);
};

}  // namespace trovanix
