// The level summaries of the in-level controller: the ordinary count-up of score and stars with its
// skip, the Extreme and Zen summaries, and the rewards they hand to the profile (pending
// experience, cash and letters, the delivered total, achievements, the first three-star reward box).

#include <algorithm>
#include <string>

#include "core/TextFormat.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"

namespace trovanix {

namespace {

// Presents the end of a level and turns its counts into score, stars, experience, cash and stored
// progress. UpdateSummaryBeforeShowing prepares the labels, the star thresholds and the count-up
// speed. It has to run before UpdatingSummaryScreen, which compares scores with those thresholds
// through UpdateTotalPoints. The ordinary routine is a coroutine that waits between steps, and
// SkipSummary speeds it up through the shared _summaryUpdateSpeedCurrent. The Extreme and Zen
// routines fill their pages without waiting. Ordinary and Extreme results reach the profile
// through giveSummaryRewards, while Zen writes only progress and a possible achievement.
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void setText(Label* label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// Moves the object over 0.3 seconds but doesn't activate it. Callers that need a hidden object to
// appear call show first, as the summary does with the skip button.
void slide(GameObject* o, Vector3 to) {
    if (o) TweenPosition::Begin(*o, 0.3f, to).ease = TweenEase::EaseOut;
}

// A counted-up figure: the nearest integer, halves to even.
std::string rounded(double value) { return std::to_string(roundHalfEven(value)); }

// The threshold text sits on the star's first child. The empty check must come before front(),
// which is undefined on an empty container. A null result is fine for the callers because setText
// ignores a null label.
Label* thresholdLabel(Sprite* star) {
    if (!star || star->gameObject().children().empty()) return nullptr;
    return star->gameObject().children().front()->GetComponent<Label>();
}

// Each pair of positions differs only in y. The skip button leaves from -365 to -2000, the
// continue button comes from -1000 to -365, and the panel goes from 1000 to 67.
constexpr Vector3 kSkipShown{600, -365, 0};
constexpr Vector3 kSkipHidden{600, -2000, 0};
constexpr Vector3 kContinueWaiting{0, -1000, 0};
constexpr Vector3 kContinueShown{0, -365, 0};
constexpr Vector3 kPanelAbove{0, 1000, 0};
constexpr Vector3 kPanelShown{0, 67, 0};
// Level ids 1 to 80 inclusive are checked for the mastery achievement. The 80 steps of the
// delivery count-up are an unrelated number and don't follow this constant.
constexpr int kCareerLevels = 80;

}  // namespace

// Copies the scoring fields into one value, so that thresholds, points and experience are worked
// out from the same set. UpdatingSummaryScreen keeps one copy for its whole run, while
// UpdateTotalPoints takes a fresh one on each call.
ScoringValues UIManager::scoringValues() const {
    ScoringValues v;
    v.deliveryScore = _deliveryScore;
    v.letterScore = _letterScore;
    v.allLettersBonusScore = _allLettersBonusScore;
    v.crashPenalty = _crashPenalty;
    v.palletDeliveryXP = palletDeliveryXP;
    v.letterXp = letterXp;
    v.allLettersXp = allLettersXp;
    return v;
}

// ---- Stars -----------------------------------------------------------------------------------

void UIManager::setStarSprites(int stars) {
    // Coin i turns gold when stars is greater than i. With 2 stars the first two coins are gold
    // and the third is grey, and the box stays grey because it needs all three.
    Sprite* coins[] = {_coin1, _coin2, _coin3};
    for (int i = 0; i < 3; ++i)
        if (coins[i]) coins[i]->spriteName = stars > i ? _goldCoinSprite : _greyCoinSprite;
    if (_lootBox) _lootBox->spriteName = stars >= 3 ? _goldBoxSprite : _greyBoxSprite;
}

// Progress 4 (beaten on Extreme) includes the three stars.
void UIManager::showStarsFromProgress(int progress) { setStarSprites(std::clamp(progress, 0, 3)); }

// Clears what the last summary left behind, including a skip: the speed returns to its base value,
// so the next count-up waits again. Call it before the ordinary summary starts, not during it,
// since it also blanks the labels.
void UIManager::UpdateSummaryBeforeShowing() {
    _skippingSummary = false;
    _summaryUpdateSpeedCurrent = _summaryUpdateSpeedBase;
    if (summaryMovable) summaryMovable->transform().setLocalPosition(kPanelAbove);
    const int level = _pdM ? _pdM->LevelId() : 0;
    // The panel opens with the stars already stored for the level. Without a profile the level is
    // 0 and no star is lit.
    showStarsFromProgress(_pdM ? _pdM->GetLevelProgress(level) : 0);

    // The thresholds depend on the difficulty and the number of pallets to deliver. They are kept
    // in fields because UpdateTotalPoints and the reward box check need them later.
    const StarThresholds t = StarThresholdsFor(currentDifficulty(), _totalPalletsToDeliver, scoringValues());
    _scoreForFirstRating = t.first;
    _scoreForSecondRating = t.second;
    _scoreForThirdRating = t.third;
    setText(thresholdLabel(_coin1), ShortestNumberText(t.first));
    setText(thresholdLabel(_coin2), ShortestNumberText(t.second));
    setText(thresholdLabel(_coin3), ShortestNumberText(t.third));

    // The count-up fills these labels one after another, so old figures would stay visible beside
    // new ones if they weren't blanked here.
    for (Label* l : {summaryDeliveredCount, summaryDeliveryPoints, summaryLettersCount, summaryLetterPoints,
                     summaryCrashesCount, summaryCrashPoints, summaryTotalPoints, summaryExperienceEarned,
                     summaryCashEarned, summaryLettersEarned})
        setText(l, "");
    if (_summaryFinalPointsProgressBar) _summaryFinalPointsProgressBar->setValue(0);
    if (isRandomLevel()) {
        show(summaryChallengesScreen, false);
        show(summaryRewardsScreen, true);
    }
}

// Serves both the running total and the final one. With lastTime false it updates the display and
// plays star sounds; with lastTime true it plays none and writes progress to the profile instead.
// Passing true early would store stars before crash penalties are counted.
void UIManager::UpdateTotalPoints(float totalScore, bool lastTime) {
    // Penalties can push the score below zero. A total of -50 is shown and rated as 0.
    const float s = std::max(totalScore, 0.0f);
    setText(summaryTotalPoints, ShortestNumberText(s));
    _targetProgressBarValue = ScoreBarTarget(s, _totalPalletsToDeliver, scoringValues());

    const int level = _pdM ? _pdM->LevelId() : 0;
    const int stored = std::clamp(_pdM ? _pdM->GetLevelProgress(level) : 0, 0, 3);
    const StarThresholds t{_scoreForFirstRating, _scoreForSecondRating, _scoreForThirdRating};
    const int reached = StarsReached(s, t);
    // Takes the better of stored and reached stars, so a weaker replay doesn't dim earlier ones: 3
    // stored and 1 reached still shows three gold coins. Stored progress is capped at 3 above
    // because 4 is not a fourth star.
    setStarSprites(std::max(stored, reached));

    if (!lastTime) {
        for (int i = 0; i < reached; ++i) playSound(_starSound);
        return;
    }
    if (!_pdM) return;
    const bool extreme = currentDifficulty() == Difficulty::Extreme;
    // Progress is raised one step at a time, so a three-star run passes 1, then 2, then 3. On
    // Extreme the score never writes 3, and 4 is written only when the Extreme challenge is
    // completed.
    if (reached >= 1) _pdM->ChangeLevelProgress(level, 1);
    if (reached >= 2) _pdM->ChangeLevelProgress(level, 2);
    if (reached >= 3 && !extreme) _pdM->ChangeLevelProgress(level, 3);
    if (extreme && CheckIfChallengeCompleted(kExtremeChallengeId, true)) _pdM->ChangeLevelProgress(level, 4);
    _pdM->SaveUserData();
}

// Doesn't end the coroutine. It sets the speed to 0, which the loops read before each wait, so the
// remaining steps run without pausing and the rewards are still given. A wait that has already
// begun still runs out first.
void UIManager::SkipSummary() {
    playSound(_clickSound);
    _skippingSummary = true;
    _summaryUpdateSpeedCurrent = 0;
    slide(skipButton, kSkipHidden);
}

// ---- Rewards ---------------------------------------------------------------------------------

void UIManager::giveSummaryRewards(float xp, float cash, float letters) {
    // A summary run again for the same level end replaces what the earlier run handed over.
    if (_pdM) _pdM->SetRewardsToBeAdded(xp - _summaryXpGiven, cash - _summaryCashGiven, letters - _summaryLettersGiven);
    // Stores the full amounts, not the differences just passed on. If a first run gives 100
    // experience and a second works out 120, the profile receives 100 and then 20. A lower second
    // figure is passed as a negative difference.
    _summaryXpGiven = xp;
    _summaryCashGiven = cash;
    _summaryLettersGiven = letters;
    _summaryFigures.experience = xp;
    _summaryFigures.cash = cash;
    _summaryFigures.letters = letters;
}

void UIManager::openRewardBoxOnSummary() {
    _summaryFigures.rewardBoxOpened = true;
    ShowBoxCollectPanel();
}

// Puts the panel back above the screen before sliding, so the entrance looks the same even if an
// earlier summary left it in its shown place.
void UIManager::slideSummaryIn() {
    if (!summaryMovable) return;
    summaryMovable->transform().setLocalPosition(kPanelAbove);
    slide(summaryMovable, kPanelShown);
}

void UIManager::setCountingSound(bool on) {
    if (!_countingSoundSource) return;
    if (on)
        _countingSoundSource->Play();
    else
        _countingSoundSource->Stop();
}

// ---- The ordinary summary ----------------------------------------------------------------------

Routine UIManager::UpdatingSummaryScreen() {
    // Counts up deliveries, letters and crashes in that order, then settles the final score,
    // rewards, achievements and reward box. The values read here are local copies and stay fixed
    // across the waits.
    const int level = _pdM ? _pdM->LevelId() : 0;
    const bool random = isRandomLevel();
    const ScoringValues v = scoringValues();
    const Difficulty difficulty = currentDifficulty();
    // Must be read before the final UpdateTotalPoints raises the progress. Read later, a first
    // three-star result would already look claimed and its box would not open.
    const bool boxAlreadyClaimed = _pdM && _pdM->GetLevelProgress(level) > 2;
    const float delivered = _totalPalletsDelivered;
    const float crashes = _totalCrashesCount;

    _summaryFigures = {};
    show(_summaryOrdinaryPage, true);
    show(_summaryExtremePage, false);
    show(_summaryZenPage, false);
    slideSummaryIn();
    updatingSummary = true;
    show(skipButton, true);
    slide(skipButton, kSkipShown);
    // The button is active from the start but waits at y -1000 until the routine's last lines
    // slide it into place, after the rewards have been handed over.
    if (summaryContinueButton) {
        show(summaryContinueButton, true);
        summaryContinueButton->transform().setLocalPosition(kContinueWaiting);
    }

    const int letters = lettersCollected();
    const float letterPoints = LetterPoints(letters, v);
    setText(summaryLettersEarned, std::to_string(letters));
    // Random levels pay double letters: 4 collected shows 8 here, and the same doubling is applied
    // in the giveSummaryRewards call. The summaryLettersEarned label keeps the plain 4.
    if (random) setText(summaryRandomLetters, std::to_string(2 * letters));
    setText(summaryDeliveredCount, ShortestNumberText(delivered));
    setCountingSound(true);

    // Each wait is dropped once the summary is skipped: what is left runs at once.
    const float deliveryPoints = delivered * v.deliveryScore;
    // The speed is read afresh in every step, so a skip takes effect in the middle of the loop. At
    // speed 1 the 80 waits add up to about 0.8 seconds.
    for (int i = 1; i <= 80; ++i) {
        if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.01);
        // Multiplying before dividing makes the last step land on the full amount. For 400 points
        // the label goes 5, 10, 15 and so on up to 400.
        setText(summaryDeliveryPoints, rounded(static_cast<double>(deliveryPoints) * i / 80));
    }
    setCountingSound(false);
    UpdateTotalPoints(deliveryPoints, false);
    if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.5);

