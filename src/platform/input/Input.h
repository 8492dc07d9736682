#pragma once
// Input state the engine offers: touches, the mouse and the gamepad. Tests and driver programs
// set it; game code reads it. "Pressed this frame" flags are cleared at the end of every frame;
// a touch that ended is dropped at the end of its frame, and one that began or moved becomes
// stationary (no delta) unless it is moved again.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace trovanix {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{};
    Vector2 deltaPosition{};
    TouchPhase phase = TouchPhase::Began;
};

enum class GamepadButton : std::uint8_t {
    South, East, West, North, LeftShoulder, RightShoulder, Start, Select, DpadUp, DpadDown,
    DpadLeft, DpadRight, LeftStick, RightStick, Count
};

struct GamepadState {
    bool connected = false;
    Vector2 leftStick{};
    Vector2 rightStick{};
    float leftTrigger = 0;   // 0..1
    float rightTrigger = 0;  // 0..1
    std::array<bool, static_cast<std::size_t>(GamepadButton::Count)> held{};
    std::array<bool, static_cast<std::size_t>(GamepadButton::Count)> pressedThisFrame{};

    bool isHeld(GamepadButton b) const { return held[static_cast<std::size_t>(b)]; }
    bool wasPressedThisFrame(GamepadButton b) const { return pressedThisFrame[static_cast<std::size_t>(b)]; }
    void press(GamepadButton b) {
        held[static_cast<std::size_t>(b)] = true;
        pressedThisFrame[static_cast<std::size_t>(b)] = true;
    }
    void release(GamepadButton b) { held[static_cast<std::size_t>(b)] = false; }
};

// Keys by their character ('a'..'z' in lower case, '0'..'9', ' ', ...: codes below 128). A
// window program fills it; headless nothing does.
struct KeyboardState {
    std::array<bool, 128> held{};
    std::array<bool, 128> pressedThisFrame{};
    static bool valid(char key) { return static_cast<unsigned char>(key) < 128; }
    void press(char key) {
        if (!valid(key)) return;
        held[static_cast<unsigned char>(key)] = true;
        pressedThisFrame[static_cast<unsigned char>(key)] = true;
    }
    void release(char key) {
        if (valid(key)) held[static_cast<unsigned char>(key)] = false;
    }
    bool isHeld(char key) const { return valid(key) && held[static_cast<unsigned char>(key)]; }
    bool wasPressedThisFrame(char key) const { return valid(key) && pressedThisFrame[static_cast<unsigned char>(key)]; }
};

struct MouseState {
    Vector2 position{};
    bool leftHeld = false;
    float scrollDelta = 0;
};

class Input {
public:
    Input() { touches.reserve(16); }  // ten fingers and then some: a touch never allocates

    std::vector<Touch> touches;
    MouseState mouse;
    KeyboardState keyboard;
    GamepadState gamepad;

    // The gamepad's left-stick x (-1..1); 0 when no gamepad is connected.
    float gamepadLeftStickX() const { return gamepad.connected ? gamepad.leftStick.x : 0.0f; }
    // Touch helpers for tests and driver programs: one call per finger and frame.
    void beginTouch(int fingerId, Vector2 position) {
        Touch* t = findTouch(fingerId);
        if (!t) {
            touches.push_back({});
            t = &touches.back();
        }
        *t = Touch{fingerId, position, {}, TouchPhase::Began};
    }
    void moveTouch(int fingerId, Vector2 position) {
        Touch* t = findTouch(fingerId);
        if (!t) return beginTouch(fingerId, position);
        t->deltaPosition = position - t->position;
        t->position = position;
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    }
    void endTouch(int fingerId) {
        if (Touch* t = findTouch(fingerId)) {
            t->deltaPosition = {};
            t->phase = TouchPhase::Ended;
        }
    }
    Touch* findTouch(int fingerId) {
        for (auto& t : touches)
            if (t.fingerId == fingerId) return &t;
        return nullptr;
    }

    // Clears what lasts one frame only.
    void endFrame() {
        gamepad.pressedThisFrame.fill(false);
        keyboard.pressedThisFrame.fill(false);
        mouse.scrollDelta = 0;
        std::erase_if(touches, [](const Touch& t) {
            return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        });
        for (auto& t : touches) {
            t.phase = TouchPhase::Stationary;
            t.deltaPosition = {};
        }
    }
};

}  // namespace trovanix
