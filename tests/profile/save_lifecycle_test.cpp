#include <gtest/gtest.h>

#include "core/Settings.h"
#include "profile/CloudSaveHooks.h"
#include "profile/lifecycle_support.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Box times are compared in ticks, so 15 * kMinute is 900 seconds' worth of them.
constexpr Ticks kMinute = 60 * kTicksPerSecond;

// GoogleTest builds a new fixture for each test, so each starts with an empty data folder. Tests
// that loop over several starting states make their own SaveFolder per pass, or files of one pass
// would leak into the next.
struct Lifecycle : ::testing::Test {
    SaveFolder folder;
};

// Records what the profile asked of the cloud; callbacks are kept and delivered by the test later,
// as a real upload completes after the call returned.
struct RecordingCloud : CloudSaveHooks {
    // Runs inside the pause hook, so a test can look at the files at the very moment the upload is
    // asked for.
    std::function<void()> onPause;
    int pauseUploads = 0;
    std::vector<std::string> calls;
    // Only the callbacks of the latest request are held; a second request replaces them.
    OnSuccess success;
    OnError error;

    void TrySaveOnAppPause() override {
        ++pauseUploads;
        if (onPause) onPause();
    }
    void SaveCurrentLocalToCloud(OnSuccess s, OnError e) override {
        calls.push_back("now");
        success = std::move(s);
        error = std::move(e);
    }
    void SaveCurrentLocalToCloudIfAvailableThrottled(const std::string& description, OnSuccess s, OnError e) override {
        // The prefix shows which of the two upload calls was used, and the description shows that
        // the milestone's name was passed through.
        calls.push_back("throttled:" + description);
        success = std::move(s);
        error = std::move(e);
    }
};

}  // namespace

// A save the player made private stays so across saves, the legacy copy too; the files a first
// launch makes in the user's own folder are the owner's only.
TEST_F(Lifecycle, SavesKeepTheModeTheirFilesHaveAndNewOnesAreTheOwnersOnly) {
    // The mask keeps the permission bits alone, so the result compares equal to plain owner and
    // group flags.
    auto modeOf = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; };
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms groupToo = ownerOnly | fs::perms::group_read;
    Launch game(folder.data, "English");
    PlayerDataManager& pdm = game.start();
    for (const fs::path& p : {folder.preferred, folder.legacy}) EXPECT_EQ(modeOf(p), ownerOnly) << p;
    // The wider mode goes first because new files are already owner-only: a save that simply gave
    // its files the default mode would pass with ownerOnly but fail with groupToo.
    for (fs::perms mode : {groupToo, ownerOnly}) {
        fs::permissions(folder.preferred, mode);
        fs::permissions(folder.legacy, mode);
        // Gives the save something new to write, as saving an unchanged profile leaves the record
        // as it was.
        pdm.AddCash(1);
        ASSERT_TRUE(pdm.SaveUserData());
        for (const fs::path& p : {folder.preferred, folder.legacy}) EXPECT_EQ(modeOf(p), mode) << p;
    }
}

