#pragma once
// The interface's shared state in one engine: the screen, the widgets that take part in layout
// and hit-testing, and the pointer events that widgets and their components receive.

#include <functional>
#include <memory>
#include <vector>

#include "platform/math/Math.h"

namespace trovanix {

class Engine;
class GameObject;
class Widget;

// A pointer (a touch finger, or the mouse as id -1) as the event system saw it this frame, in
// screen pixels.
struct PointerEvent {
    int pointerId = 0;
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
    bool dragging = false;
    GameObject* pressed = nullptr;  // the object the pointer went down on
};

inline constexpr int kMousePointerId = -1;

// Components that take pointer events on a widget's object implement this; every such component
// on the hit object receives the event.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    // Released over the object it went down on.
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}
};

// Scene objects hit by a pointer through the 3D view get the notification a mouse click gives.
class MouseDownReceiver {
public:
    virtual ~MouseDownReceiver() = default;
    virtual void OnMouseDown() = 0;
};

// What a pointer hits in the 3D scene (the camera and physics side provides it).
class ScreenRaycaster {
public:
    virtual ~ScreenRaycaster() = default;
    virtual GameObject* raycast(Vector2 screenPoint) = 0;
};

class UISystem {
public:
    // The engine's interface state (created on first use).
    static UISystem& of(Engine& engine);

    Vector2 screenSize{1920, 1080};
    // Pixels a pointer moves before a press becomes a drag.
    float dragThreshold = 10;
    std::shared_ptr<ScreenRaycaster> raycaster;
    // World point to screen pixels for widgets anchored over scene objects; by default the
    // world x and y are taken as screen pixels.
    std::function<Vector2(Vector3)> worldToScreen;

    UISystem() { widgets_.reserve(512); }

    // Widgets register while enabled and active.
    void add(Widget& widget);
    void remove(Widget& widget);
    const std::vector<Widget*>& widgets() const { return widgets_; }
    // The topmost widget that takes pointer input under a screen point: highest depth, and of
    // equal depths the one enabled last.
    Widget* hitTest(Vector2 screenPoint) const;
    // Lays out every anchored widget.
    void updateAnchors();

private:
    std::vector<Widget*> widgets_;
};

}  // namespace trovanix
