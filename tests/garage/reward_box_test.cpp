/*
 * Draws rewards from hand-made unlock tables and checks what may come out, how often, and what a
 * reward does to the profile. DrawRandomReward takes a table and a random source and returns a
 * reward without changing the table, so a test can draw thousands of times from one state.
 * ApplyRandomReward is the separate step that writes a reward into the player's data. In the
 * tables 0 is locked, 1 unlocked and 2 owned, and only entries at 0 may be drawn.
 */
#include <gtest/gtest.h>

#include <map>

#include "garage/RandomRewardBox.h"
#include "platform/time/Random.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

IntTable allLocked() { return IntTable(kUnlockTableLength, 0); }

// Both ends are included: own(t, 0, 7) marks eight entries.
void own(IntTable& t, int first, int last) {
    for (int i = first; i <= last; ++i) t[static_cast<std::size_t>(i)] = 2;
}

}  // namespace

// Each call starts a new Random from the seed, so the text depends on the seed and the number of
// draws alone. The table stays all locked, so the same item could turn up twice.
static std::string drawSequence(std::uint64_t seed, int draws) {
    Random random(seed);
    const IntTable unlocks = allLocked();
    std::string seen;
    for (int i = 0; i < draws; ++i) {
        const auto r = DrawRandomReward(unlocks, random);
        seen += r.kind == RandomReward::Kind::Cash ? "cash " + std::to_string(r.cash)
                                                    : std::string(toString(r.category)) + " " + std::to_string(r.unlockIndex);
        seen += ";";
    }
    return seen;
}

TEST(RandomRewardBox, AFixedSeedGivesAKnownSequence) {
    // Seed 7's first rolls are 56 (cash), 77 (the 5000 tier), 30 (an item), 8 (an other item).
    EXPECT_EQ(drawSequence(7, 6), "cash 5000;others 108;paints 26;cash 5000;cash 1000;cash 1000;");
    // Holds only while no random state is carried over from one call to the next.
    EXPECT_EQ(drawSequence(7, 6), drawSequence(7, 6));
    EXPECT_NE(drawSequence(8, 6), drawSequence(7, 6));
}

TEST(RandomRewardBox, NeverGivesAnOwnedOrUnlockedItemAndPaysCashWhenNothingIsLeft) {
    Random random(11);
    IntTable unlocks = allLocked();
    // Entries such as 8, 9 and 40 to 49 stay at 0, so the category check below also fails if one
    // of them is offered as a forklift type or a paint.
    own(unlocks, 0, 7);
    own(unlocks, 10, 39);
    own(unlocks, 100, 115);
    unlocks[60] = 1;  // unlocked but not bought: no longer a candidate
    std::map<GarageCategory, int> items;
    for (int i = 0; i < 2000; ++i) {
        const auto r = DrawRandomReward(unlocks, random);
        if (r.kind == RandomReward::Kind::Item) {
            ASSERT_EQ(r.category, GarageCategory::Drivers);
            ASSERT_EQ(unlocks[static_cast<std::size_t>(r.unlockIndex)], 0) << r.unlockIndex;
            ASSERT_LE(r.unlockIndex, 94);  // drivers from 45 on are never drawn
            ++items[r.category];
        }
    }
    // Guards against a loop that passes because it drew nothing but cash.
    EXPECT_GT(items[GarageCategory::Drivers], 800);

    // This also turns entry 60 from 1 to 2. No drawable item is left now, although entries such as
    // 95 to 99 are still 0, so every draw has to fall back to cash.
    own(unlocks, 50, 94);
    for (int i = 0; i < 500; ++i) {
        const auto r = DrawRandomReward(unlocks, random);
        ASSERT_EQ(r.kind, RandomReward::Kind::Cash);
        ASSERT_TRUE(r.cash == 1000 || r.cash == 2500 || r.cash == 5000 || r.cash == 10000 || r.cash == 25000);
    }
}

TEST(RandomRewardBox, TheCategoryFollowsWhatIsLeft) {
    // Only other items left: every item draw is an other item.
    IntTable onlyOthers = allLocked();
    own(onlyOthers, 0, 94);
    Random random(3);
    int itemDraws = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto r = DrawRandomReward(onlyOthers, random);
        if (r.kind != RandomReward::Kind::Item) continue;
        ++itemDraws;
        ASSERT_EQ(r.category, GarageCategory::Others);
        // Other items start at entry 100, so entry 108 has image 8.
        ASSERT_EQ(r.image, r.unlockIndex - 100);
    }
    EXPECT_GT(itemDraws, 400);

    // Every driver gone but paints locked: forklift types, other items and paints share 0..69;
    // forklift type 8 and paints from 30 on are never drawn.
    IntTable noDrivers = allLocked();
    own(noDrivers, 50, 99);
    std::map<GarageCategory, int> seen;
    for (int i = 0; i < 4000; ++i) {
        const auto r = DrawRandomReward(noDrivers, random);
        if (r.kind != RandomReward::Kind::Item) continue;
        ++seen[r.category];
        ASSERT_NE(r.unlockIndex, 8);
        ASSERT_TRUE(r.unlockIndex < 40 || r.unlockIndex >= 100) << r.unlockIndex;
    }
    // Uses count because reading seen[Drivers] would itself add the key with a zero.
    EXPECT_EQ(seen.count(GarageCategory::Drivers), 0u);
    const double total = seen[GarageCategory::ForkliftTypes] + seen[GarageCategory::Others] + seen[GarageCategory::Paints];
    // Shares are taken of the item draws only, cash being skipped above. 6 of 70 is about 0.086,
    // so 0.056 to 0.116 passes; 5 of 70 is about 0.071, so 0.041 to 0.101 passes.
    EXPECT_NEAR(seen[GarageCategory::ForkliftTypes] / total, 6.0 / 70, 0.03);
    EXPECT_NEAR(seen[GarageCategory::Others] / total, 5.0 / 70, 0.03);
}

TEST(RandomRewardBox, ApplyingUnlocksAndMarksNewOrAddsPendingCash) {
    TestEngine e;
    PlayerDataManager& pdm = *PlayerDataManager::Instance(*e);
    RandomReward item;
    item.kind = RandomReward::Kind::Item;
    item.category = GarageCategory::Paints;
    item.unlockIndex = 14;
    ApplyRandomReward(pdm, item);
    EXPECT_EQ(pdm.GetItemUnlockData(14), 1);
    EXPECT_TRUE(pdm._newItems && pdm._newPaints && !pdm._newDrivers);
    EXPECT_EQ(pdm._newItemID, 14);

    RandomReward cash;
    // The kind is left at its default, which has to be Cash for the sums below to hold.
    cash.cash = 5000;
    ApplyRandomReward(pdm, cash);
    ApplyRandomReward(pdm, cash);
    // Two rewards of 5000 add up in the pending cash, while the current cash stays untouched.
    EXPECT_FLOAT_EQ(pdm.GetCashToBeAdded(), 10000.0f);
    EXPECT_EQ(pdm.GetCurrentCash(), 0);
}
