// Saves survive a process killed mid-save, a full disk and failed writes: the preferred file (or
// its backup) always holds a whole, loadable record.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "profile/lifecycle_support.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Every number of a saved state follows from one counter, so a record mixed from two saves or a
// partly written file shows.
void setState(PlayerDataManager& pdm, std::int32_t counter) {
    // Counter 5 gives cash 5, experience 15 and 12 pallets; a record with cash 6 and experience 15
    // would show as mixed.
    pdm.profile.playerCash = counter;
    pdm.profile.playerExperience = 3 * counter;
    pdm.profile._totalPalletsDelivered = counter + 7;
    // The remainder keeps the index between 0 and 249, provided the counter is not negative. Marks
    // from earlier counters stay set, so the table fills up as saves go on.
    pdm.profile.levelsSaveDataTable[static_cast<std::size_t>(counter % 250)] = 1;
}

// The same relations as in setState, read from the record's own fields: ca_s_d holds the cash,
// e_s_d the experience and t_p_d the pallets. Change both functions together.
void expectWholeState(const SaveData& r) {
    EXPECT_EQ(r.e_s_d, 3 * r.ca_s_d);
    EXPECT_EQ(r.t_p_d, r.ca_s_d + 7);
}

// The child: loads the save, then saves ever newer states until it is killed. It tells the parent
// through `ready` once it is saving. Exit status 3: the save it loaded was not a whole state.
[[noreturn]] void saveUntilKilled(const fs::path& dataDir, int ready) {
    EngineOptions options;
    options.dataDir = dataDir;
    Engine engine(options);
    PlayerDataManager& pdm = *PlayerDataManager::Instance(engine);
    // Goes on from the loaded value, so the numbers rise across all children and a lost save shows
    // as a step back.
    std::int32_t counter = pdm.profile.playerCash;
    // The flag is needed besides the arithmetic: a fresh profile has cash 0 and experience 0,
    // which satisfies 3 * 0. _exit skips the exit handlers and stream buffers the child inherited
    // from the test process.
    if (pdm.profile.playerExperience != 3 * counter || pdm._justCreatedFirstSave) ::_exit(3);
    bool told = false;
    for (;;) {
        setState(pdm, ++counter);
        pdm.SaveUserData();
        // Reports only after the first SaveUserData has returned, so the parent does not kill a
        // child that is still starting. If the write fails, the next round tries again.
        if (!told) {
            const char byte = 1;
            told = ::write(ready, &byte, 1) == 1;
        }
    }
}

}  // namespace

TEST(SaveCrashSafety, AProcessKilledWhileSavingLeavesALoadableProfile) {
    SaveFolder folder;
    {
        Launch first(folder.data);
        // The children need an existing save: without one the first would start a fresh profile
        // and leave with status 3. The inner scope ends this launch before any fork.
        setState(first.start(), 1);
        first.start().SaveUserData();
    }
    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(20240611);
    std::int32_t lastCounter = 1;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            // Does not return, which keeps the child out of the rest of the loop and its
            // assertions.
            saveUntilKilled(folder.data, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char byte = 0;
        // Blocks until the child reports or is gone. The parent closed its own write end just
        // before; with that still open, a child that died early would leave this read waiting for
        // good.
        const bool saving = ::read(pipeEnds[0], &byte, 1) == 1;
        ::close(pipeEnds[0]);
        // Up to 4 ms, so that over the rounds the kill hits different steps of a save.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked after the kill and the wait, so a failing assertion leaves no child running on
        // the folder. A child that left through _exit(3) sends no byte and ends up here, on Linux
        // with raw status 768, which is 3 * 256.
        ASSERT_TRUE(saving) << "the child stopped before saving, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child found a broken state, status " << status;

        // The child has been waited for by now, so nothing else writes to the folder while this
        // launch loads it.
        Launch game(folder.data);
        PlayerDataManager& pdm = game.start();
        ASSERT_TRUE(game.log().contains("Loaded save status: Valid | Signed save valid."));
        // Loading from the preferred file is required, not merely a recovery from the backup: the
        // kill must not have damaged the main file at any moment.
        ASSERT_TRUE(game.log().contains("Loaded save from: " + folder.preferred.string()));
        ASSERT_FALSE(pdm._justCreatedFirstSave);
        EXPECT_GE(pdm.GetCurrentCash(), lastCounter) << "a save went back in time";
        EXPECT_EQ(pdm.GetCurrentExperience(), 3 * pdm.GetCurrentCash());
        lastCounter = pdm.GetCurrentCash();
        // These two may lag behind the main file, since a kill can fall between the writes, but
        // each must be whole and signed and must not be newer.
        for (const fs::path& other : {folder.backup, folder.legacy}) {
            const DecodedSave d = decodeFile(other);
            EXPECT_EQ(d.status, SaveValidationStatus::Valid) << other;
            expectWholeState(d.record);
            EXPECT_LE(d.record.ca_s_d, lastCounter) << other;
        }
    }
    // Starts at 1 and each of the 25 children completes at least one save before it is killed, so
    // the counter ends at 26 or more.
    EXPECT_GT(lastCounter, 25) << "the children saved";
}

