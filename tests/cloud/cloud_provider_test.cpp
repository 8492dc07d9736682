// The two providers: their messages for every outcome, one outcome per call on a later frame, and
// what the game-services provider writes into the slot.

#include "cloud/NullCloudSaveProvider.h"
#include "cloud/cloud_test_support.h"

namespace trovanix::cloudtest {
namespace {

using S = SavedGameRequestStatus;

// Starts a provider operation, checks that nothing came back inside the call, lets the frames
// settle and returns the outcomes as strings. Tests compare the whole vector, so a missing, wrong
// or second callback fails the same expectation. Failures are arranged through the fault fields on
// the shared services and slots, and the sign-in state also lives there. Order matters within a
// test: transfers are refused until the provider has been initialized and authenticated.
class ProviderTest : public CloudTest {
protected:
    GooglePlayCloudSaveProvider provider{*e};

    // Runs one operation; returns its outcomes ("ok: ..", "failed: ..", "bytes: N", "error: ..", "saved").
    std::vector<std::string> run(const std::function<void(std::vector<std::string>&)>& start) {
        // The callbacks write into this local vector by reference, so an operation must finish
        // within settle(); a later outcome would write to a vector that is gone.
        std::vector<std::string> out;
        start(out);
        EXPECT_TRUE(out.empty()) << "an outcome arrived inside the call";
        settle();
        return out;
    }
    // Takes the interface, so the same helper serves both providers. The prefix carries the bool:
    // true with message "x" becomes "ok: x".
    std::vector<std::string> initialize(ICloudSaveProvider& p) {
        return run([&](auto& out) { p.Initialize([&out](bool ok, const std::string& m) { out.push_back((ok ? "ok: " : "failed: ") + m); }); });
    }
    std::vector<std::string> authenticate(ICloudSaveProvider& p) {
        return run([&](auto& out) { p.Authenticate([&out](bool ok, const std::string& m) { out.push_back((ok ? "ok: " : "failed: ") + m); }); });
    }
    // Both callbacks write to one vector, so a load that reported bytes and an error would show
    // two entries and fail the comparison.
    std::vector<std::string> load(ICloudSaveProvider& p) {
        return run([&](auto& out) {
            p.LoadBytes([&out](const Bytes& b) { out.push_back("bytes: " + std::to_string(b.size())); },
                        [&out](const std::string& m) { out.push_back("error: " + m); });
        });
    }
    std::vector<std::string> save(ICloudSaveProvider& p, const Bytes& data, const std::string& description = "d") {
        return run([&](auto& out) {
            p.SaveBytes(data, description, [&out] { out.push_back("saved"); },
                        [&out](const std::string& m) { out.push_back("error: " + m); });
        });
    }
    using V = std::vector<std::string>;
};

// Takes one provider object through its states in order: sign-in before start, failed start,
// retry, failed sign-ins, success, sign-out. Later steps rely on the state left by earlier ones.
TEST_F(ProviderTest, StartAndSignIn) {
    EXPECT_EQ(provider.ProviderName(), "GooglePlayGames");
    EXPECT_EQ(authenticate(provider), V{"failed: Google Play Games is not initialized."});

    // The thrown text must reach the message, and the provider must stay uninitialized so that the
    // same object can be started again below.
    services->faults.activateThrows = "no services on this device";
    EXPECT_EQ(initialize(provider), V{"failed: Google Play Games initialization failed: no services on this device"});
    EXPECT_FALSE(provider.IsInitialized());
    services->faults.activateThrows.clear();
    EXPECT_EQ(initialize(provider), V{"ok: Google Play Games initialized."});
    EXPECT_TRUE(provider.IsInitialized());

    // A thrown exception and a returned status have different wording: "authentication exception:"
    // here, "authentication failed:" plus the status name in the loop below.
    services->faults.signInThrows = "sign-in screen crashed";
    EXPECT_EQ(authenticate(provider), V{"failed: Google Play Games authentication exception: sign-in screen crashed"});
    services->faults.signInThrows.clear();
    for (auto status : {SignInStatus::Canceled, SignInStatus::NetworkError, SignInStatus::InternalError}) {
        services->faults.signInStatus = status;
        EXPECT_EQ(authenticate(provider), V{"failed: Google Play Games authentication failed: " + std::string(toString(status))});
        EXPECT_FALSE(provider.IsAuthenticated());
    }
    services->faults.signInStatus = SignInStatus::Success;
    EXPECT_EQ(authenticate(provider), V{"ok: Google Play Games authentication succeeded."});
    EXPECT_TRUE(provider.IsAuthenticated());
    // Read on every call: the client's user signing out is seen at once.
    services->setSignedIn(false);
    EXPECT_FALSE(provider.IsAuthenticated());
}

// With the fault armed, a transfer that reached the client would report its exception text instead
// of the sign-in error.
TEST_F(ProviderTest, TransfersBeforeSignInDoNotTouchTheClient) {
    initialize(provider);
    slots->faults.callsThrow = "the client was called";
    EXPECT_EQ(load(provider), V{"error: Google Play Games is not authenticated."});
    EXPECT_EQ(save(provider, Bytes{1}), V{"error: Google Play Games is not authenticated."});
}

TEST_F(ProviderTest, LoadAndSaveOutcomes) {
    initialize(provider);
    authenticate(provider);
    // Zero bytes is a successful load, not an error. Saving zero bytes, by contrast, is refused on
    // the next line.
    EXPECT_EQ(load(provider), V{"bytes: 0"}) << "a fresh account has an empty slot";
    EXPECT_EQ(save(provider, Bytes{}), V{"error: SaveBytes received empty data."});

    // One fault with the outcome it must give for a load and for a save.
    struct Case {
        std::function<void()> set;
        V load, save;
    };
    // An open that succeeds without metadata is still a failure, so its message ends in "Success".
    // A read fault leaves saving unaffected, and a commit fault leaves loading unaffected, hence
    // "saved" and "bytes: 3".
    const Case cases[] = {
        {[&] { slots->faults.open = S::NetworkError; }, {"error: OpenSnapshotForRead failed: NetworkError"},
         {"error: OpenSnapshotForWrite failed: NetworkError"}},
        {[&] { slots->faults.openWithoutMetadata = true; }, {"error: OpenSnapshotForRead failed: Success"},
         {"error: OpenSnapshotForWrite failed: Success"}},
        {[&] { slots->faults.read = S::Timeout; }, {"error: ReadBinaryData failed: Timeout"}, {"saved"}},
        {[&] { slots->faults.commit = S::QuotaExceeded; }, {"bytes: 3"}, {"error: CommitUpdate failed: QuotaExceeded"}},
        {[&] { slots->faults.callsThrow = "boom"; }, {"error: Saved game load exception: boom"},
         {"error: Saved game commit exception: boom"}},
    };
    // The slot is refilled for each case because a successful save leaves one byte in it. Without
    // that, the commit case would load the single byte saved in the read case, not three. Loading
    // before saving matters for the same reason.
    for (const auto& c : cases) {
        slots->faults = {};
        putCloud(Bytes{1, 2, 3});
        c.set();
        EXPECT_EQ(load(provider), c.load);
        EXPECT_EQ(save(provider, Bytes{9}), c.save);
    }
}

TEST_F(ProviderTest, SaveWritesTheSlotWithDescriptionAndPlayedTime) {
    initialize(provider);
    authenticate(provider);
    e->Advance(2.0);
    // Taken in seconds just before the save, while the slot stores milliseconds: a reading of 2.0
    // is compared as 2000. The tolerance of 50 leaves room for time passing during the save.
    const float started = e->time().realtimeSinceStartup();
    EXPECT_EQ(save(provider, Bytes{4, 5, 6}, ""), V{"saved"});
    auto meta = slots->peekMetadata("main_save");
    // Must stop the test on failure, since the metadata is dereferenced next.
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->description, "Cloud save");
    EXPECT_NEAR(static_cast<double>(meta->playedTime.count()), started * 1000.0, 50.0);
    EXPECT_EQ(cloudBytes(), (Bytes{4, 5, 6}));
    EXPECT_EQ(load(provider), V{"bytes: 3"});

