#pragma once
// What a pallet-pressure level's survival manager asks of the in-level controller beyond the
// ordinary session: the next-pallet countdown, the panel between rounds, whether the level has
// ended. The controller on "UI Root" implements it; the manager works on without one.

namespace trovanix {

class Engine;

class SurvivalSession {
public:
    virtual ~SurvivalSession() = default;
    // Shows the next-pallet group with its countdown set to `seconds`.
    virtual void SetNextSpawnTime(float seconds) = 0;
    virtual void ShowNextPalletLabel() = 0;
    virtual void HideNextPalletLabel() = 0;
    // The panel between rounds, whose button starts the next round.
    virtual void SetPauseBetweenDeliveries() = 0;
    virtual void RemovePauseBetweenDeliveries() = 0;
    // The level has ended (failed, or its summary is on the way).
    virtual bool SurvivalLevelEnded() const = 0;
};

// The survival session of the running level, if the controller on "UI Root" is one.
SurvivalSession* FindSurvivalSession(Engine& engine);

}  // namespace trovanix