namespace {

// Local files that kill their own process at the chosen point of a save: the points are the moments
// just before and just after each flush of a file, rename and flush of a folder, counted from 1.
class KillingFileSystem : public LocalFileSystem {
public:
    int killAt = 0;  // 0: never
    int points = 0;  // points passed so far

    void createNewFile(const fs::path& path, const Bytes& bytes, bool flush) override {
        if (flush) point();
        LocalFileSystem::createNewFile(path, bytes, flush);
        if (flush) point();
    }
    void replace(const fs::path& from, const fs::path& to, bool syncFolder) override {
        point();
        LocalFileSystem::replace(from, to, syncFolder);
        point();
    }
    void syncFolder(const fs::path& folder) override {
        point();
        LocalFileSystem::syncFolder(folder);
        point();
    }

private:
    void point() {
        if (++points == killAt) ::kill(::getpid(), SIGKILL);
    }
};

}  // namespace

// Every point of a save where the order of flushes and renames matters is tried in turn: the save
// in progress is either wholly there or wholly absent, in each of the three files.
TEST(SaveCrashSafety, AKillAtEachFlushAndRenameLeavesTheOldOrTheNewSave) {
    SaveFolder folder;
    {
        Launch first(folder.data);
        PlayerDataManager& pdm = first.start();
        setState(pdm, 1);
        pdm.SaveUserData();
        setState(pdm, 2);
        pdm.SaveUserData();  // now the backup exists too
    }
    std::int32_t counter = 2;
    int pointsOfASave = 0;
    for (int killAt = 1;; ++killAt) {
        SCOPED_TRACE("killed at point " + std::to_string(killAt));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            EngineOptions options;
            options.dataDir = folder.data;
            Engine engine(options);
            auto files = std::make_unique<KillingFileSystem>();
            KillingFileSystem& killing = *files;
            engine.setFileSystem(std::move(files));
            PlayerDataManager& pdm = *PlayerDataManager::Instance(engine);
            if (pdm.profile.playerCash != counter) ::_exit(3);
            killing.points = 0;
            killing.killAt = killAt;
            setState(pdm, counter + 1);
            pdm.SaveUserData();
            ::_exit(killing.points < killAt ? 0 : 4);  // 0: the save ended before the point
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ASSERT_TRUE(finished || (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) << "status " << status;

        const DecodedSave main = decodeFile(folder.preferred);
        ASSERT_EQ(main.status, SaveValidationStatus::Valid);
        expectWholeState(main.record);
        ASSERT_TRUE(main.record.ca_s_d == counter || main.record.ca_s_d == counter + 1) << main.record.ca_s_d;
        // The backup is the main file before this save or the one before; the legacy copy may lag
        // further behind after kills before its rename, but is always whole.
        for (const fs::path& other : {folder.backup, folder.legacy}) {
            const DecodedSave d = decodeFile(other);
            EXPECT_EQ(d.status, SaveValidationStatus::Valid) << other;
            expectWholeState(d.record);
            EXPECT_LE(d.record.ca_s_d, main.record.ca_s_d) << other;
        }
        EXPECT_GE(decodeFile(folder.backup).record.ca_s_d, counter - 1);
        for (const auto& entry : fs::directory_iterator(folder.data))
            if (FileSystem::isTemporaryName(entry.path().filename().string())) fs::remove(entry.path());
        counter = main.record.ca_s_d;
        if (finished) {
            pointsOfASave = killAt - 1;
            break;
        }
        ASSERT_LT(killAt, 100) << "a save that never ends";
    }
    // The backup and main file each renamed, the main file and its folder flushed, the legacy copy
    // renamed: ten points.
    EXPECT_EQ(pointsOfASave, 10);
}

namespace {

// Local files whose chosen writes fail: a write to a temporary file of the given target (its name
// begins "<target>.tmp") writes half its bytes and then reports a full disk; a rename onto a file
// of the given name fails.
class FailingFileSystem : public LocalFileSystem {
public:
    // Compared as prefixes because the temporary name may go on after ".tmp". "trovanix.dat.tmp"
    // does not match "trovanix.dat.bak.tmp", so main and backup can fail separately.
    std::vector<std::string> failWritesTo;
    // Compared as whole names, so "trovanix.dat" leaves a rename onto "trovanix.dat.bak" alone.
    std::vector<std::string> failRenamesOnto;
    std::vector<std::string> failReadsOf;  // reads fail as a permission problem would
    // Covers writes and renames; reads still work, as on a full disk.
    bool failEverything = false;

    Bytes readAllBytes(const fs::path& path, std::size_t maxBytes) const override {
        if (matches(failReadsOf, path)) throw FileError("cannot open '" + path.string() + "': Permission denied");
        return LocalFileSystem::readAllBytes(path, maxBytes);
    }

    void createNewFile(const fs::path& path, const Bytes& bytes, bool flush) override {
        if (failEverything || startsWithAny(failWritesTo, path)) {
            LocalFileSystem::createNewFile(path, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)), flush);
            throw FileError("cannot write '" + path.string() + "': No space left on device");
        }
        LocalFileSystem::createNewFile(path, bytes, flush);
    }
    void replace(const fs::path& from, const fs::path& to, bool syncFolder) override {
        if (failEverything || matches(failRenamesOnto, to)) throw FileError("cannot rename onto '" + to.string() + "'");
        LocalFileSystem::replace(from, to, syncFolder);
    }

private:
    static bool matches(const std::vector<std::string>& names, const fs::path& path) {
        // Looks at the file name alone, so the lists need not know the test's folder.
        return std::find(names.begin(), names.end(), path.filename().string()) != names.end();
    }
    static bool startsWithAny(const std::vector<std::string>& prefixes, const fs::path& path) {
        const std::string name = path.filename().string();
        return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return name.starts_with(p); });
    }
};

