// trovanix cloud ...: two data folders sharing one cloud folder behave like a player's two devices,
// and the one with more progress wins on the other after a sync, both ways.

#include <fstream>

#include "cloud/cloud_test_support.h"
#include "support/RunProgram.h"

namespace trovanix::cloudtest {
namespace {

using trovanix::testing::runProgram;

// Each test drives the program through its command line and judges it by exit status, printed text
// and the files left behind. Nothing passes from one run to the next except what lies in the two
// device folders and the cloud folder, so the order of the runs is the scenario.
class CloudProgramTest : public ::testing::Test {
protected:
    // Must stay declared before the paths below: default initialisers run in declaration order,
    // and they all read dir.
    testing::TempDir dir;
    // This is just a path; nothing creates the folder here. Tests that need something at this path
    // before the first run put it there themselves.
    std::string cloudDir = (dir.path() / "cloud").string();
    std::filesystem::path deviceA = dir.path() / "a", deviceB = dir.path() / "b";

    // Replaces whatever the device had, including a save imported by an earlier sync, which is how
    // a test lets a device "play on" between runs.
    void writeSave(const std::filesystem::path& device, std::int32_t experience, std::int32_t pallets) {
        std::filesystem::create_directories(device);
        LocalFileSystem().writeAllBytesAtomic(device / "trovanix.dat", validSave(experience, pallets));
    }
    // Decodes the file itself instead of relying on what the program printed. The check is EXPECT
    // and not ASSERT because GoogleTest's fatal assertions need a function that returns void.
    std::int32_t savedExperience(const std::filesystem::path& device) {
        std::int32_t version = 0, experience = -1, pallets = 0;
        std::int64_t ticks = 0;
        const Bytes bytes = LocalFileSystem().readAllBytes(device / "trovanix.dat");
        EXPECT_TRUE(TryReadSaveComparisonData(bytes, version, ticks, experience, pallets, gameSecret()));
        return experience;
    }
    testing::ProgramResult sync(const std::filesystem::path& device) {
        return runProgram({"cloud", "sync", "--data-dir", device.string(), "--cloud-dir", cloudDir});
    }
    // A substring search, so other output may surround the text. Where an expected text contains a
    // newline, it also pins the end of a line, or two lines directly following each other.
    static bool has(const testing::ProgramResult& r, const std::string& text) {
        return r.out.find(text) != std::string::npos;
    }
};

// The cloud goes from empty to A's 5000, B (100) takes that over, B moves on to 9000 and uploads,
// and A takes 9000 back. The last two syncs show that the exchange comes to rest.
TEST_F(CloudProgramTest, TheDeviceWithMoreExperienceWinsBothWays) {
    writeSave(deviceA, 5000, 10);
    writeSave(deviceB, 100, 2);

    auto r = sync(deviceA);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r, "Success=True, Action=UploadedLocalToCloud, Message=Cloud save was empty. Uploaded local save.\n"
                       "Availability=Ready\n")) << r.out;

    // Global options also stand before the command.
    r = runProgram({"--data-dir", deviceB.string(), "--cloud-dir", cloudDir, "cloud", "sync"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r, "Action=DownloadedCloudToLocal, Message=Cloud save won. Cloud experience is higher (5000 > 100).")) << r.out;
    EXPECT_EQ(savedExperience(deviceB), 5000);

    // A's file is still byte for byte what it uploaded, because B's download changed B's folder
    // and not the slot. That is why the status foretells the identical case.
    r = runProgram({"cloud", "status", "--data-dir", deviceA.string(), "--cloud-dir", cloudDir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r, "Next sync: Case 8 - identical: keep local")) << r.out;
    // The description is the one stored by A's first upload; a download leaves it as it was.
    EXPECT_TRUE(has(r, "Cloud slot: description=\"Initial cloud sync from local\"")) << r.out;

    // Device B plays on; now it is ahead.
    writeSave(deviceB, 9000, 40);
    r = sync(deviceB);
    EXPECT_TRUE(has(r, "Action=UploadedLocalToCloud, Message=Local save won. Local experience is higher (9000 > 5000).")) << r.out;
    r = sync(deviceA);
    EXPECT_TRUE(has(r, "Action=DownloadedCloudToLocal, Message=Cloud save won. Cloud experience is higher (9000 > 5000).")) << r.out;
    EXPECT_EQ(savedExperience(deviceA), 9000);
    // B's file is what the slot holds, although A has imported in between.
    EXPECT_TRUE(has(runProgram({"cloud", "status", "--data-dir", deviceB.string(), "--cloud-dir", cloudDir}),
                    "Next sync: Case 8 - identical: keep local"));

