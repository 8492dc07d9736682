// Pause and resume, the confirmation panels, restarting the level, paging through the summary
// and returning to the menu with the screen to open there; the pause panel's steering icons.

#include "session/LevelFlow.h"

#include <cmath>

#include "core/AppStart.h"
#include "core/LevelIds.h"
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

// Local x of the summary panel with its second page in view; the first page sits at x 0. The page
// check and the forward slide share this value, so a slide ends exactly where onSecondPage looks.
constexpr float kSecondPageX = -2500;

void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
bool shown(const GameObject* o) { return o && o->activeInHierarchy(); }

// The half-unit tolerance absorbs float error at the end of a slide: x -2499.7 counts as the
// second page, x -2400 in mid-slide does not. A null panel is never on the second page, so callers
// may dereference the panel after a true result.
bool onSecondPage(const GameObject* movable) {
    return movable && std::fabs(movable->transform().localPosition().x - kSecondPageX) < 0.5f;
}

void slide(GameObject& o, Vector3 to) { TweenPosition::Begin(o, 0.3f, to).ease = TweenEase::EaseOut; }

}  // namespace

// Writes the profile only when a setting has changed since the last save. PauseSettings raises the
// flag on each change and the pause and confirmation steps call this, so several toggles in one
// pause cost one write.
void LevelFlow::saveDirtySettings() {
    if (!ui_.controls().settingsDirty()) return;
    if (ui_.profile()) ui_.profile()->SaveUserData();
    ui_.controls().setSettingsDirty(false);
}

// ---- Pause -----------------------------------------------------------------------------------

void LevelFlow::TogglePauseWidget() {
    playSound(w_._clickSound);
    Engine& e = engine();
    // The flag, not the widget's active state, decides the direction, so both branches must keep
    // the two in step.
    if (pauseWidgetVisible) {
        pauseWidgetVisible = false;
        show(w_.pauseWidget, false);
        ui_.controls().holdGamepadPolling();
        e.time().setTimeScale(1);
        if (ui_.controls().controlledForklift()) ui_.controls().controlledForklift()->ResumeAudioSources();
    } else {
        // Set before the grid is laid out again, so that Reposition works with the button's new
        // state.
        show(w_._steeringButtonOnPause, setting(settings::kControlScheme) == settings::kSchemeGamepad);
        if (w_._pauseButtonsGrid) w_._pauseButtonsGrid->Reposition();
        ui_.banners().hideCurrent();
        // The panel's figures and icons are refreshed while it is still hidden, so it opens with
        // the current settings.
        ui_.challenges().UpdatePauseSummary();
        ui_.pauseSettings().UpdateSoundAndMusicVolumeButtons();
        ui_.pauseSettings().UpdateGraphicsButtons();
        UpdateSteeringButtons();
        pauseWidgetVisible = true;
        show(w_.pauseWidget, true);
        if (ui_.controls().controlledForklift()) ui_.controls().controlledForklift()->PauseAudioSources();
        ui_.controls().holdGamepadPolling();
        // Game time stops here. Every way out of the pause that leads to a scene load has to set
        // the scale back to 1 itself, as RestartLevel and the two Continue methods do.
        e.time().setTimeScale(0);
    }
    // Runs in both directions; on closing it stores what the player changed while the panel was
    // open.
    saveDirtySettings();
}

// Each handled scheme sets all three icons, so nothing is left over from the scheme before. The
// gamepad scheme, like any other value, reaches the default and leaves the icons as they were;
// sensitivity is handled separately, with 0 for normal and 1 for high.
void LevelFlow::UpdateSteeringButtons() {
    switch (setting(settings::kControlScheme)) {
        case settings::kSchemeWheel:
            show(w_._ControlsWheelIcon, true);
            show(w_._ControlsButtonsIcon, false);
            show(w_._ControlsSliderIcon, false);
            break;
        case settings::kSchemeButtons:
            show(w_._ControlsButtonsIcon, true);
            show(w_._ControlsWheelIcon, false);
            show(w_._ControlsSliderIcon, false);
            break;
        default: break;
    }
    switch (setting(settings::kSteeringSensitivity)) {
        case 0:
            show(w_._ControlsNormalSensitivityIcon, true);
            show(w_._ControlsHiSensitivityIcon, false);
            break;
        case 1:
            show(w_._ControlsHiSensitivityIcon, true);
            show(w_._ControlsNormalSensitivityIcon, false);
            break;
        default: break;
    }
}

