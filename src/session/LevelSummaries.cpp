/*
 * Fills the end-of-level summary, turns the run into stars, experience, cash and letters, and
 * passes these to the profile. UpdateSummaryBeforeShowing must run before the ordinary summary,
 * since it stores the star thresholds that UpdateTotalPoints and the reward box compare with. The
 * ordinary coroutine counts its points up in small waits, which SkipSummary drops by setting the
 * shared speed to zero; the Extreme and Zen ones fill their pages in one go. _summaryFigures
 * collects the results of whichever summary ran, and other modes fill it through beginModeSummary
 * and finishModeSummary.
 */
#include "session/LevelSummaries.h"

#include <algorithm>
#include <string>

#include "core/TextFormat.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/SummaryParts.h"
#include "session/UIManager.h"

namespace trovanix {

using namespace summary;

namespace {
// The achievement check in UpdatingSummaryScreen walks level ids 1 up to and including this
// number.
constexpr int kCareerLevels = 80;
}  // namespace

// Gathers the values set on the scene into one struct, so the scoring functions get them as an
// argument and need no access to this class.
ScoringValues LevelSummaries::scoringValues() const {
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

void LevelSummaries::setStarSprites(int stars) {
    Sprite* coins[] = {w_._coin1, w_._coin2, w_._coin3};
    // Coin i turns gold when stars exceeds i: with 2 stars the first two are gold and the third
    // stays grey. The loot box turns gold only at 3.
    for (int i = 0; i < 3; ++i)
        if (coins[i]) coins[i]->spriteName = stars > i ? w_._goldCoinSprite : w_._greyCoinSprite;
    if (w_._lootBox) w_._lootBox->spriteName = stars >= 3 ? w_._goldBoxSprite : w_._greyBoxSprite;
}

// Progress 4 (beaten on Extreme) includes the three stars.
void LevelSummaries::showStarsFromProgress(int progress) { setStarSprites(std::clamp(progress, 0, 3)); }

void LevelSummaries::UpdateSummaryBeforeShowing() {
    // Undoes an earlier skip; otherwise the speed would still be 0 and the next count would run
    // through without waits.
    _skippingSummary = false;
    _summaryUpdateSpeedCurrent = _summaryUpdateSpeedBase;
    if (w_.summaryMovable) w_.summaryMovable->transform().setLocalPosition(kPanelAbove);
    const int level = ui_.profile() ? ui_.profile()->LevelId() : 0;
    // The coins start from the stars already stored for the level; the current run can only add to
    // them as its points are counted.
    showStarsFromProgress(ui_.profile() ? ui_.profile()->GetLevelProgress(level) : 0);

    // The thresholds depend on the difficulty and on how much there is to deliver. They are kept
    // in fields because the coroutine needs them again for each total.
    const StarThresholds t = StarThresholdsFor(ui_.flow().difficulty(), ui_.flow().toDeliver(), scoringValues());
    _scoreForFirstRating = t.first;
    _scoreForSecondRating = t.second;
    _scoreForThirdRating = t.third;
    setText(thresholdLabel(w_._coin1), ShortestNumberText(t.first));
    setText(thresholdLabel(w_._coin2), ShortestNumberText(t.second));
    setText(thresholdLabel(w_._coin3), ShortestNumberText(t.third));

    // Blanks the figures so that nothing from a previous summary shows before the count reaches
    // each line.
    for (Label* l : {w_.summaryDeliveredCount, w_.summaryDeliveryPoints, w_.summaryLettersCount, w_.summaryLetterPoints,
                     w_.summaryCrashesCount, w_.summaryCrashPoints, w_.summaryTotalPoints, w_.summaryExperienceEarned,
                     w_.summaryCashEarned, w_.summaryLettersEarned})
        setText(l, "");
    if (w_._summaryFinalPointsProgressBar) w_._summaryFinalPointsProgressBar->setValue(0);
    // A random level opens straight on the rewards screen, with the challenges screen hidden.
    if (ui_.flow().isRandomLevel()) {
        show(w_.summaryChallengesScreen, false);
        show(w_.summaryRewardsScreen, true);
    }
}

// Called after each part of the count with the running total. Only the call with lastTime set
// writes to the profile; the earlier ones update the display and play sounds.
void LevelSummaries::UpdateTotalPoints(float totalScore, bool lastTime) {
    // Crashes can push the score below zero, so it is held at 0 for the label, the bar and the
    // stars.
    const float s = std::max(totalScore, 0.0f);
    setText(w_.summaryTotalPoints, ShortestNumberText(s));
    _targetProgressBarValue = ScoreBarTarget(s, ui_.flow().toDeliver(), scoringValues());

    const int level = ui_.profile() ? ui_.profile()->LevelId() : 0;
    // Stored progress can be 4, which stands for three stars plus Extreme, so it is cut to 3
    // before being compared with a star count.
    const int stored = std::clamp(ui_.profile() ? ui_.profile()->GetLevelProgress(level) : 0, 0, 3);
    const StarThresholds t{_scoreForFirstRating, _scoreForSecondRating, _scoreForThirdRating};
    const int reached = StarsReached(s, t);
    // A weaker run never greys out earned coins: 3 stored and 1 reached still shows three gold
    // coins.
    setStarSprites(std::max(stored, reached));

    if (!lastTime) {
        // The sound is started once per star reached so far, so a total worth two stars starts it
        // twice.
        for (int i = 0; i < reached; ++i) ui_.flow().playSound(w_._starSound);
        return;
    }
    if (!ui_.profile()) return;
    const bool extreme = ui_.flow().difficulty() == Difficulty::Extreme;
    // Progress is raised one step at a time: three stars outside Extreme call this with 1, 2 and
    // then 3.
    if (reached >= 1) ui_.profile()->ChangeLevelProgress(level, 1);
    if (reached >= 2) ui_.profile()->ChangeLevelProgress(level, 2);
    if (reached >= 3 && !extreme) ui_.profile()->ChangeLevelProgress(level, 3);
    // On Extreme the step to 4 depends on the challenge check and not on the score, which is why
    // the third star above is left out there.
    if (extreme && ui_.challenges().CheckIfChallengeCompleted(kExtremeChallengeId, true))
        ui_.profile()->ChangeLevelProgress(level, 4);
    ui_.profile()->SaveUserData();
}

// The coroutine reads the speed before each wait, so a wait already begun runs out and the rest
// follows without pause. The figures come out the same as without a skip.
void LevelSummaries::SkipSummary() {
    ui_.flow().playSound(ui_.flow().widgets()._clickSound);
    _skippingSummary = true;
    _summaryUpdateSpeedCurrent = 0;
    slide(w_.skipButton, kSkipHidden);
}

// ---- Rewards ---------------------------------------------------------------------------------

void LevelSummaries::giveSummaryRewards(float xp, float cash, float letters) {
    // A summary run again for the same level end replaces what the earlier run handed over.
    if (ui_.profile())
        ui_.profile()->SetRewardsToBeAdded(xp - _summaryXpGiven, cash - _summaryCashGiven,
                                           letters - _summaryLettersGiven);
    // Remembers the full amounts, not the differences. If a first run gave 500 experience and a
    // second is worth 650, the second passes on 150, and a third worth 650 passes on 0.
    _summaryXpGiven = xp;
    _summaryCashGiven = cash;
    _summaryLettersGiven = letters;
    _summaryFigures.experience = xp;
    _summaryFigures.cash = cash;
    _summaryFigures.letters = letters;
}

// Records the opening in the figures as well as showing the panel, so the results tell whether
// this summary gave a box.
void LevelSummaries::openRewardBoxOnSummary() {
    _summaryFigures.rewardBoxOpened = true;
    ui_.ShowBoxCollectPanel();
}

void LevelSummaries::slideSummaryIn() {
    if (!w_.summaryMovable) return;
    // The panel is put back above first, so the slide starts there even if the panel was left on
    // its second page.
    w_.summaryMovable->transform().setLocalPosition(kPanelAbove);
    slide(w_.summaryMovable, kPanelShown);
}

void LevelSummaries::setCountingSound(bool on) {
    if (!w_._countingSoundSource) return;
    if (on)
        w_._countingSoundSource->Play();
    else
        w_._countingSoundSource->Stop();
}

// ---- The ordinary summary ----------------------------------------------------------------------

Routine LevelSummaries::UpdatingSummaryScreen() {
    const int level = ui_.profile() ? ui_.profile()->LevelId() : 0;
    const bool random = ui_.flow().isRandomLevel();
    const ScoringValues v = scoringValues();
    const Difficulty difficulty = ui_.flow().difficulty();
    // Read before the final UpdateTotalPoints raises the stored progress. Taken later it would be
    // true even on the first three-star run, and the box would not open.
    const bool boxAlreadyClaimed = ui_.profile() && ui_.profile()->GetLevelProgress(level) > 2;
    const float delivered = ui_.flow().delivered();
    const float crashes = ui_.flow().crashes();

    // Clears finished and the other results, so nothing left from an earlier summary can be taken
    // for this one.
    _summaryFigures = {};
    show(w_._summaryOrdinaryPage, true);
    show(w_._summaryExtremePage, false);
    show(w_._summaryZenPage, false);
    slideSummaryIn();
    updatingSummary = true;
    show(w_.skipButton, true);
    slide(w_.skipButton, kSkipShown);
    if (w_.summaryContinueButton) {
        show(w_.summaryContinueButton, true);
        // The continue button is visible but parked at its waiting position until the count has
        // ended.
        w_.summaryContinueButton->transform().setLocalPosition(kContinueWaiting);
    }

    const int letters = ui_.challenges().lettersCollected();
    const float letterPoints = LetterPoints(letters, v);
    setText(w_.summaryLettersEarned, std::to_string(letters));
    // Letters count double on a random level: 3 collected show as 6 here, and giveSummaryRewards
    // receives 6 as well.
    if (random) setText(w_.summaryRandomLetters, std::to_string(2 * letters));
    setText(w_.summaryDeliveredCount, ShortestNumberText(delivered));
    setCountingSound(true);

    // Each wait is dropped once the summary is skipped: what is left runs at once.
    const float deliveryPoints = delivered * v.deliveryScore;
    // Eighty steps of speed * 0.01 seconds: at speed 1 that is at least 0.8 seconds. Multiplying
    // before dividing makes the last step show the full amount; with 400 points, step 20 shows 400
    // * 20 / 80 = 100.
    for (int i = 1; i <= 80; ++i) {
        // The speed is read anew on every step, so a skip takes effect in the middle of a count.
        if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.01);
        setText(w_.summaryDeliveryPoints, rounded(static_cast<double>(deliveryPoints) * i / 80));
    }
    setCountingSound(false);
    // The running total holds the delivery points alone here; letters join next, and crashes come
    // off in the final score.
    UpdateTotalPoints(deliveryPoints, false);
    if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.5);

