/*
 * Connects small scene components to button looks, clicks and diagnostics. MouseDownTouch polls
 * touches and the mouse each frame, casts every new press through the screen raycaster and calls
 * OnMouseDown on each enabled receiver of the object hit; OnClickOverride is such a receiver and
 * runs its bindings. The other components react to their own handlers or pointer events, and
 * DebugInfo rewrites its label from the steering wheel each frame. The registration blocks list
 * the fields and handlers that each component exposes by name.
 */
#include "vehicle/ControlWidgets.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"
#include "vehicle/FloatText.h"
#include "vehicle/SteeringWheel.h"

namespace trovanix {

TROVANIX_REGISTER_COMPONENT(wheelTouch) {}

// ---- ChangeButtonModel -----------------------------------------------------------------------

void ChangeButtonModel::SetDown() {
    // The two looks are meant to exclude each other, and either pointer may be null, in which case
    // only the other half of the swap happens.
    if (_downState) _downState->SetActive(true);
    if (_normalState) _normalState->SetActive(false);
}

void ChangeButtonModel::SetNormal() {
    if (_downState) _downState->SetActive(false);
    if (_normalState) _normalState->SetActive(true);
}

TROVANIX_REGISTER_COMPONENT(ChangeButtonModel) {
    fields.add("_normalState", &ChangeButtonModel::_normalState);
    fields.add("_downState", &ChangeButtonModel::_downState);
}

TROVANIX_REGISTER_HANDLERS(ChangeButtonModel) {
    handlers.add("SetDown", &ChangeButtonModel::SetDown);
    handlers.add("SetNormal", &ChangeButtonModel::SetNormal);
}

// ---- MouseDownTouch --------------------------------------------------------------------------

void MouseDownTouch::castAt(Vector2 point) {
    // Without a raycaster, or when the object hit is inactive in the hierarchy, the press is
    // dropped.
    UISystem& ui = UISystem::of(engine());
    if (!ui.raycaster) return;
    GameObject* hit = ui.raycaster->raycast(point);
    if (!hit || !hit->activeInHierarchy()) return;
    const auto& components = hit->components();
    // Indexing and rereading size() on each pass keeps the loop valid if a receiver adds a
    // component to this object while it is being notified.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* r = dynamic_cast<MouseDownReceiver*>(c)) r->OnMouseDown();
    }
}

void MouseDownTouch::Update() {
    const Input& input = engine().input();
    for (const Touch& t : input.touches)
        if (t.phase == TouchPhase::Began) castAt(t.position);
    const bool held = input.mouse.leftHeld;
    // Only the change from released to held casts: a button held for three frames casts on the
    // first one alone.
    if (held && !mouseWasHeld_) castAt(input.mouse.position);
    mouseWasHeld_ = held;
}

TROVANIX_REGISTER_COMPONENT(MouseDownTouch) {}

TROVANIX_REGISTER_COMPONENT(OnClickOverride) { fields.add("onClick", &OnClickOverride::onClick); }

// ---- OnClickExecute --------------------------------------------------------------------------

void OnClickExecute::OnClickAction() {
    // An object without a Button ignores the action.
    if (Button* b = gameObject().GetComponent<Button>()) b->Click();
}

TROVANIX_REGISTER_COMPONENT(OnClickExecute) {}
TROVANIX_REGISTER_HANDLERS(OnClickExecute) { handlers.add("OnClickAction", &OnClickExecute::OnClickAction); }

// ---- ForwardButton ---------------------------------------------------------------------------

void ForwardButton::OnPointerDown(const PointerEvent& e) {
    Log& log = engine().log();
    if (log.minimumLevel() > LogLevel::Info) return;  // nobody reads these lines: build nothing
    const Vector3 local = transform().localPosition();
    log.info("This - position = " + std::string(floatText(local.x).view()) + "," +
             std::string(floatText(local.y).view()));
    log.info("Pressed - position = " + std::string(floatText(e.position.x).view()) + "," +
             std::string(floatText(e.position.y).view()));
}

TROVANIX_REGISTER_COMPONENT(ForwardButton) {}

// ---- DebugInfo -------------------------------------------------------------------------------

void DebugInfo::Update() {
    if (!wheel || !label) return;
    // Built in place: the label keeps its buffer from frame to frame.
    std::string& text = label->text;
    text.clear();
    text.append("Input value: ").append(floatText(wheel->GetInput()).view());
    text.append(" Angle value: ").append(std::to_string(wheel->GetAngle()));
    text.append(" Pressed: ").append(wheel->isPressed() ? "True" : "False");
}

TROVANIX_REGISTER_COMPONENT(DebugInfo) {
    fields.add("wheel", &DebugInfo::wheel);
    fields.add("label", &DebugInfo::label);
}

}  // namespace trovanix
