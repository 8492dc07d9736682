#pragma once
// A delivery point: decides when a pallet's delivery probe has rested inside its trigger volume
// (delivery) or stayed away (undelivery) for `_timout` seconds.

#include "platform/scene/Component.h"

namespace trovanix {

class LevelController;
class LevelManager;
class palletBase;

class DeliveryTrigger : public Component {
    TROVANIX_COMPONENT(DeliveryTrigger)
public:
    LevelManager* _lm = nullptr;
    LevelController* _rlm = nullptr;
    float _timout = 1;
    float _currentTimeout = 0;
    bool _colliding = false;
    bool _delivered = false;
    palletBase* _currentPb = nullptr;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void ResetThisTrigger();
    void MarkAsDelivered();
    void UnmarkDelivered();

private:
    LevelController* controller() const;
    // The pallet of a probe's body, or none.
    static palletBase* palletOfProbe(Collider& probe);
};

}  // namespace trovanix
