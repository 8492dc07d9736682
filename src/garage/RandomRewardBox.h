#pragma once
// The reward box's draw: the unlock of one random locked item (forklift types 0-7, paints 0-29,
// drivers 0-44, other items 0-15) or a random amount of cash by its tiers, on the game's seeded
// random source.

#include <cstdint>

#include "garage/GarageCatalogue.h"
#include "profile/ProfileData.h"

namespace trovanix {

class PlayerDataManager;
class Random;

struct RandomReward {
    enum class Kind { Item, Cash };
    Kind kind = Kind::Cash;
    // An item: its category, its unlock-table index and its picture (the item number).
    GarageCategory category = GarageCategory::Drivers;
    int unlockIndex = 0;
    int image = 0;
    // Cash: the amount and its tier's picture 0..4.
    std::int32_t cash = 0;
};

// Draws from the locked entries of `unlocks` (the profile's unlock table); changes nothing.
RandomReward DrawRandomReward(const IntTable& unlocks, Random& random);
// Hands the reward to the profile: an item is unlocked (buyable), saved and marked new; cash is
// added to the pending rewards that are credited with the level's.
void ApplyRandomReward(PlayerDataManager& profile, const RandomReward& reward);

}  // namespace trovanix
