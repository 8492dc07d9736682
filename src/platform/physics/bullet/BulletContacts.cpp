// Contacts and trigger overlaps: read from the dispatcher's manifolds after each step straight
// into the pairs already in place (or new ones), and reported through the shared core->dispatcher.

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/bullet/BulletWorldImpl.h"
#include "platform/scene/Engine.h"

namespace trovanix {

using namespace bullet;

namespace {

// Solids touch while their surfaces are this close; a little slack keeps a resting contact from
// flickering between steps. Trigger volumes overlap only when they really intersect.
constexpr float kTouchDistance = 0.01f;

Collider* resolve(const btCollisionObject* object, int childIndex) {
    switch (static_cast<Owner>(object->getUserIndex())) {
        case Owner::Body: {
            const auto* body = static_cast<const Body*>(object->getUserPointer());
            const int count = static_cast<int>(body->solids.size());
            if (childIndex >= 0 && childIndex < count) return body->solids[static_cast<std::size_t>(childIndex)]->collider;
            return count == 1 ? body->solids[0]->collider : nullptr;
        }
        case Owner::Collider: return static_cast<const ColliderRec*>(object->getUserPointer())->collider;
        case Owner::None: break;
    }
    return nullptr;
}

btVector3 velocityAt(const btCollisionObject* object, const btVector3& point) {
    const btRigidBody* body = btRigidBody::upcast(object);
    if (!body) return btVector3(0, 0, 0);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

}  // namespace

// The pair of two touching colliders in this step: found among the pairs in place (its details
// started afresh on its first point of the step) or begun now.
Pair* BulletPhysicsWorld::Impl::touch(Collider* c0, Collider* c1, bool trigger, const btManifoldPoint& p,
                                      const btCollisionObject* o0, const btCollisionObject* o1, bool& first) {
    first = false;
    // A trigger pair names the trigger first.
    const bool swap = trigger && !c0->isTrigger && c1->isTrigger;
    Collider* a = swap ? c1 : c0;
    Collider* b = swap ? c0 : c1;
    const int found = pairIndex.find(a, b, trigger, pairs.size(), [&](int k) {
        const Pair& q = pairs[static_cast<std::size_t>(k)];
        return !q.dead && q.trigger == trigger && ((q.a == a && q.b == b) || (q.a == b && q.b == a));
    });
    Pair* pair = nullptr;
    if (found >= 0) {
        pair = &pairs[static_cast<std::size_t>(found)];
        if (pair->seenStep == step) return pair;  // another manifold of the same two colliders
        pair->seenStep = step;
        first = true;
    } else {
        pairIndex.insert(a, b, trigger, static_cast<int>(pairs.size()));
        pairs.push_back(Pair{a, b, trigger, false, false, step, step, {}});
        pair = &pairs.back();
        first = true;
    }
    const btVector3 point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
    pair->details = ContactDetails{{}, {}, fromBt(point)};
    // Trigger events carry no velocities.
    if (!trigger) {
        const btVector3 relative = velocityAt(o1, point) - velocityAt(o0, point);
        pair->details.relativeVelocity = fromBt(pair->a == c0 ? relative : -relative);
    }
    return pair;
}

void BulletPhysicsWorld::Impl::gatherContacts() {
    if (!core) return;
    const int manifolds = core->dispatcher.getNumManifolds();
    if (manifoldMemos.size() < static_cast<std::size_t>(manifolds)) manifoldMemos.resize(static_cast<std::size_t>(manifolds));
    const std::uint64_t structure = engine.structureVersion();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = core->dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        const bool asleep = !o0->isActive() && !o1->isActive();
        ManifoldMemo& memo = manifoldMemos[static_cast<std::size_t>(m)];
        if (asleep && memo.usable && memo.manifold == manifold && memo.o0 == o0 && memo.o1 == o1 &&
            memo.points == points && memo.buildEpoch == buildEpoch && memo.structure == structure) {
            // Untouched since it was read: it gives its pair what it gave then.
            if (memo.pair < 0) continue;
            Pair& pair = pairs[static_cast<std::size_t>(memo.pair)];
            if (pair.dead) {
                memo.usable = false;
                --m;  // read it afresh
                continue;
            }
            if (pair.seenStep == step) {
                pair.details.impulse += memo.given.impulse;
            } else {
                pair.seenStep = step;
                pair.details = memo.given;
            }
            continue;
        }
        memo = ManifoldMemo{manifold, o0, o1, buildEpoch, structure, points, -1, false, {}};
        const bool trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
        const float limit = trigger ? 0.0f : kTouchDistance;
        // The points of one manifold name the same two colliders (Bullet keeps a manifold per
        // pair of compound children): they are resolved, and their pair looked up, only when the
        // points' child indices change.
        int lastIndex0 = 0, lastIndex1 = 0;
        bool resolved = false, single = true, firstTouch = false;
        Collider* c0 = nullptr;
        Pair* pair = nullptr;
        Pair* touched = nullptr;
        Vector3 given{};
        for (int i = 0; i < points; ++i) {
            const btManifoldPoint& p = manifold->getContactPoint(i);
            if (p.getDistance() > limit) continue;
            if (!resolved || p.m_index0 != lastIndex0 || p.m_index1 != lastIndex1) {
                resolved = true;
                lastIndex0 = p.m_index0;
                lastIndex1 = p.m_index1;
                c0 = resolve(o0, p.m_index0);
                Collider* c1 = resolve(o1, p.m_index1);
                bool first = false;
                pair = c0 && c1 && c0 != c1 ? touch(c0, c1, trigger, p, o0, o1, first) : nullptr;
                if (pair) {
                    if (touched && touched != pair) single = false;
                    if (!touched) firstTouch = first;
                    touched = pair;
                }
            }
            if (!pair) continue;
            if (trigger) break;  // an overlap needs one point
            // The impulse that pushed body 0 away from body 1, turned to the first collider's side.
            const btVector3 impulse = p.m_normalWorldOnB * p.getAppliedImpulse();
            const Vector3 turned = fromBt(pair->a == c0 ? impulse : -impulse);
            pair->details.impulse += turned;
            given += turned;
        }
        // Kept to be given again only when it is simple: asleep, and one pair it touched first.
        memo.usable = asleep && single && (!touched || firstTouch);
        if (touched && memo.usable) {
            memo.pair = static_cast<int>(touched - pairs.data());
            memo.given = touched->details;
            memo.given.impulse = given;
        }
    }
}

namespace {

// Narrows `sides` to those of the pair with anyone to hear them; false when none is left. The
// answer is kept until the hierarchy or the components change.
bool heardSides(Pair& pair, std::uint64_t version, ContactSides& sides) {
    if (pair.hearingVersion != version) {
        pair.hearingVersion = version;
        bool (*hears)(const Collider&) = pair.trigger ? &HearsTriggers : &HearsContacts;
        pair.hearing = static_cast<std::uint8_t>((hears(*pair.a) ? 1 : 0) | (hears(*pair.b) ? 2 : 0));
    }
    const unsigned heard = static_cast<unsigned>(sides) & pair.hearing;
    sides = static_cast<ContactSides>(heard);
    return heard != 0;
}

void send(ContactPhase phase, Pair& pair, ContactSides sides, std::uint64_t version) {
    if (!heardSides(pair, version, sides)) return;
    // Copied out: a callback may end this pair or others.
    Collider* a = pair.a;
    Collider* b = pair.b;
    const ContactDetails details = pair.details;
    if (pair.trigger) DispatchTrigger(phase, *a, *b, sides);
    else DispatchContact(phase, *a, *b, details, sides);
}

}  // namespace

void BulletPhysicsWorld::Impl::reportContacts() {
    ++dispatching;
    // Enter and Exit first, in the order the pairs began.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        Pair& p = pairs[i];
        if (p.dead) continue;
        if (p.seenStep != step) {
            p.dead = true;
            if (p.begun) send(ContactPhase::End, p, ContactSides::Both, engine.structureVersion());
        } else if (!p.begun) {
            p.begun = true;
            send(ContactPhase::Begin, p, ContactSides::Both, engine.structureVersion());
        }
    }
    // Then one Stay for every pair that was in place before this step.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        Pair& p = pairs[i];
        if (!p.dead && p.begun && p.seenStep == step && p.enteredStep < step)
            send(ContactPhase::Continue, p, ContactSides::Both, engine.structureVersion());
    }
    --dispatching;
    compactPairs();
}

void BulletPhysicsWorld::Impl::endPairsOf(const Collider& collider) {
    ++dispatching;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        Pair& p = pairs[i];
        if (p.dead || (p.a != &collider && p.b != &collider)) continue;
        p.dead = true;
        if (p.begun)
            send(ContactPhase::End, p, p.a == &collider ? ContactSides::SecondOnly : ContactSides::FirstOnly,
                 engine.structureVersion());
    }
    --dispatching;
    compactPairs();
}

void BulletPhysicsWorld::Impl::compactPairs() {
    if (dispatching > 0) return;
    if (std::erase_if(pairs, [](const Pair& p) { return p.dead; }) == 0) return;
    // The pairs moved: the index follows them, and what manifolds kept of their places is dropped.
    ++buildEpoch;
    pairIndex.clear();
    for (std::size_t i = 0; i < pairs.size(); ++i) pairIndex.insert(pairs[i].a, pairs[i].b, pairs[i].trigger, static_cast<int>(i));
}

}  // namespace trovanix
