#pragma once
// Pallet pressure: pallets drop from above in rounds. Each round announces itself, drops its
// scheduled number of pallets (copies of the pallet template at the spawn positions, one random
// variant shown in each) one interval apart, the first 6 s after the round starts; a loot drop
// (by `_lootPalletChance` percent on the game's seeded Random) comes in between without counting
// towards the round. After the last round the finish is shown. A pallet touched while it falls, or
// one that lands on another, fails the level: the pallet body reports its first contact, and the
// manager checks every dropped pallet against the pallets under it with the physics world's
// overlap queries until it has come to rest (a pallet that touches the floor first and then settles
// on a neighbour is caught too).

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"

namespace trovanix {

class LevelManager;
class LevelSession;
class SurvivalSession;
class paletaDolna;

class SurvivalManager : public Component {
    TROVANIX_COMPONENT(SurvivalManager)
public:
    // ---- Level configuration ----------------------------------------------------------------
    GameObject* _randomPalletTemplate = nullptr;  // children: pallet variants (kept inactive)
    std::vector<GameObject*> _spawnPositions;     // above the floor; their rotation is the copy's
    std::int32_t _spawnCount = 1;                 // pallets per drop: 1, 2 or 3
    std::vector<std::int32_t> _deliverySchedule;  // drops per round
    std::vector<float> _deliverySpawnTime;        // seconds between drops, per round
    std::int32_t _lootPalletChance = 2;           // percent
    GameObject* _lootPallet = nullptr;            // the loot pallet template (kept inactive)
    GameObject* _droppedPalletsParent = nullptr;  // where copies go; none: the scene's root

    // ---- State ------------------------------------------------------------------------------
    std::int32_t _currentDelivery = 0;
    bool _deliveryActive = false;
    std::int32_t _spawnedPalletsDuringThisDelivery = 0;
    float _palletSpawnTimeCurrent = 0;
    bool _spawnPaused = false;
    std::int32_t _totalPalletsCount = 0;

    void Start() override;
    void Update() override;
    void ValidateConfiguration() const override;

    void StartFirstDeliery();
    void StartFirstDeliveryAfterTimeout();
    void StartNextDelivery();
    void FinishDelivery();
    void RoundCompletedNotificationAfterTimeout();
    void NextRoundAfterTimeout();
    void FinishAfterTimeout();
    void SpawnNextPallet(bool loot);
    void NotifyAfterTimeout(bool loot);
    void PauseSpawn();
    void ResumeSpawn();
    void FailSurvivalMode();

    int rounds() const { return static_cast<int>(_deliverySchedule.size()); }
    // Every pallet copy dropped so far (ordinary and loot), in drop order.
    const std::vector<GameObject*>& droppedPallets() const { return dropped_; }
    int lootDrops() const { return lootDrops_; }

    // _deliverySchedule summed × _spawnCount.
    static std::int32_t TotalPallets(const std::vector<std::int32_t>& schedule, std::int32_t spawnCount);

private:
    void announceRound();
    GameObject* copyAt(GameObject* templ, std::size_t position, bool pickVariant);
    void checkLandings();
    bool levelEnded() const;

    struct Falling {
        GameObject* pallet = nullptr;
        float restFor = 0;  // seconds at rest after landing; checked until settled
    };
    LevelSession* session_ = nullptr;
    SurvivalSession* survival_ = nullptr;
    LevelManager* lm_ = nullptr;
    std::vector<GameObject*> dropped_;
    std::vector<Falling> falling_;
    int lootDrops_ = 0;
};

}  // namespace trovanix
