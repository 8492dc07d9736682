// The rules the level screens read from the profile, over a table of profiles: stars, challenge
// counts and percentages, what opens at which threshold, and the special warehouse's dates.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "core/LevelIds.h"
#include "menu/MenuBars.h"
#include "menu/MenuProgress.h"

using namespace trovanix;
using namespace trovanix::progress;

namespace {

void setLevel(ProfileData& p, int id, int progress, int c1 = 0, int c2 = 0, int c3 = 0, int c4 = 0) {
    p.levelsSaveDataTable[id] = progress;
    p.challenges_1_SaveDataTable[id] = c1;
    p.challenges_2_SaveDataTable[id] = c2;
    p.challenges_3_SaveDataTable[id] = c3;
    p.challenges_4_SaveDataTable[id] = c4;
}

// Every level of a warehouse at one progress value and one set of challenges.
void setWarehouse(ProfileData& p, int w, int progress, int c1 = 0, int c2 = 0, int c3 = 0, int c4 = 0) {
    for (int i = 1; i <= 10; ++i) setLevel(p, CareerLevelId(w, i), progress, c1, c2, c3, c4);
}

// The first n career levels (in id order) at three stars: 3n stars.
void threeStarsOnFirst(ProfileData& p, int n) {
    for (int id = 1; id <= n; ++id) setLevel(p, id, 3);
}

}  // namespace

TEST(MenuProgress, OneLevelsCountsFollowItsProgressAndChallenges) {
    struct Row {
        int progress, c1, c2, c3, c4;
        LevelCounts want;
        bool extremeAllowed;
    };
    const Row rows[] = {
        {0, 0, 0, 0, 0, {0, 0, 0, 0, 0}, false},
        {2, 1, 0, 0, 0, {2, 1, 0, 0, 0}, false},
        {3, 2, 0, 0, 0, {3, 1, 1, 0, 0}, false},  // c1 = 2: one easy and one normal
        {3, 0, 2, 0, 0, {3, 0, 1, 1, 0}, false},  // c2 = 2: one normal and one hard
        {3, 2, 2, 1, 1, {3, 1, 3, 2, 0}, true},   // every challenge: Extreme is offered
        {4, 2, 2, 1, 1, {3, 1, 3, 2, 1}, true},   // 4: three stars and the extreme challenge
        {4, 0, 0, 0, 0, {3, 0, 0, 0, 1}, false},
        {7, 3, 3, 2, 2, {3, 0, 0, 0, 0}, false},  // values no level writes count nothing extra
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.progress) + " " + std::to_string(r.c1) + std::to_string(r.c2) +
                     std::to_string(r.c3) + std::to_string(r.c4));
        ProfileData p;
        setLevel(p, 5, r.progress, r.c1, r.c2, r.c3, r.c4);
        const LevelCounts c = CountsOfLevel(p, 5);
        EXPECT_EQ(c.stars, r.want.stars);
        EXPECT_EQ(c.easy, r.want.easy);
        EXPECT_EQ(c.normal, r.want.normal);
        EXPECT_EQ(c.hard, r.want.hard);
        EXPECT_EQ(c.extreme, r.want.extreme);
        EXPECT_EQ(ExtremeAllowed(c), r.extremeAllowed);
    }
    // Ids past the tables read as nothing.
    ProfileData p;
    EXPECT_EQ(CountsOfLevel(p, 400).sum(), 0);
    EXPECT_EQ(CountsOfLevel(p, -1).sum(), 0);
}

