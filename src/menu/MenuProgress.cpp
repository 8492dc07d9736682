/*
 * Derives what the menu shows and allows from the profile's raw tables: stars, challenge counts,
 * open levels, license requirements, training results and the special warehouse's dates. The
 * functions keep no state, so callers may ask in any order and get the current profile's answer.
 * Table reads go through Entry, which makes a missing entry count as not played. Career results
 * build up from one level's counts to a warehouse's summary, while the stars of all career levels
 * decide which warehouses open. Configured dates become ticks, which are then compared with the
 * current time.
 */
#include "menu/MenuProgress.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/LevelIds.h"
#include "core/TextFormat.h"
#include "menu/MenuBars.h"

namespace trovanix::progress {

int Entry(const IntTable& table, int id) {
    return id >= 0 && static_cast<std::size_t>(id) < table.size() ? table[static_cast<std::size_t>(id)] : 0;
}

// Ids are 1-based, so 1 is taken off before dividing: id 10 gives 9 / 10 = 0 and id 11 gives 10 /
// 10 = 1.
std::optional<int> WarehouseOfLevel(int id) {
    if (id < kFirstCareerLevel || id > kLastCareerLevel) return std::nullopt;
    return (id - 1) / kLevelsPerWarehouse;
}

// ---- Career ---------------------------------------------------------------------------------

LevelCounts& LevelCounts::operator+=(const LevelCounts& o) {
    stars += o.stars;
    easy += o.easy;
    normal += o.normal;
    hard += o.hard;
    extreme += o.extreme;
    return *this;
}

// Values outside 0..4 are held to the range as well: -2 gives 0 stars and 7 gives 3.
int StarsOfProgress(int progress) { return progress == 4 ? 3 : std::clamp(progress, 0, 3); }

// One table value can stand for two challenges: 2 in the first table counts as an easy and a
// normal one, 2 in the second as a normal and a hard one. With progress 3 and table values 2, 1,
// 1, 0 the level has 3 stars, 1 easy, 2 normal, 1 hard and 0 extreme, a sum of 7.
LevelCounts CountsOfLevel(const ProfileData& p, int id) {
    const int progress = Entry(p.levelsSaveDataTable, id);
    const int c1 = Entry(p.challenges_1_SaveDataTable, id);
    const int c2 = Entry(p.challenges_2_SaveDataTable, id);
    const int c3 = Entry(p.challenges_3_SaveDataTable, id);
    const int c4 = Entry(p.challenges_4_SaveDataTable, id);
    LevelCounts c;
    c.stars = StarsOfProgress(progress);
    c.easy = (c1 == 1 || c1 == 2) ? 1 : 0;
    c.normal = (c1 == 2 ? 1 : 0) + ((c2 == 1 || c2 == 2) ? 1 : 0) + (c4 == 1 ? 1 : 0);
    c.hard = (c2 == 2 ? 1 : 0) + (c3 == 1 ? 1 : 0);
    c.extreme = progress == 4 ? 1 : 0;
    return c;
}

// Stars play no part here. Table values 2, 2, 1, 1 are what give the full 1, 3 and 2.
bool ExtremeAllowed(const LevelCounts& c) { return c.easy == 1 && c.normal == 3 && c.hard == 2; }

std::array<std::string, 4> ChallengeTexts(const LevelCounts& c) {
    return {formatCount(c.easy, 1), formatCount(c.normal, 3), formatCount(c.hard, 2), formatCount(c.extreme, 1)};
}

// Ids the table does not reach add 0, so the result stays within 0..30.
int StarsOfTenLevels(const ProfileData& p, int first) {
    int sum = 0;
    for (int id = first; id < first + 10; ++id) sum += std::clamp(Entry(p.levelsSaveDataTable, id), 0, 3);
    return sum;
}

int TotalCareerStars(const ProfileData& p) {
    int total = 0;
    for (int id = kFirstCareerLevel; id <= kLastCareerLevel; ++id)
        total += StarsOfProgress(Entry(p.levelsSaveDataTable, id));
    return total;
}

WarehouseSummary SummaryOfWarehouse(const ProfileData& p, int warehouse) {
    WarehouseSummary s;
    for (int i = 1; i <= s.levels; ++i) s.counts += CountsOfLevel(p, CareerLevelId(warehouse, i));
    // Rounding comes before the cast because the product can fall just short of a whole number: 29
    // points give 0.29 * 100 = 28.999..., which a bare cast would turn into 28.
    s.percent = static_cast<int>(roundHalfEven(static_cast<double>(s.counts.sum()) / (10.0 * s.levels) * 100.0));
    return s;
}

// Warehouse 0 is open whatever the total. Warehouse 2 needs 35 stars, so 34 keep it closed and 35
// open it.
bool WarehouseOpen(int warehouse, int totalStars) {
    if (warehouse == 0) return true;
    if (warehouse < 0 || warehouse >= kWarehouses) return false;
    return totalStars >= kStarsToUnlockWarehouse[static_cast<std::size_t>(warehouse)];
}

// Looks only at the level before: ids 1, 11 and 21 start a warehouse and are open, while id 12
// needs progress above 0 at id 11. The warehouse's own star requirement is added by
// CareerLevelPlayable.
bool CareerLevelOpen(const ProfileData& p, int id) {
    if (!WarehouseOfLevel(id)) return false;
    return (id - 1) % kLevelsPerWarehouse == 0 || Entry(p.levelsSaveDataTable, id - 1) > 0;
}

bool CareerLevelPlayable(const ProfileData& p, int id) {
    const auto w = WarehouseOfLevel(id);
    // The order matters: w is tested before it is dereferenced, and the walk over all career
    // levels for the total runs only when the level itself is open.
    return w && CareerLevelOpen(p, id) && WarehouseOpen(*w, TotalCareerStars(p));
}

// ---- License levels and modes ---------------------------------------------------------------

int LicenseLevelForMode(Mode mode) {
    switch (mode) {
        case Mode::Rodeo: return 7;
        case Mode::PalletPressure: return 10;
        case Mode::RandomDelivery: return 15;
        case Mode::Sandbox: return 20;
    }
    // Reached only by a value outside the four modes; 26 asks for more than any of them does.
    return 26;
}

int LicenseLevel(const ProfileData& p, float pendingExperience) {
    // Pending experience is whole points in practice; the sum is taken as the bars credit it. It is
    // read back from the preferences file, so a value past any reward (or not a number) is held to
    // what a profile can hold before it is converted, where it would otherwise be undefined.
    const double pending = std::isnan(pendingExperience)
                               ? 0.0
                               : std::clamp<double>(pendingExperience, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max());
    // Both parts are widened to 64 bits, so two values near the 32-bit limit add without overflow.
    // The cast drops a fraction: 120.9 pending points count as 120.
    return LicenseLevelOf(static_cast<std::int64_t>(p.playerExperience) + static_cast<std::int64_t>(pending));
}

bool ModeOpen(Mode mode, int licenseLevel) { return licenseLevel >= LicenseLevelForMode(mode); }
int LicenseLevelForRodeoLevel(int n) { return n + 6; }
int LicenseLevelForPalletPressureLevel(int n) { return n + 9; }

// ---- Training -------------------------------------------------------------------------------

bool TrainingLevelAlwaysOpen(int n) {
    // k is the place within the category. Levels 0, 6 and 12 are open from the start, and in
    // category 2 also levels 14 and 16.
    const int k = n % kTrainingLevelsPerCategory;
    return k == 0 || (n / kTrainingLevelsPerCategory == 2 && (k == 2 || k == 4));
}

bool TrainingLevelOpen(const ProfileData& p, int n) {
    if (n < 0 || n >= kTrainingCategories * kTrainingLevelsPerCategory) return false;
    // A level that is always open may still have 0 stored, so the table alone cannot decide.
    return TrainingLevelAlwaysOpen(n) || Entry(p.levelsSaveDataTable, kTrainingBase + n) >= 1;
}

bool TrainingLevelCompleted(const ProfileData& p, int n) {
    if (n < 0 || n >= kTrainingCategories * kTrainingLevelsPerCategory) return false;
    return Entry(p.levelsSaveDataTable, kTrainingBase + n) >= 2;
}

// One completed level of six gives 16.67, shown as 17. A category outside 0..2 has no valid levels
// and gives 0.
int TrainingCategoryPercent(const ProfileData& p, int category) {
    int completed = 0;
    for (int k = 0; k < kTrainingLevelsPerCategory; ++k)
        completed += TrainingLevelCompleted(p, category * kTrainingLevelsPerCategory + k) ? 1 : 0;
    return static_cast<int>(roundHalfEven(completed / static_cast<double>(kTrainingLevelsPerCategory) * 100.0));
}

int TotalTrainingCompleted(const ProfileData& p) {
    int n = 0;
    for (int id = kTrainingBase; id < kTrainingBase + 18; ++id) n += Entry(p.levelsSaveDataTable, id) == 2 ? 1 : 0;
    return n;
}

// ---- Special warehouse ----------------------------------------------------------------------

std::optional<int> SpecialSetOfName(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(kSpecialSets)); ++i) {
        const std::string_view prefix = kSpecialSets[i].prefix;
        // Sizes are compared first, so std::equal cannot read past the end of the name. Only the
        // name is lowered, which means the prefixes in kSpecialSets must be lower case to match.
        if (prefix.size() == name.size() &&
            std::equal(prefix.begin(), prefix.end(), name.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            }))
            return i;
    }
    return std::nullopt;
}

