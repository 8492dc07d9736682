#pragma once
// The advertising service as the game uses it: started once, then loads of three kinds of full-
// screen advert (interstitial, rewarded interstitial, app-open) that answer with an advert or an
// error, adverts that show with events, and the app's foreground and background changes. Every
// answer and event arrives on the main thread in a later frame.
//
// LocalAdvertising stands in for the real service: it shows nothing and answers with what the
// engine's ServiceOutcomes choose, after their delay.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ServiceOutcomes.h"

namespace trovanix {

class Engine;

enum class AdKind { Interstitial, RewardedInterstitial, AppOpen };
const char* toString(AdKind kind);

struct AdError {
    std::string message;
};

// A loaded advert. Its events are set by the game after the load and called by the service.
class Advert {
public:
    virtual ~Advert() = default;
    AdKind kind() const { return kind_; }
    // Loaded, not yet shown and not destroyed.
    virtual bool CanShowAd() const = 0;
    // Shows it; a rewarded advert calls `onReward` when the player earned the reward.
    virtual void Show(std::function<void()> onReward = {}) = 0;
    virtual void Destroy() = 0;
    virtual std::string GetResponseInfo() const = 0;

    std::function<void()> OnAdFullScreenContentOpened;
    std::function<void()> OnAdFullScreenContentClosed;
    std::function<void(const AdError&)> OnAdFullScreenContentFailed;
    std::function<void()> OnAdImpressionRecorded;
    std::function<void()> OnAdClicked;
    std::function<void(std::int64_t micros, const std::string& currency)> OnAdPaid;

protected:
    explicit Advert(AdKind kind) : kind_(kind) {}

private:
    AdKind kind_;
};

class AdvertisingService {
public:
    using LoadDone = std::function<void(std::shared_ptr<Advert>, std::optional<AdError>)>;

    virtual ~AdvertisingService() = default;
    // The engine's service: the registered one, else a LocalAdvertising.
    static AdvertisingService& For(Engine& engine);

    virtual void Initialize(std::function<void()> done) = 0;
    // A fresh request for an advert of the kind with its unit identifier.
    virtual void Load(AdKind kind, const std::string& unitId, LoadDone done) = 0;

    // The app moved to the foreground (true) or the background; listeners hear it in order.
    void ReportAppState(bool foreground);
    int OnAppStateChanged(std::function<void(bool foreground)> listener);
    void RemoveAppStateListener(int token);

private:
    std::vector<std::pair<int, std::function<void(bool)>>> listeners_;
    int nextToken_ = 1;
};

class LocalAdvertising final : public AdvertisingService {
public:
    explicit LocalAdvertising(Engine& engine) : engine_(engine) {}
    void Initialize(std::function<void()> done) override;
    void Load(AdKind kind, const std::string& unitId, LoadDone done) override;

    // What the service was asked, for tests: "load interstitial", "show rewarded_interstitial", ...
    const std::vector<std::string>& requests() const { return requests_; }
    void note(std::string request) { requests_.push_back(std::move(request)); }
    // Runs `call` on the main thread once the outcomes' delay has passed.
    void later(std::function<void()> call);
    Engine& engine() const { return engine_; }

private:
    Engine& engine_;
    std::vector<std::string> requests_;
    int loads_ = 0;
};

// The engine's service outcomes (set by the program or a test; defaults otherwise).
ServiceOutcomes& ServiceOutcomesOf(Engine& engine);

}  // namespace trovanix
