/*
 * Runs the survival mode's interface: the countdown to the next pallets, the pause between
 * deliveries, the drop effects and the closing summary. The survival manager found at start drives
 * the deliveries, and these screens call it to begin, continue or fail the rounds. Once play ends,
 * the failure flag picks between a plain failure screen and a summary routine. That routine counts
 * up deliveries, then crashes, then records stars, hands over rewards and may open the box panel.
 * The star thresholds must be set before the routine starts, because it compares its totals with
 * them.
 */
#include "session/SurvivalScreens.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/TextFormat.h"
#include "level/LevelManager.h"
#include "level/SurvivalManager.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/ModeScoring.h"
#include "session/SummaryParts.h"
#include "session/UIManager.h"

namespace trovanix {

using namespace summary;

namespace {
// Largest distance, in world units, between an effect and a dropped pallet at which the effect
// still plays.
constexpr float kDropEffectReach = 1.0f;
constexpr int kDropParticles = 40;
}  // namespace

void SurvivalScreens::Start() {
    // The manager on the level manager's own object is preferred; the scene-wide search is only
    // the fallback. If both fail, manager_ stays null, which the methods below allow for.
    if (LevelManager* lm = FindLevelManager(ui_.engine())) manager_ = lm->gameObject().GetComponent<SurvivalManager>();
    if (!manager_) manager_ = ui_.engine().FindObjectOfType<SurvivalManager>();
    show(w_._PalletPressureUI, false);
    show(w_._NextPalletLabel, false);
    show(w_._PauseBetweenDelivieries, false);
    show(w_._levelSummaryScreenSurvivalFailed, false);
}

// Both the star thresholds and the full length of the score bar derive from this total, so they
// stay in step with the delivery schedule.
float SurvivalScreens::palletsToDrop() const {
    return manager_ ? static_cast<float>(SurvivalManager::TotalPallets(manager_->_deliverySchedule, manager_->_spawnCount))
                    : 0.0f;
}

void SurvivalScreens::BeginRounds() {
    show(w_._PalletPressureUI, true);
    if (manager_) manager_->StartFirstDeliery();
}

// ---- The countdown ---------------------------------------------------------------------------

void SurvivalScreens::setBlinking(bool on) {
    // Recorded before the label is checked, so the state is kept even without a timer label.
    blinking_ = on;
    if (!w_._NextPallettimer) return;
    if (auto* tween = w_._NextPallettimer->gameObject().GetComponent<TweenColor>()) tween->setEnabled(on);
    // The tween can stop at any point between its colours, so the base colour is put back by hand.
    if (!on) w_._NextPallettimer->color = ui_.flow().widgets()._baseIconColor;
}

void SurvivalScreens::UpdateCountdown() {
    // Takes off one frame's time, so this must run once per frame; the clamp keeps the label from
    // showing a negative time.
    timer_ = std::max(0.0f, timer_ - ui_.engine().time().deltaTime());
    if (!w_._NextPallettimer) return;
    w_._NextPallettimer->SetText(LevelFlow::ConvertFloatToTime(timer_));
    const int seconds = static_cast<int>(std::floor(timer_)) % 60;
    // Blinking starts when the whole seconds reach 5 and carries on through 4 to 0, as neither
    // branch applies there. A new time such as 30 seconds brings the value back to 6 or more,
    // which ends it.
    if (seconds == 5) {
        if (!blinking_) setBlinking(true);
    } else if (seconds >= 6 && blinking_) {
        setBlinking(false);
    }
}

void SurvivalScreens::SetNextSpawnTime(float seconds) {
    ShowNextPalletLabel();
    // Only the value is set here; the label's text follows at the next countdown update.
    timer_ = seconds;
}

void SurvivalScreens::ShowNextPalletLabel() { show(w_._NextPalletLabel, true); }
void SurvivalScreens::HideNextPalletLabel() { show(w_._NextPalletLabel, false); }
void SurvivalScreens::SetPauseBetweenDeliveries() { show(w_._PauseBetweenDelivieries, true); }
void SurvivalScreens::RemovePauseBetweenDeliveries() { show(w_._PauseBetweenDelivieries, false); }

void SurvivalScreens::StartNextDelivery() {
    ui_.flow().playSound(ui_.flow().widgets()._clickSound);
    // After a failure the click is still heard, but no further delivery begins.
    if (manager_ && !failed_) manager_->StartNextDelivery();
}

void SurvivalScreens::PlayPalletDropFX(GameObject& pallet) {
    LevelManager* lm = FindLevelManager(ui_.engine());
    if (!lm) return;
    // Every effect within reach plays, not just the nearest one, so overlapping drop places can
    // fire together.
    for (GameObject* fx : lm->_survivalModePalletDropParticles) {
        if (!fx) continue;
        const float d = (fx->transform().position() - pallet.transform().position()).magnitude();
        ui_.engine().log().info("DISTANCE FROM EMITER = " + ShortestNumberText(d));
        if (d > kDropEffectReach) continue;
        // Headless an effect has no particles to count: each emission of 40 is one play.
        (void)kDropParticles;
        for (ParticleSystem* p : fx->GetComponentsInChildren<ParticleSystem>()) p->Play();
    }
}

void SurvivalScreens::failed() {
    // This flag blocks further deliveries from the button and makes the summary show the failure
    // screen without rewards.
    failed_ = true;
    show(w_._PalletPressureUI, false);
    if (manager_) manager_->FailSurvivalMode();
}

// ---- The summary -----------------------------------------------------------------------------

void SurvivalScreens::ShowSummary() {
    const LevelFlow::Widgets& fw = ui_.flow().widgets();
    show(w_._PalletPressureUI, false);
    show(w_._NextPalletLabel, false);
    show(w_._PauseBetweenDelivieries, false);
    if (failed_) {
        // No rewards and no stars: the figures say the level did not finish.
        show(w_._levelSummaryScreenSurvivalFailed, true);
        return;
    }
    show(fw._levelSummaryScreenSurvival, true);
    // Must come before the routine starts: it sets the thresholds and clears the figures left on
    // the labels.
    UpdateSurvivalSummaryBeforeShowing();
    // An earlier count-up is stopped first, or two routines would write to the same labels and
    // hand over rewards twice.
    if (routine_) ui_.StopCoroutine(routine_);
    routine_ = ui_.StartCoroutine(UpdatingSurvivalSummaryScreen());
}

// Stars already stored win over stars reached now. With 1 stored and 2 reached, the first coin
// gets the current sprite, the second the red one and the third the grey one.
void SurvivalScreens::setStars(int stored, int reached) {
    Sprite* coins[] = {w_._coin1Survival, w_._coin2Survival, w_._coin3Survival};
    for (int i = 0; i < 3; ++i) {
        if (!coins[i]) continue;
        if (stored > i) coins[i]->spriteName = w_._currentSurvivalCoinSprite;
        else if (reached > i) coins[i]->spriteName = w_._redCoinSprite;
        else coins[i]->spriteName = w_._greySurvivalCoinSprite;
    }
    // The box lights up for three stars from either source, so a level finished with three earlier
    // keeps it lit after a weaker run.
    if (w_._lootBoxSurvival)
        w_._lootBoxSurvival->spriteName =
            std::max(stored, reached) >= 3 ? w_._currentSurvivalBoxSprite : w_._greySurvivalBoxSprite;
}

void SurvivalScreens::UpdateSurvivalSummaryBeforeShowing() {
    // Nothing has been counted yet, so only the stored stars are lit.
    setStars(storedStars(ui_.profile()), 0);
    thresholds_ = SurvivalStarThresholds(palletsToDrop());
    setText(thresholdLabel(w_._coin1Survival), ShortestNumberText(thresholds_.first));
    setText(thresholdLabel(w_._coin2Survival), ShortestNumberText(thresholds_.second));
    setText(thresholdLabel(w_._coin3Survival), ShortestNumberText(thresholds_.third));
    for (Label* l : {w_.survivalDeliveredCount, w_.survivalDeliveryPoints, w_.survivalCrashesCount,
                     w_.survivalCrashPoints, w_.survivalTotalPoints, w_.survivalExperienceEarned, w_.survivalCashEarned})
        setText(l, "");
    if (ProgressBar* bar = ui_.flow().widgets()._summaryFinalPointsProgressBarSurvival) bar->setValue(0);
}

void SurvivalScreens::UpdateTotalPointsSurvival(float totalScore, bool lastTime) {
    // Crashes can push the score below zero; the total, the bar and the stars then all treat it as
    // 0.
    const float s = std::max(totalScore, 0.0f);
    setText(w_.survivalTotalPoints, ShortestNumberText(s));
    const float full = palletsToDrop() * kSurvivalPalletScore;
    // Without a manager the full score is 0, and the test avoids dividing by it.
    ui_.summaries().setTargetBarValue(full > 0 ? s / full : 0);
    const int reached = StarsReached(s, thresholds_);
    // The coins are drawn before the stars are recorded. In the other order, stars won in this run
    // would already count as stored and lose their red sprite.
    setStars(storedStars(ui_.profile()), reached);
    starsReached(ui_, reached, lastTime);
}

Routine SurvivalScreens::UpdatingSurvivalSummaryScreen() {
    LevelSummaries& summaries = ui_.summaries();
    PlayerDataManager* profile = ui_.profile();
    const int level = profile ? profile->LevelId() : 0;
    // Read before the count-up, because the final total raises the stored progress. Comparing the
    // two values later tells a first three-star finish from a repeated one.
    const bool boxAlreadyClaimed = profile && profile->GetLevelProgress(level) == 3;
    // Delivered pallets and crashes are read once, so the figures stay the same across the waits
    // that follow.
    const float count = ui_.flow().delivered();
    const float crashes = ui_.flow().crashes();
    summaries.beginModeSummary();
    buttonsAtStart(w_.survivalSkipButton, w_.survivalContinueButton);
    const auto wait = [&summaries](double seconds) { return countUpWait(summaries, seconds); };

    setText(w_.survivalDeliveredCount, ShortestNumberText(count));
    const float points = count * kSurvivalPalletScore;
    for (int i = 1; i <= kCountUpSteps; ++i) {
        // The speed is asked for again at each step, so a skip takes effect in the middle of a
        // count: the remaining steps then run without suspending and leave the final figures. At
        // speed 1 the fifty steps wait about half a second in all.
        if (auto s = wait(0.01)) co_await Wait::seconds(*s);
        setText(w_.survivalDeliveryPoints, rounded(static_cast<double>(points) * i / kCountUpSteps));
    }
    // This first total leaves out the crashes and records nothing; stars lit here can go out again
    // when the penalty is taken off.
    UpdateTotalPointsSurvival(points, false);
    if (auto s = wait(0.5)) co_await Wait::seconds(*s);

    setText(w_.survivalCrashesCount, ShortestNumberText(crashes));
    for (int j = 1; j <= kCountUpSteps; ++j) {
        if (auto s = wait(0.01)) co_await Wait::seconds(*s);
        setText(w_.survivalCrashPoints, penaltyText(crashes, kSurvivalCrashPenalty, j));
    }
    const float score = SurvivalScore(count, crashes);
    // The true argument stores the stars and saves the profile, so this call has to come before
    // the box check below.
    UpdateTotalPointsSurvival(score, true);
    if (auto s = wait(0.5)) co_await Wait::seconds(*s);

    const float xp = SurvivalExperience(count, score);
    const float cash = SurvivalCash(score);
    setText(w_.survivalExperienceEarned, formatN0(static_cast<double>(xp)));
    setText(w_.survivalCashEarned, "$" + formatN0(static_cast<double>(cash)));
    summaries.handOverRewards(xp, cash, 0);
    if (profile) {
        if (score >= thresholds_.third) profile->UnlockAchievement(kSurvivalThreeStarsAchievement);
        // A second save is needed because the rewards and the achievement come after the one made
        // with the stars.
        profile->SaveUserData();
    }
    bool box = false;
    // The box is offered only when this run brought the stored progress to 3. If it was 3
    // beforehand, the panel stays closed.
    if (profile && profile->GetLevelProgress(level) == 3 && !boxAlreadyClaimed) {
        box = true;
        ui_.ShowBoxCollectPanel();
    }
    buttonsAtEnd(w_.survivalSkipButton, w_.survivalContinueButton);
    // Comes last, when the score, cash and box result are settled; the stars are worked out again
    // from the final score, not from the earlier total without crashes.
    summaries.finishModeSummary(StarsReached(score, thresholds_), score, cash, box);
}

// ---- Scene fields and handlers -----------------------------------------------------------------

void SurvivalScreens::Widgets::describeFields(FieldTable<Widgets>& fields) {
    // Each string is the name its member is registered under, so renaming a member does not change
    // the key, and odd spellings have to be kept in both places deliberately.
    fields.add("_PalletPressureUI", &Widgets::_PalletPressureUI);
    fields.add("_NextPalletLabel", &Widgets::_NextPalletLabel);
    fields.add("_NextPallettimer", &Widgets::_NextPallettimer);
    fields.add("_PauseBetweenDelivieries", &Widgets::_PauseBetweenDelivieries);
    fields.add("_levelSummaryScreenSurvivalFailed", &Widgets::_levelSummaryScreenSurvivalFailed);
    fields.add("_coin1Survival", &Widgets::_coin1Survival);
    fields.add("_coin2Survival", &Widgets::_coin2Survival);
    fields.add("_coin3Survival", &Widgets::_coin3Survival);
    fields.add("_lootBoxSurvival", &Widgets::_lootBoxSurvival);
    fields.add("_currentSurvivalCoinSprite", &Widgets::_currentSurvivalCoinSprite);
    fields.add("_currentSurvivalBoxSprite", &Widgets::_currentSurvivalBoxSprite);
    fields.add("_redCoinSprite", &Widgets::_redCoinSprite);
    fields.add("_greySurvivalCoinSprite", &Widgets::_greySurvivalCoinSprite);
    fields.add("_greySurvivalBoxSprite", &Widgets::_greySurvivalBoxSprite);
    fields.add("survivalDeliveredCount", &Widgets::survivalDeliveredCount);
    fields.add("survivalDeliveryPoints", &Widgets::survivalDeliveryPoints);
    fields.add("survivalCrashesCount", &Widgets::survivalCrashesCount);
    fields.add("survivalCrashPoints", &Widgets::survivalCrashPoints);
    fields.add("survivalTotalPoints", &Widgets::survivalTotalPoints);
    fields.add("survivalExperienceEarned", &Widgets::survivalExperienceEarned);
    fields.add("survivalCashEarned", &Widgets::survivalCashEarned);
    fields.add("survivalSkipButton", &Widgets::survivalSkipButton);
    fields.add("survivalContinueButton", &Widgets::survivalContinueButton);
}

// Adds the widgets' fields through w_, so a new widget needs an entry only in the table above.
void SurvivalScreens::describeFields(FieldTable<SurvivalScreens>& fields) { includePartFields(fields, &SurvivalScreens::w_); }

void SurvivalScreens::describeHandlers(PartHandlerTable<SurvivalScreens>& handlers) {
    handlers.add("StartNextDelivery", &SurvivalScreens::StartNextDelivery);
}

}  // namespace trovanix