// ---- Confirmations ---------------------------------------------------------------------------

void LevelFlow::AreYouSureMainMenu() {
    // The question takes the pause panel's place and NotSure swaps them back. The time scale is
    // not touched, so a paused game stays paused behind the question.
    show(w_._AreYouSureMenuPanel, true);
    show(w_._pausePanel, false);
    saveDirtySettings();
}

void LevelFlow::AreYouSureRestart() {
    // With the summary already displayed the level is over, so it restarts without asking.
    if (_summaryDisplayed) {
        RestartLevel();
        return;
    }
    show(w_._AreYouSureRestartPanel, true);
    show(w_._pausePanel, false);
    saveDirtySettings();
}

// Goes by the summary screen's visibility, while AreYouSureRestart goes by _summaryDisplayed.
// Either one being true is enough to restart without the question.
void LevelFlow::AdBeforeRestart() {
    if (shown(w_._levelSummaryScreen)) RestartLevel();
    else AreYouSureRestart();
}

// Closes both questions, whichever was open. The pause panel comes back only without a summary, or
// it would appear together with it.
void LevelFlow::NotSure() {
    show(w_._AreYouSureMenuPanel, false);
    show(w_._AreYouSureRestartPanel, false);
    if (!_summaryDisplayed) show(w_._pausePanel, true);
}

// ---- Restart ---------------------------------------------------------------------------------

void LevelFlow::RestartLevel() {
    Engine& e = engine();
    _nutcrackersCracked = 0;
    show(_rootStart, true);
    playSound(w_._clickSound);
    show(w_._AreYouSureRestartPanel, false);
    timer = 0;
    _timerSeconds = 0;
    // A restart from the pause arrives with the scale at 0; it goes back to 1 before the scene is
    // loaded again.
    e.time().setTimeScale(1);
    ui_.summaries().clearLevelCash();
    _totalCrashesCount = 0;
    if (w_._CrashesUICountLabel) w_._CrashesUICountLabel->SetText("0");
    HideLevelSummaryScreen();
    // Lets go of all six driving inputs, so that a control held down at this moment does not stay
    // pressed.
    ui_.controls().ReleaseForward();
    ui_.controls().ReleaseBrake();
    ui_.controls().ReleaseDown();
    ui_.controls().ReleaseLeft();
    ui_.controls().ReleaseRight();
    ui_.controls().ReleaseUp();
    ui_.challenges().clearLetters();
    Color notCollected = w_._lettersNotCollectedColor;
    // Works on a copy: the letters fade to a quarter opacity and the configured colour keeps its
    // own alpha.
    notCollected.a = 0.25f;
    for (Label* letter : {w_._F, w_._O, w_._R, w_._K})
        if (letter) letter->color = notCollected;
    // Loading by the active scene's name lets the same code restart any level.
    e.LoadScene(e.activeSceneName(), LoadSceneMode::Single);
}

// ---- Summary pages and leaving ---------------------------------------------------------------

void LevelFlow::ShowLoadingScreen() {
    show(w_._levelSummaryScreen, false);
    show(w_._levelSummaryScreenRodeo, false);
    show(w_._loadingScreen, true);
}

