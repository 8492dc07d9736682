/*
 * Checks the options, builds the engine with the window and its helpers around it, and then
 * advances them together frame by frame. The constructor leads either to the start scene or
 * straight into a level; run() picks each frame's time step, and frame() spends it and returns
 * false to end the loop. The helpers are built on the engine, so it is made first and destroyed
 * last. While a bot run is unfinished, frame() lets that run advance the game in place of
 * Engine::Step.
 */
#include "DesktopApp.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "InputBridge.h"
#include "SceneRenderer.h"
#include "Sound.h"
#include "WidgetPainter.h"
#include "bot/LevelRun.h"
#include "core/AppStart.h"
#include "core/LevelIds.h"
#include "platform/scene/Engine.h"
#include "platform/services/Advertising.h"
#include "platform/ui/UISystem.h"
#include "profile/PlayerDataManager.h"
#include "core/Settings.h"

namespace trovanix::desktop {

namespace {

// A level as an id or a scene name, checked against the content.
void resolveLevel(const std::string& text, const std::filesystem::path& content, std::string& scene, int& id) {
    std::string error;
    // No match becomes a usage error with the resolver's message, leaving scene and id untouched.
    const std::optional<LevelChoice> level = ResolveLevel(text, content, error);
    if (!level) throw app::UsageError(error);
    scene = level->scene;
    id = level->id;
}

}  // namespace

DesktopApp::DesktopApp(app::AppContext& context, const DesktopOptions& options) : context_(context), options_(options) {
    // Options are checked before anything is built, so a bad one throws without a window
    // appearing.
    if (options_.driver != "player" && options_.driver != "bot")
        throw app::UsageError("--driver: '" + options_.driver + "' is not 'player' or 'bot'");
    // With this default a bot run never takes the menu boot further down.
    if (options_.driver == "bot" && options_.level.empty()) options_.level = "1";
    if (options_.frames < 0) throw app::UsageError("--frames must be 0 or more");
    // The picture is taken at the last counted frame, and a run with 0 frames has none.
    if (!options_.screenshot.empty() && options_.frames == 0)
        throw app::UsageError("--screenshot needs --frames N (the frame to take)");
    if (options_.fixedFrameSeconds < 0) throw app::UsageError("the frame step must be 0 or more");
    // Without a bot, 100 counted frames advance the game by 2 s, however long they take to draw.
    if (options_.frames > 0 && options_.fixedFrameSeconds == 0) options_.fixedFrameSeconds = 0.02;
    if (!options_.difficulty.empty() && !bot::DifficultyFromName(options_.difficulty))
        throw app::UsageError("--difficulty: '" + options_.difficulty + "' is not one of normal, hard, easy, zen, extreme");

    engine_ = context_.makeEngine();
    window_ = std::make_unique<Window>(options_.window);
    scene_ = std::make_unique<SceneRenderer>();
    painter_ = std::make_unique<WidgetPainter>(*engine_);
    input_ = std::make_unique<InputBridge>(*engine_);
    sound_ = std::make_unique<SoundBoard>(*engine_, options_.sound);

    UISystem& ui = UISystem::of(*engine_);
    // Set before a scene loads, so the first layout already works with the real window size.
    ui.screenSize = {static_cast<float>(window_->width()), static_cast<float>(window_->height())};
    // The main camera draws the whole window: its aspect is the window's (a 4:3 window gets the
    // menu's fit-to-width layout when the menu is made).
    engine_->device().cameraAspect = ui.screenSize.x / std::max(1.0f, ui.screenSize.y);
    // Widgets anchored over scene objects follow them through the view being drawn.
    if (!ui.worldToScreen) {
        // The lambda keeps a bare pointer to the renderer, so it may be called only while scene_
        // lives.
        const SceneRenderer* scene = scene_.get();
        ui.worldToScreen = [scene](Vector3 world) {
            const Vector3 s = scene->view().worldToScreen(world);
            return Vector2{s.x, s.y};
        };
    }
    if (options_.level.empty()) {
        // Until the menu is reached a scene that cannot be loaded ends the program (one line, status
        // 1), as the headless boot does, instead of leaving a blank window.
        booting_ = true;
        // frame() reads the load error itself while booting and throws it as a single message.
        engine_->setSceneLoadErrorsLogged(false);
        engine_->LoadScene("start");
    } else {
        startLevel();
    }
}

DesktopApp::~DesktopApp() {
    // The engine goes first: its sources and widgets are what the sound and the painter read.
    botRun_.reset();
    // run() has normally quit the engine by now; this covers a run that an exception ended or that
    // never started.
    if (engine_ && !engine_->isQuitting()) engine_->Quit();
    sound_.reset();
    input_.reset();
    painter_.reset();
    // The renderer goes before the window, because freeing its GL objects needs the window's
    // context.
    scene_.reset();
    window_.reset();
    engine_.reset();
}

void DesktopApp::startLevel() {
    std::filesystem::path content = engine_->options().contentDir;
    std::string scene;
    int id = 0;
    resolveLevel(options_.level, content, scene, id);
    // The constructor has already rejected unknown names, so an empty value here means no
    // difficulty was given.
    const std::optional<int> difficulty =
        options_.difficulty.empty() ? std::nullopt : bot::DifficultyFromName(options_.difficulty);
    if (options_.driver == "bot") {
        // Held in a member declared before botRun_, so the options outlast the run made from them.
        botOptions_ = std::make_unique<bot::PlayOptions>();
        botOptions_->scene = scene;
        botOptions_->levelId = id;
        botOptions_->difficulty = difficulty;
        // Flushed at each line so progress shows at once even through a pipe.
        botOptions_->progress = [](std::string_view line) { std::cout << line << '\n' << std::flush; };
        botRun_ = std::make_unique<bot::LevelRun>(*engine_, *botOptions_);
        botRun_->start();
        return;
    }
    // As the menu starts a level: the level id and the difficulty go into the profile first.
    PlayerDataManager* profile = PlayerDataManager::Instance(*engine_);
    if (!profile) throw std::runtime_error("the profile could not be loaded");
    profile->SetLevelId(id);
    if (difficulty) profile->ChangePlayerSettings(settings::kDifficulty, *difficulty);
    engine_->LoadScene(scene);
}

double DesktopApp::frameSeconds() const { return options_.fixedFrameSeconds; }

void DesktopApp::saveScreenshot(const std::string& file) {
    WritePng(file, window_->width(), window_->height(), window_->readPixels());
}

bool DesktopApp::frame(double dt) {
    const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    std::uint64_t mark = SDL_GetPerformanceCounter();
    // Stores the time since the previous lap and restarts from there, so the parts adjoin without
    // gaps; event polling counts as input.
    auto lap = [&](double& into) {
        const std::uint64_t now = SDL_GetPerformanceCounter();
        into = static_cast<double>(now - mark) * tick;
        mark = now;
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit_ = true;
        else if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                window_->refreshSize();
                engine_->device().cameraAspect =
                    static_cast<float>(window_->width()) / static_cast<float>(std::max(1, window_->height()));
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Key releases made while another window has the focus do not arrive here, so held
                // keys would otherwise stick.
                input_->releaseKeys();
                engine_->SendApplicationFocus(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine_->SendApplicationFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) toBackground(true);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) toBackground(false);
        } else {
            // The height lets the bridge flip SDL's downward y: in a 720-high window, y 100
            // becomes 620.
            input_->handle(e, window_->height());
        }
    }
    if (quit_) return false;
    UISystem::of(*engine_).screenSize = {static_cast<float>(window_->width()), static_cast<float>(window_->height())};

    // Decided once per frame: when the bot finishes below, the player gets the driving controls
    // only from the next frame.
    const bool botDriving = botRun_ && !botDone_;
    input_->beforeFrame(botDriving ? engine_->time().fixedDeltaTimeAsDouble() : dt, !botDriving);
    lap(times_.input);
    if (botDriving) {
        if (botRun_->decide()) {
            botRun_->advance();
            botRun_->observe();
        } else {
            // The bot has nothing more to do, but the engine still gets its step so this frame is
            // drawn from an advanced state.
            botDone_ = true;
            const bot::PlaySummary s = botRun_->finish();
            if (!s.finished) std::cerr << "trovanix-desktop: " << s.stopReason << '\n';
            engine_->Step(dt);
        }
    } else {
        engine_->Step(dt);
    }
    if (booting_) {
        // The menu is tested first, so an earlier load error no longer matters once it is up.
        if (engine_->IsSceneLoaded(kMainMenuScene)) {
            booting_ = false;
            engine_->setSceneLoadErrorsLogged(true);
        } else if (!engine_->lastSceneLoadError().empty()) {
            throw std::runtime_error("the main menu was not reached: " + engine_->lastSceneLoadError());
        }
    }
    lap(times_.step);
    window_->setMultisampling(engine_->device().antiAliasing > 0);
    scene_->draw(*engine_, window_->width(), window_->height());
    lap(times_.scene);
    painter_->draw(*engine_, window_->width(), window_->height(), input_->focused(), scene_.get());
    lap(times_.widgets);
    sound_->update();
    lap(times_.sound);
    ++frames_;
    const bool last = options_.frames > 0 && frames_ >= options_.frames;
    // Captured before the swap, after which OpenGL leaves the back buffer's contents undefined.
    if (last && !options_.screenshot.empty()) saveScreenshot(options_.screenshot);
    window_->present();
    lap(times_.present);
    // A confirmed quit in the game (the menu's or the pause panel's) ends the run after this frame.
    if (engine_->quitRequested()) return false;
    return !last;
}