ProfileData stateWithCash(std::int32_t cash) {
    ProfileData p = sampleProfile();
    p.playerCash = cash;
    return p;
}

// Compares only the beginning, because these lines end in an error text with the path of the
// folder in use.
bool loggedStartingWith(const CapturingSink& log, LogLevel level, std::string_view prefix) {
    return std::any_of(log.entries().begin(), log.entries().end(),
                       [&](const LogEntry& l) { return l.level == level && l.text.starts_with(prefix); });
}

}  // namespace

TEST(SaveWriteFailures, AFailedWriteKeepsTheLastGoodSave) {
    struct Case {
        const char* name;
        std::vector<std::string> writes, renames;
        LogLevel level;
        const char* line;
        std::int32_t mainCash, backupCash, legacyCash;  // what each file holds afterwards
    };
    // Before the save: main 100, backup 50, legacy 100; the save writes 200.
    const Case cases[] = {
        {"main write", {"trovanix.dat.tmp"}, {}, LogLevel::Error, "SaveUserData failed: ", 100, 100, 100},
        {"main rename", {}, {"trovanix.dat"}, LogLevel::Error, "SaveUserData failed: ", 100, 100, 100},
        {"backup write", {"trovanix.dat.bak.tmp"}, {}, LogLevel::Error, "SaveUserData failed: ", 100, 50, 100},
        {"legacy write", {"data.dat.tmp"}, {}, LogLevel::Warning, "Failed writing legacy save path: cannot write", 200,
         100, 100},
    };
    // The expected numbers follow from the order of a save: first main is copied to the backup,
    // then main is replaced, then legacy. A failed main write therefore finds the backup already
    // at 100, while a failed backup write stops everything and leaves it at 50. Legacy comes last
    // and its failure is just a warning: main has 200, the backup 100.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFolder folder;
        writeFile(folder.preferred, signedBytes(stateWithCash(100)));
        writeFile(folder.legacy, signedBytes(stateWithCash(100)));
        writeFile(folder.backup, signedBytes(stateWithCash(50)));
        {
            Launch game(folder.data);
            auto files = std::make_unique<FailingFileSystem>();
            // Taken before the move. Moving the unique_ptr passes on ownership without moving the
            // object, so the reference keeps working while the engine holds it.
            FailingFileSystem& failing = *files;
            game.e->setFileSystem(std::move(files));
            PlayerDataManager& pdm = game.start();
            ASSERT_EQ(pdm.GetCurrentCash(), 100);
            // Armed after the load, so start() runs on working files and only the save below meets
            // the failure.
            failing.failWritesTo = c.writes;
            failing.failRenamesOnto = c.renames;
            pdm.AddCash(100);
            pdm.SaveUserData();
            EXPECT_TRUE(loggedStartingWith(game.log(), c.level, c.line));
            EXPECT_EQ(pdm.GetCurrentCash(), 200) << "the profile in memory is kept";
        }
        EXPECT_EQ(decodeFile(folder.preferred).record.ca_s_d, c.mainCash);
        EXPECT_EQ(decodeFile(folder.backup).record.ca_s_d, c.backupCash);
        EXPECT_EQ(decodeFile(folder.legacy).record.ca_s_d, c.legacyCash);
        // Both kinds of failure leave a temporary file at the moment they throw, so a clean folder
        // means the save removed it.
        for (const auto& entry : fs::directory_iterator(folder.data))
            EXPECT_FALSE(FileSystem::isTemporaryName(entry.path().filename().string())) << entry.path() << " left behind";
        // Uses the ordinary file system again and shows what a player would get after the failure:
        // the old cash when main failed, the new cash when only legacy did.
        Launch next(folder.data);
        EXPECT_EQ(next.start().GetCurrentCash(), c.mainCash);
        EXPECT_TRUE(next.log().contains("Loaded save status: Valid | Signed save valid."));
    }
}

