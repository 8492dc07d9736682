/*
 * Plays banners one at a time as a chain of timed steps. Show copies the template and slides it
 * in, a delayed call slides it out, and a second one destroys it and calls Show again with the
 * newest waiting entry. The showing flag stays true for the whole chain and decides between
 * showing and queueing. Waiting entries are spread over four parallel lists that must be pushed
 * and popped together. Ticks are separate from this state.
 */
#include "session/BannerQueue.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "session/ChallengeCompletedPopup.h"
#include "session/UIManager.h"

namespace trovanix {

namespace {
constexpr Vector3 kBannerAbove{0, 500, 0};
constexpr Vector3 kBannerShown{0, 0, 0};
constexpr float kSlideSeconds = 0.5f;
// Counted from the start of the slide in: with 0.5 s to arrive, a banner rests about 2.5 s, starts
// leaving at 3.0 s and is destroyed at 3.5 s.
constexpr float kHoldSeconds = 3.0f;
}  // namespace

void BannerQueue::Show(const std::string& name, std::string_view icon, const std::string& additionalText,
                       bool isHard) {
    if (ui_.flow().isRandomLevel()) return;
    ui_.engine().log().info("ShowPopup Called... " + name);
    // _tempChallengePopup tracks a single copy, so a second banner has to wait; its icon name is
    // copied because the view may not outlive the call.
    if (_challengeCurrentlyShowing) {
        _challengeNamesQueue.push_back(name);
        _challengeIconsQueue.emplace_back(icon);
        _additionalTextQueue.push_back(additionalText);
        _challengeHardQueue.push_back(isHard);
        return;
    }
    _challengeCurrentlyShowing = true;
    // Without a template nothing is drawn, yet the sound and the timed steps still run, so the
    // queue keeps draining.
    if (_challengePopupTemplate) {
        GameObject& banner = ui_.engine().Instantiate(*_challengePopupTemplate, &ui_.gameObject());
        banner.transform().setLocalPosition(kBannerAbove);
        if (auto* popup = banner.GetComponent<ChallengeCompletedPopup>())
            popup->SetupPopup(name, icon, additionalText, isHard);
        TweenPosition::Begin(banner, kSlideSeconds, kBannerShown).ease = TweenEase::EaseOut;
        _tempChallengePopup = &banner;
    }
    ui_.flow().playSound(ui_.flow().widgets()._challengeSound);
    ui_.Invoke("TweenChallengePopupOut", kHoldSeconds, [this] { TweenChallengePopupOut(); });
}

void BannerQueue::TweenChallengePopupOut() {
    if (_tempChallengePopup)
        TweenPosition::Begin(*_tempChallengePopup, kSlideSeconds, kBannerAbove).ease = TweenEase::EaseOut;
    ui_.Invoke("AfterShowingChallenge", kSlideSeconds, [this] { AfterShowingChallenge(); });
}

void BannerQueue::AfterShowingChallenge() {
    // Cleared before Show is called again below; otherwise the next banner would go straight back
    // into the queue.
    _challengeCurrentlyShowing = false;
    // The banner has left the screen: it is not needed any more.
    if (_tempChallengePopup) {
        ui_.engine().Destroy(*_tempChallengePopup);
        _tempChallengePopup = nullptr;
    }
    if (_challengeNamesQueue.empty() || _challengeIconsQueue.empty()) return;
    // Entries leave from the back: with A on screen and B then C waiting, C is shown next and B
    // after it.
    std::string name = std::move(_challengeNamesQueue.back());
    std::string icon = std::move(_challengeIconsQueue.back());
    std::string additional = _additionalTextQueue.empty() ? std::string() : std::move(_additionalTextQueue.back());
    const bool hard = !_challengeHardQueue.empty() && _challengeHardQueue.back();
    _challengeNamesQueue.pop_back();
    _challengeIconsQueue.pop_back();
    if (!_additionalTextQueue.empty()) _additionalTextQueue.pop_back();
    if (!_challengeHardQueue.empty()) _challengeHardQueue.pop_back();
    Show(name, icon, additional, hard);
}

void BannerQueue::ShowTick(GameObject& anchor) {
    if (!_tickAfterPalletDelivery) return;
    GameObject& tick = ui_.engine().Instantiate(*_tickAfterPalletDelivery, &ui_.gameObject());
    // Its tweens play from the start and wait out their delays, as the template's would.
    for (Tween* t : tick.GetComponents<Tween>())
        if (t->enabled()) t->Play(t->forward());
    if (Widget* w = tick.GetComponent<Widget>()) {
        w->anchor.enabled = true;
        w->anchor.target = &anchor;
        w->anchor.left = -200;
        w->anchor.bottom = -100;
        w->anchor.right = 200;
        w->anchor.top = 300;
        w->UpdateAnchor();
    }
    // Removed once it has faded out; a tick that never fades goes after its lifetime.
    Engine& e = ui_.engine();
    TweenAlpha* fade = tick.GetComponent<TweenAlpha>();
    // The callback is used only for a fade that ends invisible: enabled, played once and going to
    // alpha 0 or less.
    if (fade && fade->enabled() && fade->style == TweenStyle::Once && fade->to <= 0) {
        GameObject* done = &tick;
        fade->finished = [&e, done] { e.Destroy(*done); };
    } else {
        e.Destroy(tick, _tickLifetime);
    }
}

void BannerQueue::hideCurrent() {
    if (_tempChallengePopup) _tempChallengePopup->SetActive(false);
}

void BannerQueue::describeFields(FieldTable<BannerQueue>& fields) {
    fields.add("_tickAfterPalletDelivery", &BannerQueue::_tickAfterPalletDelivery);
    fields.add("_challengePopupTemplate", &BannerQueue::_challengePopupTemplate);
    fields.add("_tickLifetime", &BannerQueue::_tickLifetime);
}

}  // namespace trovanix
