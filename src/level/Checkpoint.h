/*
 * Declares two trigger-driven components of a driving course: LevelManager switches a checkpoint's
 * object on and then calls ActivateThisCheckpoint, and its own CollectCheckpoint calls the method
 * of that name here before it advances the course; FinishLine holds a LevelSession pointer instead
 * of the manager.
 */
#pragma once
// The checkpoint of a driving-training course and the finish (parking) location.

#include "platform/scene/Component.h"

namespace trovanix {

class Animator;
class LevelManager;
class LevelSession;

class checkpoint : public Component {
    TROVANIX_COMPONENT(checkpoint)
public:
    GameObject* _ActiveState = nullptr;
    GameObject* _CollectedState = nullptr;
    bool _fired = false;
    LevelManager* _lm = nullptr;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    void ActivateThisCheckpoint();
    void CollectCheckpoint();
    void HideCheckpointTotally();
};

class FinishLine : public Component {
    TROVANIX_COMPONENT(FinishLine)
public:
    LevelSession* _uiManager = nullptr;
    Animator* _animator = nullptr;
    bool _fired = false;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace trovanix
