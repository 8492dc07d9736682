// trovanix-desktop: the game in a window, played with keyboard, mouse, touch or gamepad.

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <iostream>
#include <regex>

#include "AgentPictures.h"
#include "CommandLine.h"
#include "DesktopApp.h"
#include "MissingLooks.h"
#include "platform/scene/SceneFile.h"

using namespace trovanix;
using namespace trovanix::desktop;

#ifdef TROVANIX_SANITIZED
// See app/desktop/CMakeLists.txt: the drivers' allocations cannot be told from ours at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

int main(int argc, char** argv) {
    app::AppContext context;
    DesktopOptions options;
    std::string size = "1280x720";
    bool noSound = false;

    // CLI11 keeps references to the variables bound below, so they hold their defaults until
    // program.parse() fills them and must outlive it.
    CLI::App program{
        "trovanix-desktop: the forklift game in a window. With no command it boots to the main menu; "
        "'play LEVEL' starts a level as the menu does.\n"
        "Keys: W/S or Up/Down pedals (Shift: half travel, Ctrl: a creep), A/D or Left/Right steer, R/F or PageUp/PageDown forks, "
        "T tilt, G tilt forwards, C camera, V forks camera, Escape or P pause; Tab moves the focus over the buttons, "
        "Enter or Space presses. A gamepad plays through the game's gamepad scheme; its d-pad and A work the menus."};
    program.name("trovanix-desktop");
    program.require_subcommand(0, 1);
    // Lets options of the main program follow a command, as in "play 1 --size 800x600".
    // Subcommands copy this setting when they are created, so it has to come before
    // add_subcommand.
    program.fallthrough();
    app::addGlobalOptions(program, context.options);
    app::addLanguageOption(program, context.options);
    program.add_option("--size", size, "Window size in pixels, WIDTHxHEIGHT")->capture_default_str();
    program.add_flag("--fullscreen", options.window.fullscreen, "Fill the screen");
    program.add_flag("--vsync", options.window.vsync, "Wait for the screen's refresh at every swap");
    program.add_flag("--no-sound", noSound, "Play no sound");
    program.add_option("--frames", options.frames,
                       "Draw this many frames and exit (each advances the game by one 0.02 s physics step)");
    program.add_option("--screenshot", options.screenshot, "With --frames N: write the last frame to FILE as a PNG");
    bool missingLooks = false;
    program.add_flag("--missing-looks", missingLooks,
                     "List every mesh, material and sprite name the content uses that the window has no look of its own for "
                     "(one line each, with the first file using it), then exit: nothing listed is exit 0, anything is exit 1");

    // Nothing below tests whether play was given; its values simply travel in options to
    // DesktopApp. LEVEL is required only once the command is used.
    CLI::App* play = program.add_subcommand("play", "Start a level as the menu starts it");
    play->add_option("LEVEL", options.level, "A level id (1..80 career, ...) or a level scene name")->required();
    play->add_option("--driver", options.driver, "'player' (you drive) or 'bot' (watch the driving bot play the level)")
        ->capture_default_str();
    play->add_option("--difficulty", options.difficulty, "normal, hard, easy, zen or extreme; default: as the profile has it");

    CLI::App* agent = program.add_subcommand(
        "agent",
        "Serve the game to a script as 'trovanix agent' does (one JSON request a line on standard input, one JSON "
        "answer a line on standard output), with pictures: \"image\":{\"width\":W,\"height\":H,\"format\":"
        "\"png\"|\"rgb\"} on observe and step answers the camera's view, drawn offscreen in software OpenGL");

    try {
        // A request for help also arrives as a ParseError, so parseFailure decides the exit status
        // for it as well as for real mistakes.
        program.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app::parseFailure(program, e, "trovanix-desktop");
    }
    // Runs before --size is checked and before SDL starts, so the listing depends on neither. A
    // failure exits with 1 just as a non-empty list does; only the message on standard error tells
    // them apart.
    if (missingLooks) {
        try {
            const auto missing = MissingLooks(context.contentDir());
            for (const std::string& line : missing) std::cout << line << '\n';
            return missing.empty() ? 0 : 1;
        } catch (const std::exception& e) {
            std::cerr << "trovanix-desktop: --missing-looks: " << e.what() << '\n';
            return 1;
        }
    }
    options.sound = !noSound;
    std::smatch m;
    // The whole text must match, with two to five digits a side: "1280x720" gives 1280 and 720,
    // while "9x720" is refused. Five digits at most also keep std::stoi within int's range.
    static const std::regex sizeForm(R"((\d{2,5})x(\d{2,5}))");
    if (!std::regex_match(size, m, sizeForm)) {
        std::cerr << "trovanix-desktop: --size: '" << size << "' is not WIDTHxHEIGHT (for example 1280x720)\n";
        return 2;
    }
    options.window.width = std::stoi(m[1]);
    options.window.height = std::stoi(m[2]);

    // Only events start here. Window's constructor starts video itself when it finds it is not
    // running, so the agent command does not open it at this point.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        std::cerr << "trovanix-desktop: SDL cannot start: " << SDL_GetError() << '\n';
        return 1;
    }
    int status = 0;
    // True when the agent command was parsed. It receives only context, so window options such as
    // --frames and --screenshot do not reach it. Standard output carries its answers, so nothing
    // else here may print there.
    if (*agent) {
        status = RunAgentWithPictures(context, std::cin, std::cout);
        SDL_Quit();
        return status;
    }
    try {
        // The try block's scope destroys desktop before SDL_Quit() below, even when run() throws,
        // so what it owns is released while SDL is still up.
        DesktopApp desktop(context, options);
        status = desktop.run();
    } catch (const app::UsageError& e) {
        std::cerr << "trovanix-desktop: " << e.what() << '\n';
        // Status 2 means a usage mistake, as with a malformed --size; other failures give 1.
        // Handlers are tried in order, so this one must stay ahead of the general one.
        status = 2;
    } catch (const std::exception& e) {
        std::cerr << "trovanix-desktop: " << e.what() << '\n';
        status = 1;
    }
    SDL_Quit();
    return status;
}
