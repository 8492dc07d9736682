#pragma once
// The window program's run: one engine (the same one the headless program makes: data folder,
// Bullet physics, local services), a window, and per frame: window events into the engine's
// input, the driver (a person, or the driving bot), one engine frame, the 3D scene, the
// interface, the sounds, and the swap.

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AppContext.h"
#include "Window.h"

namespace trovanix::bot {
class LevelRun;
struct PlayOptions;
}  // namespace trovanix::bot

namespace trovanix::desktop {

class InputBridge;
class SceneRenderer;
class SoundBoard;
class WidgetPainter;

struct DesktopOptions {
    WindowOptions window;
    // A level to start at once (an id or a scene name), as the menu starts it; empty: boot to the
    // main menu.
    std::string level;
    std::string difficulty;  // normal, hard, easy, zen, extreme; empty: as the profile has it
    std::string driver = "player";  // "player" or "bot"
    // Draw this many frames, write the last one to `screenshot` (when set) and stop; 0: run until
    // the window closes.
    long frames = 0;
    std::string screenshot;
    bool sound = true;
    // Frames advance the game by exactly this many seconds (0: by the wall clock, at most 0.1 s).
    // Runs with a frame count default to one physics step per frame, so they repeat exactly.
    double fixedFrameSeconds = 0;
};

// Wall time of the last frame's parts, seconds.
struct FrameTimes {
    double input = 0, step = 0, scene = 0, widgets = 0, sound = 0, present = 0;
};

class DesktopApp {
public:
    // Builds the engine, the window and its drawing, and starts the menu or the level. Throws
    // app::UsageError for bad options, WindowError when no window opens, and what the engine
    // throws for a scene that cannot be loaded.
    DesktopApp(app::AppContext& context, const DesktopOptions& options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    // Runs frames until the window is closed, the frame count is reached, or (with the bot) the
    // level's summary has finished; then writes the screenshot when asked. Returns the exit status.
    int run();
    // One frame: events, driver, engine step, drawing, sound, swap. False once the run should end.
    bool frame(double dt);
    // Events a test adds go through SDL's own queue (SDL_PushEvent) and are read here.

    Engine& engine() { return *engine_; }
    Window& window() { return *window_; }
    SceneRenderer& scene() { return *scene_; }
    WidgetPainter& painter() { return *painter_; }
    InputBridge& input() { return *input_; }
    SoundBoard& sound() { return *sound_; }
    long framesDrawn() const { return frames_; }
    // With the bot driving: its run has ended (the player has the controls from then on).
    bool botFinished() const { return botDone_; }
    const FrameTimes& lastFrameTimes() const { return times_; }
    // Writes the last drawn frame as a PNG.
    void saveScreenshot(const std::string& file);
    double frameSeconds() const;

private:
    void startLevel();
    // Minimised or restored: the game pauses or resumes and the adverts hear the app state.
    void toBackground(bool background);

    app::AppContext& context_;
    DesktopOptions options_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<WidgetPainter> painter_;
    std::unique_ptr<InputBridge> input_;
    std::unique_ptr<SoundBoard> sound_;
    std::unique_ptr<bot::PlayOptions> botOptions_;
    std::unique_ptr<bot::LevelRun> botRun_;
    bool botDone_ = false;
    bool booting_ = false;  // from the start scene until the main menu is loaded
    bool quit_ = false;
    long frames_ = 0;
    FrameTimes times_;
};

}  // namespace trovanix::desktop
