/*
 * Converts between screen pixels, interface units centred on the screen, and world space through
 * the root's transform.
 */
#include "platform/ui/UIRoot.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UISystem.h"

namespace trovanix {

// On a 2400 x 1080 screen with a 1920 x 1080 virtual one, the width gives 1.25 and the height 1.
// Fitting both takes the smaller, 1; with neither flag set the height decides. A manual size of
// zero or less counts as scale 1.
float UIRoot::pixelsPerUnit() const {
    const Vector2 screen = UISystem::of(engine()).screenSize;
    const float w = manualWidth > 0 ? screen.x / manualWidth : 1.0f;
    const float h = manualHeight > 0 ? screen.y / manualHeight : 1.0f;
    if (fitWidth && fitHeight) return std::min(w, h);
    if (fitWidth) return w;
    return h;
}

// At scale 1 on that screen, (100, -40) becomes pixel (1300, 500).
Vector2 UIRoot::UiToScreen(Vector2 ui) const {
    const Vector2 screen = UISystem::of(engine()).screenSize;
    const float s = pixelsPerUnit();
    return {screen.x * 0.5f + ui.x * s, screen.y * 0.5f + ui.y * s};
}

Vector2 UIRoot::ScreenToUi(Vector2 p) const {
    const Vector2 screen = UISystem::of(engine()).screenSize;
    const float s = pixelsPerUnit();
    return {(p.x - screen.x * 0.5f) / s, (p.y - screen.y * 0.5f) / s};
}

UIRect UIRoot::screenRect() const {
    const Vector2 lo = ScreenToUi({0, 0});
    const Vector2 hi = ScreenToUi(UISystem::of(engine()).screenSize);
    return {lo.x, lo.y, hi.x, hi.y};
}

// Uses only the root's transform, not the pixel scale, and drops the local z.
Vector2 UIRoot::WorldToUi(Vector3 world) const {
    const Vector3 local = transform().InverseTransformPoint(world);
    return {local.x, local.y};
}

Vector3 UIRoot::UiToWorld(Vector2 ui, float localZ) const { return transform().TransformPoint({ui.x, ui.y, localZ}); }

TROVANIX_REGISTER_COMPONENT(UIRoot) {
    fields.add("fitWidth", &UIRoot::fitWidth);
    fields.add("fitHeight", &UIRoot::fitHeight);
    fields.add("manualWidth", &UIRoot::manualWidth);
    fields.add("manualHeight", &UIRoot::manualHeight);
}

}  // namespace trovanix
