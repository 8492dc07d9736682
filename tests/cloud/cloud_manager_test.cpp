// The cloud manager: check orders and texts, availability, in-progress refusals, the throttle and
// the background upload, the start-up sync once per launch and loading the cloud into the profile.

#include "cloud/cloud_test_support.h"
#include "core/LocalisedText.h"

namespace trovanix::cloudtest {
namespace {

using A = CloudAvailabilityState;
using V = std::vector<std::string>;

// Requests go to `cloud` while the faults on `services` and `slots` choose how sign-in and
// snapshot calls end. A Recorder keeps the callbacks in arrival order, so the tests check sequence
// as well as text. Completions of the real provider run through the main-thread queue. An
// expectation placed before settle() therefore checks an immediate answer, and one placed after it
// checks a finished request. Availability state, upload time and the last sent record carry over
// from step to step within a test, which is why many steps reset the state or change the local
// record first.
class ManagerTest : public CloudTest {};

TEST_F(ManagerTest, AvailabilityFromErrorTexts) {
    struct Case {
        const char* error;
        A state;
    };
    // Matching ignores case and looks at the whole text. Timeout gives NoCloudStorage after
    // OpenSnapshotForWrite but Error after ReadBinaryData, and CommitUpdate gives NoCloudStorage
    // with QuotaExceeded but Error with InternalError. The word "authentication" alone is not a
    // login word, as the null provider's text shows.
    const Case cases[] = {
        {"", A::Error},
        {"Google Play Games is not authenticated.", A::NoPlatformLogin},
        {"Google Play Games authentication failed: Canceled", A::NoPlatformLogin},
        {"Cloud provider is not authenticated.", A::NoPlatformLogin},
        {"user NOT SIGNED IN", A::NoPlatformLogin},
        {"PLAY GAMES missing", A::NoPlatformLogin},
        {"OpenSnapshotForRead failed: NetworkError", A::NoCloudStorage},
        {"OpenSnapshotForWrite failed: Timeout", A::NoCloudStorage},
        {"CommitUpdate failed: QuotaExceeded", A::NoCloudStorage},
        {"Cloud Save is off", A::NoCloudStorage},
        {"ReadBinaryData failed: Timeout", A::Error},
        {"CommitUpdate failed: InternalError", A::Error},
        {"Null cloud provider does not support authentication.", A::Error},
        // The login words win over the storage words.
        {"snapshot: google play user not signed in", A::NoPlatformLogin},
    };
    for (const auto& c : cases) {
        // No case expects Ready, so starting from it proves that the text itself moved the state
        // and that nothing was left over from the previous case.
        cloud->SetAvailabilityState(A::Ready);
        cloud->UpdateAvailabilityFromError(c.error);
        EXPECT_EQ(cloud->AvailabilityState(), c.state) << c.error;
    }
    // A change is logged once; setting the same state again logs nothing.
    e.logSink->clear();
    // The last case left NoPlatformLogin, so the first call is a real change and the second is the
    // repeat. That gives exactly one log line.
    cloud->SetAvailabilityState(A::NoCloudStorage);
    cloud->SetAvailabilityState(A::NoCloudStorage);
    EXPECT_EQ(e.logSink->count("[Cloud] Availability = NoCloudStorage"), 1u);
}

TEST_F(ManagerTest, AvailabilityMessages) {
    // This runs before any request, so it shows the text for the starting Unknown state.
    EXPECT_EQ(cloud->GetCloudAvailabilityMessage(), "Checking cloud save availability...");
    cloud->SetAvailabilityState(A::NoPlatformLogin);
    // The content's own table has the text.
    EXPECT_EQ(cloud->GetCloudAvailabilityMessage(), "Sign in to the game services to use cloud save");
    // Returns the requested key in angle brackets, so the message reveals which key the manager
    // looked up for each state.
    struct Table : LocalisedTexts {
        std::optional<std::string> find(std::string_view key) const override { return "<" + std::string(key) + ">"; }
    };
    e->services().set<LocalisedTexts>(std::make_shared<Table>());
    const std::pair<A, const char*> keys[] = {
        {A::Ready, "<Cloud_Ready>"}, {A::NoCloudStorage, "<Cloud_Android_NoCloudStorage>"}, {A::Error, "<Cloud_Error>"}};
    for (const auto& [state, text] : keys) {
        cloud->SetAvailabilityState(state);
        EXPECT_EQ(cloud->GetCloudAvailabilityMessage(), text);
    }
}

TEST_F(ManagerTest, WithoutAProviderEverythingIsRefused) {
    cloud->SetProvider(nullptr);
    EXPECT_EQ(cloud->ProviderName(), "None");
    EXPECT_FALSE(cloud->IsInitialized() || cloud->IsAuthenticated() || cloud->CanUseCloud());
    // Six events come from five calls because a refused sync reports twice, first through the
    // error callback and then as a Failed result. The other four calls report once each. No
    // settle() is needed, as the refusals are given during the calls.
    Recorder r;
    cloud->Initialize(r.onComplete());
    cloud->Authenticate(r.onComplete());
    cloud->LoadCloudBytes([](const Bytes&) {}, r.onError());
    cloud->SaveCloudBytes(Bytes{}, "d", r.onSuccess(), r.onError());  // the provider check comes first
    cloud->SyncLocalAndCloud(r.onResult(), r.onError());
    EXPECT_EQ(r.events, (V{"failed: No cloud provider available.", "failed: No cloud provider available.",
                           "error: No cloud provider available.", "error: No cloud provider available.",
                           "error: No cloud provider available.",
                           resultText(false, CloudSyncAction::Failed, "No cloud provider available.")}));
    EXPECT_EQ(cloud->AvailabilityState(), A::Error);
    EXPECT_TRUE(logged(LogLevel::Error, "Sync aborted: _provider is null."));
}

TEST_F(ManagerTest, StartAndSignInChecks) {
    Recorder r;
    // Signing in does not start the provider by itself. Before Initialize it is refused at once,
    // and the refusal moves the state to Error.
    cloud->Authenticate(r.onComplete());
    EXPECT_EQ(r.events, V{"failed: Cloud provider is not initialized."});
    EXPECT_EQ(cloud->AvailabilityState(), A::Error);

    // Back to Unknown, so that NoPlatformLogin below can only come from the cancelled sign-in and
    // not from the refusal above.
    cloud->SetAvailabilityState(A::Unknown);
    r.events.clear();
    services->faults.signInStatus = SignInStatus::Canceled;
    cloud->InitializeAndAuthenticate(r.onComplete());
    settle();
    EXPECT_EQ(r.events, V{"failed: Google Play Games authentication failed: Canceled"});
    EXPECT_EQ(cloud->AvailabilityState(), A::NoPlatformLogin);
    // The two stages are logged separately: the start succeeded even though the sign-in after it
    // was cancelled. The caller's callback hears only the final outcome.
    EXPECT_TRUE(logged(LogLevel::Info, "CloudSaveManager Initialize => success=True, provider=GooglePlayGames, "
                                       "message=Google Play Games initialized."));
    EXPECT_TRUE(logged(LogLevel::Info, "CloudSaveManager Authenticate => success=False, provider=GooglePlayGames, "
                                       "message=Google Play Games authentication failed: Canceled"));

    cloud->SetAvailabilityState(A::Unknown);
    services->faults.signInStatus = SignInStatus::Success;
    r.events.clear();
    // The provider is already started here, so only the sign-in still has to succeed, and one
    // completion is recorded for the pair. The two calls after settle() repeat finished work and
    // are answered with success immediately, not as errors.
    cloud->InitializeAndAuthenticate(r.onComplete());
    settle();
    cloud->Initialize(r.onComplete());
    cloud->Authenticate(r.onComplete());
    EXPECT_EQ(r.events, (V{"ok: Google Play Games authentication succeeded.",
                           "ok: Cloud provider already initialized: GooglePlayGames",
                           "ok: Already authenticated with GooglePlayGames"}));
    EXPECT_EQ(cloud->AvailabilityState(), A::Unknown) << "signing in alone does not make the cloud ready";
}

TEST_F(ManagerTest, ChainedStartFailuresReportTwiceInOrder) {
    // An exception thrown while the service is activated must come out as an ordinary failure
    // text, here "initialization failed: no services", and not escape to the caller.
    services->faults.activateThrows = "no services";
    Recorder r;
    cloud->InitializeAuthenticateAndSync(r.onResult(), r.onError());
    settle();
    const std::string initError = "Google Play Games initialization failed: no services";
    // The order matters to callers using both callbacks: the raw error comes first, then the
    // result with the stage name in front of the same text.
    EXPECT_EQ(r.events, (V{"error: " + initError, resultText(false, CloudSyncAction::Failed, "Initialize failed: " + initError)}));
    EXPECT_EQ(cloud->AvailabilityState(), A::Error);

    Recorder r2;
    cloud->InitializeAndSync(r2.onResult(), r2.onError());
    settle();
    EXPECT_EQ(r2.events, r.events);

    // The start has to work again, or the chain would stop there and never reach the failing
    // sign-in.
    services->faults.activateThrows.clear();
    services->faults.signInStatus = SignInStatus::NetworkError;
    Recorder r3;
    cloud->InitializeAuthenticateAndSync(r3.onResult(), r3.onError());
    settle();
    const std::string signInError = "Google Play Games authentication failed: NetworkError";
    // A failed sign-in gives KeptLocal, whereas a failed start gives Failed. Code that branches on
    // the action can tell the two stages apart without reading the message.
    EXPECT_EQ(r3.events, (V{"error: " + signInError,
                            resultText(false, CloudSyncAction::KeptLocal, "Authentication failed. Kept local save. " + signInError)}));
    EXPECT_EQ(cloud->AvailabilityState(), A::NoPlatformLogin);
}

TEST_F(ManagerTest, TransferChecks) {
    Recorder r;
    // The empty-data check comes before the check that the provider is started. That is why the
    // first event is about empty data although nothing is initialised yet, and why the state stays
    // Unknown.
    cloud->SaveCloudBytes(Bytes{}, "d", r.onSuccess(), r.onError());
    EXPECT_EQ(cloud->AvailabilityState(), A::Unknown) << "an empty upload leaves the state";
    cloud->SaveCloudBytes(Bytes{1}, "d", r.onSuccess(), r.onError());
    cloud->LoadCloudBytes([](const Bytes&) {}, r.onError());
    EXPECT_EQ(cloud->AvailabilityState(), A::Error);
    // A null completion is accepted. The provider is now started but not signed in, so the next
    // transfers fail one check later, with NoPlatformLogin in place of Error.
    cloud->Initialize(nullptr);
    settle();
    cloud->LoadCloudBytes([](const Bytes&) {}, r.onError());
    EXPECT_EQ(cloud->AvailabilityState(), A::NoPlatformLogin);
    // The load above already set NoPlatformLogin. Resetting it shows that the save path sets the
    // state on its own too.
    cloud->SetAvailabilityState(A::Unknown);
    cloud->SaveCloudBytes(Bytes{1}, "d", r.onSuccess(), r.onError());
    EXPECT_EQ(cloud->AvailabilityState(), A::NoPlatformLogin);
    EXPECT_EQ(r.events, (V{"error: Cannot save empty cloud data.", "error: Cloud provider is not initialized.",
                           "error: Cloud provider is not initialized.", "error: Cloud provider is not authenticated.",
                           "error: Cloud provider is not authenticated."}));

    // Provider failures set the state from their text and are logged.
    signIn();
    slots->faults.open = SavedGameRequestStatus::NetworkError;
    r.events.clear();
    cloud->LoadCloudBytes([](const Bytes&) {}, r.onError());
    settle();
    EXPECT_EQ(r.events, V{"error: OpenSnapshotForRead failed: NetworkError"});
    EXPECT_EQ(cloud->AvailabilityState(), A::NoCloudStorage);
    EXPECT_TRUE(logged(LogLevel::Warning, "CloudSaveManager LoadCloudBytes failed: OpenSnapshotForRead failed: NetworkError"));
    slots->faults = {};
    // A slot with nothing in it is a successful load of 0 bytes, and that success moves the state
    // from NoCloudStorage to Ready. Callers that need a record must check the size themselves.
    cloud->LoadCloudBytes([&](const Bytes& b) { r.events.push_back("bytes " + std::to_string(b.size())); }, r.onError());
    settle();
    EXPECT_EQ(r.events.back(), "bytes 0");
    EXPECT_TRUE(logged(LogLevel::Info, "CloudSaveManager LoadCloudBytes success. Bytes=0"));
    EXPECT_EQ(cloud->AvailabilityState(), A::Ready);
}

// A provider whose start completes only when the test says so.
class SlowStartProvider final : public ICloudSaveProvider {
public:
    // Holds the completion of the latest Initialize call until the test invokes it. Until then the
    // request counts as running.
    CompleteCallback pendingStart;
    bool IsInitialized() const override { return initialized; }
    bool IsAuthenticated() const override { return false; }
    std::string ProviderName() const override { return "SlowStart"; }
    void Initialize(CompleteCallback onComplete) override { pendingStart = std::move(onComplete); }
    void Authenticate(CompleteCallback) override {}
    void LoadBytes(BytesCallback, ErrorCallback) override {}
    void SaveBytes(const Bytes&, const std::string&, SuccessCallback, ErrorCallback) override {}
    bool initialized = false;
};

TEST_F(ManagerTest, ASecondRequestOfAKindIsRefusedWhileTheFirstRuns) {
    auto slow = std::make_unique<SlowStartProvider>();
    // The manager takes ownership in SetProvider, so this raw pointer is the test's only way to
    // the provider and may be used only until the provider is replaced further down.
    SlowStartProvider* provider = slow.get();
    cloud->SetProvider(std::move(slow));
    Recorder r;
    cloud->Initialize(r.onComplete());
    cloud->Initialize(r.onComplete());
    EXPECT_EQ(r.events, V{"failed: Cloud provider is already initializing."});
    // Set before the stored completion runs, so anything called from that completion already sees
    // an initialised provider.
    provider->initialized = true;
    provider->pendingStart(true, "started");
    EXPECT_EQ(r.events.back(), "ok: started");

    // With the real provider: completions held back stand for a service that never answers; the
    // flags stay set and every further request of the kind is refused.
    cloud->SetProvider(std::make_unique<GooglePlayCloudSaveProvider>(*e));
    cloud->Initialize(nullptr);
    settle();
    // Holding the queue keeps completions from being delivered, which leaves the first sign-in
    // open. Only the second call answers, with an immediate refusal. Releasing the queue lets the
    // first one finish, and CanUseCloud() turns true.
    MainThreadQueue& queue = MainThreadQueue::For(*e);
    queue.setHeld(true);
    r.events.clear();
    cloud->Authenticate(r.onComplete());
    cloud->Authenticate(r.onComplete());
    EXPECT_EQ(r.events, V{"failed: Cloud authentication already in progress."});
    queue.setHeld(false);
    settle();
    ASSERT_TRUE(cloud->CanUseCloud());

    queue.setHeld(true);
    r.events.clear();
    // Loads and saves are tracked separately: one of each may run together, and only the second of
    // each kind is refused. If they shared a flag, the first save would be refused as well and
    // there would be three errors.
    cloud->LoadCloudBytes([](const Bytes&) {}, r.onError());
    cloud->LoadCloudBytes([](const Bytes&) {}, r.onError());
    cloud->SaveCloudBytes(Bytes{1}, "d", r.onSuccess(), r.onError());
    cloud->SaveCloudBytes(Bytes{1}, "d", r.onSuccess(), r.onError());
    // 60 seconds pass with no answer, and the two events stay the only ones. The manager has no
    // timeout that would end a hanging request within that time.
    e->Advance(60.0, 0.5);
    EXPECT_EQ(r.events, (V{"error: Cloud load already in progress.", "error: Cloud save already in progress."}));
    queue.setHeld(false);
    settle();
    EXPECT_EQ(r.events.back(), "success");
}

TEST_F(ManagerTest, ThrottledUploadsCountOnlySuccesses) {
    signIn();
    Recorder r;
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("first", r.onSuccess(), r.onError());
    settle();
    EXPECT_EQ(r.events, V{"success"}) << "the first upload of a launch is never throttled";
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "first");

