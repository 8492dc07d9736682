#pragma once
// What the garage may do to the profile: the state of every item, buying, equipping, unlocking
// by fee or by a rewarded advert, and the items every profile owns. The screens call these and
// only show the outcome, so the rules hold whichever button (or script) asks.

#include <cstdint>
#include <optional>

#include "garage/GarageCatalogue.h"

namespace trovanix {

class PlayerDataManager;

// Values of the profile's unlock table for an item.
enum class ItemState { Locked = 0, Unlocked = 1, Owned = 2 };

enum class BuyResult { Bought, UnknownItem, NotForSale, Locked, AlreadyOwned, CannotAfford };
const char* toString(BuyResult result);

class GarageRules {
public:
    // Keeps references to both: the catalogue must outlive the rules.
    GarageRules(PlayerDataManager& profile, const GarageCatalogue& catalogue) : profile_(profile), catalogue_(catalogue) {}
    GarageRules(PlayerDataManager&, GarageCatalogue&&) = delete;

    const GarageCatalogue& catalogue() const { return catalogue_; }

    // Locked for an item the catalogue does not have.
    ItemState state(GarageCategory category, int number) const;
    // The player holds the item's price in its currency (never true for a tile not for sale).
    bool canAfford(const GarageItem& item) const;
    // Spends the price in the item's currency, owns and equips the item and saves. Nothing
    // changes unless the result is Bought.
    BuyResult Buy(GarageCategory category, int number);
    // Equips an owned item into its customization slot and saves; false (nothing changes) when
    // the item is not owned.
    bool Equip(GarageCategory category, int number);
    bool IsEquipped(GarageCategory category, int number) const;
    // The locked item becomes buyable (saves). False when it was not locked.
    bool Unlock(GarageCategory category, int number);
    // Takes the category's unlock fee (cash stops at 0, as the fee is charged whatever the
    // balance) and unlocks the item. False, and nothing charged, when the item is not locked.
    bool UnlockByFee(GarageCategory category, int number);
    // The items every profile owns, and the default attachments of empty slots; every menu start.
    void GrantStartingItems();
    int ownedCount(GarageCategory category) const;

private:
    PlayerDataManager& profile_;
    const GarageCatalogue& catalogue_;
};

// A reward asked of a rewarded advert in the garage. Only one can wait at a time (asking again
// replaces an unanswered request, so one advert never pays twice), and it is taken once: a reward
// that arrives twice, or after the request was answered, grants nothing more.
class PendingAdvertReward {
public:
    enum class Kind { UnlockItem, Cash, Letters };
    struct Request {
        Kind kind = Kind::UnlockItem;
        GarageCategory category = GarageCategory::Drivers;
        int number = 0;
    };

    void request(Request r) { pending_ = r; }
    bool pending() const { return pending_.has_value(); }
    const std::optional<Request>& waiting() const { return pending_; }
    // The request the arrived reward pays for; none when nothing waits.
    std::optional<Request> take() {
        auto r = pending_;
        pending_.reset();
        return r;
    }
    void clear() { pending_.reset(); }

    static constexpr std::int32_t kCashReward = 10000;
    static constexpr std::int32_t kLettersReward = 50;

private:
    std::optional<Request> pending_;
};

}  // namespace trovanix
