#pragma once
// Input state the engine offers: touches, the mouse and the gamepad. Tests and driver programs
// set it; game code reads it. "Pressed this frame" flags are cleared at the end of every frame.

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

struct MouseState {
    Vector2 position{};
    bool leftHeld = false;
    float scrollDelta = 0;
};

class Input {
public:
    std::vector<Touch> touches;
    MouseState mouse;
    GamepadState gamepad;

    // The gamepad's left-stick x (-1..1); 0 when no gamepad is connected.
    float gamepadLeftStickX() const { return gamepad.connected ? gamepad.leftStick.x : 0.0f; }
    // Clears what lasts one frame only.
    void endFrame() {
        gamepad.pressedThisFrame.fill(false);
        mouse.scrollDelta = 0;
    }
};

}  // namespace trovanix
