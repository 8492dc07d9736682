#pragma once
// The level flow: a part of the in-level controller. The start of the level and its start popups,
// the head-up display, the timer from the first touch of a driving control, the delivered and crash
// counts, the Extreme failure, the end of the level and which summary screen it leads to, pause,
// restart and the way back to the menu, and the forks camera as far as the session uses it. It is
// what the driving controls ask of the level (DrivingControlsHost). Delays are the owner's timed
// calls by name ("EnableFirstPopup", "DisableStartPanel", "AdBeforeSummary", ...), so pause (time
// scale 0) freezes them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ComponentParts.h"
#include "core/LevelIds.h"
#include "platform/audio/Audio.h"
#include "platform/math/Math.h"
#include "platform/time/Routine.h"
#include "session/Difficulty.h"
#include "vehicle/DrivingControls.h"

namespace trovanix {

class CameraModes;
class GameObject;
class Grid;
class Label;
class LevelManager;
class ManagerTalking;
class ProgressBar;
class SoundManager;
class UIManager;
class WatchRewardedAdButton;

class LevelFlow final : public DrivingControlsHost {
public:
    // Scene objects and configuration of the level flow, wired under these names.
    struct Widgets {
  // Pause panel: the steering choice shown.
        GameObject* _ControlsButtonsIcon = nullptr;
        GameObject* _ControlsWheelIcon = nullptr;
        GameObject* _ControlsSliderIcon = nullptr;
        GameObject* _ControlsNormalSensitivityIcon = nullptr;
        GameObject* _ControlsHiSensitivityIcon = nullptr;
  // Head-up display.
        Label* TimerLabel = nullptr;
        Label* _palletsDeliveryStatusLabel = nullptr;
        Label* _CrashesUICountLabel = nullptr;
        GameObject* _timer = nullptr;
        GameObject* _uiPallets = nullptr;
        GameObject* _uiFork = nullptr;
        GameObject* _uiCrashes = nullptr;
        GameObject* _boxesCounter = nullptr;
        GameObject* _forkCounter = nullptr;
        GameObject* _crahsesCounter = nullptr;
        GameObject* _pauseButton = nullptr;
        Label* _F = nullptr;
        Label* _O = nullptr;
        Label* _R = nullptr;
        Label* _K = nullptr;
        Label* _lettersCollectedLabel = nullptr;  // the summary's letters caption
        GameObject* _mirror = nullptr;  // the rear-view overlay
        Grid* _controlsGrid = nullptr;
        std::vector<GameObject*> _winterObjectsToEnable;
        GameObject* _crashPenaltyObject = nullptr;
        GameObject* CollisitonFXObject = nullptr;
        GameObject* _rodeoFailMessage = nullptr;  // the failure banner
  // Start popups.
        GameObject* levelStartPopup = nullptr;
        GameObject* levelStartPopupZen = nullptr;
        GameObject* levelStartPopupExtreme = nullptr;
        GameObject* levelStartPopupSandbox = nullptr;
        GameObject* levelStartPopupRandom = nullptr;
        GameObject* levelStartPopupSurvival = nullptr;
        GameObject* levelStartPopupRodeo = nullptr;
        GameObject* levelStartPopupTrainingDriving = nullptr;
        GameObject* levelStartPopupTrainingPallets = nullptr;
        GameObject* levelStartPopupTrainingFork = nullptr;
        GameObject* levelStartPopupTrainingTime = nullptr;
        Label* levelStartPopupTrainingTimeLabel = nullptr;
        GameObject* levelStartPopupTrainingCrashes = nullptr;
        Label* _levelStartDifficultyLabel = nullptr;  // on levelStartPopup
        Label* _levelStartDifficultyLabelExtreme = nullptr;  // on levelStartPopupExtreme
  // Pause, confirmations, loading.
        GameObject* pauseWidget = nullptr;
        GameObject* _pausePanel = nullptr;
        GameObject* _AreYouSureMenuPanel = nullptr;
        GameObject* _AreYouSureRestartPanel = nullptr;
        GameObject* _loadingScreen = nullptr;
        GameObject* _steeringButtonOnPause = nullptr;  // shown for the gamepad scheme only
        Grid* _pauseButtonsGrid = nullptr;
  // Summary screens.
        GameObject* _levelSummaryScreen = nullptr;  // ordinary, Extreme and Zen summaries
        GameObject* _levelSummaryScreenRodeo = nullptr;
        GameObject* _levelSummaryScreenSurvival = nullptr;
        GameObject* _levelSummaryScreenTraining = nullptr;
        GameObject* _levelSummaryScreenTutorial = nullptr;
        GameObject* _levelFailedScreen = nullptr;
        GameObject* summaryRodeoMovable = nullptr;
        ProgressBar* _summaryFinalPointsProgressBarRodeo = nullptr;
        ProgressBar* _summaryFinalPointsProgressBarSurvival = nullptr;
        GameObject* _clearCrashesButton = nullptr;
        GameObject* _clearCrashesButtonSurvival = nullptr;
        WatchRewardedAdButton* _clearCrashesAdButton = nullptr;
        WatchRewardedAdButton* _clearCrashesAdButtonSurvival = nullptr;
  // The tutorial's talking manager and its dialogue window (with the button that closes a step).
        ManagerTalking* _talkingManager = nullptr;
        GameObject* _talkingManagerDialogueWindow = nullptr;
        Label* _trainingTaskLabel = nullptr;
        Label* _trainingExperienceLabel = nullptr;
        GameObject* _trainingFailedMark = nullptr;
        GameObject* _trainingCompletedMark = nullptr;
  // Colours.
        Color _baseIconColor = Color::white();
        Color _blinkRedIconColor = Color::red();
        Color _blinkGreenIconColor = Color::green();
        Color _lettersNotCollectedColor{1, 1, 1, 0.25f};
        Color _lettersCollectedColor = Color::white();
        Color _specialLettersCollectedColor{0.85f, 0.1f, 0.1f, 1};
        Color _challengesCompletedColor{0.3f, 0.8f, 0.3f, 1};
        Color _normalColor = Color::white();
        Color _hardColor{1, 0.55f, 0, 1};
        Color _easyColor{0.3f, 0.8f, 0.3f, 1};
        Color _zencolor{0.4f, 0.7f, 1, 1};
        Color _extremeColor{0.9f, 0.1f, 0.1f, 1};
  // Sounds.
        AudioClip _clickSound;
        AudioClip _challengeSound;
        AudioClip _collisionSound;
        AudioClip _summarySound;
        AudioSource* BgMusicPlayer = nullptr;  // background music
        AudioSource* _audioSource = nullptr;  // the controller's own source
        static void describeFields(FieldTable<Widgets>& fields);
    };

