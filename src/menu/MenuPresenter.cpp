/*
 * Slides the talking presenter in and out over the home screen, sets the line it speaks, and
 * shows, hides or refreshes the news section. Sliding in turns the presenter's objects on, moves
 * the model and opens the dialogue window once the move is over; sliding out closes the window
 * first and turns the objects off at the end. Both follow-up steps are timed through the
 * controller's Invoke, not the tween's own callback. Finishing the talk slides the presenter out
 * and hands control to the normal start flow.
 */
#include "menu/MenuPresenter.h"

#include "core/LevelIds.h"
#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"

namespace trovanix {

namespace {
// Local positions of the model that differ only in x (52 against 42.48), so the slide is purely
// sideways.
constexpr Vector3 kPresenterOut{52, -1.46f, 3.92f};
constexpr Vector3 kPresenterIn{42.48f, -1.46f, 3.92f};
}  // namespace

void MenuPresenter::describeFields(FieldTable<MenuPresenter>& f) {
    f.add("_talkingManager", &MenuPresenter::_talkingManager);
    f.add("_talkingManagerWidget", &MenuPresenter::_talkingManagerWidget);
    f.add("_talkingManagerModel", &MenuPresenter::_talkingManagerModel);
    f.add("_talkingManagerCamera", &MenuPresenter::_talkingManagerCamera);
    f.add("_talkingManagerDialogueWindow", &MenuPresenter::_talkingManagerDialogueWindow);
    f.add("_talkingManagerLine", &MenuPresenter::_talkingManagerLine);
    f.add("_talkingManagerLineKey", &MenuPresenter::_talkingManagerLineKey);
    f.add("_WhatsNewSection", &MenuPresenter::_WhatsNewSection);
}

void MenuPresenter::describeHandlers(PartHandlerTable<MenuPresenter>& h) {
    h.add("TweenTalkingManagerIn", &MenuPresenter::TweenTalkingManagerIn);
    h.add("TweenTalkingManagerOut", &MenuPresenter::TweenTalkingManagerOut);
    h.add("ShowDialogueWindow", &MenuPresenter::ShowDialogueWindow);
    h.add("DisableTalkingManager", &MenuPresenter::DisableTalkingManager);
    h.add("TalkingManagerNext", &MenuPresenter::TalkingManagerNext);
    h.add("TalkingManagerFinishTalking", &MenuPresenter::TalkingManagerFinishTalking);
    h.add("TryAgainNoInternet", &MenuPresenter::TryAgainNoInternet);
    // The scene's name leads to StartNewsRefresh because the method called UpdateNewsSection is a
    // coroutine and has to be started through the controller.
    h.add("UpdateNewsSection", &MenuPresenter::StartNewsRefresh);
    h.add("NewsOpenThirdWarehouse", &MenuPresenter::NewsOpenThirdWarehouse);
    h.add("NewsOpenSantaWarehouse", &MenuPresenter::NewsOpenSantaWarehouse);
}

// ---- The presenter --------------------------------------------------------------------------

void MenuPresenter::TweenTalkingManagerIn() {
    for (GameObject* o : {_talkingManager, _talkingManagerWidget, _talkingManagerCamera, _talkingManagerModel})
        show(o, true);
    if (_talkingManagerModel) {
        // Put back at the outer position each time, so the slide starts from there wherever the
        // model was left.
        _talkingManagerModel->transform().setLocalPosition(kPresenterOut);
        TweenPosition& t = TweenPosition::Begin(*_talkingManagerModel, 0.3f, kPresenterIn);
        t.ease = TweenEase::EaseOut;
        t.finished = nullptr;
    }
    // The delay equals the tween's 0.3 seconds; change both together, or the window opens before
    // the model arrives or lags behind it.
    menu().Invoke("ShowDialogueWindow", 0.3, [this] { ShowDialogueWindow(); });
}

void MenuPresenter::TweenTalkingManagerOut() {
    show(_talkingManagerDialogueWindow, false);
    // Only the slide depends on the model being visible; the objects are turned off after the
    // delay either way.
    if (_talkingManagerModel && _talkingManagerModel->activeInHierarchy()) {
        TweenPosition& t = TweenPosition::Begin(*_talkingManagerModel, 0.3f, kPresenterOut);
        t.ease = TweenEase::EaseIn;
        t.finished = nullptr;
    }
    menu().Invoke("DisableTalkingManager", 0.3, [this] { DisableTalkingManager(); });
}

void MenuPresenter::ShowDialogueWindow() { show(_talkingManagerDialogueWindow, true); }

// The dialogue window is not in this list because TweenTalkingManagerOut has already hidden it.
void MenuPresenter::DisableTalkingManager() {
    for (GameObject* o : {_talkingManager, _talkingManagerCamera, _talkingManagerModel, _talkingManagerWidget})
        show(o, false);
}

void MenuPresenter::TalkingManagerNext(GameObject* button) {
    if (!button) return;
    // The button's name is the line number: one named "3" selects "TalkingManager_Line_3" under
    // the default key. A name that is not a number leaves the window and its text as they were.
    const auto line = ParseInt32(button->name());
    if (!line) return;
    SayLine(*line);
    show(_talkingManagerDialogueWindow, true);
}

void MenuPresenter::SayLine(int line) {
    if (_talkingManagerLine) _talkingManagerLine->SetKey(_talkingManagerLineKey + std::to_string(line));
}

void MenuPresenter::TalkingManagerFinishTalking() {
    TweenTalkingManagerOut();
    // Starts at once, while the presenter is still sliding out.
    menu().startFlow().StartNormalMenuFlow();
}

void MenuPresenter::TryAgainNoInternet() { TalkingManagerFinishTalking(); }

// ---- News -----------------------------------------------------------------------------------

void MenuPresenter::showNews(bool shown) { show(_WhatsNewSection, shown); }

void MenuPresenter::StartNewsRefresh() { menu().StartCoroutine(UpdateNewsSection()); }

Routine MenuPresenter::UpdateNewsSection() {
    // Hidden for a frame and shown again, so that its texts are laid out in the new language.
    co_await Wait::endOfFrame();
    showNews(false);
    co_await Wait::endOfFrame();
    // The section ends up shown even if it was hidden when the refresh began.
    showNews(true);
    co_await Wait::nextFrame();
}

void MenuPresenter::NewsOpenThirdWarehouse() { menu().screens().CareerScreen(); }
void MenuPresenter::NewsOpenSantaWarehouse() { menu().screens().SpecialWarehouseScreen(); }

}  // namespace trovanix