    setText(w_.summaryLettersCount, std::to_string(letters));
    // With no letter points the loop still runs and shows zeros, but silently.
    if (letterPoints > 0) setCountingSound(true);
    for (int i = 1; i <= 50; ++i) {
        if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.01);
        setText(w_.summaryLetterPoints, rounded(static_cast<double>(letterPoints) * i / 50));
    }
    setCountingSound(false);
    UpdateTotalPoints(deliveryPoints + letterPoints, false);
    if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.5);

    setText(w_.summaryCrashesCount, ShortestNumberText(crashes));
    if (crashes > 0) setCountingSound(true);
    const float crashPoints = crashes * v.crashPenalty;
    for (int i = 1; i <= 50; ++i) {
        if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.01);
        // The penalty is counted up as a positive amount and the minus sign put in front, so a run
        // without crashes shows a plain 0.
        setText(w_.summaryCrashPoints, crashes > 0 ? "-" + rounded(static_cast<double>(crashPoints) * i / 50) : "0");
    }
    setCountingSound(false);
    // The final score is computed from the counts rather than from the labels' running total, and
    // may be negative. This is the one call that stores stars and saves.
    const float score = LevelScore(delivered, letters, crashes, v);
    UpdateTotalPoints(score, true);
    _summaryFigures.score = score;
    // Uses the same floor of 0 as UpdateTotalPoints, so the recorded stars agree with the reached
    // stars found there.
    _summaryFigures.starsReached =
        StarsReached(std::max(score, 0.0f), {_scoreForFirstRating, _scoreForSecondRating, _scoreForThirdRating});
    if (const float speed = _summaryUpdateSpeedCurrent; speed != 0) co_await Wait::seconds(speed * 0.5);

    const float xp = OrdinaryExperience(ExperienceUnits(delivered, letters, v), level, difficulty, random);
    setText(w_.summaryExperienceEarned, formatN0(static_cast<double>(xp)));
    if (random) setText(w_.summaryRandomExperience, formatN0(static_cast<double>(xp)));

    // A run below zero points earns no cash (it never takes cash away).
    float cash = OrdinaryCash(std::max(score, 0.0f), level, random);
    // The figure shown adds the challenge cash and _cashRewards to the level's own cash;
    // giveSummaryRewards below is passed the level's cash alone.
    _summaryFigures.cashShown = cash + ui_.challenges().cashEarned() + _cashRewards;
    setText(w_.summaryCashEarned, formatN0(static_cast<double>(_summaryFigures.cashShown)));
    if (random) {
        // A random level pays five times the cash: 200 becomes 1000, both on the random label and
        // in the amount handed over.
        cash *= 5;
        setText(w_.summaryRandomCash, formatN0(static_cast<double>(cash)));
    }
    _cashAfterSummary = cash;
    giveSummaryRewards(xp, cash, static_cast<float>(random ? 2 * letters : letters));
    updatingSummary = false;
    // Written as a negated comparison so that a target that is not a number also empties the bar,
    // as zero does.
    if (!(_targetProgressBarValue > 0) && w_._summaryFinalPointsProgressBar)
        w_._summaryFinalPointsProgressBar->setValue(0);

    if (ui_.profile()) {
        // The delivered pallets of one level end count once towards the total and the leaderboard.
        if (!_deliveredTotalCounted) {
            _deliveredTotalCounted = true;
            ui_.profile()->PalletsDeliveredIcrement(static_cast<std::int32_t>(delivered));
        }
        if (const auto achievement = WarehouseAchievement(level)) ui_.profile()->UnlockAchievement(*achievement);
        // Packs a level's progress and its four challenge values into the record that the
        // achievement tests expect. It reads the profile without a check, so it may only be called
        // inside this block.
        const auto recordOf = [this](int id) {
            return LevelRecord{ui_.profile()->GetLevelProgress(id), ui_.profile()->GetChallenge_1_Progress(id),
                               ui_.profile()->GetChallenge_2_Progress(id), ui_.profile()->GetChallenge_3_Progress(id),
                               ui_.profile()->GetChallenge_4_Progress(id)};
        };
        // The records are read after UpdateTotalPoints has stored this run's progress, so a level
        // completed just now counts.
        if (LevelHasEveryChallenge(recordOf(level))) ui_.profile()->UnlockAchievement(kChallengeConquerorAchievement);
        bool everyLevelMastered = true;
        // Stops at the first level not mastered; the achievement needs the whole range to pass.
        for (int id = 1; id <= kCareerLevels && everyLevelMastered; ++id)
            everyLevelMastered = LevelMastered(recordOf(id));
        if (everyLevelMastered) ui_.profile()->UnlockAchievement(kExtremeMasteryAchievement);
    }

    // An ordinary level gives its box once, on the run that brings the stored progress to exactly
    // 3. A random level gives one whenever the score reaches the third threshold, whatever was
    // stored before.
    if (!random) {
        if (ui_.profile() && ui_.profile()->GetLevelProgress(level) == 3 && !boxAlreadyClaimed)
            openRewardBoxOnSummary();
    } else if (std::max(score, 0.0f) >= _scoreForThirdRating) {
        openRewardBoxOnSummary();
    }
    // The two buttons change places only now, after the rewards have been handed over, so the
    // continue button cannot slide in during the count.
    slide(w_.skipButton, kSkipHidden);
    slide(w_.summaryContinueButton, kContinueShown);
    _summaryFigures.finished = true;
}

