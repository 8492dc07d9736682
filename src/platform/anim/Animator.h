#pragma once
// Animation controllers as the game drives them: named boolean parameters and triggers. Headless,
// the controller keeps the values (a renderer's animation system reads them); a trigger stays set
// until the animation consumes it or the game resets it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"

namespace trovanix {

class Animator : public Component {
    TROVANIX_COMPONENT(Animator)
public:
    // The controller asset this animator plays (free text for a renderer).
    std::string controller;
    // The parameters the controller declares. Empty: any name is accepted. Otherwise setting an
    // undeclared parameter logs a warning and changes nothing.
    std::vector<std::string> parameters;

    void SetBool(std::string_view name, bool value);
    // False for a parameter never set.
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // Clears a set trigger and tells whether it was set (what a state machine does when it fires).
    bool ConsumeTrigger(std::string_view name);
    // How often parameters were changed; lets a renderer (or a test) see activity.
    std::uint64_t changeCount() const { return changes_; }

    void Awake() override;

private:
    struct Value {
        std::string name;
        bool value;
    };
    bool declared(std::string_view name) const;
    Value* find(std::vector<Value>& list, std::string_view name);
    const Value* find(const std::vector<Value>& list, std::string_view name) const;
    void set(std::vector<Value>& list, std::string_view name, bool value);

    std::vector<Value> bools_;
    std::vector<Value> triggers_;
    std::uint64_t changes_ = 0;
};

}  // namespace trovanix
