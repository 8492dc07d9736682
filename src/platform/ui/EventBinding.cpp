/*
 * Turns the handler names stored in widget events into calls on components. Handlers are kept in
 * one registry by component type name; resolve() matches a binding's target against it and caches
 * the component and the entry it found. invoke() works from that cache, resolves again when the
 * component is gone, and passes the one argument that the handler's parameter type asks for.
 * Bindings read from a scene resolve in deferred work, and copied ones resolve again against their
 * remapped target.
 */
#include "platform/ui/EventBinding.h"

#include "platform/scene/Engine.h"

namespace trovanix {

HandlerRegistry& HandlerRegistry::global() {
    // Built on the first call, so registrars that run during static initialisation can add to it
    // in whatever order their source files are initialised.
    static HandlerRegistry registry;
    return registry;
}

void HandlerRegistry::add(std::string typeName, std::vector<HandlerEntry> entries) {
    // A second registration under the same type name appends to the first. Bindings keep pointers
    // to these entries, so adding to a type after its bindings have resolved could move the list
    // from under them.
    auto& list = types_[std::move(typeName)];
    for (auto& e : entries) list.push_back(std::move(e));
}

const HandlerEntry* HandlerRegistry::find(std::string_view typeName, std::string_view handler) const {
    auto it = types_.find(typeName);
    if (it == types_.end()) return nullptr;
    // The first entry with the name wins, so overloads registered under one name are not told
    // apart by their argument.
    for (auto& e : it->second)
        if (e.name == handler) return &e;
    return nullptr;
}

std::vector<std::string> HandlerRegistry::handlerNames(std::string_view typeName) const {
    std::vector<std::string> out;
    if (auto it = types_.find(typeName); it != types_.end())
        for (auto& e : it->second) out.push_back(e.name);
    return out;
}

EventBinding EventBinding::to(GameObject& target, std::string handler, std::string component) {
    EventBinding b;
    b.target = &target;
    b.handler = std::move(handler);
    b.component = std::move(component);
    return b;
}

bool EventBinding::resolve(std::string* why) {
    // Clearing the cache first means a failed search leaves no stale component behind, and the
    // next invoke() searches again.
    resolved_ = nullptr;
    entry_ = nullptr;
    if (!target) {
        if (why) *why = "no target object";
        return false;
    }
    const auto& registry = HandlerRegistry::global();
    for (auto& c : target->components()) {
        if (c->destroyed()) continue;
        if (!component.empty() && c->typeName() != component) continue;
        if (const HandlerEntry* e = registry.find(c->typeName(), handler)) {
            resolved_ = c.get();
            entry_ = e;
            return true;
        }
    }
    if (why) {
        *why = component.empty() ? "no component of object '" + target->path() + "' has a handler '" + handler + "'"
                                 : "object '" + target->path() + "' has no component '" + component +
                                       "' with a handler '" + handler + "'";
    }
    return false;
}

bool EventBinding::invoke(GameObject* sender, float value) {
    if (!resolved_ || resolved_->destroyed()) {
        std::string why;
        if (!resolve(&why)) {
            // A binding without a target fails silently, since the log is reached through the
            // target's engine.
            if (!reported_ && target) {
                reported_ = true;
                target->engine().log().error("Event handler not found: " + why);
            }
            return false;
        }
    }
    // Only the field that matches the handler's parameter is filled. A slider value of 0.5 reaches
    // an int handler as 0 but a bool handler as true; with a bound int of 3 the int handler gets 3
    // instead.
    HandlerArgs args;
    switch (entry_->arg) {
        case HandlerArg::None: break;
        case HandlerArg::Float: args.f = floatArg ? *floatArg : value; break;
        case HandlerArg::Int: args.i = intArg ? *intArg : static_cast<int>(value); break;
        case HandlerArg::Bool: args.b = boolArg ? *boolArg : value != 0.0f; break;
        // The flag is tested and not the pointer, because a bound null is a valid argument and
        // must not be replaced by the sender.
        case HandlerArg::Object: args.object = hasObject ? object : sender; break;
    }
    Component* c = resolved_;
    // The outcome of the call is not looked at: true means that a handler was found, not that it
    // succeeded.
    c->engine().invokeSafely(*c, entry_->name.c_str(), [&](Component& comp) { entry_->call(comp, args); });
    return true;
}

void invokeAll(std::vector<EventBinding>& bindings, GameObject* sender, float value) {
    // By index: a handler may not add bindings, but it may be the last user of a widget.
    for (std::size_t i = 0; i < bindings.size(); ++i) bindings[i].invoke(sender, value);
}

void FieldCodec<EventBinding>::copy(const EventBinding& from, EventBinding& to, const CopyMap& map) {
    // This also copies the cached component, which still belongs to the source's target, so a
    // resolved binding must resolve again once its target is remapped.
    to = from;
    to.target = map.object(from.target);
    to.object = map.object(from.object);
    to.reported_ = false;
    if (from.resolved_) to.resolve();
}

void FieldCodec<EventBinding>::read(const SceneValue& j, EventBinding& out, FieldContext& ctx) {
    if (!j.isObject()) detail::expected("a binding {\"target\", \"handler\"}", j);
    out = EventBinding{};
    bool hasTarget = false;
    j.forEachMember([&](const std::string& key, const SceneValue& value) {
        try {
            if (key == "target") {
                FieldCodec<GameObject*>::read(value, out.target, ctx);
                hasTarget = true;
            } else if (key == "component") {
                FieldCodec<std::string>::read(value, out.component, ctx);
            } else if (key == "handler") {
                FieldCodec<std::string>::read(value, out.handler, ctx);
            } else if (key == "object") {
                out.hasObject = true;
                FieldCodec<GameObject*>::read(value, out.object, ctx);
            } else if (key == "int") {
                int v = 0;
                FieldCodec<int>::read(value, v, ctx);
                out.intArg = v;
            } else if (key == "float") {
                float v = 0;
                FieldCodec<float>::read(value, v, ctx);
                out.floatArg = v;
            } else if (key == "bool") {
                bool v = false;
                FieldCodec<bool>::read(value, v, ctx);
                out.boolArg = v;
            } else {
                throw FieldError("unknown key (a binding has target, component, handler, object, int, float, bool)");
            }
        } catch (const FieldError& e) {
            throw FieldError("'" + key + "': " + e.what());
        }
    });
    // The target is checked by its key and value in the scene data, as the pointer itself may not
    // be filled in until deferred work runs.
    if (!hasTarget || j.at("target").isNull()) throw FieldError("a binding needs a \"target\"");
    if (out.handler.empty()) throw FieldError("a binding needs a \"handler\"");
    // Runs after the target's own reference is resolved (deferred work runs in order).
    EventBinding* slot = &out;
    // The address of the binding is kept, so it must not move before the deferred work runs;
    // growing the vector that holds it would leave the pointer dangling.
    ctx.defer([slot] {
        std::string why;
        if (!slot->resolve(&why)) throw FieldError(why);
    });
}

}  // namespace trovanix
