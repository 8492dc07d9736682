// The game's adverts over the local advertising service, whose outcomes each test chooses: every
// kind through its cycle, the interstitial's placement rule, the app-open advert's rules.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/services/Advertising.h"
#include "profile/PlayerDataManager.h"
#include "services/GameAdverts.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TestEngine;

namespace {

// Each test gets an engine of its own, and drives it the same way: set the outcomes, call the
// game's adverts, advance simulated time so that loads and shows finish, then read the service's
// request list and the log. Both records pile up over a test, so an expected count includes every
// earlier request of that kind.
struct AdvertsTest : ::testing::Test {
    // Must stay the first member: the references below are bound from it, in declaration order.
    TestEngine e;
    ServiceOutcomes& outcomes = ServiceOutcomesOf(*e);
    // Neither this cast nor the next is checked at run time, so the test engine has to supply
    // exactly these two classes.
    GameAdverts& ads = static_cast<GameAdverts&>(AdvertService::of(*e));
    LocalAdvertising& service = static_cast<LocalAdvertising&>(AdvertisingService::For(*e));

    void run(double seconds) { e->Advance(seconds, 0.1); }
    // Compares whole entries, so "load interstitial" does not count a "load
    // rewarded_interstitial".
    long count(const std::string& request) const {
        return std::count(service.requests().begin(), service.requests().end(), request);
    }
    bool logged(const std::string& line) const { return e.logSink->contains(line); }
};

}  // namespace

TEST_F(AdvertsTest, NothingLoadsBeforeConsentThenEachKindLoadsInItsTurn) {
    ads.TryLoadAdIfPreviousFailed();
    ads.InterstitialBeforeSummary(10);
    run(5);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_FALSE(ads.consentInitialized());

    ads.StartAfterConsent();
    run(0.6);  // the service started: the app-open advert is asked for at once
    EXPECT_EQ(count("load app_open"), 1);
    EXPECT_EQ(count("load interstitial"), 0);
    // The loads are staggered: 1.6 s after consent the interstitial has been asked for but the
    // rewarded one has not, and by 3.6 s that one has too.
    run(1.0);
    EXPECT_EQ(count("load interstitial"), 1);
    EXPECT_EQ(count("load rewarded_interstitial"), 0);
    run(2.0);
    EXPECT_EQ(count("load rewarded_interstitial"), 1);
    EXPECT_TRUE(ads.IsInterstitalReady());
    EXPECT_TRUE(ads.IsRewardedReady());
    // The number runs across the kinds: this is the first interstitial load but the second load
    // overall, after the app-open advert's #1.
    EXPECT_TRUE(logged("Interstitial ad loaded with response : local interstitial advert #2"));
    EXPECT_TRUE(logged("App open ad loaded with response : local app_open advert #1"));
}

TEST_F(AdvertsTest, AClosedInterstitialIsReplacedByANewLoad) {
    ads.StartAfterConsent();
    run(4);
    ads.ShowInterstitialAd();
    EXPECT_TRUE(logged("Showing interstitial ad."));
    // Showing uses the advert up at once; readiness returns only when the load that follows the
    // close has finished.
    EXPECT_FALSE(ads.IsInterstitalReady());
    run(1);
    EXPECT_TRUE(logged("Interstitial Ad full screen content closed."));
    EXPECT_EQ(count("load interstitial"), 2);
    EXPECT_TRUE(ads.IsInterstitalReady());
}

TEST_F(AdvertsTest, TheRewardedAdvertGrantsOnlyWhenEarnedAndReloads) {
    ads.StartAfterConsent();
    run(4);
    ads.ShowRewardedInterstitialAd();
    // Showing alone grants nothing. The reward arrives while time advances, so a caller has to
    // wait for it.
    EXPECT_FALSE(ads.rewardGranted());
    run(1);
    EXPECT_TRUE(ads.rewardGranted());
    // Lowers the flag left by the first show; otherwise the two checks for no reward below would
    // meet the old grant.
    ads.ResetRewardGranted();
    EXPECT_TRUE(logged("Rewarded interstitial ad full screen content closed. Reloading Rewarded Ad."));
    EXPECT_EQ(count("load rewarded_interstitial"), 2);

    outcomes.rewarded.show = AdvertOutcome::Show::Closed;  // closed before the reward
    // Lets the replacement advert finish loading, so that the next call has one to show.
    run(1);
    ads.ShowRewardedInterstitialAd();
    run(1);
    EXPECT_FALSE(ads.rewardGranted());

    outcomes.rewarded.show = AdvertOutcome::Show::FailedToOpen;
    run(1);
    ads.ShowRewardedInterstitialAd();
    run(1);
    EXPECT_FALSE(ads.rewardGranted());
    EXPECT_TRUE(logged("Rewarded interstitial ad failed to open full screen content with error : the advert could not be "
                       "opened. Reloading Rewarded Ad."));
}

