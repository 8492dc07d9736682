// What the level's contents ask of the level flow: the poster panel's hold on the level, the
// winter nutcrackers, the rodeo failure and the bowling finish.

#include "session/LevelFlow.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "vehicle/Forklift_Controller.h"

namespace trovanix {

namespace {

// Holds the level under the poster panel, counts cracked nutcrackers, and ends a rodeo or bowling
// level. Both endings set `_ended` before their delay, so a later call to either returns at once
// and cannot queue a second summary. They reach AdBeforeSummary through the owner's timed calls:
// rodeo after 3 seconds, bowling after 2 + 1 seconds by way of FinishBowlingMode2.
constexpr int kNutcrackersChallengeId = 5;
constexpr int kWinterIcon = 4;

}  // namespace

void LevelFlow::holdForPoster() {
    // The level waits under the panel until it is claimed.
    ui_.controls().ReleaseControls();
    ui_.controls().HideAllOnScreenButtons();
    // This holds the timer only, so the controls need their own lock. AfterPosterClaimed has to
    // undo both, or the level stays held.
    _timepaused = true;
    ui_.controls().setLocked(true);
}

void LevelFlow::AfterPosterClaimed() {
    _timepaused = false;
    ui_.controls().setLocked(false);
    ui_.controls().ShowAllOnScreenButtons();
}

void LevelFlow::CompleteNutcrackersChallenge() {
    // The cap stops the count at 2: the second crack goes on to the unlock, a third returns here.
    if (!isWinterLevel() || _nutcrackersCracked >= 2) return;
    ++_nutcrackersCracked;
    engine().log().info("Nutcrackers cracked +1");
    if (_nutcrackersCracked < 2 || !ui_.profile()) return;
    const int level = ui_.profile()->LevelId();
    // Nonzero stored progress is left alone, so a replay shows no second banner and saves nothing.
    if (ui_.profile()->GetChallenge_3_Progress(level) != 0) return;
    engine().log().info("Nutcrackers completed!");
    ui_.banners().Show(ui_.challenges().easyChallengeName(kNutcrackersChallengeId),
                       ui_.challenges().challengeIcon(kWinterIcon), Localization::of(engine()).Get("CompletedLabel"),
                       false);
    ui_.profile()->UnlockChallenge3(level, 1);
    ui_.profile()->SaveUserData();
}

void LevelFlow::FailRodeoMode(GameObject& culprit) {
    if (_ended || isSandboxLevel()) return;
    _ended = true;
    DeactivateBeforeSummary();
    playSound(w_._collisionSound);
    showCrashMarkerOver(culprit);
    if (w_._rodeoFailMessage) w_._rodeoFailMessage->SetActive(true);
    _rodeoFailed = true;
    if (w_.CollisitonFXObject) w_.CollisitonFXObject->SetActive(false);
    ui_.Invoke("AdBeforeSummary", 3.0, [this] { AdBeforeSummary(); });
}

void LevelFlow::FinishBowlingMode() {
    if (_ended) return;
    _ended = true;
    ui_.Invoke("FinishBowlingMode2", 2.0, [this] { FinishBowlingMode2(); });
}

void LevelFlow::FinishBowlingMode2() {
    ui_.controls().DisableControls(0);
    ui_.controls().DisableControls(1);
    ui_.controls().DisableControls(4);
    ui_.controls().TurnOffForkliftControls();
    if (Forklift_Controller* forklift = ui_.controls().controlledForklift()) forklift->DeactivateControl();
    ui_.Invoke("AdBeforeSummary", 1.0, [this] { AdBeforeSummary(); });
}

}  // namespace trovanix