TEST_F(Lifecycle, FirstLaunchCreatesBothFilesAndTheNextSaveKeepsABackup) {
    SaveBytes first;
    {
        Launch game(folder.data, "Portuguese");
        PlayerDataManager& pdm = game.start();
        EXPECT_TRUE(game.log().contains(LogLevel::Info, "No save file, creating new one"));
        EXPECT_TRUE(pdm._justCreatedFirstSave && pdm.thisIsFirstSession && pdm._GoToTutorialFirst());
        EXPECT_EQ(pdm.GetPlayerSettings(settings::kLanguage), 4);
        EXPECT_EQ(pdm.GetPlayerSettings(settings::kFrameRateLimit), 1);
        // The box time counts from local time, while the save time checked below is in UTC ticks.
        EXPECT_EQ(pdm.profile._collectBoxTime, formatCultureDateTime(game.clock->localNowTicks() + 15 * kMinute));

        // Kept as raw bytes so that the backup made by the second save can be compared with
        // exactly this file.
        first = readFile(folder.preferred);
        EXPECT_EQ(readFile(folder.legacy), first);
        // The first save replaces no main file, so there is nothing to keep as a backup.
        EXPECT_FALSE(fs::exists(folder.backup));
        const DecodedSave saved = decodeFile(folder.preferred);
        EXPECT_EQ(saved.status, SaveValidationStatus::Valid);
        EXPECT_EQ(saved.record.save_utc_ticks, game.clock->utcNowTicks());
        EXPECT_EQ(saved.record.p_s_d, pdm.profile.playerSettingsDataString);
        EXPECT_EQ(game.e->prefs().GetInt("review_sessions"), 1);

        // The minute and the cash make the second record differ from the first, so the backup and
        // the main file cannot be mistaken for each other.
        game.clock->advanceSeconds(60);
        pdm.AddCash(5);
        pdm.SaveUserData();
        EXPECT_EQ(readFile(folder.backup), first);
        EXPECT_EQ(decodeFile(folder.preferred).record.ca_s_d, 5);
        EXPECT_EQ(readFile(folder.legacy), readFile(folder.preferred));
    }
    // The next launch loads the save and counts one more session in the flushed store.
    Launch again(folder.data, "German");
    // The first launch has ended with its block, so whatever this one knows came from disk. German
    // would be entry 3; the stored 4 for Portuguese must win.
    PlayerDataManager& pdm = again.start();
    EXPECT_TRUE(again.log().contains(LogLevel::Info, "Loaded save status: Valid | Signed save valid."));
    EXPECT_TRUE(again.log().contains(LogLevel::Info, "Loaded save from: " + folder.preferred.string()));
    EXPECT_FALSE(again.log().contains("No save file, creating new one"));
    EXPECT_FALSE(pdm._justCreatedFirstSave);
    EXPECT_EQ(pdm.GetCurrentCash(), 5);
    EXPECT_EQ(pdm.GetPlayerSettings(settings::kLanguage), 4) << "the device language only applies to a new profile";
    EXPECT_EQ(again.log().count("Saving user data"), 0u) << "a valid save is not rewritten at load";
    pdm.RegisterLevelCompleted();
    pdm.RegisterLevelCompleted();
    // Both counters are flushed to the store's file at once.
    LocalFileSystem files;
    // A second Preferences object reads the file itself, so a count held only in the running
    // game's memory would not pass.
    Log log;
    Preferences stored(files, log, folder.data / "prefs.json");
    // One session from each of the two launches makes 2.
    EXPECT_EQ(stored.GetInt("review_sessions"), 2);
    EXPECT_EQ(stored.GetInt("review_levels_completed"), 2);
}

TEST(LifecycleLanguage, ANewProfileTakesTheDeviceLanguage) {
    // The number is the settings entry expected for each device language. The last two rows have
    // no entry of their own and fall back to 0, the same as English; of the two Chinese variants
    // only the simplified one is matched.
    const std::pair<const char*, int> cases[] = {
        {"English", 0}, {"Polish", 1}, {"French", 2}, {"German", 3}, {"Portuguese", 4}, {"Russian", 5},
        {"Dutch", 6}, {"Italian", 7}, {"Spanish", 8}, {"Romanian", 9}, {"Hungarian", 10}, {"Japanese", 11},
        {"Chinese (Simplified)", 12}, {"Czech", 13}, {"Turkish", 14}, {"Indonesian", 15}, {"Ukrainian", 16},
        {"Swedish", 0}, {"Chinese (Traditional)", 0},
    };
    for (const auto& [language, entry] : cases) {
        // A new folder per language is needed because the device language is taken only when no
        // save exists.
        SaveFolder folder;
        Launch game(folder.data, language);
        EXPECT_EQ(game.start().GetPlayerSettings(settings::kLanguage), entry) << language;
    }
}

