// What the level's collectibles and mini-challenges ask of the in-level controller: the poster
// found (its panel is level/PosterPanel.h), the winter snowball and nutcrackers, the rodeo
// failure and the bowling finish. The letters are UIManagerChallenges.cpp.

#include "level/LevelManager.h"
#include "level/PosterPanel.h"
#include "level/Props.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "vehicle/FloatText.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix {

namespace {

constexpr int kPosterAchievement = 0;
constexpr int kAllPostersAchievement = 1;
constexpr int kPosterChallengeId = 3;
constexpr int kSnowballChallengeId = 4;
constexpr int kNutcrackersChallengeId = 5;
constexpr int kWinterIcon = 4;
constexpr int kLastLevelWithPoster = 79;

}  // namespace

// ---- Poster ----------------------------------------------------------------------------------

void UIManager::ShowPoster() {
    if (auto* panel = engine().FindObjectOfType<PosterCollectPanel>()) {
        const std::int32_t id = panel->ShowPoster(_pdM);
        if (id > 0) _unlockedPosterId = id;
    }
    // The level waits under the panel until it is claimed.
    _controls.ReleaseControls();
    _controls.HideAllOnScreenButtons();
    _timepaused = true;
    _controls.setLocked(true);
}

void UIManager::CompletePostersChallenge() {
    ShowPoster();
    if (!_pdM) return;
    const int level = _pdM->LevelId();
    if (_pdM->GetChallenge_4_Progress(level) > 0) {
        engine().log().info("Posters challenge was already completed");
        return;
    }
    payChallenge(_cashReward_NormalChallenge2);
    _posterFound = true;
    _postersFound = true;
    std::string name = Localization::of(engine()).Get("ChallengeNameLabel_Poster");
    name += " [$";
    name += floatText(_cashReward_NormalChallenge2).view();
    name += "]";
    ShowChallengeCompletedPopup(name, challengeIcon(kPosterChallengeId), Localization::of(engine()).Get("CompletedLabel"),
                                false);
    // With every poster already collected a random one was shown: no item changes.
    if (_unlockedPosterId >= kFirstPosterItem) _pdM->ChangeUnlockData(_unlockedPosterId, 1);
    _pdM->UnlockChallenge4(level, 1);
    _pdM->SaveUserData();
    engine().log().info("Posters challenge completed");
    _pdM->UnlockAchievement(kPosterAchievement);
    bool everyPoster = true;
    for (int id = 1; id <= kLastLevelWithPoster && everyPoster; ++id) everyPoster = _pdM->GetChallenge_4_Progress(id) > 0;
    if (everyPoster) _pdM->UnlockAchievement(kAllPostersAchievement);
}

void UIManager::AfterPosterClaimed() {
    _timepaused = false;
    _controls.setLocked(false);
    _controls.ShowAllOnScreenButtons();
}

// ---- Winter mini-challenges --------------------------------------------------------------------

void UIManager::SetSnowballSize(float size) {
    // Reported every physics step while the ball rolls: the log says so once a second at most.
    const double now = engine().time().timeAsDouble();
    if (now - _rollingLoggedAt >= 1.0) {
        _rollingLoggedAt = now;
        engine().log().info("Rolling");
    }
    _snowBallSize = size;
    if (!_pdM) return;
    const int level = _pdM->LevelId();
    const std::string completed = Localization::of(engine()).Get("CompletedLabel");
    if (size > 3 && _pdM->GetChallenge_2_Progress(level) == 0) {
        engine().log().info("Ball size reached 3m");
        ShowChallengeCompletedPopup(challengeName(_challengeEasyNames, kSnowballChallengeId), challengeIcon(kWinterIcon),
                                    completed, false);
        _pdM->UnlockChallenge2(level, 1);
        _pdM->SaveUserData();
    }
    if (size > 6 && _pdM->GetChallenge_2_Progress(level) < 2) {
        engine().log().info("Ball size reached 6m");
        ShowChallengeCompletedPopup(challengeName(_challengeHardNames, kSnowballChallengeId), challengeIcon(kWinterIcon),
                                    completed, false);
        _pdM->UnlockChallenge2(level, 2);
        _pdM->SaveUserData();
    }
}

void UIManager::CompleteNutcrackersChallenge() {
    if (!isWinterLevel() || _nutcrackersCracked >= 2) return;
    ++_nutcrackersCracked;
    engine().log().info("Nutcrackers cracked +1");
    if (_nutcrackersCracked < 2 || !_pdM) return;
    const int level = _pdM->LevelId();
    if (_pdM->GetChallenge_3_Progress(level) != 0) return;
    engine().log().info("Nutcrackers completed!");
    ShowChallengeCompletedPopup(challengeName(_challengeEasyNames, kNutcrackersChallengeId), challengeIcon(kWinterIcon),
                                Localization::of(engine()).Get("CompletedLabel"), false);
    _pdM->UnlockChallenge3(level, 1);
    _pdM->SaveUserData();
}

// ---- Rodeo -----------------------------------------------------------------------------------

void UIManager::FailRodeoMode(GameObject& culprit) {
    if (_ended || isSandboxLevel()) return;
    _ended = true;
    DeactivateBeforeSummary();
    playSound(_collisionSound);
    showCrashMarkerOver(culprit);
    if (_rodeoFailMessage) _rodeoFailMessage->SetActive(true);
    _rodeoFailed = true;
    if (CollisitonFXObject) CollisitonFXObject->SetActive(false);
    Invoke("AdBeforeSummary", 3.0, [this] { AdBeforeSummary(); });
}

void UIManager::FinishBowlingMode() {
    if (_ended) return;
    _ended = true;
    Invoke("FinishBowlingMode2", 2.0, [this] { FinishBowlingMode2(); });
}

void UIManager::FinishBowlingMode2() {
    _controls.DisableControls(0);
    _controls.DisableControls(1);
    _controls.DisableControls(4);
    _controls.TurnOffForkliftControls();
    if (Forklift_Controller* forklift = _controls.controlledForklift()) forklift->DeactivateControl();
    Invoke("AdBeforeSummary", 1.0, [this] { AdBeforeSummary(); });
}

}  // namespace trovanix
