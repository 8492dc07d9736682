/*
 * Checks that a log passes entries at or above its minimum level to an added sink, and that level
 * names are parsed or refused.
 */
#include <gtest/gtest.h>

#include "platform/log/Log.h"

using namespace trovanix;

TEST(Log, DeliversToSinksAndFiltersByLevel) {
    Log log;
    auto sink = std::make_shared<CapturingSink>();
    log.addSink(sink);
    log.info("a");
    log.setMinimumLevel(LogLevel::Warning);
    log.info("dropped");
    log.warning("b");
    log.error("c");
    // The first info was logged before the minimum was raised, so it still counts.
    ASSERT_EQ(sink->entries().size(), 3u);
    EXPECT_TRUE(sink->contains(LogLevel::Info, "a"));
    EXPECT_TRUE(sink->contains(LogLevel::Warning, "b"));
    EXPECT_FALSE(sink->contains("dropped"));
}

TEST(Log, ParsesLevelNames) {
    LogLevel level{};
    EXPECT_TRUE(parseLogLevel("WARNING", level));
    EXPECT_EQ(level, LogLevel::Warning);
    EXPECT_FALSE(parseLogLevel("loud", level));
}
