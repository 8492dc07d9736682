// trovanix: plays the game headless and inspects its files.

#include <CLI/CLI.hpp>

#include <iostream>

#include "AppContext.h"
#include "CommandLine.h"
#include "Commands.h"
#include "platform/services/ServiceOutcomes.h"
#include "platform/scene/SceneFile.h"

using namespace trovanix;
using namespace trovanix::app;

int main(int argc, char** argv) {
    AppContext context;
    CLI::App program{"trovanix: the forklift game, headless. With no command it boots the game to its main menu."};
    program.name("trovanix");
    program.set_help_all_flag("--help-all", "Show the help of every command");
    program.require_subcommand(0, 1);
    program.fallthrough();  // global options are accepted after a command too
    addGlobalOptions(program, context.options);
    addLanguageOption(program, context.options);

    int status = 0;
    addCommands(program, context, status);

    try {
        program.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --help-all print their text and succeed; a bad argument is one line and status 2.
        return parseFailure(program, e, "trovanix");
    }

    try {
        if (program.get_subcommands().empty()) status = runBoot(context);
    } catch (const UsageError& e) {
        std::cerr << "trovanix: " << e.what() << '\n';
        return 2;
    } catch (const SceneLoadError& e) {
        std::cerr << "trovanix: " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "trovanix: " << e.what() << '\n';
        return 1;
    }
    return status;
}