TEST(SaveWriteFailures, AFailedMigrationKeepsTheLoadedProfileAndTheLegacyFile) {
    SaveFolder folder;
    const SaveBytes legacy = signedBytes(sampleProfile());
    writeFile(folder.legacy, legacy);
    Launch game(folder.data);
    auto files = std::make_unique<FailingFileSystem>();
    // Set before start(), because the migration from the legacy path runs as part of loading.
    files->failWritesTo = {"trovanix.dat.tmp"};
    game.e->setFileSystem(std::move(files));
    PlayerDataManager& pdm = game.start();
    EXPECT_TRUE(loggedStartingWith(game.log(), LogLevel::Error, "Migrating the save to the preferred path failed: "));
    // A failed copy must not be mistaken for a failed load, which would replace a good profile by
    // an empty one.
    EXPECT_FALSE(game.log().contains("Creating fresh save after load failure."));
    EXPECT_FALSE(pdm._justCreatedFirstSave);
    EXPECT_EQ(pdm.GetCurrentCash(), 1234);
    EXPECT_EQ(readFile(folder.legacy), legacy);
    EXPECT_FALSE(fs::exists(folder.preferred));
}

TEST(SaveWriteFailures, AFullDiskDuringRecoveryLeavesTheFilesAsTheyWere) {
    SaveFolder folder;
    const SaveBytes good = signedBytes(sampleProfile());
    // The first 500 bytes of a valid save, enough to hold the fixed prefix but not the whole
    // record.
    const SaveBytes truncated(good.begin(), good.begin() + 500);
    writeFile(folder.preferred, truncated);
    Launch game(folder.data);
    auto files = std::make_unique<FailingFileSystem>();
    files->failEverything = true;
    game.e->setFileSystem(std::move(files));
    PlayerDataManager& pdm = game.start();
    // Three steps in turn: setting the broken file aside fails, a fresh profile is made in memory,
    // and its first save fails too. None of them may cost the player the broken file.
    EXPECT_TRUE(loggedStartingWith(game.log(), LogLevel::Error, "Failed to backup broken save: "));
    EXPECT_TRUE(game.log().contains(LogLevel::Warning, "Creating fresh save after load failure."));
    EXPECT_TRUE(loggedStartingWith(game.log(), LogLevel::Error, "SaveUserData failed: "));
    EXPECT_TRUE(pdm._justCreatedFirstSave);
    EXPECT_EQ(readFile(folder.preferred), truncated) << "the unreadable save stays for a later attempt";
    EXPECT_FALSE(fs::exists(folder.backup));
    EXPECT_FALSE(fs::exists(folder.legacy));
}

