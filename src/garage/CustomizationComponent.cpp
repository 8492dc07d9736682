/*
 * Shows and paints the parts of one model to match the player's profile, by switching objects on
 * and off and writing material names into renderers. Awake first records the drivers' own
 * materials, then WearCurrent reads the equipped items and either picks a driver or sets
 * attachments, paint and exhaust. The public switches can also be called one at a time, with the
 * locked variants putting the locked material in place of the normal one. WearCurrent leaves a
 * human model marked as manager as it stands.
 */
#include "garage/CustomizationComponent.h"

#include <string>

#include "platform/render/Renderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {

void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void paint(GameObject& root, const std::string& material) {
    for (auto* r : root.GetComponentsInChildren<Renderer>(true)) r->material = material;
}

// Exhaust by forklift type: "0"/"1" → 3, "2"/"3" → 0, "4"/"5" → 1, "6"/"7" → 2.
int exhaustFor(std::string_view type) {
    // Exactly one character from '0' to '7' passes, which keeps the table index below in range; -1
    // tells SwitchExhaust to change nothing.
    if (type.size() != 1 || type[0] < '0' || type[0] > '7') return -1;
    constexpr int kExhaust[] = {3, 3, 0, 0, 1, 1, 2, 2};
    return kExhaust[type[0] - '0'];
}

}  // namespace

void CustomizationComponent::Awake() {
    // The materials must be recorded before WearCurrent or a locked switch runs, because showing a
    // driver as locked overwrites them and this copy is what restores them.
    driverMaterials_.clear();
    for (auto* model : _humanModels) {
        std::vector<std::string> materials;
        if (model)
            for (auto* r : model->GetComponentsInChildren<Renderer>(true)) materials.push_back(r->material);
        // An empty list is added for a null model too, so that an index here stays the driver id
        // used with _humanModels.
        driverMaterials_.push_back(std::move(materials));
    }
    WearCurrent();
}

void CustomizationComponent::WearCurrent() {
    auto* pdm = PlayerDataManager::Instance(engine());
    // Instance gives null once the manager is going away, and the model then keeps what it wears.
    if (!pdm) return;
    if (_isHuman) {
        if (!_isManager) SwitchDriver(pdm->GetCurrentDriver());
        return;
    }
    // By slot, not by item number: 0 in slots 2..4 means nothing chosen there.
    SwitchSpecialSlot1(pdm->GetCurrentOtherSlot1(), false);
    SwitchSpecialSlot2(pdm->GetCurrentOtherSlot2(), false);
    SwitchSpecialSlot3(pdm->GetCurrentOtherSlot3(), false);
    SwitchSpecialSlot4(pdm->GetCurrentOtherSlot4(), false);
    // Paint follows the attachments because dress gives them the first normal material; this pass
    // then repaints those that sit under the same root in the chosen colour.
    SwitchColor(pdm->GetCurrentPaint(), false);
    SwitchExhaust(std::to_string(pdm->GetCurrentForkliftType()));
}

void CustomizationComponent::switchDriver(int id, bool locked) {
    for (auto* m : _humanModels) show(m, false);
    // Cleared before the id is checked, so a bad id or a null model leaves no driver shown and
    // currentDriverModel returns null.
    shownDriver_ = nullptr;
    if (id < 0 || static_cast<std::size_t>(id) >= _humanModels.size() || !_humanModels[static_cast<std::size_t>(id)])
        return;
    GameObject& model = *_humanModels[static_cast<std::size_t>(id)];
    model.SetActive(true);
    shownDriver_ = &model;
    engine().log().info("driver id = " + std::to_string(id));
    const auto renderers = model.GetComponentsInChildren<Renderer>(true);
    // The saved list pairs with the renderers by position. With nothing saved for this id the list
    // is empty, and an unlocked driver keeps its present materials.
    const auto& normal = driverMaterials_.size() > static_cast<std::size_t>(id)
                             ? driverMaterials_[static_cast<std::size_t>(id)]
                             : std::vector<std::string>{};
    for (std::size_t i = 0; i < renderers.size(); ++i) {
        if (locked) renderers[i]->material = _lockedMaterial;
        else if (i < normal.size()) renderers[i]->material = normal[i];
    }
}

void CustomizationComponent::SwitchDriver(int id) { switchDriver(id, false); }
void CustomizationComponent::SwitchDriverToLocked(int id) { switchDriver(id, true); }

