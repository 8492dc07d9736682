#pragma once
// The banner queue: a part of the in-level controller. One banner popup is on screen at a time;
// while one is shown the next wait, and the newest waiting one comes next. Also the ticks over
// delivered pallets. Each banner and tick is a copy of its template, removed once it has left the
// screen or faded out. The slide-out and the next banner are the owner's timed calls
// "TweenChallengePopupOut" and "AfterShowingChallenge", so pause freezes them.

#include <string>
#include <string_view>
#include <vector>

#include "core/ComponentParts.h"

namespace trovanix {

class GameObject;
class UIManager;

class BannerQueue {
public:
    explicit BannerQueue(UIManager& owner) : ui_(owner) {}

    // Shows the banner now, or queues it while another is on screen. Random levels show none.
    void Show(const std::string& name, std::string_view icon, const std::string& additionalText, bool isHard);
    // A tick icon over the anchor object.
    void ShowTick(GameObject& anchor);

    // The banner on screen; none between banners.
    GameObject* current() const { return _tempChallengePopup; }
    bool showing() const { return _challengeCurrentlyShowing; }
    // Names of the banners waiting, oldest first (the newest comes next).
    const std::vector<std::string>& waiting() const { return _challengeNamesQueue; }
    // Hides the banner on screen (the pause panel covers it); it still slides out on time.
    void hideCurrent();

    static void describeFields(FieldTable<BannerQueue>& fields);
    static void describeHandlers(PartHandlerTable<BannerQueue>&) {}

private:
    void TweenChallengePopupOut();
    void AfterShowingChallenge();

    UIManager& ui_;
    // Scene configuration.
    GameObject* _tickAfterPalletDelivery = nullptr;  // tick template
    GameObject* _challengePopupTemplate = nullptr;   // banner template
    float _tickLifetime = 2;  // seconds a tick is kept (its animation has ended by then)
    // State.
    bool _challengeCurrentlyShowing = false;
    GameObject* _tempChallengePopup = nullptr;
    std::vector<std::string> _challengeNamesQueue;
    std::vector<std::string> _challengeIconsQueue;  // sprite names; empty for none
    std::vector<std::string> _additionalTextQueue;
    std::vector<bool> _challengeHardQueue;
};

}  // namespace trovanix
