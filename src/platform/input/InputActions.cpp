/*
 * Turns a JSON description of action maps into objects that read the gamepad on demand. Loading
 * reads the file's text, parsing checks it entry by entry and resolves each control path to a
 * binding, and the asset's constructor then links the actions to the input state and to their
 * maps. Nothing is cached between reads: an action asks its map whether it is enabled, then looks
 * at the gamepad state as it is at that moment. Maps start disabled, so actions read 0 until their
 * map or the whole asset is enabled.
 */
#include "platform/input/InputActions.h"
#include "platform/storage/FileSystem.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace trovanix {

namespace {

struct ButtonName {
    std::string_view name;
    GamepadButton button;
};

// Matched exactly, upper and lower case included, against what follows "gamepad/" in a path.
constexpr ButtonName kButtons[] = {
    {"south", GamepadButton::South},          {"east", GamepadButton::East},
    {"west", GamepadButton::West},            {"north", GamepadButton::North},
    {"leftShoulder", GamepadButton::LeftShoulder}, {"rightShoulder", GamepadButton::RightShoulder},
    {"start", GamepadButton::Start},          {"select", GamepadButton::Select},
    {"dpadUp", GamepadButton::DpadUp},        {"dpadDown", GamepadButton::DpadDown},
    {"dpadLeft", GamepadButton::DpadLeft},    {"dpadRight", GamepadButton::DpadRight},
    {"leftStickPress", GamepadButton::LeftStick}, {"rightStickPress", GamepadButton::RightStick},
};

struct AxisName {
    std::string_view name;
    InputControl control;
};

constexpr AxisName kAxes[] = {
    {"leftTrigger", InputControl::LeftTrigger},   {"rightTrigger", InputControl::RightTrigger},
    {"leftStick/x", InputControl::LeftStickX},    {"leftStick/y", InputControl::LeftStickY},
    {"rightStick/x", InputControl::RightStickX},  {"rightStick/y", InputControl::RightStickY},
    {"dpad/x", InputControl::DpadX},              {"dpad/y", InputControl::DpadY},
};

float held(const GamepadState& pad, GamepadButton b) { return pad.isHeld(b) ? 1.0f : 0.0f; }

}  // namespace

// Stick and trigger values pass through unclamped and with no dead zone; a button gives 1 or 0.
float InputBinding::read(const GamepadState& pad) const {
    switch (control) {
        case InputControl::Button: return held(pad, button);
        case InputControl::LeftTrigger: return pad.leftTrigger;
        case InputControl::RightTrigger: return pad.rightTrigger;
        case InputControl::LeftStickX: return pad.leftStick.x;
        case InputControl::LeftStickY: return pad.leftStick.y;
        case InputControl::RightStickX: return pad.rightStick.x;
        case InputControl::RightStickY: return pad.rightStick.y;
        // Opposite directions held together cancel out: 1 - 1 = 0.
        case InputControl::DpadX: return held(pad, GamepadButton::DpadRight) - held(pad, GamepadButton::DpadLeft);
        case InputControl::DpadY: return held(pad, GamepadButton::DpadUp) - held(pad, GamepadButton::DpadDown);
    }
    return 0;
}

// Leaves out untouched when it returns false.
bool InputBinding::parse(std::string_view path, InputBinding& out) {
    constexpr std::string_view prefix = "gamepad/";
    // substr shortens its count to the text's length, so a path shorter than the prefix fails the
    // comparison instead of throwing.
    if (path.substr(0, prefix.size()) != prefix) return false;
    path.remove_prefix(prefix.size());
    for (auto& b : kButtons)
        if (b.name == path) {
            out = {InputControl::Button, b.button};
            return true;
        }
    for (auto& a : kAxes)
        if (a.name == path) {
            // The button is only a filler here, since read looks at it for InputControl::Button
            // alone.
            out = {a.control, GamepadButton::South};
            return true;
        }
    return false;
}

// An action not yet linked by an asset has no map and counts as disabled.
bool InputAction::enabled() const { return map_ && map_->enabled(); }

