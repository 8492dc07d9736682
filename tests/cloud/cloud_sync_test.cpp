// The synchronisation decision: the nine cases with saves of every kind, the comparison and its
// reasons, upload and load failures reported twice in order, refusals and the exception path.

#include <stdexcept>

#include "cloud/cloud_test_support.h"

namespace trovanix::cloudtest {
namespace {

using A = CloudSyncAction;
using V = std::vector<std::string>;

// Runs the manager in-process against the slots, services and profile that CloudTest sets up.
// Tests arrange a local and a cloud save, call sync(), then compare the recorded events, the log,
// the stored slot and the availability state.
class SyncTest : public CloudTest {
protected:
    // The function is handed on to CloudTest; NoLocalSaveTest uses it to place its own manager in
    // the engine.
    explicit SyncTest(const std::function<void(Engine&)>& before = nullptr) : CloudTest(before) {}
    // Without a sign-in the manager refuses to sync before it looks at any save.
    void SetUp() override { signIn(); }

    // Callbacks arrive while the engine advances, so starting a sync is not enough. The recorder
    // keeps errors and results in one list, which lets tests check their order as well.
    Recorder sync() {
        Recorder r;
        cloud->SyncLocalAndCloud(r.onResult(), r.onError());
        EXPECT_TRUE(advanceUntil([&] { return r.done(); }));
        // Runs on after the first result, so that a wrongly sent second one would arrive before
        // the count is checked.
        settle();
        EXPECT_EQ(r.results.size(), 1u) << "exactly one result per run";
        return r;
    }
    // Matches the start of a log line, since some branch lines end in a variable reason. The log
    // isn't cleared between syncs, so a match may come from an earlier run in the same test.
    bool branch(const std::string& text) const {
        for (auto& entry : e.logSink->entries())
            if (entry.text.rfind("[SYNC] Branch: " + text, 0) == 0) return true;
        return false;
    }
};

TEST_F(SyncTest, Case1EmptyCloudGetsTheLocalSave) {
    setLocal(300, 4);
    Recorder r = sync();
    // Comparing the whole list also proves that no error was reported beside the result.
    EXPECT_EQ(r.events, V{resultText(true, A::UploadedLocalToCloud, "Cloud save was empty. Uploaded local save.")});
    EXPECT_TRUE(branch("Case 1 - cloud missing/empty."));
    EXPECT_TRUE(logged(LogLevel::Info, "[SYNC] Uploading local because cloud is empty."));
    EXPECT_TRUE(logged(LogLevel::Info, "[SYNC] Case 1 upload success."));
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "Initial cloud sync from local");
    EXPECT_EQ(cloudBytes(), localBytes());
    EXPECT_EQ(cloud->AvailabilityState(), CloudAvailabilityState::Ready);
}

// Having nothing to copy on either side counts as success with the action None, and no empty slot
// is created.
TEST_F(SyncTest, Case1WithoutAValidLocalSaveDoesNothing) {
    makeLocalUnreadable();
    Recorder r = sync();
    EXPECT_EQ(r.events, V{resultText(true, A::None, "Both local and cloud saves are empty or unavailable.")});
    EXPECT_TRUE(logged(LogLevel::Info, "[SYNC] Case 1 ended with no upload because local is unavailable or invalid."));
    EXPECT_FALSE(slots->peekMetadata("main_save"));
}

TEST_F(SyncTest, Case3InvalidCloudIsHealedFromLocal) {
    putCloud(garbage());
    setLocal(10, 1);
    Recorder r = sync();
    EXPECT_EQ(r.events, V{resultText(true, A::UploadedLocalToCloud, "Cloud save was invalid. Replaced it with valid local save.")});
    // Searched by hand because both the level and the start of the text matter, while the end of
    // the line is whatever the validation exception said.
    bool warned = false;
    for (auto& entry : e.logSink->entries())
        warned |= entry.level == LogLevel::Warning &&
                  entry.text.rfind("[SYNC] Branch: Case 3 - local valid, cloud invalid. Self-healing cloud. Cloud reason: "
                                   "Exception during save validation: ", 0) == 0;
    EXPECT_TRUE(warned);
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "Self-healed invalid cloud save from valid local save");
    EXPECT_EQ(cloudBytes(), localBytes());
}

