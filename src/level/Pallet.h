#pragma once
// A pallet (`palletBase`, the root with its two anchor children) and its physical body
// (`paletaDolna`), which turns forklift contacts and the body's height into pick-up and drop.

#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

class LevelController;
class LevelManager;
class LevelSession;
class Renderer;
class Rigidbody;

class palletBase : public Component {
    TROVANIX_COMPONENT(palletBase)
public:
    std::int32_t _weight = 0;
    LevelManager* _lm = nullptr;
    LevelController* _rlm = nullptr;
    Renderer* _renderer = nullptr;
    std::vector<Renderer*> listOfChildren;

    void Awake() override;
    void Start() override;

    // Reversed delivery: blink 8 times and vanish / stop that and show the pallet again.
    void DeliverMe();
    void StopDeliveringMe();
    // The loot pallet was lifted: vanish and report it.
    void CollectMe();
    bool IsBlinking() const;

    // The level manager if there is one, else the rodeo level manager.
    LevelController* levelController() const;
    // Child `index` of the pallet (0: where the marker hangs at start, 1: where it waits).
    GameObject* anchor(std::size_t index) const;

private:
    Routine BlinkAndDisappear();
    Routine BlinkAndDisappearLootbox();
    void setRenderersEnabled(bool value);
    void findControllers();

    RoutineHandle blink_;
};

class paletaDolna : public Component {
    TROVANIX_COMPONENT(paletaDolna)
public:
    bool _activated = false;
    bool _thisIsSurvivalPallet = false;
    bool _landedOnGround = false;
    Rigidbody* _PalletRb = nullptr;
    palletBase* _pb = nullptr;
    bool _isLootBox = false;
    float _delayBeforeAction = 1;
    float _delayBeforeActionCurrent = 0;
    std::vector<GameObject*> currentCollisions;
    bool _picked = false;
    bool _dropped = true;
    bool _touching = false;
    float _baseYposition = 0;
    LevelSession* _uiManager = nullptr;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnCollisionExit(const Collision& collision) override;

    // The body's height in its parent's space, against which lifting is measured.
    float localHeight() const;

private:
    bool inSurvivalLevel() const;
};

}  // namespace trovanix
