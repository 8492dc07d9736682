/*
 * Carries out small commands that widgets trigger by name, through the handler table filled at the
 * end. Most of them pass straight on to the engine, the level flow or the summaries, reached
 * through the owning UI manager. A hint runs as a routine on that manager: it is shown with its
 * tween, then hidden after a delay. Regaining focus and returning from a pause both end in the
 * same skip of a running summary count-up.
 */
#include "session/LevelShortcuts.h"

#include "core/AppStart.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "session/UIManager.h"

namespace trovanix {

namespace {
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
}  // namespace

void LevelShortcuts::RestartGame() {
    ui_.flow().ShowLoadingScreen();
    // The call may come from a paused level, where the scale is 0; the menu must not start with
    // time stopped.
    ui_.engine().time().setTimeScale(1);
    ui_.engine().LoadScene(kMainMenuScene);
}

void LevelShortcuts::QuitApplication() { ui_.engine().RequestQuit(); }

void LevelShortcuts::ToggleScreen(GameObject* _go) {
    if (_go) _go->SetActive(!_go->activeSelf());
}

void LevelShortcuts::ToggleHintObject(GameObject* _go) {
    // A hint already on screen is left alone: a second call neither hides it nor restarts its
    // delay.
    if (!_go || _go->activeInHierarchy()) return;
    const GameObject* controlLayer = ui_.controls().widgets()._forkliftControls;
    // The object is recognised by its scene name, so renaming it there would switch this check
    // off.
    if (_go->name() == "ForkliftToggleButtons" && controlLayer && controlLayer->activeInHierarchy()) return;
    // The object's own scale tween, else those of its children when its first child has one.
    std::vector<TweenScale*> tweens;
    if (auto* own = _go->GetComponent<TweenScale>()) {
        tweens.push_back(own);
    } else if (!_go->children().empty() && _go->children().front()->GetComponent<TweenScale>()) {
        // The first child decides whether the children are animated at all; after that, children
        // without a scale tween are skipped.
        for (GameObject* child : _go->children())
            if (auto* t = child->GetComponent<TweenScale>()) tweens.push_back(t);
    }
    // Each tween is rewound first, so a hint shown before grows from its start again. With no
    // tween found the hint simply appears.
    for (TweenScale* t : tweens) {
        t->ResetToBeginning();
        t->PlayForward();
    }
    // One hint at a time: the previous hint's hide routine stops (that hint stays shown).
    ui_.StopAllCoroutines();
    ui_.controls().HideAllOnScreenButtons();
    show(_go, true);
    ui_.StartCoroutine(autoHide(*_go));
}

// The object is held by reference across the wait, so it must outlive the delay. If something else
// has hidden it by then, nothing is changed.
Routine LevelShortcuts::autoHide(GameObject& go) {
    co_await Wait::seconds(_autoHideTime);
    if (go.activeSelf()) go.SetActive(false);
    co_await Wait::nextFrame();
}

void LevelShortcuts::LoadScene1() { ui_.engine().LoadScene("1"); }
void LevelShortcuts::LoadScene2() { ui_.engine().LoadScene("2"); }

void LevelShortcuts::skipCountingSummary() {
    // Outside a running count-up, coming back to the game changes nothing.
    if (!ui_.summaries().updating()) return;
    // The rodeo counts up in its own part, so its skip goes there instead of to the ordinary
    // summaries.
    if (ui_.flow().isRodeoLevel()) ui_.rodeo().SkipRodeoSummary();
    else ui_.summaries().SkipSummary();
}

void LevelShortcuts::ApplicationFocus(bool focused) {
    ui_.engine().log().info(focused ? "FOCUS GAINED" : "FOCUS LOST");
    if (focused) skipCountingSummary();
}

// Only the return counts; going into the background leaves the count-up as it is.
void LevelShortcuts::ApplicationPause(bool paused) {
    if (!paused) skipCountingSummary();
}

void LevelShortcuts::describeFields(FieldTable<LevelShortcuts>& fields) {
    fields.add("_rightBar", &LevelShortcuts::_rightBar);
    fields.add("_autoHideTime", &LevelShortcuts::_autoHideTime);
}

// Widgets find the methods by these strings, so they must match the names used in the scenes.
void LevelShortcuts::describeHandlers(PartHandlerTable<LevelShortcuts>& handlers) {
    handlers.add("RestartGame", &LevelShortcuts::RestartGame);
    handlers.add("QuitApplication", &LevelShortcuts::QuitApplication);
    handlers.add("ToggleRightBar", &LevelShortcuts::ToggleRightBar);
    handlers.add("ToggleScreen", &LevelShortcuts::ToggleScreen);
    handlers.add("ToggleHintObject", &LevelShortcuts::ToggleHintObject);
    handlers.add("LoadScene1", &LevelShortcuts::LoadScene1);
    handlers.add("LoadScene2", &LevelShortcuts::LoadScene2);
}

}  // namespace trovanix