float InputAction::ReadValue() const {
    if (!enabled()) return 0;
    // Comes after the enabled check but before the gamepad check, so an override works with no
    // gamepad connected yet cannot wake a disabled map.
    if (override_) return *override_;
    if (!input_ || !input_->gamepad.connected) return 0;
    float best = 0;
    for (const auto& b : bindings_) {
        const float v = b.read(input_->gamepad);
        // Compares magnitudes but keeps the sign: readings of 0.5 and -0.8 give -0.8. On a tie the
        // binding listed first wins.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

// The sign is ignored, so a stick at -0.6 counts as pressed, as does exactly 0.5.
bool InputAction::IsPressed() const { return std::fabs(ReadValue()) >= kPressPoint; }

InputAction* InputActionMap::FindAction(std::string_view name) {
    for (auto& a : actions_)
        if (a.name() == name) return &a;
    return nullptr;
}

// Linking waits until the maps have moved into maps_, because each action stores its map's
// address. The input is kept by address too and must outlive the asset.
InputActionAsset::InputActionAsset(const Input& input, std::vector<InputActionMap> maps) : maps_(std::move(maps)) {
    for (auto& m : maps_)
        for (auto& a : m.actions_) {
            a.input_ = &input;
            a.map_ = &m;
        }
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m.Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m.Disable();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) {
    for (auto& m : maps_)
        if (m.name() == name) return &m;
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view nameOrPath) {
    // Splits at the first slash: "Player/CameraZoom" looks for CameraZoom in Player only, with no
    // fallback to other maps.
    if (auto slash = nameOrPath.find('/'); slash != std::string_view::npos) {
        InputActionMap* m = FindActionMap(nameOrPath.substr(0, slash));
        return m ? m->FindAction(nameOrPath.substr(slash + 1)) : nullptr;
    }
    for (auto& m : maps_)
        if (InputAction* a = m.FindAction(nameOrPath)) return a;
    return nullptr;
}

std::unique_ptr<InputActionAsset> InputActionAsset::load(const Input& input, const std::filesystem::path& file) {
    std::string text;
    try {
        text = ReadRegularFile(file, kMaxContentFileSize);
    } catch (const FileError& e) {
        // Rethrown as InputActionsError so that callers handle one type for unreadable files and
        // bad content alike.
        throw InputActionsError(e.what());
    }
    return parse(input, text, file.string());
}

std::unique_ptr<InputActionAsset> InputActionAsset::parse(const Input& input, std::string_view text,
                                                          const std::string& source) {
    using nlohmann::json;
    json doc;
    try {
        doc = json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        throw InputActionsError(source + ": not valid JSON: " + e.what());
    }
    // Always throws, so the code after each check can rely on the shape just tested.
    auto fail = [&](const std::string& where, const std::string& what) {
        throw InputActionsError(source + ": " + where + ": " + what);
    };
    if (!doc.is_object() || !doc.contains("maps") || !doc["maps"].is_array()) fail("document", "needs a \"maps\" list");
    std::vector<InputActionMap> maps;
    for (const auto& m : doc["maps"]) {
        if (!m.is_object() || !m.contains("name") || !m["name"].is_string()) fail("map", "needs a \"name\" text");
        InputActionMap map(m["name"].get<std::string>());
        const std::string mapWhere = "map '" + map.name() + "'";
        if (!m.contains("actions") || !m["actions"].is_array()) fail(mapWhere, "needs an \"actions\" list");
        for (const auto& a : m["actions"]) {
            if (!a.is_object() || !a.contains("name") || !a["name"].is_string())
                fail(mapWhere, "an action needs a \"name\" text");
            const std::string name = a["name"].get<std::string>();
            const std::string where = mapWhere + ": action '" + name + "'";
            // An action without "type" is a button.
            InputActionType type = InputActionType::Button;
            if (a.contains("type")) {
                const auto& t = a["type"];
                // A "type" that isn't text equals neither word and ends in the same error.
                if (t == "button") type = InputActionType::Button;
                else if (t == "value") type = InputActionType::Value;
                else fail(where, "\"type\" is \"button\" or \"value\"");
            }
            // Without "bindings" the list stays empty, and the action reads 0 unless overridden.
            std::vector<InputBinding> bindings;
            if (a.contains("bindings")) {
                if (!a["bindings"].is_array()) fail(where, "\"bindings\" must be a list of control paths");
                for (const auto& b : a["bindings"]) {
                    InputBinding binding;
                    if (!b.is_string() || !InputBinding::parse(b.get<std::string>(), binding))
                        fail(where, "unknown control " + b.dump());
                    bindings.push_back(binding);
                }
            }
            map.actions().emplace_back(name, type, std::move(bindings));
        }
        maps.push_back(std::move(map));
    }
    return std::make_unique<InputActionAsset>(input, std::move(maps));
}

}  // namespace trovanix