    e->Advance(30.0, 0.5);
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("second", r.onSuccess(), r.onError());
    EXPECT_EQ(r.events.back(), "error: Cloud upload throttled.");
    // A manual upload ignores the throttle and goes through 30 s after the first one. Its success
    // also restarts the interval, so the waits below count from here.
    cloud->SaveCurrentLocalToCloud(r.onSuccess(), r.onError());
    settle();
    EXPECT_EQ(r.events.back(), "success");
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "Manual/auto cloud save");

    // A failed upload does not restart the interval.
    e->Advance(45.0, 0.5);
    // The record has to change first. An automatic upload of an unchanged record reports success
    // without touching the slot, and the commit fault would never show.
    setLocal(10, 1);
    slots->faults.commit = SavedGameRequestStatus::InternalError;
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("fails", r.onSuccess(), r.onError());
    settle();
    EXPECT_EQ(r.events.back(), "error: CommitUpdate failed: InternalError");
    slots->faults = {};
    e->Advance(10.0, 0.5);
    // Only about 10 s have passed since the failure but about 55 s since the last success. Had the
    // failure restarted the interval, this call would end in "Cloud upload throttled."
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("after failure", r.onSuccess(), r.onError());
    settle();
    EXPECT_EQ(r.events.back(), "success");
    EXPECT_TRUE(cloud->ShouldThrottleCloudUpload());