// ---- The Extreme and Zen summaries -------------------------------------------------------------

Routine LevelSummaries::UpdatingSummaryScreenExtreme() {
    // The Extreme page has no count and no waits: the skip button is hidden, and everything is
    // filled in before the coroutine ends.
    const int level = ui_.profile() ? ui_.profile()->LevelId() : 0;
    const ScoringValues v = scoringValues();
    const float delivered = ui_.flow().delivered();

    _summaryFigures = {};
    show(w_._summaryOrdinaryPage, false);
    show(w_._summaryExtremePage, true);
    show(w_._summaryZenPage, false);
    slideSummaryIn();
    updatingSummary = true;
    setText(w_._extremeDeliveredLabel, ShortestNumberText(delivered));
    setText(w_._extremeTimeLabel, LevelFlow::ConvertFloatToTime(ui_.flow().levelTime()));

    // No star comes from the score here: the Extreme challenge alone raises the progress to 4.
    UpdateTotalPoints(0, true);

    const int letters = ui_.challenges().lettersCollected();
    const float xp = ExtremeExperience(ExperienceUnits(delivered, letters, v), level, ui_.flow().isRandomLevel());
    _cashAfterSummary += ExtremeCash(delivered, level, v);
    // As on the ordinary page, the challenge cash is part of the figure shown but not of the
    // amount passed to giveSummaryRewards.
    _summaryFigures.cashShown = _cashAfterSummary + ui_.challenges().cashEarned();
    setText(w_.summaryCashEarned, formatN0(static_cast<double>(_summaryFigures.cashShown)));
    setText(w_.summaryExperienceEarned, formatN0(static_cast<double>(xp)));
    giveSummaryRewards(xp, _cashAfterSummary, static_cast<float>(letters));
    if (ui_.profile()) ui_.profile()->SaveUserData();
    updatingSummary = false;

    show(w_.skipButton, false);
    if (w_.summaryContinueButton) {
        show(w_.summaryContinueButton, true);
        slide(w_.summaryContinueButton, kContinueShown);
    }
    _summaryFigures.finished = true;
    // Nothing is awaited above, so this statement is what makes the function a coroutine and lets
    // it return a Routine.
    co_return;
}

