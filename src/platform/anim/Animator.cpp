/*
 * Keeps an animator's boolean parameters and triggers in two name/value lists that are searched
 * from the front. Setters go through set(), which checks the name with declared() before it
 * touches a list. Reads skip that check and take a missing entry as false.
 */
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"

namespace trovanix {

void Animator::Awake() {
    // Room for the parameters up front: setting one for the first time in play takes no memory
    // (short names fit in the strings themselves).
    const std::size_t room = std::max<std::size_t>(parameters.size(), 8);
    // Applies to each list: 3 declared names still reserve 8 entries, 12 reserve 12.
    bools_.reserve(room);
    triggers_.reserve(room);
}

bool Animator::declared(std::string_view name) const {
    if (parameters.empty()) return true;
    if (std::find(parameters.begin(), parameters.end(), name) != parameters.end()) return true;
    engine().log().warning("Parameter '" + std::string(name) + "' does not exist.");
    return false;
}

// The result points into the vector, so it holds only until that list next grows; callers use it
// at once.
Animator::Value* Animator::find(std::vector<Value>& list, std::string_view name) {
    for (auto& v : list)
        if (v.name == name) return &v;
    return nullptr;
}

const Animator::Value* Animator::find(const std::vector<Value>& list, std::string_view name) const {
    for (auto& v : list)
        if (v.name == name) return &v;
    return nullptr;
}

void Animator::set(std::vector<Value>& list, std::string_view name, bool value) {
    // A refused name returns before the counter moves. Accepted calls count even when they store
    // the value already held.
    if (!declared(name)) return;
    ++changes_;
    if (Value* v = find(list, name)) {
        v->value = value;
        return;
    }
    list.push_back(Value{std::string(name), value});
}

void Animator::SetBool(std::string_view name, bool value) { set(bools_, name, value); }

bool Animator::GetBool(std::string_view name) const {
    const Value* v = find(bools_, name);
    return v && v->value;
}

void Animator::SetTrigger(std::string_view name) { set(triggers_, name, true); }
void Animator::ResetTrigger(std::string_view name) { set(triggers_, name, false); }

bool Animator::IsTriggerSet(std::string_view name) const {
    const Value* v = find(triggers_, name);
    return v && v->value;
}

// Tests and clears in one call, so a second call returns false until SetTrigger runs again.
// changes_ stays as it is.
bool Animator::ConsumeTrigger(std::string_view name) {
    Value* v = find(triggers_, name);
    if (!v || !v->value) return false;
    v->value = false;
    return true;
}

TROVANIX_REGISTER_COMPONENT(Animator) {
    fields.add("controller", &Animator::controller);
    fields.add("parameters", &Animator::parameters);
}

}  // namespace trovanix
