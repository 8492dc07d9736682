/*
 * Keeps the menu's license, cash and letters bars in step with the player's profile, and credits
 * pending rewards while the bars are on screen. Sliding in schedules the credit and the slide out;
 * the credit changes the profile and then starts two routines on the menu, which count from the
 * numbers the labels still show to the profile's new ones. Experience is shown relative to the
 * current license level, and passing a level fills the bar and plays an effect first. The routines
 * hand their goals over through shared fields: MoveProgressBar eases the bar towards its target,
 * while UpdateCurrentExperience copies the counter's goal when it starts.
 */
#include "menu/MenuBars.h"

#include <algorithm>
#include <cctype>

#include "core/AppStart.h"
#include "core/TextFormat.h"
#include "menu/mainMenuManager.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {
constexpr Vector3 kExperienceBarPlace{1080, 0, 0};
constexpr Vector3 kCurrencyBarPlace{0, 0, 0};
// The places above differ from the resting ones only by 300 in y, so the bars slide straight up
// and down.
constexpr Vector3 kExperienceBarAbove{1080, 300, 0};
constexpr Vector3 kCurrencyBarAbove{0, 300, 0};

// The number a counter label shows: every character that is not a digit dropped (0 when empty).
std::int32_t shownNumber(const Label* label, bool beforeSlash = false) {
    if (!label) return 0;
    std::string_view text = label->text;
    // The license counter reads like "350/1000" and only the 350 is wanted; without a slash the
    // whole text is kept.
    if (beforeSlash) text = text.substr(0, text.find('/'));
    std::int64_t value = 0;
    bool any = false;
    for (char c : text) {
        // The cast matters: isdigit is undefined for negative char values, which bytes of
        // non-ASCII text can be. Skipping other characters turns "12,500" into 12500.
        if (!std::isdigit(static_cast<unsigned char>(c))) continue;
        any = true;
        // Capped after every digit, so a label of any length can neither overflow the 64-bit value
        // nor the 32-bit result.
        value = std::min<std::int64_t>(value * 10 + (c - '0'), INT32_MAX);
    }
    return any ? static_cast<std::int32_t>(value) : 0;
}

std::string wholeNumber(float value) { return std::to_string(roundHalfEven(value)); }
}  // namespace

// The level is the number of thresholds reached, so meeting one exactly already counts; experience
// below the first still gives level 1.
int LicenseLevelOf(std::int64_t experience) {
    const auto n = std::count_if(kLicenseThresholds.begin(), kLicenseThresholds.end(),
                                 [&](std::int32_t t) { return t <= experience; });
    return std::max(1, static_cast<int>(n));
}

// Level 25 has no threshold after it, so it borrows the range of level 24 (entries 23 and 24) here
// and in LicenseLevelTop. That keeps top minus base from running past the table, and the last
// level shows as a full bar.
std::int32_t LicenseLevelBase(int level) {
    level = std::clamp(level, 1, 25);
    return kLicenseThresholds[static_cast<std::size_t>(level == 25 ? 23 : level - 1)];
}

std::int32_t LicenseLevelTop(int level) {
    level = std::clamp(level, 1, 25);
    return kLicenseThresholds[static_cast<std::size_t>(level == 25 ? 24 : level)];
}

void MenuBars::describeFields(FieldTable<MenuBars>& f) {
    f.add("_experienceScreen", &MenuBars::_experienceScreen);
    f.add("_currencyScreen", &MenuBars::_currencyScreen);
    f.add("_moneyCountLabel", &MenuBars::_moneyCountLabel);
    f.add("_lettersCountLabel", &MenuBars::_lettersCountLabel);
    f.add("_levelLabel", &MenuBars::_levelLabel);
    f.add("_licenseLevelNameLabel", &MenuBars::_licenseLevelNameLabel);
    f.add("_licenseLevelProgressBarLabel", &MenuBars::_licenseLevelProgressBarLabel);
    f.add("_licenseLevelProgressBar", &MenuBars::_licenseLevelProgressBar);
    f.add("_gainLevelFX", &MenuBars::_gainLevelFX);
    f.add("_countingSoundSource", &MenuBars::_countingSoundSource);
    f.add("_levelUpSound", &MenuBars::_levelUpSound);
    f.add("_tempHideObjectsToShowCurrency", &MenuBars::_tempHideObjectsToShowCurrency);
}