Routine LevelSummaries::UpdatingSummaryScreenZen() {
    // Zen bypasses the score: the thresholds are not consulted and UpdateTotalPoints is not
    // called, so progress is written and saved here directly.
    const int level = ui_.profile() ? ui_.profile()->LevelId() : 0;
    _summaryFigures = {};
    show(w_._summaryOrdinaryPage, false);
    show(w_._summaryExtremePage, false);
    show(w_._summaryZenPage, true);
    slideSummaryIn();
    updatingSummary = true;
    setText(w_._zenDeliveredLabel, ShortestNumberText(ui_.flow().delivered()));
    if (ui_.profile()) {
        if (const auto achievement = WarehouseAchievement(level)) ui_.profile()->UnlockAchievement(*achievement);
        // Zen always records three stars and gives no rewards.
        ui_.profile()->ChangeLevelProgress(level, 3);
        ui_.profile()->SaveUserData();
    }
    updatingSummary = false;
    show(w_.skipButton, false);
    if (w_.summaryContinueButton) {
        show(w_.summaryContinueButton, true);
        slide(w_.summaryContinueButton, kContinueShown);
    }
    // Set by hand to match the progress recorded above; score and cash keep their cleared values.
    _summaryFigures.starsReached = 3;
    _summaryFigures.finished = true;
    co_return;
}

