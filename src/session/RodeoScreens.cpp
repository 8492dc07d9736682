#include "session/RodeoScreens.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/LocalisedText.h"
#include "core/TextFormat.h"
#include "level/RodeoLevelManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/ModeScoring.h"
#include "session/UIManager.h"

namespace trovanix {

namespace {

void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void setText(Label* label, std::string text) {
    if (label) label->SetText(std::move(text));
}

Label* thresholdLabel(Sprite* star) {
    if (!star || star->gameObject().children().empty()) return nullptr;
    return star->gameObject().children().front()->GetComponent<Label>();
}

void slide(GameObject* o, Vector3 to) {
    if (o) TweenPosition::Begin(*o, 0.3f, to).ease = TweenEase::EaseOut;
}

std::string rounded(double value) { return std::to_string(roundHalfEven(value)); }

constexpr Vector3 kSkipShown{600, -365, 0};
constexpr Vector3 kSkipHidden{600, -2000, 0};
constexpr Vector3 kContinueWaiting{0, -1000, 0};
constexpr Vector3 kContinueShown{0, -365, 0};
constexpr Vector3 kPanelAbove{0, 1000, 0};
constexpr Vector3 kPanelShown{0, 67, 0};

}  // namespace

void RodeoScreens::Start() {
    manager_ = FindRodeoLevelManager(ui_.engine());
    show(w_._levelSummaryScreenRodeoFailed, false);
    if (!manager_) return;
    show(w_._rodeoBaseIcon, !manager_->_isBasketball && !manager_->_isBowling);
    show(w_._rodeoBasketballIcon, manager_->_isBasketball);
    show(w_._rodeoBowlingIcon, manager_->_isBowling);
}

float RodeoScreens::palletsToDeliver() const {
    if (!manager_) return 0;
    if (manager_->_isBasketball) return 1;
    if (manager_->_isBowling) return static_cast<float>(manager_->_bowlingCount);
    return manager_->_palletsContainer ? static_cast<float>(manager_->_palletsContainer->children().size()) : 0.0f;
}

void RodeoScreens::ShowStartPopup() {
    show(ui_.flow().widgets().levelStartPopupRodeo, true);
    if (!manager_ || !w_._rodeoTaskLabel) return;
    const std::string_view key = RodeoLevelManager::TaskTextKey(manager_->_leadeboardID);
    if (!key.empty()) w_._rodeoTaskLabel->SetKey(std::string(key));
}

void RodeoScreens::afterDelivery() {
    if (!manager_ || !manager_->_isBowling || bowlingFinished_) return;
    if (ui_.flow().delivered() < static_cast<float>(manager_->_bowlingCount)) return;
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
    UpdateRodeoSummaryBeforeShowing();
    if (routine_) ui_.StopCoroutine(routine_);
    routine_ = ui_.StartCoroutine(UpdatingRodeoSummaryScreen());
}

void RodeoScreens::setStars(int stars) {
    Sprite* coins[] = {w_._rodeoCoin1, w_._rodeoCoin2, w_._rodeoCoin3};
    for (int i = 0; i < 3; ++i)
        if (coins[i]) coins[i]->spriteName = stars > i ? w_._violetCoinSprite : w_._greyRodeoCoinSprite;
    if (w_._rodeoLootBox) w_._rodeoLootBox->spriteName = stars >= 3 ? w_._goldRodeoBoxSprite : w_._greyRodeoBoxSprite;
}

void RodeoScreens::UpdateRodeoSummaryBeforeShowing() {
    if (GameObject* panel = ui_.flow().widgets().summaryRodeoMovable) {
        panel->transform().setLocalPosition(kPanelAbove);
        slide(panel, kPanelShown);
    }
    PlayerDataManager* profile = ui_.profile();
    const int level = profile ? profile->LevelId() : 0;
    setStars(std::clamp(profile ? profile->GetLevelProgress(level) : 0, 0, 3));
    thresholds_ = RodeoStarThresholds(_rodeoMaxPoints);
    const std::string pts = " " + LocalisedText(ui_.engine(), "PtsLabel");
    setText(thresholdLabel(w_._rodeoCoin1), ShortestNumberText(thresholds_.first) + pts);
    setText(thresholdLabel(w_._rodeoCoin2), ShortestNumberText(thresholds_.second) + pts);
    setText(thresholdLabel(w_._rodeoCoin3), ShortestNumberText(thresholds_.third) + pts);
    for (Label* l : {w_.rodeoTotalPoints, w_.rodeoLettersCount, w_.rodeoCrashesCount, w_.rodeoCrashPoints})
        setText(l, "");
    if (ProgressBar* bar = ui_.flow().widgets()._summaryFinalPointsProgressBarRodeo) bar->setValue(0);
}

void RodeoScreens::UpdateTotalPointsRodeo(float totalScore, bool lastTime) {
    const float s = std::max(totalScore, 0.0f);
    setText(w_.rodeoTotalPoints, ShortestNumberText(s));
    ui_.summaries().setTargetBarValue(_rodeoMaxPoints > 0 ? s / _rodeoMaxPoints : 0);
    PlayerDataManager* profile = ui_.profile();
    const int level = profile ? profile->LevelId() : 0;
    const int stored = std::clamp(profile ? profile->GetLevelProgress(level) : 0, 0, 3);
    const int reached = StarsReached(s, thresholds_);
    setStars(std::max(stored, reached));
    if (!lastTime) {
        for (int i = 0; i < reached; ++i) ui_.flow().playSound(ui_.summaries().widgets()._starSound);
        return;
    }
    if (!profile) return;
    for (int star = 1; star <= reached; ++star) profile->ChangeLevelProgress(level, star);
    profile->SaveUserData();
}

Routine RodeoScreens::UpdatingRodeoSummaryScreen() {
    LevelSummaries& summaries = ui_.summaries();
    PlayerDataManager* profile = ui_.profile();
    const int level = profile ? profile->LevelId() : 0;
    const bool hadThreeStars = profile && profile->GetLevelProgress(level) >= 3;
    summaries.beginModeSummary();
    const auto wait = [&summaries](double seconds) -> std::optional<double> {
        const float speed = summaries.countUpSpeed();
        if (speed == 0) return std::nullopt;
        return speed * seconds;
    };
    show(w_.rodeoSkipButton, true);
    slide(w_.rodeoSkipButton, kSkipShown);
    if (w_.rodeoContinueButton) {
        show(w_.rodeoContinueButton, true);
        w_.rodeoContinueButton->transform().setLocalPosition(kContinueWaiting);
    }
    const int letters = ui_.challenges().lettersCollected();
    setText(w_.rodeoLettersCount, std::to_string(letters));
    if (auto s = wait(0.5)) co_await Wait::seconds(*s);

    const float timer = ui_.flow().levelTime();
    const float best = manager_ ? manager_->_timeForBestScore : 0.0f;
    setText(w_.rodeoFinalTime, LevelFlow::ConvertFloatToTime(timer));
    const float bonus = RodeoTimeBonus(_rodeoMaxPoints, best, timer);
    _finalTimeBonus = bonus;
    ui_.engine().log().info("Timer: " + ShortestNumberText(timer) + " , TimeforBestScore: " + ShortestNumberText(best));
    for (int i = 1; i <= 50; ++i) {
        if (auto s = wait(0.01)) co_await Wait::seconds(*s);
        setText(w_.rodeoTimeBonus, rounded(static_cast<double>(bonus) * i / 50));
    }
    UpdateTotalPointsRodeo(bonus, false);
    if (auto s = wait(0.5)) co_await Wait::seconds(*s);

    const float crashes = ui_.flow().crashes();
    setText(w_.rodeoCrashesCount, ShortestNumberText(crashes));
    for (int i = 1; i <= 50; ++i) {
        if (auto s = wait(0.01)) co_await Wait::seconds(*s);
        setText(w_.rodeoCrashPoints,
                crashes > 0 ? "-" + rounded(static_cast<double>(crashes) * kRodeoCrashPenalty * i / 50) : "0");
    }
    const float score = RodeoScore(bonus, crashes);
    UpdateTotalPointsRodeo(score, true);
    if (auto s = wait(0.5)) co_await Wait::seconds(*s);

    ScoringValues v;
    const float xp = RodeoExperience(score, ui_.flow().delivered(), letters, v);
    const float cash = RodeoCash(score);
    setText(w_.rodeoExperienceEarned, formatN0(static_cast<double>(xp)));
    setText(w_.rodeoCashEarned, formatN0(static_cast<double>(cash)));
    if (!(summaries.targetBarValue() > 0))
        if (ProgressBar* bar = ui_.flow().widgets()._summaryFinalPointsProgressBarRodeo) bar->setValue(0);
    summaries.handOverRewards(xp, cash, static_cast<float>(letters));
    bool box = false;
    if (profile && profile->GetLevelProgress(level) >= 3 && !hadThreeStars) {
        box = true;
        ui_.ShowBoxCollectPanel();
    }
    slide(w_.rodeoSkipButton, kSkipHidden);
    slide(w_.rodeoContinueButton, kContinueShown);
    co_await Wait::nextFrame();
    summaries.finishModeSummary(StarsReached(score, thresholds_), score, cash, box);
}

void RodeoScreens::SkipRodeoSummary() {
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
}

void RodeoScreens::describeFields(FieldTable<RodeoScreens>& fields) {
    fields.add("_rodeoMaxPoints", &RodeoScreens::_rodeoMaxPoints);
    includePartFields(fields, &RodeoScreens::w_);
}

void RodeoScreens::describeHandlers(PartHandlerTable<RodeoScreens>& handlers) {
    handlers.add("SkipRodeoSummary", &RodeoScreens::SkipRodeoSummary);
    handlers.add("ContinueToRodeo", &RodeoScreens::ContinueToRodeo);
}

}  // namespace trovanix
