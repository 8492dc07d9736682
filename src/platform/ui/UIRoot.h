#pragma once
// The interface root: how the interface scales to the screen. Widgets below it are laid out in
// interface units on a virtual screen of `manualWidth` x `manualHeight` whose centre is the root's
// origin; fit-height keeps the virtual height on screen, fit-width the virtual width (both: the
// whole virtual screen fits).

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

namespace trovanix {

struct UIRect {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    Vector2 center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
    float width() const { return xMax - xMin; }
    float height() const { return yMax - yMin; }
    bool contains(Vector2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
};

class UIRoot : public Component {
    TROVANIX_COMPONENT(UIRoot)
public:
    bool fitWidth = false;
    bool fitHeight = true;
    float manualWidth = 1920;
    float manualHeight = 1080;

    // Screen pixels per interface unit.
    float pixelsPerUnit() const;
    // Interface units (relative to the root) to screen pixels (origin bottom left) and back.
    Vector2 UiToScreen(Vector2 ui) const;
    Vector2 ScreenToUi(Vector2 screen) const;
    // The whole screen in interface units.
    UIRect screenRect() const;
    // A world point to interface units of this root.
    Vector2 WorldToUi(Vector3 world) const;
    Vector3 UiToWorld(Vector2 ui, float localZ) const;
};

}  // namespace trovanix
