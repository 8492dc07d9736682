#pragma once
// The session operations the level calls: the in-level controller of the interface scene
// implements them (a component deriving from both Component and LevelSession). The level finds it
// on the scene object "UI Root", or anywhere in the loaded scenes, and works on without one.

#include <string>
#include <string_view>

namespace trovanix {

class Engine;
class GameObject;

class LevelSession {
public:
    virtual ~LevelSession() = default;

    // Points the on-screen direction arrow at the object; none hides the arrow.
    virtual void SetDirectionalArrowTarget(GameObject* target) = 0;
    // The delivered count +1 / -1, with a refresh of its label.
    virtual void RegisterPalletDelivery() = 0;
    virtual void UnregisterPalletDelivery() = 0;
    // The delivered count +1 for a checkpoint of a checkpoint course.
    virtual void RegisterCheckpointCollection() = 0;
    virtual void PlayCheckpointCollectSound() = 0;
    // The queued banner popup. `icon` names a sprite; empty for none.
    virtual void ShowChallengeCompletedPopup(const std::string& text, std::string_view icon,
                                             const std::string& additionalText, bool isHard) = 0;
    // A tick icon over the anchor object.
    virtual void ShowTickAfterPalletDelivered(GameObject& anchor) = 0;
    // Ends the level and leads to the summary.
    virtual void AdBeforeSummary() = 0;
    // The reward-box panel (the loot pallet was found).
    virtual void ShowBoxCollectPanel() = 0;
    // Pallet-pressure levels: a falling pallet was touched or landed on another pallet / landed
    // on the floor.
    virtual void FailSurvivalMode(GameObject& pallet) = 0;
    virtual void PlayPalletDropFX(GameObject& pallet) = 0;

    // ---- What the level's props and collectibles report --------------------------------------
    // A crashable prop was hit: one crash over the anchor; `penalty` is the prop's configured time
    // penalty, kept with the crash count (it does not change the timer).
    virtual void TimePenaltyOnCollision(GameObject* anchor, float penalty) = 0;
    // A rodeo level failed (a disqualification zone, the basketball); `culprit` is what failed it.
    virtual void FailRodeoMode(GameObject& culprit) = 0;
    // A letter of the letters challenge: "F", "O", "R" or "K".
    virtual void CollectLetters(const std::string& letter) = 0;
    // The level's safety poster was found / its panel was claimed and has gone.
    virtual void CompletePostersChallenge() = 0;
    virtual void AfterPosterClaimed() = 0;
    // Winter levels: the snowball's size (metres) / one more nutcracker cracked.
    virtual void SetSnowballSize(float size) = 0;
    virtual void CompleteNutcrackersChallenge() = 0;
    // Rodeo bowling: every pin of the level is down.
    virtual void FinishBowlingMode() = 0;

    // ---- The tutorial's zones (level/Tutorial.h) ----------------------------------------------
    // Shows the tutorial's step `id` (its dialogue; the controls wait for its button).
    virtual void ShowPopup(int id) = 0;
    // What a zone reveals: a control group (0 steering, 1 forks, 2 tilt, 3 camera, 4 pedals,
    // 5 forks camera), the outline of a control, camera drags.
    virtual void EnableControls(int group) = 0;
    virtual void ShowControlOutline(int index) = 0;
    virtual void UnlockCamera() = 0;
};

// The session of the running level: the one on "UI Root", else the first in the loaded scenes.
LevelSession* FindLevelSession(Engine& engine);

}  // namespace trovanix
