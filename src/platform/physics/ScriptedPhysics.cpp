/*
 * Keeps a list of scripted pairs and a list of joined colliders, and turns the first into
 * callbacks and the second into query answers. Begin and end calls only change a pair's state;
 * simulate later moves it on and reports it through send. A collider that leaves is the exception,
 * since its pairs are closed and reported at once. Callbacks may call back into the world, so
 * loops over pairs go by index and dead pairs stay in the list until no dispatch is running.
 */
#include "platform/physics/ScriptedPhysics.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/QueryGeometry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

namespace trovanix {

ScriptedPhysicsWorld::ScriptedPhysicsWorld() {
    pairs_.reserve(64);
    colliders_.reserve(64);
}

// Joins colliders through colliderEnabled, so one announced again later is not listed twice.
ScriptedPhysicsWorld::ScriptedPhysicsWorld(Engine& engine) : ScriptedPhysicsWorld() {
    engine.forEachObject([this](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        for (const auto& c : o.components())
            if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && !c->destroyed() && c->enabled())
                colliderEnabled(*collider);
    });
}

bool ScriptedPhysicsWorld::usable(const Collider& c) {
    return !c.destroyed() && c.enabled() && c.gameObject().activeInHierarchy();
}

// Finds the pair's current entry. One waiting for its Exit no longer counts, so a pair can be
// ended and begun again before a step; it then has two entries, and the older one's Exit goes out
// before the new Enter.
ScriptedPhysicsWorld::Pair* ScriptedPhysicsWorld::live(const Collider& a, const Collider& b, bool trigger) {
    for (auto& p : pairs_) {
        if (p.trigger != trigger || p.state == State::Dead || p.state == State::PendingEnd) continue;
        // Trigger pairs are ordered (trigger, other); contacts are not.
        if ((p.a == &a && p.b == &b) || (!trigger && p.a == &b && p.b == &a)) return &p;
    }
    return nullptr;
}

const ScriptedPhysicsWorld::Pair* ScriptedPhysicsWorld::live(const Collider& a, const Collider& b,
                                                             bool trigger) const {
    // The cast is sound because the other overload only searches and changes nothing.
    return const_cast<ScriptedPhysicsWorld*>(this)->live(a, b, trigger);
}

bool ScriptedPhysicsWorld::begin(Collider& a, Collider& b, bool trigger, Vector3 impulse) {
    if (&a == &b || !usable(a) || !usable(b) || live(a, b, trigger)) return false;
    pairs_.push_back(Pair{&a, &b, trigger, State::PendingBegin, 0, impulse});
    return true;
}

bool ScriptedPhysicsWorld::end(Collider& a, Collider& b, bool trigger) {
    Pair* p = live(a, b, trigger);
    if (!p) return false;
    // A pair whose Enter was not sent dies silently; one that was reported waits for the next step
    // to send its Exit.
    p->state = p->state == State::PendingBegin ? State::Dead : State::PendingEnd;
    return true;
}

bool ScriptedPhysicsWorld::beginContact(Collider& a, Collider& b, Vector3 impulse) {
    if (a.isTrigger || b.isTrigger) return false;
    return begin(a, b, false, impulse);
}

bool ScriptedPhysicsWorld::endContact(Collider& a, Collider& b) { return end(a, b, false); }

bool ScriptedPhysicsWorld::setContactImpulse(Collider& a, Collider& b, Vector3 impulse) {
    Pair* p = live(a, b, false);
    if (!p) return false;
    // The impulse is stored as seen from the pair's first collider. If the contact was begun as
    // (A, B), a call with (B, A) and (0, 5, 0) stores (0, -5, 0).
    p->impulse = p->a == &a ? impulse : -impulse;
    return true;
}

bool ScriptedPhysicsWorld::inContact(const Collider& a, const Collider& b) const { return live(a, b, false); }

bool ScriptedPhysicsWorld::enterTrigger(Collider& trigger, Collider& other) {
    // Only the first collider has to be a trigger. Two triggers can hold two separate overlaps,
    // one in each order.
    if (!trigger.isTrigger) return false;
    return begin(trigger, other, true, {});
}

bool ScriptedPhysicsWorld::exitTrigger(Collider& trigger, Collider& other) { return end(trigger, other, true); }

bool ScriptedPhysicsWorld::overlapping(const Collider& trigger, const Collider& other) const {
    return live(trigger, other, true);
}

// Drops as soon as a pair is ended, before its Exit has been sent.
std::size_t ScriptedPhysicsWorld::pairCount() const {
    return static_cast<std::size_t>(std::count_if(pairs_.begin(), pairs_.end(), [](const Pair& p) {
        return p.state == State::PendingBegin || p.state == State::Active;
    }));
}

void ScriptedPhysicsWorld::moveBody(Rigidbody& body, Vector3 worldPosition) {
    body.transform().setPosition(worldPosition);
}

void ScriptedPhysicsWorld::raiseBody(Rigidbody& body, float localDelta) {
    Transform& t = body.transform();
    Vector3 p = t.localPosition();
    p.y += localDelta;
    t.setLocalPosition(p);
}

void ScriptedPhysicsWorld::send(ContactPhase phase, const Pair& p, ContactSides sides) {
    // Copied out: a callback may begin new pairs and grow the list.
    Collider* a = p.a;
    Collider* b = p.b;
    const bool trigger = p.trigger;
    const Vector3 impulse = p.impulse;
    // A depth count rather than a flag, because a callback can disable a collider and so dispatch
    // again; compact must wait for the outermost call to finish.
    ++dispatching_;
    if (trigger) DispatchTrigger(phase, *a, *b, sides);
    else DispatchContact(phase, *a, *b, ContactDetails{impulse, {}, {}}, sides);
    --dispatching_;
}

