#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

void Collider::lookUpBody() const {
    const std::uint64_t version = engine().structureVersion();
    if (bodyVersion_ == version) return;
    body_ = gameObject().GetComponentInParent<Rigidbody>();
    receiver_ = body_ ? &body_->gameObject() : &gameObject();
    bodyVersion_ = version;
}

Rigidbody* Collider::attachedRigidbody() const {
    lookUpBody();
    return body_;
}

GameObject& Collider::contactReceiver() const {
    lookUpBody();
    return *receiver_;
}

void Collider::OnEnable() {
    if (PhysicsWorld* world = engine().physics()) world->colliderEnabled(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* world = engine().physics()) world->colliderDisabled(*this);
}

namespace {
// The base fields, for each concrete shape's table.
template <class T>
void describeColliderFields(FieldTable<T>& fields) {
    fields.add("isTrigger", &Collider::isTrigger);
    fields.add("center", &Collider::center);
}
}  // namespace

TROVANIX_REGISTER_COMPONENT(BoxCollider) {
    describeColliderFields(fields);
    fields.add("size", &BoxCollider::size);
}

TROVANIX_REGISTER_COMPONENT(SphereCollider) {
    describeColliderFields(fields);
    fields.add("radius", &SphereCollider::radius);
}

}  // namespace trovanix
