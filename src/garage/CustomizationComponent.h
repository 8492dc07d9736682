#pragma once
// Dresses a model with the equipped garage items: a driver model (one of `_humanModels`), or a
// forklift's paint, attachments of the four other-item slots and exhaust. The garage previews,
// the menu's forklift and driver and the level's forklift each carry one.

#include <string>
#include <string_view>
#include <vector>

#include "camera/CameraModes.h"
#include "platform/scene/Component.h"

namespace trovanix {

class CustomizationComponent : public Component, public DriverModelHolder {
    TROVANIX_COMPONENT(CustomizationComponent)
public:
    std::vector<GameObject*> _humanModels;
    bool _isHuman = false;
    bool _isManager = false;
    std::vector<GameObject*> _specialsSlot1_1, _specialsSlot1_2, _specialsSlot1_3, _specialsSlot1_4;
    std::vector<GameObject*> _specialsSlot2, _specialsSlot3, _specialsSlot4;
    std::vector<GameObject*> _exhausts;
    std::vector<std::string> _normalForkliftMaterials;
    std::string _lockedMaterial;

    void Awake() override;
    // The driver model shown now, for a driver who is not the manager.
    GameObject* currentDriverModel() const override { return _isHuman && !_isManager ? shownDriver_ : nullptr; }

    void SwitchDriver(int id);
    void SwitchDriverToLocked(int id);
    void SwitchColor(int colorID, bool locked);
    void SwitchColorToLocked(int colorID) { SwitchColor(colorID, true); }
    void SwitchSpecialSlot1(int id, bool locked);
    void SwitchSpecialSlot2(int id, bool locked) { switchSlot(2, id, locked); }
    void SwitchSpecialSlot3(int id, bool locked) { switchSlot(3, id, locked); }
    void SwitchSpecialSlot4(int id, bool locked) { switchSlot(4, id, locked); }
    // Shows the exhaust of a forklift type ("0".."7"); other texts change nothing.
    void SwitchExhaust(std::string_view type);
    // An other item (0..15) in the slot its number belongs to.
    void SwitchSpecial(int item, bool locked);
    // Wears everything the profile has equipped.
    void WearCurrent();

private:
    void switchDriver(int id, bool locked);
    void switchSlot(int slot, int id, bool locked);
    void dress(GameObject* object, bool locked);
    // The normal material of every driver model's renderers, in walk order.
    std::vector<std::vector<std::string>> driverMaterials_;
    GameObject* shownDriver_ = nullptr;
};

}  // namespace trovanix