    e->Advance(50.0, 0.5);
    EXPECT_FALSE(cloud->ShouldThrottleCloudUpload());
    // Marking the time is enough to start a new interval, with no upload made.
    cloud->MarkCloudUploadTimeNow();
    EXPECT_TRUE(cloud->ShouldThrottleCloudUpload());
}

TEST_F(ManagerTest, AThrottledUploadWaitsForItsIntervalAndAnUnchangedRecordIsNotSentAgain) {
    signIn();
    Recorder r;
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("first", r.onSuccess(), r.onError());
    settle();
    ASSERT_EQ(cloudBytes(), localBytes());

    // Progress 10 s later is throttled, and reaches the slot once the interval has passed.
    e->Advance(10.0, 0.5);
    setLocal(10, 1);
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("credited", r.onSuccess(), r.onError());
    // The caller gets an error although the upload is only postponed. uploadDeferred() is what
    // tells a waiting upload from a lost one.
    EXPECT_EQ(r.events.back(), "error: Cloud upload throttled.");
    EXPECT_TRUE(cloud->uploadDeferred());
    // 10 s and 30 s make 40 s since the first upload, which is still too early. The next 6 s bring
    // it to 46 s, past the interval, and the manager sends the record without another request.
    e->Advance(30.0, 0.5);
    EXPECT_NE(cloudBytes(), localBytes()) << "not before the interval";
    e->Advance(6.0, 0.5);
    settle();
    EXPECT_EQ(cloudBytes(), localBytes());
    // The postponed upload keeps the description of the request that was throttled.
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "credited");
    EXPECT_FALSE(cloud->uploadDeferred());

    // Throttled again, then the app closes within the interval: the close sends it.
    setLocal(20, 2);
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("more", r.onSuccess(), r.onError());
    e->Advance(1.0, 0.5);
    // A pause sends a waiting upload even inside the interval, and under that upload's own
    // description, not the usual background one. With nothing waiting, a pause inside the interval
    // does nothing.
    cloud->TrySaveOnAppPause();
    settle();
    EXPECT_EQ(cloudBytes(), localBytes()) << "the close sent the deferred upload";
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "more");

    // Nothing changed since: the automatic uploads leave the slot alone; a manual one still sends.
    e->Advance(50.0, 0.5);
    slots->faults.commit = SavedGameRequestStatus::InternalError;  // any attempt would show
    r.events.clear();
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("same", r.onSuccess(), r.onError());
    cloud->TrySaveOnAppPause();
    settle();
    // The single success belongs to the throttled call, which treats an unchanged record as done.
    // The pause has no callback and adds no event.
    EXPECT_EQ(r.events, V{"success"});
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "more");
    EXPECT_FALSE(e.logSink->contains(LogLevel::Warning, "CommitUpdate"));
    // A manual upload does not compare the record with the last one sent, so it reaches the commit
    // and meets the fault.
    cloud->SaveCurrentLocalToCloud(r.onSuccess(), r.onError());
    settle();
    EXPECT_EQ(r.events.back(), "error: CommitUpdate failed: InternalError");
}

