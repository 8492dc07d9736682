// The challenges the level's collectibles complete: the poster found (its panel is
// level/PosterPanel.h) and the winter snowball. The letters are UIManagerChallenges.cpp; the
// poster's hold on the level, the nutcrackers and the rodeo are LevelFlowContents.cpp.

#include "level/LevelManager.h"
#include "level/PosterPanel.h"
#include "level/Props.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "vehicle/FloatText.h"

namespace trovanix {

namespace {

constexpr int kPosterAchievement = 0;
constexpr int kAllPostersAchievement = 1;
constexpr int kPosterChallengeId = 3;
constexpr int kSnowballChallengeId = 4;
constexpr int kWinterIcon = 4;
constexpr int kLastLevelWithPoster = 79;

}  // namespace

// ---- Poster ----------------------------------------------------------------------------------

void UIManager::ShowPoster() {
    if (auto* panel = engine().FindObjectOfType<PosterCollectPanel>()) {
        const std::int32_t id = panel->ShowPoster(_pdM);
        if (id > 0) _unlockedPosterId = id;
    }
    _flow.holdForPoster();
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

}  // namespace trovanix
