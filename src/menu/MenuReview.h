#pragma once
// The review prompt: offered when the home screen is shown and the profile says it is due, through
// the talking presenter's dialogue 0 with its rate and later buttons; the store's review flow
// behind it (prepared when the menu starts and at every normal menu flow, launched when the player
// chooses to rate, the store page opened when the flow cannot be had); the news section's rate and
// translation-project buttons.

#include <optional>
#include <string>
#include <vector>

#include "menu/MenuPart.h"
#include "platform/services/StoreReview.h"
#include "platform/time/Routine.h"

namespace trovanix {

class MenuReview : public MenuPart {
public:
    // ---- Scene fields --------------------------------------------------------------------
    std::string _translationProjectUrl;  // the volunteer translation project's page
    GameObject* _reviewButtons = nullptr;  // the dialogue's rate and later buttons
    std::vector<GameObject*> _talkButtons;  // the dialogue's ordinary buttons, hidden meanwhile

    static void describeFields(FieldTable<MenuReview>& fields);
    static void describeHandlers(PartHandlerTable<MenuReview>& handlers);

    // ---- Handlers ------------------------------------------------------------------------
    // When the home screen is shown: the prompt when it is due (marked as asked at once).
    void TryAskForReview();
    void RateAndReview();
    void RateGameLater();
    void RateTheGameAtStart();
    void NewsRateTheGame() { RateAndReview(); }
    void NewsTranslationProject();
    // The privacy form opens over a prompt on screen: the prompt closes and the normal menu flow starts.
    void CloseForPrivacyForm();

    // Prepares a review request; when the store has none to give and `force` is set, the store
    // page opens instead. The running preparation is kept and replaced by the next.
    void StartInitReview(bool force);
    Routine InitReview(bool force);
    Routine LaunchReview();

    bool prompting() const { return prompting_; }
    bool prepared() const { return _playReviewInfo.has_value(); }

private:
    // The game's page in the store, as the sidebar's rate button opens it.
    void openStorePage();
    void closePrompt();

    std::optional<ReviewRequest> _playReviewInfo;
    RoutineHandle initRoutine_;
    bool initRunning_ = false;
    bool prompting_ = false;
};

}  // namespace trovanix