void DesktopApp::toBackground(bool background) {
    engine_->SendApplicationPause(background);
    // The two calls take opposite senses: minimising sends pause true but app state false.
    AdvertisingService::For(*engine_).ReportAppState(!background);
}

int DesktopApp::run() {
    std::uint64_t previous = SDL_GetPerformanceCounter();
    const double tick = 1.0 / static_cast<double>(SDL_GetPerformanceFrequency());
    while (true) {
        double dt = options_.fixedFrameSeconds;
        // An unfinished bot run overrides any fixed step given in the options.
        if (botRun_ && !botDone_) dt = engine_->time().fixedDeltaTimeAsDouble();
        const std::uint64_t now = SDL_GetPerformanceCounter();
        const double wall = static_cast<double>(now - previous) * tick;
        // Wall time is kept between 1 ms and 100 ms: a 16 ms frame passes unchanged, while a 350
        // ms stall advances the game by only 0.1 s.
        if (dt == 0) dt = std::min(std::max(wall, 1.0 / 1000.0), 0.1);
        previous = now;
        if (!frame(dt)) break;
        if (options_.frames == 0) {
            // Interactive: the game keeps to the clock (the bot at its step, a player at most 120
            // frames a second when the swap does not wait for the screen).
            const double period = (botRun_ && !botDone_) ? dt : 1.0 / 120.0;
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) * tick;
            // A player's frame that took 3 ms of its 8.33 ms sleeps 5 ms; the cast drops the
            // fraction, so the requested sleep never exceeds the time left.
            if (spent < period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
        }
    }
    engine_->Quit();
    return 0;
}

}  // namespace trovanix::desktop
