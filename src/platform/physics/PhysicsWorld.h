#pragma once
// The physics world the engine steps after every FixedUpdate. Backends (scripted for tests, real
// on a physics library) implement it; the bodies, colliders and contacts they offer are in the
// headers beside this one.

namespace trovanix {

class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    // Advances the world by one fixed step and delivers contact and trigger callbacks.
    virtual void simulate(double dt) = 0;
};

}  // namespace trovanix
