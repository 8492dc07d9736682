#pragma once
// The physics world the engine steps after every FixedUpdate. Backends (scripted for tests, real
// on a physics library) implement it; the bodies, colliders and contacts they offer are in the
// headers beside this one. Every backend reports contacts and trigger overlaps through
// ContactDispatch.h, so the game sees the same callbacks whichever backend runs.

namespace trovanix {

class Collider;

class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    // Advances the world by one fixed step and delivers contact and trigger callbacks.
    virtual void simulate(double dt) = 0;

    // A collider joins the world when it is enabled on an active object and leaves it when it is
    // disabled, deactivated or destroyed. A backend must forget a collider that leaves: it ends
    // the collider's contacts and overlaps, and the other side of each gets its Exit callback at
    // once (the leaving side gets none), so no component keeps a contact with a vanished object.
    virtual void colliderEnabled(Collider& /*collider*/) {}
    virtual void colliderDisabled(Collider& /*collider*/) {}
};

}  // namespace trovanix