TEST_F(SyncTest, Case4UnreadableLocalIsRestoredFromCloud) {
    putCloud(validSave(700, 9, 55));
    makeLocalUnreadable();
    Recorder r = sync();
    EXPECT_EQ(r.events, V{resultText(true, A::DownloadedCloudToLocal, "Local save was invalid. Restored valid cloud save.")});
    EXPECT_TRUE(branch("Case 4 - local invalid, cloud valid. Importing cloud. Local reason: Exception during save validation: "));
    EXPECT_TRUE(logged(LogLevel::Info, "[SYNC] Case 4 import success."));
    EXPECT_EQ(profile->GetCurrentExperience(), 700);
    EXPECT_EQ(profile->GetCurrentCash(), 55);
    // This field takes no part in the comparison, so finding it shows that the import brings over
    // more than the values that decide a sync.
    EXPECT_EQ(profile->profile._collectBoxTime, record(700, 9).b_c_t);
}

TEST_F(SyncTest, Case5BothInvalidFailsTwice) {
    putCloud(garbage());
    makeLocalUnreadable();
    Recorder r = sync();
    // The extra parentheses keep the macro from splitting its argument at the comma between the
    // list's two entries. A failure is delivered as the error first and the failed result second.
    EXPECT_EQ(r.events, (V{"error: Both local and cloud saves are invalid.",
                           resultText(false, A::Failed, "Both local and cloud saves are invalid.")}));
    EXPECT_TRUE(branch("Case 5 - both invalid. Local reason: Exception during save validation: "));
    EXPECT_EQ(cloud->AvailabilityState(), CloudAvailabilityState::Error);
    // With no valid side to copy from, the invalid cloud bytes are left as they were.
    EXPECT_EQ(cloudBytes(), garbage());
}

TEST_F(SyncTest, ComparedCasesDecideOnVersionThenExperienceThenPallets) {
    // The local side is a function because it changes the live profile and has to run just before
    // its own sync. The cloud side is plain bytes and can be built in advance.
    struct Case {
        const char* name;
        std::function<void()> setLocal;
        Bytes cloudSave;
        A action;
        std::string message;
        std::int32_t experienceAfter;
    };
    // The first field that differs decides. The older cloud save has 99999 experience against 10
    // and still loses, as its version 0 is below 1; with 800 on both sides, 120 pallets beat 100.
    // Cash is not compared, so 5 against 6 is a tie that goes to local.
    const Case cases[] = {
        {"local experience", [&] { setLocal(5000, 1); }, validSave(100, 50), A::UploadedLocalToCloud,
         "Local save won. Local experience is higher (5000 > 100).", 5000},
        {"local pallets", [&] { setLocal(800, 120); }, validSave(800, 100), A::UploadedLocalToCloud,
         "Local save won. Experience equal, local pallets delivered is higher (120 > 100).", 800},
        {"older cloud without a version", [&] { setLocal(10, 0); }, olderSaveWithoutVersion(99999, 500),
         A::UploadedLocalToCloud, "Local save won. Local save_version is newer (1 > 0).", 10},
        {"fresh device", [&] { setLocal(0, 0); }, validSave(5000, 10), A::DownloadedCloudToLocal,
         "Cloud save won. Cloud experience is higher (5000 > 0).", 5000},
        {"cloud pallets", [&] { setLocal(800, 100); }, validSave(800, 101), A::DownloadedCloudToLocal,
         "Cloud save won. Experience equal, cloud pallets delivered is higher (101 > 100).", 800},
        {"equal progress, other cash", [&] { setLocal(800, 100, 5); }, validSave(800, 100, 6), A::UploadedLocalToCloud,
         "Metadata was equal/undecidable, but bytes differed. Uploaded local save to cloud.", 800},
        {"equal progress, clamped cloud", [&] { setLocal(800, 100, 5); }, clampedSave(800, 100), A::UploadedLocalToCloud,
         "Metadata was equal/undecidable, but bytes differed. Uploaded local save to cloud.", 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putCloud(c.cloudSave);
        c.setLocal();
        // Set again for each row, so that the checks below can tell an import, which clears it,
        // from an upload, which leaves it.
        profile->_justCreatedFirstSave = true;
        Recorder r = sync();
        EXPECT_EQ(r.events, V{resultText(true, c.action, c.message)});
        EXPECT_EQ(profile->GetCurrentExperience(), c.experienceAfter);
        // Bytes are compared after uploads alone: an import saves the record anew with its own
        // save time, so the local file need not match the slot.
        if (c.action == A::UploadedLocalToCloud) {
            EXPECT_EQ(cloudBytes(), localBytes());
            EXPECT_TRUE(profile->_justCreatedFirstSave);
        } else {
            EXPECT_FALSE(profile->_justCreatedFirstSave) << "an import leaves the fresh-profile state";
        }
    }
    // Checked after the loop, where the log holds the lines of all rows: cases 6, 7 and 9 must
    // each have been taken at least once.
    EXPECT_TRUE(branch("Case 6 - local wins. Uploading local to cloud."));
    EXPECT_TRUE(branch("Case 7 - cloud wins. Importing cloud to local."));
    EXPECT_TRUE(branch("Case 9 - metadata equal but bytes differ. Uploading local."));
    // Depends on the order of the table: the last row is a tie with different bytes, so its upload
    // is the one that left this description.
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "Synced local save to cloud after equal metadata comparison");
}

