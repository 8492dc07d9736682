#pragma once
// What a level offers besides its pallets: the letters F, O, R, K and the safety poster
// (`CollectibleObject`), and the mini-challenges of winter levels (the snowball, the nutcrackers)
// and of rodeo levels (the basketball, the bowling pins). They report to the session
// (LevelSession), which shows their effect and records the challenges.

#include <string>

#include "platform/audio/Audio.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

class Animator;
class LevelSession;
class Rigidbody;

class CollectibleObject : public Component {
    TROVANIX_COMPONENT(CollectibleObject)
public:
    std::string _collectibleName;  // the letter: "F", "O", "R" or "K"
    std::int32_t _childEnable = 0;  // which look (child of the first child) to show
    GameObject* _CollectFX = nullptr;
    GameObject* _CollectFXBlue = nullptr;  // the winter levels' effect
    AudioClip _collectSound;
    LevelSession* _uiManager = nullptr;
    Animator* _animator = nullptr;  // "Collected" is set on it
    bool _thisIsSafetyPoster = false;
    bool _collected = false;

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;
    // Collects it (once): the session hears of it, the look and the effect change, and the item
    // hides itself kCollectedSeconds later.
    void CollectItem();
    void DestroyItem();
    static constexpr double kCollectedSeconds = 1.0;
    // What can pick it up: the forklift, its forks, a pallet or a loose prop.
    static bool Collects(const GameObject& other);

private:
    void touched(const GameObject& other);
    bool handedOver_ = false;
};

// A snowball (winter levels): grows as it rolls, faster on snow, and reports its size.
class SnowBall : public Component {
    TROVANIX_COMPONENT(SnowBall)
public:
    Rigidbody* _rb = nullptr;
    bool _isOnSnow = false;
    Quaternion lastRot{};
    float _currentScale = 0;  // 0: the object's scale at start
    LevelSession* _ui = nullptr;
    bool _useInSandbox = false;

    void Start() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    bool saidNoUi_ = false;
};

// A nutcracker (winter levels): the first knock by the forklift, a pallet or a loose prop cracks
// it and counts it with the session's nutcrackers challenge.
class Nutcracker : public Component {
    TROVANIX_COMPONENT(Nutcracker)
public:
    Animator* _animator = nullptr;  // "Cracked" is set on it
    bool _cracked = false;

    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

private:
    void touched(const GameObject& other);
};

// The rodeo basketball: into the goal it counts one delivery and ends the level 2 s later; into a
// wall or a pallet it fails the level; a bin slows it.
class Basketball : public Component {
    TROVANIX_COMPONENT(Basketball)
public:
    LevelSession* _uiManager = nullptr;
    bool _stopped = false;
    Rigidbody* _rb = nullptr;

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

private:
    void damp(float linear, float angular);
};

// A rodeo bowling pin: knocked out of place it counts one delivery, once.
class BowlingPin : public Component {
    TROVANIX_COMPONENT(BowlingPin)
public:
    LevelSession* _uiManager = nullptr;
    bool _stopped = false;
    Rigidbody* _rb = nullptr;
    Vector3 _initialPosition{};

    void Start() override;
    void Update() override;
};

}  // namespace trovanix