TEST_F(ManagerTest, UploadRefusalsInOrder) {
    Recorder r;
    cloud->SaveCurrentLocalToCloudIfAvailable(r.onSuccess(), r.onError());
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("d", r.onSuccess(), r.onError());
    signIn();
    MainThreadQueue::For(*e).setHeld(true);
    // The held queue keeps this sync running, so the next upload request meets it. Both callbacks
    // may be null.
    cloud->SyncLocalAndCloud(nullptr, nullptr);
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("d", r.onSuccess(), r.onError());
    EXPECT_EQ(r.events, (V{"error: Cloud is not available.", "error: Cloud is not available.",
                           "error: Cloud sync is in progress."}));
}

TEST_F(ManagerTest, BackgroundUploadOnPause) {
    cloud->TrySaveOnAppPause();  // not signed in: nothing at all
    settle();
    EXPECT_FALSE(slots->peekMetadata("main_save"));
    signIn();
    cloud->TrySaveOnAppPause();
    settle();
    EXPECT_TRUE(logged(LogLevel::Info, "Background cloud save success."));
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "Background/pause cloud save");

    e.logSink->clear();
    cloud->TrySaveOnAppPause();  // within the interval: quietly nothing
    settle();
    EXPECT_TRUE(e.logSink->entries().empty());

    e->Advance(46.0, 0.5);
    // Waiting out the interval is not enough: without new progress the pause would skip the
    // unchanged record and log no failure.
    setLocal(10, 1);
    slots->faults.commit = SavedGameRequestStatus::NetworkError;
    cloud->TrySaveOnAppPause();
    settle();
    EXPECT_TRUE(logged(LogLevel::Warning, "Background cloud save skipped/failed: CommitUpdate failed: NetworkError"));
}

