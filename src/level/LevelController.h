#pragma once
// What the pallet and delivery-point components report to: the level manager of an ordinary
// level, or the rodeo level manager of a rodeo level (which implements the same operations).

namespace trovanix {

class Engine;
class GameObject;
class LevelManager;
class palletBase;

class LevelController {
public:
    virtual ~LevelController() = default;
    // The pallet was lifted / set down (a pallet may be none when a probe's body has no pallet).
    virtual void PickupPallet(palletBase* pallet) = 0;
    virtual void DropPallet(palletBase* pallet) = 0;
    // A delivery point reports that the pallet has rested on it / has left it.
    virtual void DeliverPallet(palletBase* pallet, GameObject& deliveryPoint) = 0;
    virtual void UndeliverPallet(palletBase* pallet, GameObject& deliveryPoint) = 0;
    // Reversed delivery: delivery point 0 forgets its occupant; a vanished pallet asks for the finish.
    virtual void UnmarkDeliveryLocationAsDeliveredReversed() = 0;
    virtual void ShowFinishLocationReversed() = 0;
};

// The level manager on the scene object "LevelManager", if any.
LevelManager* FindLevelManager(Engine& engine);
// The controller on the scene object "RodeoLevelManager", if any.
LevelController* FindRodeoLevelController(Engine& engine);

}  // namespace trovanix
