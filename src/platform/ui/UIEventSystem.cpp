/*
 * Turns touches and the left mouse button into pointer events for the handlers on the pressed
 * object. Update lets one event system per engine through, refreshes anchored widgets, then feeds
 * each touch and the mouse to PointerDown, PointerMove, PointerUp or PointerCancel. Those keep one
 * slot per held pointer in pointers_ and deliver through send, which finds an object's handlers in
 * a small cache. Events after the press go to the object first pressed, wherever the pointer is
 * now.
 */
#include "platform/ui/UIEventSystem.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"

namespace trovanix {

namespace {

// The one event system that routes in an engine.
struct Router {
    const UIEventSystem* owner = nullptr;
};

}  // namespace

// Returns a copy, so a callback that sends events of its own can refill the cache slot without
// disturbing the caller. An entry is good only for the structure version it was built at.
UIEventSystem::Handlers UIEventSystem::handlersOf(const GameObject& object) {
    const std::uint64_t version = engine().structureVersion();
    for (const Handlers& h : handlers_)
        if (h.object == &object && h.version == version) return h;
    Handlers& h = handlers_[nextHandlers_];
    // Slots are replaced in turn, 0 to 3 and round again, however recently they were used.
    nextHandlers_ = (nextHandlers_ + 1) % handlers_.size();
    h = Handlers{&object, version, 0, false, {}};
    const auto& components = object.components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        auto* handler = dynamic_cast<PointerHandler*>(components[i].get());
        if (!handler) continue;
        // A ninth handler does not fit, so the list is marked incomplete and send walks the
        // components instead.
        if (h.count == h.entries.size()) {
            h.overflow = true;
            break;
        }
        h.entries[h.count++] = {i, handler};
    }
    return h;
}

// Every active and enabled pointer handler of the object, in component order. A callback may add
// or remove components: from then on the rest are walked as they stand.
template <class F>
void UIEventSystem::send(GameObject* object, F&& deliver) {
    if (!object || object->destroyed() || !object->activeInHierarchy()) return;
    const Handlers h = handlersOf(*object);
    const Engine& e = engine();
    std::size_t from = 0;
    if (!h.overflow) {
        // The version is checked before each delivery because the stored indexes and pointers hold
        // only while the structure is unchanged.
        for (std::size_t k = 0; k < h.count && e.structureVersion() == h.version; ++k) {
            const auto [index, handler] = h.entries[k];
            if (object->components()[index]->isActiveAndEnabled()) deliver(*handler);
            // Marks where the walk below resumes. If the handler at index 3 changes the structure,
            // the walk goes on from index 4 and earlier handlers are not called twice.
            from = index + 1;
        }
        if (e.structureVersion() == h.version) return;
    }
    const auto& components = object->components();
    for (std::size_t i = from; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (auto* handler = dynamic_cast<PointerHandler*>(c)) deliver(*handler);
    }
}

bool UIEventSystem::routes() {
    Router& r = engine().services().getOrCreate<Router>();
    // Ownership is claimed by the first system to update and given up in OnDisable, after which
    // the next one to update takes over.
    if (!r.owner) r.owner = this;
    return r.owner == this;
}

void UIEventSystem::OnDisable() {
    Router& r = engine().services().getOrCreate<Router>();
    if (r.owner == this) r.owner = nullptr;
}

UIEventSystem::Pointer* UIEventSystem::find(int id) {
    // Released slots keep their old id, so `down` has to be checked as well.
    for (auto& p : pointers_)
        if (p.down && p.id == id) return &p;
    return nullptr;
}

const UIEventSystem::Pointer* UIEventSystem::find(int id) const {
    for (auto& p : pointers_)
        if (p.down && p.id == id) return &p;
    return nullptr;
}

GameObject* UIEventSystem::pressedBy(int pointerId) const {
    const Pointer* p = find(pointerId);
    return p ? p->pressed : nullptr;
}

PointerEvent UIEventSystem::eventFor(const Pointer& p, Vector2 position) const {
    PointerEvent e;
    e.pointerId = p.id;
    e.position = position;
    e.delta = position - p.last;
    e.pressPosition = p.pressPosition;
    e.dragging = p.dragging;
    e.pressed = p.pressed;
    return e;
}