TEST_F(SyncTest, TheDebugBlockAndTheComparisonAreLogged) {
    setLocal(5000, 3);
    putCloud(validSave(100, 2));
    sync();
    // Read after the sync, which uploaded and so left the local record alone; its length and save
    // time are the ones that were logged.
    const Bytes local = localBytes();
    const std::string len = std::to_string(local.size()), cloudLen = std::to_string(validSave(100, 2).size());
    // Each line is looked up separately, so their order isn't checked. The std::string wrappers
    // give every element the same type, which the braced list needs. A compare result of 1 means
    // that local wins.
    for (const std::string& line : {
             std::string("CloudSaveManager SyncLocalAndCloud started."),
             "[SYNC] Local bytes fetched. hasLocal=True, localLen=" + len,
             std::string("========== CLOUD SYNC DEBUG =========="),
             "[SYNC] hasLocal=True, localLen=" + len + ", localValid=True, localValidationReason=Signed save valid.",
             "[SYNC] hasCloud=True, cloudLen=" + cloudLen + ", cloudValid=True, cloudValidationReason=Signed save valid.",
             "[SYNC] LOCAL cmpOk=True, version=1, ticks=" + std::to_string(profile->profile._currentSaveUtcTicks) +
                 ", exp=5000, pallets=3",
             std::string("[SYNC] CLOUD cmpOk=True, version=1, ticks=638000000000000000, exp=100, pallets=2"),
             std::string("[SYNC] Compare result=1, reason=Local experience is higher (5000 > 100)."),
             std::string("[SYNC] Byte equality=False"), std::string("======================================"),
             std::string("[SYNC] Case 6 upload success.")})
        EXPECT_TRUE(logged(LogLevel::Info, line)) << line;
}

