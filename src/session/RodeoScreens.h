#pragma once
// The rodeo screens: a part of the in-level controller. The rodeo start popup with its task text,
// the pallet count and its icon (pallets, the basketball, the bowling pins), the bowling finish
// once every pin is down, and the rodeo summary (time bonus, crashes, stars, experience and cash)
// or, after a failure, the rodeo failure screen; the way back to the rodeo level screen.

#include <memory>
#include <string>
#include <vector>

#include "core/ComponentParts.h"
#include "platform/math/Math.h"
#include "platform/services/GameServices.h"
#include "platform/time/Routine.h"
#include "session/Scoring.h"

namespace trovanix {

class GameObject;
class Label;
class RodeoLevelManager;
class Sprite;
class UIManager;

using GameServicesRow = GameServices::LeaderboardEntry;

class RodeoScreens {
public:
    struct Widgets {
        Label* _rodeoTaskLabel = nullptr;          // on the rodeo start popup
        GameObject* _rodeoBaseIcon = nullptr;      // the pallet count's icons
        GameObject* _rodeoBasketballIcon = nullptr;
        GameObject* _rodeoBowlingIcon = nullptr;
        GameObject* _levelSummaryScreenRodeoFailed = nullptr;
        Sprite* _rodeoCoin1 = nullptr;  // stars; each has a child label with its threshold
        Sprite* _rodeoCoin2 = nullptr;
        Sprite* _rodeoCoin3 = nullptr;
        Sprite* _rodeoLootBox = nullptr;
        std::string _violetCoinSprite = "coin_violet";
        std::string _greyRodeoCoinSprite = "coin_grey";
        std::string _goldRodeoBoxSprite = "box_gold";
        std::string _greyRodeoBoxSprite = "box_grey";
        Label* rodeoTotalPoints = nullptr;
        Label* rodeoLettersCount = nullptr;
        Label* rodeoFinalTime = nullptr;
        Label* rodeoTimeBonus = nullptr;
        Label* rodeoCrashesCount = nullptr;
        Label* rodeoCrashPoints = nullptr;
        Label* rodeoExperienceEarned = nullptr;
        Label* rodeoCashEarned = nullptr;
        GameObject* rodeoSkipButton = nullptr;
        GameObject* rodeoContinueButton = nullptr;
        // The leaderboard panel: five rows (rank, player, score), the local player's highlighted.
        GameObject* _rodeoLeaderboard = nullptr;
        std::vector<Label*> _rodeoLeaderboardRows;
        Color _leaderboardRowColor = Color::white();
        Color _leaderboardLocalRowColor{1.0f, 0.82f, 0.0f, 1.0f};
        static void describeFields(FieldTable<Widgets>& fields);
    };

    explicit RodeoScreens(UIManager& owner) : ui_(owner) {}

    void Start();
    // Pallets to deliver for the level's variant (pallets, 1 ball, the pins).
    float palletsToDeliver() const;
    void ShowStartPopup();
    // A delivery was counted: a bowling level finishes once every pin is down.
    void afterDelivery();

    void ShowSummary();
    void UpdateRodeoSummaryBeforeShowing();
    Routine UpdatingRodeoSummaryScreen();
    void UpdateTotalPointsRodeo(float totalScore, bool lastTime);
    void SkipRodeoSummary();
    void ContinueToRodeo();

    const Widgets& widgets() const { return w_; }
    RodeoLevelManager* manager() const { return manager_; }
    float timeBonus() const { return _finalTimeBonus; }

    static void describeFields(FieldTable<RodeoScreens>& fields);
    static void describeHandlers(PartHandlerTable<RodeoScreens>& handlers);

    // The score goes to the level's leaderboard and the panel shows its best rows (signed in only).
    void ReportAndShowLeaderboard(float score);

private:
    void setStars(int stars);
    void showLeaderboard(const std::vector<GameServicesRow>& rows);

    UIManager& ui_;
    Widgets w_;
    float _rodeoMaxPoints = 10000;
    float _finalTimeBonus = 0;
    StarThresholds thresholds_;
    RodeoLevelManager* manager_ = nullptr;
    bool bowlingFinished_ = false;
    RoutineHandle routine_;
    // Answers of the game services that arrive after the level is gone find this expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace trovanix
