#pragma once
// The challenge screens: a part of the in-level controller. The difficulty and level challenges:
// their conditions on the running level, the cash they pay on this level (the level multiplier
// applied once), the lines of the start popup, the pause summary and the level summary, the
// letters challenge, the poster and the winter snowball, and recording the challenges (at the
// fourth letter, the poster, the snowball's sizes and at the summary). The rules are plain
// functions in session/Challenges.h.

#include <cstdint>
#include <string>
#include <vector>

#include "core/ComponentParts.h"
#include "platform/math/Math.h"
#include "session/Challenges.h"

namespace trovanix {

class Engine;
class GameObject;
class Label;
class Sprite;
class UIManager;
class Widget;

class ChallengeScreens {
public:
    // One challenge line on a screen: its text and its icon.
    struct ChallengeLineWidgets {
        Label* label = nullptr;
        Sprite* icon = nullptr;
        static void describeFields(FieldTable<ChallengeLineWidgets>& t);
    };

    // Scene objects and configuration of the challenge lines, wired under these names.
    struct Widgets {
        // Localisation keys of the challenges' names and the icons' sprite names, by challenge id.
        std::vector<std::string> _challengeEasyNames;
        std::vector<std::string> _challengeHardNames;
        std::vector<std::string> _challengeIconSprites;
        std::string _lockedChallengeSprite = "challenge_locked";
        Color _challengesNotCompletedColor = Color::white();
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
        static void describeFields(FieldTable<Widgets>& fields);
    };

    explicit ChallengeScreens(UIManager& owner) : ui_(owner) {}

    // ---- The level's challenges ----------------------------------------------------------------
    bool CheckIfChallengeCompleted(int challengeID, bool hard) const;
    // The level's challenge ids (winter levels have their own).
    ChallengeIds currentChallengeIds() const;
    // Cash each challenge pays on this level (after SetRewardsBasedOnCurrentLevel, the level's).
    ChallengeCash currentChallengeCash() const;
    ChallengeLimits currentChallengeLimits() const;
    ChallengeRecord currentChallengeRecord() const;
    // Scales the amounts by the level's multiplier, once per level.
    void SetRewardsBasedOnCurrentLevel();
    // Challenge cash paid during this level.
    float cashEarned() const { return _cashEarnedForChallenges; }
    // A challenge's localised name from the easy list, and its icon's sprite name.
    std::string easyChallengeName(int id) const;
    std::string challengeIcon(int id) const;

    // ---- The three screens -----------------------------------------------------------------------
    const Widgets& widgets() const { return w_; }
    // Fills the start popup (level name, challenge lines).
    void UpdateLevelStartPopup();
    // Marks the lines that cannot be earned at the difficulty on the start popup / the pause.
    void SetChallengesToDifficulty();
    void SetChallengesToDifficultyOnPause();
    // Fills the pause widget's summary.
    void UpdatePauseSummary();
    // Evaluates and records the challenges at the summary and fills its lines.
    void UpdateChallenges();

    // ---- Letters, the poster, the snowball -----------------------------------------------------
    // A letter of the letters challenge was collected ("F", "O", "R" or "K").
    void CollectLetters(const std::string& letter);
    int lettersCollected() const;
    bool letterCollected(char letter) const;
    bool allLettersCollected() const { return _forkCollected; }
    float allLettersCollectTime() const { return _allLettersCollectTime; }
    // Restart: no letter is collected.
    void clearLetters();
    // The level's poster was found: its panel, the poster challenge and its item.
    void CompletePostersChallenge();
    bool posterFound() const { return _posterFound; }
    std::int32_t unlockedPosterId() const { return _unlockedPosterId; }  // 0 for none
    // Winter levels: the snowball's size in metres (3 and 6 complete the challenge's two steps).
    void SetSnowballSize(float size);
    float snowballSize() const { return _snowBallSize; }

    static void describeFields(FieldTable<ChallengeScreens>& fields);
    static void describeHandlers(PartHandlerTable<ChallengeScreens>& handlers);

private:
    Engine& engine() const;
    ChallengeRun currentChallengeRun() const;
    ChallengeTexts challengeTexts() const;
    std::string challengeName(const std::vector<std::string>& keys, int id) const;
    void fillChallengeLines(const std::vector<ChallengeLineWidgets>& lines, const ChallengeLine* order,
                            bool resetColours, bool lockedIconOnSecondChild);
    void fillExtremeLine(const ChallengeLineWidgets& line);
    void payChallenge(float cash);
    // Picks the poster to show and holds the level under its panel.
    void ShowPoster();

    UIManager& ui_;
    Widgets w_;
    // Cash each challenge pays; the level's multiplier is applied once, when the start popup is
    // first filled (SetRewardsBasedOnCurrentLevel).
    float _cashReward_EasyChallenge = 300;      // letters
    float _cashReward_NormalChallenge1 = 1000;  // time
    float _cashReward_NormalChallenge2 = 500;   // poster
    float _cashReward_NormalChallenge3 = 800;   // hard letters
    float _cashReward_HardChallenge1 = 1500;    // hard time
    float _cashReward_HardChallenge2 = 1000;    // crashes
    float _cashReward_ExtremeChallenge = 5000;
    // State.
    float _cashEarnedForChallenges = 0;
    bool _cashRewardsSetForLevel = false;  // the level multiplier has been applied
    bool _fCollected = false, _oCollected = false, _rCollected = false, _kCollected = false;
    bool _forkCollected = false;  // all four, once
    float _allLettersCollectTime = 0;
    bool _posterFound = false, _postersFound = false;
    std::int32_t _unlockedPosterId = 0;
    float _snowBallSize = 0;
    double _rollingLoggedAt = -1e9;  // game time of the last "Rolling" line
};

}  // namespace trovanix
