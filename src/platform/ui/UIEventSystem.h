#pragma once
// Routes the engine's touches and mouse to widgets every frame: a pointer that goes down on the
// topmost widget under it presses that widget's object; moving it past the drag threshold starts a
// drag; lifting it releases the object and, when it is still over the same object and was not
// dragged, clicks it. Every component of the object that is a PointerHandler receives the events.
// One event system routes per engine (the first one that runs); put it first in an interface
// scene so that widgets change state before other components update.

#include <array>
#include <cstdint>
#include <utility>

#include "platform/scene/Component.h"
#include "platform/ui/UISystem.h"

namespace trovanix {

class UIEventSystem : public Component {
    TROVANIX_COMPONENT(UIEventSystem)
public:
    bool useMouse = true;

    void Update() override;
    void OnDisable() override;

    // A pointer's press, move and release at screen points (what Update does for each touch).
    void PointerDown(int pointerId, Vector2 position);
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position);
    // A pointer the system lost (a cancelled touch): released without a click.
    void PointerCancel(int pointerId);
    // The object a pointer holds pressed, or none.
    GameObject* pressedBy(int pointerId) const;

private:
    struct Pointer {
        bool down = false;
        int id = 0;
        GameObject* pressed = nullptr;
        Vector2 pressPosition{};
        Vector2 last{};
        bool dragging = false;
        bool seen = false;  // still reported this frame
    };
    Pointer* find(int id);
    const Pointer* find(int id) const;
    PointerEvent eventFor(const Pointer& p, Vector2 position) const;
    bool routes();
    void release(int pointerId, Vector2 position, bool mayClick);

    // The pointer handlers among an object's components (by index), as of a structure version:
    // a held widget hears every frame, and looking its handlers up each time is what costs.
    struct Handlers {
        const GameObject* object = nullptr;
        std::uint64_t version = 0;
        std::size_t count = 0;
        bool overflow = false;  // more than fit: found by walking the components
        std::array<std::pair<std::size_t, PointerHandler*>, 8> entries{};
    };
    Handlers handlersOf(const GameObject& object);
    template <class F>
    void send(GameObject* object, F&& deliver);

    std::array<Pointer, 16> pointers_{};
    bool mouseWasHeld_ = false;
    std::array<Handlers, 4> handlers_{};
    std::size_t nextHandlers_ = 0;
};

}  // namespace trovanix