void MenuBars::describeHandlers(PartHandlerTable<MenuBars>& h) {
    h.add("UpdateExperienceCashAndLetters", &MenuBars::UpdateExperienceCashAndLetters);
    h.add("TweenCurrencyAndExperienceIn", &MenuBars::TweenCurrencyAndExperienceIn);
    h.add("TweenCurrencyAndExperienceOut", &MenuBars::TweenCurrencyAndExperienceOut);
    h.add("HideCurrencyAndExperience", &MenuBars::HideCurrencyAndExperience);
}

// ---- The license bar ------------------------------------------------------------------------

void MenuBars::SetExperienceAtStart() {
    const PlayerDataManager* p = profile();
    const std::int32_t experience = p ? p->GetCurrentExperience() : 0;
    const int level = LicenseLevelOf(experience);
    const float fraction = static_cast<float>(experience - LicenseLevelBase(level)) /
                           static_cast<float>(LicenseLevelTop(level) - LicenseLevelBase(level));
    if (_licenseLevelProgressBar) _licenseLevelProgressBar->setValueSilently(fraction);
    // The target has to match the bar, or MoveProgressBar would ease it away from the value just
    // set.
    _targetExperienceProgressBarValue = fraction;
}

// Covers a share of the remaining distance on each call, so the bar slows as it nears the target.
void MenuBars::MoveProgressBar(float dt) {
    ProgressBar* bar = _licenseLevelProgressBar;
    if (!bar || bar->value() == _targetExperienceProgressBarValue) return;
    const float t = std::clamp(dt * 10.0f, 0.0f, 1.0f);
    // Smoothstep of t: a dt of 0.05 gives t = 0.5 and s = 0.5, half the remaining way; from 0.1 s
    // up s is 1 and the bar lands on the target.
    const float s = 3 * t * t - 2 * t * t * t;
    bar->setValueSilently(_targetExperienceProgressBarValue * s + bar->value() * (1 - s));
}

void MenuBars::setLevelLabels(int level) {
    if (_levelLabel) _levelLabel->SetText(std::to_string(level));
    if (_licenseLevelNameLabel) _licenseLevelNameLabel->SetKey("License_level_" + std::to_string(level));
}

// Both numbers are counted from the level's base: in a level from 100 to 300, experience 150 shows
// as 50/200 with the bar at 0.25. The fields must be set before the routine starts, because it
// copies them.
void MenuBars::showProgressInLevel(std::int32_t experience, int level, bool turbo) {
    _targetExperience = static_cast<float>(experience - LicenseLevelBase(level));
    _currentMaxExperience = static_cast<float>(LicenseLevelTop(level) - LicenseLevelBase(level));
    _targetExperienceProgressBarValue = _targetExperience / _currentMaxExperience;
    if (turbo && _licenseLevelProgressBar) _licenseLevelProgressBar->setValueSilently(_targetExperienceProgressBarValue);
    menu().StartCoroutine(UpdateCurrentExperience());
}

void MenuBars::startCounting() {
    ++countingRoutines_;
    if (_countingSoundSource) _countingSoundSource->Play();
}

void MenuBars::stopCounting() {
    // Held at zero, so an unmatched stop cannot make the count negative.
    countingRoutines_ = std::max(0, countingRoutines_ - 1);
    if (_countingSoundSource) _countingSoundSource->Stop();
}