bool SpecialLevelOpen(const ProfileData& p, int base, int k) {
    if (k < 0 || k >= kSpecialSetLevels) return false;
    // Testing k == 0 first keeps the id just before the set from being read as its previous level.
    return k == 0 || Entry(p.levelsSaveDataTable, base + k - 1) > 0;
}

namespace {

constexpr std::int64_t kTicksPerDay = 86400LL * kTicksPerSecond;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// Needs m in 1..12, as it indexes the table; makeTicks checks the month before calling.
int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Days from 0001-01-01 to the date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    // January and February count as the end of the year before, which puts the leap day last.
    // 0001-01-01 becomes year 0 with doy 306, and 306 - 719468 + 719162 = 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 719162;  // from 1970-01-01, then moved to 0001-01-01
}

// Reads digits (at least `minDigits`, at most `maxDigits`) at `at`; false when there are none.
bool readNumber(std::string_view s, std::size_t& at, int minDigits, int maxDigits, int& out) {
    int n = 0;
    int digits = 0;
    // Stops at maxDigits and leaves further digits for the caller's next check to reject. The
    // position moves and out is written even when too few digits were found, so callers give up on
    // false.
    while (at < s.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(s[at]))) {
        n = n * 10 + (s[at] - '0');
        ++at;
        ++digits;
    }
    out = n;
    return digits >= minDigits;
}

