#include "desktop_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

#include "platform/scene/Engine.h"
#include "platform/ui/Widget.h"

#ifdef TROVANIX_SANITIZED
// See app/desktop/CMakeLists.txt: the drivers' allocations cannot be told from ours at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace trovanix::testing {

namespace {

// No display and no sound card: the drivers that need neither, and the software renderer on
// machines with a GPU too, so every machine draws the same pixels.
struct Drivers : ::testing::Environment {
    void SetUp() override {
        // The final 0 keeps a value already set in the environment, so a run can still be pointed
        // at another driver from outside.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("LP_NUM_THREADS", "2", 0);  // parallel tests share the machine
        if (SDL_Init(SDL_INIT_EVENTS) != 0) throw std::runtime_error(SDL_GetError());
    }
    void TearDown() override { SDL_Quit(); }
};
// gtest owns and deletes the environment; the variable exists so that registration happens during
// static initialisation.
[[maybe_unused]] ::testing::Environment* const drivers = ::testing::AddGlobalTestEnvironment(new Drivers);

}  // namespace

DesktopRig::DesktopRig(const std::string& level, const std::string& driver, int width, int height) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("trovanix-desktop-test-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    context_ = std::make_unique<app::AppContext>();
    context_->options.dataDir = (dir_ / "data").string();
    context_->options.logLevel = "error";
    desktop::DesktopOptions o;
    o.window.width = width;
    o.window.height = height;
    // One sample per pixel: smoothing triples a frame's cost in software OpenGL and no test here
    // looks at edges (DesktopWindowEvents checks the multisampled context on its own).
    o.window.samples = 0;
    o.level = level;
    o.driver = driver;
    o.fixedFrameSeconds = 0.02;
    options_ = o;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    app_ = std::make_unique<desktop::DesktopApp>(*context_, o);
}

void DesktopRig::restart() {
    // Destroyed first, because assignment alone would build the new app while the old one still
    // lived. The data directory stays, so saved files carry over.
    app_.reset();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    app_ = std::make_unique<desktop::DesktopApp>(*context_, options_);
}

DesktopRig::~DesktopRig() {
    app_.reset();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

Engine& DesktopRig::engine() { return app_->engine(); }

void DesktopRig::frames(int n) {
    for (int i = 0; i < n; ++i) app_->frame(0.02);
}

bool DesktopRig::framesUntil(const std::function<bool()>& condition, int max) {
    for (int i = 0; i < max; ++i) {
        if (condition()) return true;
        app_->frame(0.02);
    }
    // Checks the outcome of the last frame; a condition true at the start costs no frames.
    return condition();
}

void DesktopRig::click(Vector2 screen) {
    // Engine y runs up, SDL's runs down: in a window 360 high, y 100 becomes 260.
    const int x = static_cast<int>(screen.x), y = app_->window().height() - static_cast<int>(screen.y);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        e = SDL_Event{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

void DesktopRig::key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&e);
}

void DesktopRig::tapKey(SDL_Scancode code) {
    key(code, true);
    key(code, false);
}

Vector2 DesktopRig::centreOf(const std::string& objectName) {
    GameObject* o = engine().Find(objectName);
    if (!o) throw std::runtime_error("no active object '" + objectName + "'");
    const Widget* w = o->GetComponent<Widget>();
    if (!w) throw std::runtime_error("'" + objectName + "' has no widget");
    return w->screenCenter();
}

bool DesktopRig::active(const std::string& objectName) { return engine().Find(objectName) != nullptr; }

}  // namespace trovanix::testing