// Tampering doesn't stop the cloud from winning on experience, 6000 against 10, but its cash isn't
// taken over. The player ends with 0, neither the cloud's 999999 nor the local 40.
TEST_F(SyncTest, Case7TamperedCloudStillWinsButLosesItsCash) {
    putCloud(tamperedSave(6000, 7, 999'999));
    setLocal(10, 1, 40);
    Recorder r = sync();
    EXPECT_EQ(r.result().Action, A::DownloadedCloudToLocal);
    EXPECT_EQ(profile->GetCurrentExperience(), 6000);
    EXPECT_EQ(profile->GetCurrentCash(), 0);
    EXPECT_TRUE(logged(LogLevel::Info, "[SYNC] Case 7 import success."));
}

TEST_F(SyncTest, Case8IdenticalSavesAreKept) {
    setLocal(42, 4);
    // Has to follow setLocal, as it copies the bytes of the save just made. The description "same"
    // is a marker that an upload would overwrite.
    putCloud(localBytes(), "same");
    Recorder r = sync();
    EXPECT_EQ(r.events, V{resultText(true, A::KeptLocal, "Local and cloud saves are identical. Kept local.")});
    EXPECT_TRUE(logged(LogLevel::Info, "[SYNC] Byte equality=True"));
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "same") << "nothing was uploaded";
}

// Each of the four uploading branches fails with two statuses. A used-up quota sets NoCloudStorage
// and an internal error sets Error, while action and message prefix depend on the branch.
TEST_F(SyncTest, FailedUploadsReportTheErrorThenTheFailedResult) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string log;
        A action;
        std::string prefix;
    };
    // The rows arrange just the cloud side; the local save is 900 experience, 9 pallets and 2 cash
    // for all of them. Against that, 1 experience leads to case 6, and 900 and 9 with 1 cash to
    // case 9. A failed self-heal is KeptLocal, the other three are Failed.
    const Case cases[] = {
        {"case 1", [] {}, "[SYNC] Case 1 upload failed: ", A::Failed, "Cloud was empty, but upload failed: "},
        {"case 3", [&] { putCloud(garbage()); }, "[SYNC] Case 3 self-heal upload failed: ", A::KeptLocal,
         "Cloud save was invalid. Kept local save, but self-heal upload failed: "},
        {"case 6", [&] { putCloud(validSave(1, 1)); }, "[SYNC] Case 6 upload failed: ", A::Failed,
         "Local save won, but upload failed: "},
        {"case 9", [&] { putCloud(validSave(900, 9, 1)); }, "[SYNC] Case 9 upload failed: ", A::Failed,
         "Metadata was equal/undecidable, bytes differed, but upload failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Case 1 needs a cloud without a slot, and the later rows must not inherit the one before
        // them.
        std::filesystem::remove_all(cloudDir);
        c.arrange();
        // Taken after the arrangement, so it is the state a failed commit has to preserve.
        const Bytes before = cloudBytes();
        setLocal(900, 9, 2);
        // Both statuses can use one arrangement because the first failure leaves the cloud
        // unchanged, which is checked at the end of each round.
        for (auto [status, state] : {std::pair{SavedGameRequestStatus::QuotaExceeded, CloudAvailabilityState::NoCloudStorage},
                                     std::pair{SavedGameRequestStatus::InternalError, CloudAvailabilityState::Error}}) {
            slots->faults.commit = status;
            const std::string error = "CommitUpdate failed: " + std::string(toString(status));
            Recorder r = sync();
            EXPECT_EQ(r.events, (V{"error: " + error, resultText(false, c.action, c.prefix + error)}));
            EXPECT_TRUE(logged(LogLevel::Error, c.log + error));
            EXPECT_EQ(cloud->AvailabilityState(), state);
            EXPECT_EQ(cloudBytes(), before);
        }
        // Cleared before the next row is arranged, so the fault applies to the syncs under test
        // and nothing else.
        slots->faults = {};
    }
}

// A provider that is signed in but whose loads fail with a given text.
class FailingLoadProvider final : public ICloudSaveProvider {
public:
    FailingLoadProvider(Engine& engine, std::string error) : engine_(engine), error_(std::move(error)) {}
    // Reports ready here and in the next method, so a sync gets past the readiness check and as
    // far as loading.
    bool IsInitialized() const override { return true; }
    bool IsAuthenticated() const override { return true; }
    std::string ProviderName() const override { return "FailingLoad"; }
    void Initialize(CompleteCallback) override {}
    void Authenticate(CompleteCallback) override {}
    // The failure goes through the main thread queue instead of being called from inside the load.
    // The posted function holds its own copies of the callback and the text, so it doesn't depend
    // on the provider still being there.
    void LoadBytes(BytesCallback, ErrorCallback onError) override {
        MainThreadQueue::For(engine_).post([onError, e = error_] { onError(e); });
    }
    // Calls neither callback. If the manager tried to upload after a failed load, it would get no
    // answer from here.
    void SaveBytes(const Bytes&, const std::string&, SuccessCallback, ErrorCallback) override {}

private:
    Engine& engine_;
    std::string error_;
};

