// Pause and resume, the confirmation panels, restarting the level, paging through the summary
// and returning to the menu with the screen to open there; the pause panel's steering icons.

#include <cmath>

#include "core/AppStart.h"
#include "core/Settings.h"
#include "level/LevelManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix {

namespace {

// Stops and restarts time in a running level and carries the player out of it. Pausing sets the
// time scale to 0, and each path that loads a scene from here first sets it back to 1, so the next
// scene does not start frozen. The confirmation panels take the pause panel's place until the
// player agrees or backs out. The summary buttons slide between two pages, and the last step
// stores a number in the profile's _goToLevelSelection before the main menu loads.
constexpr float kCooldownSeconds = 0.1f;
// Local x of the summary's movable part once its second page is in view; GoBackOnSummary slides it
// back to x 0.
constexpr float kSecondPageX = -2500;

// A null object is skipped, so callers can pass panels and icons that are not set.
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }

// The half unit of tolerance absorbs float error in the tweened position: x -2499.7 counts as the
// second page, while -1200, halfway through the slide, still counts as the first.
bool onSecondPage(const GameObject* movable) {
    return movable && std::fabs(movable->transform().localPosition().x - kSecondPageX) < 0.5f;
}

void slide(GameObject& o, Vector3 to) { TweenPosition::Begin(o, 0.3f, to).ease = TweenEase::EaseOut; }

}  // namespace

// Saves the profile only when a setting was changed, then clears the mark so the next panel does
// not save again.
void UIManager::saveDirtySettings() {
    if (!_controls.settingsDirty()) return;
    if (_pdM) _pdM->SaveUserData();
    _controls.setSettingsDirty(false);
}

// ---- Pause -----------------------------------------------------------------------------------

void UIManager::TogglePauseWidget() {
    playSound(_clickSound);
    Engine& e = engine();
    // The flag, not the widget's own state, decides the direction, so it must change together with
    // the widget in both branches.
    if (pauseWidgetVisible) {
        pauseWidgetVisible = false;
        show(pauseWidget, false);
        _controls.holdGamepadPolling();
        e.time().setTimeScale(1);
        if (_controls.controlledForklift()) _controls.controlledForklift()->ResumeAudioSources();
    } else {
        // The steering button is switched before the grid is repositioned, so the layout reckons
        // with the buttons that are now visible.
        show(_steeringButtonOnPause, setting(settings::kControlScheme) == settings::kSchemeGamepad);
        if (_pauseButtonsGrid) _pauseButtonsGrid->Reposition();
        _banners.hideCurrent();
        UpdatePauseSummary();
        // The sound and music icons of the pause panel's settings join here.
        UpdateSteeringButtons();
        pauseWidgetVisible = true;
        show(pauseWidget, true);
        if (_controls.controlledForklift()) _controls.controlledForklift()->PauseAudioSources();
        _controls.holdGamepadPolling();
        // Time stays stopped until it is set to 1 again by the branch above, by RestartLevel or by
        // one of the two ways to the menu.
        e.time().setTimeScale(0);
    }
    // Runs on pausing and on resuming, so a setting changed inside the pause panel is stored when
    // the panel closes.
    saveDirtySettings();
}

// Each known value shows its own icon and hides the others. A value without a case, such as the
// gamepad scheme, leaves the icons as they were.
void UIManager::UpdateSteeringButtons() {
    switch (setting(settings::kControlScheme)) {
        case settings::kSchemeWheel:
            show(_ControlsWheelIcon, true);
            show(_ControlsButtonsIcon, false);
            show(_ControlsSliderIcon, false);
            break;
        case settings::kSchemeButtons:
            show(_ControlsButtonsIcon, true);
            show(_ControlsWheelIcon, false);
            show(_ControlsSliderIcon, false);
            break;
        default: break;
    }
    switch (setting(settings::kSteeringSensitivity)) {
        case 0:
            show(_ControlsNormalSensitivityIcon, true);
            show(_ControlsHiSensitivityIcon, false);
            break;
        case 1:
            show(_ControlsHiSensitivityIcon, true);
            show(_ControlsNormalSensitivityIcon, false);
            break;
        default: break;
    }
}

// ---- Confirmations ---------------------------------------------------------------------------

void UIManager::AreYouSureMainMenu() {
    show(_AreYouSureMenuPanel, true);
    show(_pausePanel, false);
    saveDirtySettings();
}

void UIManager::AreYouSureRestart() {
    // With a summary on screen the level is already over, so there is no progress to ask about.
    if (_summaryDisplayed) {
        RestartLevel();
        return;
    }
    show(_AreYouSureRestartPanel, true);
    show(_pausePanel, false);
    saveDirtySettings();
}

// A training summary uses another screen, so the first test fails there; AreYouSureRestart then
// still restarts without asking, because _summaryDisplayed is set.
void UIManager::AdBeforeRestart() {
    if (shown(_levelSummaryScreen)) RestartLevel();
    else AreYouSureRestart();
}

// Serves both confirmation panels. The pause panel comes back only when no summary is up, since
// otherwise it would cover the summary.
void UIManager::NotSure() {
    show(_AreYouSureMenuPanel, false);
    show(_AreYouSureRestartPanel, false);
    if (!_summaryDisplayed) show(_pausePanel, true);
}