TEST_F(Lifecycle, OnlyTheLegacyFileIsLoadedAndMigrated) {
    const SaveBytes bytes = signedBytes(sampleProfile());
    writeFile(folder.legacy, bytes);
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    EXPECT_TRUE(game.log().contains(LogLevel::Info, "Loaded save from: " + folder.legacy.string()));
    EXPECT_TRUE(game.log().contains(LogLevel::Info, "Migrated save to preferred path: " + folder.preferred.string()));
    EXPECT_EQ(pdm.GetCurrentCash(), 1234);
    EXPECT_EQ(pdm.GetLevelProgress(3), 2);
    EXPECT_FALSE(pdm._justCreatedFirstSave);
    // The migrated file is the same record (same save time), written without a backup.
    EXPECT_EQ(readFile(folder.preferred), bytes);
    // Migration fills an empty place, so no earlier main file is there to become a backup.
    EXPECT_FALSE(fs::exists(folder.backup));
    // The legacy file is copied, not moved: it stays in place byte for byte.
    EXPECT_EQ(readFile(folder.legacy), bytes);
}

TEST_F(Lifecycle, AnUnsignedLegacyFileIsResavedThenMigrated) {
    ProfileData old = sampleProfile();
    // Builds a signed record first and then strips the signature and its version, so the only
    // thing wrong with the file is that it is unsigned.
    SaveData record = BuildSaveData(old, gameSecret());
    record.sig_v = 0;
    record.sig.reset();
    writeFile(folder.legacy, SerializeSaveDataToBytes(record));
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    EXPECT_TRUE(game.log().contains(
        LogLevel::Info, "Loaded save status: LegacyUnsigned | Legacy unsigned save accepted and repaired if needed."));
    EXPECT_TRUE(game.log().contains(LogLevel::Warning, "Save was repaired or migrated. Re-saving."));
    EXPECT_TRUE(game.log().contains("Migrated save to preferred path: " + folder.preferred.string()));
    EXPECT_EQ(pdm.GetCurrentCash(), 1234);
    EXPECT_EQ(decodeFile(folder.preferred).status, SaveValidationStatus::Valid);
    // The legacy copy is signed now as well, because the re-save writes both places, unlike the
    // plain migration of a valid legacy file, which leaves it untouched.
    EXPECT_EQ(decodeFile(folder.legacy).status, SaveValidationStatus::Valid);
}

TEST_F(Lifecycle, ATruncatedMainFileIsRestoredFromTheBackup) {
    const SaveBytes good = signedBytes(sampleProfile());
    // Half a file cannot be decoded at all, so the load fails with an exception instead of
    // reaching the repair that a readable but wrongly signed record gets.
    const SaveBytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    writeFile(folder.preferred, truncated);
    writeFile(folder.backup, good);
    Launch game(folder.data, "German");
    PlayerDataManager& pdm = game.start();
    ASSERT_FALSE(game.log().entries().empty());
    EXPECT_TRUE(std::any_of(game.log().entries().begin(), game.log().entries().end(), [](const LogEntry& l) {
        return l.level == LogLevel::Error && l.text.starts_with("LoadUserData failed: ");
    }));
    EXPECT_TRUE(game.log().contains(LogLevel::Warning, "Recovered from backup after exception: Signed save valid."));
    EXPECT_FALSE(pdm._justCreatedFirstSave);
    // The cash comes from the backup; a fresh profile would have 0.
    EXPECT_EQ(pdm.GetCurrentCash(), 1234);
    EXPECT_EQ(pdm.GetPlayerSettings(settings::kLanguage), 3);
    // The save that follows moves the unreadable bytes into ".bak" and writes the restored profile.
    EXPECT_EQ(readFile(folder.backup), truncated);
    const DecodedSave main = decodeFile(folder.preferred);
    EXPECT_EQ(main.status, SaveValidationStatus::Valid);
    EXPECT_EQ(main.record.ca_s_d, 1234);
    EXPECT_FALSE(game.log().contains("Creating fresh save after load failure."));
}

