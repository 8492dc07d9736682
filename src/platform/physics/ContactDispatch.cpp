/*
 * Turns a physics event for a pair of colliders into callbacks on the components that listen for
 * it. The dispatch functions choose the sides and the receiving objects, the send functions pick
 * the callback for the phase, and deliver() walks the object's listeners and calls them through
 * the engine. Callbacks run game code in the middle of this, so object and component state is
 * checked again as the walk proceeds.
 */
#include "platform/physics/ContactDispatch.h"

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"

namespace trovanix {

namespace {

// Calls `call` on every live component of an active object that takes callbacks of this kind.
// Index loop: a callback may add components or deactivate the object.
template <class F>
void deliver(GameObject& object, unsigned kind, const char* callback, F&& call) {
    // mayCall() comes first as a filter: an object without a component for this kind of event is
    // left at once.
    if (!object.mayCall(kind) || object.destroyed() || !object.activeInHierarchy()) return;
    Engine& engine = object.engine();
    const auto& listeners = object.contactListeners();
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        // An earlier callback in this loop may have deactivated the object; its remaining
        // components then hear nothing.
        if (!object.activeInHierarchy()) return;
        Component& c = *listeners[i];
        // The list serves both collision and trigger events, so each component is tested for this
        // kind. One destroyed by an earlier callback can still be in the list and is skipped.
        if (c.destroyed() || !c.calls(kind)) continue;
        engine.invokeSafely(c, callback, call);
    }
}

// The name handed to the engine with each call. It must stay in step with the switch in
// sendContact(), which picks the method itself.
const char* contactCallback(ContactPhase phase) {
    switch (phase) {
        case ContactPhase::Begin: return "OnCollisionEnter";
        case ContactPhase::Continue: return "OnCollisionStay";
        case ContactPhase::End: break;
    }
    return "OnCollisionExit";
}

const char* triggerCallback(ContactPhase phase) {
    switch (phase) {
        case ContactPhase::Begin: return "OnTriggerEnter";
        case ContactPhase::Continue: return "OnTriggerStay";
        case ContactPhase::End: break;
    }
    return "OnTriggerExit";
}

void sendContact(ContactPhase phase, GameObject& receiver, const Collision& collision) {
    deliver(receiver, kCallsCollision, contactCallback(phase), [&](Component& c) {
        switch (phase) {
            case ContactPhase::Begin: c.OnCollisionEnter(collision); break;
            case ContactPhase::Continue: c.OnCollisionStay(collision); break;
            case ContactPhase::End: c.OnCollisionExit(collision); break;
        }
    });
}

// Listeners get the other collider itself rather than a Collision, so a trigger event carries no
// impulse, velocity or point.
void sendTrigger(ContactPhase phase, GameObject& receiver, Collider& other) {
    deliver(receiver, kCallsTrigger, triggerCallback(phase), [&](Component& c) {
        switch (phase) {
            case ContactPhase::Begin: c.OnTriggerEnter(other); break;
            case ContactPhase::Continue: c.OnTriggerStay(other); break;
            case ContactPhase::End: c.OnTriggerExit(other); break;
        }
    });
}

// A trigger event reaches the collider's own object and, when it is another one, its body's object.
void sendTriggerToSide(ContactPhase phase, Collider& self, Collider& other) {
    GameObject& own = self.gameObject();
    // Looked up before the first send, since a callback on the own object may change the
    // hierarchy.
    GameObject& receiver = self.contactReceiver();
    sendTrigger(phase, own, other);
    // Without this test a collider on the same object as its body would report each event twice.
    // With the collider on a child, the child hears first and the body's object second.
    if (&receiver != &own) sendTrigger(phase, receiver, other);
}

}  // namespace

// Asks only the contact receiver: a child collider's own object gets no contacts when the body
// sits above it.
bool HearsContacts(const Collider& collider) { return collider.contactReceiver().mayCall(kCallsCollision); }

// Covers the same two objects as sendTriggerToSide(). If the recipients there change, this must
// follow, or a backend relying on the answer would drop events that have a listener.
bool HearsTriggers(const Collider& collider) {
    return collider.gameObject().mayCall(kCallsTrigger) || collider.contactReceiver().mayCall(kCallsTrigger);
}

void DispatchContact(ContactPhase phase, Collider& first, Collider& second, const ContactDetails& details,
                     ContactSides sides) {
    // Receivers are taken before any callback runs: a callback may re-parent or deactivate objects.
    const bool toFirst = sides != ContactSides::SecondOnly, toSecond = sides != ContactSides::FirstOnly;
    GameObject* firstReceiver = toFirst ? &first.contactReceiver() : nullptr;
    GameObject* secondReceiver = toSecond ? &second.contactReceiver() : nullptr;
    // Avoids building a Collision nobody would hear; deliver() still makes its own checks.
    if (firstReceiver && firstReceiver->mayCall(kCallsCollision)) {
        Collision aboutSecond{&second, second.attachedRigidbody(), details.impulse, details.relativeVelocity,
                              details.point};
        sendContact(phase, *firstReceiver, aboutSecond);
    }
    if (secondReceiver && secondReceiver->mayCall(kCallsCollision)) {
        // The second side sees the same contact mirrored: an impulse of (0, 5, 0) on the first
        // becomes (0, -5, 0) here. The point is in world space and stays as it is.
        Collision aboutFirst{&first, first.attachedRigidbody(), -details.impulse, -details.relativeVelocity,
                             details.point};
        sendContact(phase, *secondReceiver, aboutFirst);
    }
}

// Both sides are told, each about the other, with the trigger's side first. FirstOnly therefore
// means the trigger's side and SecondOnly the other collider's.
void DispatchTrigger(ContactPhase phase, Collider& trigger, Collider& other, ContactSides sides) {
    if (sides != ContactSides::SecondOnly) sendTriggerToSide(phase, trigger, other);
    if (sides != ContactSides::FirstOnly) sendTriggerToSide(phase, other, trigger);
}

}  // namespace trovanix
