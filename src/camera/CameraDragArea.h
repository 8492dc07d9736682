#pragma once
// The interface's full-screen drag area under every other widget: its presses, releases and
// drags go to the level's orbit camera. It sits on a widget that takes pointer input.

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/ui/UISystem.h"

namespace trovanix {

class UICameraRotateDrag;

class CameraDragArea : public Component, public PointerHandler {
    TROVANIX_COMPONENT(CameraDragArea)
public:
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

private:
    UICameraRotateDrag* camera();
    UICameraRotateDrag* camera_ = nullptr;
    std::uint64_t foundAt_ = 0;
};

}  // namespace trovanix