TEST(SaveWriteFailures, EveryFailedSaveIsReportedAndTheLastOneDecides) {
    SaveFolder folder;
    writeFile(folder.preferred, signedBytes(stateWithCash(100)));
    Launch game(folder.data);
    auto files = std::make_unique<FailingFileSystem>();
    FailingFileSystem& failing = *files;
    game.e->setFileSystem(std::move(files));
    PlayerDataManager& pdm = game.start();
    // A success first, so the failure seen later comes from the switch below and not from the
    // setup.
    ASSERT_TRUE(pdm.SaveUserData());
    EXPECT_FALSE(pdm.saveStatus().lastFailed);

    failing.failEverything = true;
    pdm.AddCash(5);
    EXPECT_FALSE(pdm.SaveUserData());
    EXPECT_TRUE(pdm.saveStatus().lastFailed);
    EXPECT_NE(pdm.saveStatus().lastError.find("No space left on device"), std::string::npos) << pdm.saveStatus().lastError;
    // The status outlives the profile manager: the quit saves, then tears it down.
    game.e->Quit();
    // Fetched from the engine's services, since `pdm` must not be used once Quit has torn the
    // manager down.
    const ProfileSaveStatus* status = game.e->services().get<ProfileSaveStatus>();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->lastFailed);
    // One failure from the explicit save and one from Quit; the successful save before them does
    // not count.
    EXPECT_EQ(status->failures, 2) << "the quit's save failed too";
    EXPECT_EQ(decodeFile(folder.preferred).record.ca_s_d, 100);

    // A later save that lands clears the failure.
    Launch next(folder.data);
    PlayerDataManager& again = next.start();
    EXPECT_TRUE(again.SaveUserData());
    EXPECT_FALSE(again.saveStatus().lastFailed);
    EXPECT_TRUE(again.saveStatus().lastError.empty());
}

TEST(SaveWriteFailures, AFileOrBackupThatIsAFolderFailsTheSave) {
    for (const char* which : {"main", "backup"}) {
        SCOPED_TRACE(which);
        SaveFolder folder;
        // In the backup case a good main file has to exist, so that there is something to back up
        // and something to lose.
        const bool main = std::string(which) == "main";
        if (!main) writeFile(folder.preferred, signedBytes(stateWithCash(100)));
        fs::create_directories(main ? folder.preferred : folder.backup);
        Launch game(folder.data);
        PlayerDataManager& pdm = game.start();
        // A folder in the main file's place reads as no save: the fresh profile's first save fails.
        EXPECT_EQ(pdm.saveStatus().lastFailed, main);
        EXPECT_FALSE(pdm.SaveUserData());
        EXPECT_TRUE(loggedStartingWith(game.log(), LogLevel::Error, "SaveUserData failed: "));
        // The folder is neither deleted nor replaced to make room for the file.
        EXPECT_TRUE(fs::is_directory(main ? folder.preferred : folder.backup));
        if (!main) {
            // The backup step comes before the main file is touched, so its failure leaves the 100
            // in place.
            EXPECT_EQ(decodeFile(folder.preferred).record.ca_s_d, 100);
        }
    }
}

