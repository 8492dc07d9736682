/*
 * Reads the garage's item table from JSON and answers lookups of items, unlock fees and forklift
 * figures. load checks the document as it goes through Reader, which throws a ConfigError naming
 * the file and the place at the first fault, so a caller receives a complete catalogue or none.
 * Ranges of items are spread out into one list per category, where an item's number is its
 * position, and find relies on that. The index functions map a category and number to positions in
 * other tables.
 */
#include "garage/GarageCatalogue.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "profile/GPGSIds.h"
#include "platform/storage/FileSystem.h"

namespace trovanix {

namespace {

// The order must follow the values of GarageCategory: toString and load use the category's value
// as the index here, and load uses these texts as JSON keys.
constexpr std::array<std::string_view, kGarageCategoryCount> kCategoryKeys = {"drivers", "forklift_types", "paints",
                                                                             "others"};
// First unlock index of each category, in the same order as the keys. Paint 3 becomes 10 + 3 = 13
// and driver 3 becomes 53; the blocks leave room for 10 forklift types, 40 paints and 50 drivers
// before one runs into the next.
constexpr std::array<int, kGarageCategoryCount> kUnlockBase = {50, 0, 10, 100};

using Json = nlohmann::json;

// Typed access to the parsed table. The where argument is the path to the value being read, and it
// goes into the error text so that a mistake in the table can be found.
class Reader {
public:
    explicit Reader(const std::filesystem::path& file) : file_(file.string()) {}

    // Marked noreturn because the callers carry on as if the check had passed: member, for one,
    // dereferences its iterator right after it.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw ConfigError(file_ + ": " + where + ": " + what);
    }

    // The reference points into the caller's document, so it is valid only while that document
    // lives.
    const Json& member(const Json& object, std::string_view key, const std::string& where) const {
        auto it = object.find(key);
        if (it == object.end()) fail(where, "'" + std::string(key) + "' is missing");
        return *it;
    }

    // Refuses misspelt or surplus keys, but not absent ones; those are reported when member asks
    // for them. It also establishes that the value is an object before its members are read.
    void onlyKeys(const Json& object, std::initializer_list<std::string_view> keys, const std::string& where) const {
        if (!object.is_object()) fail(where, "expected an object");
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool known = false;
            for (auto k : keys) known = known || it.key() == k;
            if (!known) fail(where, "unknown key '" + it.key() + "'");
        }
    }

    int wholeNumber(const Json& j, const std::string& where) const {
        // The check is on the JSON type, so 3.0 is refused although its value is whole.
        if (!j.is_number_integer()) fail(where, "expected a whole number");
        const auto v = j.get<std::int64_t>();
        if (v < 0 || v > std::numeric_limits<std::int32_t>::max()) fail(where, "expected a number from 0");
        return static_cast<int>(v);
    }

    float fraction(const Json& j, const std::string& where) const {
        if (!j.is_number()) fail(where, "expected a number");
        const double v = j.get<double>();
        if (!(v >= 0 && v <= 1)) fail(where, "expected a number from 0 to 1");
        return static_cast<float>(v);
    }

    std::string text(const Json& j, const std::string& where) const {
        if (!j.is_string()) fail(where, "expected a text");
        return j.get<std::string>();
    }

private:
    std::string file_;
};

}  // namespace

std::string_view toString(GarageCategory category) { return kCategoryKeys[static_cast<std::size_t>(category)]; }

// A price of 0 counts as for sale. The finite test keeps NaN and infinity out, which wholePrice
// needs before it casts.
bool GarageItem::forSale() const { return std::isfinite(price) && price >= 0 && price != kNotForSalePrice; }

std::int32_t GarageItem::wholePrice() const {
    // Prices are whole amounts; a fraction is dropped, as the amount is taken in whole units.
    return forSale() && price < 2147483520.0f ? static_cast<std::int32_t>(price) : std::numeric_limits<std::int32_t>::max();
}

int unlockIndexOf(GarageCategory category, int number) {
    return kUnlockBase[static_cast<std::size_t>(category)] + number;
}

// Forklift type, paint and driver have one position each, while other items are placed by slot: a
// slot of 1 gives 2 + 1 = 3, the position after the driver's.
int customizationIndexOf(GarageCategory category, int number) {
    switch (category) {
        case GarageCategory::ForkliftTypes: return 0;
        case GarageCategory::Paints: return 1;
        case GarageCategory::Drivers: return 2;
        case GarageCategory::Others: return 2 + otherItemSlot(number);
    }
    return 0;
}

// Returns null for a number outside the list. The pointer refers to the catalogue's own entry and
// must not outlive it.
const GarageItem* GarageCatalogue::find(GarageCategory category, int number) const {
    const auto& list = items(category);
    if (number < 0 || number >= static_cast<int>(list.size())) return nullptr;
    return &list[static_cast<std::size_t>(number)];
}

// A linear search by exact text, which load also uses to detect a type listed twice.
const ForkliftStats* GarageCatalogue::stats(std::string_view type) const {
    for (const auto& s : stats_)
        if (s.type == type) return &s;
    return nullptr;
}

