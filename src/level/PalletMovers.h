#pragma once
// Movers placed on pallets: a pallet that drives along waypoints, and the spinning loot pallet.

#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

// The waypoints a moving pallet follows, in order. The loop, ping-pong and wait settings are kept
// for the level data; the movement goes once along the waypoints and stops at the last.
class PalletMoverBase : public Component {
    TROVANIX_COMPONENT(PalletMoverBase)
public:
    std::vector<Vector3> _waypoints;
    GameObject* _palletsContainer = nullptr;
    bool _loop = false;
    bool _pingpong = false;
    float _waitTimeAtEachPoint = 0;
};

class movingPallet : public Component {
    TROVANIX_COMPONENT(movingPallet)
public:
    PalletMoverBase* _pmb = nullptr;
    std::int32_t _currentWaypoint = 0;
    float speed = 1;  // units per second

    void FixedUpdate() override;
};

class rotateLootPallet : public Component {
    TROVANIX_COMPONENT(rotateLootPallet)
public:
    float _speed = 1;  // degrees per frame

    void Update() override;
};

}  // namespace trovanix
