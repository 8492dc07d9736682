#include "camera/CameraDragArea.h"

#include "camera/UICameraRotateDrag.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

UICameraRotateDrag* CameraDragArea::camera() {
    // The camera lives in the level scene: looked up again whenever objects came or went.
    Engine& e = engine();
    if (foundAt_ != e.structureVersion()) {
        foundAt_ = e.structureVersion();
        camera_ = e.FindObjectOfType<UICameraRotateDrag>();
    }
    return camera_;
}

void CameraDragArea::OnPointerDown(const PointerEvent&) {
    if (UICameraRotateDrag* c = camera()) c->OnPress(true);
}

void CameraDragArea::OnPointerUp(const PointerEvent&) {
    if (UICameraRotateDrag* c = camera()) c->OnPress(false);
}

void CameraDragArea::OnDrag(const PointerEvent& e) {
    if (UICameraRotateDrag* c = camera()) c->OnDrag(e.delta);
}

TROVANIX_REGISTER_COMPONENT(CameraDragArea) {}

}  // namespace trovanix
