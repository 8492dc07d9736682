#pragma once
// The level summaries: a part of the in-level controller. The ordinary count-up of score and stars
// with its skip, the Extreme and Zen summaries, and the rewards they hand to the profile (pending
// experience, cash and letters, the delivered total, achievements, the first three-star reward
// box). The rules are plain functions in session/Scoring.h; the running figures come from the
// level flow, the challenges' cash and letters from the challenge screens.

#include <string>

#include "core/ComponentParts.h"
#include "platform/audio/Audio.h"
#include "platform/time/Routine.h"
#include "session/Scoring.h"

namespace trovanix {

class GameObject;
class Label;
class ProgressBar;
class Sprite;
class UIManager;

class LevelSummaries {
public:
    // Scene objects and configuration of the summaries, wired under these names.
    struct Widgets {
        GameObject* _summaryOrdinaryPage = nullptr;  // the three summaries' own parts of the screen
        GameObject* _summaryExtremePage = nullptr;
        GameObject* _summaryZenPage = nullptr;
        GameObject* summaryMovable = nullptr;  // ordinary summary pages: x 0 and x -2500
        ProgressBar* _summaryFinalPointsProgressBar = nullptr;
        Sprite* _coin1 = nullptr;  // stars; each has a child label with its threshold
        Sprite* _coin2 = nullptr;
        Sprite* _coin3 = nullptr;
        Sprite* _lootBox = nullptr;
        std::string _greyBoxSprite = "box_grey";
        std::string _goldBoxSprite = "box_gold";
        // Star sprites (tree sprites in winter levels).
        std::string _greyCoinSprite = "coin_grey";
        std::string _goldCoinSprite = "coin_gold";
        std::string _greyTreeSprite = "tree_grey";
        std::string _goldTreeSprite = "tree_gold";
        Label* summaryDeliveredCount = nullptr;
        Label* summaryDeliveryPoints = nullptr;
        Label* summaryLettersCount = nullptr;
        Label* summaryLetterPoints = nullptr;
        Label* summaryCrashesCount = nullptr;
        Label* summaryCrashPoints = nullptr;
        Label* summaryTotalPoints = nullptr;
        Label* summaryExperienceEarned = nullptr;
        Label* summaryCashEarned = nullptr;
        Label* summaryLettersEarned = nullptr;
        GameObject* skipButton = nullptr;
        GameObject* summaryContinueButton = nullptr;
        GameObject* summaryChallengesScreen = nullptr;  // random levels: the challenges page is hidden
        GameObject* summaryRewardsScreen = nullptr;
        Label* summaryRandomExperience = nullptr;
        Label* summaryRandomCash = nullptr;
        Label* summaryRandomLetters = nullptr;
        Label* _extremeDeliveredLabel = nullptr;
        Label* _extremeTimeLabel = nullptr;
        Label* _zenDeliveredLabel = nullptr;
        AudioSource* _countingSoundSource = nullptr;  // the summary's counting sound
        AudioClip _starSound;
        static void describeFields(FieldTable<Widgets>& fields);
    };

    // What the last summary of this level worked out, for programs and tests to read.
    struct Figures {
        bool finished = false;   // the routine ran to its end
        int starsReached = 0;    // stars the score reached (0 in Extreme and Zen)
        float score = 0;         // the level's score, before the floor at 0
        float experience = 0;
        float cash = 0;          // the level's own cash (levelCash())
        float letters = 0;       // letters reward
        float cashShown = 0;     // cash + challenge cash + reward-box cash
        bool rewardBoxOpened = false;
    };

    explicit LevelSummaries(UIManager& owner) : ui_(owner) {}

    // Prepares the ordinary and Extreme summaries.
    void UpdateSummaryBeforeShowing();
    // The count-up routines of the ordinary, Extreme and Zen summaries.
    Routine UpdatingSummaryScreen();
    Routine UpdatingSummaryScreenExtreme();
    Routine UpdatingSummaryScreenZen();
    void SkipSummary();

    const Widgets& widgets() const { return w_; }
    const Figures& figures() const { return _summaryFigures; }
    bool updating() const { return updatingSummary; }
    bool skipping() const { return _skippingSummary; }
    // Seconds per 100 count-up steps; 0 after a skip.
    float countUpSpeed() const { return _summaryUpdateSpeedCurrent; }
    // The score bar's value the level flow eases the bar towards.
    float targetBarValue() const { return _targetProgressBarValue; }
    // The level's own cash, as the last summary worked it out; restart clears it.
    float levelCash() const { return _cashAfterSummary; }
    void clearLevelCash() { _cashAfterSummary = 0; }
    // Winter levels show trees for stars.
    void useWinterStars();

    // A mode's own summary (pallet pressure, rodeo) counts up on these: the skip button's speed,
    // the pending rewards handed over once per level end, the figures programs read, the bar.
    void beginModeSummary();
    void handOverRewards(float xp, float cash, float letters) { giveSummaryRewards(xp, cash, letters); }
    void setTargetBarValue(float value) { _targetProgressBarValue = value; }
    void finishModeSummary(int stars, float score, float cashShown, bool rewardBoxOpened);
    void setCountingVolume(float volume);

    static void describeFields(FieldTable<LevelSummaries>& fields);
    static void describeHandlers(PartHandlerTable<LevelSummaries>& handlers);

private:
    ScoringValues scoringValues() const;
    void UpdateTotalPoints(float totalScore, bool lastTime);
    void showStarsFromProgress(int progress);
    void setStarSprites(int stars);
    void giveSummaryRewards(float xp, float cash, float letters);
    void openRewardBoxOnSummary();
    void slideSummaryIn();
    void setCountingSound(bool on);

    UIManager& ui_;
    Widgets w_;
    // Scoring configuration.
    float _deliveryScore = 250;
    float _letterScore = 25;
    float _allLettersBonusScore = 0;
    float _crashPenalty = 50;
    float palletDeliveryXP = 5;
    float letterXp = 1;
    float allLettersXp = 1;
    float _summaryUpdateSpeedBase = 0.5f;  // seconds per 100 count-up steps
    // State.
    float _summaryUpdateSpeedCurrent = 0.5f;  // 0 after a skip: the count-up runs without waits
    float _scoreForFirstRating = 0;
    float _scoreForSecondRating = 0;
    float _scoreForThirdRating = 0;
    float _cashRewards = 0;  // cash of the reward box opened on this summary
    float _cashAfterSummary = 0;
    float _targetProgressBarValue = 0;
    bool updatingSummary = false;
    bool _skippingSummary = false;
    Figures _summaryFigures;
    // Pending rewards already handed over by this level's summaries: a summary run again (after
    // the crashes are cleared) hands over only what its new figures add.
    float _summaryXpGiven = 0;
    float _summaryCashGiven = 0;
    float _summaryLettersGiven = 0;
    bool _deliveredTotalCounted = false;
};

}  // namespace trovanix
