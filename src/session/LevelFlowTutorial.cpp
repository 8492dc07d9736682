// The tutorial's steps in the level flow (scene "0"): the controls it hides at the start, showing a
// step (the talking manager says the step's dialogue for the control scheme and the controls wait),
// and what closing a step's dialogue leads to. The rules of the steps are level/Tutorial.h.

#include "camera/CameraModes.h"
#include "core/Settings.h"
#include "level/Tutorial.h"
#include "platform/scene/Engine.h"
#include "session/LevelFlow.h"
#include "session/UIManager.h"

namespace trovanix {

namespace {

void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

constexpr double kFirstControlsDelay = 1.0;
constexpr double kTalkingManagerOutDelay = 0.3;

}  // namespace

bool LevelFlow::tutorialDialogueShown() const {
    return isTutorialScene() && w_._talkingManagerDialogueWindow && w_._talkingManagerDialogueWindow->activeInHierarchy();
}

// The steering the dialogues explain is the one the player chose, as in every other level; the
// tutorial then hides every control it reveals later itself.
void LevelFlow::startTutorialControls() {
    DrivingControls& c = ui_.controls();
    switch (setting(settings::kControlScheme)) {
        case settings::kSchemeButtons: c.SetButtonsSteering(); break;
        case settings::kSchemeGamepad:
            if (c.gamepadConnected()) c.SetGamepadSteering();
            else c.SetWheelSteering();
            break;
        default: c.SetWheelSteering(); break;
    }
    for (int group : {0, 1, 2, 3, 4, 5}) c.DisableControls(group);
    // With a gamepad connected its hints stay, whatever the scheme.
    if (c.gamepadConnected()) {
        show(c.widgets().GamepadControlsIconInTutorial, true);
        for (GameObject* icon : c.widgets().AllGamepadIcons) show(icon, true);
    }
    c.setCameraLocked(true);
    show(w_._talkingManagerDialogueWindow, false);
    if (w_._talkingManager) show(&w_._talkingManager->gameObject(), false);
}

void LevelFlow::showTutorialPopup(int id) {
    // A step that comes while the last one's talking manager is still leaving keeps it.
    ui_.CancelInvoke("DisableTalkingManager");
    DisableForksCamera();
    if (id == 4 || id == 5 || id == 6 || id == 8 || id == 10) {
        TweenTalkingManagerIn();
    } else if (id == 0) {
        if (ui_.controls().gamepadConnected()) show(ui_.controls().widgets().GamepadControlsIconInTutorial, true);
        TweenTalkingManagerIn();
    }
    playSound(w_._challengeSound);
    show(w_.levelStartPopup, false);
    if (w_._talkingManager) show(&w_._talkingManager->gameObject(), true);

    const DrivingControls& c = ui_.controls();
    const TutorialScheme scheme = c.usingJoystickControls() || c.GetSliderControl() ? TutorialScheme::Other
                                  : c.GetButtonControl()                          ? TutorialScheme::Buttons
                                                                                  : TutorialScheme::Wheel;
    const int dialogue = TutorialDialogueFor(id, scheme);
    // The steering step keeps its id whatever it says: closing it is the closing step.
    _currentTutorialPopup = id == 4 ? 4 : dialogue;
    engine().log().info("Tutorial step " + std::to_string(id) + ", dialogue " + std::to_string(dialogue));
    if (w_._talkingManager) w_._talkingManager->Say(dialogue);
    ui_.controls().ReleaseControls();
    ui_.controls().setLocked(true);
}

void LevelFlow::hideTutorialPopup() {
    // A tap that comes after the dialogue has gone (a second tap, a stray button) leads nowhere.
    if (!tutorialDialogueShown()) return;
    const TutorialNextStep next = TutorialNextAfter(_currentTutorialPopup);
    DrivingControls& c = ui_.controls();
    if (next.popup < 0) {
        if (next.unlockForksCamera)
            if (CameraModes* modes = cameraModes()) modes->UnlockForksCamera();
        tutorialClosingStep(next.toggleForksCamera);
        if (next.removeOutlinesAfter) c.RemoveOutlines();
        return;
    }
    if (next.removeOutlines) c.RemoveOutlines();
    if (next.enableGroup >= 0) c.EnableControls(next.enableGroup);
    if (next.forksCameraOutline) c.ShowControlOutline(5);
    ShowPopup(next.popup);
    if (next.outline >= 0) c.ShowControlOutline(next.outline);
    if (next.firstControlsLater)
        ui_.Invoke("EnableFirstControls", kFirstControlsDelay, [this] { ui_.controls().EnableFirstControls(); });
}

void LevelFlow::tutorialClosingStep(bool toggleForksCamera) {
    show(w_._pauseButton, true);
    show(w_._timer, true);
    show(w_._boxesCounter, true);
    show(w_._crahsesCounter, true);
    show(w_._forkCounter, true);
    show(w_._talkingManagerDialogueWindow, false);
    // The forks camera does not switch while a dialogue is on screen: switched once it has gone.
    if (toggleForksCamera) ToggleForksCamera();
    ui_.controls().setLocked(false);
    ui_.Invoke("DisableTalkingManager", kTalkingManagerOutDelay, [this] {
        TweenTalkingManagerOut();
        DisableTalkingManager();
    });
    if (CameraModes* modes = cameraModes(); modes && modes->forksCameraWasOn() && !modes->forksCameraOn())
        EnableForksCamera();
}

void LevelFlow::TweenTalkingManagerIn() {
    if (w_._talkingManager) show(&w_._talkingManager->gameObject(), true);
    ShowDialogueWindow();
}

void LevelFlow::TweenTalkingManagerOut() { show(w_._talkingManagerDialogueWindow, false); }

void LevelFlow::ShowDialogueWindow() { show(w_._talkingManagerDialogueWindow, true); }

void LevelFlow::DisableTalkingManager() {
    if (w_._talkingManager) show(&w_._talkingManager->gameObject(), false);
}

}  // namespace trovanix