TEST(SaveWriteFailures, AMainFileThatCannotBeReadIsNeitherRestoredNorWrittenOver) {
    SaveFolder folder;
    // Different amounts tell the outcomes apart: 100 would mean main was read after all, 50 that
    // the backup was restored, and 0 a fresh profile in memory.
    const SaveBytes main = signedBytes(stateWithCash(100)), backup = signedBytes(stateWithCash(50));
    writeFile(folder.preferred, main);
    writeFile(folder.backup, backup);
    Launch game(folder.data);
    auto files = std::make_unique<FailingFileSystem>();
    // Only the main file refuses to be read. The backup stays readable, so leaving it unused is a
    // decision of the loader and not forced on it.
    files->failReadsOf = {"trovanix.dat"};
    game.e->setFileSystem(std::move(files));
    PlayerDataManager& pdm = game.start();
    EXPECT_TRUE(game.log().contains(LogLevel::Error,
                                    "The save file could not be read, so the profile stays in memory and no save file is "
                                    "written: cannot open '" + folder.preferred.string() + "': Permission denied"));
    EXPECT_FALSE(loggedStartingWith(game.log(), LogLevel::Error, "LoadUserData failed: ")) << "not taken for a corrupt save";
    EXPECT_FALSE(loggedStartingWith(game.log(), LogLevel::Warning, "Recovered from backup"));
    EXPECT_EQ(pdm.GetCurrentCash(), 0);
    pdm.AddCash(7);
    // The file behind the permission problem may be good, so saving stays refused for this run,
    // and the Quit below must not write either. Both files are then compared byte for byte.
    EXPECT_FALSE(pdm.SaveUserData());
    EXPECT_NE(pdm.saveStatus().lastError.find("Permission denied"), std::string::npos);
    game.e->Quit();
    EXPECT_EQ(readFile(folder.preferred), main);
    EXPECT_EQ(readFile(folder.backup), backup);
    EXPECT_FALSE(fs::exists(folder.legacy));
}

// A FIFO where the save should be holds no save: it is said to be one, and the fresh profile's save
// takes its place (a folder there fails that save, as above).
TEST(SaveWriteFailures, ASaveThatIsAFifoIsSaidToBeOne) {
    SaveFolder folder;
    ASSERT_EQ(::mkfifo(folder.preferred.c_str(), 0600), 0);
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    EXPECT_TRUE(game.log().contains(LogLevel::Warning, "The save file '" + folder.preferred.string() +
                                                           "' is a FIFO, not a regular file: it holds no save"));
    EXPECT_TRUE(pdm.SaveUserData());
    EXPECT_TRUE(fs::is_regular_file(folder.preferred));
}

TEST(SaveWriteFailures, AnImportWhoseSaveFailsKeepsTheProfileTheFilesHold) {
    SaveFolder folder;
    writeFile(folder.preferred, signedBytes(stateWithCash(100)));
    Launch game(folder.data);
    auto files = std::make_unique<FailingFileSystem>();
    FailingFileSystem& failing = *files;
    game.e->setFileSystem(std::move(files));
    PlayerDataManager& pdm = game.start();
    failing.failEverything = true;
    // An import replaces the profile and saves it. When that save fails, memory has to return to
    // 100, or the running game would show a profile that is in none of the files.
    EXPECT_FALSE(pdm.ImportSaveBytes(signedBytes(stateWithCash(900)), true));
    EXPECT_EQ(pdm.GetCurrentCash(), 100);
    EXPECT_NE(pdm.importSaveError().find("No space left on device"), std::string::npos) << pdm.importSaveError();
    failing.failEverything = false;
    // The same bytes again with a working disk: the import goes through, which shows that the
    // refusal came from the write and that the earlier error does not stick.
    EXPECT_TRUE(pdm.ImportSaveBytes(signedBytes(stateWithCash(900)), true));
    EXPECT_TRUE(pdm.importSaveError().empty());
    EXPECT_EQ(decodeFile(folder.preferred).record.ca_s_d, 900);
}