    setText(summaryLettersCount, std::to_string(letters));
    // The sound plays only when there are points to count. The loop runs either way, so a run
    // without letter points still gets a 0 in the label.
    if (letterPoints > 0) setCountingSound(true);
    for (int i = 1; i <= 50; ++i) {
        if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.01);
        setText(summaryLetterPoints, rounded(static_cast<double>(letterPoints) * i / 50));
    }
    setCountingSound(false);
    UpdateTotalPoints(deliveryPoints + letterPoints, false);
    if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.5);

    setText(summaryCrashesCount, ShortestNumberText(crashes));
    if (crashes > 0) setCountingSound(true);
    const float crashPoints = crashes * v.crashPenalty;
    for (int i = 1; i <= 50; ++i) {
        if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.01);
        // The penalty is a positive number and the minus sign is added as text. Three crashes at
        // 50 each count from -3 to -150 in steps of 3. The separate "0" avoids showing "-0".
        setText(summaryCrashPoints, crashes > 0 ? "-" + rounded(static_cast<double>(crashPoints) * i / 50) : "0");
    }
    setCountingSound(false);
    const float score = LevelScore(delivered, letters, crashes, v);
    // This is the call that stores the progress. It has to come before the achievement and reward
    // box checks below, which read the progress back from the profile.
    UpdateTotalPoints(score, true);
    // Keeps the score as it is, even below zero. The star and cash calculations clamp it to 0
    // themselves.
    _summaryFigures.score = score;
    _summaryFigures.starsReached =
        StarsReached(std::max(score, 0.0f), {_scoreForFirstRating, _scoreForSecondRating, _scoreForThirdRating});
    if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.5);

    const float xp = OrdinaryExperience(ExperienceUnits(delivered, letters, v), level, difficulty, random);
    setText(summaryExperienceEarned, formatN0(static_cast<double>(xp)));
    if (random) setText(summaryRandomExperience, formatN0(static_cast<double>(xp)));

    // A run below zero points earns no cash (it never takes cash away).
    float cash = OrdinaryCash(std::max(score, 0.0f), level, random);
    // The label adds challenge cash and _cashRewards to the level's cash, but giveSummaryRewards
    // below receives only the level's cash. With 200 from the level and 50 from challenges, 250 is
    // shown and 200 is handed over.
    _summaryFigures.cashShown = cash + _cashEarnedForChallenges + _cashRewards;
    setText(summaryCashEarned, formatN0(static_cast<double>(_summaryFigures.cashShown)));
    if (random) {
        // The fivefold pay comes after cashShown is set. For 100 of level cash, summaryRandomCash
        // shows 500 and 500 is handed over, while summaryCashEarned is based on the 100.
        cash *= 5;
        setText(summaryRandomCash, formatN0(static_cast<double>(cash)));
    }
    _cashAfterSummary = cash;
    giveSummaryRewards(xp, cash, static_cast<float>(random ? 2 * letters : letters));
    updatingSummary = false;
    // Written as a negated comparison so that a NaN target also resets the bar, which a test for
    // zero or below would miss.
    if (!(_targetProgressBarValue > 0) && _summaryFinalPointsProgressBar) _summaryFinalPointsProgressBar->setValue(0);

    if (_pdM) {
        // The delivered pallets of one level end count once towards the total and the leaderboard.
        if (!_deliveredTotalCounted) {
            _deliveredTotalCounted = true;
            _pdM->PalletsDeliveredIcrement(static_cast<std::int32_t>(delivered));
        }
        // Not every level needs to have an achievement; an empty result unlocks nothing.
        if (const auto achievement = WarehouseAchievement(level)) _pdM->UnlockAchievement(*achievement);
        // Reads the profile at the time of the call, so progress written earlier in this routine
        // is included.
        const auto recordOf = [this](int id) {
            return LevelRecord{_pdM->GetLevelProgress(id), _pdM->GetChallenge_1_Progress(id),
                               _pdM->GetChallenge_2_Progress(id), _pdM->GetChallenge_3_Progress(id),
                               _pdM->GetChallenge_4_Progress(id)};
        };
        if (LevelHasEveryChallenge(recordOf(level))) _pdM->UnlockAchievement(kChallengeConquerorAchievement);
        bool everyLevelMastered = true;
        // Stops at the first level that isn't mastered. If level 5 fails, only levels 1 to 5 are
        // read.
        for (int id = 1; id <= kCareerLevels && everyLevelMastered; ++id) everyLevelMastered = LevelMastered(recordOf(id));
        if (everyLevelMastered) _pdM->UnlockAchievement(kExtremeMasteryAchievement);
    }

    if (!random) {
        // Opens the box only when this run brought the progress to exactly 3. Going from 2 to 3
        // opens it, while a level that already stood at 3 or 4 doesn't open it again.
        if (_pdM && _pdM->GetLevelProgress(level) == 3 && !boxAlreadyClaimed) openRewardBoxOnSummary();
    } else if (std::max(score, 0.0f) >= _scoreForThirdRating) {
        // A random level has no claimed check, so each run that reaches the third threshold gets a
        // box, whatever progress is stored.
        openRewardBoxOnSummary();
    }
    slide(skipButton, kSkipHidden);
    slide(summaryContinueButton, kContinueShown);
    _summaryFigures.finished = true;
}

