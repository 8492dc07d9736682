#pragma once
// What the level session asks of the adverts: retrying failed loads at a level start, the
// interstitial step at every level end, and the rewarded advert that clears the crashes on the
// summary. The local implementation shows no adverts: nothing is ever ready or granted.

namespace trovanix {

class Engine;

class AdvertService {
public:
    virtual ~AdvertService() = default;

    // Consent allowed adverts and the advertising service was started.
    virtual bool consentInitialized() const = 0;
    // Reloads the kinds whose last load failed.
    virtual void TryLoadAdIfPreviousFailed() = 0;
    // At a level end, before its summary: counts the level end, retries failed loads and shows an
    // interstitial when the placement rule allows one for the level.
    virtual void InterstitialBeforeSummary(int levelId) = 0;
    virtual bool IsRewardedReady() const = 0;
    virtual void ShowRewardedInterstitialAd() = 0;
    // The player earned the reward of the last rewarded advert (polled every frame).
    virtual bool rewardGranted() const = 0;
    virtual void ResetRewardGranted() = 0;
    // Consent allowed adverts: the advertising service starts and the adverts load.
    virtual void StartAfterConsent() {}
    // The profile was created fresh in this launch: the first 300 s show no interstitial. An
    // imported profile ends the first session.
    virtual void BeginFirstSession() {}
    virtual void EndFirstSession() {}

    // The engine's service; the local one is registered on first use.
    static AdvertService& of(Engine& engine);
};

class LocalAdvertService final : public AdvertService {
public:
    bool consentInitialized() const override { return false; }
    void TryLoadAdIfPreviousFailed() override {}
    void InterstitialBeforeSummary(int) override {}
    bool IsRewardedReady() const override { return false; }
    void ShowRewardedInterstitialAd() override {}
    bool rewardGranted() const override { return false; }
    void ResetRewardGranted() override {}
};

}  // namespace trovanix