    // The import saved A's file with a new save time: equal progress, other bytes.
    r = sync(deviceA);
    // A tie on progress goes to the local side, so A uploads its re-saved bytes. From then on slot
    // and file match, and the next sync has nothing left to move.
    EXPECT_TRUE(has(r, "Action=UploadedLocalToCloud, Message=Metadata was equal/undecidable, but bytes differed.")) << r.out;
    r = sync(deviceA);
    EXPECT_TRUE(has(r, "Action=KeptLocal, Message=Local and cloud saves are identical. Kept local.")) << r.out;
    EXPECT_EQ(savedExperience(deviceA), 9000);
    EXPECT_EQ(savedExperience(deviceB), 9000);
}

// With 300 in the cloud and 7000 on B, a sync would upload B's save. The explicit commands skip
// that comparison and copy in the direction asked for.
TEST_F(CloudProgramTest, UploadDownloadAndChosenFailures) {
    writeSave(deviceA, 300, 3);
    writeSave(deviceB, 7000, 70);
    auto r = runProgram({"cloud", "upload", "--data-dir", deviceA.string(), "--cloud-dir", cloudDir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r, "Success=True, Action=UploadedLocalToCloud")) << r.out;
    // An explicit download replaces even a more advanced profile.
    r = runProgram({"cloud", "download", "--data-dir", deviceB.string(), "--cloud-dir", cloudDir});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(savedExperience(deviceB), 300);

    // The first argument is the cloud command and the third the fault, and the failure message
    // below reads args[2], so each row needs at least three arguments.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // A sync that keeps the local save because of a failure still exits with 1. In the two sync
    // rows the error line must stand directly before the result line, and the availability line
    // directly after it.
    const Case cases[] = {
        {{"sync", "--fault", "signin=Canceled"}, 1,
         "Error: Google Play Games authentication failed: Canceled\n"
         "Success=False, Action=KeptLocal, Message=Authentication failed. Kept local save. Google Play Games "
         "authentication failed: Canceled\nAvailability=NoPlatformLogin\n"},
        {{"sync", "--fault", "open=NetworkError"}, 1,
         "Error: OpenSnapshotForRead failed: NetworkError\nSuccess=False, Action=KeptLocal, Message=Cloud save "
         "unavailable: the cloud save could not be read. Kept local save. Error: OpenSnapshotForRead failed: "
         "NetworkError\nAvailability=NoCloudStorage\n"},
        {{"upload", "--fault", "commit=QuotaExceeded"}, 1,
         "Success=False, Action=Failed, Message=CommitUpdate failed: QuotaExceeded\nAvailability=NoCloudStorage\n"},
        {{"status", "--fault", "activate=throw"}, 1, "Availability=Error\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"cloud"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--data-dir", deviceA.string(), "--cloud-dir", cloudDir});
        r = runProgram(args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << ' ' << c.args[2] << r.err;
        EXPECT_TRUE(has(r, c.out)) << r.out;
    }
    // Looked at once after all the rows: neither the failed syncs, the failed upload nor the
    // status run changed the progress on A.
    EXPECT_EQ(savedExperience(deviceA), 300);

    // A fault name the program doesn't know is a usage error: status 2 and a message on the error
    // stream, apart from the 1 of a command that ran and failed.
    r = runProgram({"cloud", "sync", "--fault", "nonsense=1", "--data-dir", deviceA.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--fault: unknown fault 'nonsense=1'"), std::string::npos) << r.err;
}

TEST_F(CloudProgramTest, UploadReplacesADamagedSlotWhichSyncLeavesAlone) {
    writeSave(deviceA, 300, 3);
    // An ofstream doesn't create missing folders and would fail without a word, leaving an empty
    // cloud instead of a damaged slot.
    std::filesystem::create_directories(cloudDir);
    const std::filesystem::path slot = std::filesystem::path(cloudDir) / "main_save.slot";
    { std::ofstream(slot) << "trovanix-slot 1\n{\"description\":\"d\",\"playedTimeMs\":1e300,\"version\":1,\"length\":0}\n"; }
    // The stream above is a temporary, so the slot file is flushed and closed before the program
    // reads it.
    auto r = sync(deviceA);
    // Kept local, but not a success: the slot is damaged, not out of reach, and the sync says so.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    // One text shared by three checks: the sync's error line, the sync's result message and the
    // download's result message all have to carry it unchanged.
    const std::string damage = "Cloud slot file '" + slot.string() + "' is damaged: 'playedTimeMs' is not a whole number";
    EXPECT_TRUE(has(r, "Error: " + damage + "\n")) << r.out;
    EXPECT_TRUE(has(r, "Action=KeptLocal, Message=Cloud load failed. Kept local save. Error: " + damage)) << r.out;
    EXPECT_TRUE(has(r, "The cloud slot is damaged: 'cloud upload' moves it aside and replaces it")) << r.out;
    EXPECT_THROW(SavedGames(cloudDir).peekMetadata("main_save"), SlotDamagedError) << "a sync does not replace it";
    r = runProgram({"cloud", "download", "--data-dir", deviceA.string(), "--cloud-dir", cloudDir});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r, "Success=False, Action=Failed, Message=" + damage)) << r.out;

    r = runProgram({"cloud", "upload", "--data-dir", deviceA.string(), "--cloud-dir", cloudDir});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The name is checked up to ".damaged_" and no further; what follows it is left open.
    EXPECT_TRUE(has(r, "Cloud slot was damaged; moved aside to " + slot.string() + ".damaged_")) << r.out;
    EXPECT_TRUE(has(r, "Success=True, Action=UploadedLocalToCloud")) << r.out;
    const auto meta = SavedGames(cloudDir).peekMetadata("main_save");
    // Fatal, because the next check dereferences meta.
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->version, 1);
    std::string reason;
    EXPECT_TRUE(IsSaveBytesValid(*SavedGames(cloudDir).peekData("main_save"), reason, gameSecret())) << reason;
}

