/*
 * Decides what may happen to a garage item and writes the outcome to the player's profile. The
 * catalogue tells whether an item exists and what it costs, while the profile's unlock table holds
 * its state as a number. An item moves from Locked to Unlocked through Unlock or UnlockByFee and
 * on to Owned through Buy, and Equip accepts only owned ones. Buy, Equip and Unlock make their
 * table changes first and save once at the end.
 */
#include "garage/GarageRules.h"

#include "profile/PlayerDataManager.h"

namespace trovanix {

const char* toString(BuyResult result) {
    switch (result) {
        case BuyResult::Bought: return "Bought";
        case BuyResult::UnknownItem: return "UnknownItem";
        case BuyResult::NotForSale: return "NotForSale";
        case BuyResult::Locked: return "Locked";
        case BuyResult::AlreadyOwned: return "AlreadyOwned";
        case BuyResult::CannotAfford: return "CannotAfford";
    }
    return "?";
}

ItemState GarageRules::state(GarageCategory category, int number) const {
    if (!catalogue_.find(category, number)) return ItemState::Locked;
    // Values above 2 also count as Owned and values below 1 as Locked, so a stored 3 reads as
    // Owned and a stored -1 as Locked.
    const auto v = profile_.GetItemUnlockData(unlockIndexOf(category, number));
    if (v >= 2) return ItemState::Owned;
    return v == 1 ? ItemState::Unlocked : ItemState::Locked;
}

bool GarageRules::canAfford(const GarageItem& item) const {
    if (!item.forSale()) return false;
    const auto balance =
        item.currency == GarageCurrency::Letters ? profile_.GetCurrentLetters() : profile_.GetCurrentCash();
    return item.wholePrice() <= balance;
}

BuyResult GarageRules::Buy(GarageCategory category, int number) {
    const GarageItem* item = catalogue_.find(category, number);
    if (!item) return BuyResult::UnknownItem;
    // Locked and owned are reported before sale and price are looked at, so a locked item that is
    // not for sale yields Locked, not NotForSale.
    switch (state(category, number)) {
        case ItemState::Locked: return BuyResult::Locked;
        case ItemState::Owned: return BuyResult::AlreadyOwned;
        case ItemState::Unlocked: break;
    }
    if (!item->forSale()) return BuyResult::NotForSale;
    if (!canAfford(*item)) return BuyResult::CannotAfford;
    if (item->currency == GarageCurrency::Letters) profile_.SubstractLetters(item->wholePrice());
    else profile_.SubstractCash(item->wholePrice());
    profile_.ChangeUnlockData(unlockIndexOf(category, number), static_cast<std::int32_t>(ItemState::Owned));
    profile_.ChangeCurrentCustomization(customizationIndexOf(category, number), number);
    profile_.SaveUserData();
    return BuyResult::Bought;
}

bool GarageRules::Equip(GarageCategory category, int number) {
    if (state(category, number) != ItemState::Owned) return false;
    profile_.ChangeCurrentCustomization(customizationIndexOf(category, number), number);
    profile_.SaveUserData();
    return true;
}

bool GarageRules::IsEquipped(GarageCategory category, int number) const {
    return profile_.profile.playerCurrentCustomizationDataTable[static_cast<std::size_t>(
               customizationIndexOf(category, number))] == number;
}

bool GarageRules::Unlock(GarageCategory category, int number) {
    // state() also answers Locked for an item the catalogue lacks, so the find() test is what
    // keeps an unknown number out of the unlock table.
    if (!catalogue_.find(category, number) || state(category, number) != ItemState::Locked) return false;
    profile_.ChangeUnlockData(unlockIndexOf(category, number), static_cast<std::int32_t>(ItemState::Unlocked));
    profile_.SaveUserData();
    return true;
}

bool GarageRules::UnlockByFee(GarageCategory category, int number) {
    // Unlock makes the same test, but by then the fee would be gone, so it has to pass here first.
    // The save inside Unlock comes after both the charge and the new state.
    if (!catalogue_.find(category, number) || state(category, number) != ItemState::Locked) return false;
    profile_.SubstractCash(catalogue_.unlockFee(category));
    return Unlock(category, number);
}

void GarageRules::GrantStartingItems() {
    constexpr int kOwned = static_cast<int>(ItemState::Owned);
    for (int index : {0, 10, 50, 100, 104, 108, 112}) profile_.ChangeUnlockData(index, kOwned);
    for (int index = 90; index <= 98; ++index) profile_.ChangeUnlockData(index, kOwned);
    for (int index = 35; index <= 39; ++index) profile_.ChangeUnlockData(index, kOwned);
    // Slots 2..4 hold an item of their own group; 0 there means "never chosen".
    const std::pair<int, int> defaults[] = {{4, 4}, {5, 8}, {6, 12}};
    // Only a zero entry is filled: entry 5 holding 0 becomes 8, while one holding 9 stays 9, so a
    // choice already made survives.
    for (auto [slot, first] : defaults)
        if (profile_.profile.playerCurrentCustomizationDataTable[static_cast<std::size_t>(slot)] == 0)
            profile_.ChangeCurrentCustomization(slot, first);
}

int GarageRules::ownedCount(GarageCategory category) const {
    int owned = 0;
    for (const auto& item : catalogue_.items(category))
        if (state(category, item.number) == ItemState::Owned) ++owned;
    return owned;
}

}  // namespace trovanix