// Shows the way from the previous experience to the current one. A rise from level 3 to 4 fills
// the bar for 3, waits a second, switches the labels to 4, empties the bar, plays the effect and
// then counts up inside level 4; each further level repeats this. In turbo the delays and the
// effect are left out.
Routine MenuBars::UpdateExperience() {
    // Copied because the member is cleared before the routine ends, while the delays must stay
    // consistent throughout.
    const bool turbo = turboUpdatingExperience;
    const double delay = turbo ? 0.0 : 1.0;
    PlayerDataManager* p = profile();
    if (!p) co_return;
    const std::int32_t before = p->GetPreviousExperience();
    std::int32_t current = p->GetCurrentExperience();
    if (current == before) co_await Wait::nextFrame();
    // Experience past the last threshold is shown as exactly that threshold, so the counter of the
    // last level stops at its maximum.
    current = std::min(current, kLicenseThresholds.back());
    const int reached = LicenseLevelOf(current);
    int level = LicenseLevelOf(before);
    // Counting starts from what the player sees, not from the profile.
    _previousExperience = static_cast<float>(shownNumber(_licenseLevelProgressBarLabel, true));
    if (reached > level) {
        while (level < reached) {
            // The bar fills for the level being left.
            _targetExperienceProgressBarValue = 1;
            // With target and maximum equal, the counter runs up to a full reading such as
            // 200/200.
            _targetExperience = _currentMaxExperience =
                static_cast<float>(LicenseLevelTop(level) - LicenseLevelBase(level));
            if (turbo && _licenseLevelProgressBar) _licenseLevelProgressBar->setValueSilently(1);
            menu().StartCoroutine(UpdateCurrentExperience());
            ++level;
            if (delay > 0) co_await Wait::seconds(delay);
            // Only after the delay, so the old level's name stays up while its bar fills.
            setLevelLabels(level);
            if (!turbo) {
                _targetExperienceProgressBarValue = 0;
                // Emptied at once, so the bar grows from zero in the new level instead of sliding
                // back from full.
                if (_licenseLevelProgressBar) _licenseLevelProgressBar->setValueSilently(0);
            }
            // The counter restarts at zero too, since its numbers are relative to the new level's
            // base.
            _previousExperience = 0;
            if (delay > 0) PlayGainLevelFX();
            showProgressInLevel(current, level, turbo);
        }
    } else {
        // Experience that fell (a deleted profile) shows the level it is in now.
        level = std::min(level, reached);
        setLevelLabels(level);
        showProgressInLevel(current, level, turbo);
    }
    // Turbo holds for one update; the next one animates again unless the flag is set anew.
    turboUpdatingExperience = false;
    p->SetPreviousExperienceAfterUpdate();
    if (delay > 0) co_await Wait::seconds(delay);
    co_await Wait::nextFrame();
}

Routine MenuBars::UpdateCurrentExperience() {
    // Copied before the first wait, because UpdateExperience rewrites these fields for the next
    // level while this routine may still be counting.
    const float target = _targetExperience;
    const float maximum = _currentMaxExperience;
    const float previous = _previousExperience;
    auto showCounter = [this, maximum](float value) {
        if (_licenseLevelProgressBarLabel)
            _licenseLevelProgressBarLabel->SetText(wholeNumber(value) + "/" + wholeNumber(maximum));
    };
    if (turboUpdatingExperience) {
        showCounter(target);
        co_await Wait::nextFrame();
        co_return;
    }
    startCounting();
    for (int i = 1; i <= 30; ++i) {
        co_await Wait::seconds(0.01);
        // Thirty even steps of 0.01 s, about 0.3 s in all. From 50 to 200, step 15 shows 125 and
        // step 30 shows 200.
        showCounter(previous + (target - previous) * static_cast<float>(i) / 30.0f);
    }
    stopCounting();
    co_await Wait::nextFrame();
}

// ---- Cash and letters -----------------------------------------------------------------------

