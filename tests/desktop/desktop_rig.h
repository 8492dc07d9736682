#pragma once
// The window program run in the test's process on SDL's offscreen video driver with software
// OpenGL and the silent audio driver, fed by events pushed into SDL's queue as a person's keys,
// mouse and pad would be.

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "DesktopApp.h"
#include "platform/math/Math.h"

namespace trovanix::testing {

class DesktopRig {
public:
    // A program on a fresh data folder; `level` empty boots to the menu.
    explicit DesktopRig(const std::string& level, const std::string& driver = "player", int width = 1280, int height = 720);
    ~DesktopRig();

    desktop::DesktopApp& app() { return *app_; }
    // Closes the program and starts it again on the same data folder (a returning player: the
    // first start of a fresh profile opens the tutorial, later ones the menu).
    void restart();
    Engine& engine();
    // Frames of one physics step each.
    void frames(int n);
    // Frames until the condition holds (false after `max`).
    bool framesUntil(const std::function<bool()>& condition, int max);
    // The left mouse button pressed and released at a point of the engine's screen (origin bottom
    // left), both events in the queue before the next frame.
    void click(Vector2 screen);
    void key(SDL_Scancode code, bool down);
    void tapKey(SDL_Scancode code);
    // The centre of an active widget's object by name, in screen pixels.
    Vector2 centreOf(const std::string& objectName);
    bool active(const std::string& objectName);

private:
    std::filesystem::path dir_;
    std::unique_ptr<app::AppContext> context_;
    std::unique_ptr<desktop::DesktopApp> app_;
    desktop::DesktopOptions options_;
};

}  // namespace trovanix::testing