// The first loop reads the size afresh, so a pair begun inside an Enter or Exit callback is
// entered in this same step. One begun inside a Stay callback waits for the next step.
void ScriptedPhysicsWorld::simulate(double) {
    ++step_;
    // Enter and Exit first, in the order the pairs were begun.
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        if (pairs_[i].state == State::PendingBegin) {
            // The state changes before the callbacks run, so a callback that ends this pair finds
            // it active and its Exit is still sent.
            pairs_[i].state = State::Active;
            pairs_[i].enteredStep = step_;
            send(ContactPhase::Begin, pairs_[i], ContactSides::Both);
        } else if (pairs_[i].state == State::PendingEnd) {
            pairs_[i].state = State::Dead;
            send(ContactPhase::End, pairs_[i], ContactSides::Both);
        }
    }
    // Then one Stay for every pair that was in place before this step.
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        const Pair& p = pairs_[i];
        // A pair entered in step 3 gets its first Stay in step 4.
        if (p.state == State::Active && p.enteredStep < step_) send(ContactPhase::Continue, p, ContactSides::Both);
    }
    compact();
}

void ScriptedPhysicsWorld::colliderEnabled(Collider& collider) {
    if (collider.destroyed() || std::find(colliders_.begin(), colliders_.end(), &collider) != colliders_.end()) return;
    colliders_.push_back(&collider);
}

// Leaves the query list first, so a query made from an Exit callback no longer finds the collider.
// Pairs are marked dead before sending, so a nested call cannot report the same Exit twice.
void ScriptedPhysicsWorld::colliderDisabled(Collider& collider) {
    if (auto it = std::find(colliders_.begin(), colliders_.end(), &collider); it != colliders_.end()) colliders_.erase(it);
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        Pair& p = pairs_[i];
        if (p.state == State::Dead || (p.a != &collider && p.b != &collider)) continue;
        // A pair still waiting for its Enter was never announced, so the other side gets no Exit
        // for it.
        const bool wasSeen = p.state == State::Active || p.state == State::PendingEnd;
        p.state = State::Dead;
        if (wasSeen) send(ContactPhase::End, pairs_[i], p.a == &collider ? ContactSides::SecondOnly : ContactSides::FirstOnly);
    }
    compact();
}

// ---- Queries: every collider in the world, as its transform has it now -------------------------------

bool ScriptedPhysicsWorld::raycast(Vector3 origin, Vector3 direction, float maxDistance, RaycastHit& hit,
                                   const QueryFilter& filter) const {
    // A one-element list makes raycastAll keep just the nearest hit, and the local copy leaves the
    // caller's hit alone on a miss.
    RaycastHit nearest;
    if (raycastAll(origin, direction, maxDistance, std::span<RaycastHit>(&nearest, 1), filter) == 0) return false;
    hit = nearest;
    return true;
}

std::size_t ScriptedPhysicsWorld::raycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                             std::span<RaycastHit> hits, const QueryFilter& filter) const {
    query::Ray ray;
    if (!query::MakeRay(origin, direction, maxDistance, ray)) return 0;
    std::size_t count = 0;
    // Every collider has to be tried even when the list is full, since a later one may be nearer.
    for (Collider* c : colliders_) {
        if (!usable(*c) || !query::Passes(*c, c->isTrigger, c->attachedRigidbody(), filter)) continue;
        query::Shape shape;
        RaycastHit hit;
        if (!query::ShapeOf(*c, shape) || !query::RayShape(ray, shape, hit.distance, hit.normal)) continue;
        hit.collider = c;
        hit.point = ray.origin + ray.direction * hit.distance;
        count = query::InsertHit(hits, count, hit);
    }
    return count;
}

std::size_t ScriptedPhysicsWorld::overlap(const query::Shape& shape, std::span<Collider*> out,
                                          const QueryFilter& filter) const {
    std::size_t count = 0;
    for (Collider* c : colliders_) {
        // Checked before writing, so an empty output is handled too. Stopping early is fine here
        // because join order, not distance, decides who is kept.
        if (count == out.size()) break;
        if (!usable(*c) || !query::Passes(*c, c->isTrigger, c->attachedRigidbody(), filter)) continue;
        query::Shape other;
        if (query::ShapeOf(*c, other) && query::Overlap(shape, other)) out[count++] = c;
    }
    return count;
}

std::size_t ScriptedPhysicsWorld::overlapBox(Vector3 center, Vector3 halfExtents, Quaternion rotation,
                                             std::span<Collider*> out, const QueryFilter& filter) const {
    query::Shape box;
    if (!query::MakeBox(center, halfExtents, rotation, box)) return 0;
    return overlap(box, out, filter);
}

std::size_t ScriptedPhysicsWorld::overlapSphere(Vector3 center, float radius, std::span<Collider*> out,
                                                const QueryFilter& filter) const {
    query::Shape sphere;
    if (!query::MakeSphere(center, radius, sphere)) return 0;
    return overlap(sphere, out, filter);
}

// Removing entries during a dispatch would shift the indices the running loops hold and make them
// skip pairs. The removal keeps the remaining order, on which the order of callbacks depends.
void ScriptedPhysicsWorld::compact() {
    if (dispatching_ > 0) return;
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [](const Pair& p) { return p.state == State::Dead; }),
                 pairs_.end());
}

}  // namespace trovanix
