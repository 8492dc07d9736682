#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/Device.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/Preferences.h"
#include "platform/time/Random.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TempDir;
using trovanix::testing::TestEngine;

TEST(Preferences, TypedValuesSurviveSaveAndReload) {
    TempDir dir;
    {
        EngineOptions o;
        o.dataDir = dir.path();
        Engine e(o);
        e.prefs().SetInt("review_sessions", 3);
        e.prefs().SetFloat("cameraDistance", 7.5f);
        e.prefs().SetString("name", "x");
        EXPECT_EQ(e.prefs().GetFloat("review_sessions", -1), -1);  // wrong type reads the fallback
        EXPECT_TRUE(e.prefs().Save());
    }
    EngineOptions o;
    o.dataDir = dir.path();
    Engine e(o);
    EXPECT_EQ(e.prefs().GetInt("review_sessions"), 3);
    EXPECT_FLOAT_EQ(e.prefs().GetFloat("cameraDistance"), 7.5f);
    EXPECT_EQ(e.prefs().GetString("name"), "x");
    EXPECT_TRUE(e.prefs().HasKey("name"));
    e.prefs().DeleteKey("name");
    EXPECT_FALSE(e.prefs().HasKey("name"));
    e.prefs().DeleteAll();
    EXPECT_FALSE(e.prefs().HasKey("review_sessions"));
}

TEST(Preferences, AnUnreadableFileIsReportedAndIgnored) {
    TestEngine probe;
    const auto file = probe.dir.path() / "prefs.json";
    LocalFileSystem fs;
    fs.writeAllBytes(file, Bytes{'{', 'x'});
    Log log;
    auto sink = std::make_shared<CapturingSink>();
    log.addSink(sink);
    Preferences prefs(fs, log, file);
    EXPECT_FALSE(prefs.HasKey("x"));
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_NE(sink->entries()[0].text.find("prefs.json"), std::string::npos);
}

TEST(FileSystem, AtomicWriteReplacesAndCopyOverwrites) {
    TempDir dir;
    LocalFileSystem fs;
    const auto a = dir.path() / "a.dat";
    const auto b = dir.path() / "b.dat";
    fs.writeAllBytesAtomic(a, Bytes{1, 2, 3});
    fs.writeAllBytesAtomic(a, Bytes{4});
    EXPECT_EQ(fs.readAllBytes(a), Bytes{4});
    EXPECT_FALSE(fs.exists(dir.path() / "a.dat.tmp"));
    fs.copy(a, b, true);
    EXPECT_EQ(fs.readAllBytes(b), Bytes{4});
    EXPECT_THROW(fs.copy(a, b, false), FileError);
    try {
        fs.readAllBytes(dir.path() / "missing");
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos);
    }
}

TEST(FileSystem, AReadWithALimitRefusesALargerFileBeforeReadingIt) {
    TempDir dir;
    LocalFileSystem fs;
    const auto small = dir.path() / "small";
    fs.writeAllBytes(small, Bytes{1, 2, 3});
    EXPECT_EQ(fs.readAllBytes(small, 3), (Bytes{1, 2, 3}));
    EXPECT_THROW(fs.readAllBytes(small, 2), FileTooLargeError);
    // A sparse file of 4 GiB: refused by its size, nothing is read or allocated.
    const auto huge = dir.path() / "huge";
    { std::ofstream(huge) << ""; }
    std::filesystem::resize_file(huge, std::uint64_t{4} << 30);
    EXPECT_THROW(fs.readAllBytes(huge, 1 << 20), FileTooLargeError);
    // A file without a size is held to the limit as it is read.
    EXPECT_THROW(fs.readAllBytes("/dev/zero", 1 << 20), FileTooLargeError);
    EXPECT_THROW(fs.readAllBytes(dir.path(), 10), FileError) << "a folder is no file";
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(0, 5);
        EXPECT_EQ(x, b.Range(0, 5));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 5);
        differs |= x != c.Range(0, 5);
        float f = a.Range(-1.0f, 1.0f);
        b.Range(-1.0f, 1.0f);
        c.Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Range(3, 3), 3);
}

TEST(Clock, TicksAndCultureText) {
    // 2026-12-23 01:02:03 UTC
    const Ticks t = kUnixEpochTicks + 1797987723LL * kTicksPerSecond;
    EXPECT_EQ(formatCultureDateTime(t), "12/23/2026 1:02:03 AM");
    EXPECT_EQ(formatCultureDateTime(t + 12 * 3600 * kTicksPerSecond), "12/23/2026 1:02:03 PM");
    EXPECT_EQ(formatCultureDateTime(0), "1/1/1 12:00:00 AM");
    ManualClock clock(t, 3600 * kTicksPerSecond);
    EXPECT_EQ(clock.localNowText(), "12/23/2026 2:02:03 AM");
    SystemClock system;
    EXPECT_GT(system.utcNowTicks(), t - 365LL * 86400 * kTicksPerSecond);
}
