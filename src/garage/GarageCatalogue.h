#pragma once
// The garage's item table (data/config/garage_items.json): what each tile costs and in which
// currency, the fees that unlock a locked item, and the stats of the forklift types. How an item
// maps onto the profile's unlock and customization tables is fixed here too.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix {

// Grid indices of the garage's categories.
enum class GarageCategory { Drivers = 0, ForkliftTypes = 1, Paints = 2, Others = 3 };
inline constexpr int kGarageCategoryCount = 4;
std::string_view toString(GarageCategory category);

enum class GarageCurrency { Cash, Letters };

// The price that marks a tile as not for sale (the float nearest 987654321).
inline constexpr float kNotForSalePrice = 987654336.0f;

struct GarageItem {
    GarageCategory category = GarageCategory::Drivers;
    int number = 0;
    float price = 0;
    GarageCurrency currency = GarageCurrency::Cash;

    // A finite, non-negative price other than the not-for-sale mark.
    bool forSale() const;
    // The price as the whole amount a purchase takes; only meaningful when forSale().
    std::int32_t wholePrice() const;
};

struct ForkliftStats {
    std::string type;
    std::string weight, maxSpeed, liftCapacity;
    float speedBar = 0, liftBar = 0, weightBar = 0;
};

// Index of an item in the profile's unlock table: drivers 50 + n, forklift types n, paints 10 + n,
// other items 100 + n.
int unlockIndexOf(GarageCategory category, int number);
// Index in the current-customization table the item is equipped into: forklift type 0, paint 1,
// driver 2, other items 3..6 by their group of four.
int customizationIndexOf(GarageCategory category, int number);
// An other item's attachment slot 1..4 (items 0-3, 4-7, 8-11, 12-15).
inline int otherItemSlot(int number) { return number / 4 + 1; }

class GarageCatalogue {
public:
    // Reads the table; throws ConfigError naming the file and the entry that is wrong (unknown
    // key, a price that is not a number, a range that leaves a gap or overlaps).
    static GarageCatalogue load(const std::filesystem::path& file);

    const std::vector<GarageItem>& items(GarageCategory category) const {
        return items_[static_cast<std::size_t>(category)];
    }
    int count(GarageCategory category) const { return static_cast<int>(items(category).size()); }
    // None for a number outside the category.
    const GarageItem* find(GarageCategory category, int number) const;
    std::int32_t unlockFee(GarageCategory category) const { return fees_[static_cast<std::size_t>(category)]; }
    // The stats of a forklift type by its tile name ("0".."7"); none for any other text.
    const ForkliftStats* stats(std::string_view type) const;

private:
    std::array<std::vector<GarageItem>, kGarageCategoryCount> items_;
    std::array<std::int32_t, kGarageCategoryCount> fees_{};
    std::vector<ForkliftStats> stats_;
};

}  // namespace trovanix
