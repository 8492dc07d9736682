// Scene fields and widget handlers of the level flow.

#include "session/LevelFlow.h"

#include "level/Tutorial.h"
#include "platform/ui/Widget.h"
#include "services/WatchRewardedAdButton.h"

namespace trovanix {

// Publishes the level flow to the scene by name: one table ties strings to the members of Widgets,
// the other ties strings to methods that scene widgets can call. LevelFlow::describeFields pulls
// the first table in as a part through `w_`, so the scene wiring stays apart from the running
// state. Each string repeats the spelling of its member, and the string is the name the scene is
// wired under. A member can therefore be renamed if its string is kept, while a changed string
// also needs the scene changed. A new widget or handler needs an entry here besides its
// declaration.
void LevelFlow::Widgets::describeFields(FieldTable<Widgets>& fields) {
    fields.add("TimerLabel", &Widgets::TimerLabel);
    fields.add("_palletsDeliveryStatusLabel", &Widgets::_palletsDeliveryStatusLabel);
    fields.add("_CrashesUICountLabel", &Widgets::_CrashesUICountLabel);
    fields.add("_timer", &Widgets::_timer);
    fields.add("_uiPallets", &Widgets::_uiPallets);
    fields.add("_uiFork", &Widgets::_uiFork);
    fields.add("_uiCrashes", &Widgets::_uiCrashes);
    fields.add("_boxesCounter", &Widgets::_boxesCounter);
    fields.add("_forkCounter", &Widgets::_forkCounter);
    fields.add("_crahsesCounter", &Widgets::_crahsesCounter);
    fields.add("_pauseButton", &Widgets::_pauseButton);
    fields.add("_F", &Widgets::_F);
    fields.add("_O", &Widgets::_O);
    fields.add("_R", &Widgets::_R);
    fields.add("_K", &Widgets::_K);
    fields.add("_lettersCollectedLabel", &Widgets::_lettersCollectedLabel);
    fields.add("_mirror", &Widgets::_mirror);
    fields.add("_controlsGrid", &Widgets::_controlsGrid);
    // One name stands for a whole list here: the member is a vector, while its neighbours are
    // single pointers. It is empty until it is filled.
    fields.add("_winterObjectsToEnable", &Widgets::_winterObjectsToEnable);
    fields.add("_crashPenaltyObject", &Widgets::_crashPenaltyObject);
    // This entry and the next may stay unwired as far as FailRodeoMode is concerned: it tests both
    // pointers for null before it switches the objects.
    fields.add("CollisitonFXObject", &Widgets::CollisitonFXObject);
    fields.add("_rodeoFailMessage", &Widgets::_rodeoFailMessage);
    fields.add("levelStartPopup", &Widgets::levelStartPopup);
    fields.add("_talkingManager", &Widgets::_talkingManager);
    fields.add("_talkingManagerDialogueWindow", &Widgets::_talkingManagerDialogueWindow);
    fields.add("levelStartPopupZen", &Widgets::levelStartPopupZen);
    fields.add("levelStartPopupExtreme", &Widgets::levelStartPopupExtreme);
    fields.add("levelStartPopupSandbox", &Widgets::levelStartPopupSandbox);
    fields.add("levelStartPopupRandom", &Widgets::levelStartPopupRandom);
    fields.add("levelStartPopupSurvival", &Widgets::levelStartPopupSurvival);
    fields.add("levelStartPopupRodeo", &Widgets::levelStartPopupRodeo);
    fields.add("levelStartPopupTrainingDriving", &Widgets::levelStartPopupTrainingDriving);
    fields.add("levelStartPopupTrainingPallets", &Widgets::levelStartPopupTrainingPallets);
    fields.add("levelStartPopupTrainingFork", &Widgets::levelStartPopupTrainingFork);
    fields.add("levelStartPopupTrainingTime", &Widgets::levelStartPopupTrainingTime);
    fields.add("levelStartPopupTrainingTimeLabel", &Widgets::levelStartPopupTrainingTimeLabel);
    fields.add("levelStartPopupTrainingCrashes", &Widgets::levelStartPopupTrainingCrashes);
    // The difficulty caption exists twice, once on levelStartPopup and once on
    // levelStartPopupExtreme, so each popup needs its own label wired.
    fields.add("_levelStartDifficultyLabel", &Widgets::_levelStartDifficultyLabel);
    fields.add("_levelStartDifficultyLabelExtreme", &Widgets::_levelStartDifficultyLabelExtreme);
    fields.add("pauseWidget", &Widgets::pauseWidget);
    fields.add("_pausePanel", &Widgets::_pausePanel);
    fields.add("_AreYouSureMenuPanel", &Widgets::_AreYouSureMenuPanel);
    fields.add("_AreYouSureRestartPanel", &Widgets::_AreYouSureRestartPanel);
    fields.add("_loadingScreen", &Widgets::_loadingScreen);
    fields.add("_steeringButtonOnPause", &Widgets::_steeringButtonOnPause);
    fields.add("_pauseButtonsGrid", &Widgets::_pauseButtonsGrid);
    // This one screen serves the ordinary, Extreme and Zen summaries; the entries after it give
    // the other kinds of level and the failure their own screens.
    fields.add("_levelSummaryScreen", &Widgets::_levelSummaryScreen);
    fields.add("_levelSummaryScreenRodeo", &Widgets::_levelSummaryScreenRodeo);
    fields.add("_levelSummaryScreenSurvival", &Widgets::_levelSummaryScreenSurvival);
    fields.add("_levelSummaryScreenTraining", &Widgets::_levelSummaryScreenTraining);
    fields.add("_levelSummaryScreenTutorial", &Widgets::_levelSummaryScreenTutorial);
    fields.add("_levelFailedScreen", &Widgets::_levelFailedScreen);
    fields.add("summaryRodeoMovable", &Widgets::summaryRodeoMovable);
    fields.add("_summaryFinalPointsProgressBarRodeo", &Widgets::_summaryFinalPointsProgressBarRodeo);
    fields.add("_summaryFinalPointsProgressBarSurvival", &Widgets::_summaryFinalPointsProgressBarSurvival);
    fields.add("_clearCrashesButton", &Widgets::_clearCrashesButton);
    fields.add("_clearCrashesButtonSurvival", &Widgets::_clearCrashesButtonSurvival);
    // The advert entries point to WatchRewardedAdButton, while the two clear-crashes buttons above
    // are plain GameObject pointers, so the two pairs are not interchangeable when wiring.
    fields.add("_clearCrashesAdButton", &Widgets::_clearCrashesAdButton);
    fields.add("_clearCrashesAdButtonSurvival", &Widgets::_clearCrashesAdButtonSurvival);
    fields.add("_trainingTaskLabel", &Widgets::_trainingTaskLabel);
    fields.add("_trainingExperienceLabel", &Widgets::_trainingExperienceLabel);
    fields.add("_trainingFailedMark", &Widgets::_trainingFailedMark);
    fields.add("_trainingCompletedMark", &Widgets::_trainingCompletedMark);
    // Colours are held by value and have defaults in Widgets, for example `_hardColor` at {1,
    // 0.55, 0, 1}. Unlike the pointers, which start as null, they have a usable value before
    // anything is wired.
    fields.add("_baseIconColor", &Widgets::_baseIconColor);
    fields.add("_blinkRedIconColor", &Widgets::_blinkRedIconColor);
    fields.add("_blinkGreenIconColor", &Widgets::_blinkGreenIconColor);
    fields.add("_lettersNotCollectedColor", &Widgets::_lettersNotCollectedColor);
    fields.add("_lettersCollectedColor", &Widgets::_lettersCollectedColor);
    fields.add("_specialLettersCollectedColor", &Widgets::_specialLettersCollectedColor);
    fields.add("_challengesCompletedColor", &Widgets::_challengesCompletedColor);
    fields.add("_normalColor", &Widgets::_normalColor);
    fields.add("_hardColor", &Widgets::_hardColor);
    fields.add("_easyColor", &Widgets::_easyColor);
    fields.add("_zencolor", &Widgets::_zencolor);
    fields.add("_extremeColor", &Widgets::_extremeColor);
    fields.add("_clickSound", &Widgets::_clickSound);
    fields.add("_challengeSound", &Widgets::_challengeSound);
    fields.add("_collisionSound", &Widgets::_collisionSound);
    fields.add("_summarySound", &Widgets::_summarySound);
    // The clips above are values, but the two audio sources are pointers to objects owned
    // elsewhere: one for the background music, one on the controller itself.
    fields.add("BgMusicPlayer", &Widgets::BgMusicPlayer);
    fields.add("_audioSource", &Widgets::_audioSource);
    fields.add("_ControlsButtonsIcon", &Widgets::_ControlsButtonsIcon);
    fields.add("_ControlsWheelIcon", &Widgets::_ControlsWheelIcon);
    fields.add("_ControlsSliderIcon", &Widgets::_ControlsSliderIcon);
    fields.add("_ControlsNormalSensitivityIcon", &Widgets::_ControlsNormalSensitivityIcon);
    fields.add("_ControlsHiSensitivityIcon", &Widgets::_ControlsHiSensitivityIcon);
}

// Only the part `w_` is described. The timer, the counts and the flags are left out, so they start
// from the initialisers in the class and are not set through this table.
void LevelFlow::describeFields(FieldTable<LevelFlow>& fields) { includePartFields(fields, &LevelFlow::w_); }

// The table accepts methods of different shapes: ShowPopup takes an int id, HidePopup takes the
// sending GameObject, and the rest take nothing. A changed signature therefore changes what the
// calling widget has to supply. Methods without an entry, such as FailRodeoMode, cannot be reached
// by name through this table.
void LevelFlow::describeHandlers(PartHandlerTable<LevelFlow>& handlers) {
    // Calls ShowPopup(0), which lets a widget that passes no argument open the popup with id 0.
    handlers.add("ShowStartPopup", &LevelFlow::ShowStartPopup);
    handlers.add("HidePopup", &LevelFlow::HidePopup);
    handlers.add("DisableStartPanel", &LevelFlow::DisableStartPanel);
    handlers.add("EnableFirstPopup", &LevelFlow::EnableFirstPopup);
    handlers.add("ShowPopup", &LevelFlow::ShowPopup);
    handlers.add("TweenTalkingManagerIn", &LevelFlow::TweenTalkingManagerIn);
    handlers.add("TweenTalkingManagerOut", &LevelFlow::TweenTalkingManagerOut);
    handlers.add("ShowDialogueWindow", &LevelFlow::ShowDialogueWindow);
    handlers.add("DisableTalkingManager", &LevelFlow::DisableTalkingManager);
    handlers.add("ClearCrashesOnSummary", &LevelFlow::ClearCrashesOnSummary);
    handlers.add("ClearCrashesAfterTimeout", &LevelFlow::ClearCrashesAfterTimeout);
    handlers.add("DeletePreferences", &LevelFlow::DeletePreferences);
    // FailRodeoMode and FinishBowlingMode2 use the same string for their timed calls, but they
    // pass their own lambda to Invoke. This entry serves widgets only, and those delayed calls do
    // not depend on it.
    handlers.add("AdBeforeSummary", &LevelFlow::AdBeforeSummary);
    handlers.add("TogglePauseWidget", &LevelFlow::TogglePauseWidget);
    handlers.add("AreYouSureMainMenu", &LevelFlow::AreYouSureMainMenu);
    handlers.add("AreYouSureRestart", &LevelFlow::AreYouSureRestart);
    handlers.add("AdBeforeRestart", &LevelFlow::AdBeforeRestart);
    handlers.add("NotSure", &LevelFlow::NotSure);
    handlers.add("RestartLevel", &LevelFlow::RestartLevel);
    handlers.add("HideLevelSummaryScreen", &LevelFlow::HideLevelSummaryScreen);
    handlers.add("ContinueToLevelSelection", &LevelFlow::ContinueToLevelSelection);
    handlers.add("ContinueToTrening", &LevelFlow::ContinueToTrening);
    handlers.add("ContinueButtonOnSummary", &LevelFlow::ContinueButtonOnSummary);
    handlers.add("GoBackOnSummary", &LevelFlow::GoBackOnSummary);
    handlers.add("ShowLoadingScreen", &LevelFlow::ShowLoadingScreen);
    // This method and ToggleForksCamera also override DrivingControlsHost, so the driving controls
    // and the scene widgets run the same code. A change made for one caller affects the other.
    handlers.add("ToggleCamerasWidget", &LevelFlow::ToggleCamerasWidget);
    handlers.add("ToggleForksCamera", &LevelFlow::ToggleForksCamera);
    handlers.add("EnableForksCamera", &LevelFlow::EnableForksCamera);
    handlers.add("DisableForksCamera", &LevelFlow::DisableForksCamera);
    handlers.add("UpdateSteeringButtons", &LevelFlow::UpdateSteeringButtons);
}

}  // namespace trovanix
