/*
 * Asks the player to rate the game and carries the store's review request from preparation to
 * launch. StartInitReview runs InitReview, which leaves a request in _playReviewInfo;
 * RateAndReview starts LaunchReview, which uses that request up or, without one, prepares it on
 * the spot. prompting_ follows the dialogue on screen, while initRunning_ tells StartInitReview
 * and LaunchReview whether a preparation has to be stopped first. Both routines poll a shared
 * answer once a frame, and a launch the store cannot deliver ends at the store page.
 */
#include "menu/MenuReview.h"

#include <memory>

#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

void MenuReview::describeFields(FieldTable<MenuReview>& f) {
    f.add("_translationProjectUrl", &MenuReview::_translationProjectUrl);
    f.add("_reviewButtons", &MenuReview::_reviewButtons);
    f.add("_talkButtons", &MenuReview::_talkButtons);
}

void MenuReview::describeHandlers(PartHandlerTable<MenuReview>& h) {
    h.add("RateAndReview", &MenuReview::RateAndReview);
    h.add("RateGameLater", &MenuReview::RateGameLater);
    h.add("RateTheGameAtStart", &MenuReview::RateTheGameAtStart);
    h.add("NewsRateTheGame", &MenuReview::NewsRateTheGame);
    h.add("NewsTranslationProject", &MenuReview::NewsTranslationProject);
}

// ---- The prompt -----------------------------------------------------------------------------

void MenuReview::TryAskForReview() {
    // closePrompt has cleared prompting_ by the time RateGameLater goes Home and arrives here
    // again, so what keeps the prompt from coming straight back is the profile's answer after
    // MarkRequested.
    PlayerDataManager* p = profile();
    if (prompting_ || !p || !p->CanAskForReview()) return;
    p->MarkRequested();
    engine().log().info("Asking the player for a review.");
    prompting_ = true;
    menu().DeactivateAllScreens();
    for (GameObject* b : _talkButtons) show(b, false);
    show(_reviewButtons, true);
    MenuPresenter& presenter = menu().presenter();
    presenter.SayLine(0);
    presenter.TweenTalkingManagerIn();
}

// Undoes the button and presenter changes of TryAskForReview but brings back no screen, so each
// caller goes on to the start flow or to Home.
void MenuReview::closePrompt() {
    prompting_ = false;
    show(_reviewButtons, false);
    for (GameObject* b : _talkButtons) show(b, true);
    menu().presenter().TweenTalkingManagerOut();
}

void MenuReview::RateTheGameAtStart() {
    RateAndReview();
    closePrompt();
    menu().startFlow().StartNormalMenuFlow();
}

void MenuReview::CloseForPrivacyForm() {
    closePrompt();
    menu().startFlow().StartNormalMenuFlow();
}

void MenuReview::RateGameLater() {
    closePrompt();
    menu().screens().Home();
}

void MenuReview::RateAndReview() {
    // The mark is set before the store has answered, so it stays even if the launch fails.
    if (PlayerDataManager* p = profile()) p->MarkLikelyReviewed();
    menu().StartCoroutine(LaunchReview());
}

void MenuReview::NewsTranslationProject() {
    if (!_translationProjectUrl.empty()) engine().device().OpenURL(_translationProjectUrl);
}

void MenuReview::openStorePage() { menu().popups().DirectlyOpen(); }

// ---- The store's review flow ----------------------------------------------------------------

void MenuReview::StartInitReview(bool force) {
    // Stopping the routine does not call off the store's request; its late answer lands in an
    // object that is no longer polled.
    if (initRunning_) menu().StopCoroutine(initRoutine_);
    initRoutine_ = menu().StartCoroutine(InitReview(force));
}

namespace {
// The store's answer lands in shared state: a menu unloaded meanwhile drops the routine, not the
// answer's target.
struct PreparedAnswer {
    bool done = false;
    std::optional<ReviewRequest> request;
    std::string error;
};

std::shared_ptr<PreparedAnswer> requestReviewFlow(Engine& engine) {
    auto answer = std::make_shared<PreparedAnswer>();
    StoreReviewService::For(engine).RequestReviewFlow([answer](std::optional<ReviewRequest> r, std::string error) {
        answer->done = true;
        answer->request = r;
        answer->error = std::move(error);
    });
    return answer;
}

// An empty optional means the store has not answered yet; an empty string inside it means the
// launch went through, and other text is the error.
std::shared_ptr<std::optional<std::string>> launchReviewFlow(Engine& engine, const ReviewRequest& request) {
    auto done = std::make_shared<std::optional<std::string>>();
    StoreReviewService::For(engine).LaunchReviewFlow(request, [done](std::string error) { *done = std::move(error); });
    return done;
}
}  // namespace

Routine MenuReview::InitReview(bool force) {
    initRunning_ = true;
    const std::shared_ptr<PreparedAnswer> answer = requestReviewFlow(engine());
    // A frame at a time rather than Wait::until: g++ 12 destroys a capturing lambda temporary in a
    // co_await expression twice, which here freed the answer while it was still read.
    while (!answer->done) co_await Wait::nextFrame();
    initRunning_ = false;
    if (answer->request && answer->error.empty()) {
        _playReviewInfo = answer->request;
    } else {
        engine().log().info("The review flow could not be prepared: " + answer->error);
        if (force) openStorePage();
    }
}

Routine MenuReview::LaunchReview() {
    if (!_playReviewInfo) {
        if (initRunning_) {
            // The running preparation may have been started without force, so it gives way to a
            // forced one awaited here, which opens the store page on failure.
            menu().StopCoroutine(initRoutine_);
            initRunning_ = false;
        }
        co_await InitReview(true);
        // No request to launch: the store page has been opened instead.
        if (!_playReviewInfo) co_return;
    }
    const auto done = launchReviewFlow(engine(), *_playReviewInfo);
    while (!done->has_value()) co_await Wait::nextFrame();
    // Dropped whether or not the launch worked, so the next rating prepares a new request.
    _playReviewInfo.reset();
    if (!(*done)->empty()) {
        engine().log().info("The review flow could not be launched: " + **done);
        openStorePage();
    }
}

}  // namespace trovanix