// ---- The Extreme and Zen summaries -------------------------------------------------------------

Routine UIManager::UpdatingSummaryScreenExtreme() {
    // Has no waits and runs straight through. The co_return at its end is what makes it a
    // coroutine, so it can return a Routine like the ordinary summary.
    const int level = _pdM ? _pdM->LevelId() : 0;
    const ScoringValues v = scoringValues();
    const float delivered = _totalPalletsDelivered;

    _summaryFigures = {};
    show(_summaryOrdinaryPage, false);
    show(_summaryExtremePage, true);
    show(_summaryZenPage, false);
    slideSummaryIn();
    updatingSummary = true;
    setText(_extremeDeliveredLabel, ShortestNumberText(delivered));
    setText(_extremeTimeLabel, ConvertFloatToTime(timer));

    // No star comes from the score here: the Extreme challenge alone raises the progress to 4.
    UpdateTotalPoints(0, true);

    const int letters = lettersCollected();
    const float xp = ExtremeExperience(ExperienceUnits(delivered, letters, v), level, isRandomLevel());
    _cashAfterSummary += ExtremeCash(delivered, level, v);
    _summaryFigures.cashShown = _cashAfterSummary + _cashEarnedForChallenges;
    setText(summaryCashEarned, formatN0(static_cast<double>(_summaryFigures.cashShown)));
    setText(summaryExperienceEarned, formatN0(static_cast<double>(xp)));
    giveSummaryRewards(xp, _cashAfterSummary, static_cast<float>(letters));
    // UpdateTotalPoints has already saved once, but that was before the rewards were set, so the
    // profile is saved again here.
    if (_pdM) _pdM->SaveUserData();
    updatingSummary = false;

    // There is no count-up to skip, so the skip button is hidden and the continue button comes in
    // at once.
    show(skipButton, false);
    if (summaryContinueButton) {
        show(summaryContinueButton, true);
        slide(summaryContinueButton, kContinueShown);
    }
    _summaryFigures.finished = true;
    co_return;
}

