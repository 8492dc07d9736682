#pragma once
// The pallet-pressure screens: a part of the in-level controller. The survival head-up display
// with the next-pallet countdown (blinking over its last five seconds), the panel between rounds
// whose button starts the next round, the drop effect, and the survival summary (dropped pallets
// and crashes into score, stars, experience and cash) or its failed screen. It is the controller's
// SurvivalSession towards the level's SurvivalManager.

#include <string>

#include "core/ComponentParts.h"
#include "platform/audio/Audio.h"
#include "platform/time/Routine.h"
#include "session/Scoring.h"

namespace trovanix {

class GameObject;
class Label;
class Sprite;
class SurvivalManager;
class UIManager;

class SurvivalScreens {
public:
    struct Widgets {
        GameObject* _PalletPressureUI = nullptr;       // the survival head-up display
        GameObject* _NextPalletLabel = nullptr;        // the next-pallet group
        Label* _NextPallettimer = nullptr;             // its countdown (a colour tween blinks it)
        GameObject* _PauseBetweenDelivieries = nullptr;
        GameObject* _levelSummaryScreenSurvivalFailed = nullptr;
        Sprite* _coin1Survival = nullptr;  // stars; each has a child label with its threshold
        Sprite* _coin2Survival = nullptr;
        Sprite* _coin3Survival = nullptr;
        Sprite* _lootBoxSurvival = nullptr;
        std::string _currentSurvivalCoinSprite = "coin_survival";
        std::string _currentSurvivalBoxSprite = "box_survival";
        std::string _redCoinSprite = "coin_red";
        std::string _greySurvivalCoinSprite = "coin_grey";
        std::string _greySurvivalBoxSprite = "box_grey";
        Label* survivalDeliveredCount = nullptr;
        Label* survivalDeliveryPoints = nullptr;
        Label* survivalCrashesCount = nullptr;
        Label* survivalCrashPoints = nullptr;
        Label* survivalTotalPoints = nullptr;
        Label* survivalExperienceEarned = nullptr;
        Label* survivalCashEarned = nullptr;
        GameObject* survivalSkipButton = nullptr;
        GameObject* survivalContinueButton = nullptr;
        static void describeFields(FieldTable<Widgets>& fields);
    };

    explicit SurvivalScreens(UIManager& owner) : ui_(owner) {}

    void Start();
    // The start popup closed: the first round begins and the display shows.
    void BeginRounds();
    // The countdown, every frame while the level runs.
    void UpdateCountdown();

    // ---- What the survival manager asks (SurvivalSession) ---------------------------------------
    void SetNextSpawnTime(float seconds);
    void ShowNextPalletLabel();
    void HideNextPalletLabel();
    void SetPauseBetweenDeliveries();
    void RemovePauseBetweenDeliveries();
    // The panel's button.
    void StartNextDelivery();
    void PlayPalletDropFX(GameObject& pallet);

    // The level failed: the display goes, the drops stop.
    void failed();
    bool hasFailed() const { return failed_; }
    // The summary or, after a failure, the failed screen.
    void ShowSummary();
    void UpdateSurvivalSummaryBeforeShowing();
    Routine UpdatingSurvivalSummaryScreen();
    void UpdateTotalPointsSurvival(float totalScore, bool lastTime);

    const Widgets& widgets() const { return w_; }
    float countdown() const { return timer_; }
    bool blinking() const { return blinking_; }
    SurvivalManager* manager() const { return manager_; }
    float palletsToDrop() const;
    const StarThresholds& thresholds() const { return thresholds_; }

    static void describeFields(FieldTable<SurvivalScreens>& fields);
    static void describeHandlers(PartHandlerTable<SurvivalScreens>& handlers);

private:
    void setStars(int stored, int reached);
    void setBlinking(bool on);

    UIManager& ui_;
    Widgets w_;
    SurvivalManager* manager_ = nullptr;
    float timer_ = 0;  // seconds to the next drop
    bool blinking_ = false;
    bool failed_ = false;
    StarThresholds thresholds_;
    RoutineHandle routine_;
};

}  // namespace trovanix