// Every command (the boot's start-up sync too) says what failed and why, with the path.
TEST_F(CloudProgramTest, ACloudFolderThatIsAFileIsSaidToBeOneByEveryCommand) {
    writeSave(deviceA, 300, 3);
    { std::ofstream(cloudDir) << "not a folder"; }
    // The errors that begin with OpenSnapshotForRead wrap the cause in parentheses, while upload
    // and the slot line of status print it bare, so those rows spell it out.
    const std::string cause = "(the cloud folder '" + cloudDir + "' is a file, not a folder)";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Status has two rows because two separate lines of its output are checked. The row without
    // arguments starts the program with no command, which reaches the start-up sync.
    const Case cases[] = {
        {{"cloud", "status"}, "Cloud slot: the cloud folder '" + cloudDir + "' is a file, not a folder\n"},
        {{"cloud", "status"}, "Error: OpenSnapshotForRead failed: InternalError " + cause + "\n"},
        {{"cloud", "sync"}, "Error: OpenSnapshotForRead failed: InternalError " + cause + "\n"},
        {{"cloud", "upload"}, "Success=False, Action=Failed, Message=the cloud folder '" + cloudDir + "' is a file, not a folder\n"},
        {{"cloud", "download"}, "Message=OpenSnapshotForRead failed: InternalError " + cause + "\n"},
        {{}, "Start-up sync error: OpenSnapshotForRead failed: InternalError " + cause + "\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", deviceA.string(), "--cloud-dir", cloudDir});
        const auto r = runProgram(args);
        EXPECT_TRUE(has(r, c.out)) << (c.args.empty() ? "boot" : c.args[1]) << ": " << r.out << r.err;
        // The empty test comes first since args[1] doesn't exist in the boot row. Status 1 is
        // checked for status, upload and download; for sync and boot this test looks at the text
        // alone.
        if (!c.args.empty() && c.args[1] != "sync") {
            EXPECT_EQ(r.status, 1) << c.args[1];
        }
    }
}

TEST_F(CloudProgramTest, AnImportThatCannotBeSavedLocallyIsAFailure) {
    writeSave(deviceA, 9000, 40);
    writeSave(deviceB, 100, 2);
    ASSERT_EQ(sync(deviceA).status, 0);
    // A folder now occupies the backup's path, while trovanix.dat itself stays readable, so B can
    // still be compared and fails just when writing.
    std::filesystem::create_directories(deviceB / "trovanix.dat.bak");  // every save of B fails
    // Both commands end in an import: download because it was asked for, sync because 9000 in the
    // cloud beats 100 on B.
    for (const char* command : {"download", "sync"}) {
        SCOPED_TRACE(command);
        auto r = runProgram({"cloud", command, "--data-dir", deviceB.string(), "--cloud-dir", cloudDir});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_FALSE(has(r, "Action=DownloadedCloudToLocal")) << r.out;
        EXPECT_TRUE(has(r, "Success=False, Action=Failed")) << r.out;
        EXPECT_TRUE(has(r, "The local save could not be written: ")) << r.out;
        EXPECT_NE(r.err.find("trovanix: the progress was not saved: "), std::string::npos) << r.err;
        // The failed write leaves the old file in place, which also gives the second command the
        // same starting point as the first.
        EXPECT_EQ(savedExperience(deviceB), 100);
    }
}

TEST_F(CloudProgramTest, EveryCommandHasHelp) {
    for (const char* command : {"status", "sync", "upload", "download"}) {
        auto r = runProgram({"cloud", command, "--help"});
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_TRUE(has(r, "--fault")) << command;
    }
    auto r = runProgram({"--help"});
    EXPECT_TRUE(has(r, "--cloud-dir"));
    EXPECT_TRUE(has(r, "cloud"));
}

}  // namespace
}  // namespace trovanix::cloudtest
