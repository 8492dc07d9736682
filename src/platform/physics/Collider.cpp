/*
 * Ties collision shapes to their bodies and to the physics world, checks their configuration and
 * lists their fields for registration. Ownership queries share one cached lookup that is repeated
 * when the engine's structure version changes. Enabling and disabling a collider reports it to the
 * world, if the engine has one.
 */
#include "platform/physics/Collider.h"

#include <stdexcept>
#include <string>

#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

// Walking up the parents is done once per structure version, so a returned pointer should not be
// kept across hierarchy changes. bodyVersion_ starts at 0, so the first lookup relies on the
// engine's version being something else.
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

void Collider::ValidateConfiguration() const {
    const Vector3 s = transform().lossyScale();
    // One zero axis is enough to reject the object; negative scales, which mirror, pass.
    if (s.x == 0 || s.y == 0 || s.z == 0)
        throw std::invalid_argument("'scale': a scale of 0 on this object or one above it flattens the collider");
}

// The base check runs first, so a zero scale is reported before a negative size. A size of 0 is
// accepted.
void BoxCollider::ValidateConfiguration() const {
    Collider::ValidateConfiguration();
    if (size.x < 0 || size.y < 0 || size.z < 0)
        throw std::invalid_argument("field 'size': a size cannot be negative, got [" + std::to_string(size.x) + ", " +
                                    std::to_string(size.y) + ", " + std::to_string(size.z) + "]");
}

void SphereCollider::ValidateConfiguration() const {
    Collider::ValidateConfiguration();
    if (radius < 0) throw std::invalid_argument("field 'radius': a radius cannot be negative, got " + std::to_string(radius));
}

namespace {
// The base fields, for each concrete shape's table.
template <class T>
void describeColliderFields(FieldTable<T>& fields) {
    // Templated on the concrete shape because each shape has its own table, while the member
    // pointers still name Collider.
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
