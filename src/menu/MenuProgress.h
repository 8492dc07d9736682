#pragma once
// What the menu's level screens read from the profile: stars and challenge counts, which
// warehouses, levels and modes are open, and the special warehouse's date window. Plain functions
// of the profile's tables, so the screens, `trovanix levels` and the tests share one set of rules.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/services/Device.h"
#include "profile/ProfileData.h"

namespace trovanix::progress {

// ---- Career -------------------------------------------------------------------------------

inline constexpr int kWarehouses = 8;
inline constexpr int kLevelsPerWarehouse = 10;
inline constexpr std::array<int, kWarehouses> kStarsToUnlockWarehouse = {0, 15, 35, 65, 100, 135, 165, 200};
inline constexpr int kCareerStarsMaximum = 240;

// A table's entry; 0 for ids past its end.
int Entry(const IntTable& table, int id);

// Level i (1-based) of warehouse w: id w x 10 + i.
constexpr int CareerLevelId(int warehouse, int level) { return warehouse * kLevelsPerWarehouse + level; }
// The warehouse (0..7) of a career id; none for other ids.
std::optional<int> WarehouseOfLevel(int id);

// One level's stars and challenges, each out of its maximum (3, 1, 3, 2, 1).
struct LevelCounts {
    int stars = 0;
    int easy = 0;
    int normal = 0;
    int hard = 0;
    int extreme = 0;
    LevelCounts& operator+=(const LevelCounts& o);
    int sum() const { return stars + easy + normal + hard + extreme; }
};
LevelCounts CountsOfLevel(const ProfileData& p, int id);
// Extreme is offered on a level once its easy, normal and hard challenges are all done.
bool ExtremeAllowed(const LevelCounts& c);
// The level panel's texts of the easy, normal, hard and extreme challenges, each out of its
// maximum: "1/1", "2/3", "0/2", "0/1".
std::array<std::string, 4> ChallengeTexts(const LevelCounts& c);

// The stars of a progress value: p for 0..3, 3 for 4 (completed on Extreme too).
int StarsOfProgress(int progress);
int TotalCareerStars(const ProfileData& p);

struct WarehouseSummary {
    LevelCounts counts;  // summed over its levels
    int levels = kLevelsPerWarehouse;
    int percent = 0;  // the whole sum of 10 per level, rounded half to even
};
WarehouseSummary SummaryOfWarehouse(const ProfileData& p, int warehouse);

bool WarehouseOpen(int warehouse, int totalStars);
// The first level of each warehouse is open; any other once the level before it has a star.
bool CareerLevelOpen(const ProfileData& p, int id);
// Open and reachable: the level and its warehouse are both open.
bool CareerLevelPlayable(const ProfileData& p, int id);

// The value one step (`direction` +1 or -1) from `value` through a cyclic `order` of values,
// wrapping at both ends: the difficulty arrows of the level and settings screens. A value that is
// not in the order (a damaged save) steps from order[from].
template <std::size_t N>
constexpr int StepThroughCycle(const std::array<int, N>& order, int value, int direction, std::size_t from) {
    std::size_t at = from;
    for (std::size_t i = 0; i < N; ++i)
        if (order[i] == value) at = i;
    const auto n = static_cast<long>(N);
    return order[static_cast<std::size_t>(((static_cast<long>(at) + direction) % n + n) % n)];
}

// The stars of ten levels from id `first` on, 0..3 each (rodeo and pallet-pressure levels).
int StarsOfTenLevels(const ProfileData& p, int first);

// ---- License levels and modes ----------------------------------------------------------------

enum class Mode { Rodeo, PalletPressure, RandomDelivery, Sandbox };
int LicenseLevelForMode(Mode mode);  // 7, 10, 15, 20
// The license level that opens things: experience plus the experience still pending.
int LicenseLevel(const ProfileData& p, float pendingExperience);
bool ModeOpen(Mode mode, int licenseLevel);
// Rodeo level n (1..10) opens at license level n + 6 (level 1 with the screen, at 7).
int LicenseLevelForRodeoLevel(int n);
// Pallet-pressure level n (1..10) opens at license level n + 9 (level 1 with the screen, at 10).
int LicenseLevelForPalletPressureLevel(int n);

// ---- Training ------------------------------------------------------------------------------

inline constexpr int kTrainingCategories = 3;
inline constexpr int kTrainingLevelsPerCategory = 6;
// Training level n (0..17): 0 locked, 1 open, 2 completed, as stored at id 100 + n.
bool TrainingLevelAlwaysOpen(int n);
bool TrainingLevelOpen(const ProfileData& p, int n);
bool TrainingLevelCompleted(const ProfileData& p, int n);
int TrainingCategoryPercent(const ProfileData& p, int category);
int TotalTrainingCompleted(const ProfileData& p);

// ---- Special warehouse -------------------------------------------------------------------

// The set of a special warehouse name ("Winter", "Easter", "Summer", "Haloween", "xxx"): its
// index in kSpecialSets; none for any other name.
std::optional<int> SpecialSetOfName(std::string_view name);
// Level k (0..11) of the set at `base` opens when k is 0 or level k - 1 has a star. Stars and locks
// read the set's own ids, where its levels write.
bool SpecialLevelOpen(const ProfileData& p, int base, int k);

// A date of the menu's configuration. The form written is "YYYY-MM-DD" or "YYYY-MM-DD HH:MM[:SS]"
// (a "T" may stand for the space); the form older configurations hold, the device's general date
// and time ("12/24/2026 1:02:03 PM", month first, the time optional), is read as well. None for
// anything else, or a date that does not exist.
std::optional<Ticks> ParseConfigDate(std::string_view text);
// "M/D/YYYY", the short date the tile shows.
std::string FormatShortDate(Ticks ticks);

enum class SpecialWindow { Before, Open, After };
// Before the start; open from the start (included) to the end (excluded); after it.
SpecialWindow SpecialWindowAt(Ticks now, Ticks start, Ticks end);

}  // namespace trovanix::progress
