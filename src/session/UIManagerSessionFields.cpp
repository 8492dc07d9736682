// Scene fields and widget handlers of the session section of UIManager.

#include "session/UIManager.h"

#include "platform/ui/Widget.h"
#include "services/WatchRewardedAdButton.h"

namespace trovanix {

// Fills two lookup tables that pair a text name with a member of UIManager: describeSessionFields
// for data members, describeSessionHandlers for methods. Both take the table by reference, append
// to it and leave every UIManager object untouched, since a pointer to member names a slot in the
// class rather than a value in one object. Reading or setting a field, or calling a handler,
// therefore needs an instance supplied later by the table's user. Neither method reads what the
// other adds, so nothing here makes one depend on the other having run.
void UIManager::describeSessionFields(FieldTable<UIManager>& fields) {
    // The key is plain text that the compiler can't check, while the member pointer must name a
    // real member. Renaming a member breaks the build here until the pointer is updated, but the
    // string keeps its old spelling without a warning, so treat the two as separate decisions.
    fields.add("TimerLabel", &UIManager::TimerLabel);
    fields.add("_palletsDeliveryStatusLabel", &UIManager::_palletsDeliveryStatusLabel);
    fields.add("_CrashesUICountLabel", &UIManager::_CrashesUICountLabel);
    fields.add("_timer", &UIManager::_timer);
    fields.add("_uiPallets", &UIManager::_uiPallets);
    fields.add("_uiFork", &UIManager::_uiFork);
    fields.add("_uiCrashes", &UIManager::_uiCrashes);
    fields.add("_boxesCounter", &UIManager::_boxesCounter);
    fields.add("_forkCounter", &UIManager::_forkCounter);
    // This key repeats the member's own unusual spelling. Respelling the string changes the name
    // the entry is filed under, even though the code still compiles, so code or data that asks for
    // the old key would no longer match it.
    fields.add("_crahsesCounter", &UIManager::_crahsesCounter);
    fields.add("_pauseButton", &UIManager::_pauseButton);
    fields.add("_F", &UIManager::_F);
    fields.add("_O", &UIManager::_O);
    fields.add("_R", &UIManager::_R);
    fields.add("_K", &UIManager::_K);
    fields.add("_lettersCollectedLabel", &UIManager::_lettersCollectedLabel);
    fields.add("_mirror", &UIManager::_mirror);
    fields.add("_controlsGrid", &UIManager::_controlsGrid);
    fields.add("_winterObjectsToEnable", &UIManager::_winterObjectsToEnable);
    fields.add("_crashPenaltyObject", &UIManager::_crashPenaltyObject);
    fields.add("CollisitonFXObject", &UIManager::CollisitonFXObject);
    fields.add("_rodeoFailMessage", &UIManager::_rodeoFailMessage);
    // The start popup keys differ only in their endings. Pairing a key with a neighbouring member
    // of the same type compiles without complaint, so when adding or copying a line, check that
    // the string and the pointer end alike.
    fields.add("levelStartPopup", &UIManager::levelStartPopup);
    fields.add("levelStartPopupZen", &UIManager::levelStartPopupZen);
    fields.add("levelStartPopupExtreme", &UIManager::levelStartPopupExtreme);
    fields.add("levelStartPopupSandbox", &UIManager::levelStartPopupSandbox);
    fields.add("levelStartPopupRandom", &UIManager::levelStartPopupRandom);
    fields.add("levelStartPopupSurvival", &UIManager::levelStartPopupSurvival);
    fields.add("levelStartPopupRodeo", &UIManager::levelStartPopupRodeo);
    fields.add("levelStartPopupTrainingDriving", &UIManager::levelStartPopupTrainingDriving);
    fields.add("levelStartPopupTrainingPallets", &UIManager::levelStartPopupTrainingPallets);
    fields.add("levelStartPopupTrainingFork", &UIManager::levelStartPopupTrainingFork);
    fields.add("levelStartPopupTrainingTime", &UIManager::levelStartPopupTrainingTime);
    fields.add("levelStartPopupTrainingTimeLabel", &UIManager::levelStartPopupTrainingTimeLabel);
    fields.add("levelStartPopupTrainingCrashes", &UIManager::levelStartPopupTrainingCrashes);
    fields.add("_levelStartDifficultyLabel", &UIManager::_levelStartDifficultyLabel);
    fields.add("_levelStartDifficultyLabelExtreme", &UIManager::_levelStartDifficultyLabelExtreme);
    fields.add("pauseWidget", &UIManager::pauseWidget);
    fields.add("_pausePanel", &UIManager::_pausePanel);
    fields.add("_AreYouSureMenuPanel", &UIManager::_AreYouSureMenuPanel);
    fields.add("_AreYouSureRestartPanel", &UIManager::_AreYouSureRestartPanel);
    fields.add("_loadingScreen", &UIManager::_loadingScreen);
    fields.add("_steeringButtonOnPause", &UIManager::_steeringButtonOnPause);
    fields.add("_pauseButtonsGrid", &UIManager::_pauseButtonsGrid);
    // These screens are separate members from _summaryOrdinaryPage, _summaryExtremePage and
    // _summaryZenPage, which describeScoringFields registers. The three UpdatingSummaryScreen
    // routines switch those pages and don't touch the screens listed here.
    fields.add("_levelSummaryScreen", &UIManager::_levelSummaryScreen);
    fields.add("_levelSummaryScreenRodeo", &UIManager::_levelSummaryScreenRodeo);
    fields.add("_levelSummaryScreenSurvival", &UIManager::_levelSummaryScreenSurvival);
    fields.add("_levelSummaryScreenTraining", &UIManager::_levelSummaryScreenTraining);
    fields.add("_levelSummaryScreenTutorial", &UIManager::_levelSummaryScreenTutorial);
    fields.add("_levelFailedScreen", &UIManager::_levelFailedScreen);
    fields.add("summaryRodeoMovable", &UIManager::summaryRodeoMovable);
    // The Rodeo and Survival bars have members of their own. UpdateSummaryBeforeShowing resets
    // _summaryFinalPointsProgressBar and leaves these two as they are.
    fields.add("_summaryFinalPointsProgressBarRodeo", &UIManager::_summaryFinalPointsProgressBarRodeo);
    fields.add("_summaryFinalPointsProgressBarSurvival", &UIManager::_summaryFinalPointsProgressBarSurvival);
    fields.add("_clearCrashesButton", &UIManager::_clearCrashesButton);
    fields.add("_clearCrashesButtonSurvival", &UIManager::_clearCrashesButtonSurvival);
    fields.add("_clearCrashesAdButton", &UIManager::_clearCrashesAdButton);
    fields.add("_clearCrashesAdButtonSurvival", &UIManager::_clearCrashesAdButtonSurvival);
    fields.add("_trainingTaskLabel", &UIManager::_trainingTaskLabel);
    fields.add("_trainingExperienceLabel", &UIManager::_trainingExperienceLabel);
    fields.add("_trainingFailedMark", &UIManager::_trainingFailedMark);
    fields.add("_trainingCompletedMark", &UIManager::_trainingCompletedMark);
    fields.add("_baseIconColor", &UIManager::_baseIconColor);
    fields.add("_blinkRedIconColor", &UIManager::_blinkRedIconColor);
    fields.add("_blinkGreenIconColor", &UIManager::_blinkGreenIconColor);
    fields.add("_lettersNotCollectedColor", &UIManager::_lettersNotCollectedColor);
    fields.add("_lettersCollectedColor", &UIManager::_lettersCollectedColor);
    fields.add("_specialLettersCollectedColor", &UIManager::_specialLettersCollectedColor);
    fields.add("_challengesCompletedColor", &UIManager::_challengesCompletedColor);
    fields.add("_normalColor", &UIManager::_normalColor);
    fields.add("_hardColor", &UIManager::_hardColor);
    fields.add("_easyColor", &UIManager::_easyColor);
    fields.add("_zencolor", &UIManager::_zencolor);
    fields.add("_extremeColor", &UIManager::_extremeColor);
    // SkipSummary plays this sound too, so a change to the entry also reaches the summary's skip
    // button.
    fields.add("_clickSound", &UIManager::_clickSound);
    fields.add("_challengeSound", &UIManager::_challengeSound);
    fields.add("_collisionSound", &UIManager::_collisionSound);
    fields.add("_summarySound", &UIManager::_summarySound);
    fields.add("BgMusicPlayer", &UIManager::BgMusicPlayer);
    fields.add("_audioSource", &UIManager::_audioSource);
    fields.add("_ControlsButtonsIcon", &UIManager::_ControlsButtonsIcon);
    fields.add("_ControlsWheelIcon", &UIManager::_ControlsWheelIcon);
    fields.add("_ControlsSliderIcon", &UIManager::_ControlsSliderIcon);
    fields.add("_ControlsNormalSensitivityIcon", &UIManager::_ControlsNormalSensitivityIcon);
    fields.add("_ControlsHiSensitivityIcon", &UIManager::_ControlsHiSensitivityIcon);
}

// Registers methods by name. Writing the address of a method doesn't call it, so no popup, restart
// or deletion happens while the table is being filled. If one of these methods gains an overload,
// its bare address is accepted only where the parameter type of add selects a single version.
void UIManager::describeSessionHandlers(HandlerTable<UIManager>& handlers) {
    handlers.add("ShowStartPopup", &UIManager::ShowStartPopup);
    handlers.add("HidePopup", &UIManager::HidePopup);
    handlers.add("DisableStartPanel", &UIManager::DisableStartPanel);
    handlers.add("EnableFirstPopup", &UIManager::EnableFirstPopup);
    handlers.add("ShowPopup", &UIManager::ShowPopup);
    handlers.add("ClearCrashesOnSummary", &UIManager::ClearCrashesOnSummary);
    handlers.add("ClearCrashesAfterTimeout", &UIManager::ClearCrashesAfterTimeout);
    handlers.add("DeletePreferences", &UIManager::DeletePreferences);
    handlers.add("AdBeforeSummary", &UIManager::AdBeforeSummary);
    handlers.add("TogglePauseWidget", &UIManager::TogglePauseWidget);
    handlers.add("AreYouSureMainMenu", &UIManager::AreYouSureMainMenu);
    handlers.add("AreYouSureRestart", &UIManager::AreYouSureRestart);
    handlers.add("AdBeforeRestart", &UIManager::AdBeforeRestart);
    handlers.add("NotSure", &UIManager::NotSure);
    handlers.add("RestartLevel", &UIManager::RestartLevel);
    handlers.add("HideLevelSummaryScreen", &UIManager::HideLevelSummaryScreen);
    handlers.add("ContinueToLevelSelection", &UIManager::ContinueToLevelSelection);
    // As with the fields, the string must be kept in step with the method by hand. The spelling
    // here matches the method's name exactly, and changing only one of the two leaves a key that
    // no longer mirrors it.
    handlers.add("ContinueToTrening", &UIManager::ContinueToTrening);
    handlers.add("ContinueButtonOnSummary", &UIManager::ContinueButtonOnSummary);
    handlers.add("GoBackOnSummary", &UIManager::GoBackOnSummary);
    handlers.add("ShowLoadingScreen", &UIManager::ShowLoadingScreen);
    handlers.add("ToggleCamerasWidget", &UIManager::ToggleCamerasWidget);
    handlers.add("ToggleForksCamera", &UIManager::ToggleForksCamera);
    handlers.add("EnableForksCamera", &UIManager::EnableForksCamera);
    handlers.add("DisableForksCamera", &UIManager::DisableForksCamera);
    // SkipSummary and UpdatePauseSummary are not in this list because describeScoringHandlers adds
    // them.
    handlers.add("UpdateSteeringButtons", &UIManager::UpdateSteeringButtons);
}

}  // namespace trovanix