void CustomizationComponent::SwitchColor(int colorID, bool locked) {
    if (_normalForkliftMaterials.empty()) return;
    // Painting starts at the parent when there is one, so it also reaches renderers beside this
    // object, not just those below it.
    GameObject* root = gameObject().parent() ? gameObject().parent() : &gameObject();
    if (locked) {
        if (!_lockedMaterial.empty()) paint(*root, _lockedMaterial);
        return;
    }
    if (colorID < 0 || static_cast<std::size_t>(colorID) >= _normalForkliftMaterials.size()) return;
    paint(*root, _normalForkliftMaterials[static_cast<std::size_t>(colorID)]);
}

// Puts the locked or the first normal material on one attachment; when that material is not set,
// the attachment keeps its own.
void CustomizationComponent::dress(GameObject* object, bool locked) {
    if (!object) return;
    if (locked && !_lockedMaterial.empty()) paint(*object, _lockedMaterial);
    else if (!locked && !_normalForkliftMaterials.empty()) paint(*object, _normalForkliftMaterials.front());
}

// An item of slot 1 is a whole group of objects shown together, unlike the single object per item
// in the other slots. An id outside 0..3 hides the four groups and shows none.
void CustomizationComponent::SwitchSpecialSlot1(int id, bool locked) {
    const std::vector<GameObject*>* groups[] = {&_specialsSlot1_1, &_specialsSlot1_2, &_specialsSlot1_3, &_specialsSlot1_4};
    for (auto* g : groups)
        for (auto* o : *g) show(o, false);
    if (id < 0 || id > 3) return;
    for (auto* o : *groups[id]) {
        show(o, true);
        dress(o, locked);
    }
}

void CustomizationComponent::switchSlot(int slot, int id, bool locked) {
    // Returns before the hiding loop, so 0 leaves the slot's objects as they are.
    if (id == 0) return;
    const std::string line = "Slot = " + std::to_string(id);
    engine().log().info(line);
    if (slot == 2) engine().log().info(line);
    auto& objects = slot == 2 ? _specialsSlot2 : slot == 3 ? _specialsSlot3 : _specialsSlot4;
    for (auto* o : objects) show(o, false);
    // Item numbers run on across the slots, four to each: item 9 in slot 3 gives 9 - 8 = 1, the
    // second object of that slot.
    const int index = id - 4 * (slot - 1);
    if (index < 0 || static_cast<std::size_t>(index) >= objects.size()) return;
    show(objects[static_cast<std::size_t>(index)], true);
    dress(objects[static_cast<std::size_t>(index)], locked);
}

void CustomizationComponent::SwitchSpecial(int item, bool locked) {
    if (item < 0 || item > 15) return;
    // Items 0..3 give slot 1, 4..7 slot 2, and so on up to 15 in slot 4. The item number is passed
    // on whole, since switchSlot takes off the slot's offset itself.
    const int slot = item / 4 + 1;
    if (slot == 1) SwitchSpecialSlot1(item, locked);
    else switchSlot(slot, item, locked);
}

void CustomizationComponent::SwitchExhaust(std::string_view type) {
    engine().log().info("Switching Exhaust to " + std::string(type));
    const int exhaust = exhaustFor(type);
    if (exhaust < 0) return;
    for (auto* e : _exhausts) show(e, false);
    // With a list too short for this exhaust, the loop above has already hidden the others and
    // none is shown.
    if (static_cast<std::size_t>(exhaust) < _exhausts.size()) show(_exhausts[static_cast<std::size_t>(exhaust)], true);
}

// A member is registered under the text name given here, so a new one needs its own line to be
// included.
TROVANIX_REGISTER_COMPONENT(CustomizationComponent) {
    fields.add("_humanModels", &CustomizationComponent::_humanModels);
    fields.add("_isHuman", &CustomizationComponent::_isHuman);
    fields.add("_isManager", &CustomizationComponent::_isManager);
    fields.add("_specialsSlot1_1", &CustomizationComponent::_specialsSlot1_1);
    fields.add("_specialsSlot1_2", &CustomizationComponent::_specialsSlot1_2);
    fields.add("_specialsSlot1_3", &CustomizationComponent::_specialsSlot1_3);
    fields.add("_specialsSlot1_4", &CustomizationComponent::_specialsSlot1_4);
    fields.add("_specialsSlot2", &CustomizationComponent::_specialsSlot2);
    fields.add("_specialsSlot3", &CustomizationComponent::_specialsSlot3);
    fields.add("_specialsSlot4", &CustomizationComponent::_specialsSlot4);
    fields.add("_exhausts", &CustomizationComponent::_exhausts);
    fields.add("_normalForkliftMaterials", &CustomizationComponent::_normalForkliftMaterials);
    fields.add("_lockedMaterial", &CustomizationComponent::_lockedMaterial);
}

}  // namespace trovanix