    explicit LevelFlow(UIManager& owner) : ui_(owner) {}

    // ---- The owner's callbacks -------------------------------------------------------------
    void Start();
    // The timer starts from the previous frame's touch, so these run before the controls take
    // this frame's; the direction arrow and the summary bar follow them.
    void UpdateBeforeControls();
    void UpdateAfterControls();

    // ---- What the running level shows ----------------------------------------------------------
    const Widgets& widgets() const { return w_; }
    float levelTime() const { return timer; }  // seconds
    float delivered() const { return _totalPalletsDelivered; }
    float toDeliver() const { return _totalPalletsToDeliver; }
    float crashes() const { return _totalCrashesCount; }
    // The difficulty setting the level plays (0 Normal, 1 Hard, 2 Easy, 3 Zen, 4 Extreme).
    std::int32_t difficultySetting() const { return _currentDifficulty; }
    Difficulty difficulty() const { return DifficultyFromSetting(_currentDifficulty); }
    bool atStart() const { return _isAtStart; }            // no driving control touched yet
    bool levelFinished() const { return _levelFinished; }  // the timer does not run
    bool levelFailed() const { return _levelFailed; }
    bool ended() const { return _ended; }
    bool summaryDisplayed() const { return _summaryDisplayed; }
    bool pauseShown() const { return pauseWidgetVisible; }
    bool clearingCrashesAfterAd() const { return _clearCrashesAfterAd; }
    bool winterLook() const { return _thisLevelIsSpecial; }
    bool musicFadingIn() const { return _smoothStart; }
    // Ends the music's fade-in at the start of the level (the volume was set at once).
    void stopMusicFadeIn() { _smoothStart = false; }
    GameObject* arrowTarget() const { return _directionalArrowTarget; }
    GameObject* forksCamera() const;
    LevelManager* levelManager() const { return _lm; }
    int rewardBoxRequests() const { return _boxCollectPanelRequests; }
    // The timer is held (survival between deliveries, the poster panel).
    bool timerHeld() const { return _timepaused; }
    void setTimerHeld(bool held) { _timepaused = held; }
    // Tests and tools set the running figures a summary reads.
    void setLevelTime(float seconds) { timer = seconds; }
    void setCrashes(float crashes) { _totalCrashesCount = crashes; }