void MenuBars::UpdateExperienceCashAndLetters() {
    // The labels still hold the old amounts, which become the starting points of the count; the
    // profile supplies the end points.
    _cashCurrent = shownNumber(_moneyCountLabel);
    _lettersCurrent = shownNumber(_lettersCountLabel);
    menu().StartCoroutine(UpdateExperience());
    menu().StartCoroutine(UpdateMoneyAndLetters());
}

// Sets the counters without any counting, to 0 when there is no profile.
void MenuBars::ShowCountersFromProfile() {
    const PlayerDataManager* p = profile();
    _cashCurrent = p ? p->GetCurrentCash() : 0;
    _lettersCurrent = p ? p->GetCurrentLetters() : 0;
    if (_moneyCountLabel) _moneyCountLabel->SetText(formatN0(static_cast<std::int64_t>(_cashCurrent)));
    if (_lettersCountLabel) _lettersCountLabel->SetText(formatN0(static_cast<std::int64_t>(_lettersCurrent)));
}

Routine MenuBars::UpdateMoneyAndLetters() {
    // Turbo only leaves out the counting sound here; the thirty steps still run.
    const bool turbo = turboUpdatingMoney;
    if (!turbo) startCounting();
    const std::int64_t cashFrom = _cashCurrent;
    const std::int64_t lettersFrom = _lettersCurrent;
    for (int i = 1; i <= 30; ++i) {
        co_await Wait::seconds(0.01);
        // Fetched anew at each step, since the profile can change during a wait; the count then
        // heads for the new amount.
        const PlayerDataManager* p = profile();
        if (!p) co_return;
        // Whole steps, truncated towards zero; the last one is the profile's value.
        const std::int64_t cash = cashFrom + i * (p->GetCurrentCash() - cashFrom) / 30;
        // Multiplying before dividing keeps small changes visible: from 2 to 5 letters the label
        // changes at steps 10, 20 and 30. Dividing first would give 0 until the end.
        const std::int64_t letters = lettersFrom + i * (p->GetCurrentLetters() - lettersFrom) / 30;
        if (_moneyCountLabel) _moneyCountLabel->SetText(formatN0(cash));
        if (_lettersCountLabel) _lettersCountLabel->SetText(formatN0(letters));
    }
    turboUpdatingMoney = false;
    if (!turbo) stopCounting();
    co_await Wait::nextFrame();
}

// ---- Level-up effect ------------------------------------------------------------------------

void MenuBars::PlayGainLevelFX() {
    ++levelUps_;
    if (SoundManager* sound = SoundManager::Instance(engine())) sound->PlaySelectedSound(_levelUpSound, 0);
    if (_levelLabel) {
        TweenScale& grow = TweenScale::Begin(_levelLabel->gameObject(), 0.3f, {1.5f, 1.5f, 1.5f});
        // The label grows for 0.3 s and this callback then shrinks it, and the effect object with
        // it.
        grow.finished = [this] { ScaleBackLevelLabel(); };
    }
    if (_gainLevelFX) {
        show(_gainLevelFX, true);
        TweenScale::Begin(*_gainLevelFX, 0.3f, Vector3::one()).finished = nullptr;
    }
    // 0.6 s covers the 0.3 s of growing and the 0.3 s of shrinking, so the object is switched off
    // once it has scaled away.
    menu().Invoke("HideGainLevelFX", 0.6, [this] { HideGainLevelFX(); });
}

void MenuBars::ScaleBackLevelLabel() {
    // The callback is cleared so that the end of the shrinking does not call this method again,
    // should Begin hand back the tween that grew the label.
    if (_levelLabel) TweenScale::Begin(_levelLabel->gameObject(), 0.3f, Vector3::one()).finished = nullptr;
    if (_gainLevelFX && _gainLevelFX->activeInHierarchy())
        TweenScale::Begin(*_gainLevelFX, 0.3f, Vector3{}).finished = nullptr;
}

void MenuBars::HideGainLevelFX() { show(_gainLevelFX, false); }

