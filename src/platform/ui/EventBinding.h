#pragma once
// Widget events bound by name to handlers of components. A component type registers its named
// handlers once, in its own .cpp, beside its fields:
//
//   TROVANIX_REGISTER_HANDLERS(UIManager) {
//       handlers.add("PressForward", &UIManager::PressForward);
//       handlers.add("ResolveUpDownSliderAction", &UIManager::ResolveUpDownSliderAction);  // float
//       handlers.add("HidePopup", &UIManager::HidePopup);                                  // GameObject*
//   }
//
// and a widget's event in a scene file names the object, optionally the component type, and the
// handler, with an optional bound argument:
//
//   "onPress": [{"target": "UI Root", "handler": "PressForward"}]
//   "onClick": [{"target": "UI Root", "component": "UIManager", "handler": "EnableControls", "int": 3}]
//
// Arguments: a float handler gets the bound "float" or the event's value (a slider's value); an int
// handler the bound "int" or the value truncated; a bool handler the bound "bool" or value != 0; an
// object handler the bound "object" (a path, or null) or the widget that raised the event. Bindings
// are checked when the scene loads: a handler that no component of the target has fails the load.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ComponentRegistry.h"

namespace trovanix {

enum class HandlerArg : std::uint8_t { None, Float, Int, Bool, Object };

struct HandlerArgs {
    float f = 0;
    int i = 0;
    bool b = false;
    GameObject* object = nullptr;
};

struct HandlerEntry {
    std::string name;
    HandlerArg arg = HandlerArg::None;
    std::function<void(Component&, const HandlerArgs&)> call;
};

template <class T>
class HandlerTable {
public:
    void add(std::string name, void (T::*fn)()) {
        push(std::move(name), HandlerArg::None, [fn](Component& c, const HandlerArgs&) { (self(c).*fn)(); });
    }
    void add(std::string name, void (T::*fn)(float)) {
        push(std::move(name), HandlerArg::Float, [fn](Component& c, const HandlerArgs& a) { (self(c).*fn)(a.f); });
    }
    void add(std::string name, void (T::*fn)(int)) {
        push(std::move(name), HandlerArg::Int, [fn](Component& c, const HandlerArgs& a) { (self(c).*fn)(a.i); });
    }
    void add(std::string name, void (T::*fn)(bool)) {
        push(std::move(name), HandlerArg::Bool, [fn](Component& c, const HandlerArgs& a) { (self(c).*fn)(a.b); });
    }
    void add(std::string name, void (T::*fn)(GameObject*)) {
        push(std::move(name), HandlerArg::Object,
             [fn](Component& c, const HandlerArgs& a) { (self(c).*fn)(a.object); });
    }
    std::vector<HandlerEntry>& entries() { return entries_; }

private:
    static T& self(Component& c) { return static_cast<T&>(c); }
    template <class F>
    void push(std::string name, HandlerArg arg, F&& call) {
        entries_.push_back({std::move(name), arg, std::forward<F>(call)});
    }
    std::vector<HandlerEntry> entries_;
};

// Handlers of every component type, by type name. Filled before main(), read-only afterwards.
class HandlerRegistry {
public:
    static HandlerRegistry& global();
    void add(std::string typeName, std::vector<HandlerEntry> entries);
    const HandlerEntry* find(std::string_view typeName, std::string_view handler) const;
    std::vector<std::string> handlerNames(std::string_view typeName) const;

private:
    std::map<std::string, std::vector<HandlerEntry>, std::less<>> types_;
};

template <class T>
struct HandlerRegistrar {
    explicit HandlerRegistrar(void (*describe)(HandlerTable<T>&)) {
        HandlerTable<T> table;
        describe(table);
        HandlerRegistry::global().add(std::string(T::TypeName()), std::move(table.entries()));
    }
};

#define TROVANIX_REGISTER_HANDLERS(Type)                                                        \
    static void trovanixHandlers_##Type(::trovanix::HandlerTable<Type>& handlers);              \
    [[maybe_unused]] static const ::trovanix::HandlerRegistrar<Type> trovanixHandlerReg_##Type{ \
        &trovanixHandlers_##Type};                                                              \
    static void trovanixHandlers_##Type([[maybe_unused]] ::trovanix::HandlerTable<Type>& handlers)

// One bound handler of a widget event.
class EventBinding {
public:
    GameObject* target = nullptr;
    std::string component;  // a type name; empty: the first component of the target with the handler
    std::string handler;
    // Bound argument (see the top of this file).
    bool hasObject = false;
    GameObject* object = nullptr;
    std::optional<int> intArg;
    std::optional<float> floatArg;
    std::optional<bool> boolArg;

    static EventBinding to(GameObject& target, std::string handler, std::string component = {});

    // Finds the component and handler; false (and the reason) when there is none.
    bool resolve(std::string* why = nullptr);
    // Calls the handler; false when it cannot be found (logged once per binding) or its
    // component is gone.
    bool invoke(GameObject* sender, float value = 0);

private:
    Component* resolved_ = nullptr;
    friend struct FieldCodec<EventBinding>;
    const HandlerEntry* entry_ = nullptr;
    bool reported_ = false;
};

// Raises every binding of an event in order.
void invokeAll(std::vector<EventBinding>& bindings, GameObject* sender, float value = 0);

template <>
struct FieldCodec<EventBinding> {
    static void read(const SceneValue& j, EventBinding& out, FieldContext& ctx);
    // The copy calls the copied target when the target was copied with it.
    static void copy(const EventBinding& from, EventBinding& to, const CopyMap& map);
};

}  // namespace trovanix
