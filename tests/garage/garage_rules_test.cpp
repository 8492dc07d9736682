/*
 * Checks the garage's item table and the rules for unlocking, buying and equipping against a
 * player profile. GarageRules takes prices and fees from the game's table, which is loaded once
 * and shared, and reads and writes balances, unlock values and equipped items in one engine's
 * PlayerDataManager. An unlock value is 0 for locked, 1 for buyable and 2 for owned. One index
 * range holds the four categories: forklift types from 0, paints from 10, drivers from 50 and
 * others from 100. Starting items are granted before the other rules are called.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "garage/GarageRules.h"
#include "profile/PlayerDataManager.h"
#include "profile/GPGSIds.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TempDir;
using trovanix::testing::TestEngine;

namespace {

// The file is read on the first call, and the reference then stays valid for the rest of the
// process, longer than the fixtures that use it. If loading throws, the static stays unset and the
// next call tries again.
const GarageCatalogue& gameCatalogue() {
    static const GarageCatalogue c = GarageCatalogue::load(EngineOptions{}.contentDir / "config" / "garage_items.json");
    return c;
}

struct GarageTest : ::testing::Test {
    TestEngine e;
    PlayerDataManager& pdm = *PlayerDataManager::Instance(*e);
    GarageRules garage{pdm, gameCatalogue()};

    void SetUp() override { garage.GrantStartingItems(); }
};

}  // namespace

TEST(GarageCatalogue, GameTableCoversTheProfileRangesWithTheirPricesAndStats) {
    const auto& c = gameCatalogue();
    // Numbers start at 0, so 50 drivers end at 49 and 30 paints at 29; asking for paint 30 gives
    // null.
    EXPECT_EQ(c.count(GarageCategory::Drivers), 50);
    EXPECT_EQ(c.count(GarageCategory::ForkliftTypes), 9);
    EXPECT_EQ(c.count(GarageCategory::Paints), 30);
    EXPECT_EQ(c.count(GarageCategory::Others), 16);
    EXPECT_EQ(c.unlockFee(GarageCategory::ForkliftTypes), 10000);
    EXPECT_EQ(c.unlockFee(GarageCategory::Paints), 5000);
    EXPECT_FALSE(c.find(GarageCategory::Drivers, 49)->forSale());
    EXPECT_EQ(c.find(GarageCategory::ForkliftTypes, 8)->currency, GarageCurrency::Letters);
    ASSERT_NE(c.stats("5"), nullptr);
    EXPECT_EQ(c.stats("5")->maxSpeed, "32 km/h");
    EXPECT_FLOAT_EQ(c.stats("7")->speedBar, 0.8f);
    EXPECT_EQ(c.stats("8"), nullptr);  // type 8 has no stats
    EXPECT_EQ(c.find(GarageCategory::Paints, 30), nullptr);
}

TEST(GarageCatalogue, BadTablesAreRefusedNamingTheEntry) {
    // The correct parts, without the outer braces, which cats adds. With the one-item table used
    // for the other categories, the drivers list is the one place where a case built by cats can
    // go wrong.
    const std::string base = R"("unlock_fees": {"drivers": 1, "forklift_types": 1, "paints": 1, "others": 1}, "forklift_stats": [])";
    const std::string one = R"([{"from": 0, "to": 0, "price": 0}])";
    auto cats = [&](const std::string& drivers) {
        return R"({)" + base + R"(, "categories": {"drivers": )" + drivers + R"(, "forklift_types": )" + one +
               R"(, "paints": )" + one + R"(, "others": )" + one + "}}";
    };
    // Ranges include both ends: 0 to 2 covers three items, so the next entry has to start at 3 and
    // one starting at 2 overlaps. Messages are matched as substrings, so a case may give just the
    // part it is about.
    const struct {
        std::string text, message;
    } cases[] = {
        {"{", "not valid JSON"},
        {cats(R"([{"from": 0, "to": 2, "price": 1}, {"from": 2, "to": 3, "price": 1}])"),
         "categories: drivers[1]: items must follow on without gaps or overlaps: expected 'from' 3, got 2"},
        {cats(R"([{"from": 1, "to": 2, "price": 1}])"), "expected 'from' 0, got 1"},
        {cats(R"([{"from": 0, "to": 0, "price": -5}])"), "categories: drivers[0]: price: expected a number from 0"},
        {cats(R"([{"from": 0, "to": 0, "price": "free"}])"), "price: expected a number"},
        {cats(R"([{"from": 0, "to": 0, "price": 1, "currency": "gold"}])"),
         "currency: expected \"cash\" or \"letters\", got \"gold\""},
        {cats(R"([{"from": 0, "to": 0, "price": 1, "colour": 3}])"), "categories: drivers[0]: unknown key 'colour'"},
        {cats(R"([{"from": 0, "price": 1}])"), "'to' is missing"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const auto file = dir.path() / "items.json";
        // The temporary stream is closed at the end of this statement, so the whole text is
        // written before load opens the file. Opening it anew also drops the previous case's text.
        std::ofstream(file) << c.text;
        try {
            (void)GarageCatalogue::load(file);
            // Records the failure without leaving the loop, so the cases after it still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ConfigError& err) {
            EXPECT_NE(std::string(err.what()).find(file.string()), std::string::npos) << err.what();
            EXPECT_NE(std::string(err.what()).find(c.message), std::string::npos) << err.what();
        }
    }
}

TEST_F(GarageTest, StartingItemsAreOwnedAndEmptySlotsGetTheirGroupsFirstItem) {
    // In item numbers: forklift type 0, paints 0 and 25 to 29, drivers 0 and 40 to 48, and the
    // first item of each attachment group. Of the two ranges just the ends are checked.
    for (int index : {0, 10, 50, 100, 104, 108, 112, 90, 98, 35, 39}) EXPECT_EQ(pdm.GetItemUnlockData(index), 2) << index;
    EXPECT_EQ(pdm.GetItemUnlockData(11), 0);
    EXPECT_EQ(pdm.GetCurrentOtherSlot1(), 0);
    EXPECT_EQ(pdm.GetCurrentOtherSlot2(), 4);
    EXPECT_EQ(pdm.GetCurrentOtherSlot3(), 8);
    EXPECT_EQ(pdm.GetCurrentOtherSlot4(), 12);
    // Writes slot 3 directly, without the ownership check that Equip makes, to see that a second
    // grant leaves a filled slot alone.
    pdm.ChangeCurrentCustomization(5, 9);
    garage.GrantStartingItems();
    EXPECT_EQ(pdm.GetCurrentOtherSlot3(), 9);  // a chosen item is kept
    EXPECT_EQ(garage.ownedCount(GarageCategory::Drivers), 10);
}

TEST_F(GarageTest, BuyingFromATableOfBalancesAndStates) {
    // Paint 3 costs 3000: 12000 leaves 9000, 2999 is one short and 3000 leaves 0. Item 5 of the
    // others costs 4500 and type 8 costs 500 letters. A refusal has to leave both balances and the
    // unlock value as they were.
    const struct {
        GarageCategory category;
        int number;
        int unlockValue;  // before buying
        std::int32_t cash, letters;
        BuyResult result;
        std::int32_t cashAfter, lettersAfter;
    } cases[] = {
        {GarageCategory::Paints, 3, 1, 12000, 0, BuyResult::Bought, 9000, 0},
        {GarageCategory::Paints, 3, 1, 2999, 0, BuyResult::CannotAfford, 2999, 0},
        {GarageCategory::Paints, 3, 1, 3000, 0, BuyResult::Bought, 0, 0},
        {GarageCategory::Paints, 3, 0, 12000, 0, BuyResult::Locked, 12000, 0},
        {GarageCategory::Paints, 3, 2, 12000, 0, BuyResult::AlreadyOwned, 12000, 0},
        {GarageCategory::Others, 5, 1, 10000, 0, BuyResult::Bought, 5500, 0},
        // Letter items spend letters, whatever the cash.
        {GarageCategory::ForkliftTypes, 8, 1, 100000, 499, BuyResult::CannotAfford, 100000, 499},
        {GarageCategory::ForkliftTypes, 8, 1, 100000, 600, BuyResult::Bought, 100000, 100},
        {GarageCategory::Drivers, 49, 1, 2000000000, 2000000000, BuyResult::NotForSale, 2000000000, 2000000000},
        {GarageCategory::Paints, 30, 1, 100, 0, BuyResult::UnknownItem, 100, 0},
    };
    for (const auto& c : cases) {
        // A new engine for each row, so that what one row buys and equips does not carry over into
        // the next.
        TestEngine fresh;
        PlayerDataManager& p = *PlayerDataManager::Instance(*fresh);
        GarageRules g(p, gameCatalogue());
        g.GrantStartingItems();
        const int index = unlockIndexOf(c.category, c.number);
        p.ChangeUnlockData(index, c.unlockValue);
        p.profile.playerCash = c.cash;
        p.profile.playerLetters = c.letters;
        const auto result = g.Buy(c.category, c.number);
        SCOPED_TRACE(std::string(toString(c.category)) + " " + std::to_string(c.number));
        EXPECT_EQ(result, c.result) << toString(result);
        EXPECT_EQ(p.GetCurrentCash(), c.cashAfter);
        EXPECT_EQ(p.GetCurrentLetters(), c.lettersAfter);
        if (c.result == BuyResult::Bought) {
            EXPECT_EQ(p.GetItemUnlockData(index), 2);
            EXPECT_TRUE(g.IsEquipped(c.category, c.number));
        } else {
            EXPECT_EQ(p.GetItemUnlockData(index), c.unlockValue);
        }
    }
}

TEST_F(GarageTest, EquipNeedsAnOwnedItemAndLandsInItsSlot) {
    EXPECT_FALSE(garage.Equip(GarageCategory::Paints, 4));  // locked
    pdm.ChangeUnlockData(unlockIndexOf(GarageCategory::Paints, 4), 1);
    EXPECT_FALSE(garage.Equip(GarageCategory::Paints, 4));  // buyable, not owned
    EXPECT_EQ(pdm.GetCurrentPaint(), 0);
    EXPECT_TRUE(garage.Equip(GarageCategory::Paints, 27));  // owned from the start
    EXPECT_EQ(pdm.GetCurrentPaint(), 27);
    pdm.ChangeUnlockData(unlockIndexOf(GarageCategory::Others, 14), 2);
    // The slot follows from the group of four: 14 / 4 = 3, the fourth slot. It stores the item
    // number 14 itself, not the place within the group, and slot 1 keeps its item.
    EXPECT_TRUE(garage.Equip(GarageCategory::Others, 14));
    EXPECT_EQ(pdm.GetCurrentOtherSlot4(), 14);
    EXPECT_EQ(pdm.GetCurrentOtherSlot1(), 0);
    pdm.ChangeUnlockData(unlockIndexOf(GarageCategory::ForkliftTypes, 3), 2);
    EXPECT_TRUE(garage.Equip(GarageCategory::ForkliftTypes, 3));
    EXPECT_EQ(pdm.GetCurrentForkliftType(), 3);
}

TEST_F(GarageTest, UnlockByFeeChargesWhatIsThereAndOnlyForALockedItem) {
    // The fee for a type is 10000, yet 4000 is enough: the charge stops at the balance and leaves
    // 0. The item becomes buyable, not owned.
    pdm.profile.playerCash = 4000;
    EXPECT_TRUE(garage.UnlockByFee(GarageCategory::ForkliftTypes, 2));
    EXPECT_EQ(pdm.GetCurrentCash(), 0);
    EXPECT_EQ(garage.state(GarageCategory::ForkliftTypes, 2), ItemState::Unlocked);
    pdm.profile.playerCash = 9000;
    EXPECT_FALSE(garage.UnlockByFee(GarageCategory::ForkliftTypes, 2));  // already buyable: no charge
    EXPECT_EQ(pdm.GetCurrentCash(), 9000);
    EXPECT_TRUE(garage.UnlockByFee(GarageCategory::Paints, 5));
    EXPECT_EQ(pdm.GetCurrentCash(), 4000);
}

TEST_F(GarageTest, AnAdvertRewardUnlocksOneItemOnce) {
    // Holds one request at a time, and take() empties it: of the three arrivals below, the first
    // gets paint 7 and the other two get nothing.
    PendingAdvertReward pending;
    pending.request({PendingAdvertReward::Kind::UnlockItem, GarageCategory::Drivers, 3});
    // A second request before any reward replaces the first: one advert, one item.
    pending.request({PendingAdvertReward::Kind::UnlockItem, GarageCategory::Paints, 7});
    int granted = 0;
    for (int arrival = 0; arrival < 3; ++arrival) {  // the reward callback arrives three times
        if (auto r = pending.take()) {
            EXPECT_TRUE(garage.Unlock(r->category, r->number));
            ++granted;
        }
    }
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(garage.state(GarageCategory::Paints, 7), ItemState::Unlocked);
    EXPECT_EQ(garage.state(GarageCategory::Drivers, 3), ItemState::Locked);
    EXPECT_FALSE(garage.Unlock(GarageCategory::Paints, 7));  // a late second unlock changes nothing
}

TEST(GarageSave, BoughtAndEquippedItemsAreInTheSaveFileAfterARestart) {
    TempDir data;
    EngineOptions options;
    options.dataDir = data.path();
    {
        // This engine has to be gone before the next one opens the same folder. No save is asked
        // for here, so the purchase must have reached the disk by the end of the block.
        TestEngine e(options);
        PlayerDataManager& p = *PlayerDataManager::Instance(*e);
        GarageRules g(p, gameCatalogue());
        g.GrantStartingItems();
        p.profile.playerCash = 20000;
        p.ChangeUnlockData(unlockIndexOf(GarageCategory::ForkliftTypes, 1), 1);
        ASSERT_EQ(g.Buy(GarageCategory::ForkliftTypes, 1), BuyResult::Bought);
    }
    TestEngine e(options);
    PlayerDataManager& p = *PlayerDataManager::Instance(*e);
    EXPECT_EQ(p.GetItemUnlockData(1), 2);
    EXPECT_EQ(p.GetCurrentForkliftType(), 1);
    // 20000 less the price of 15000. Index 50 below is driver 0, a starting item, so grants are
    // saved as well as purchases.
    EXPECT_EQ(p.GetCurrentCash(), 5000);
    EXPECT_EQ(p.GetItemUnlockData(50), 2);
}
