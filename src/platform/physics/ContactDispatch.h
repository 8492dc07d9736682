#pragma once
// The one place where contact and trigger events become component callbacks. Every physics
// backend calls these; they decide who hears what:
//
// - A contact between colliders A and B is delivered to every component of A's receiving object
//   (A's body's object, or A's own object without a body) with a Collision describing B, and to
//   B's receiving object with a Collision describing A (impulse and relative velocity mirrored).
// - A trigger overlap between trigger T and collider C is delivered to the components of T's
//   object (and of T's body's object when that is another object) with C, and to the components
//   of C's object (and of C's body's object when that is another object) with T.
//
// Callbacks reach components of active objects whether the component is enabled or not (a
// disabled behaviour still hears its contacts); exceptions are logged by the engine, never passed on.

#include <cstdint>

#include "platform/math/Math.h"

namespace trovanix {

class Collider;

enum class ContactPhase : std::uint8_t { Begin, Continue, End };

// Which sides of a pair hear an event (a collider leaving the world ends its pairs for the other
// side only). The values are bits: bit 0 the first side, bit 1 the second.
enum class ContactSides : std::uint8_t { FirstOnly = 1, SecondOnly = 2, Both = 3 };

struct ContactDetails {
    Vector3 impulse{};           // on the first collider's side
    Vector3 relativeVelocity{};  // of the second collider relative to the first
    Vector3 point{};
};

// Whether a collider's side of a contact or trigger pair has anyone who may hear it (a component
// taking the callback on the receiving objects). Follows from the hierarchy and the components:
// a backend may keep the answer until the engine's structure version changes.
bool HearsContacts(const Collider& collider);
bool HearsTriggers(const Collider& collider);

void DispatchContact(ContactPhase phase, Collider& first, Collider& second, const ContactDetails& details,
                     ContactSides sides = ContactSides::Both);
void DispatchTrigger(ContactPhase phase, Collider& trigger, Collider& other,
                     ContactSides sides = ContactSides::Both);

}  // namespace trovanix