void UIEventSystem::PointerDown(int id, Vector2 position) {
    // A second press with an id still held ends the first one, so an id never occupies two slots.
    if (find(id)) PointerUp(id, position);
    Pointer* slot = nullptr;
    for (auto& p : pointers_)
        if (!p.down) {
            slot = &p;
            break;
        }
    if (!slot) return;  // more fingers than anyone has
    UISystem& ui = UISystem::of(engine());
    // A press that hits nothing still takes a slot, with a null object. Its later moves and
    // release reach nobody, even if it slides onto a widget.
    Widget* hit = ui.hitTest(position);
    *slot = Pointer{true, id, hit ? &hit->gameObject() : nullptr, position, position, false, true};
    const PointerEvent e = eventFor(*slot, position);
    send(slot->pressed, [&](PointerHandler& h) { h.OnPointerDown(e); });
}

void UIEventSystem::PointerMove(int id, Vector2 position) {
    Pointer* p = find(id);
    if (!p) return;
    // Set before the early return, so a touch reported without movement is not taken for a lost
    // one.
    p->seen = true;
    if (position == p->last) return;
    const float threshold = UISystem::of(engine()).dragThreshold;
    // With a threshold of 10, going from (100, 100) to (106, 108) is exactly 10 pixels and starts
    // a drag. OnBeginDrag and the first OnDrag come from the same move, and the pointer stays
    // dragging until released, even if it returns.
    if (!p->dragging && (position - p->pressPosition).magnitude() >= threshold) {
        p->dragging = true;
        const PointerEvent begin = eventFor(*p, position);
        send(p->pressed, [&](PointerHandler& h) { h.OnBeginDrag(begin); });
    }
    if (p->dragging) {
        const PointerEvent e = eventFor(*p, position);
        send(p->pressed, [&](PointerHandler& h) { h.OnDrag(e); });
    }
    // Updated last, since eventFor measures delta from it.
    p->last = position;
}

void UIEventSystem::PointerUp(int id, Vector2 position) { release(id, position, true); }

void UIEventSystem::PointerCancel(int id) {
    if (const Pointer* p = find(id)) release(id, p->last, false);
}

void UIEventSystem::release(int id, Vector2 position, bool mayClick) {
    Pointer* p = find(id);
    if (!p) return;
    // The slot is copied and freed before any callback, so handlers already see the pointer as up
    // and a nested release of the same id does nothing.
    const Pointer was = *p;
    p->down = false;
    p->pressed = nullptr;
    const PointerEvent e = eventFor(was, position);
    send(was.pressed, [&](PointerHandler& h) { h.OnPointerUp(e); });
    if (!was.dragging) {
        if (!mayClick) return;
        // Tested after OnPointerUp, so a handler that hides or moves the widget there can prevent
        // the click.
        Widget* hit = UISystem::of(engine()).hitTest(position);
        if (hit && &hit->gameObject() == was.pressed)
            send(was.pressed, [&](PointerHandler& h) { h.OnPointerClick(e); });
    } else {
        send(was.pressed, [&](PointerHandler& h) { h.OnEndDrag(e); });
    }
}

void UIEventSystem::Update() {
    if (!routes()) return;
    // Done before the input, so presses are tested against this frame's layout.
    UISystem::of(engine()).updateAnchors();
    Input& input = engine().input();
    // The mouse is left out because it is not in the touch list and would look lost every frame.
    for (auto& p : pointers_)
        if (p.id != kMousePointerId) p.seen = false;
    for (const Touch& t : input.touches) {
        switch (t.phase) {
            case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
            case TouchPhase::Moved: PointerMove(t.fingerId, t.position); break;
            case TouchPhase::Stationary:
                if (Pointer* p = find(t.fingerId)) p->seen = true;
                break;
            case TouchPhase::Ended: PointerUp(t.fingerId, t.position); break;
            case TouchPhase::Canceled: PointerCancel(t.fingerId); break;
        }
    }
    // A finger that is gone without an end is released where it was last seen, without a click.
    for (auto& p : pointers_)
        if (p.down && p.id != kMousePointerId && !p.seen) PointerCancel(p.id);

    if (!useMouse) return;
    const MouseState& m = input.mouse;
    // Press and release are found by comparing the button with its state at the last update.
    if (m.leftHeld && !mouseWasHeld_) PointerDown(kMousePointerId, m.position);
    else if (m.leftHeld && mouseWasHeld_) PointerMove(kMousePointerId, m.position);
    else if (!m.leftHeld && mouseWasHeld_) PointerUp(kMousePointerId, m.position);
    mouseWasHeld_ = m.leftHeld;
}

TROVANIX_REGISTER_COMPONENT(UIEventSystem) { fields.add("useMouse", &UIEventSystem::useMouse); }

}  // namespace trovanix