TEST_F(Lifecycle, AMainFileFarLargerThanAnySaveIsRefusedBeforeItIsReadAndTheBackupRestores) {
    writeFile(folder.backup, signedBytes(sampleProfile()));
    { std::ofstream(folder.preferred) << ""; }
    // 8 << 30 is 2^33 bytes, or 8 GiB, which does not fit in 32 bits, hence the 64-bit operand.
    // Extending the empty file leaves a hole, so the test needs no such disk space.
    fs::resize_file(folder.preferred, std::uint64_t{8} << 30);  // sparse: nothing is on disk
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    EXPECT_TRUE(game.log().contains(LogLevel::Warning, "Recovered from backup after exception: Signed save valid."));
    EXPECT_EQ(pdm.GetCurrentCash(), 1234);
    EXPECT_EQ(decodeFile(folder.preferred).record.ca_s_d, 1234);
    // Here the bad main file does not become the backup, as a truncated one does: copying it would
    // cost its full size and lose the good backup. Only the start of the message is compared, so
    // the limit itself is not fixed by this test.
    const std::string kept = "The save file is not kept as the backup: '" + folder.preferred.string() + "' is larger than";
    EXPECT_TRUE(std::any_of(game.log().entries().begin(), game.log().entries().end(),
                            [&](const LogEntry& l) { return l.text.starts_with(kept); }));
    EXPECT_EQ(decodeFile(folder.backup).record.ca_s_d, 1234) << "the good backup stays";
}

TEST_F(Lifecycle, AnUnreadableSaveWithoutAGoodBackupIsCopiedAsideAndAFreshProfileStarts) {
    const SaveBytes good = signedBytes(sampleProfile());
    const SaveBytes truncated(good.begin(), good.begin() + 400);
    // Both passes must end alike: a missing backup and one that cannot be decoded lead to the same
    // fresh start.
    for (const bool garbageBackup : {false, true}) {
        SCOPED_TRACE(garbageBackup ? "unreadable backup" : "no backup");
        SaveFolder f;
        writeFile(f.preferred, truncated);
        if (garbageBackup) writeFile(f.backup, SaveBytes{1, 2, 3});
        Launch game(f.data, "German");
        PlayerDataManager& pdm = game.start();
        // A failed backup load is logged only if there was a backup file to try, so this is false
        // in the first pass and true in the second.
        const bool backupFailureLogged =
            std::any_of(game.log().entries().begin(), game.log().entries().end(), [](const LogEntry& l) {
                return l.level == LogLevel::Error && l.text.starts_with("Backup load after exception failed: ");
            });
        EXPECT_EQ(backupFailureLogged, garbageBackup);
        // The suffix is the UTC time of the launch; the manual clock has not been advanced, so the
        // test can work out the exact name.
        const fs::path broken = withSuffix(f.preferred, ".broken_" + std::to_string(game.clock->utcNowTicks()));
        EXPECT_TRUE(game.log().contains(LogLevel::Warning, "Backed up broken save to: " + broken.string()));
        EXPECT_EQ(readFile(broken), truncated);
        EXPECT_TRUE(game.log().contains(LogLevel::Warning, "Creating fresh save after load failure."));
        EXPECT_TRUE(pdm._justCreatedFirstSave && pdm.thisIsFirstSession);
        EXPECT_EQ(pdm.GetPlayerSettings(settings::kLanguage), 0) << "the device language is not applied on this path";
        EXPECT_EQ(pdm.GetCurrentCash(), 0);
        EXPECT_EQ(pdm.profile._collectBoxTime, formatCultureDateTime(game.clock->localNowTicks() + 15 * kMinute));
        EXPECT_EQ(decodeFile(f.preferred).status, SaveValidationStatus::Valid);
        // The fresh profile's save pushes the unreadable main file into the backup, over the three
        // garbage bytes in the second pass. The same bytes thus exist twice, here and in the copy
        // set aside.
        EXPECT_EQ(readFile(f.backup), truncated);
    }
}