TEST_F(ManagerTest, TheSaveLifecycleReachesTheManager) {
    ASSERT_EQ(FindCloudSaveHooks(*e), cloud);
    signIn();
    e->SendApplicationPause(true);
    settle();
    EXPECT_TRUE(logged(LogLevel::Info, "Background cloud save success."));
    EXPECT_EQ(cloudBytes(), localBytes()) << "the pause saved locally, then uploaded the same record";

    setLocal(10, 1);
    // With false the milestone upload obeys the throttle, and the refusal is logged as information
    // because the upload is only postponed. With true it goes out at once as a manual upload,
    // which is why the slot then carries the manual description and not "AddCash".
    profile->TryCloudSaveAfterMilestone("AddCash", false);
    settle();
    EXPECT_TRUE(logged(LogLevel::Info, "Milestone cloud save deferred: Cloud upload throttled."));
    EXPECT_FALSE(e.logSink->contains(LogLevel::Warning, "Milestone cloud save"));
    profile->TryCloudSaveAfterMilestone("AddCash", true);
    settle();
    EXPECT_TRUE(logged(LogLevel::Info, "Milestone cloud save success: AddCash"));
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "Manual/auto cloud save");
    e->Advance(45.0, 0.5);
    setLocal(20, 2);
    profile->TryCloudSaveAfterMilestone("AddCash", false);
    settle();
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "AddCash");

    // Destroying the manager's object must also withdraw it as the save hooks, or the profile
    // would keep calling a dead object.
    e->Destroy(cloud->gameObject());
    EXPECT_EQ(FindCloudSaveHooks(*e), nullptr);
}

