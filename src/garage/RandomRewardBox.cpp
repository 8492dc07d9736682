/*
 * Draws one reward from the unlock table and, as a separate step, writes it to the profile. The
 * draw gathers the locked indexes by category, rolls item or cash, then rolls the category or the
 * cash tier. All rolls come from the Random passed in, so adding or reordering one changes what a
 * given seed yields.
 */
#include "garage/RandomRewardBox.h"

#include <vector>

#include "platform/time/Random.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {

struct Candidates {
    std::vector<int> forklifts, paints, drivers, others;
    bool empty() const { return forklifts.empty() && paints.empty() && drivers.empty() && others.empty(); }
};

void collect(const IntTable& unlocks, int first, int last, std::vector<int>& out) {
    // An index past the end of a short table is skipped, so it cannot be drawn.
    for (int i = first; i <= last; ++i)
        if (static_cast<std::size_t>(i) < unlocks.size() && unlocks[static_cast<std::size_t>(i)] == 0) out.push_back(i);
}

// Inclusive on both ends, as the box's odds are stated.
int roll(Random& random, int minInclusive, int maxInclusive) { return random.Range(minInclusive, maxInclusive + 1); }

// The comma operator sets the picture, then returns the amount. Tiers are tested from the top: a
// roll of 85 gives picture 3 and 10000.
std::int32_t cashForRoll(int b, int& image) {
    if (b >= 96) return image = 4, 25000;
    if (b >= 81) return image = 3, 10000;
    if (b >= 51) return image = 2, 5000;
    if (b >= 31) return image = 1, 2500;
    return image = 0, 1000;
}

}  // namespace

RandomReward DrawRandomReward(const IntTable& unlocks, Random& random) {
    Candidates c;
    collect(unlocks, 0, 7, c.forklifts);
    collect(unlocks, 10, 39, c.paints);
    collect(unlocks, 50, 94, c.drivers);
    collect(unlocks, 100, 115, c.others);

    // The range shrinks with what is left, so a pick cannot fall through to an empty driver list:
    // with drivers gone but paints left it is 0 to 69, which the paint test catches.
    const int range = !c.drivers.empty() ? 101 : !c.paints.empty() ? 70 : !c.others.empty() ? 10 : 5;

    int b = roll(random, 0, 100);
    // With nothing locked, an item roll is redone within 51 to 100, which forces cash.
    if (c.empty() && b <= 50) b = roll(random, 51, 100);

    RandomReward reward;
    if (b <= 50) {
        const int pick = roll(random, 0, range - 1);
        const std::vector<int>* list = &c.drivers;
        reward.category = GarageCategory::Drivers;
        // An empty category passes its share on: pick 3 without forklifts tries others, then
        // paints, then drivers.
        if (pick <= 5 && !c.forklifts.empty()) {
            list = &c.forklifts;
            reward.category = GarageCategory::ForkliftTypes;
        } else if (pick <= 10 && !c.others.empty()) {
            list = &c.others;
            reward.category = GarageCategory::Others;
        } else if (pick <= 70 && !c.paints.empty()) {
            list = &c.paints;
            reward.category = GarageCategory::Paints;
        }
        // The ranges above make the chosen list non-empty: drivers are the fallback only while
        // the range is 101, which needs drivers left.
        reward.kind = RandomReward::Kind::Item;
        reward.unlockIndex = (*list)[static_cast<std::size_t>(random.Range(0, static_cast<int>(list->size())))];
        // Table index back to item number: driver index 57 is picture 7, as drivers start at 50.
        reward.image = reward.unlockIndex - unlockIndexOf(reward.category, 0);
        return reward;
    }
    reward.kind = RandomReward::Kind::Cash;
    reward.cash = cashForRoll(roll(random, 0, 100), reward.image);
    return reward;
}

void ApplyRandomReward(PlayerDataManager& profile, const RandomReward& reward) {
    if (reward.kind == RandomReward::Kind::Cash) {
        profile.SetRewardsToBeAdded(0, static_cast<float>(reward.cash), 0);
        return;
    }
    profile.ChangeUnlockData(reward.unlockIndex, 1);
    profile.SaveUserData();
    profile.SetNewItems(reward.category == GarageCategory::ForkliftTypes, reward.category == GarageCategory::Paints,
                        reward.category == GarageCategory::Drivers, reward.category == GarageCategory::Others,
                        reward.unlockIndex);
}

}  // namespace trovanix
