/*
 * Answers advert requests without showing anything: what a load or a show leads to is taken from
 * the engine's ServiceOutcomes. Load picks its outcome when asked and hands the caller a
 * LocalAdvert, an error or neither through later, which queues the answer on MainThreadQueue after
 * the configured delay. The advert keeps a reference to its service and uses the same note and
 * later for its own show, so the service's request log holds both in call order.
 */
#include "platform/services/Advertising.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/services/MainThreadQueue.h"

namespace trovanix {

namespace {

class LocalAdvert final : public Advert {
public:
    LocalAdvert(LocalAdvertising& service, AdKind kind, int number) : Advert(kind), service_(service), number_(number) {}

    bool CanShowAd() const override { return !shown_ && !destroyed_; }

    // The opened, impression and paid events run inside this call; the failure, reward and closed
    // events go through the service's later. Handlers are looked up when the event fires, so a
    // failed or closed handler set after Show still counts.
    void Show(std::function<void()> onReward) override {
        // Noted before the check, so a refused second Show also appears in the request log.
        service_.note(std::string("show ") + toString(kind()));
        if (!CanShowAd()) return;
        // Set before the outcome is known: an advert that fails to open is used up too, and
        // CanShowAd stays false.
        shown_ = true;
        // The outcome as the settings say when the advert shows.
        const ServiceOutcomes& o = ServiceOutcomesOf(service_.engine());
        const AdvertOutcome::Show show =
            (kind() == AdKind::Interstitial ? o.interstitial : kind() == AdKind::AppOpen ? o.appOpen : o.rewarded).show;
        if (show == AdvertOutcome::Show::FailedToOpen) {
            service_.later([this] {
                if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed(AdError{"the advert could not be opened"});
            });
            return;
        }
        if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened();
        if (OnAdImpressionRecorded) OnAdImpressionRecorded();
        if (OnAdPaid) OnAdPaid(1500, "EUR");
        // A Rewarded outcome on any other kind just opens and closes without calling onReward.
        const bool rewarded = show == AdvertOutcome::Show::Rewarded && kind() == AdKind::RewardedInterstitial;
        service_.later([this, rewarded, onReward = std::move(onReward)] {
            // Destroying the advert while it is showing drops both the reward and the closed
            // event. Otherwise the reward comes first, so a closed handler can already see it.
            if (destroyed_) return;
            if (rewarded && onReward) onReward();
            if (OnAdFullScreenContentClosed) OnAdFullScreenContentClosed();
        });
    }

    void Destroy() override { destroyed_ = true; }
    std::string GetResponseInfo() const override {
        return std::string("local ") + toString(kind()) + " advert #" + std::to_string(number_);
    }

private:
    LocalAdvertising& service_;
    int number_;
    bool shown_ = false;
    bool destroyed_ = false;
};

}  // namespace

const char* toString(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial: return "interstitial";
        case AdKind::RewardedInterstitial: return "rewarded_interstitial";
        case AdKind::AppOpen: return "app_open";
    }
    return "?";
}

ServiceOutcomes& ServiceOutcomesOf(Engine& engine) { return engine.services().getOrCreate<ServiceOutcomes>(); }

// The local service is registered under the base type, so a different AdvertisingService
// registered before the first call is used instead.
AdvertisingService& AdvertisingService::For(Engine& engine) {
    if (auto* s = engine.services().get<AdvertisingService>()) return *s;
    return engine.services().set<AdvertisingService>(std::make_shared<LocalAdvertising>(engine));
}

void AdvertisingService::ReportAppState(bool foreground) {
    // A listener removed during the round is still called in it, and one added is first called in
    // the next.
    auto copy = listeners_;  // a listener may remove itself
    for (auto& l : copy) l.second(foreground);
}

int AdvertisingService::OnAppStateChanged(std::function<void(bool)> listener) {
    // Tokens start at 1 and are not reused, so 0 can mean "no listener" to a caller.
    listeners_.emplace_back(nextToken_, std::move(listener));
    return nextToken_++;
}

void AdvertisingService::RemoveAppStateListener(int token) {
    std::erase_if(listeners_, [&](auto& l) { return l.first == token; });
}

void LocalAdvertising::later(std::function<void()> call) {
    const ServiceOutcomes& o = ServiceOutcomesOf(engine_);
    MainThreadQueue::For(engine_).postAfter(o.advertDelaySeconds, o.advertDelayRealTime, std::move(call));
}

void LocalAdvertising::Initialize(std::function<void()> done) {
    note("initialize");
    later(std::move(done));
}

void LocalAdvertising::Load(AdKind kind, const std::string&, LoadDone done) {
    note(std::string("load ") + toString(kind));
    const ServiceOutcomes& o = ServiceOutcomesOf(engine_);
    const AdvertOutcome::Load load =
        (kind == AdKind::Interstitial ? o.interstitial : kind == AdKind::AppOpen ? o.appOpen : o.rewarded).load;
    // Counted per request, not per success: if the first load fails, the next advert reports
    // itself as #2.
    const int number = ++loads_;
    later([this, kind, load, number, done = std::move(done)] {
        switch (load) {
            case AdvertOutcome::Load::Loaded: done(std::make_shared<LocalAdvert>(*this, kind, number), std::nullopt); break;
            case AdvertOutcome::Load::Failed: done(nullptr, AdError{"No fill."}); break;
            // Neither advert nor error: callers must not take a missing error as success.
            case AdvertOutcome::Load::Nothing: done(nullptr, std::nullopt); break;
        }
    });
}

}  // namespace trovanix