TEST_F(ManagerTest, TheUploadOnQuitLandsBeforeTheEngineIsTornDown) {
    signIn();
    setLocal(4321, 17, 99);
    // There is no settle() afterwards on purpose: the upload has to finish inside Quit(), since no
    // later frame would deliver its completion.
    e->Quit();
    const auto meta = slots->peekMetadata("main_save");
    ASSERT_TRUE(meta) << "the quit-time upload reached the slot";
    EXPECT_EQ(meta->description, "Background/pause cloud save");
    std::int32_t version = 0, experience = 0, pallets = 0;
    std::int64_t ticks = 0;
    // Decoding the slot's bytes proves that the latest progress was sent, 4321 experience and 17
    // pallets, and not merely that some record was written.
    ASSERT_TRUE(TryReadSaveComparisonData(cloudBytes(), version, ticks, experience, pallets, gameSecret()));
    EXPECT_EQ(experience, 4321);
    EXPECT_EQ(pallets, 17);
    EXPECT_TRUE(logged(LogLevel::Info, "Background cloud save success."));
    EXPECT_EQ(MainThreadQueue::For(*e).pending(), 0u);
}

TEST_F(ManagerTest, StartupSyncRunsOncePerLaunch) {
    Recorder first, second;
    // No signIn() comes first, so the start-up sync has to start the provider and sign in by
    // itself. The slot is empty, so the local record is uploaded.
    cloud->TryStartupSyncOnce(first.onResult(), first.onError());
    ASSERT_TRUE(advanceUntil([&] { return first.done(); }));
    EXPECT_EQ(first.result().Action, CloudSyncAction::UploadedLocalToCloud);
    EXPECT_TRUE(logged(LogLevel::Info, "Startup cloud sync result => " + first.result().ToString()));

    cloud->TryStartupSyncOnce(second.onResult(), second.onError());
    // A repeat counts as a success with action None and is answered immediately, so callers need
    // not treat it as a failure.
    EXPECT_EQ(second.events, V{resultText(true, CloudSyncAction::None, "Startup cloud sync was already attempted this launch.")});
    EXPECT_TRUE(cloud->startupSyncAttempted());
}

