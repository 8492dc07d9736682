/*
 * Passes the driving controls' requests on to the forklift when its header is found at compile
 * time, and otherwise gives the same eight functions as empty versions. One of the two sets is
 * compiled, so callers link either way and can ask forkliftLinked which one they got.
 */
#include "vehicle/UIManagerLinks.h"

#include <type_traits>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"

#if __has_include("vehicle/Forklift_Controller.h")
#include "vehicle/Forklift_Controller.h"
#define TROVANIX_HAVE_FORKLIFT 1
#else
#define TROVANIX_HAVE_FORKLIFT 0
#endif

namespace trovanix::controls_link {

namespace {
// Scene nodes may be held as objects, transforms or components.
[[maybe_unused]] GameObject* nodeOf(GameObject* o) { return o; }
// The null test comes first because the object is reached through the pointer; an unset link gives
// null.
[[maybe_unused]] GameObject* nodeOf(Transform* t) { return t ? &t->gameObject() : nullptr; }
// The constraint limits this overload to component types; C must be a complete type here.
template <class C>
[[maybe_unused]] GameObject* nodeOf(C* c) requires std::is_base_of_v<Component, C> {
    return c ? &c->gameObject() : nullptr;
}
}  // namespace

#if TROVANIX_HAVE_FORKLIFT

bool forkliftLinked() { return true; }
GameObject* objectOf(Forklift_Controller& f) { return &f.gameObject(); }
// The declared type of _arrow picks the nodeOf overload, so no cast is needed; the result is null
// when the field is.
GameObject* arrowOf(Forklift_Controller& f) { return nodeOf(f._arrow); }
GameObject* reverseTargetOf(Forklift_Controller& f) { return nodeOf(f._reverseTargetTransform); }
void activateControl(Forklift_Controller& f) { f.ActivateControl(); }
void deactivateControl(Forklift_Controller& f) { f.DeactivateControl(); }
void toggleRotation(Forklift_Controller& f) { f.ToggleRotation(); }
void toggleRotationFront(Forklift_Controller& f) { f.ToggleRotationFront(); }

#else

// No forklift type in this build: nothing can hand the controls a forklift.
bool forkliftLinked() { return false; }
// The header only declares the type, which is enough for a reference that is never used.
GameObject* objectOf(Forklift_Controller&) { return nullptr; }
GameObject* arrowOf(Forklift_Controller&) { return nullptr; }
GameObject* reverseTargetOf(Forklift_Controller&) { return nullptr; }
void activateControl(Forklift_Controller&) {}
void deactivateControl(Forklift_Controller&) {}
void toggleRotation(Forklift_Controller&) {}
void toggleRotationFront(Forklift_Controller&) {}

#endif

}  // namespace trovanix::controls_link
