#pragma once
// A delivery point: decides when a pallet's delivery probe has rested inside its trigger volume
// (delivery) or stayed away (undelivery) for `_timout` seconds. Each pallet that reaches the volume
// is followed on its own, so a second pallet passing through never changes what the point knows
// of the first: a pallet counts while it stands on the point and stops counting once it has left.

#include <vector>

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
    // Summaries over the pallets followed: one stands in the volume, one is counted delivered here.
    bool _colliding = false;
    bool _delivered = false;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    void ResetThisTrigger();

    // One pallet (none for a probe without a pallet) as this point sees it.
    struct Visit {
        palletBase* pallet = nullptr;
        int probesInside = 0;    // probes of the pallet overlapping the volume now
        bool delivered = false;  // counted as delivered here
        float timeout = 0;       // seconds left until `inside` becomes the counted state
    };
    const std::vector<Visit>& visits() const { return visits_; }

private:
    LevelController* controller() const;
    // The pallet of a probe's body, or none.
    static palletBase* palletOfProbe(Collider& probe);
    Visit& visitOf(palletBase* pallet);
    void settle(Visit& visit);
    void summarise();

    std::vector<Visit> visits_;
};

}  // namespace trovanix