// Recovery goes down a fixed order: main file, backup, legacy copy, and only then a fresh profile.
// Here the first two fail and the third is good.
TEST_F(Lifecycle, WhenTheMainFileAndItsBackupAreUnreadableTheLegacyCopyIsUsed) {
    const SaveBytes good = signedBytes(sampleProfile());
    const SaveBytes truncated(good.begin(), good.begin() + 400);
    writeFile(folder.preferred, truncated);
    writeFile(folder.backup, SaveBytes{9, 9, 9});
    writeFile(folder.legacy, good);
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    EXPECT_TRUE(game.log().contains(LogLevel::Warning, "Recovered from legacy save after exception: Signed save valid."));
    EXPECT_FALSE(game.log().contains("Creating fresh save after load failure."));
    EXPECT_FALSE(pdm._justCreatedFirstSave);
    EXPECT_EQ(pdm.GetCurrentCash(), 1234);
    EXPECT_EQ(decodeFile(folder.preferred).record.ca_s_d, 1234);
    EXPECT_EQ(decodeFile(folder.legacy).record.ca_s_d, 1234);

    // An unreadable legacy copy too: the fresh profile follows.
    SaveFolder all;
    // No backup is written in this folder, so the legacy copy is the next one tried after the main
    // file.
    writeFile(all.preferred, truncated);
    writeFile(all.legacy, truncated);
    Launch again(all.data);
    EXPECT_TRUE(again.start()._justCreatedFirstSave);
    EXPECT_TRUE(std::any_of(again.log().entries().begin(), again.log().entries().end(), [](const LogEntry& l) {
        return l.level == LogLevel::Error && l.text.starts_with("Legacy save load after exception failed: ");
    }));
    EXPECT_TRUE(again.log().contains(LogLevel::Warning, "Creating fresh save after load failure."));
}

TEST_F(Lifecycle, TamperedCashIsResetAndResavedAtOnce) {
    ProfileData p = sampleProfile();
    SaveData record = BuildSaveData(p, gameSecret());
    // Changed after BuildSaveData signed the record, so the stored signature no longer matches the
    // contents.
    record.ca_s_d = 999'999;
    const SaveBytes tampered = SerializeSaveDataToBytes(record);
    writeFile(folder.preferred, tampered);
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    EXPECT_TRUE(game.log().contains(LogLevel::Info, "Loaded save status: RepairedFromInvalidSignature | Invalid "
                                                    "signature detected. Sensitive economy was repaired."));
    EXPECT_TRUE(game.log().contains(LogLevel::Warning, "Save was repaired or migrated. Re-saving."));
    // The repair drops the cash to 0 rather than to the signed 1234, while experience, letters and
    // level progress keep their values.
    EXPECT_EQ(pdm.GetCurrentCash(), 0);
    EXPECT_EQ(pdm.GetCurrentExperience(), 7890);
    EXPECT_EQ(pdm.GetCurrentLetters(), 56);
    EXPECT_EQ(pdm.GetLevelProgress(3), 2);
    const DecodedSave main = decodeFile(folder.preferred);
    EXPECT_EQ(main.status, SaveValidationStatus::Valid);
    EXPECT_EQ(main.record.ca_s_d, 0);
    // The repaired record carries the time of this launch, not the one stored in the sample, which
    // shows it was really saved again.
    EXPECT_EQ(main.record.save_utc_ticks, game.clock->utcNowTicks());
    // The altered file is kept as the backup, byte for byte.
    EXPECT_EQ(readFile(folder.backup), tampered);
}

