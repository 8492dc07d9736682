/*
 * Holds the stateless helpers the summaries share: null-tolerant widget calls, count-up timing and
 * texts, and the reading and recording of stars. A summary calls the start helper for its buttons,
 * counts up with the waits, reports its stars and ends with the closing helper.
 */
#include "session/SummaryParts.h"

#include <algorithm>

#include "core/TextFormat.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"

namespace trovanix::summary {

void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void setText(Label* label, std::string text) {
    if (label) label->SetText(std::move(text));
}

void slide(GameObject* o, Vector3 to) {
    if (o) TweenPosition::Begin(*o, 0.3f, to).ease = TweenEase::EaseOut;
}

std::string rounded(double value) { return std::to_string(roundHalfEven(value)); }

Label* thresholdLabel(Sprite* star) {
    if (!star || star->gameObject().children().empty()) return nullptr;
    return star->gameObject().children().front()->GetComponent<Label>();
}

std::optional<double> countUpWait(const LevelSummaries& summaries, double seconds) {
    const float speed = summaries.countUpSpeed();
    if (speed == 0) return std::nullopt;
    return speed * seconds;
}

// Three crashes at 50 each show "-75" at step 25 of 50 and "-150" at the last step.
std::string penaltyText(double count, double each, int step) {
    return count > 0 ? "-" + rounded(count * each * step / kCountUpSteps) : "0";
}

void buttonsAtStart(GameObject* skip, GameObject* continueButton) {
    show(skip, true);
    slide(skip, kSkipShown);
    if (continueButton) {
        show(continueButton, true);
        // Placed at once, not slid, so the closing slide starts from below.
        continueButton->transform().setLocalPosition(kContinueWaiting);
    }
}

void buttonsAtEnd(GameObject* skip, GameObject* continueButton) {
    slide(skip, kSkipHidden);
    slide(continueButton, kContinueShown);
}

int storedStars(const PlayerDataManager* profile) {
    // Stored progress can exceed the three stars a screen has, so 4 is shown as 3; without a
    // profile it is 0.
    return std::clamp(profile ? profile->GetLevelProgress(profile->LevelId()) : 0, 0, 3);
}

void starsReached(UIManager& ui, int reached, bool lastTime) {
    if (!lastTime) {
        for (int i = 0; i < reached; ++i) ui.flow().playSound(ui.summaries().widgets()._starSound);
        return;
    }
    PlayerDataManager* profile = ui.profile();
    if (!profile) return;
    const int level = profile->LevelId();
    for (int star = 1; star <= reached; ++star) profile->ChangeLevelProgress(level, star);
    profile->SaveUserData();
}

}  // namespace trovanix::summary