TEST_F(SyncTest, ACloudLoadFailureKeepsLocalAndIsReportedAsAFailure) {
    struct Case {
        std::string error;
        std::string message;
        CloudAvailabilityState state;
    };
    // The provider hands over nothing but a text, so the wording settles both the message and the
    // state: a failed open means NoCloudStorage, a failed read Error, a missing sign-in
    // NoPlatformLogin. Changing a provider's error texts can therefore change how a failure is
    // classed.
    const Case cases[] = {
        {"OpenSnapshotForRead failed: NetworkError",
         "Cloud save unavailable: the cloud save could not be read. Kept local save. Error: OpenSnapshotForRead failed: "
         "NetworkError",
         CloudAvailabilityState::NoCloudStorage},
        {"ReadBinaryData failed: Timeout", "Cloud load failed. Kept local save. Error: ReadBinaryData failed: Timeout",
         CloudAvailabilityState::Error},
        {"Google Play Games is not authenticated.",
         "Cloud save unavailable: not signed in to the game services. Kept local save. Error: Google Play Games is not "
         "authenticated.",
         CloudAvailabilityState::NoPlatformLogin},
    };
    for (const auto& c : cases) {
        cloud->SetProvider(std::make_unique<FailingLoadProvider>(*e, c.error));
        setLocal(123, 4);
        Recorder r = sync();
        EXPECT_EQ(r.events, (V{"error: " + c.error, resultText(false, A::KeptLocal, c.message)}));
        EXPECT_TRUE(logged(LogLevel::Warning, "[SYNC] LoadCloudBytes failed: " + c.error));
        EXPECT_EQ(cloud->AvailabilityState(), c.state);
        EXPECT_EQ(profile->GetCurrentExperience(), 123);
    }
    // The real provider's read failure, end to end.
    cloud->SetProvider(std::make_unique<GooglePlayCloudSaveProvider>(*e));
    // SetUp signed in with the provider that has since been replaced, so the new one needs a
    // sign-in of its own.
    signIn();
    slots->faults.read = SavedGameRequestStatus::Timeout;
    EXPECT_EQ(sync().result().Message, "Cloud load failed. Kept local save. Error: ReadBinaryData failed: Timeout");
}

TEST_F(SyncTest, RefusedWhenNotReadyOrAlreadyRunning) {
    services->setSignedIn(false);
    Recorder r;
    cloud->SyncLocalAndCloud(r.onResult(), r.onError());
    // Checked straight after the call without advancing the engine: a refusal is delivered before
    // SyncLocalAndCloud returns.
    EXPECT_EQ(r.events, (V{"error: Cloud provider is not ready (initialize/authenticate first).",
                           resultText(false, A::Failed, "Cloud provider is not ready.")}));
    EXPECT_TRUE(logged(LogLevel::Warning, "Sync aborted: CanUseCloud=false, IsInitialized=True, IsAuthenticated=False, "
                                          "Provider=GooglePlayGames"));
    EXPECT_EQ(cloud->AvailabilityState(), CloudAvailabilityState::NoPlatformLogin);

    signIn();
    MainThreadQueue& queue = MainThreadQueue::For(*e);
    // Holding the queue keeps the first sync from finishing, which leaves it in progress for the
    // calls that follow.
    queue.setHeld(true);
    Recorder first, second;
    cloud->SyncLocalAndCloud(first.onResult(), first.onError());
    cloud->SyncLocalAndCloud(second.onResult(), second.onError());
    // The second caller gets its refusal at once, while the first run goes on and later delivers
    // its own result.
    EXPECT_EQ(second.events, (V{"error: Cloud sync is already in progress.",
                                resultText(false, A::Failed, "Cloud sync is already in progress.")}));
    EXPECT_TRUE(logged(LogLevel::Warning, "Sync aborted: _isSyncing already true."));
    // While it runs, the background upload stays away.
    cloud->TrySaveOnAppPause();
    queue.setHeld(false);
    ASSERT_TRUE(advanceUntil([&] { return first.done(); }));
    settle();
    EXPECT_EQ(first.result().Action, A::UploadedLocalToCloud);
    // The slot's version shows how often it was written, so a further upload by the pause call
    // would show up here.
    EXPECT_EQ(slots->peekMetadata("main_save")->version, 1) << "only the sync uploaded";
}

// Throws from the log line that opens the decision, standing for any failure inside it.
class ThrowingSink final : public LogSink {
public:
    // Throws at one exact line, so everything before the decision, including the cloud load, runs
    // normally.
    void write(LogLevel, std::string_view text) override {
        if (armed && text == "========== CLOUD SYNC DEBUG ==========") throw std::runtime_error("decision failed");
    }
    // Cleared by the test to let a later sync pass the same line.
    bool armed = true;
};

