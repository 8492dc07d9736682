#pragma once
// Named input actions grouped in action maps ("UI", "Player"), each bound to gamepad controls.
// An asset is read from a JSON file (data/config/input_actions.json):
//
//   {"maps": [{"name": "Player", "actions": [
//       {"name": "BumperLeft", "type": "button", "bindings": ["gamepad/leftShoulder", "gamepad/leftTrigger"]},
//       {"name": "CameraZoom", "type": "value", "bindings": ["gamepad/dpad/y"]}]}]}
//
// Controls: "gamepad/<button>" (south, east, west, north, leftShoulder, rightShoulder, start,
// select, dpadUp, dpadDown, dpadLeft, dpadRight, leftStickPress, rightStickPress),
// "gamepad/leftTrigger", "gamepad/rightTrigger" (0..1), "gamepad/leftStick/x" (and /y,
// rightStick/x, rightStick/y; -1..1) and "gamepad/dpad/x", "gamepad/dpad/y" (-1, 0 or 1; right
// and up positive). Reading an action never allocates.

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Input.h"

namespace trovanix {

// A file of input actions that cannot be read; the message names the file and the entry.
class InputActionsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class InputControl : std::uint8_t {
    Button,  // one of GamepadButton
    LeftTrigger,
    RightTrigger,
    LeftStickX,
    LeftStickY,
    RightStickX,
    RightStickY,
    DpadX,
    DpadY,
};

struct InputBinding {
    InputControl control = InputControl::Button;
    GamepadButton button = GamepadButton::South;
    float read(const GamepadState& pad) const;
    // Parses a control path; false when it names no control.
    static bool parse(std::string_view path, InputBinding& out);
};

enum class InputActionType { Button, Value };

class InputActionMap;

class InputAction {
public:
    InputAction(std::string name, InputActionType type, std::vector<InputBinding> bindings)
        : name_(std::move(name)), type_(type), bindings_(std::move(bindings)) {}

    const std::string& name() const { return name_; }
    InputActionType type() const { return type_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    bool enabled() const;

    // The value of the binding with the largest magnitude; 0 while disabled or with no gamepad.
    float ReadValue() const;
    // The value's magnitude has reached the press point.
    bool IsPressed() const;
    static constexpr float kPressPoint = 0.5f;

    // A value that replaces what the bindings read (tests and driver programs); none to clear.
    void setValueOverride(std::optional<float> value) { override_ = value; }

private:
    friend class InputActionAsset;
    std::string name_;
    InputActionType type_;
    std::vector<InputBinding> bindings_;
    std::optional<float> override_;
    const Input* input_ = nullptr;
    const InputActionMap* map_ = nullptr;
};

class InputActionMap {
public:
    explicit InputActionMap(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    bool enabled() const { return enabled_; }
    void Enable() { enabled_ = true; }
    void Disable() { enabled_ = false; }
    InputAction* FindAction(std::string_view name);
    std::vector<InputAction>& actions() { return actions_; }
    const std::vector<InputAction>& actions() const { return actions_; }

private:
    friend class InputActionAsset;
    std::string name_;
    bool enabled_ = false;
    std::vector<InputAction> actions_;
};

// Maps of actions reading one engine's input. Built once; actions and maps keep their addresses.
class InputActionAsset {
public:
    InputActionAsset(const Input& input, std::vector<InputActionMap> maps);
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    // Throws InputActionsError.
    static std::unique_ptr<InputActionAsset> load(const Input& input, const std::filesystem::path& file);
    static std::unique_ptr<InputActionAsset> parse(const Input& input, std::string_view text,
                                                   const std::string& source);

    void Enable();
    void Disable();
    InputActionMap* FindActionMap(std::string_view name);
    // "Map/Action", or an action name searched in every map (first map first).
    InputAction* FindAction(std::string_view nameOrPath);
    const std::vector<InputActionMap>& maps() const { return maps_; }

private:
    std::vector<InputActionMap> maps_;
};

}  // namespace trovanix
