/*
 * Resolves the driving input in two passes, UI Root and then a scene-wide search, each preferring
 * a component that is itself a DrivingInput over one that owns it.
 */
#include "vehicle/DrivingInput.h"

#include "platform/scene/Engine.h"

namespace trovanix {

namespace {
DrivingInput* inputOn(const GameObject& o) {
    if (auto* input = o.GetComponent<DrivingInput>()) return input;
    if (auto* owner = o.GetComponent<DrivingInputOwner>()) return &owner->drivingInput();
    return nullptr;
}
}  // namespace

DrivingInput* FindDrivingInput(Engine& engine) {
    if (GameObject* uiRoot = engine.Find("UI Root"))
        if (DrivingInput* input = inputOn(*uiRoot)) return input;
    // Also reached when UI Root exists but carries neither kind.
    if (auto* input = engine.FindObjectOfType<DrivingInput>()) return input;
    if (auto* owner = engine.FindObjectOfType<DrivingInputOwner>()) return &owner->drivingInput();
    return nullptr;
}

}  // namespace trovanix