    EXPECT_EQ(save(provider, Bytes{7}, "Milestone"), V{"saved"});
    EXPECT_EQ(slots->peekMetadata("main_save")->description, "Milestone");
}

TEST_F(ProviderTest, AGoneProviderReportsNothing) {
    auto p = std::make_unique<GooglePlayCloudSaveProvider>(*e);
    int outcomes = 0;
    p->Initialize([&](bool, const std::string&) { ++outcomes; });
    // Destroyed after the start but before any frame could deliver the outcome. The counter
    // outlives settle(), so a stray callback would be counted rather than write to dead memory.
    p.reset();
    settle();
    EXPECT_EQ(outcomes, 0);
}

// Starting succeeds while signing in fails, so a manager that waits for both ends up unable to use
// the cloud without any special case for this provider.
TEST_F(ProviderTest, TheNullProviderStartsButNeverSignsInOrTransfers) {
    NullCloudSaveProvider null(*e);
    EXPECT_EQ(null.ProviderName(), "NullCloud");
    EXPECT_FALSE(null.IsInitialized());
    EXPECT_EQ(initialize(null), V{"ok: Null cloud provider initialized."});
    EXPECT_TRUE(null.IsInitialized());
    EXPECT_EQ(authenticate(null), V{"failed: Null cloud provider does not support authentication."});
    EXPECT_FALSE(null.IsAuthenticated());
    EXPECT_EQ(load(null), V{"error: Null cloud provider has no cloud save data."});
    EXPECT_EQ(save(null, Bytes{1}), V{"error: Null cloud provider cannot save data."});

    // A manager on it can never use the cloud, and says the player is not signed in.
    cloud->SetProvider(std::make_unique<NullCloudSaveProvider>(*e));
    Recorder r;
    cloud->InitializeAndAuthenticate(r.onComplete());
    settle();
    cloud->SyncLocalAndCloud(r.onResult(), r.onError());
    EXPECT_FALSE(cloud->CanUseCloud());
    EXPECT_EQ(cloud->AvailabilityState(), CloudAvailabilityState::NoPlatformLogin);
    // The typed accessor gives the provider only when it has the requested type, and null
    // otherwise.
    ASSERT_NE(cloud->GetCurrentProviderAs<NullCloudSaveProvider>(), nullptr);
    EXPECT_EQ(cloud->GetCurrentProviderAs<GooglePlayCloudSaveProvider>(), nullptr);
}

}  // namespace
}  // namespace trovanix::cloudtest
