#pragma once
// The in-level controller: one per level scene, on the object "UI Root" of the in-level interface
// scene "Ingame_UI", found as the single instance of its type. To the scene and to the widgets that
// call its handlers by name it is one component; its code is split by concern:
//
//   src/session/UIManager.cpp           engine callbacks, scene fields and handler tables
//   src/vehicle/DrivingControls.cpp     the driving controls part (read by the forklift every physics
//                                       step; the forklift finds it through DrivingInputOwner)
//   src/vehicle/UIManagerLinks.cpp      what the controls ask of the forklift and the orbit camera
//   src/session/UIManagerSession.cpp    the level flow: start, start popups, timer, counts, crashes, end
//   src/session/UIManagerBanners.cpp    the queued banner popups and the delivery ticks
//   src/session/UIManagerPause.cpp      pause, restart and leaving the level
//   src/session/UIManagerChallenges.cpp difficulty and level challenges on the three screens
//   src/session/UIManagerSummary.cpp    the level summaries, their count-up and rewards
//
// Each concern keeps its members in its own section below. A section's scene fields are registered
// by its describe function, its handlers by its handler function (both called from UIManager.cpp).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/LevelIds.h"
#include "core/Singleton.h"
#include "level/LevelSession.h"
#include "platform/audio/Audio.h"
#include "platform/input/InputActions.h"
#include "platform/math/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventBinding.h"
#include "session/BannerQueue.h"
#include "session/Challenges.h"
#include "session/Difficulty.h"
#include "session/LevelSummaries.h"
#include "session/Scoring.h"
#include "vehicle/DrivingControls.h"