// ---- Restart ---------------------------------------------------------------------------------

void UIManager::RestartLevel() {
    Engine& e = engine();
    _nutcrackersCracked = 0;
    show(_rootStart, true);
    playSound(_clickSound);
    show(_AreYouSureRestartPanel, false);
    // Both forms of the time are cleared together; UpdateTimer compares them and takes over timer
    // when they differ.
    timer = 0;
    _timerSeconds = 0;
    e.time().setTimeScale(1);
    _summaries.clearLevelCash();
    _totalCrashesCount = 0;
    if (_CrashesUICountLabel) _CrashesUICountLabel->SetText("0");
    // Also hands the forklift controls back and puts up the loading screen, which stays over the
    // level until the reload.
    HideLevelSummaryScreen();
    _controls.ReleaseForward();
    _controls.ReleaseBrake();
    _controls.ReleaseDown();
    _controls.ReleaseLeft();
    _controls.ReleaseRight();
    _controls.ReleaseUp();
    _fCollected = _oCollected = _rCollected = _kCollected = false;
    _forkCollected = false;
    Color notCollected = _lettersNotCollectedColor;
    notCollected.a = 0.25f;
    for (Label* letter : {_F, _O, _R, _K})
        if (letter) letter->color = notCollected;
    e.LoadScene(e.activeSceneName(), LoadSceneMode::Single);
}

// ---- Summary pages and leaving ---------------------------------------------------------------

void UIManager::ShowLoadingScreen() {
    show(_levelSummaryScreen, false);
    show(_levelSummaryScreenRodeo, false);
    show(_loadingScreen, true);
}

// The level kind outranks the id: a sandbox or random level gives 200 even when its id lies in one
// of the ranges below.
int UIManager::ReturnTarget(int levelId, bool sandboxOrRandom, bool survival) {
    if (sandboxOrRandom) return 200;
    if (survival) return 300;
    // Ten levels share a number: ids 1 to 10 give 1, id 11 gives 2 and id 80 gives (80 - 1) / 10 +
    // 1 = 8. Ids outside the ranges, such as 100, end at 0.
    if (levelId >= 1 && levelId <= 80) return (levelId - 1) / 10 + 1;
    if (levelId >= 120 && levelId <= 171) return 103;
    if (levelId >= 172 && levelId <= 182) return 199;
    return 0;
}

// Without a profile the id counts as 0, which is in no range, so only the level kind can then give
// a number other than 0.
int UIManager::ReturnTargetForThisLevel() const {
    return ReturnTarget(_pdM ? _pdM->LevelId() : 0, isSandboxLevel() || isRandomLevel(), isSurvivalLevel());
}

void UIManager::ContinueToLevelSelection() {
    Engine& e = engine();
    playSound(_clickSound);
    show(_AreYouSureMenuPanel, false);
    ShowLoadingScreen();
    e.time().setTimeScale(1);
    // Must be stored before the scene load below, as the number is meant for the menu.
    if (_pdM) _pdM->_goToLevelSelection = ReturnTargetForThisLevel();
    e.LoadScene(kMainMenuScene);
}

void UIManager::ContinueToTrening() {
    Engine& e = engine();
    playSound(_clickSound);
    ShowLoadingScreen();
    e.time().setTimeScale(1);
    if (_lm && _pdM) {
        // The 0 stands for a level with none of the training flags; otherwise the first flag that
        // is set decides.
        _pdM->_goToLevelSelection = 0;
        if (_lm->_thisIsTraining) _pdM->_goToLevelSelection = 100;
        else if (_lm->_thisIsPalletsTraining) _pdM->_goToLevelSelection = 101;
        else if (_lm->_thisIsChallengesTrainingFork || _lm->_thisIsChallengesTrainingTime ||
                 _lm->_thisIsChallengesTrainingCrashes)
            _pdM->_goToLevelSelection = 102;
    }
    e.LoadScene(kMainMenuScene);
}

void UIManager::ContinueButtonOnSummary() {
    playSound(_clickSound);
    if (isTutorialScene() || isTrainingLevel()) {
        ContinueToTrening();
        return;
    }
    // A failed level skips the paging and leaves at once.
    if (!_levelFailed && !_survivalFailed) {
        // The rodeo summary's continue joins with the rodeo mode.
        if (isRodeoLevel()) return;
        // The first press slides to the second page and a press once it has arrived leaves. A
        // press during the slide only starts the slide again, as the position does not match yet.
        if (_summaries.widgets().summaryMovable && !onSecondPage(_summaries.widgets().summaryMovable)) {
            slide(*_summaries.widgets().summaryMovable, {kSecondPageX, 67, 0});
            return;
        }
    }
    ContinueToLevelSelection();
}

void UIManager::GoBackOnSummary() {
    // onSecondPage is false for a null object, so the dereference is reached only with a real one.
    if (onSecondPage(_summaries.widgets().summaryMovable)) slide(*_summaries.widgets().summaryMovable, {0, 67, 0});
    else if (onSecondPage(summaryRodeoMovable)) slide(*summaryRodeoMovable, {0, 67, 0});
}

}  // namespace trovanix