TEST_F(Lifecycle, DeleteUserDataResetsTheProfileAndKeepsThePreviousAsBackup) {
    writeFile(folder.preferred, signedBytes(sampleProfile()));
    Launch game(folder.data, "German");
    PlayerDataManager& pdm = game.start();
    ASSERT_EQ(pdm.GetPlayerSettings(settings::kLanguage), 3);
    pdm.ChangePlayerSettings(settings::kSoundEffects, 1);
    pdm.AddExperience(10);
    pdm.SetRewardsToBeAdded(1, 2, 3);
    pdm._printDebugData = true;
    // Read after the changes above and just before the wipe: the wipe's own save must turn exactly
    // these bytes into the backup.
    const SaveBytes before = readFile(folder.preferred);
    // Moves the clock so that the box time below can only match if it is worked out at the moment
    // of the wipe.
    game.clock->advanceSeconds(30);
    pdm.DeleteUserData();

    EXPECT_EQ(pdm.profile.playerSettingsDataTable, ProfileData::defaultSettings());
    EXPECT_EQ(pdm.GetLevelProgress(3), 0);
    EXPECT_EQ(pdm.GetItemUnlockData(17), 0);
    EXPECT_EQ(pdm.GetCurrentCash() + pdm.GetCurrentLetters() + pdm.GetCurrentExperience() +
                  pdm.GetPreviousExperience() + pdm.profile._totalPalletsDelivered,
              0);
    // A wiped profile waits a full hour for the box, against 15 minutes for a first launch.
    EXPECT_EQ(pdm.profile._collectBoxTime, formatCultureDateTime(game.clock->localNowTicks() + 60 * kMinute));
    EXPECT_TRUE(pdm._justCreatedFirstSave && pdm.thisIsFirstSession);
    // The second argument of SetRewardsToBeAdded above was the cash, hence 2.
    EXPECT_FLOAT_EQ(pdm.GetCashToBeAdded(), 2) << "pending rewards are not part of the wipe";
    EXPECT_EQ(game.e->prefs().GetInt("review_sessions"), 1);
    EXPECT_TRUE(game.log().contains(LogLevel::Info, "User Data Deleted"));
    EXPECT_EQ(readFile(folder.backup), before);
    const DecodedSave main = decodeFile(folder.preferred);
    EXPECT_EQ(main.status, SaveValidationStatus::Valid);
    EXPECT_EQ(main.record.e_s_d, 0);
    // The record holds the settings table as a string, so the defaults are put into the same form
    // before comparing.
    EXPECT_EQ(main.record.p_s_d, CreateStringFromTable(ProfileData::defaultSettings()));
}

TEST_F(Lifecycle, PauseAndQuitSaveFirstThenAskForABackgroundUpload) {
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    // Declared after the launch, so it is destroyed before the engine; it must be unregistered
    // before the test ends.
    RecordingCloud cloud;
    RegisterCloudSaveHooks(*game.e, cloud);
    // The upload must see the save that was just written.
    std::int64_t ticksSeenByUpload = 0;
    // If the upload were asked for before the save, this would read the older record, whose time
    // is 10 seconds behind the clock.
    cloud.onPause = [&] { ticksSeenByUpload = decodeFile(folder.preferred).record.save_utc_ticks; };

    const std::size_t saves = game.log().count("Saving user data");
    // Passing false means the game resumes, which must neither save nor upload.
    game.e->SendApplicationPause(false);
    EXPECT_EQ(game.log().count("Saving user data"), saves);
    EXPECT_EQ(cloud.pauseUploads, 0);

    game.clock->advanceSeconds(10);
    pdm.AddCash(40);
    game.e->SendApplicationPause(true);
    EXPECT_EQ(cloud.pauseUploads, 1);
    EXPECT_EQ(ticksSeenByUpload, game.clock->utcNowTicks());
    EXPECT_EQ(decodeFile(folder.preferred).record.ca_s_d, 40);
    // The time the quit is expected to find in the file, taken before the clock moves on.
    const std::int64_t pausedAt = game.clock->utcNowTicks();

    // Nothing changed since the pause: the quit's save leaves the record as it was, time and all,
    // so the upload after it sees the bytes the pause wrote.
    game.clock->advanceSeconds(10);
    game.e->Quit();
    EXPECT_EQ(cloud.pauseUploads, 2);
    EXPECT_EQ(ticksSeenByUpload, pausedAt);

    // Without a cloud manager the save still happens.
    UnregisterCloudSaveHooks(*game.e, cloud);
    EXPECT_EQ(FindCloudSaveHooks(*game.e), nullptr);
}

TEST_F(Lifecycle, PauseWithoutACloudManagerOnlySaves) {
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    pdm.AddLetters(9);
    game.e->SendApplicationPause(true);
    EXPECT_EQ(decodeFile(folder.preferred).record.le_s_d, 9);
}

