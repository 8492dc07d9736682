#include "level/DeliveryTrigger.h"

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
    _currentTimeout = _timout;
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

void DeliveryTrigger::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(tags::PaletaDeliveryPoint)) return;
    if (GameObject* parent = other.gameObject().parent(); parent && parent->GetComponent<paletaDolna>())
        _currentPb = palletOfProbe(other);
    _currentTimeout = _timout;
    _colliding = true;
    engine().log().info("proper object");
}

void DeliveryTrigger::OnTriggerExit(Collider& other) {
    if (!other.CompareTag(tags::PaletaDeliveryPoint)) return;
    if (GameObject* parent = other.gameObject().parent(); parent && parent->GetComponent<paletaDolna>())
        _currentPb = palletOfProbe(other);
    _colliding = false;
    _currentTimeout = _timout;
}

void DeliveryTrigger::Update() {
    if (_colliding == _delivered) return;  // waiting for a probe, or resting delivered
    _currentTimeout -= engine().time().deltaTime();
    if (_currentTimeout > 0) return;
    if (_colliding) MarkAsDelivered();
    else UnmarkDelivered();
}

void DeliveryTrigger::MarkAsDelivered() {
    if (LevelController* c = controller()) c->DeliverPallet(_currentPb, gameObject());
    _currentPb = nullptr;
    _delivered = true;
    _currentTimeout = _timout;
}

void DeliveryTrigger::UnmarkDelivered() {
    if (LevelController* c = controller()) c->UndeliverPallet(_currentPb, gameObject());
    _currentPb = nullptr;
    _delivered = false;
    _currentTimeout = _timout;
}

void DeliveryTrigger::ResetThisTrigger() {
    _colliding = false;
    _delivered = false;
    _currentPb = nullptr;
    _currentTimeout = _timout;
}

TROVANIX_REGISTER_COMPONENT(DeliveryTrigger) {
    fields.add("_timout", &DeliveryTrigger::_timout);
}

}  // namespace trovanix