TEST_F(AdvertsTest, AFailedLoadIsRetriedOnceAtTheNextLevelStart) {
    outcomes.interstitial.load = AdvertOutcome::Load::Failed;
    ads.StartAfterConsent();
    run(4);
    EXPECT_TRUE(logged("interstitial ad failed to load an ad with error : No fill."));
    EXPECT_FALSE(ads.IsInterstitalReady());
    outcomes.interstitial.load = AdvertOutcome::Load::Loaded;
    // The first call uses up the remembered failure and starts a load; the second finds no failure
    // left and asks for nothing, even though that load has not finished.
    ads.TryLoadAdIfPreviousFailed();
    ads.TryLoadAdIfPreviousFailed();
    EXPECT_EQ(count("load interstitial"), 2);  // the first load and one retry
    run(1);
    EXPECT_TRUE(ads.IsInterstitalReady());
    ads.ShowInterstitialAd();
    EXPECT_EQ(count("show interstitial"), 1);
}

TEST_F(AdvertsTest, TheInterstitialBetweenLevelsFollowsItsPlacementRule) {
    // The fresh profile's time starts at 0, so the first case below is reached at about 4 s and
    // the third at about 307 s.
    ads.BeginFirstSession(0);
    ads.StartAfterConsent();
    run(4);
    struct Case {
        double wait;  // seconds before this level end
        int level;
        bool shown;
    };
    // The rows share one running state, so their order matters. Refused level ends still count
    // towards the next advert, and each row adds 1.5 s after its wait. For example, the fourth row
    // shows at about 308.5 s and the sixth at about 411.5 s, 103 s later; the eighth comes only 23
    // s after that, and the last 104.5 s after it.
    const Case cases[] = {
        {0, 10, false},    // the first 300 s of a fresh profile
        {200, 10, false},  // still inside them (about 205 s in)
        {100, 3, false},   // past them, but levels 0..3 never
        {0, 10, true},     // four level ends since start, more than 90 s in
        {100, 10, false},  // one level end since the last: not yet
        {0, 10, true},     // the second, and 100 s passed
        {10, 10, false},
        {10, 10, false},   // two level ends, but only 20 s since the last
        {80, 10, true},
    };
    // Holds the index of the current row for the failure message, not a number of adverts.
    int shown = 0;
    for (const Case& c : cases) {
        run(c.wait);
        // The call returns no result, so a show is recognised by the request list growing.
        const long before = count("show interstitial");
        ads.InterstitialBeforeSummary(c.level);
        const bool showed = count("show interstitial") > before;
        EXPECT_EQ(showed, c.shown) << "case " << shown;
        ++shown;
        run(1.5);  // the advert closes and a new one loads
    }
    EXPECT_FALSE(ads.firstSession());
}

TEST_F(AdvertsTest, TheAppOpenAdvertShowsOnReturnUnlessAnotherAdvertWasJustShownOrItExpired) {
    ads.StartAfterConsent();
    run(4);
    ads.ShowInterstitialAd();
    run(5);
    // Five seconds after the interstitial was shown, which is too soon; the report at 35 s is far
    // enough away.
    service.ReportAppState(true);
    EXPECT_TRUE(logged("App State changed to : Foreground"));
    EXPECT_TRUE(logged("NOT Showing app open ad - another ad was present not long ago."));
    EXPECT_EQ(count("show app_open"), 0);
    run(30);
    service.ReportAppState(true);
    EXPECT_TRUE(logged("Showing app open ad."));
    EXPECT_EQ(count("show app_open"), 1);
    run(1);  // closed: a fresh one loads
    EXPECT_TRUE(logged("App open ad full screen content closed."));
    EXPECT_EQ(count("load app_open"), 2);

    run(5 * 3600.0);  // loaded five hours ago
    // Without this, a line logged earlier in the test could satisfy the check below.
    e.logSink->clear();
    service.ReportAppState(true);
    EXPECT_TRUE(logged("App open ad is not ready yet."));
    EXPECT_EQ(count("show app_open"), 1);
}

