#include "level/DeliveryTrigger.h"

#include <algorithm>

#include "core/Tags.h"
#include "level/LevelController.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "platform/physics/Collider.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

void DeliveryTrigger::Start() {
    _lm = FindLevelManager(engine());
    _rlm = FindRodeoLevelController(engine());
}

LevelController* DeliveryTrigger::controller() const {
    if (_lm) return _lm;
    return _rlm;
}

palletBase* DeliveryTrigger::palletOfProbe(Collider& probe) {
    GameObject* parent = probe.gameObject().parent();
    if (!parent) return nullptr;
    if (auto* body = parent->GetComponent<paletaDolna>()) return body->_pb;
    return nullptr;
}

DeliveryTrigger::Visit& DeliveryTrigger::visitOf(palletBase* pallet) {
    for (Visit& v : visits_)
        if (v.pallet == pallet) return v;
    visits_.push_back({pallet, 0, false, _timout});
    return visits_.back();
}

void DeliveryTrigger::summarise() {
    _colliding = std::any_of(visits_.begin(), visits_.end(), [](const Visit& v) { return v.probesInside > 0; });
    _delivered = std::any_of(visits_.begin(), visits_.end(), [](const Visit& v) { return v.delivered; });
}

void DeliveryTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(tags::PaletaDeliveryPoint)) return;
    Visit& v = visitOf(palletOfProbe(other));
    ++v.probesInside;
    v.timeout = _timout;
    summarise();
    engine().log().info("proper object");
}

void DeliveryTrigger::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(tags::PaletaDeliveryPoint)) return;
    Visit& v = visitOf(palletOfProbe(other));
    // An exit without its enter (the point was reset meanwhile) leaves nothing inside.
    v.probesInside = std::max(0, v.probesInside - 1);
    v.timeout = _timout;
    summarise();
}

void DeliveryTrigger::settle(Visit& v) {
    // The visit is settled before the level hears of it: the level may reset this point.
    v.delivered = v.probesInside > 0;
    v.timeout = _timout;
    palletBase* pallet = v.pallet;
    LevelController* c = controller();
    if (!c) return;
    if (v.delivered) c->DeliverPallet(pallet, gameObject());
    else c->UndeliverPallet(pallet, gameObject());
}

void DeliveryTrigger::Update() {
    if (visits_.empty()) return;
    const float dt = engine().time().deltaTime();
    // By index: the level's handlers may reset this point while it is being walked.
    for (std::size_t i = 0; i < visits_.size(); ++i) {
        Visit& v = visits_[i];
        if ((v.probesInside > 0) == v.delivered) continue;  // waiting, or resting in its counted state
        v.timeout -= dt;
        if (v.timeout > 0) continue;
        settle(v);
    }
    // A pallet that left and is no longer counted is forgotten.
    std::erase_if(visits_, [](const Visit& v) { return v.probesInside == 0 && !v.delivered; });
    summarise();
}

void DeliveryTrigger::ResetThisTrigger() {
    visits_.clear();
    summarise();
}

TROVANIX_REGISTER_COMPONENT(DeliveryTrigger) {
    fields.add("_timout", &DeliveryTrigger::_timout);
}

}  // namespace trovanix