Routine UIManager::UpdatingSummaryScreenZen() {
    // Uses neither UpdateTotalPoints nor giveSummaryRewards, so the score, the thresholds and the
    // crash count have no effect on a Zen result.
    const int level = _pdM ? _pdM->LevelId() : 0;
    _summaryFigures = {};
    show(_summaryOrdinaryPage, false);
    show(_summaryExtremePage, false);
    show(_summaryZenPage, true);
    slideSummaryIn();
    updatingSummary = true;
    setText(_zenDeliveredLabel, ShortestNumberText(_totalPalletsDelivered));
    if (_pdM) {
        if (const auto achievement = WarehouseAchievement(level)) _pdM->UnlockAchievement(*achievement);
        // Zen always records three stars and gives no rewards.
        _pdM->ChangeLevelProgress(level, 3);
        _pdM->SaveUserData();
    }
    updatingSummary = false;
    show(skipButton, false);
    if (summaryContinueButton) {
        show(summaryContinueButton, true);
        slide(summaryContinueButton, kContinueShown);
    }
    // Set by hand to match the progress of 3 recorded above, since no score is rated here.
    _summaryFigures.starsReached = 3;
    _summaryFigures.finished = true;
    co_return;
}

// ---- Scene fields and handlers -------------------------------------------------------------------