bool expect(std::string_view s, std::size_t& at, char c) {
    if (at >= s.size() || s[at] != c) return false;
    ++at;
    return true;
}

// Refuses dates such as 2023-02-29, as well as hour 24 and second 60. The month test precedes
// daysInMonth in the same condition.
std::optional<Ticks> makeTicks(int y, int mo, int d, int h, int mi, int se) {
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > daysInMonth(y, mo)) return std::nullopt;
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) return std::nullopt;
    return daysFromCivil(y, mo, d) * kTicksPerDay + ((h * 60LL + mi) * 60LL + se) * kTicksPerSecond;
}

// "HH:MM[:SS]" from `at`; the seconds are optional.
bool readTime(std::string_view s, std::size_t& at, int minHourDigits, int& h, int& mi, int& se) {
    se = 0;
    if (!readNumber(s, at, minHourDigits, 2, h) || !expect(s, at, ':') || !readNumber(s, at, 2, 2, mi)) return false;
    if (at < s.size() && s[at] == ':') {
        ++at;
        if (!readNumber(s, at, 2, 2, se)) return false;
    }
    return true;
}

}  // namespace

std::optional<Ticks> ParseConfigDate(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::size_t at = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    // A dash at index 4 picks the form, and the length test keeps that index inside the text.
    // "2026-1-5" is too short, falls through to the older form and fails there at the first slash.
    if (text.size() >= 10 && text[4] == '-') {
        // "YYYY-MM-DD[( |T)HH:MM[:SS]]"
        if (!readNumber(text, at, 4, 4, y) || !expect(text, at, '-') || !readNumber(text, at, 2, 2, mo) ||
            !expect(text, at, '-') || !readNumber(text, at, 2, 2, d))
            return std::nullopt;
        if (at < text.size()) {
            if (text[at] != ' ' && text[at] != 'T') return std::nullopt;
            ++at;
            if (!readTime(text, at, 2, h, mi, se)) return std::nullopt;
        }
        // Anything left over makes the whole text invalid; a date followed by other words is not
        // read in part.
        if (at != text.size()) return std::nullopt;
        return makeTicks(y, mo, d, h, mi, se);
    }
    // The older form: "M/D/YYYY[ H:MM[:SS][ AM|PM]]".
    if (!readNumber(text, at, 1, 2, mo) || !expect(text, at, '/') || !readNumber(text, at, 1, 2, d) ||
        !expect(text, at, '/') || !readNumber(text, at, 4, 4, y))
        return std::nullopt;
    if (at < text.size()) {
        if (!expect(text, at, ' ') || !readTime(text, at, 1, h, mi, se)) return std::nullopt;
        if (at < text.size()) {
            if (!expect(text, at, ' ') || text.size() - at != 2) return std::nullopt;
            const std::string_view half = text.substr(at, 2);
            at += 2;
            // With AM or PM the hour must be 1..12: 12 AM becomes 0, 12 PM stays 12 and 1 PM
            // becomes 13. Without either, the hour is taken on the 24-hour clock.
            if (h < 1 || h > 12) return std::nullopt;
            if (half == "AM") h = h == 12 ? 0 : h;
            else if (half == "PM") h = h == 12 ? 12 : h + 12;
            else return std::nullopt;
        }
    }
    return makeTicks(y, mo, d, h, mi, se);
}

std::string FormatShortDate(Ticks ticks) {
    const std::string full = formatCultureDateTime(ticks);
    // Without a space, find returns npos and the whole text is kept.
    return full.substr(0, full.find(' '));
}

// A date given without a time means its midnight, so an end of 2026-12-31 closes the window as
// that day begins. If the end is not after the start, the window is never open.
SpecialWindow SpecialWindowAt(Ticks now, Ticks start, Ticks end) {
    if (now < start) return SpecialWindow::Before;
    if (now < end) return SpecialWindow::Open;
    return SpecialWindow::After;
}

}  // namespace trovanix::progress