// ---- Scene fields and handlers -------------------------------------------------------------------

void LevelSummaries::Widgets::describeFields(FieldTable<Widgets>& fields) {
    // Ties each scene field name to its member. The string is the key, so renaming a member in the
    // code must leave its string alone, and a new scene field needs a line here.
    fields.add("_summaryOrdinaryPage", &Widgets::_summaryOrdinaryPage);
    fields.add("_summaryExtremePage", &Widgets::_summaryExtremePage);
    fields.add("_summaryZenPage", &Widgets::_summaryZenPage);
    fields.add("_coin1", &Widgets::_coin1);
    fields.add("_coin2", &Widgets::_coin2);
    fields.add("_coin3", &Widgets::_coin3);
    fields.add("_lootBox", &Widgets::_lootBox);
    fields.add("_greyBoxSprite", &Widgets::_greyBoxSprite);
    fields.add("_goldBoxSprite", &Widgets::_goldBoxSprite);
    fields.add("summaryDeliveredCount", &Widgets::summaryDeliveredCount);
    fields.add("summaryDeliveryPoints", &Widgets::summaryDeliveryPoints);
    fields.add("summaryLettersCount", &Widgets::summaryLettersCount);
    fields.add("summaryLetterPoints", &Widgets::summaryLetterPoints);
    fields.add("summaryCrashesCount", &Widgets::summaryCrashesCount);
    fields.add("summaryCrashPoints", &Widgets::summaryCrashPoints);
    fields.add("summaryTotalPoints", &Widgets::summaryTotalPoints);
    fields.add("summaryExperienceEarned", &Widgets::summaryExperienceEarned);
    fields.add("summaryCashEarned", &Widgets::summaryCashEarned);
    fields.add("summaryLettersEarned", &Widgets::summaryLettersEarned);
    fields.add("skipButton", &Widgets::skipButton);
    fields.add("summaryContinueButton", &Widgets::summaryContinueButton);
    fields.add("summaryChallengesScreen", &Widgets::summaryChallengesScreen);
    fields.add("summaryRewardsScreen", &Widgets::summaryRewardsScreen);
    fields.add("summaryRandomExperience", &Widgets::summaryRandomExperience);
    fields.add("summaryRandomCash", &Widgets::summaryRandomCash);
    fields.add("summaryRandomLetters", &Widgets::summaryRandomLetters);
    fields.add("_extremeDeliveredLabel", &Widgets::_extremeDeliveredLabel);
    fields.add("_extremeTimeLabel", &Widgets::_extremeTimeLabel);
    fields.add("_zenDeliveredLabel", &Widgets::_zenDeliveredLabel);
    fields.add("_starSound", &Widgets::_starSound);
    fields.add("summaryMovable", &Widgets::summaryMovable);
    fields.add("_summaryFinalPointsProgressBar", &Widgets::_summaryFinalPointsProgressBar);
    fields.add("_greyCoinSprite", &Widgets::_greyCoinSprite);
    fields.add("_goldCoinSprite", &Widgets::_goldCoinSprite);
    // These two are a second pair of star sprites; useWinterStars copies them over the coin pair.
    fields.add("_greyTreeSprite", &Widgets::_greyTreeSprite);
    fields.add("_goldTreeSprite", &Widgets::_goldTreeSprite);
    fields.add("_countingSoundSource", &Widgets::_countingSoundSource);
}

