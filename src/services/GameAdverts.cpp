/*
 * Loads, shows and reloads the game's three kinds of advert and decides when an interstitial may
 * appear. StartAfterConsent starts the service and then the first loads; each finished load stores
 * its advert and attaches the callbacks that later replace it. A failed interstitial or rewarded
 * load only sets a flag, which TryLoadAdIfPreviousFailed picks up at a later call. Level ends
 * drive the interstitials and returns to the foreground drive the app-open advert. The two share a
 * guard time, so an app-open advert does not follow directly on another full-screen one.
 */
#include "services/GameAdverts.h"

#include "platform/scene/Engine.h"
#include "platform/services/MainThreadQueue.h"

namespace trovanix {

GameAdverts::GameAdverts(Engine& engine) : engine_(engine) {
    // The listener outlives this object when the engine tears its services down in any order:
    // it checks that this is still there instead of this reaching into a registry being destroyed.
    appStateToken_ = AdvertisingService::For(engine).OnAppStateChanged([this, alive = alive_](bool fg) {
        // The shared flag is read before any member is touched; the listener holds its own
        // reference to it, so the read works even after this object is gone.
        if (*alive) appStateChanged(fg);
    });
}

// The flag is cleared first, so an app state change reported during the rest of the teardown is
// ignored.
GameAdverts::~GameAdverts() {
    *alive_ = false;
    for (auto* ad : {&interstitial_, &rewarded_})
        if (*ad) (*ad)->Destroy();
}

double GameAdverts::now() const { return engine_.time().unscaledTimeAsDouble(); }

void GameAdverts::after(double seconds, std::function<void()> call) {
    MainThreadQueue::For(engine_).postAfter(seconds, true, std::move(call));
}

void GameAdverts::StartAfterConsent() {
    // Set before the service reports back, so consentInitialized() is already true while
    // initialization is still running.
    initializedConsent_ = true;
    AdvertisingService::For(engine_).Initialize([this] {
        LoadAppStartAd();
        after(1, [this] { RequestInterstitialForTheFirstTime(); });
        after(2, [this] { RequestRewardedForTheFirstTime(); });
    });
}

void GameAdverts::LoadInterstitialAd() {
    // The old advert is given up before the new load begins, so IsInterstitalReady() is false
    // until that load succeeds.
    if (interstitial_) {
        interstitial_->Destroy();
        interstitial_.reset();
    }
    engine_.log().info("Loading the interstitial ad.");
    AdvertisingService::For(engine_).Load(AdKind::Interstitial, units.interstitial,
                                          [this](std::shared_ptr<Advert> ad, std::optional<AdError> error) {
        Log& log = engine_.log();
        if (ad && !error) {
            log.info("Interstitial ad loaded with response : " + ad->GetResponseInfo());
            interstitial_ = ad;
            // The callbacks stored in the advert capture this and not ad. Capturing the shared_ptr
            // would make the advert own itself and keep it from being freed.
            ad->OnAdFullScreenContentClosed = [this] {
                engine_.log().info("Interstitial Ad full screen content closed.");
                LoadInterstitialAd();
            };
            ad->OnAdFullScreenContentFailed = [this](const AdError& e) {
                engine_.log().error("Interstitial ad failed to open full screen content with error : " + e.message);
                LoadInterstitialAd();
            };
            return;
        }
        log.error("interstitial ad failed to load an ad with error : " + (error ? error->message : std::string()));
        // No immediate retry: the flag waits for the next TryLoadAdIfPreviousFailed, which limits
        // retries to the moments when that is called. A null advert without an error also ends
        // here, logged with an empty error text.
        interstitialLoadFailed_ = true;
    });
}

// Same cycle as LoadInterstitialAd: drop the held advert, load, and load again once the new one
// has been closed or has failed to open.
void GameAdverts::LoadRewardedInterstitialAd() {
    if (rewarded_) {
        rewarded_->Destroy();
        rewarded_.reset();
    }
    engine_.log().info("Loading the rewarded interstitial ad.");
    AdvertisingService::For(engine_).Load(AdKind::RewardedInterstitial, units.rewarded,
                                          [this](std::shared_ptr<Advert> ad, std::optional<AdError> error) {
        Log& log = engine_.log();
        if (ad && !error) {
            log.info("Rewarded interstitial ad loaded with response : " + ad->GetResponseInfo());
            rewarded_ = ad;
            ad->OnAdFullScreenContentClosed = [this] {
                engine_.log().info("Rewarded interstitial ad full screen content closed. Reloading Rewarded Ad.");
                LoadRewardedInterstitialAd();
            };
            ad->OnAdFullScreenContentFailed = [this](const AdError& e) {
                engine_.log().error("Rewarded interstitial ad failed to open full screen content with error : " + e.message +
                                    ". Reloading Rewarded Ad.");
                LoadRewardedInterstitialAd();
            };
            return;
        }
        log.error("rewarded interstitial ad failed to load an ad with error : " + (error ? error->message : std::string()));
        // Retried by TryLoadAdIfPreviousFailed, like the interstitial flag.
        rewardedLoadFailed_ = true;
    });
}

void GameAdverts::DestroyAd() {
    if (!appOpen_) return;
    engine_.log().info("Destroying app open ad.");
    appOpen_->Destroy();
    appOpen_.reset();
}

// Unlike the other two kinds, a failed load here sets no retry flag; it is only logged.
void GameAdverts::LoadAppStartAd() {
    DestroyAd();
    engine_.log().info("Loading app open ad.");
    AdvertisingService::For(engine_).Load(AdKind::AppOpen, units.appOpen,
                                          [this](std::shared_ptr<Advert> ad, std::optional<AdError> error) {
        Log& log = engine_.log();
        if (error) {
            log.error("App open ad failed to load an ad with error : " + error->message);
            return;
        }
        if (!ad) {
            log.error("Unexpected error: App open ad load event fired with  null ad and null error.");
            return;
        }
        log.info("App open ad loaded with response : " + ad->GetResponseInfo());
        appOpen_ = ad;
        // The lifetime counts from the end of the load, not from its request: loaded at 100 s, the
        // advert may be shown until just before 14500 s.
        expireTime_ = now() + kAppOpenLifetime;
        ad->OnAdPaid = [this](std::int64_t micros, const std::string& currency) {
            engine_.log().info("App open ad paid " + std::to_string(micros) + " " + currency + ".");
        };
        ad->OnAdImpressionRecorded = [this] { engine_.log().info("App open ad recorded an impression."); };
        ad->OnAdClicked = [this] { engine_.log().info("App open ad was clicked."); };
        ad->OnAdFullScreenContentOpened = [this] { engine_.log().info("App open ad full screen content opened."); };
        ad->OnAdFullScreenContentClosed = [this] {
            engine_.log().info("App open ad full screen content closed.");
            LoadAppStartAd();
        };
        ad->OnAdFullScreenContentFailed = [this](const AdError& e) {
            engine_.log().error("App open ad failed to open full screen content with error : " + e.message);
        };
    });
}

void GameAdverts::TryLoadAdIfPreviousFailed() {
    if (!initializedConsent_) return;
    if (interstitialLoadFailed_) {
        // Cleared before the load, because the load's callback may set it again; clearing it
        // afterwards could erase a new failure.
        interstitialLoadFailed_ = false;
        LoadInterstitialAd();
    }
    if (rewardedLoadFailed_) {
        rewardedLoadFailed_ = false;
        LoadRewardedInterstitialAd();
    } else if (!rewarded_) {
        // The rewarded advert is also loaded when none is held and no failure was recorded; the
        // interstitial is loaded here only after a failure.
        LoadRewardedInterstitialAd();
    }
}

bool GameAdverts::IsInterstitalReady() const { return interstitial_ && interstitial_->CanShowAd(); }
bool GameAdverts::IsRewardedReady() const { return rewarded_ && rewarded_->CanShowAd(); }

void GameAdverts::ShowInterstitialAd() {
    if (!IsInterstitalReady()) {
        engine_.log().warning("Interstitial ad is not ready yet.");
        return;
    }
    engine_.log().info("Showing interstitial ad.");
    // Stores the end of the guard, not the time of the show: shown at 100 s it holds 130, and
    // ShowAppStartAd holds back until the clock has passed that.
    fullscreenAdShowTime_ = now() + kFullscreenAdTimeout;
    interstitial_->Show();
}

void GameAdverts::ShowRewardedInterstitialAd() {
    if (!IsRewardedReady()) {
        engine_.log().warning("Rewarded ad is not ready yet.");
        return;
    }
    fullscreenAdShowTime_ = now() + kFullscreenAdTimeout;
    // The reward is only noted here. The flag stays true until ResetRewardGranted, so whoever
    // polls it must reset it after paying out, or the same reward is seen again.
    rewarded_->Show([this] { rewardGranted_ = true; });
}

// startSeconds must come from the same clock as now(), the engine's unscaled seconds, since
// placementAllows subtracts one from the other.
void GameAdverts::BeginFirstSession(double startSeconds) {
    firstSession_ = true;
    sessionStartTime_ = startSeconds;
}

// Not a pure test: the first call after the 300 s have passed also ends the first session for
// good. With a start at 10 s, a call at 309 s refuses, and one at 310 s clears the flag and goes
// on to the other rules.
bool GameAdverts::placementAllows(int levelId) {
    if (firstSession_) {
        if (now() - sessionStartTime_ < kFirstSessionSeconds) return false;
        firstSession_ = false;
    }
    if (levelId <= 3) return false;
    // lastAdTime_ starts at 0, so this also blocks interstitials during the first 90 s after
    // engine start.
    if (now() - lastAdTime_ < kSecondsBetweenInterstitials) return false;
    // The caller has already counted the current level end, so the second level end after an
    // interstitial is the first that can show one: the count goes from 0 to 1, refused, then to 2,
    // allowed.
    return levelsSinceLastAd_ > 1;
}

void GameAdverts::InterstitialBeforeSummary(int levelId) {
    // Counted even without consent or a ready advert, so those level ends still add to the
    // distance since the last interstitial.
    ++levelsSinceLastAd_;
    if (initializedConsent_) TryLoadAdIfPreviousFailed();
    // Readiness is tested first, so placementAllows, which can end the first session, runs only
    // when there is an advert to show.
    if (IsInterstitalReady() && placementAllows(levelId)) {
        lastAdTime_ = now();
        levelsSinceLastAd_ = 0;
        ShowInterstitialAd();
    }
}

void GameAdverts::ShowAppStartAd() {
    // An advert past its expiry time counts as not ready, even if the service would still show it.
    if (appOpen_ && appOpen_->CanShowAd() && now() < expireTime_) {
        // The guard time starts at -1e300, so it holds nothing back until a first interstitial or
        // rewarded advert has been shown.
        if (now() > fullscreenAdShowTime_) {
            engine_.log().warning("Showing app open ad.");
            appOpen_->Show();
        } else {
            engine_.log().warning("NOT Showing app open ad - another ad was present not long ago.");
        }
        return;
    }
    engine_.log().error("App open ad is not ready yet.");
}

void GameAdverts::appStateChanged(bool foreground) {
    engine_.log().warning(std::string("App State changed to : ") + (foreground ? "Foreground" : "Background"));
    // Going to the background is only logged; coming back tries the app-open advert, subject to
    // expiry and guard time.
    if (foreground) ShowAppStartAd();
}

}  // namespace trovanix
