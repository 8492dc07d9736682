#pragma once
// Small components beside the driving controls: the touch id of a held control, the pressed and
// normal look of a control's model, clicks on scene objects through the 3D view, and diagnostics.

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/EventBinding.h"
#include "platform/ui/UISystem.h"

namespace trovanix {

class Label;
class SteeringWheel;

// Remembers which touch holds the control (-1 when none).
class wheelTouch : public Component, public PointerHandler {
    TROVANIX_COMPONENT(wheelTouch)
public:
    int GetTouchId() const { return _touchID; }
    void OnPointerDown(const PointerEvent& e) override { _touchID = e.pointerId; }
    void OnPointerUp(const PointerEvent&) override { _touchID = -1; }

private:
    int _touchID = -1;
};

class ChangeButtonModel : public Component {
    TROVANIX_COMPONENT(ChangeButtonModel)
public:
    GameObject* _normalState = nullptr;
    GameObject* _downState = nullptr;
    void SetDown();
    void SetNormal();
};

// Every frame, each touch that began (and a mouse press) is cast into the scene through the
// screen raycaster; the object hit gets the notification a mouse click gives it.
class MouseDownTouch : public Component {
    TROVANIX_COMPONENT(MouseDownTouch)
public:
    void Update() override;

private:
    void castAt(Vector2 screenPoint);
    bool mouseWasHeld_ = false;
};

// Runs its callbacks when its object is clicked through the 3D view.
class OnClickOverride : public Component, public MouseDownReceiver {
    TROVANIX_COMPONENT(OnClickOverride)
public:
    std::vector<EventBinding> onClick;
    void OnMouseDown() override { invokeAll(onClick, &gameObject()); }
};

// Raises the click event of the button on its own object.
class OnClickExecute : public Component {
    TROVANIX_COMPONENT(OnClickExecute)
public:
    void OnClickAction();
};

// Diagnostic: logs where the control and the touch are when it is pressed.
class ForwardButton : public Component, public PointerHandler {
    TROVANIX_COMPONENT(ForwardButton)
public:
    void OnPointerDown(const PointerEvent& e) override;
};

// Diagnostic: shows the steering wheel's values in a label every frame.
class DebugInfo : public Component {
    TROVANIX_COMPONENT(DebugInfo)
public:
    SteeringWheel* wheel = nullptr;
    Label* label = nullptr;
    void Update() override;
};

}  // namespace trovanix