    // ---- Level kind ------------------------------------------------------------------------
    bool isTutorialScene() const override;
    LevelKind currentLevelKind() const override;
    bool isTrainingLevel() const;  // scene "t_..."
    bool isRodeoLevel() const;
    bool isSurvivalLevel() const;  // scene "pp_..." or the level manager's flag
    bool isSandboxLevel() const;
    bool isRandomLevel() const;
    bool isWinterLevel() const;

    // ---- Start popups ------------------------------------------------------------------------
    void ShowPopup(int id);
    void EnableFirstPopup();
    void ShowStartPopup() { ShowPopup(0); }
    void HidePopup(GameObject* sender) override;
    void DisableStartPanel() override;
    // The level's objective banner as the start popup closes.
    void ShowLevelObjective() override;

    // ---- The tutorial's steps (LevelFlowTutorial.cpp; the rules are level/Tutorial.h) ---------
    // The step shown now (`_currentTutorialPopup`: the dialogue said, 4 for the steering step).
    int currentTutorialPopup() const { return _currentTutorialPopup; }
    bool tutorialDialogueShown() const;
    void TweenTalkingManagerIn();
    void TweenTalkingManagerOut();
    void ShowDialogueWindow();
    void DisableTalkingManager();

    // ---- Running -----------------------------------------------------------------------------
    void UpdateTimer();
    // "{0:00}:{1:00}" of whole minutes and seconds (75.9 -> "01:15").
    static std::string ConvertFloatToTime(float seconds);
    // Plays an interface sound through the sound manager.
    void playSound(const AudioClip& clip);

    // ---- Counts, crashes, feedback (the level's LevelSession calls) ----------------------------
    void RegisterPalletDelivery();
    void UnregisterPalletDelivery();
    void RegisterCheckpointCollection();
    void UpdatePalletsDeliveryStatusUI(bool negative);
    // A crashable prop was hit; `penalty` is summed beside the count and changes nothing else.
    void TimePenaltyOnCollision(GameObject* anchor, float penalty);
    void FailExtremeMode();
    void SetDirectionalArrowTarget(GameObject* target);
    void PlayCheckpointCollectSound();
    void ShowBoxCollectPanel();
    // A pallet-pressure level failed (a falling pallet touched, or one landed on another).
    void FailSurvivalMode(GameObject& pallet);
    // The crash marker shown over an object, its animation restarted.
    void showCrashMarkerOver(GameObject& anchor);

    // ---- The level's contents: the poster's hold, nutcrackers, the rodeo -----------------------
    // Holds the level (timer, controls) under the poster panel until it is claimed.
    void holdForPoster();
    void AfterPosterClaimed();
    // One more nutcracker cracked; the second completes the winter challenge.
    void CompleteNutcrackersChallenge();
    void FailRodeoMode(GameObject& culprit);
    void FinishBowlingMode();
    void FinishBowlingMode2();
    float timePenaltyTotal() const { return _timePenaltyTotal; }
    bool rodeoFailed() const { return _rodeoFailed; }
    int nutcrackersCracked() const { return _nutcrackersCracked; }

    // ---- End of the level ------------------------------------------------------------------
    void AdBeforeSummary();
    void DeactivateBeforeSummary();
    void ShowLevelSummaryScreen();
    void HideLevelSummaryScreen();
    void ClearCrashesOnSummary();
    void ClearCrashesAfterTimeout();

