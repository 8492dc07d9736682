/*
 * Checks the text form of integer tables in both directions, and the sizes and defaults of a new
 * profile. Writing joins the entries with commas. Reading fills a table that already exists, so
 * the length comes from the table and not from the text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Settings.h"
#include "profile/ProfileData.h"

using namespace trovanix;

TEST(IntTableText, WritesDecimalEntriesJoinedByCommas) {
    EXPECT_EQ(CreateStringFromTable({1, -2, 30}), "1,-2,30");
    EXPECT_EQ(CreateStringFromTable({}), "");
    const std::string zeros = CreateStringFromTable(IntTable(250, 0));
    EXPECT_EQ(std::count(zeros.begin(), zeros.end(), ','), 249);
    EXPECT_EQ(std::count(zeros.begin(), zeros.end(), '0'), 250);
}

TEST(IntTableText, ReadsIntoExistingTable) {
    struct Case { std::optional<std::string> text; IntTable before; IntTable after; };
    // Entries that are absent or not a valid 32-bit integer become 0 and surplus ones are dropped:
    // "1,2,x,4" read over five nines gives 1, 2, 0, 4, 0. A null text leaves the table as it was,
    // while an empty one zeroes it.
    const Case cases[] = {
        {"1,2,x,4", IntTable(5, 9), {1, 2, 0, 4, 0}},
        {"7,8,9", IntTable(2, 0), {7, 8}},
        {std::nullopt, {5, 6}, {5, 6}},
        {"", {5, 6}, {0, 0}},
        {" 3 ,+4,-5,2147483648,1e3", IntTable(5, 1), {3, 4, -5, 0, 0}},
        {"-2147483648,,+-1", IntTable(3, 1), {INT32_MIN, 0, 0}},
    };
    for (const auto& c : cases) {
        IntTable t = c.before;
        CreateTableFromString(c.text, t);
        EXPECT_EQ(t, c.after) << c.text.value_or("(null)");
    }
}

TEST(ProfileData, DefaultsHaveFixedLengthsAndFrameRateSetting) {
    ProfileData p;
    EXPECT_EQ(p.levelsSaveDataTable.size(), 250u);
    EXPECT_EQ(p.playerCurrentCustomizationDataTable.size(), 15u);
    EXPECT_EQ(p.achievementsSaveDataTable.size(), 50u);
    ASSERT_EQ(p.playerSettingsDataTable.size(), 30u);
    EXPECT_EQ(p.playerSettingsDataTable[settings::kFrameRateLimit], 1);
    EXPECT_EQ(p.playerSettingsDataTable[settings::kSoundEffects], 0);
}
