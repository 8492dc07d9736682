// The challenges the level's collectibles complete: the poster found (its panel is
// level/PosterPanel.h) and the winter snowball. The letters are ChallengeScreens.cpp.

#include "session/ChallengeScreens.h"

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
// Inclusive upper bound of the poster scan in CompletePostersChallenge, which starts at level 1.
constexpr int kLastLevelWithPoster = 79;

}  // namespace

// ---- Poster ----------------------------------------------------------------------------------

void ChallengeScreens::ShowPoster() {
    if (auto* panel = engine().FindObjectOfType<PosterCollectPanel>()) {
        const std::int32_t id = panel->ShowPoster(ui_.profile());
        // Only a positive id is kept, so a panel that returns 0 leaves the earlier
        // _unlockedPosterId in place.
        if (id > 0) _unlockedPosterId = id;
    }
    ui_.flow().holdForPoster();
}

// Shows the poster first, whatever the profile holds, because the item unlock further down reads
// the id that ShowPoster stores. Without a profile it ends there: nothing is paid or recorded.
void ChallengeScreens::CompletePostersChallenge() {
    ShowPoster();
    if (!ui_.profile()) return;
    const int level = ui_.profile()->LevelId();
    // Everything that pays or records sits behind this check. On a level whose poster progress is
    // already above 0 only the panel appears, and _posterFound is left as it was.
    if (ui_.profile()->GetChallenge_4_Progress(level) > 0) {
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
    ui_.banners().Show(name, challengeIcon(kPosterChallengeId), Localization::of(engine()).Get("CompletedLabel"),
                                false);
    // With every poster already collected a random one was shown: no item changes.
    if (_unlockedPosterId >= kFirstPosterItem) ui_.profile()->ChangeUnlockData(_unlockedPosterId, 1);
    // Has to come before the scan below, which reads the progress of this level along with the
    // others.
    ui_.profile()->UnlockChallenge4(level, 1);
    ui_.profile()->SaveUserData();
    engine().log().info("Posters challenge completed");
    ui_.profile()->UnlockAchievement(kPosterAchievement);
    bool everyPoster = true;
    // The scan stops at the first level without a recorded poster, so a single gap withholds the
    // second achievement.
    for (int id = 1; id <= kLastLevelWithPoster && everyPoster; ++id)
        everyPoster = ui_.profile()->GetChallenge_4_Progress(id) > 0;
    if (everyPoster) ui_.profile()->UnlockAchievement(kAllPostersAchievement);
}

// Progress of challenge 2 carries both steps in one number: 0 for none, 1 after the first, 2 after
// the second. The comparisons are strict, so a size of exactly 3 completes nothing. If a report
// jumps from 2.9 to 6.5 at progress 0, both blocks run in one call and the record is written as 1,
// then 2.
void ChallengeScreens::SetSnowballSize(float size) {
    // Reported every physics step while the ball rolls: the log says so once a second at most.
    const double now = engine().time().timeAsDouble();
    if (now - _rollingLoggedAt >= 1.0) {
        _rollingLoggedAt = now;
        engine().log().info("Rolling");
    }
    // Stored ahead of the profile check, so snowballSize() is current even when nothing can be
    // recorded.
    _snowBallSize = size;
    if (!ui_.profile()) return;
    const int level = ui_.profile()->LevelId();
    const std::string completed = Localization::of(engine()).Get("CompletedLabel");
    if (size > 3 && ui_.profile()->GetChallenge_2_Progress(level) == 0) {
        engine().log().info("Ball size reached 3m");
        ui_.banners().Show(challengeName(w_._challengeEasyNames, kSnowballChallengeId), challengeIcon(kWinterIcon),
                                    completed, false);
        ui_.profile()->UnlockChallenge2(level, 1);
        ui_.profile()->SaveUserData();
    }
    // Tests for below 2 rather than equal to 1, so this step doesn't depend on the first one
    // having been recorded.
    if (size > 6 && ui_.profile()->GetChallenge_2_Progress(level) < 2) {
        engine().log().info("Ball size reached 6m");
        ui_.banners().Show(challengeName(w_._challengeHardNames, kSnowballChallengeId), challengeIcon(kWinterIcon),
                                    completed, false);
        ui_.profile()->UnlockChallenge2(level, 2);
        ui_.profile()->SaveUserData();
    }
}

}  // namespace trovanix