TEST_F(Lifecycle, MilestoneCloudSaveReportsEachOutcome) {
    struct Case {
        // Chooses the upload call: true goes to the immediate one, false to the throttled one. It
        // also decides how an error is worded.
        bool ignoreThrottle;
        const char* error;  // null: the upload succeeds
        const char* call;
        LogLevel level;
        const char* line;
    };
    const Case cases[] = {
        {true, nullptr, "now", LogLevel::Info, "Milestone cloud save success: AddCash"},
        {true, "Cloud is not available.", "now", LogLevel::Warning, "Milestone cloud save failed: Cloud is not available."},
        {false, nullptr, "throttled:AddCash", LogLevel::Info, "Milestone cloud save success: AddCash"},
        // Throttled is deferred, not lost (the cloud manager sends it later): nothing to warn of.
        {false, "Cloud upload throttled.", "throttled:AddCash", LogLevel::Info,
         "Milestone cloud save deferred: Cloud upload throttled."},
        {false, "Cloud sync is in progress.", "throttled:AddCash", LogLevel::Warning,
         "Milestone cloud save skipped/failed: Cloud sync is in progress."},
    };
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    const std::size_t lines = game.log().entries().size();
    pdm.TryCloudSaveAfterMilestone("AddCash", true);
    EXPECT_EQ(game.log().entries().size(), lines) << "no cloud manager: nothing happens";

    for (const Case& c : cases) {
        // A new recorder for each case, so its list of calls holds just the one request of that
        // case.
        RecordingCloud cloud;
        RegisterCloudSaveHooks(*game.e, cloud);
        game.log().clear();
        // The name is a temporary that is gone before the callback runs, so the callback must hold
        // its own copy: a kept reference would dangle by the time "AddCash" is logged.
        pdm.TryCloudSaveAfterMilestone(std::string("Add") + "Cash", c.ignoreThrottle);
        ASSERT_EQ(cloud.calls, std::vector<std::string>{c.call});
        EXPECT_TRUE(game.log().entries().empty()) << "nothing is logged before the upload completes";
        if (c.error) cloud.error(c.error);
        else cloud.success();
        EXPECT_TRUE(game.log().contains(c.level, c.line)) << c.line;
        EXPECT_EQ(game.log().count("Saving user data"), 0u) << "the milestone does not save locally";
        // Must happen before `cloud` goes out of scope at the end of this pass.
        UnregisterCloudSaveHooks(*game.e, cloud);
    }
}

TEST_F(Lifecycle, WithoutUsableSaveSettingsNoFileIsReadOrWritten) {
    // Signed with the game's real secret, so the file itself is valid; what keeps it from loading
    // is the launch's lack of a usable secret.
    const SaveBytes bytes = signedBytes(sampleProfile());
    // The cast gives both list elements the type const char*; a bare nullptr beside a string
    // literal would leave the loop without a single element type.
    for (const char* config : {static_cast<const char*>(nullptr), R"({"save_secret": "short"})"}) {
        SCOPED_TRACE(config ? config : "no settings file");
        SaveFolder f;
        writeFile(f.preferred, bytes);
        // Takes the place of the normal content folder, so a launch finds either no
        // config/save.json or one whose secret is rejected.
        TempDir content;
        if (config) {
            fs::create_directories(content.path() / "config");
            std::ofstream(content.path() / "config" / "save.json") << config;
        }
        EngineOptions options;
        options.contentDir = content.path();
        Launch game(f.data, "English", options);
        PlayerDataManager& pdm = game.start();
        EXPECT_TRUE(std::any_of(game.log().entries().begin(), game.log().entries().end(), [](const LogEntry& l) {
            return l.level == LogLevel::Error && l.text.starts_with("Save settings are unusable");
        }));
        EXPECT_EQ(pdm.saveSecret(), nullptr);
        pdm.AddCash(1);
        EXPECT_FALSE(pdm.SaveUserData()) << "a save that writes nothing is a failed save";
        EXPECT_TRUE(pdm.saveStatus().lastFailed);
        EXPECT_NE(pdm.saveStatus().lastError.find("the save settings are unusable"), std::string::npos);
        // The wipe and the pause would each save in a normal launch; here the file must stay byte
        // for byte the same after both.
        pdm.DeleteUserData();
        game.e->SendApplicationPause(true);
        EXPECT_EQ(readFile(f.preferred), bytes);
        EXPECT_FALSE(fs::exists(f.backup));
        EXPECT_FALSE(fs::exists(f.legacy));
        // The export has no result to return and throws, while import and validation report the
        // missing secret by returning false.
        EXPECT_THROW(pdm.ExportCurrentSaveBytes(), SaveConfigError);
        EXPECT_FALSE(pdm.ImportSaveBytes(bytes, true));
        std::string reason;
        EXPECT_FALSE(pdm.IsSaveBytesValid(bytes, reason));
    }
}

