#pragma once
// Random delivery levels: the scene's pallets, their markers and delivery points, cones, obstacles,
// letters and optional objects are drawn from prepared positions with the engine's seeded random
// source, so the same seed builds the same level.
//
// Start order: the creator places everything in its Awake. Every component of a loaded scene wakes
// before any component starts, and the level manager reads the pallets container and its marker
// and delivery lists only in its Start, so it always sees the level the creator built. The load-time
// check of the level manager sees the scene file's lists (empty in a random scene) and the empty
// pallets container; the prepared pallets wait, inactive, under their spawn positions.
//
// A level that asks for more objects than it has positions gets as many as there are positions,
// and the log says so: positions are drawn from those not used yet, never by trying again.

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/ComponentRegistry.h"

namespace trovanix {

class LevelManager;

class RandomLevelCreator : public Component {
    TROVANIX_COMPONENT(RandomLevelCreator)
public:
    // Pallets: each spawn position holds the same pallet variants as children; marker i and spawn
    // position i belong together; the delivery points are drawn on their own.
    std::vector<GameObject*> PalletsSpawnPositions;
    std::vector<GameObject*> _PalletsPickupObjects;
    std::vector<GameObject*> _PalletsDeliveryObjects;
    GameObject* _PalletsFolder = nullptr;
    std::int32_t _MinPalletsToSpawn = 1;
    std::int32_t _MaxPalletsToSpawn = 1;
    // Cones and obstacles: positions whose children are the variants.
    std::vector<GameObject*> ConeSpawnPositions;
    std::int32_t _MinConesToSpawn = 0;
    std::int32_t _MaxConesToSpawn = 0;
    std::vector<GameObject*> PotykaczSpawnPositions;
    std::int32_t _MinPotykaczToSpawn = 0;
    std::int32_t _MaxPotykaczToSpawn = 0;
    // The four letters and the positions they may take.
    std::vector<GameObject*> LettersObjects;
    std::vector<GameObject*> LettersPositions;
    // Optional objects, shown or left hidden.
    std::vector<GameObject*> SpecialObjectsSpawnPositions;
    std::int32_t _MinSpecialObjectsToSpawn = 0;
    std::int32_t _MaxSpecialObjectsToSpawn = 0;
    LevelManager* _lm = nullptr;

    void Awake() override;

    void RandomPlaceLetters();
    void RandomPlaceCones();
    void RandomPlacePotykacze();
    void RandomPlacePallets();
    void RandomPlaceSpecialObjects();

    // What was placed, in placing order (indices into the position lists).
    const std::vector<int>& placedPalletPositions() const { return _palletPositions; }
    const std::vector<int>& placedDeliveryPoints() const { return _deliveryPoints; }
    const std::vector<int>& placedCones() const { return _cones; }
    const std::vector<int>& placedObstacles() const { return _obstacles; }
    const std::vector<int>& placedLetters() const { return _letters; }
    const std::vector<int>& placedSpecialObjects() const { return _specials; }
    float lightYaw() const { return _lightYaw; }

private:
    // A count from min to max (both included), capped at `available` (logged when capped).
    int drawCount(int min, int max, int available, const char* what);
    // One index of those not taken yet; removes it.
    int drawUnused(std::vector<int>& unused);
    void placeVariants(const std::vector<GameObject*>& positions, int count, bool logEach, std::vector<int>& placed);

    std::vector<int> _palletPositions, _deliveryPoints, _cones, _obstacles, _letters, _specials;
    float _lightYaw = 0;
};

}  // namespace trovanix