    // ---- Preferences kept between runs --------------------------------------------------------
    void SaveTemporaryElements();
    void LoadTemporaryElements();
    void DeletePreferences();

    // ---- Pause, restart and leaving --------------------------------------------------------
    void TogglePauseWidget() override;
    void UpdateSteeringButtons() override;
    void AreYouSureMainMenu();
    void AreYouSureRestart();
    void AdBeforeRestart();
    void NotSure();
    void RestartLevel();
    void ContinueToLevelSelection();
    void ContinueToTrening();
    void ContinueButtonOnSummary();
    void GoBackOnSummary();
    void ShowLoadingScreen();
    // The menu screen to open after this level (the profile's `_goToLevelSelection`).
    int ReturnTargetForThisLevel() const;
    // The same rule for a level id and what kind of level it was.
    static int ReturnTarget(int levelId, bool sandboxOrRandom, bool survival);

    // ---- Cameras: the camera modes on the controller's object (camera/CameraModes.h) ----------
    CameraModes* cameraModes() const;
    void ToggleCamerasWidget() override;
    void ToggleForksCamera() override;
    void EnableForksCamera();
    void DisableForksCamera();

    static void describeFields(FieldTable<LevelFlow>& fields);
    static void describeHandlers(PartHandlerTable<LevelFlow>& handlers);

private:
    Engine& engine() const;
    int setting(int index) const;
    void applyWinterLook();
    void applyHudForLevelKind();
    void applySound();
    void showTrainingSummary();
    void showTutorialSummary();
    void startTutorialControls();
    void showTutorialPopup(int id);
    void hideTutorialPopup();
    void tutorialClosingStep(bool toggleForksCamera);
    void showFailedScreen();
    void showScoredSummary();
    void blink(Label* label, Color from);
    void saveDirtySettings();
    bool anyStartPopupShown() const;
    ProgressBar* activeSummaryBar() const;
    float palletsToDeliverNow() const;
    std::array<GameObject*, 12> startPopups() const;

    UIManager& ui_;
    Widgets w_;
    // Running state.
    float timer = 0;                     // level time in seconds
    double _timerSeconds = 0;            // the timer summed in double precision (long runs do not drift)
    long long _shownTimerSeconds = -1;
    bool _levelFinished = true;          // the timer does not run (cleared by the first touch)
    bool _isAtStart = true;              // no driving control touched yet
    bool _timepaused = false;            // the timer is held (survival between deliveries, posters)
    float _totalCrashesCount = 0;
    float _totalPalletsDelivered = 0;
    float _totalPalletsToDeliver = 0;
    std::int32_t _currentDifficulty = 0;  // 0 Normal, 1 Hard, 2 Easy, 3 Zen, 4 Extreme
    bool _levelFailed = false;
    bool _ended = false;
    bool _survivalFailed = false;
    bool _summaryDisplayed = false;
    bool pauseWidgetVisible = false;
    bool _thisLevelIsSpecial = false;  // winter special level
    bool _smoothStart = true;          // the music is fading in
    float _currentVolume = 0;          // music volume during the fade-in
    bool _clearCrashesAfterAd = false;  // the clear-crashes advert is running
    std::int32_t _currentTutorialPopup = 0;
    std::int32_t _nutcrackersCracked = 0;
    int _boxCollectPanelRequests = 0;  // times the reward box was asked for
    float _timePenaltyTotal = 0;       // the crashes' configured penalties, summed
    bool _rodeoFailed = false;
    GameObject* _directionalArrowTarget = nullptr;
    bool _sceneIsMenu = false;
    bool _survivalLevel = false;
    bool _rodeoLevel = false;
    RoutineHandle _summaryRoutine;
    // Found at start.
    LevelManager* _lm = nullptr;
    GameObject* _rlm = nullptr;  // the scene object "RodeoLevelManager"
    GameObject* _rootStart = nullptr;
    mutable CameraModes* _cameraModes = nullptr;
    SoundManager* _soundManager = nullptr;
};

}  // namespace trovanix
