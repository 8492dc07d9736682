#pragma once
// The in-level controller: one per level scene, on the object "UI Root" of the in-level interface
// scene "Ingame_UI", found as the single instance of its type. To the scene and to the widgets that
// call its handlers by name it is one component; inside, its concerns are parts it owns, each a
// class with its own state whose scene fields and handlers join this component's tables under
// their own names (core/ComponentParts.h):
//
//   controls()    src/vehicle/DrivingControls   the driving controls the forklift reads (DrivingInput)
//   flow()        src/session/LevelFlow         start, start popups, timer, counts, end, pause, leaving
//   banners()     src/session/BannerQueue       the queued banner popups and the delivery ticks
//   summaries()   src/session/LevelSummaries    the level summaries, their count-up and rewards
//   challenges()  src/session/ChallengeScreens  the challenges: conditions, cash, lines, letters
//   survival()    src/session/SurvivalScreens   pallet pressure: countdown, rounds panel, summary
//   rodeo()       src/session/RodeoScreens      rodeo: start popup, count, bowling finish, summary
//   pauseSettings() src/session/PauseSettings   the pause panel's settings: sound, music, graphics
//   shortcuts()   src/session/LevelShortcuts    restart, quit, toggles, timed hints, coming back
//
// The level reaches the controller through LevelSession, the forklift through DrivingInputOwner.

#include <string>
#include <string_view>

#include "camera/FollowCamera.h"
#include "core/Singleton.h"
#include "level/LevelSession.h"
#include "level/SurvivalSession.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventBinding.h"
#include "session/BannerQueue.h"
#include "session/ChallengeScreens.h"
#include "session/LevelFlow.h"
#include "session/LevelShortcuts.h"
#include "session/LevelSummaries.h"
#include "session/RodeoScreens.h"
#include "session/SurvivalScreens.h"
#include "session/PauseSettings.h"
#include "vehicle/DrivingControls.h"

namespace trovanix {

class GameObject;
class PlayerDataManager;

class UIManager : public Singleton<UIManager>, public DrivingInputOwner, public LevelSession, public SurvivalSession,
                  public CameraInputGate {
    TROVANIX_COMPONENT(UIManager)
public:
    // What the orbit camera asks before it takes a gesture.
    bool touchingDrivingControl() const override { return _controls.GetTouchingControls(); }
    bool cameraControlLocked() const override { return _controls.cameraLocked(); }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override { _shortcuts.ApplicationFocus(focused); }
    void OnApplicationPause(bool paused) override { _shortcuts.ApplicationPause(paused); }

    // ---- Parts -------------------------------------------------------------------------------
    DrivingControls& controls() { return _controls; }
    const DrivingControls& controls() const { return _controls; }
    LevelFlow& flow() { return _flow; }
    const LevelFlow& flow() const { return _flow; }
    BannerQueue& banners() { return _banners; }
    const BannerQueue& banners() const { return _banners; }
    LevelSummaries& summaries() { return _summaries; }
    const LevelSummaries& summaries() const { return _summaries; }
    ChallengeScreens& challenges() { return _challenges; }
    const ChallengeScreens& challenges() const { return _challenges; }
    SurvivalScreens& survival() { return _survival; }
    const SurvivalScreens& survival() const { return _survival; }
    RodeoScreens& rodeo() { return _rodeo; }
    const RodeoScreens& rodeo() const { return _rodeo; }
    PauseSettings& pauseSettings() { return _pauseSettings; }
    const PauseSettings& pauseSettings() const { return _pauseSettings; }
    LevelShortcuts& shortcuts() { return _shortcuts; }
    DrivingInput& drivingInput() override { return _controls; }

    // The profile, taken when the controller wakes.
    PlayerDataManager* profile() const { return _pdM; }

    // ---- What the level calls (LevelSession): handed to the parts ------------------------------
    void SetDirectionalArrowTarget(GameObject* target) override { _flow.SetDirectionalArrowTarget(target); }
    void RegisterPalletDelivery() override { _flow.RegisterPalletDelivery(); }
    void UnregisterPalletDelivery() override { _flow.UnregisterPalletDelivery(); }
    void RegisterCheckpointCollection() override { _flow.RegisterCheckpointCollection(); }
    void PlayCheckpointCollectSound() override { _flow.PlayCheckpointCollectSound(); }
    void ShowChallengeCompletedPopup(const std::string& text, std::string_view icon,
                                     const std::string& additionalText, bool isHard) override {
        _banners.Show(text, icon, additionalText, isHard);
    }
    void ShowTickAfterPalletDelivered(GameObject& anchor) override { _banners.ShowTick(anchor); }
    void AdBeforeSummary() override { _flow.AdBeforeSummary(); }
    void ShowBoxCollectPanel() override { _flow.ShowBoxCollectPanel(); }
    void FailSurvivalMode(GameObject& pallet) override { _flow.FailSurvivalMode(pallet); }
    void PlayPalletDropFX(GameObject& pallet) override { _survival.PlayPalletDropFX(pallet); }
    void TimePenaltyOnCollision(GameObject* anchor, float penalty) override {
        _flow.TimePenaltyOnCollision(anchor, penalty);
    }
    void FailRodeoMode(GameObject& culprit) override { _flow.FailRodeoMode(culprit); }
    void CollectLetters(const std::string& letter) override { _challenges.CollectLetters(letter); }
    void CompletePostersChallenge() override { _challenges.CompletePostersChallenge(); }
    void AfterPosterClaimed() override { _flow.AfterPosterClaimed(); }
    void SetSnowballSize(float size) override { _challenges.SetSnowballSize(size); }
    void CompleteNutcrackersChallenge() override { _flow.CompleteNutcrackersChallenge(); }
    void FinishBowlingMode() override { _flow.FinishBowlingMode(); }
    void ShowPopup(int id) override { _flow.ShowPopup(id); }
    void EnableControls(int group) override { _controls.EnableControls(group); }
    void ShowControlOutline(int index) override { _controls.ShowControlOutline(index); }
    void UnlockCamera() override { _controls.setCameraLocked(false); }

    // ---- What the survival manager calls (SurvivalSession) ----------------------------------------
    void SetNextSpawnTime(float seconds) override { _survival.SetNextSpawnTime(seconds); }
    void ShowNextPalletLabel() override { _survival.ShowNextPalletLabel(); }
    void HideNextPalletLabel() override { _survival.HideNextPalletLabel(); }
    void SetPauseBetweenDeliveries() override { _survival.SetPauseBetweenDeliveries(); }
    void RemovePauseBetweenDeliveries() override { _survival.RemovePauseBetweenDeliveries(); }
    bool SurvivalLevelEnded() const override { return _flow.ended() || _flow.summaryDisplayed(); }

    static void describeParts(FieldTable<UIManager>& fields);
    static void describeParts(HandlerTable<UIManager>& handlers);

private:
    PlayerDataManager* _pdM = nullptr;
    LevelFlow _flow{*this};                    // the level's course, pause and leaving
    DrivingControls _controls{*this, _flow};   // the driving controls the forklift reads
    BannerQueue _banners{*this};               // the banner popups and the delivery ticks
    LevelSummaries _summaries{*this};          // the level summaries and their rewards
    ChallengeScreens _challenges{*this};       // the challenges, their lines and their cash
    SurvivalScreens _survival{*this};          // pallet pressure's display and summary
    RodeoScreens _rodeo{*this};                // the rodeo's popup, count and summary
    PauseSettings _pauseSettings{*this};       // the pause panel's settings
    LevelShortcuts _shortcuts{*this};          // restart, quit, toggles, hints, coming back
};

}  // namespace trovanix