// ---- Sliding in and crediting ---------------------------------------------------------------

void MenuBars::setBars(Vector3 experience, Vector3 currency) {
    if (_experienceScreen) _experienceScreen->transform().setLocalPosition(experience);
    if (_currencyScreen) _currencyScreen->transform().setLocalPosition(currency);
}

void MenuBars::moveBars(Vector3 experience, Vector3 currency) {
    for (auto [bar, to] : {std::pair{_experienceScreen, experience}, std::pair{_currencyScreen, currency}}) {
        // A hidden bar is put at its goal directly instead of being tweened, so callers that want
        // a slide must show the bars first.
        if (!bar || !bar->activeInHierarchy()) {
            if (bar) bar->transform().setLocalPosition(to);
            continue;
        }
        TweenPosition& t = TweenPosition::Begin(*bar, 0.3f, to);
        t.finished = nullptr;
    }
}

void MenuBars::ShowBarsInPlace() {
    // A slide out or hide left over from an earlier showing would otherwise take the bars away
    // again. The names must match those given to Invoke.
    menu().CancelInvoke("TweenCurrencyAndExperienceOut");
    menu().CancelInvoke("HideCurrencyAndExperience");
    show(_experienceScreen, true);
    show(_currencyScreen, true);
    for (GameObject* o : _tempHideObjectsToShowCurrency) show(o, true);
    setBars(kExperienceBarPlace, kCurrencyBarPlace);
    // setBars alone would not redirect a slide still under way; this gives each visible bar a
    // tween that ends at its resting place.
    moveBars(kExperienceBarPlace, kCurrencyBarPlace);
}

// Runs the whole showing on a timetable: the bars arrive after 0.3 s, rewards are credited at 1 s,
// the bars leave at 4 s and are hidden at 4.3 s.
void MenuBars::TweenCurrencyAndExperienceIn() {
    menu().CancelInvoke("TweenCurrencyAndExperienceOut");
    menu().CancelInvoke("HideCurrencyAndExperience");
    // Placed above before being shown, so the bars do not flash at their resting place first.
    setBars(kExperienceBarAbove, kCurrencyBarAbove);
    show(_experienceScreen, true);
    show(_currencyScreen, true);
    moveBars(kExperienceBarPlace, kCurrencyBarPlace);
    creditPending_ = true;
    menu().Invoke("AddExperienceAndCurrency", 1.0, [this] { AddExperienceAndCurrency(); });
    menu().Invoke("TweenCurrencyAndExperienceOut", 4.0, [this] { TweenCurrencyAndExperienceOut(); });
}

void MenuBars::AddExperienceAndCurrency() {
    creditPending_ = false;
    PlayerDataManager* p = profile();
    if (!p) return;
    // The rewards are added to the profile before the pending ones are reset, or there would be
    // nothing left to credit.
    p->CreditRewardsToBeAdded();
    p->SaveUserData();
    p->ResetRewardsToBeAdded();
    // Needs the credited profile as its goal and the untouched labels as its start, so it follows
    // the credit and nothing may refresh the labels in between.
    UpdateExperienceCashAndLetters();
    p->TryCloudSaveAfterMilestone("AddCash", false);
}

void MenuBars::TweenCurrencyAndExperienceOut() {
    // Drops a hide that is already scheduled, so calling this twice leaves one hide, timed from
    // the latest slide.
    menu().CancelInvoke("HideCurrencyAndExperience");
    moveBars(kExperienceBarAbove, kCurrencyBarAbove);
    // The delay equals the tween's 0.3 s, so the bars are switched off only when they have left.
    menu().Invoke("HideCurrencyAndExperience", 0.3, [this] { HideCurrencyAndExperience(); });
}

void MenuBars::HideCurrencyAndExperience() {
    show(_experienceScreen, false);
    show(_currencyScreen, false);
    for (GameObject* o : _tempHideObjectsToShowCurrency) show(o, true);
}

}  // namespace trovanix