TEST_F(Lifecycle, ImportReplacesTheProfileClearsTheFreshFlagsAndSavesWhenAsked) {
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    ASSERT_TRUE(pdm._justCreatedFirstSave);
    const SaveBytes before = readFile(folder.preferred);
    // Bytes that cannot be decoded change nothing, neither the fresh flags nor the file, even
    // though a save was asked for.
    EXPECT_FALSE(pdm.ImportSaveBytes(SaveBytes{0, 1, 2}, true));
    EXPECT_TRUE(pdm._justCreatedFirstSave);
    EXPECT_EQ(readFile(folder.preferred), before);

    ASSERT_TRUE(pdm.ImportSaveBytes(signedBytes(sampleProfile()), false));
    EXPECT_FALSE(pdm._justCreatedFirstSave || pdm.thisIsFirstSession);
    EXPECT_EQ(pdm.GetCurrentCash(), 1234);
    EXPECT_EQ(readFile(folder.preferred), before) << "not saved unless asked";
    // Lets the save time checked below stand apart from that of the first launch's save.
    game.clock->advanceSeconds(5);
    ASSERT_TRUE(pdm.ImportSaveBytes(signedBytes(sampleProfile()), true));
    EXPECT_EQ(decodeFile(folder.preferred).record.ca_s_d, 1234);
    EXPECT_EQ(decodeFile(folder.preferred).record.save_utc_ticks, game.clock->utcNowTicks());
}

TEST_F(Lifecycle, SavePathsAndWhichFileIsLoaded) {
    {
        EngineOptions options;
        // For std::filesystem the parent of "x/data/" is "x/data", so taking the parent of this
        // path as given would put the legacy file inside the data folder.
        options.dataDir = folder.data.string() + "/";
        TestEngine e(options);
        PlayerDataManager& pdm = *PlayerDataManager::Instance(*e);
        EXPECT_EQ(pdm.GetPreferredSaveFilePath(), folder.preferred);
        EXPECT_EQ(pdm.GetLegacySaveFilePath(), folder.legacy) << "beside the folder, even with a trailing separator";
    }
    // The engine above created both files on its start; without them the next launch begins with a
    // new profile again.
    fs::remove(folder.preferred);
    fs::remove(folder.legacy);
    Launch game(folder.data);
    PlayerDataManager& pdm = game.start();
    // Removed while the manager is running, so the lookups below have to check the disk at each
    // call and cannot rely on what was found at load.
    fs::remove(folder.preferred);
    fs::remove(folder.legacy);
    EXPECT_EQ(pdm.GetExistingSaveFilePath(), std::nullopt);
    // One byte is no valid save, but the lookup goes by existence alone.
    writeFile(folder.legacy, {1});
    EXPECT_EQ(pdm.GetExistingSaveFilePath(), folder.legacy);
    // With both files present the preferred one wins.
    writeFile(folder.preferred, {1});
    EXPECT_EQ(pdm.GetExistingSaveFilePath(), folder.preferred);
}

TEST(LifecycleNoDataFolder, AnEngineWithoutADataFolderKeepsTheProfileInMemory) {
    Engine engine;  // no persistent-data directory
    // A bare Engine is used here, so the sink is added by hand, and before Instance(), which
    // writes the line looked for below.
    auto sink = std::make_shared<CapturingSink>();
    engine.log().addSink(sink);
    PlayerDataManager& pdm = *PlayerDataManager::Instance(engine);
    EXPECT_TRUE(sink->contains("No save file, creating new one"));
    EXPECT_TRUE(pdm.GetPreferredSaveFilePath().empty());
    // With an empty folder path, plain joining would put the save in the working directory as
    // "trovanix.dat" and the legacy copy there as ".dat"; neither may appear.
    EXPECT_FALSE(fs::exists("trovanix.dat"));
    EXPECT_FALSE(fs::exists(".dat"));
}
