#pragma once
// The in-level controller: one per level scene, on the object "UI Root" of the in-level interface
// scene "Ingame_UI", found as the single instance of its type. To the scene and to the widgets that
// call its handlers by name it is one component; inside, its concerns are parts it owns, each a
// class with its own state whose scene fields and handlers join this component's tables under
// their own names (core/ComponentParts.h):
//
//   controls()    src/vehicle/DrivingControls   the driving controls the forklift reads (DrivingInput)
//   flow()        src/session/LevelFlow         start, start popups, timer, counts, end, pause, leaving
//   banners()     src/session/BannerQueue       the queued banner popups and the delivery ticks
//   summaries()   src/session/LevelSummaries    the level summaries, their count-up and rewards
//   (this file)   src/session/UIManagerChallenges.cpp  difficulty and level challenges on the screens
//
// The level reaches the controller through LevelSession, the forklift through DrivingInputOwner.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "level/LevelSession.h"
#include "platform/math/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventBinding.h"
#include "session/BannerQueue.h"
#include "session/Challenges.h"
#include "session/Difficulty.h"
#include "session/LevelFlow.h"
#include "session/LevelSummaries.h"
#include "session/Scoring.h"
#include "vehicle/DrivingControls.h"

namespace trovanix {

class GameObject;
class Label;
class PlayerDataManager;
class Sprite;
class Widget;

class UIManager : public Singleton<UIManager>, public DrivingInputOwner, public LevelSession {
    TROVANIX_COMPONENT(UIManager)
public:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // ---- Parts -------------------------------------------------------------------------------
    DrivingControls& controls() { return _controls; }
    const DrivingControls& controls() const { return _controls; }
    LevelFlow& flow() { return _flow; }
    const LevelFlow& flow() const { return _flow; }
    BannerQueue& banners() { return _banners; }
    const BannerQueue& banners() const { return _banners; }
    LevelSummaries& summaries() { return _summaries; }
    const LevelSummaries& summaries() const { return _summaries; }
    DrivingInput& drivingInput() override { return _controls; }

    // The profile, taken when the controller wakes.
    PlayerDataManager* profile() const { return _pdM; }

    // ---- What the level calls (LevelSession): handed to the parts ------------------------------
    void SetDirectionalArrowTarget(GameObject* target) override { _flow.SetDirectionalArrowTarget(target); }
    void RegisterPalletDelivery() override { _flow.RegisterPalletDelivery(); }
    void UnregisterPalletDelivery() override { _flow.UnregisterPalletDelivery(); }
    void RegisterCheckpointCollection() override { _flow.RegisterCheckpointCollection(); }
    void PlayCheckpointCollectSound() override { _flow.PlayCheckpointCollectSound(); }
    void ShowChallengeCompletedPopup(const std::string& text, std::string_view icon,
                                     const std::string& additionalText, bool isHard) override {
        _banners.Show(text, icon, additionalText, isHard);
    }
    void ShowTickAfterPalletDelivered(GameObject& anchor) override { _banners.ShowTick(anchor); }
    void AdBeforeSummary() override { _flow.AdBeforeSummary(); }
    void ShowBoxCollectPanel() override { _flow.ShowBoxCollectPanel(); }
    void FailSurvivalMode(GameObject& pallet) override { _flow.FailSurvivalMode(pallet); }
    void PlayPalletDropFX(GameObject& pallet) override { _flow.PlayPalletDropFX(pallet); }
    void TimePenaltyOnCollision(GameObject* anchor, float penalty) override {
        _flow.TimePenaltyOnCollision(anchor, penalty);
    }
    void FailRodeoMode(GameObject& culprit) override { _flow.FailRodeoMode(culprit); }
    void CollectLetters(const std::string& letter) override;
    void CompletePostersChallenge() override;
    void AfterPosterClaimed() override { _flow.AfterPosterClaimed(); }
    void SetSnowballSize(float size) override;
    void CompleteNutcrackersChallenge() override { _flow.CompleteNutcrackersChallenge(); }
    void FinishBowlingMode() override { _flow.FinishBowlingMode(); }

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
    // Letters of the letters challenge (collected by the level's letter objects).
    bool _fCollected = false, _oCollected = false, _rCollected = false, _kCollected = false;
    bool _forkCollected = false;
    float _allLettersCollectTime = 0;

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
    // The level's challenge ids (winter levels have their own).
    ChallengeIds currentChallengeIds() const;
    ChallengeCash currentChallengeCash() const;
    ChallengeLimits currentChallengeLimits() const;
    ChallengeRecord currentChallengeRecord() const;
    int lettersCollected() const;

    // ---- The poster and the winter snowball (UIManagerCollectibles.cpp) -------------------------
    bool _posterFound = false, _postersFound = false;
    std::int32_t _unlockedPosterId = 0;  // the poster item unlocked by this level; 0 for none
    float _snowBallSize = 0;
    double _rollingLoggedAt = -1e9;  // game time of the last "Rolling" line
    // Picks the poster to show and holds the level under its panel.
    void ShowPoster();
    std::string challengeName(const std::vector<std::string>& keys, int id) const;
    std::string challengeIcon(int id) const;

    static void describeScoringFields(FieldTable<UIManager>& fields);
    static void describeScoringHandlers(HandlerTable<UIManager>& handlers);
    static void describeParts(FieldTable<UIManager>& fields);
    static void describeParts(HandlerTable<UIManager>& handlers);

private:
    PlayerDataManager* _pdM = nullptr;
    LevelFlow _flow{*this};                    // the level's course, pause and leaving
    DrivingControls _controls{*this, _flow};   // the driving controls the forklift reads
    BannerQueue _banners{*this};               // the banner popups and the delivery ticks
    LevelSummaries _summaries{*this};          // the level summaries and their rewards

    // ---- Scoring: helpers ---------------------------------------------------------------------
    ChallengeRun currentChallengeRun() const;
    ChallengeTexts challengeTexts() const;
    void fillChallengeLines(const std::vector<ChallengeLineWidgets>& lines, const ChallengeLine* order,
                            bool resetColours, bool lockedIconOnSecondChild);
    void fillExtremeLine(const ChallengeLineWidgets& line);
    void payChallenge(float cash);
};

}  // namespace trovanix
