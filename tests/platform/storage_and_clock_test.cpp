/*
 * Exercises preferences, file access, folder locking, random numbers and clock text, mostly
 * against real files in a temporary folder that each test makes for itself. Preferences are built
 * on a file system and a log that the test passes in, so a test can count or fail writes and can
 * read the reported problems from a capturing sink. The file system tests replace createNewFile in
 * a subclass, because atomic writes create their temporary file through it. Special files such as
 * FIFOs are created with mkfifo, so the tests need a POSIX system.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>
#include <sys/stat.h>

#include "platform/services/Device.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/FolderLock.h"
#include "platform/storage/Preferences.h"
#include "platform/time/Random.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TempDir;
using trovanix::testing::TestEngine;

TEST(Preferences, TypedValuesSurviveSaveAndReload) {
    TempDir dir;
    {
        // The first engine lives in an inner scope and is destroyed before the second one opens
        // the same data folder, so the values checked below have to come back through the saved
        // file.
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

// The number of writes follows the saves: the first save writes once, an unchanged store adds
// nothing, the failed save makes it 2 and the retry 3.
TEST(Preferences, AnUnchangedStoreIsNotWrittenAgainAndAFailedWriteIsRetried) {
    TempDir dir;
    struct Counting : LocalFileSystem {
        int writes = 0;
        bool fail = false;
        void createNewFile(const std::filesystem::path& path, const Bytes& bytes, bool flush) override {
            // The attempt is counted before the simulated full disk throws, so a failed write
            // shows up in the total as well.
            ++writes;
            if (fail) throw FileError("cannot write '" + path.string() + "': No space left on device");
            LocalFileSystem::createNewFile(path, bytes, flush);
        }
    } files;
    Log log;
    Preferences prefs(files, log, dir.path() / "prefs.json");
    prefs.SetInt("a", 1);
    ASSERT_TRUE(prefs.Save());
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(files.writes, 1);
    prefs.SetInt("a", 2);
    files.fail = true;
    // The FileError thrown by the file system must not escape from Save; the caller learns of the
    // failure from the false result.
    EXPECT_FALSE(prefs.Save());
    files.fail = false;
    prefs.SetInt("a", 1);  // back to what the file holds, but the failed write may have left it anywhere
    EXPECT_TRUE(prefs.Save());
    // The value 1 equals the one last saved successfully, so a store that compared only against
    // that save would skip the retry and stop at 2 writes.
    EXPECT_EQ(files.writes, 3);
    Preferences reread(files, log, dir.path() / "prefs.json");
    EXPECT_EQ(reread.GetInt("a"), 1);
}

// A store cut short (a full disk, an editor) is reported, and what it held is kept beside it
// before the next save writes over it.
TEST(Preferences, AnUnreadableFileIsReportedIgnoredAndKeptAsABrokenCopy) {
    TestEngine probe;
    const auto file = probe.dir.path() / "prefs.json";
    LocalFileSystem fs;
    Log log;
    auto sink = std::make_shared<CapturingSink>();
    log.addSink(sink);
    // The text stops before its two closing braces, so it is not valid JSON.
    const std::string cut = R"({"pending_cash": {"type": "float", "value": 12)";
    // The second text is valid JSON but an array instead of an object, so it has to be rejected by
    // its shape. It also overwrites the good file that the first round saved, which makes the
    // store unreadable a second time.
    for (const std::string& text : {cut, std::string("[1, 2]")}) {
        fs.writeAllBytes(file, Bytes(text.begin(), text.end()));
        Preferences prefs(fs, log, file);
        EXPECT_FALSE(prefs.HasKey("pending_cash"));
        // Setting a value gives the store something to write, and it is this save that would
        // destroy the unreadable content if no copy had been kept.
        prefs.SetInt("x", 1);
        EXPECT_TRUE(prefs.Save());
    }
    auto loggedAbout = [&](LogLevel level, const std::string& text) {
        return std::count_if(sink->entries().begin(), sink->entries().end(), [&](const LogEntry& e) {
            return e.level == level && e.text.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(loggedAbout(LogLevel::Error, "prefs.json' is unreadable and was ignored"), 2);
    EXPECT_EQ(loggedAbout(LogLevel::Warning, "Backed up broken preferences file to: " + file.string() + ".broken_1"), 1);
    // The second copy gets the next free number; reusing .broken_1 would lose the text kept in the
    // first round.
    EXPECT_EQ(loggedAbout(LogLevel::Warning, "Backed up broken preferences file to: " + file.string() + ".broken_2"), 1);
    auto textOf = [&](const std::filesystem::path& p) {
        const Bytes b = fs.readAllBytes(p);
        return std::string(b.begin(), b.end());
    };
    EXPECT_EQ(textOf(file.string() + ".broken_1"), cut);
    EXPECT_EQ(textOf(file.string() + ".broken_2"), "[1, 2]");
    // After the last save the file is readable again and holds the new value, so a store recovers
    // without help once it has been saved.
    EXPECT_EQ(Preferences(fs, log, file).GetInt("x"), 1);
}

TEST(Preferences, AFifoAtTheFileIsSaidToBeOneAndNotWaitedOn) {
    TestEngine probe;
    const auto file = probe.dir.path() / "prefs.json";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    LocalFileSystem fs;
    Log log;
    auto sink = std::make_shared<CapturingSink>();
    log.addSink(sink);
    Preferences prefs(fs, log, file);
    // The size is asserted fatally because the next check indexes entry 0, which must exist.
    // Exactly one entry also means that loading reports the problem once.
    ASSERT_EQ(sink->entries().size(), 1u);
    EXPECT_EQ(sink->entries()[0].text, "Preferences file '" + file.string() + "' is unreadable and was ignored: cannot read '" +
                                           file.string() + "': it is a FIFO, not a regular file");
    // Nothing is saved in this test, so this shows that loading alone leaves no backup behind.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".broken_1"));
}

// Each of the first four entries breaks its type in its own way: null is no number, 1e300 is
// beyond a float, 4294967296 is 2^32 and would become 0 if cut to 32 bits, and 2.5 would lose its
// fraction as an int. They must be dropped rather than converted, with one log entry each, while
// the two good entries in the same file stay usable.
TEST(Preferences, AnEntryThatDoesNotFitItsTypeCostsOnlyThatEntry) {
    TestEngine probe;
    const auto file = probe.dir.path() / "prefs.json";
    LocalFileSystem fs;
    const std::string text = R"({"nan": {"type": "float", "value": null},
        "huge": {"type": "float", "value": 1e300}, "wide": {"type": "int", "value": 4294967296},
        "half": {"type": "int", "value": 2.5}, "kept": {"type": "float", "value": 7.5},
        "sessions": {"type": "int", "value": 3}})";
    fs.writeAllBytes(file, Bytes(text.begin(), text.end()));
    Log log;
    auto sink = std::make_shared<CapturingSink>();
    log.addSink(sink);
    Preferences prefs(fs, log, file);
    for (const char* bad : {"nan", "huge", "wide", "half"}) EXPECT_FALSE(prefs.HasKey(bad)) << bad;
    EXPECT_FLOAT_EQ(prefs.GetFloat("kept"), 7.5f);
    EXPECT_EQ(prefs.GetInt("sessions"), 3);
    EXPECT_EQ(sink->entries().size(), 4u);
}

TEST(FileSystem, AtomicWriteReplacesAndCopyOverwrites) {
    TempDir dir;
    LocalFileSystem fs;
    const auto a = dir.path() / "a.dat";
    const auto b = dir.path() / "b.dat";
    fs.writeAllBytesAtomic(a, Bytes{1, 2, 3});
    fs.writeAllBytesAtomic(a, Bytes{4});
    EXPECT_EQ(fs.readAllBytes(a), Bytes{4});
    // The distance between a directory iterator and the end iterator is the number of entries in
    // the folder. The check has to come before the copy below, which adds b.dat.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "only a.dat: no temporary file stays";
    fs.copy(a, b, true);
    EXPECT_EQ(fs.readAllBytes(b), Bytes{4});
    // b.dat exists by now, so a copy that may not overwrite has to throw.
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
    // The limit is inclusive: 3 bytes pass with a limit of 3 and are refused with a limit of 2.
    EXPECT_EQ(fs.readAllBytes(small, 3), (Bytes{1, 2, 3}));
    EXPECT_THROW(fs.readAllBytes(small, 2), FileTooLargeError);
    // A sparse file of 4 GiB: refused by its size, nothing is read or allocated.
    const auto huge = dir.path() / "huge";
    { std::ofstream(huge) << ""; }
    // The shift is done in 64 bits because 4 * 2^30 = 4294967296 does not fit a 32-bit int. The
    // file must already exist for resize_file, hence the empty stream written and closed just
    // before.
    std::filesystem::resize_file(huge, std::uint64_t{4} << 30);
    EXPECT_THROW(fs.readAllBytes(huge, 1 << 20), FileTooLargeError);
}

// Whatever is not a regular file is refused by what it is, at once: a FIFO without a writer is
// never waited on, a device without an end is never read.
TEST(FileSystem, ReadersRefuseWhatIsNotARegularFileAndSayWhatItIs) {
    TempDir dir;
    LocalFileSystem fs;
    const auto fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Row {
        std::filesystem::path path;
        const char* says;
    };
    for (const Row& r : {Row{fifo, "it is a FIFO, not a regular file"}, Row{"/dev/zero", "it is a device, not a regular file"},
                         Row{dir.path(), "it is a folder, not a regular file"}}) {
        // Both readers, the member function and the free function, are held to the same wording
        // for every kind of path.
        for (int reader = 0; reader < 2; ++reader) {
            try {
                if (reader == 0) fs.readAllBytes(r.path, 1 << 20);
                else ReadRegularFile(r.path, 1 << 20);
                ADD_FAILURE() << r.path << " was read";
            } catch (const FileMissingError&) {
                // These paths exist, so calling them missing would mislead. Handlers are tried in
                // order, and the more specific type therefore has to stand before FileError.
                ADD_FAILURE() << r.path << " is said to be missing";
            } catch (const FileError& e) {
                EXPECT_NE(std::string(e.what()).find("'" + r.path.string() + "': " + r.says), std::string::npos) << e.what();
            }
        }
    }
    EXPECT_THROW(ReadRegularFile(dir.path() / "none", 10), FileMissingError);
    // A missing parent folder counts as missing too, just like a missing file in an existing
    // folder.
    EXPECT_THROW(ReadRegularFile(dir.path() / "none" / "deeper", 10), FileMissingError);
    LocalFileSystem().writeAllBytes(dir.path() / "small", Bytes{'a', 'b'});
    EXPECT_EQ(ReadRegularFile(dir.path() / "small", 2), "ab");
    EXPECT_THROW(ReadRegularFile(dir.path() / "small", 1), FileTooLargeError);
}

TEST(FileSystem, AtomicWritesKeepTheTargetsModeAndNewFilesInTheUsersFolderAreTheOwnersOnly) {
    TempDir dir;
    LocalFileSystem fs;
    namespace sfs = std::filesystem;
    // The mask keeps only the permission bits, so the results can be compared directly with
    // combinations of perms values.
    auto modeOf = [](const sfs::path& p) { return sfs::status(p).permissions() & sfs::perms::mask; };
    const auto target = dir.path() / "a.dat";
    fs.writeAllBytesAtomic(target, Bytes{1});
    EXPECT_EQ(modeOf(target), sfs::perms::owner_read | sfs::perms::owner_write);
    // Modes the umask would narrow are kept as they are.
    for (sfs::perms mode : {sfs::perms::owner_read, sfs::perms::owner_all | sfs::perms::group_write,
                            sfs::perms::owner_read | sfs::perms::owner_write | sfs::perms::others_read}) {
        sfs::permissions(target, mode);
        // The first mode, owner_read alone, makes the target read-only, yet the write must
        // succeed: the bytes go to a temporary file that then takes the target's place, which
        // needs write access to the folder and not to the old file. The second mode is 0720, which
        // a common umask of 022 would narrow to 0700 if the mode were only requested at creation.
        fs.writeAllBytesAtomic(target, Bytes{2});
        EXPECT_EQ(modeOf(target), mode);
        EXPECT_EQ(fs.readAllBytes(target), Bytes{2});
    }
}

TEST(FileSystem, TemporaryFilesHaveNamesOfTheirOwnAndNeverGoThroughALink) {
    TempDir dir;
    // Records the temporary names the atomic writes use.
    struct Recording : LocalFileSystem {
        std::vector<std::filesystem::path> created;
        // The default for flush is repeated because C++ takes default arguments from the static
        // type of the object, and the calls further down use this type without giving flush. The
        // path is recorded before the real call, so refused names are recorded as well; the count
        // of 2 must therefore be checked before those calls.
        void createNewFile(const std::filesystem::path& path, const Bytes& bytes, bool flush = true) override {
            created.push_back(path);
            LocalFileSystem::createNewFile(path, bytes, flush);
        }
    } fs;
    const auto target = dir.path() / "a.dat";
    fs.writeAllBytesAtomic(target, Bytes{1});
    fs.writeAllBytesAtomic(target, Bytes{2});
    ASSERT_EQ(fs.created.size(), 2u);
    // Two writes to the same target must not share a temporary name, or they could collide with
    // each other or with a leftover file.
    EXPECT_NE(fs.created[0], fs.created[1]);
    for (const auto& temp : fs.created) {
        EXPECT_EQ(temp.parent_path(), dir.path());
        EXPECT_TRUE(temp.filename().string().starts_with("a.dat.tmp-")) << temp;
        // The names that are generated and the names that are recognised as temporary have to
        // agree, since leftovers are told apart from other files by name.
        EXPECT_TRUE(FileSystem::isTemporaryName(temp.filename().string())) << temp;
    }
    EXPECT_EQ(fs.readAllBytes(target), Bytes{2});

    // A name that is taken, by a file or by a link planted there (to a file or to nowhere), is
    // never opened: the link's target is neither written nor created.
    const auto outside = dir.path() / "outside";
    fs.writeAllBytes(outside, Bytes{7});
    const auto taken = dir.path() / "taken", link = dir.path() / "link", dangling = dir.path() / "dangling";
    fs.writeAllBytes(taken, Bytes{9});
    std::filesystem::create_symlink(outside, link);
    std::filesystem::create_symlink(dir.path() / "nowhere", dangling);
    // The dangling link is the subtle case: an existence test follows links and would report this
    // name as free, and an ordinary open for writing would then create the file at "nowhere".
    for (const auto& name : {taken, link, dangling}) EXPECT_THROW(fs.createNewFile(name, Bytes{5}), FileExistsError) << name;
    EXPECT_EQ(fs.readAllBytes(outside), Bytes{7});
    EXPECT_EQ(fs.readAllBytes(taken), Bytes{9});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere"));
}

TEST(FileSystem, StaleTemporariesOfKilledWritersAreRemovedAndNothingElse) {
    TempDir dir;
    const auto d = dir.path();
    LocalFileSystem fs;
    // A matching suffix is .tmp- followed by 16 lowercase hexadecimal digits, and something must
    // stand in front of it. That is why the bare suffix, the short one and the uppercase one used
    // below all stay.
    const std::string hex = ".tmp-0123456789abcdef";
    for (const std::string& name : std::vector<std::string>{"trovanix.dat" + hex, "prefs.json" + hex, "trovanix.dat",
                                                            "notes.txt", "trovanix.dat.tmp-short",
                                                            "trovanix.dat.tmp-0123456789ABCDEF", hex})
        fs.writeAllBytes(d / name, Bytes{1});
    const auto outside = d / "outside.txt";
    fs.writeAllBytes(outside, Bytes{3});
    std::filesystem::create_symlink(outside, d / ("planted" + hex));
    std::filesystem::create_directories(d / ("folder" + hex));

    // The three removed are the leftovers of trovanix.dat and prefs.json and the planted link. The
    // folder stays even though its name matches.
    EXPECT_EQ(RemoveStaleTemporaryFiles(d), 3u);
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(d)) left.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared
    // with the list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{hex, "folder" + hex, "notes.txt", "outside.txt", "trovanix.dat",
                                              "trovanix.dat.tmp-0123456789ABCDEF", "trovanix.dat.tmp-short"}));
    EXPECT_EQ(fs.readAllBytes(outside), Bytes{3}) << "a link is removed, never followed";

    // With a prefix only the files of that name go (the legacy save's beside its data folder).
    fs.writeAllBytes(d / ("data.dat" + hex), Bytes{1});
    fs.writeAllBytes(d / ("data2.dat" + hex), Bytes{1});
    // The prefix includes .tmp- and so covers the whole target name: data2.dat does not match it,
    // and neither do the files left over from the first part.
    EXPECT_EQ(RemoveStaleTemporaryFiles(d, "data.dat.tmp-"), 1u);
    EXPECT_TRUE(std::filesystem::exists(d / ("data2.dat" + hex)));
}

TEST(FolderLock, OneHolderAtATimeTheOtherWaitsABoundedTimeNamingTheFolder) {
    TempDir dir;
    // The optional lets the lock be released at a chosen moment with reset(). Both holders live in
    // this one process, so the lock has to exclude a second holder there as well as in another
    // process.
    std::optional<FolderLock> first = FolderLock::acquire(dir.path(), std::chrono::milliseconds(0));
    const auto start = std::chrono::steady_clock::now();
    try {
        FolderLock::acquire(dir.path(), std::chrono::milliseconds(150));
        FAIL() << "a second holder";
    } catch (const FolderBusyError& e) {
        EXPECT_NE(std::string(e.what()).find("'" + dir.path().string() + "' is in use by another trovanix process"),
                  std::string::npos) << e.what();
    }
    // The refusal must not come before the full 150 ms have passed, which shows that the second
    // caller really waited.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    // Let go while another waits: the waiter gets it.
    std::thread release([&] {
        // The pause gives the main thread time to start waiting before the lock is let go. The
        // limit of 5 seconds below leaves ample room for a slow machine.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        first.reset();
    });
    EXPECT_NO_THROW(FolderLock::acquire(dir.path(), std::chrono::seconds(5)));
    // The thread must be joined before it goes out of scope, since destroying a joinable
    // std::thread ends the program. The check above is therefore a non-fatal EXPECT, which cannot
    // return from the test early.
    release.join();
    // A folder that does not exist is a file error, with nothing to wait for.
    EXPECT_THROW(FolderLock::acquire(dir.path() / "missing", std::chrono::milliseconds(0)), FileError);
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(0, 5);
        EXPECT_EQ(x, b.Range(0, 5));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 5);
        // Two different seeds may still agree on a single draw from five values, so one difference
        // anywhere in the 1000 rounds is enough.
        differs |= x != c.Range(0, 5);
        float f = a.Range(-1.0f, 1.0f);
        // The results are dropped, but the draws are needed: b and c must make the same calls as
        // a, or b's next integer would come from another place in the sequence.
        b.Range(-1.0f, 1.0f);
        c.Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_TRUE(differs);
    // The upper end of an integer range is excluded, so 3 to 3 contains no value; the lower bound
    // is returned for it.
    EXPECT_EQ(a.Range(3, 3), 3);
}

TEST(Clock, TicksAndCultureText) {
    // 2026-12-23 01:02:03 UTC
    const Ticks t = kUnixEpochTicks + 1797987723LL * kTicksPerSecond;
    EXPECT_EQ(formatCultureDateTime(t), "12/23/2026 1:02:03 AM");
    // Twelve hours later it is 13:02:03, which the 12-hour text shows as 1 PM. The hour is not
    // padded with a zero, while minutes and seconds are.
    EXPECT_EQ(formatCultureDateTime(t + 12 * 3600 * kTicksPerSecond), "12/23/2026 1:02:03 PM");
    // Tick 0 is midnight on the first day of year 1. Hour 0 is written as 12 AM, and the year is
    // not padded.
    EXPECT_EQ(formatCultureDateTime(0), "1/1/1 12:00:00 AM");
    // The second argument is the local offset from UTC in ticks: 3600 seconds move 1:02:03 to
    // 2:02:03.
    ManualClock clock(t, 3600 * kTicksPerSecond);
    EXPECT_EQ(clock.localNowText(), "12/23/2026 2:02:03 AM");
    SystemClock system;
    // The real clock is compared only loosely, with a moment 365 days before t, so the test relies
    // on the machine's clock being set later than that.
    EXPECT_GT(system.utcNowTicks(), t - 365LL * 86400 * kTicksPerSecond);
}