GarageCatalogue GarageCatalogue::load(const std::filesystem::path& file) {
    Reader r(file);
    std::string text;
    try {
        text = ReadRegularFile(file, kMaxContentFileSize);
    } catch (const FileError& e) {
        // File errors are turned into ConfigError, as parse errors are below, so callers have one
        // type to catch for a bad table.
        throw ConfigError(std::string(e.what()) + " (the garage's item table)");
    }
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw ConfigError(file.string() + ": not valid JSON: " + e.what());
    }
    // The description key is accepted here but not read.
    r.onlyKeys(doc, {"description", "unlock_fees", "categories", "forklift_stats"}, "the table");

    GarageCatalogue catalogue;
    const Json& fees = r.member(doc, "unlock_fees", "the table");
    r.onlyKeys(fees, {"drivers", "forklift_types", "paints", "others"}, "unlock_fees");
    const Json& categories = r.member(doc, "categories", "the table");
    r.onlyKeys(categories, {"drivers", "forklift_types", "paints", "others"}, "categories");

    for (int c = 0; c < kGarageCategoryCount; ++c) {
        const auto category = static_cast<GarageCategory>(c);
        const std::string key(kCategoryKeys[static_cast<std::size_t>(c)]);
        catalogue.fees_[static_cast<std::size_t>(c)] =
            r.wholeNumber(r.member(fees, key, "unlock_fees"), "unlock_fees: " + key);

        const Json& ranges = r.member(categories, key, "categories");
        // An empty list is refused, so a loaded catalogue has at least one item in every category.
        if (!ranges.is_array() || ranges.empty()) r.fail("categories: " + key, "expected a list of item ranges");
        auto& list = catalogue.items_[static_cast<std::size_t>(c)];
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const std::string where = "categories: " + key + "[" + std::to_string(i) + "]";
            const Json& range = ranges[i];
            r.onlyKeys(range, {"from", "to", "price", "currency"}, where);
            const int from = r.wholeNumber(r.member(range, "from", where), where + ": from");
            const int to = r.wholeNumber(r.member(range, "to", where), where + ": to");
            // The list's size is the next free number: after a range 0..3 it is 4, so the next
            // range must start at 4. This keeps number and position equal.
            if (from != static_cast<int>(list.size()))
                r.fail(where, "items must follow on without gaps or overlaps: expected 'from' " +
                                  std::to_string(list.size()) + ", got " + std::to_string(from));
            if (to < from) r.fail(where, "'to' is below 'from'");
            // Stops a mistyped 'to' before the loop below fills the list. Both ends are known to
            // be at least 0 here, so the subtraction cannot overflow.
            if (to - from > 1000) r.fail(where, "a range of more than 1000 items");

            GarageItem item;
            item.category = category;
            const Json& price = r.member(range, "price", where);
            if (price.is_string() && price.get<std::string>() == "not for sale") {
                item.price = kNotForSalePrice;
            } else if (price.is_number() && price.get<double>() >= 0 && price.get<double>() < 1e9) {
                item.price = price.get<float>();
            } else {
                r.fail(where + ": price", "expected a number from 0 below 1000000000 or \"not for sale\"");
            }
            // The currency may be left out; the item then keeps its default, just as it does when
            // the text is "cash".
            if (auto it = range.find("currency"); it != range.end()) {
                const auto currency = r.text(*it, where + ": currency");
                if (currency == "letters") item.currency = GarageCurrency::Letters;
                else if (currency != "cash") r.fail(where + ": currency", "expected \"cash\" or \"letters\", got \"" + currency + "\"");
            }
            // Both ends are included, so 4 to 6 adds three items that differ in number alone and
            // share the range's price and currency.
            for (int n = from; n <= to; ++n) {
                item.number = n;
                list.push_back(item);
            }
        }
    }

    const Json& stats = r.member(doc, "forklift_stats", "the table");
    if (!stats.is_array()) r.fail("forklift_stats", "expected a list");
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const std::string where = "forklift_stats[" + std::to_string(i) + "]";
        const Json& s = stats[i];
        r.onlyKeys(s, {"type", "weight", "max_speed", "lift_capacity", "speed_bar", "lift_bar", "weight_bar"}, where);
        ForkliftStats out;
        out.type = r.text(r.member(s, "type", where), where + ": type");
        out.weight = r.text(r.member(s, "weight", where), where + ": weight");
        out.maxSpeed = r.text(r.member(s, "max_speed", where), where + ": max_speed");
        out.liftCapacity = r.text(r.member(s, "lift_capacity", where), where + ": lift_capacity");
        out.speedBar = r.fraction(r.member(s, "speed_bar", where), where + ": speed_bar");
        out.liftBar = r.fraction(r.member(s, "lift_bar", where), where + ": lift_bar");
        out.weightBar = r.fraction(r.member(s, "weight_bar", where), where + ": weight_bar");
        // Checked before the entry is added, since afterwards the search would find the entry
        // itself.
        if (catalogue.stats(out.type)) r.fail(where, "type \"" + out.type + "\" is listed twice");
        catalogue.stats_.push_back(std::move(out));
    }
    return catalogue;
}

}  // namespace trovanix
