#pragma once
// What a contact callback is told about the other side of a contact.

#include <string>
#include <string_view>

#include "platform/math/Math.h"
#include "platform/physics/Collider.h"

namespace trovanix {

class Rigidbody;

struct Collision {
    // The other side's collider; its object's tag is the contact's tag.
    Collider* collider = nullptr;
    // The body the other collider belongs to, if any.
    Rigidbody* rigidbody = nullptr;
    // Total impulse the contact applied to the receiving side during the step (N s).
    Vector3 impulse{};
    // Velocity of the other side relative to the receiving side.
    Vector3 relativeVelocity{};
    // A contact point in world space.
    Vector3 point{};

    GameObject& gameObject() const { return collider->gameObject(); }
    Transform& transform() const { return collider->transform(); }
    const std::string& tag() const { return collider->tag(); }
    bool CompareTag(std::string_view t) const { return collider->CompareTag(t); }
};

}  // namespace trovanix