void UIManager::describeScoringFields(FieldTable<UIManager>& fields) {
    fields.add("_cashReward_EasyChallenge", &UIManager::_cashReward_EasyChallenge);
    fields.add("_cashReward_NormalChallenge1", &UIManager::_cashReward_NormalChallenge1);
    fields.add("_cashReward_NormalChallenge2", &UIManager::_cashReward_NormalChallenge2);
    fields.add("_cashReward_NormalChallenge3", &UIManager::_cashReward_NormalChallenge3);
    fields.add("_cashReward_HardChallenge1", &UIManager::_cashReward_HardChallenge1);
    fields.add("_cashReward_HardChallenge2", &UIManager::_cashReward_HardChallenge2);
    fields.add("_cashReward_ExtremeChallenge", &UIManager::_cashReward_ExtremeChallenge);
    fields.add("_challengeEasyNames", &UIManager::_challengeEasyNames);
    fields.add("_challengeHardNames", &UIManager::_challengeHardNames);
    fields.add("_challengeIconSprites", &UIManager::_challengeIconSprites);
    fields.add("_lockedChallengeSprite", &UIManager::_lockedChallengeSprite);
    fields.add("_challengesNotCompletedColor", &UIManager::_challengesNotCompletedColor);
    fields.add("_levelNameOnStart", &UIManager::_levelNameOnStart);
    fields.add("_levelNameOnStartExtreme", &UIManager::_levelNameOnStartExtreme);
    fields.add("_challengesOnStart", &UIManager::_challengesOnStart);
    fields.add("_extremeChallengeOnStart", &UIManager::_extremeChallengeOnStart);
    fields.add("_normalChall", &UIManager::_normalChall);
    fields.add("_hardChall", &UIManager::_hardChall);
    fields.add("_levelNameOnPause", &UIManager::_levelNameOnPause);
    fields.add("_extremeLevelNameOnPause", &UIManager::_extremeLevelNameOnPause);
    fields.add("_difficultyLabelOnPause", &UIManager::_difficultyLabelOnPause);
    fields.add("_challengesContainerOnPause", &UIManager::_challengesContainerOnPause);
    fields.add("_zenContainerOnPause", &UIManager::_zenContainerOnPause);
    fields.add("_extremeContainerOnPause", &UIManager::_extremeContainerOnPause);
    fields.add("_challengesOnPause", &UIManager::_challengesOnPause);
    fields.add("_extremeChallengeOnPause", &UIManager::_extremeChallengeOnPause);
    fields.add("_normalChallengesOnPause", &UIManager::_normalChallengesOnPause);
    fields.add("_hardChallengesOnPause", &UIManager::_hardChallengesOnPause);
    fields.add("_challengesOnSummary", &UIManager::_challengesOnSummary);
    fields.add("_extremeChallengeOnSummary", &UIManager::_extremeChallengeOnSummary);
    fields.add("_collectLetterLabel", &UIManager::_collectLetterLabel);
    // This value and the six after it are what scoringValues copies. They feed the star thresholds
    // as well as the score and experience, so changing one can shift how hard a star is to reach.
    fields.add("_deliveryScore", &UIManager::_deliveryScore);
    fields.add("_letterScore", &UIManager::_letterScore);
    fields.add("_allLettersBonusScore", &UIManager::_allLettersBonusScore);
    fields.add("_crashPenalty", &UIManager::_crashPenalty);
    fields.add("palletDeliveryXP", &UIManager::palletDeliveryXP);
    fields.add("letterXp", &UIManager::letterXp);
    fields.add("allLettersXp", &UIManager::allLettersXp);
    // A factor on the waits, so a larger value means a slower count-up: at 2 the delivery loop
    // takes about 1.6 seconds. At 0 every wait is left out, just as after a skip.
    fields.add("_summaryUpdateSpeedBase", &UIManager::_summaryUpdateSpeedBase);
    // Each summary routine shows one of these three pages and hides the other two, so a page left
    // open by an earlier summary doesn't stay on screen.
    fields.add("_summaryOrdinaryPage", &UIManager::_summaryOrdinaryPage);
    fields.add("_summaryExtremePage", &UIManager::_summaryExtremePage);
    fields.add("_summaryZenPage", &UIManager::_summaryZenPage);
    // The first child of each coin object should carry a Label, because that is where the
    // threshold number is written. Without one the number is left out silently.
    fields.add("_coin1", &UIManager::_coin1);
    fields.add("_coin2", &UIManager::_coin2);
    fields.add("_coin3", &UIManager::_coin3);
    fields.add("_lootBox", &UIManager::_lootBox);
    fields.add("_greyBoxSprite", &UIManager::_greyBoxSprite);
    fields.add("_goldBoxSprite", &UIManager::_goldBoxSprite);
    fields.add("summaryDeliveredCount", &UIManager::summaryDeliveredCount);
    fields.add("summaryDeliveryPoints", &UIManager::summaryDeliveryPoints);
    fields.add("summaryLettersCount", &UIManager::summaryLettersCount);
    fields.add("summaryLetterPoints", &UIManager::summaryLetterPoints);
    fields.add("summaryCrashesCount", &UIManager::summaryCrashesCount);
    fields.add("summaryCrashPoints", &UIManager::summaryCrashPoints);
    fields.add("summaryTotalPoints", &UIManager::summaryTotalPoints);
    fields.add("summaryExperienceEarned", &UIManager::summaryExperienceEarned);
    fields.add("summaryCashEarned", &UIManager::summaryCashEarned);
    fields.add("summaryLettersEarned", &UIManager::summaryLettersEarned);
    fields.add("skipButton", &UIManager::skipButton);
    fields.add("summaryContinueButton", &UIManager::summaryContinueButton);
    fields.add("summaryChallengesScreen", &UIManager::summaryChallengesScreen);
    fields.add("summaryRewardsScreen", &UIManager::summaryRewardsScreen);
    // The ordinary summary fills these three labels only on random levels.
    fields.add("summaryRandomExperience", &UIManager::summaryRandomExperience);
    fields.add("summaryRandomCash", &UIManager::summaryRandomCash);
    fields.add("summaryRandomLetters", &UIManager::summaryRandomLetters);
    fields.add("_extremeDeliveredLabel", &UIManager::_extremeDeliveredLabel);
    fields.add("_extremeTimeLabel", &UIManager::_extremeTimeLabel);
    fields.add("_zenDeliveredLabel", &UIManager::_zenDeliveredLabel);
    fields.add("_starSound", &UIManager::_starSound);
}

void UIManager::describeScoringHandlers(HandlerTable<UIManager>& handlers) {
    handlers.add("SkipSummary", &UIManager::SkipSummary);
    handlers.add("UpdatePauseSummary", &UIManager::UpdatePauseSummary);
}

}  // namespace trovanix