namespace trovanix {

class Forklift_Controller;
class UICameraRotateDrag;
class PlayerDataManager;
class SteeringWheel;
class Slider;
class Outline;
class Label;
class Grid;
class ProgressBar;
class LevelManager;
class WatchRewardedAdButton;
class SoundManager;
class Sprite;
class Widget;

class UIManager : public Singleton<UIManager>,
                  public DrivingInputOwner,
                  public DrivingControlsHost,
                  public LevelSession {
    TROVANIX_COMPONENT(UIManager)
public:
    // =========================================================================================
    // Engine callbacks (UIManager.cpp): each concern's part runs in the level flow's order.
    // =========================================================================================
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // =========================================================================================
    // Parts
    // =========================================================================================
    DrivingControls& controls() { return _controls; }
    const DrivingControls& controls() const { return _controls; }
    DrivingInput& drivingInput() override { return _controls; }
    BannerQueue& banners() { return _banners; }
    const BannerQueue& banners() const { return _banners; }
    LevelSummaries& summaries() { return _summaries; }
    const LevelSummaries& summaries() const { return _summaries; }

    PlayerDataManager* _pdM = nullptr;  // the profile, taken when the controller wakes
    // Plays an interface sound through the sound manager.
    void playSound(const AudioClip& clip);

    static void describeParts(FieldTable<UIManager>& fields);
    static void describeParts(HandlerTable<UIManager>& handlers);

    // =========================================================================================
    // Pause panel: steering choices shown (src/session/UIManagerPause.cpp)
    // =========================================================================================
    GameObject* _ControlsButtonsIcon = nullptr;
    GameObject* _ControlsWheelIcon = nullptr;
    GameObject* _ControlsSliderIcon = nullptr;
    GameObject* _ControlsNormalSensitivityIcon = nullptr;
    GameObject* _ControlsHiSensitivityIcon = nullptr;
    void UpdateSteeringButtons() override;

    // =========================================================================================
    // Session: the level flow around the controls (src/session/UIManagerSession.cpp: start,
    // start popups, timer, counts, crashes, level end; src/session/UIManagerBanners.cpp: banner
    // queue and ticks; src/session/UIManagerPause.cpp: pause, restart and leaving the level).
    // =========================================================================================

    // ---- Running state -----------------------------------------------------------------------
    float timer = 0;                     // level time in seconds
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
    bool _forksCameraStillLocked = true;
    std::int32_t _currentTutorialPopup = 0;
    float _autoHideTime = 4;
    std::int32_t _nutcrackersCracked = 0;
    GameObject* _directionalArrowTarget = nullptr;
    // Letters of the letters challenge (collected by the level's letter objects).
    bool _fCollected = false, _oCollected = false, _rCollected = false, _kCollected = false;
    bool _forkCollected = false;
    float _allLettersCollectTime = 0;

    // ---- Found at start --------------------------------------------------------------------
    LevelManager* _lm = nullptr;
    GameObject* _rlm = nullptr;  // the scene object "RodeoLevelManager"
    GameObject* _rootStart = nullptr;
    GameObject* _cameraForks = nullptr;

    // ---- Head-up display (scene configuration) ---------------------------------------------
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
    GameObject* _mirror = nullptr;            // the rear-view overlay
    Grid* _controlsGrid = nullptr;
    std::vector<GameObject*> _winterObjectsToEnable;
    GameObject* _crashPenaltyObject = nullptr;
    GameObject* CollisitonFXObject = nullptr;
    GameObject* _rodeoFailMessage = nullptr;         // the failure banner

    // ---- Start popups --------------------------------------------------------------------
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
    Label* _levelStartDifficultyLabel = nullptr;         // on levelStartPopup
    Label* _levelStartDifficultyLabelExtreme = nullptr;  // on levelStartPopupExtreme

    // ---- Pause, confirmations, loading -----------------------------------------------------
    GameObject* pauseWidget = nullptr;
    GameObject* _pausePanel = nullptr;
    GameObject* _AreYouSureMenuPanel = nullptr;
    GameObject* _AreYouSureRestartPanel = nullptr;
    GameObject* _loadingScreen = nullptr;
    GameObject* _steeringButtonOnPause = nullptr;  // shown for the gamepad scheme only
    Grid* _pauseButtonsGrid = nullptr;

    // ---- Summary screens -------------------------------------------------------------------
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
    Label* _trainingTaskLabel = nullptr;
    Label* _trainingExperienceLabel = nullptr;
    GameObject* _trainingFailedMark = nullptr;
    GameObject* _trainingCompletedMark = nullptr;
    // ---- Colours ---------------------------------------------------------------------------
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

    // ---- Sounds ----------------------------------------------------------------------------
    AudioClip _clickSound;
    AudioClip _challengeSound;
    AudioClip _collisionSound;
    AudioClip _summarySound;
    AudioSource* BgMusicPlayer = nullptr;       // background music
    AudioSource* _audioSource = nullptr;          // the controller's own source

    // ---- Lifecycle and start popups ----------------------------------------------------------
    void ShowPopup(int id);
    void EnableFirstPopup();
    void ShowStartPopup() { ShowPopup(0); }
    void HidePopup(GameObject* sender) override;
    void DisableStartPanel() override;
    // The level's objective banner as the start popup closes.
    void ShowLevelObjective() override;

    // ---- Running -----------------------------------------------------------------------------
    void UpdateTimer();
    // "{0:00}:{1:00}" of whole minutes and seconds (75.9 -> "01:15").
    static std::string ConvertFloatToTime(float seconds);

    // ---- Counts, crashes, feedback (LevelSession) ---------------------------------------------
    void RegisterPalletDelivery() override;
    void UnregisterPalletDelivery() override;
    void RegisterCheckpointCollection() override;
    void UpdatePalletsDeliveryStatusUI(bool negative);
    // A crashable prop was hit; `penalty` is summed beside the count and changes nothing else.
    void TimePenaltyOnCollision(GameObject* anchor, float penalty) override;
    void FailExtremeMode();
    void SetDirectionalArrowTarget(GameObject* target) override;
    void ShowChallengeCompletedPopup(const std::string& name, std::string_view icon,
                                     const std::string& additionalText, bool isHard) override;
    void ShowTickAfterPalletDelivered(GameObject& anchor) override;
    void PlayCheckpointCollectSound() override;
    // Reward box (joins with the garage's reward box) and pallet-pressure mode (joins with that
    // mode); until then they change nothing.
    void ShowBoxCollectPanel() override;
    void FailSurvivalMode(GameObject& pallet) override;
    void PlayPalletDropFX(GameObject& pallet) override;

    // ---- End of the level ------------------------------------------------------------------
    void AdBeforeSummary() override;
    void DeactivateBeforeSummary();
    void ShowLevelSummaryScreen();
    void HideLevelSummaryScreen();
    void ClearCrashesOnSummary();
    void ClearCrashesAfterTimeout();

    // ---- Preferences kept between runs --------------------------------------------------------
    void SaveTemporaryElements();
    void LoadTemporaryElements();
    void DeletePreferences();

    // ---- Pause, restart and leaving (UIManagerPause.cpp) -------------------------------------
    void TogglePauseWidget() override;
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

    // ---- Cameras (the forks camera as far as the session uses it) ----------------------------
    void ToggleCamerasWidget() override;
    void ToggleForksCamera() override;
    void EnableForksCamera();
    void DisableForksCamera();

    // ---- Level kind ------------------------------------------------------------------------
    bool isTutorialScene() const override;
    LevelKind currentLevelKind() const override;
    bool isTrainingLevel() const;  // scene "t_..."
    bool isRodeoLevel() const;
    bool isSurvivalLevel() const;  // scene "pp_..." or the level manager's flag
    bool isSandboxLevel() const;
    bool isRandomLevel() const;
    bool isWinterLevel() const;

    static void describeSessionFields(FieldTable<UIManager>& fields);
    static void describeSessionHandlers(HandlerTable<UIManager>& handlers);

    // =========================================================================================
    // Scoring: difficulty and level challenges (src/session/UIManagerChallenges.cpp), the level
    // summaries and their rewards (src/session/UIManagerSummary.cpp). The rules they apply are
    // plain functions in session/Challenges.h and session/Scoring.h.
    // =========================================================================================

    // ---- Challenge configuration -----------------------------------------------------------
    // Cash each challenge pays; the level's multiplier is applied once, when the start popup is
    // first filled (SetRewardsBasedOnCurrentLevel).
    float _cashReward_EasyChallenge = 300;      // letters
    float _cashReward_NormalChallenge1 = 1000;  // time
    float _cashReward_NormalChallenge2 = 500;   // poster
    float _cashReward_NormalChallenge3 = 800;   // hard letters
    float _cashReward_HardChallenge1 = 1500;    // hard time
    float _cashReward_HardChallenge2 = 1000;    // crashes
    float _cashReward_ExtremeChallenge = 5000;
    // Localisation keys of the challenges' names and the icons' sprite names, by challenge id.
    std::vector<std::string> _challengeEasyNames;
    std::vector<std::string> _challengeHardNames;
    std::vector<std::string> _challengeIconSprites;
    std::string _lockedChallengeSprite = "challenge_locked";
    Color _challengesNotCompletedColor = Color::white();

    // One challenge line on a screen: its text and its icon.
    struct ChallengeLineWidgets {
        Label* label = nullptr;
        Sprite* icon = nullptr;
        static void describeFields(FieldTable<ChallengeLineWidgets>& t);
    };
    // Start popups: the level's name and the six lines in the start order; the Extreme line.
    Label* _levelNameOnStart = nullptr;
    Label* _levelNameOnStartExtreme = nullptr;
    std::vector<ChallengeLineWidgets> _challengesOnStart;
    ChallengeLineWidgets _extremeChallengeOnStart;
    Widget* _normalChall = nullptr;  // section headers of the normal and hard groups
    Widget* _hardChall = nullptr;
    // Pause summary.
    Label* _levelNameOnPause = nullptr;
    Label* _extremeLevelNameOnPause = nullptr;
    Label* _difficultyLabelOnPause = nullptr;
    GameObject* _challengesContainerOnPause = nullptr;
    GameObject* _zenContainerOnPause = nullptr;
    GameObject* _extremeContainerOnPause = nullptr;
    std::vector<ChallengeLineWidgets> _challengesOnPause;  // the start order
    ChallengeLineWidgets _extremeChallengeOnPause;
    Widget* _normalChallengesOnPause = nullptr;
    Widget* _hardChallengesOnPause = nullptr;
    // Level summary: the six lines in the summary order; the Extreme line.
    std::vector<ChallengeLineWidgets> _challengesOnSummary;
    ChallengeLineWidgets _extremeChallengeOnSummary;
    // The big letter shown on a letter pick-up (its position tween replays).
    Label* _collectLetterLabel = nullptr;

    // ---- Scoring state -----------------------------------------------------------------------
    float _cashEarnedForChallenges = 0;  // challenge cash paid during this level
    bool _cashRewardsSetForLevel = false;  // the level multiplier has been applied
    int _boxCollectPanelRequests = 0;      // times the reward box was asked for

    // ---- Challenges --------------------------------------------------------------------------
    bool CheckIfChallengeCompleted(int challengeID, bool hard) const;
    void SetRewardsBasedOnCurrentLevel();
    // Fills the start popup (level name, challenge lines).
    void UpdateLevelStartPopup();
    // Marks the lines that cannot be earned at the difficulty on the start popup / the pause.
    void SetChallengesToDifficulty();
    void SetChallengesToDifficultyOnPause();
    // Fills the pause widget's summary.
    void UpdatePauseSummary();
    // Evaluates and records the challenges at the summary and fills its lines.
    void UpdateChallenges();
    // A letter of the letters challenge was collected ("F", "O", "R" or "K").
    void CollectLetters(const std::string& letter) override;
    // The level's challenge ids (winter levels have their own).
    ChallengeIds currentChallengeIds() const;
    ChallengeCash currentChallengeCash() const;
    ChallengeLimits currentChallengeLimits() const;
    ChallengeRecord currentChallengeRecord() const;
    Difficulty currentDifficulty() const { return DifficultyFromSetting(_currentDifficulty); }
    int lettersCollected() const;

    static void describeScoringFields(FieldTable<UIManager>& fields);
    static void describeScoringHandlers(HandlerTable<UIManager>& handlers);

    // =========================================================================================
    // Level contents: the poster, the winter and rodeo mini-challenges
    // (src/session/UIManagerCollectibles.cpp; the poster panel itself is level/PosterPanel.h).
    // =========================================================================================
    float _timePenaltyTotal = 0;  // the crashes' configured penalties, summed
    bool _posterFound = false, _postersFound = false;
    std::int32_t _unlockedPosterId = 0;  // the poster item unlocked by this level; 0 for none
    float _snowBallSize = 0;
    bool _rodeoFailed = false;
    double _rollingLoggedAt = -1e9;  // game time of the last "Rolling" line
    void CompletePostersChallenge() override;
    // Picks the poster to show and holds the level under its panel.
    void ShowPoster();
    void AfterPosterClaimed() override;
    void SetSnowballSize(float size) override;
    void CompleteNutcrackersChallenge() override;
    void FailRodeoMode(GameObject& culprit) override;
    void FinishBowlingMode() override;
    void FinishBowlingMode2();
    // The crash marker shown over an object, its animation restarted.
    void showCrashMarkerOver(GameObject& anchor);

private:
    void StartSession();
    int setting(int index) const;

    DrivingControls _controls{*this, *this};  // the driving controls the forklift reads
    BannerQueue _banners{*this};                // the banner popups and the delivery ticks
    LevelSummaries _summaries{*this};           // the level summaries and their rewards

    // ---- Session: helpers ---------------------------------------------------------------------
    void UpdateSessionBeforeControls();
    void UpdateSessionAfterControls();
    void applyWinterLook();
    void applyHudForLevelKind();
    void applySound();
    void showTrainingSummary();
    void showTutorialSummary();
    void showFailedScreen();
    void showScoredSummary();
    void blink(Label* label, Color from);
    void saveDirtySettings();
    bool anyStartPopupShown() const;
    ProgressBar* activeSummaryBar() const;
    float palletsToDeliverNow() const;
    std::array<GameObject*, 12> startPopups() const;
    double _timerSeconds = 0;  // the timer summed in double precision (long runs do not drift)
    long long _shownTimerSeconds = -1;
    bool _sceneIsMenu = false;
    bool _survivalLevel = false;
    bool _rodeoLevel = false;
    SoundManager* _soundManager = nullptr;
    RoutineHandle _summaryRoutine;

    // ---- Scoring: helpers ---------------------------------------------------------------------
    ChallengeRun currentChallengeRun() const;
    ChallengeTexts challengeTexts() const;
    void fillChallengeLines(const std::vector<ChallengeLineWidgets>& lines, const ChallengeLine* order,
                            bool resetColours, bool lockedIconOnSecondChild);
    void fillExtremeLine(const ChallengeLineWidgets& line);
    void payChallenge(float cash);
    std::string challengeName(const std::vector<std::string>& keys, int id) const;
    std::string challengeIcon(int id) const;
};

}  // namespace trovanix