TEST_F(AdvertsTest, AnAppOpenLoadWithNeitherAdvertNorErrorIsReported) {
    outcomes.appOpen.load = AdvertOutcome::Load::Nothing;
    ads.StartAfterConsent();
    run(1);
    // The two spaces before "null" belong to the expected text.
    EXPECT_TRUE(logged("Unexpected error: App open ad load event fired with  null ad and null error."));
}

TEST(ServiceOutcomes, KeysAndValuesAreCheckedByName) {
    ServiceOutcomes o;
    o.set("adverts.rewarded.show", "closed");
    EXPECT_EQ(o.rewarded.show, AdvertOutcome::Show::Closed);
    o.set("consent.ads", "refused");
    EXPECT_FALSE(o.adsAllowed);
    // One key sets two fields: the delay itself and the switch to real time.
    o.set("adverts.realtime-delay", "2.5");
    EXPECT_TRUE(o.advertDelayRealTime);
    EXPECT_DOUBLE_EQ(o.advertDelaySeconds, 2.5);
    // A NaN needs its own row because it compares false with everything, so a plain test for
    // values below zero would let it through.
    const std::pair<const char*, const char*> bad[] = {
        {"adverts.interstitial.show", "rewarded"}, {"adverts.delay", "-1"}, {"adverts.delay", "nan"},
        {"consent.ads", "maybe"}, {"adverts.banner.load", "loaded"}, {"notifications", ""}};
    for (auto [key, value] : bad) {
        try {
            o.set(key, value);
            // Records the failure without leaving the loop, so the remaining pairs are still
            // tried.
            ADD_FAILURE() << key << "=" << value << " accepted";
        } catch (const ServiceOutcomeError& err) {
            EXPECT_NE(std::string(err.what()).find(key), std::string::npos) << err.what();
        }
    }
}

TEST(FirstSessionAdverts, AProfileCreatedFreshStartsTheInterstitialFreeTimeAndAReturningOneDoesNot) {
    TestEngine fresh;
    fresh->Advance(20, 0.1);
    // The profile is made here, 20 s into the run, and that alone starts the advert-free time; the
    // test never calls BeginFirstSession itself.
    PlayerDataManager* profile = PlayerDataManager::Instance(*fresh);
    ASSERT_TRUE(profile->thisIsFirstSession);
    auto& ads = static_cast<GameAdverts&>(AdvertService::of(*fresh));
    EXPECT_TRUE(ads.firstSession());
    ads.StartAfterConsent();
    fresh->Advance(100, 0.1);  // 120 s since start, 100 s since the profile was made
    // Three level ends above the level limit, yet still within 300 s of the profile's creation, so
    // the first session goes on.
    for (int i = 0; i < 3; ++i) ads.InterstitialBeforeSummary(10);
    EXPECT_TRUE(ads.firstSession());
    fresh->Advance(200.5, 0.1);  // 300 s after the profile was made
    ads.InterstitialBeforeSummary(10);
    EXPECT_FALSE(ads.firstSession());
    // The second engine reads this save from the same directory; without it, that engine would
    // make a fresh profile too.
    ASSERT_TRUE(profile->SaveUserData());

    EngineOptions options;
    options.dataDir = fresh->options().dataDir;
    TestEngine returning(options);
    // Loads the profile before the adverts are asked, since making a profile is what could begin a
    // first session.
    ASSERT_FALSE(PlayerDataManager::Instance(*returning)->thisIsFirstSession);
    EXPECT_FALSE(static_cast<GameAdverts&>(AdvertService::of(*returning)).firstSession());
}