void LevelSummaries::describeFields(FieldTable<LevelSummaries>& fields) {
    fields.add("_deliveryScore", &LevelSummaries::_deliveryScore);
    fields.add("_letterScore", &LevelSummaries::_letterScore);
    fields.add("_allLettersBonusScore", &LevelSummaries::_allLettersBonusScore);
    fields.add("_crashPenalty", &LevelSummaries::_crashPenalty);
    fields.add("palletDeliveryXP", &LevelSummaries::palletDeliveryXP);
    fields.add("letterXp", &LevelSummaries::letterXp);
    fields.add("allLettersXp", &LevelSummaries::allLettersXp);
    fields.add("_summaryUpdateSpeedBase", &LevelSummaries::_summaryUpdateSpeedBase);
    // Adds the fields of w_ to the same table, so widgets and scoring values are described
    // together for one component.
    includePartFields(fields, &LevelSummaries::w_);
}

void LevelSummaries::describeHandlers(PartHandlerTable<LevelSummaries>& handlers) {
    // Makes SkipSummary reachable by name.
    handlers.add("SkipSummary", &LevelSummaries::SkipSummary);
}

// Opens a summary that another mode fills itself. It resets the skip state, figures and bar
// target, but leaves labels, thresholds and stored stars alone. finishModeSummary must follow, or
// updatingSummary stays true.
void LevelSummaries::beginModeSummary() {
    _skippingSummary = false;
    _summaryUpdateSpeedCurrent = _summaryUpdateSpeedBase;
    _summaryFigures = {};
    _targetProgressBarValue = 0;
    updatingSummary = true;
}

// Takes results the mode has already worked out and only records them: nothing is stored in the
// profile and no box is opened here. finished is set last, once the other figures are in place.
void LevelSummaries::finishModeSummary(int stars, float score, float cashShown, bool rewardBoxOpened) {
    updatingSummary = false;
    _summaryFigures.rewardBoxOpened = rewardBoxOpened;
    _summaryFigures.starsReached = stars;
    _summaryFigures.score = score;
    _summaryFigures.cashShown = cashShown;
    _summaryFigures.finished = true;
}

// Replaces the sprite names themselves, so setStarSprites needs no winter case. Coins already
// drawn change only at its next call, and the original names are not kept.
void LevelSummaries::useWinterStars() {
    w_._greyCoinSprite = w_._greyTreeSprite;
    w_._goldCoinSprite = w_._goldTreeSprite;
}

// The volume is set on the source itself, so it also holds for later starts of the counting sound.
void LevelSummaries::setCountingVolume(float volume) {
    if (w_._countingSoundSource) w_._countingSoundSource->volume = volume;
}

}  // namespace trovanix