TEST_F(ManagerTest, StartupSyncErrorsAreLoggedAndPassedOn) {
    services->faults.signInStatus = SignInStatus::Canceled;
    Recorder r;
    cloud->TryStartupSyncOnce(r.onResult(), r.onError());
    settle();
    const std::string error = "Google Play Games authentication failed: Canceled";
    // The caller's callbacks still get both reports, the error and then the result, and the
    // manager logs the error besides.
    EXPECT_EQ(r.events, (V{"error: " + error,
                           resultText(false, CloudSyncAction::KeptLocal, "Authentication failed. Kept local save. " + error)}));
    EXPECT_TRUE(logged(LogLevel::Warning, "Startup cloud sync error => " + error));
    EXPECT_EQ(cloud->AvailabilityState(), A::NoPlatformLogin) << "a failed result does not make the cloud ready";
}

TEST_F(ManagerTest, LoadingTheCloudReplacesTheProfileWhateverItsProgress) {
    Recorder r;
    cloud->LoadCloudIntoLocal(r.onSuccess(), r.onError());
    EXPECT_EQ(r.events, V{"error: Cloud provider is not initialized."});
    signIn();
    // Local progress is far ahead of the record put in the cloud later, 9000 experience against
    // 100. A sync that compared progress might keep the local one, but this call must replace it.
    setLocal(9000, 50, 777);
    r.events.clear();
    cloud->LoadCloudIntoLocal(r.onSuccess(), r.onError());
    settle();
    // The 0-byte load that LoadCloudBytes reports as success is an error here, and the profile
    // keeps its 9000 experience.
    EXPECT_EQ(r.events, V{"error: Cloud returned empty save bytes."});
    EXPECT_EQ(profile->GetCurrentExperience(), 9000);

    putCloud(validSave(100, 2, 30));
    // Set by hand so the test can see the import clear it: a profile loaded from the cloud no
    // longer counts as a newly created save.
    profile->_justCreatedFirstSave = true;
    int reloads = 0;
    profile->OnPlayerDataReloaded.subscribe([&] { ++reloads; });
    cloud->LoadCloudIntoLocal(r.onSuccess(), r.onError());
    settle();
    EXPECT_EQ(r.events.back(), "success");
    EXPECT_EQ(profile->GetCurrentExperience(), 100);
    EXPECT_EQ(profile->GetCurrentCash(), 30);
    EXPECT_EQ(reloads, 1);
    EXPECT_FALSE(profile->_justCreatedFirstSave);
    EXPECT_FALSE(profile->thisIsFirstSession);

    putCloud(garbage());
    cloud->LoadCloudIntoLocal(r.onSuccess(), r.onError());
    settle();
    EXPECT_EQ(r.events.back(), "error: Failed to import cloud save bytes into local save.");
    // A rejected record leaves the profile as the previous load made it, so a failed import
    // changes nothing here.
    EXPECT_EQ(profile->GetCurrentExperience(), 100);
}

