/*
 * Checks the strings and roundings the player sees for numbers, times and labels, by comparing the
 * results of free functions with exact expected values; no state is shared between the cases.
 */
#include <gtest/gtest.h>

#include "core/TextFormat.h"

using namespace trovanix;

TEST(TextFormat, RoundsHalvesToEven) {
    struct Case { double in; std::int64_t out; };
    // Only an exact half goes to the even neighbour: 1.5 and 2.5 both give 2, while 2.5001 gives
    // 3.
    for (auto c : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{-2.5, -2}, Case{2.4999, 2},
                   Case{2.5001, 3}, Case{-0.5, 0}}) {
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
    }
}

TEST(TextFormat, TimerAndThousands) {
    EXPECT_EQ(formatTimerSeconds(0), "00:00");
    // The fraction is dropped, not rounded: 75.9 s is 1 min 15 s. Minutes run on past 59, with no
    // hours.
    EXPECT_EQ(formatTimerSeconds(75.9), "01:15");
    EXPECT_EQ(formatTimerSeconds(3600), "60:00");
    EXPECT_EQ(formatN0(std::int64_t{0}), "0");
    EXPECT_EQ(formatN0(std::int64_t{999}), "999");
    EXPECT_EQ(formatN0(std::int64_t{1000}), "1,000");
    EXPECT_EQ(formatN0(std::int64_t{-1234567}), "-1,234,567");
    EXPECT_EQ(formatN0(12345.5), "12,346");
    // INT64_MIN has no positive counterpart in 64 bits, so plain negation would overflow.
    EXPECT_EQ(formatN0(std::int64_t{INT64_MIN}), "-9,223,372,036,854,775,808");
    EXPECT_EQ(formatCount(12, 30), "12/30");
    EXPECT_EQ(strikeThrough("x"), "[s]x[/s]");
    EXPECT_EQ(formatPlaceholders("{0} of {1} {2} {x}", {"a", "b"}), "a of b {2} {x}");
}

TEST(TextFormat, ALabelTakesItsValueAfterItOrWhereItSaysSo) {
    EXPECT_EQ(withValue("Finish in", "01:30"), "Finish in 01:30");
    EXPECT_EQ(withValue("{0}以内にゴール", "01:30"), "01:30以内にゴール");
    EXPECT_EQ(withValue("Bölümü {0} içinde bitir", "01:30"), "Bölümü 01:30 içinde bitir");
    // Only {0} places the value: a label with another brace keeps it and gets the value after it.
    EXPECT_EQ(withValue("Round {1}", "3/10"), "Round {1} 3/10");
}
