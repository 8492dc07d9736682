#pragma once
// Colliders: the shapes of bodies and trigger volumes. A collider's tag is its object's tag.
// A collider belongs to the nearest Rigidbody on its object or above it (compound bodies); one
// without a body is static.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

class Rigidbody;

class Collider : public Component {
public:
    // A trigger reports overlaps (OnTrigger*) and takes part in no contact response.
    bool isTrigger = false;
    // Centre of the shape in the collider's local space.
    Vector3 center{};

    // The body this collider belongs to, or none for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The object whose components receive this collider's contact callbacks: the body's object,
    // or the collider's own object when it has no body.
    GameObject& contactReceiver() const;

    const std::string& tag() const { return gameObject().tag(); }
    bool CompareTag(std::string_view t) const { return gameObject().CompareTag(t); }

    void OnEnable() override;
    void OnDisable() override;
    // A scene file's collider must have a shape the physics world can use: no scale of 0 on its
    // object or above it.
    void ValidateConfiguration() const override;

private:
    // The body and the receiving object as last looked up, and the engine's structure version
    // they were looked up at.
    void lookUpBody() const;
    mutable Rigidbody* body_ = nullptr;
    mutable GameObject* receiver_ = nullptr;
    mutable std::uint64_t bodyVersion_ = 0;
};

// A box of `size` (full extents, local space) around `center`.
class BoxCollider : public Collider {
    TROVANIX_COMPONENT(BoxCollider)
public:
    Vector3 size = Vector3::one();
    void ValidateConfiguration() const override;
};

class SphereCollider : public Collider {
    TROVANIX_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;
    void ValidateConfiguration() const override;
};

}  // namespace trovanix