TEST_F(ManagerTest, WithoutTheProfileManager) {
    signIn();
    // Marks the profile manager's singleton as shutting down, which makes its instance lookup give
    // null while the cloud manager itself keeps working.
    e->singletonState(typeid(PlayerDataManager)).shuttingDown = true;
    Recorder r;
    cloud->SaveCurrentLocalToCloud(r.onSuccess(), r.onError());
    cloud->SaveCurrentLocalToCloudIfAvailableThrottled("d", r.onSuccess(), r.onError());
    cloud->LoadCloudIntoLocal(r.onSuccess(), r.onError());
    cloud->SyncLocalAndCloud(r.onResult(), r.onError());
    const std::string missing = "PlayerDataManager instance is missing.";
    EXPECT_EQ(r.events, (V{"error: " + missing, "error: " + missing, "error: " + missing, "error: " + missing,
                           resultText(false, CloudSyncAction::Failed, missing)}));
    EXPECT_TRUE(logged(LogLevel::Error, "Sync aborted: PlayerDataManager.Instance is null."));
    Bytes bytes;
    EXPECT_FALSE(cloud->TryGetLocalSaveBytes(bytes));
    std::string reason;
    EXPECT_FALSE(cloud->IsValidSaveBytes(validSave(1, 1), reason));
    EXPECT_EQ(reason, missing);
    // Starting from 1 lets the zero sum show that the failed call cleared its outputs and did not
    // leave the caller's old values in place.
    std::int32_t v = 1, x = 1, p = 1;
    std::int64_t t = 1;
    EXPECT_FALSE(cloud->TryGetComparisonData(validSave(1, 1), v, t, x, p));
    EXPECT_EQ(v + x + p + t, 0);
}

TEST(CloudSyncResultText, PrintsFlagActionAndMessage) {
    EXPECT_EQ((CloudSyncResult{true, CloudSyncAction::DownloadedCloudToLocal, "m"}).ToString(),
              "Success=True, Action=DownloadedCloudToLocal, Message=m");
    // An empty message still prints its label, so the text has the same three parts for every
    // result.
    EXPECT_EQ((CloudSyncResult{false, CloudSyncAction::KeptCloud, ""}).ToString(), "Success=False, Action=KeptCloud, Message=");
}

}  // namespace
}  // namespace trovanix::cloudtest
