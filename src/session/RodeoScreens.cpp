/*
 * Runs the rodeo level's own screens: the task popup, the end of a bowling round, the failure
 * screen and the counted-up summary with its leaderboard. Start looks up the level's manager,
 * which the later steps read for the kind of rodeo, the pallet count and the best time.
 * ShowSummary prepares the panel and the star thresholds, then starts a routine that counts up the
 * time bonus, takes off the crashes, reports the score and hands over the rewards. Skip speed, bar
 * target and pending rewards are shared with LevelSummaries, so the routine calls beginModeSummary
 * first and finishModeSummary last.
 */
#include "session/RodeoScreens.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/LevelIds.h"
#include "core/LocalisedText.h"
#include "core/TextFormat.h"
#include "level/RodeoLevelManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/ModeScoring.h"
#include "session/SummaryParts.h"
#include "session/UIManager.h"

namespace trovanix {

using namespace summary;

void RodeoScreens::Start() {
    manager_ = FindRodeoLevelManager(ui_.engine());
    // Hidden before the manager is tested, so the failure screen is closed even in a level without
    // one.
    show(w_._levelSummaryScreenRodeoFailed, false);
    if (!manager_) return;
    show(w_._rodeoBaseIcon, !manager_->_isBasketball && !manager_->_isBowling);
    show(w_._rodeoBasketballIcon, manager_->_isBasketball);
    show(w_._rodeoBowlingIcon, manager_->_isBowling);
}

// Basketball counts as a single delivery and bowling uses its configured count. Otherwise the
// container's children are counted at the moment of the call, so the result follows changes to the
// container. Without a manager or container it is 0.
float RodeoScreens::palletsToDeliver() const {
    if (!manager_) return 0;
    if (manager_->_isBasketball) return 1;
    if (manager_->_isBowling) return static_cast<float>(manager_->_bowlingCount);
    return manager_->_palletsContainer ? static_cast<float>(manager_->_palletsContainer->children().size()) : 0.0f;
}

void RodeoScreens::ShowStartPopup() {
    show(ui_.flow().widgets().levelStartPopupRodeo, true);
    // The popup is shown in any case; without a manager, a label or a text key the label keeps the
    // text it had.
    if (!manager_ || !w_._rodeoTaskLabel) return;
    const std::string_view key = RodeoLevelManager::TaskTextKey(manager_->_leadeboardID);
    if (!key.empty()) w_._rodeoTaskLabel->SetKey(std::string(key));
}

void RodeoScreens::afterDelivery() {
    // The flag lets the round finish only once. With a count of 3, the first two deliveries return
    // at the next test, the third finishes the round, and a fourth stops here.
    if (!manager_ || !manager_->_isBowling || bowlingFinished_) return;
    if (ui_.flow().delivered() < static_cast<float>(manager_->_bowlingCount)) return;
    // Set before the call, so a delivery reported while the round is finishing cannot finish it
    // again.
    bowlingFinished_ = true;
    ui_.FinishBowlingMode();
}

// ---- The summary -----------------------------------------------------------------------------

void RodeoScreens::ShowSummary() {
    if (ui_.flow().rodeoFailed()) {
        // The failure screen: no progress and no reward.
        show(w_._levelSummaryScreenRodeoFailed, true);
        return;
    }
    show(ui_.flow().widgets()._levelSummaryScreenRodeo, true);
    // Must come before the routine starts: it works out the thresholds the routine rates against
    // and blanks labels the routine fills.
    UpdateRodeoSummaryBeforeShowing();
    // A summary shown again replaces the running count-up; two at once would write to the same
    // labels.
    if (routine_) ui_.StopCoroutine(routine_);
    routine_ = ui_.StartCoroutine(UpdatingRodeoSummaryScreen());
}

void RodeoScreens::setStars(int stars) {
    Sprite* coins[] = {w_._rodeoCoin1, w_._rodeoCoin2, w_._rodeoCoin3};
    // With 2 stars the first two coins turn violet and the third stays grey; the box turns gold
    // only from 3.
    for (int i = 0; i < 3; ++i)
        if (coins[i]) coins[i]->spriteName = stars > i ? w_._violetCoinSprite : w_._greyRodeoCoinSprite;
    if (w_._rodeoLootBox) w_._rodeoLootBox->spriteName = stars >= 3 ? w_._goldRodeoBoxSprite : w_._greyRodeoBoxSprite;
}

void RodeoScreens::UpdateRodeoSummaryBeforeShowing() {
    if (GameObject* panel = ui_.flow().widgets().summaryRodeoMovable) {
        // Put at its starting place first, so the slide begins there even when the panel was
        // already shown before.
        panel->transform().setLocalPosition(kPanelAbove);
        slide(panel, kPanelShown);
    }
    // Stars from earlier runs are visible from the start, before this run's score is counted.
    setStars(storedStars(ui_.profile()));
    thresholds_ = RodeoStarThresholds(_rodeoMaxPoints);
    const std::string pts = " " + LocalisedText(ui_.engine(), "PtsLabel");
    setText(thresholdLabel(w_._rodeoCoin1), ShortestNumberText(thresholds_.first) + pts);
    setText(thresholdLabel(w_._rodeoCoin2), ShortestNumberText(thresholds_.second) + pts);
    setText(thresholdLabel(w_._rodeoCoin3), ShortestNumberText(thresholds_.third) + pts);
    for (Label* l : {w_.rodeoTotalPoints, w_.rodeoLettersCount, w_.rodeoCrashesCount, w_.rodeoCrashPoints})
        setText(l, "");
    if (ProgressBar* bar = ui_.flow().widgets()._summaryFinalPointsProgressBarRodeo) bar->setValue(0);
}

// Shows a running or final total. The text, the bar and the stars all use the total raised to at
// least 0. The bar target is a share of the maximum, so 7500 of 10000 gives 0.75, and a maximum of
// 0 or less gives 0 instead of a division by zero.
void RodeoScreens::UpdateTotalPointsRodeo(float totalScore, bool lastTime) {
    const float s = std::max(totalScore, 0.0f);
    setText(w_.rodeoTotalPoints, ShortestNumberText(s));
    ui_.summaries().setTargetBarValue(_rodeoMaxPoints > 0 ? s / _rodeoMaxPoints : 0);
    const int reached = StarsReached(s, thresholds_);
    // The coins show the better of the stored and the new result, so a weaker run does not grey
    // out stars already earned, while the next call gets only what this score reached.
    setStars(std::max(storedStars(ui_.profile()), reached));
    starsReached(ui_, reached, lastTime);
}

Routine RodeoScreens::UpdatingRodeoSummaryScreen() {
    LevelSummaries& summaries = ui_.summaries();
    PlayerDataManager* profile = ui_.profile();
    const int level = profile ? profile->LevelId() : 0;
    // Read before the count-up, because the reward box below depends on whether the level had
    // three stars before this summary.
    const bool hadThreeStars = profile && profile->GetLevelProgress(level) >= 3;
    summaries.beginModeSummary();
    // Asks for the wait anew at each step, so a skip takes effect in the middle of a count-up.
    // After a skip no wait comes back, and the remaining steps run straight on.
    const auto wait = [&summaries](double seconds) { return countUpWait(summaries, seconds); };
    buttonsAtStart(w_.rodeoSkipButton, w_.rodeoContinueButton);
    const int letters = ui_.challenges().lettersCollected();
    setText(w_.rodeoLettersCount, std::to_string(letters));
    if (auto s = wait(0.5)) co_await Wait::seconds(*s);

    const float timer = ui_.flow().levelTime();
    // Without a manager the best time is 0: a timer above 0 then yields a bonus of 0, while a
    // timer of 0 yields the full score.
    const float best = manager_ ? manager_->_timeForBestScore : 0.0f;
    setText(w_.rodeoFinalTime, LevelFlow::ConvertFloatToTime(timer));
    const float bonus = RodeoTimeBonus(_rodeoMaxPoints, best, timer);
    _finalTimeBonus = bonus;
    ui_.engine().log().info("Timer: " + ShortestNumberText(timer) + " , TimeforBestScore: " + ShortestNumberText(best));
    for (int i = 1; i <= kCountUpSteps; ++i) {
        if (auto s = wait(0.01)) co_await Wait::seconds(*s);
        // Each step shows a share of the bonus, so 7500 reads 3750 halfway, and the last step
        // shows the whole.
        setText(w_.rodeoTimeBonus, rounded(static_cast<double>(bonus) * i / kCountUpSteps));
    }
    // A preview before the crashes are taken off, hence not the last time.
    UpdateTotalPointsRodeo(bonus, false);
    if (auto s = wait(0.5)) co_await Wait::seconds(*s);

    const float crashes = ui_.flow().crashes();
    setText(w_.rodeoCrashesCount, ShortestNumberText(crashes));
    for (int i = 1; i <= kCountUpSteps; ++i) {
        if (auto s = wait(0.01)) co_await Wait::seconds(*s);
        setText(w_.rodeoCrashPoints, penaltyText(crashes, kRodeoCrashPenalty, i));
    }
    // Crashes can cost a star: with a maximum of 10000, a bonus of 8500 previews two stars, and
    // one crash brings it to 7500, which is worth one.
    const float score = RodeoScore(bonus, crashes);
    UpdateTotalPointsRodeo(score, true);
    // Only the final score is reported, not the preview. The rows arrive through a callback, so
    // the count-up does not wait for them.
    ReportAndShowLeaderboard(score);
    if (auto s = wait(0.5)) co_await Wait::seconds(*s);

    // Default units, not the scoring configuration held by LevelSummaries.
    ScoringValues v;
    const float xp = RodeoExperience(score, ui_.flow().delivered(), letters, v);
    const float cash = RodeoCash(score);
    setText(w_.rodeoExperienceEarned, formatN0(static_cast<double>(xp)));
    setText(w_.rodeoCashEarned, formatN0(static_cast<double>(cash)));
    // The preview may have given the bar a target above 0 that the crashes then took away, as with
    // a bonus of 2000 and three crashes; the bar is then emptied directly.
    if (!(summaries.targetBarValue() > 0))
        if (ProgressBar* bar = ui_.flow().widgets()._summaryFinalPointsProgressBarRodeo) bar->setValue(0);
    summaries.handOverRewards(xp, cash, static_cast<float>(letters));
    bool box = false;
    // Opens the box only when the level's progress has come to three stars during this summary, so
    // replaying a level that already had them gives none.
    if (profile && profile->GetLevelProgress(level) >= 3 && !hadThreeStars) {
        box = true;
        ui_.ShowBoxCollectPanel();
    }
    buttonsAtEnd(w_.rodeoSkipButton, w_.rodeoContinueButton);
    // Gives up at least one frame even after a skip, when the waits above have all been passed
    // over, so the summary is not marked finished in the same step that brings in the end buttons.
    co_await Wait::nextFrame();
    summaries.finishModeSummary(StarsReached(score, thresholds_), score, cash, box);
}

void RodeoScreens::ReportAndShowLeaderboard(float score) {
    // Hidden first, so an earlier board does not stay up while the new rows load, or when one of
    // the returns below is taken.
    show(w_._rodeoLeaderboard, false);
    PlayerDataManager* profile = ui_.profile();
    if (!profile) return;
    // Boards are indexed from the first rodeo level, so the base is taken off the level id. An
    // empty name means that nothing is reported or loaded.
    const std::string& board = profile->ids().rodeoLeaderboard(profile->LevelId() - kRodeoBase);
    GameServices& services = GameServices::For(ui_.engine());
    if (board.empty() || !services.localUserAuthenticated()) return;
    services.ReportScore(static_cast<std::int64_t>(score), board, {});
    // The answer may come after this object is gone. The callback holds only a weak reference and
    // tests it before using this, which would otherwise dangle.
    std::weak_ptr<int> alive = alive_;
    // Asks for as many rows as there are labels to show them.
    services.LoadTopScores(board, static_cast<int>(w_._rodeoLeaderboardRows.size()),
                           [this, alive](bool ok, std::vector<GameServicesRow> rows) {
                               if (alive.expired() || !ok) return;
                               showLeaderboard(rows);
                           });
}

void RodeoScreens::showLeaderboard(const std::vector<GameServicesRow>& rows) {
    for (std::size_t i = 0; i < w_._rodeoLeaderboardRows.size(); ++i) {
        Label* label = w_._rodeoLeaderboardRows[i];
        if (!label) continue;
        // Labels beyond the last row are blanked so that old text does not remain: with ten labels
        // and three rows, the last seven are cleared.
        if (i >= rows.size()) {
            label->SetText("");
            continue;
        }
        const GameServicesRow& r = rows[i];
        label->SetText(std::to_string(r.rank) + ". " + r.player + "   " + formatN0(static_cast<double>(r.score)));
        // Set for every filled row, because the local player may stand in a different row the next
        // time.
        label->color = r.localPlayer ? w_._leaderboardLocalRowColor : w_._leaderboardRowColor;
    }
    // The board appears only when there is at least one row.
    show(w_._rodeoLeaderboard, !rows.empty());
}

void RodeoScreens::SkipRodeoSummary() {
    // The routine is not stopped, only freed from its waits, so the score is still reported and
    // the rewards are still handed over.
    ui_.summaries().SkipSummary();
    slide(w_.rodeoSkipButton, kSkipHidden);
}

void RodeoScreens::ContinueToRodeo() { ui_.flow().ContinueToLevelSelection(); }

// ---- Scene fields and handlers -----------------------------------------------------------------

void RodeoScreens::Widgets::describeFields(FieldTable<Widgets>& fields) {
    fields.add("_rodeoTaskLabel", &Widgets::_rodeoTaskLabel);
    fields.add("_rodeoBaseIcon", &Widgets::_rodeoBaseIcon);
    fields.add("_rodeoBasketballIcon", &Widgets::_rodeoBasketballIcon);
    fields.add("_rodeoBowlingIcon", &Widgets::_rodeoBowlingIcon);
    fields.add("_levelSummaryScreenRodeoFailed", &Widgets::_levelSummaryScreenRodeoFailed);
    fields.add("_rodeoCoin1", &Widgets::_rodeoCoin1);
    fields.add("_rodeoCoin2", &Widgets::_rodeoCoin2);
    fields.add("_rodeoCoin3", &Widgets::_rodeoCoin3);
    fields.add("_rodeoLootBox", &Widgets::_rodeoLootBox);
    fields.add("_violetCoinSprite", &Widgets::_violetCoinSprite);
    fields.add("_greyRodeoCoinSprite", &Widgets::_greyRodeoCoinSprite);
    fields.add("_goldRodeoBoxSprite", &Widgets::_goldRodeoBoxSprite);
    fields.add("_greyRodeoBoxSprite", &Widgets::_greyRodeoBoxSprite);
    fields.add("rodeoTotalPoints", &Widgets::rodeoTotalPoints);
    fields.add("rodeoLettersCount", &Widgets::rodeoLettersCount);
    fields.add("rodeoFinalTime", &Widgets::rodeoFinalTime);
    fields.add("rodeoTimeBonus", &Widgets::rodeoTimeBonus);
    fields.add("rodeoCrashesCount", &Widgets::rodeoCrashesCount);
    fields.add("rodeoCrashPoints", &Widgets::rodeoCrashPoints);
    fields.add("rodeoExperienceEarned", &Widgets::rodeoExperienceEarned);
    fields.add("rodeoCashEarned", &Widgets::rodeoCashEarned);
    fields.add("rodeoSkipButton", &Widgets::rodeoSkipButton);
    fields.add("rodeoContinueButton", &Widgets::rodeoContinueButton);
    fields.add("_rodeoLeaderboard", &Widgets::_rodeoLeaderboard);
    fields.add("_rodeoLeaderboardRows", &Widgets::_rodeoLeaderboardRows);
    fields.add("_leaderboardRowColor", &Widgets::_leaderboardRowColor);
    fields.add("_leaderboardLocalRowColor", &Widgets::_leaderboardLocalRowColor);
}

void RodeoScreens::describeFields(FieldTable<RodeoScreens>& fields) {
    fields.add("_rodeoMaxPoints", &RodeoScreens::_rodeoMaxPoints);
    // Adds the names from the Widgets table through w_, so a new widget needs an entry only in
    // that table.
    includePartFields(fields, &RodeoScreens::w_);
}

void RodeoScreens::describeHandlers(PartHandlerTable<RodeoScreens>& handlers) {
    handlers.add("SkipRodeoSummary", &RodeoScreens::SkipRodeoSummary);
    handlers.add("ContinueToRodeo", &RodeoScreens::ContinueToRodeo);
}

}  // namespace trovanix
