/*
 * Builds a level out of prepared scene objects: Awake turns the light, then runs the placing
 * steps, which draw position indices without repeats and activate what waits there. All steps draw
 * from the engine's one random source, so adding, removing or reordering a draw can change
 * everything placed after it for the same seed. Each step works on its own list of unused indices
 * and records its picks in placing order. The pallet step also moves its pallets into the shared
 * folder and hands the matching markers and delivery points to the level manager.
 */
#include "level/RandomLevelCreator.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "level/LevelManager.h"
#include "platform/scene/Engine.h"

namespace trovanix {

namespace {

// The pool that drawUnused takes from: 3 gives 0, 1, 2, and 0 gives an empty list.
std::vector<int> indices(std::size_t n) {
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

// The first position stands for the whole list, as the positions are expected to hold the same
// variants. An empty list or a null first entry counts as 0; callers still check the drawn variant
// against each position's own children.
int childCountOfFirst(const std::vector<GameObject*>& positions) {
    return positions.empty() || !positions.front() ? 0 : static_cast<int>(positions.front()->children().size());
}

}  // namespace

int RandomLevelCreator::drawCount(int min, int max, int available, const char* what) {
    // Bad settings are repaired, not rejected: a negative minimum becomes 0, and a maximum below
    // the minimum is raised to it, so 3 and 1 yield 3.
    min = std::max(min, 0);
    max = std::max(max, min);
    // The upper bound of Range is exclusive, hence the + 1: 2 and 4 call Range(2, 5), which gives
    // 2, 3 or 4.
    int count = engine().random().Range(min, max + 1);
    // The cap is applied after the draw, so 5 drawn with 3 available gives 3. Callers rely on this
    // to never draw from an empty pool.
    if (count > available) {
        engine().log().warning("RandomLevelCreator: " + std::to_string(count) + " " + what + " asked for, only " +
                               std::to_string(available) + " positions; placing " + std::to_string(available));
        count = available;
    }
    return count;
}

// The pool must not be empty; callers ensure it with the capped count or a test of their own.
// Erasing keeps the order of the rest: from 0, 1, 2, 3 with place 1, it returns 1 and leaves 0, 2,
// 3, so place 1 next time returns 2.
int RandomLevelCreator::drawUnused(std::vector<int>& unused) {
    const int at = engine().random().Range(0, static_cast<int>(unused.size()));
    const int picked = unused[static_cast<std::size_t>(at)];
    unused.erase(unused.begin() + at);
    return picked;
}

void RandomLevelCreator::Awake() {
    if (GameObject* light = engine().Find("Directional Light")) {
        // Whole degrees from 0 to 359. The draw is made only when the light exists, so a scene
        // without it gets a different layout from the same seed.
        _lightYaw = static_cast<float>(engine().random().Range(0, 360));
        light->transform().setEulerAngles({60, _lightYaw, -25});
    }
    RandomPlaceLetters();
    RandomPlaceCones();
    RandomPlacePotykacze();
    RandomPlacePallets();
    RandomPlaceSpecialObjects();
}

void RandomLevelCreator::RandomPlaceLetters() {
    _letters.clear();
    std::vector<int> unused = indices(LettersPositions.size());
    for (std::size_t i = 0; i < LettersObjects.size(); ++i) {
        GameObject* letter = LettersObjects[i];
        // An empty slot uses up neither a position nor a random draw.
        if (!letter) continue;
        // Letters are served in list order, so with four letters and three positions it is the
        // last one that is hidden.
        if (unused.empty()) {
            engine().log().warning("RandomLevelCreator: no position left for letter " + letter->name() + "; it is hidden");
            letter->SetActive(false);
            continue;
        }
        const int p = drawUnused(unused);
        // Recorded even if the position entry turns out to be null; the letter is then shown where
        // it already stands. Entries follow the placed letters, so a skipped letter shifts them
        // against LettersObjects.
        _letters.push_back(p);
        if (GameObject* at = LettersPositions[static_cast<std::size_t>(p)])
            letter->transform().setPosition(at->transform().position());
        letter->SetActive(true);
    }
}

// `logEach` does more than log: it also selects how variants are drawn. For three objects, the
// shared mode makes one variant draw and three position draws, the other mode three of each,
// alternating.
void RandomLevelCreator::placeVariants(const std::vector<GameObject*>& positions, int count, bool logEach,
                                       std::vector<int>& placed) {
    placed.clear();
    std::vector<int> unused = indices(positions.size());
    const int variants = childCountOfFirst(positions);
    const bool oneVariant = !logEach;  // cones share one variant; obstacles draw one each
    // The shared variant is drawn before the loop, so this draw happens even when the count is 0.
    int variant = oneVariant ? engine().random().Range(0, variants) : 0;
    for (int i = 0; i < count && !unused.empty(); ++i) {
        if (!oneVariant) variant = engine().random().Range(0, variants);
        const int p = drawUnused(unused);
        placed.push_back(p);
        if (logEach) {
            engine().log().info("Placing potykacz...");
            engine().log().info("Position = " + std::to_string(p));
        }
        GameObject* position = positions[static_cast<std::size_t>(p)];
        // A null position has already used its draw and its place in the record, so fewer objects
        // than counted may appear.
        if (!position) continue;
        // The position is activated as well as the variant, because a child stays hidden under an
        // inactive parent.
        position->SetActive(true);
        const auto& children = position->children();
        // Guards positions with fewer children than the first one, which supplied the range of the
        // draw.
        if (variant < static_cast<int>(children.size())) children[static_cast<std::size_t>(variant)]->SetActive(true);
    }
}

void RandomLevelCreator::RandomPlaceCones() {
    const int count = drawCount(_MinConesToSpawn, _MaxConesToSpawn, static_cast<int>(ConeSpawnPositions.size()), "cones");
    placeVariants(ConeSpawnPositions, count, false, _cones);
}

void RandomLevelCreator::RandomPlacePotykacze() {
    const int count = drawCount(_MinPotykaczToSpawn, _MaxPotykaczToSpawn,
                                static_cast<int>(PotykaczSpawnPositions.size()), "obstacles");
    placeVariants(PotykaczSpawnPositions, count, true, _obstacles);
}

void RandomLevelCreator::RandomPlacePallets() {
    _palletPositions.clear();
    _deliveryPoints.clear();
    // A spawn position needs its marker beside it.
    const int positions = static_cast<int>(std::min(PalletsSpawnPositions.size(), _PalletsPickupObjects.size()));
    // Each pallet uses up one spawn position and one delivery point, so the shorter list sets the
    // limit: 6 spawns, 5 markers and 3 points give 5 usable positions and at most 3 pallets.
    const int available = std::min(positions, static_cast<int>(_PalletsDeliveryObjects.size()));
    const int n = drawCount(_MinPalletsToSpawn, _MaxPalletsToSpawn, available, "pallets");
    std::vector<GameObject*> markers, points;
    // Limited to positions that have a marker slot, so one index is valid in both the spawn and
    // the marker list.
    std::vector<int> unusedSpawn = indices(static_cast<std::size_t>(positions));
    std::vector<int> unusedPoints = indices(_PalletsDeliveryObjects.size());
    const int variants = childCountOfFirst(PalletsSpawnPositions);
    for (int i = 0; i < n; ++i) {
        // Three separate statements fix the order of the draws (variant, spawn, delivery point),
        // which the layout of a seed depends on.
        const int variant = engine().random().Range(0, variants);
        const int p = drawUnused(unusedSpawn);
        const int d = drawUnused(unusedPoints);
        _palletPositions.push_back(p);
        _deliveryPoints.push_back(d);
        GameObject* spawn = PalletsSpawnPositions[static_cast<std::size_t>(p)];
        if (spawn && variant < static_cast<int>(spawn->children().size())) {
            // The pointer is taken before setParent, which removes the pallet from this list of
            // children.
            GameObject* pallet = spawn->children()[static_cast<std::size_t>(variant)];
            pallet->SetActive(true);
            if (_PalletsFolder) pallet->setParent(_PalletsFolder);
        }
        GameObject* marker = _PalletsPickupObjects[static_cast<std::size_t>(p)];
        GameObject* point = _PalletsDeliveryObjects[static_cast<std::size_t>(d)];
        if (marker) marker->SetActive(true);
        if (point) point->SetActive(true);
        // Null entries are pushed too, so entry i of both lists belongs to the same draw; leaving
        // them out would shift the later pairs.
        markers.push_back(marker);
        points.push_back(point);
    }
    // Replaces the manager's lists as a whole instead of adding to them. Without a manager the
    // objects stay placed and only the error is logged.
    if (_lm) {
        _lm->_palletsPickupLocations = std::move(markers);
        _lm->_palletsDeliveryLocations = std::move(points);
    } else {
        engine().log().error("RandomLevelCreator: no level manager (_lm) to hand the pallets to");
    }
}

// No variants here: the object in the list is itself what gets shown, and those not drawn are left
// as they are.
void RandomLevelCreator::RandomPlaceSpecialObjects() {
    _specials.clear();
    const int count = drawCount(_MinSpecialObjectsToSpawn, _MaxSpecialObjectsToSpawn,
                                static_cast<int>(SpecialObjectsSpawnPositions.size()), "special objects");
    std::vector<int> unused = indices(SpecialObjectsSpawnPositions.size());
    // The count is capped at the list size, so the pool cannot run out inside the loop.
    for (int i = 0; i < count; ++i) {
        const int p = drawUnused(unused);
        _specials.push_back(p);
        if (GameObject* o = SpecialObjectsSpawnPositions[static_cast<std::size_t>(p)]) o->SetActive(true);
    }
}

TROVANIX_REGISTER_COMPONENT(RandomLevelCreator) {
    fields.add("PalletsSpawnPositions", &RandomLevelCreator::PalletsSpawnPositions);
    fields.add("_PalletsPickupObjects", &RandomLevelCreator::_PalletsPickupObjects);
    fields.add("_PalletsDeliveryObjects", &RandomLevelCreator::_PalletsDeliveryObjects);
    fields.add("_PalletsFolder", &RandomLevelCreator::_PalletsFolder);
    fields.add("_MinPalletsToSpawn", &RandomLevelCreator::_MinPalletsToSpawn);
    fields.add("_MaxPalletsToSpawn", &RandomLevelCreator::_MaxPalletsToSpawn);
    fields.add("ConeSpawnPositions", &RandomLevelCreator::ConeSpawnPositions);
    fields.add("_MinConesToSpawn", &RandomLevelCreator::_MinConesToSpawn);
    fields.add("_MaxConesToSpawn", &RandomLevelCreator::_MaxConesToSpawn);
    fields.add("PotykaczSpawnPositions", &RandomLevelCreator::PotykaczSpawnPositions);
    fields.add("_MinPotykaczToSpawn", &RandomLevelCreator::_MinPotykaczToSpawn);
    fields.add("_MaxPotykaczToSpawn", &RandomLevelCreator::_MaxPotykaczToSpawn);
    fields.add("LettersObjects", &RandomLevelCreator::LettersObjects);
    fields.add("LettersPositions", &RandomLevelCreator::LettersPositions);
    fields.add("SpecialObjectsSpawnPositions", &RandomLevelCreator::SpecialObjectsSpawnPositions);
    fields.add("_MinSpecialObjectsToSpawn", &RandomLevelCreator::_MinSpecialObjectsToSpawn);
    fields.add("_MaxSpecialObjectsToSpawn", &RandomLevelCreator::_MaxSpecialObjectsToSpawn);
    fields.add("_lm", &RandomLevelCreator::_lm);
}

}  // namespace trovanix