// Maps a level to the number of the menu screen to open. The order of the checks matters: the mode
// flags come before the id ranges, so a survival level with id 15 gives 300, not 2. An id that no
// check matches gives 0.
int LevelFlow::ReturnTarget(int levelId, bool sandboxOrRandom, bool survival) {
    // The daily delivery's tile sits on the modes' second page beside the sandbox: back there, so
    // that the menu credits its rewards (the home screen credits none).
    if (sandboxOrRandom || levelId == kDailyLevelId) return 200;
    if (survival) return 300;
    // Groups of ten by integer division: ids 1 to 10 give 1, id 11 gives 10 / 10 + 1 = 2, and id
    // 80 gives 79 / 10 + 1 = 8.
    if (levelId >= 1 && levelId <= 80) return (levelId - 1) / 10 + 1;
    if (SpecialSetOfLevelId(levelId)) return 103;
    if (levelId >= 172 && levelId <= 182) return 199;
    return 0;
}

// Without a profile the id counts as 0, which lies outside the numbered ranges, so the mode flags
// can still pick the target.
int LevelFlow::ReturnTargetForThisLevel() const {
    return ReturnTarget(ui_.profile() ? ui_.profile()->LevelId() : 0, isSandboxLevel() || isRandomLevel(),
                        isSurvivalLevel());
}

void LevelFlow::ContinueToLevelSelection() {
    Engine& e = engine();
    playSound(w_._clickSound);
    show(w_._AreYouSureMenuPanel, false);
    ShowLoadingScreen();
    e.time().setTimeScale(1);
    // The menu takes the screen to open from this profile field, so it has to be written before
    // the menu scene is loaded.
    if (ui_.profile()) ui_.profile()->_goToLevelSelection = ReturnTargetForThisLevel();
    e.LoadScene(kMainMenuScene);
}

void LevelFlow::ContinueToTrening() {
    Engine& e = engine();
    playSound(w_._clickSound);
    ShowLoadingScreen();
    e.time().setTimeScale(1);
    // The target starts at 0 and the first matching training flag replaces it; the three challenge
    // trainings share 102. Without a level manager the field keeps its earlier value.
    if (_lm && ui_.profile()) {
        ui_.profile()->_goToLevelSelection = 0;
        if (_lm->_thisIsTraining) ui_.profile()->_goToLevelSelection = 100;
        else if (_lm->_thisIsPalletsTraining) ui_.profile()->_goToLevelSelection = 101;
        else if (_lm->_thisIsChallengesTrainingFork || _lm->_thisIsChallengesTrainingTime ||
                 _lm->_thisIsChallengesTrainingCrashes)
            ui_.profile()->_goToLevelSelection = 102;
    }
    e.LoadScene(kMainMenuScene);
}

// Tutorial and training levels leave through ContinueToTrening, and a failed level goes straight
// to the level selection. After a success the first press slides to the rewards page and the next
// one, with the panel at x -2500, leaves.
void LevelFlow::ContinueButtonOnSummary() {
    playSound(w_._clickSound);
    if (isTutorialScene() || isTrainingLevel()) {
        ContinueToTrening();
        return;
    }
    if (!_levelFailed && !_survivalFailed) {
        // The rodeo summary's continue joins with the rodeo mode.
        if (isRodeoLevel()) return;
        // Only the ordinary summary has a rewards page; the survival summary's continue leaves at
        // once (paging the hidden ordinary panel would never get there: its tween does not play).
        GameObject* pages = ui_.summaries().widgets().summaryMovable;
        if (shown(pages) && !onSecondPage(pages)) {
            slide(*pages, {kSecondPageX, 67, 0});
            return;
        }
    }
    ContinueToLevelSelection();
}

// Looks at the ordinary panel first, then at the rodeo one. With neither on its second page, or in
// the middle of a slide, the press does nothing.
void LevelFlow::GoBackOnSummary() {
    if (onSecondPage(ui_.summaries().widgets().summaryMovable))
        slide(*ui_.summaries().widgets().summaryMovable, {0, 67, 0});
    else if (onSecondPage(w_.summaryRodeoMovable)) slide(*w_.summaryRodeoMovable, {0, 67, 0});
}

}  // namespace trovanix