TEST_F(SyncTest, AFailureInsideTheDecisionIsReportedOnce) {
    auto sink = std::make_shared<ThrowingSink>();
    // Added beside the engine's own test sink, which still records the error line checked below.
    e->log().addSink(sink);
    putCloud(validSave(5000, 1));
    Recorder r = sync();
    // The error callback gets the bare exception text, whereas the result message and the log put
    // the exception's type before it.
    EXPECT_EQ(r.events, (V{"error: Sync exception: decision failed",
                           resultText(false, A::Failed, "Sync exception: std::runtime_error: decision failed")}));
    EXPECT_TRUE(logged(LogLevel::Error, "[SYNC] Exception: std::runtime_error: decision failed"));
    EXPECT_EQ(cloud->AvailabilityState(), CloudAvailabilityState::Error);
    // The throw came before the import, so the profile still has its starting experience although
    // the cloud held 5000.
    EXPECT_EQ(profile->GetCurrentExperience(), 0);

    sink->armed = false;
    // The same cloud save is imported now. Had the failed run stayed marked as running, this call
    // would be refused as already in progress.
    EXPECT_EQ(sync().result().Action, A::DownloadedCloudToLocal) << "the failed run left nothing in progress";
}

// An exception from the caller's own callback isn't a failure of the sync. If the sync's handler
// caught it, the same callback would be called a second time with a failed result.
TEST_F(SyncTest, ACallbackThatThrowsDoesNotGetASecondResult) {
    putCloud(validSave(5000, 1));
    int results = 0;
    cloud->SyncLocalAndCloud([&](const CloudSyncResult&) {
        ++results;
        throw std::runtime_error("caller failed");
    }, nullptr);
    settle();
    EXPECT_EQ(results, 1);
    // The two log checks show who caught it: not the sync, but the code that runs service
    // completions.
    EXPECT_FALSE(logged(LogLevel::Error, "[SYNC] Exception: std::runtime_error: caller failed"));
    EXPECT_TRUE(logged(LogLevel::Error, "Exception in a service completion: caller failed"));
}

// A manager on a profile whose record cannot be built.
class NoLocalRecordManager : public CloudSaveManager {
public:
    // Returning false means there is no local save at all, which is case 2. An unreadable save is
    // present but invalid and takes case 4 instead.
    bool TryGetLocalSaveBytes(Bytes& bytes) override {
        bytes.clear();
        return false;
    }
};

class NoLocalSaveTest : public SyncTest {
protected:
    NoLocalSaveTest()
        : SyncTest([](Engine& engine) { engine.CreateObjectKeptAcrossLoads("cloud").AddComponent<NoLocalRecordManager>(); }) {}
};

TEST_F(NoLocalSaveTest, Case2MissingLocalImportsTheCloud) {
    // Guards the setup: with the ordinary manager in place, a local save could be built and the
    // test would exercise a different case.
    ASSERT_NE(dynamic_cast<NoLocalRecordManager*>(cloud), nullptr);
    putCloud(validSave(2500, 30));
    Recorder r = sync();
    EXPECT_EQ(r.events, V{resultText(true, A::DownloadedCloudToLocal, "Local save was missing. Imported cloud save.")});
    EXPECT_TRUE(logged(LogLevel::Info, "[SYNC] Local bytes fetched. hasLocal=False, localLen=0"));
    EXPECT_TRUE(branch("Case 2 - no local, cloud valid. Importing cloud."));
    EXPECT_EQ(profile->GetCurrentExperience(), 2500);
}

// A build without its save settings can neither build, check nor import a record.
EngineOptions withoutSaveSettings() {
    // Static, so the copied folder outlives the returned options, which hold just its path.
    static testing::TempDir content;
    // The initialiser of a function's static variable runs once, so repeated calls reuse the copy.
    // It is declared after the folder because it fills it.
    static const bool copied = [] {
        std::filesystem::copy(TROVANIX_DATA_DIR, content.path(), std::filesystem::copy_options::recursive);
        // Removes the settings from the copy; the real data folder stays whole for the other
        // tests.
        std::filesystem::remove(content.path() / "config" / "save.json");
        return true;
    }();
    (void)copied;
    EngineOptions options;
    options.contentDir = content.path();
    return options;
}