TEST(MenuProgress, StarsAndPercentagesPerWarehouseForATableOfProfiles) {
    struct Row {
        const char* name;
        std::function<void(ProfileData&)> make;
        int totalStars;
        std::array<int, 8> percent;
        int warehouse0Stars;
    };
    const Row rows[] = {
        {"fresh", [](ProfileData&) {}, 0, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {"warehouse 0 three stars, no challenges", [](ProfileData& p) { setWarehouse(p, 0, 3); }, 30,
         {30, 0, 0, 0, 0, 0, 0, 0}, 30},
        {"warehouse 1 all done on Extreme", [](ProfileData& p) { setWarehouse(p, 1, 4, 2, 2, 1, 1); }, 30,
         {0, 100, 0, 0, 0, 0, 0, 0}, 0},
        {"warehouse 7 one star and easy everywhere", [](ProfileData& p) { setWarehouse(p, 7, 1, 1); }, 10,
         {0, 0, 0, 0, 0, 0, 0, 20}, 0},
        // 3 stars, 1 easy and 3 normal of a warehouse's 100 points.
        {"one level with its normal challenges", [](ProfileData& p) { setLevel(p, 41, 3, 2, 1, 0, 1); }, 3, {0, 0, 0, 0, 7, 0, 0, 0}, 0},
        {"every career level on Extreme", [](ProfileData& p) {
             for (int w = 0; w < 8; ++w) setWarehouse(p, w, 4, 2, 2, 1, 1);
         }, 240, {100, 100, 100, 100, 100, 100, 100, 100}, 30},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ProfileData p;
        r.make(p);
        EXPECT_EQ(TotalCareerStars(p), r.totalStars);
        for (int w = 0; w < 8; ++w) EXPECT_EQ(SummaryOfWarehouse(p, w).percent, r.percent[w]) << "warehouse " << w;
        EXPECT_EQ(SummaryOfWarehouse(p, 0).counts.stars, r.warehouse0Stars);
    }
}

TEST(MenuProgress, TrainingPercentagesRoundToTheNearest) {
    // 1 of 6 is 16.67 -> 17, 3 of 6 is 50, 5 of 6 is 83.33 -> 83.
    for (auto [done, want] : {std::pair{1, 17}, {3, 50}, {5, 83}, {6, 100}}) {
        ProfileData t;
        for (int k = 0; k < done; ++k) t.levelsSaveDataTable[100 + k] = 2;
        EXPECT_EQ(TrainingCategoryPercent(t, 0), want) << done;
    }
}

TEST(MenuProgress, WarehousesOpenAtTheirStarThresholdsAndLevelsAfterTheirPredecessors) {
    struct Row {
        int stars;
        int openWarehouses;  // 0..n-1 open, the rest locked
    };
    for (const Row r : {Row{0, 1}, {14, 1}, {15, 2}, {34, 2}, {35, 3}, {65, 4}, {99, 4}, {100, 5}, {135, 6},
                        {164, 6}, {165, 7}, {199, 7}, {200, 8}, {240, 8}}) {
        for (int w = 0; w < 8; ++w) EXPECT_EQ(WarehouseOpen(w, r.stars), w < r.openWarehouses) << r.stars << " stars, " << w;
    }
    EXPECT_FALSE(WarehouseOpen(8, 240));

    ProfileData p;
    // Fresh: the first level of each warehouse is open, no other.
    for (int id = 1; id <= 80; ++id) EXPECT_EQ(CareerLevelOpen(p, id), (id - 1) % 10 == 0) << id;
    // Level 11 is open but cannot be reached before 15 stars; level 12 follows level 11's star.
    EXPECT_TRUE(CareerLevelOpen(p, 11));
    EXPECT_FALSE(CareerLevelPlayable(p, 11));
    threeStarsOnFirst(p, 4);  // 12 stars
    EXPECT_TRUE(CareerLevelPlayable(p, 5));
    EXPECT_FALSE(CareerLevelPlayable(p, 6));
    setLevel(p, 5, 1);
    setLevel(p, 6, 2);  // 15 stars
    EXPECT_TRUE(CareerLevelPlayable(p, 11));
    EXPECT_FALSE(CareerLevelOpen(p, 12));
    setLevel(p, 11, 1);
    EXPECT_TRUE(CareerLevelPlayable(p, 12));
    EXPECT_FALSE(CareerLevelOpen(p, 0));
    EXPECT_FALSE(CareerLevelOpen(p, 81));
}

TEST(MenuProgress, ModesOpenAtTheirLicenseLevels) {
    struct Row {
        int experience;
        float pending;
        int license;
        bool rodeo, pressure, random, sandbox;
        int rodeoLevels, pressureLevels;  // how many of the ten are open
    };
    const Row rows[] = {
        {0, 0, 1, false, false, false, false, 0, 0},
        {52499, 0, 6, false, false, false, false, 0, 0},
        {52500, 0, 7, true, false, false, false, 1, 0},
        {52000, 500, 7, true, false, false, false, 1, 0},  // pending experience counts
        {127500, 0, 10, true, true, false, false, 4, 1},
        {167500, 0, 11, true, true, false, false, 5, 2},
        {427499, 0, 14, true, true, false, false, 8, 5},
        {427500, 0, 15, true, true, true, false, 9, 6},
        {1052500, 0, 20, true, true, true, true, 10, 10},
        {2127500, 0, 25, true, true, true, true, 10, 10},
        // Pending amounts read back from a damaged preferences file: held to a profile's range.
        {0, 1e30f, 25, true, true, true, true, 10, 10},
        {2127500, -1e30f, 1, false, false, false, false, 0, 0},
        {52500, std::numeric_limits<float>::quiet_NaN(), 7, true, false, false, false, 1, 0},
        {52500, std::numeric_limits<float>::infinity(), 25, true, true, true, true, 10, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.experience);
        ProfileData p;
        p.playerExperience = r.experience;
        const int license = LicenseLevel(p, r.pending);
        EXPECT_EQ(license, r.license);
        EXPECT_EQ(ModeOpen(Mode::Rodeo, license), r.rodeo);
        EXPECT_EQ(ModeOpen(Mode::PalletPressure, license), r.pressure);
        EXPECT_EQ(ModeOpen(Mode::RandomDelivery, license), r.random);
        EXPECT_EQ(ModeOpen(Mode::Sandbox, license), r.sandbox);
        int rodeo = 0, pressure = 0;
        for (int n = 1; n <= 10; ++n) {
            rodeo += license >= LicenseLevelForRodeoLevel(n) ? 1 : 0;
            pressure += license >= LicenseLevelForPalletPressureLevel(n) ? 1 : 0;
        }
        EXPECT_EQ(rodeo, r.rodeoLevels);
        EXPECT_EQ(pressure, r.pressureLevels);
    }
}

TEST(MenuProgress, TrainingLevelsOpenByTheirStoredState) {
    ProfileData p;
    // Fresh: the first of each category, and the third and fifth of category 2.
    for (int n = 0; n < 18; ++n) EXPECT_EQ(TrainingLevelOpen(p, n), n == 0 || n == 6 || n == 12 || n == 14 || n == 16) << n;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(TrainingCategoryPercent(p, c), 0);
    // The first driving level completed opens the second.
    p.levelsSaveDataTable[100] = 2;
    p.levelsSaveDataTable[101] = 1;
    EXPECT_TRUE(TrainingLevelOpen(p, 1));
    EXPECT_FALSE(TrainingLevelCompleted(p, 1));
    EXPECT_TRUE(TrainingLevelCompleted(p, 0));
    EXPECT_EQ(TrainingCategoryPercent(p, 0), 17);
    EXPECT_EQ(TotalTrainingCompleted(p), 1);
    EXPECT_FALSE(TrainingLevelOpen(p, 18));
}

TEST(MenuProgress, SpecialLevelsFollowTheirOwnSetsIds) {
    ProfileData p;
    const int easter = kSpecialSets[*SpecialSetOfName("Easter")].base;
    EXPECT_EQ(easter, 132);
    EXPECT_TRUE(SpecialLevelOpen(p, easter, 0));
    EXPECT_FALSE(SpecialLevelOpen(p, easter, 1));
    // Winter's first level done opens winter's second, not easter's.
    p.levelsSaveDataTable[120] = 1;
    EXPECT_TRUE(SpecialLevelOpen(p, 120, 1));
    EXPECT_FALSE(SpecialLevelOpen(p, easter, 1));
    p.levelsSaveDataTable[easter] = 2;
    EXPECT_TRUE(SpecialLevelOpen(p, easter, 1));
    EXPECT_FALSE(SpecialLevelOpen(p, easter, 12));
    EXPECT_EQ(SpecialSetOfName("Winter").value_or(-1), 0);
    EXPECT_EQ(SpecialSetOfName("xxx").value_or(-1), 4);
    EXPECT_FALSE(SpecialSetOfName("Autumn").has_value());
    EXPECT_FALSE(SpecialSetOfName("").has_value());
}

TEST(MenuProgress, ConfigDatesReadInOneFixedFormAndTheOlderOne) {
    const Ticks dec24 = *ParseConfigDate("2026-12-24");
    EXPECT_EQ(FormatShortDate(dec24), "12/24/2026");
    EXPECT_EQ(*ParseConfigDate("2026-12-24 13:05"), dec24 + (13 * 3600 + 5 * 60) * kTicksPerSecond);
    EXPECT_EQ(*ParseConfigDate("2026-12-24T13:05:09"), dec24 + (13 * 3600 + 5 * 60 + 9) * kTicksPerSecond);
    // The older stored form, month first, as the device wrote it.
    EXPECT_EQ(*ParseConfigDate("12/24/2026"), dec24);
    EXPECT_EQ(*ParseConfigDate("12/24/2026 1:05:09 PM"), dec24 + (13 * 3600 + 5 * 60 + 9) * kTicksPerSecond);
    EXPECT_EQ(*ParseConfigDate("12/24/2026 12:00:00 AM"), dec24);
    EXPECT_EQ(*ParseConfigDate(" 1/2/2027 0:00 "), *ParseConfigDate("2027-01-02"));
    // The same text means the same date whatever the device's language: day-first texts that
    // cannot be a month-first date are refused, never read another way.
    for (const char* bad : {"", "24/12/2026", "2026-13-01", "2026-02-30", "2026-12-24 24:00", "2026-12-24x",
                            "12/24/26", "12/24/2026 13:00 PM", "24.12.2026", "2026-1-5", "tomorrow"})
        EXPECT_FALSE(ParseConfigDate(bad).has_value()) << bad;
    EXPECT_TRUE(ParseConfigDate("2024-02-29").has_value());
    EXPECT_FALSE(ParseConfigDate("2025-02-29").has_value());
    // Ticks since 0001-01-01: the Unix epoch lands where the clocks put it.
    EXPECT_EQ(*ParseConfigDate("1970-01-01"), kUnixEpochTicks);
}

TEST(MenuProgress, TheSpecialWindowInsideOutsideAndAtItsEdges) {
    const Ticks start = *ParseConfigDate("2026-12-01");
    const Ticks end = *ParseConfigDate("2027-01-06");
    struct Row {
        Ticks now;
        SpecialWindow want;
    };
    for (const Row r : {Row{start - 1, SpecialWindow::Before}, {start - 86400 * kTicksPerSecond, SpecialWindow::Before},
                        {start, SpecialWindow::Open}, {start + 1, SpecialWindow::Open},
                        {*ParseConfigDate("2026-12-24 18:00"), SpecialWindow::Open}, {end - 1, SpecialWindow::Open},
                        {end, SpecialWindow::After}, {end + 86400 * kTicksPerSecond, SpecialWindow::After}})
        EXPECT_EQ(SpecialWindowAt(r.now, start, end), r.want) << r.now - start;
    // An end before the start never opens.
    EXPECT_EQ(SpecialWindowAt(start, end, start), SpecialWindow::Before);
    EXPECT_EQ(SpecialWindowAt(end, end, start), SpecialWindow::After);
}
