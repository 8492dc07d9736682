#pragma once
// The game's adverts over the advertising service: the three kinds loaded once consent allowed
// them and reloaded after each show, the interstitial between levels under its placement rule,
// the rewarded advert whose reward screens poll, and the app-open advert on return to the
// foreground. Log texts are the game's own.
//
// Times are the engine's unscaled seconds since start, never the wall clock: a clock set
// backwards or forwards changes no wait.

#include <memory>
#include <string>

#include "platform/services/Advertising.h"
#include "services/AdvertService.h"

namespace trovanix {

class Engine;

class GameAdverts final : public AdvertService {
public:
    // Advert unit identifiers (issued by the advertising service; configuration).
    struct Units {
        std::string interstitial = "trovanix-interstitial";
        std::string rewarded = "trovanix-rewarded-interstitial";
        std::string appOpen = "trovanix-app-open";
    };

    static constexpr double kFullscreenAdTimeout = 30;      // seconds of guard after a full-screen advert
    static constexpr double kAppOpenLifetime = 4 * 3600.0;  // a loaded app-open advert expires after 4 h
    static constexpr double kFirstSessionSeconds = 300;
    static constexpr double kSecondsBetweenInterstitials = 90;

    explicit GameAdverts(Engine& engine);
    ~GameAdverts() override;

    // ---- What the level session asks (AdvertService) ----------------------------------------
    bool consentInitialized() const override { return initializedConsent_; }
    void TryLoadAdIfPreviousFailed() override;
    void InterstitialBeforeSummary(int levelId) override;
    bool IsRewardedReady() const override;
    void ShowRewardedInterstitialAd() override;
    bool rewardGranted() const override { return rewardGranted_; }
    void ResetRewardGranted() override { rewardGranted_ = false; }

    // ---- Start, loads and shows --------------------------------------------------------------
    // Consent allowed adverts: starts the service; its completion loads the app-open advert at
    // once, the interstitial 1 s later and the rewarded one 2 s later.
    void StartAfterConsent() override;
    void LoadInterstitialAd();
    void LoadRewardedInterstitialAd();
    void LoadAppStartAd();
    bool IsInterstitalReady() const;
    void ShowInterstitialAd();
    void ShowAppStartAd();
    void DestroyAd();

    // The first loads once the service has started (the same loads as later reloads).
    void RequestInterstitialForTheFirstTime() { LoadInterstitialAd(); }
    void RequestRewardedForTheFirstTime() { LoadRewardedInterstitialAd(); }

    // The profile was created fresh in this launch at `startSeconds` (engine seconds): the first
    // 300 s show no interstitial. An import ends the first session.
    void BeginFirstSession(double startSeconds);
    void BeginFirstSession() override { BeginFirstSession(now()); }
    void EndFirstSession() override { firstSession_ = false; }
    bool firstSession() const { return firstSession_; }
    int levelsSinceLastAd() const { return levelsSinceLastAd_; }

    Units units;

private:
    double now() const;
    void after(double seconds, std::function<void()> call);
    bool placementAllows(int levelId);
    void appStateChanged(bool foreground);

    Engine& engine_;
    std::shared_ptr<Advert> interstitial_, rewarded_, appOpen_;
    bool interstitialLoadFailed_ = false;
    bool rewardedLoadFailed_ = false;
    bool rewardGranted_ = false;
    bool initializedConsent_ = false;
    double fullscreenAdShowTime_ = -1e300;  // last full-screen show plus the guard time
    double expireTime_ = -1e300;
    double lastAdTime_ = 0;
    int levelsSinceLastAd_ = 0;
    bool firstSession_ = false;
    double sessionStartTime_ = 0;
    int appStateToken_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace trovanix