TEST(SyncWithoutSaveSettings, NothingIsUploadedOrImported) {
    testing::TestEngine e(withoutSaveSettings());
    const auto folder = e.dir.path() / "cloud";
    // Registers the temporary cloud folder before the manager is fetched and signs in.
    e->services().set<SavedGames>(std::make_shared<SavedGames>(folder));
    CloudSaveManager* cloud = CloudSaveManager::Instance(*e);
    bool signedIn = false;
    cloud->InitializeAndAuthenticate([&](bool ok, const std::string&) { signedIn = ok; });
    ASSERT_TRUE(e->AdvanceUntil([&] { return signedIn; }, 1.0));
    Recorder r;
    cloud->SyncLocalAndCloud(r.onResult(), r.onError());
    ASSERT_TRUE(e->AdvanceUntil([&] { return r.done(); }, 1.0));
    // The local record can't be built and the cloud is empty, so there is nothing to do in either
    // direction. The reason shows up in the log, not in the action.
    EXPECT_EQ(r.result().Action, A::None);
    bool logged = false;
    for (auto& entry : e.logSink->entries())
        logged |= entry.level == LogLevel::Error && entry.text.rfind("TryGetLocalSaveBytes failed: trovanix::SaveConfigError: ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_FALSE(SavedGames::For(*e).peekMetadata("main_save"));
}

TEST(CompareSaveMetadata, ReasonsNameTheWinnerFirst) {
    testing::TestEngine e;
    CloudSaveManager* cloud = CloudSaveManager::Instance(*e);
    // The result is 1 when local wins, -1 when the cloud wins and 0 when neither does, be it a tie
    // or two unreadable saves.
    struct Case {
        Bytes local, cloud;
        std::int8_t result;
        std::string reason;
    };
    SaveData laterTicks = record(5, 5);
    laterTicks.save_utc_ticks += 1'000'000'000;
    // The rows with 9 against 1 and 30 against 10 differ in more than one field and fix the order
    // of the fields: version comes before experience, and experience before pallets, where 1
    // against 9 would have favoured the cloud.
    const Case cases[] = {
        {garbage(), Bytes{}, 0, "Neither local nor cloud comparison data is valid."},
        {validSave(1, 1), garbage(), 1, "Local comparison data is valid, cloud comparison data is invalid."},
        {garbage(), validSave(1, 1), -1, "Cloud comparison data is valid, local comparison data is invalid."},
        {olderSaveWithoutVersion(9, 9), validSave(1, 1), -1, "Cloud save_version is newer (1 > 0)."},
        {validSave(10, 0), validSave(30, 0), -1, "Cloud experience is higher (30 > 10)."},
        {validSave(30, 1), validSave(10, 9), 1, "Local experience is higher (30 > 10)."},
        // A repaired save compares with its repaired values.
        {validSave(5, 5), validSave(5, 5, 150'000'000), 0, "Progress is equal (version=1, exp=5, pallets=5)."},
        // Save times never decide.
        {SerializeSaveDataToBytes(laterTicks), validSave(5, 5), 0, "Progress is equal (version=1, exp=5, pallets=5)."},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(cloud->CompareSaveMetadata(c.local, c.cloud, reason), c.result) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
}

// A null pointer stands for an absent save. Two absent ones are equal, while an absent one differs
// from a present one whichever side it is on.
TEST(AreByteArraysEqual, AbsentLengthAndContent) {
    // The arrays are chosen to catch shortcuts: "same" is a separate object with equal content,
    // "shorter" matches a up to its end, and "other" differs in the last byte alone.
    const Bytes a{1, 2, 3}, same{1, 2, 3}, shorter{1, 2}, other{1, 2, 4};
    EXPECT_TRUE(CloudSaveManager::AreByteArraysEqual(&a, &a));
    EXPECT_TRUE(CloudSaveManager::AreByteArraysEqual(nullptr, nullptr));
    EXPECT_TRUE(CloudSaveManager::AreByteArraysEqual(&a, &same));
    EXPECT_FALSE(CloudSaveManager::AreByteArraysEqual(&a, nullptr));
    EXPECT_FALSE(CloudSaveManager::AreByteArraysEqual(nullptr, &a));
    EXPECT_FALSE(CloudSaveManager::AreByteArraysEqual(&a, &shorter));
    EXPECT_FALSE(CloudSaveManager::AreByteArraysEqual(&a, &other));
}

}  // namespace
}  // namespace trovanix::cloudtest
