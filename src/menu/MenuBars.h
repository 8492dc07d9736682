#pragma once
// The currency bar (cash and letters) and the experience bar (license level, its name, a progress
// bar and current/needed): counting animations, level-ups, and the crediting of the rewards a
// level left pending in the profile.

#include <array>
#include <cstdint>
#include <vector>

#include "menu/MenuPart.h"
#include "platform/audio/Audio.h"
#include "platform/time/Routine.h"

namespace trovanix {

class Label;
class ProgressBar;
class AudioSource;

// The 25 experience thresholds of the license levels.
inline constexpr std::array<std::int32_t, 25> kLicenseThresholds = {
    0,      2500,   7500,   15000,  25000,  37500,   52500,   72500,   97500,   127500,  167500,  217500, 277500,
    347500, 427500, 522500, 632500, 757500, 897500, 1052500, 1227500, 1422500, 1637500, 1872500, 2127500};

// The license level of an experience value: the number of thresholds at or below it (1..25).
int LicenseLevelOf(std::int64_t experience);
// The span of a level for the progress bar (level 25 uses level 24's).
std::int32_t LicenseLevelBase(int level);
std::int32_t LicenseLevelTop(int level);

class MenuBars : public MenuPart {
public:
    // ---- Scene fields --------------------------------------------------------------------
    GameObject* _experienceScreen = nullptr;
    GameObject* _currencyScreen = nullptr;
    Label* _moneyCountLabel = nullptr;
    Label* _lettersCountLabel = nullptr;
    Label* _levelLabel = nullptr;
    Label* _licenseLevelNameLabel = nullptr;
    Label* _licenseLevelProgressBarLabel = nullptr;
    ProgressBar* _licenseLevelProgressBar = nullptr;
    GameObject* _gainLevelFX = nullptr;
    AudioSource* _countingSoundSource = nullptr;
    AudioClip _levelUpSound;
    std::vector<GameObject*> _tempHideObjectsToShowCurrency;

    static void describeFields(FieldTable<MenuBars>& fields);
    static void describeHandlers(PartHandlerTable<MenuBars>& handlers);

    // ---- State ---------------------------------------------------------------------------
    bool turboUpdatingExperience = false;
    bool turboUpdatingMoney = false;
    std::int32_t _cashCurrent = 0;
    std::int32_t _lettersCurrent = 0;
    float _targetExperienceProgressBarValue = 0;
    float _targetExperience = 0;
    float _previousExperience = 0;
    float _currentMaxExperience = 0;

    // ---- Operations ----------------------------------------------------------------------
    void SetExperienceAtStart();
    void UpdateExperienceCashAndLetters();
    Routine UpdateExperience();
    Routine UpdateCurrentExperience();
    Routine UpdateMoneyAndLetters();
    void PlayGainLevelFX();
    void ScaleBackLevelLabel();
    void HideGainLevelFX();
    void TweenCurrencyAndExperienceIn();
    void AddExperienceAndCurrency();
    void TweenCurrencyAndExperienceOut();
    void HideCurrencyAndExperience();
    // Home: both bars shown in their places, a pending slide-out or hide cancelled.
    void ShowBarsInPlace();
    void ShowCountersFromProfile();
    // Per frame: the progress bar moves towards its target.
    void MoveProgressBar(float dt);

    int levelUpsShown() const { return levelUps_; }
    bool creditingPending() const { return creditPending_; }

private:
    void setBars(Vector3 experience, Vector3 currency);
    void moveBars(Vector3 experience, Vector3 currency);
    void showProgressInLevel(std::int32_t experience, int level, bool turbo);
    void setLevelLabels(int level);
    void startCounting();
    void stopCounting();
    int levelUps_ = 0;
    bool creditPending_ = false;
    int countingRoutines_ = 0;
};

}  // namespace trovanix
