#pragma once
// Command-line rules the game's programs share (trovanix and trovanix-desktop), so that an option
// both take is read, checked and refused the same way.

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <string_view>

#include "AppContext.h"

namespace trovanix::app {

// --seed N: decimal digits only, 0 to 2^64-1; anything else is refused naming the option and the text.
inline CLI::Option* addSeedOption(CLI::App& program, GlobalOptions& options) {
    return program
        .add_option_function<std::string>(
            "--seed",
            [&options](const std::string& text) {
                if (!parseSeed(text, options.seed))
                    throw CLI::ValidationError("--seed", "'" + text + "' is not a whole number from 0 to 18446744073709551615");
            },
            "Seed of the game's random source, 0 to 18446744073709551615 (default 1)")
        ->type_name("N");
}

// What a parse error ends with: a help text is printed and succeeds; a bad argument is one line
// "<program>: <what>" on standard error and status 2.
inline int parseFailure(const CLI::App& program, const CLI::ParseError& e, std::string_view name) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return program.exit(e);
    std::cerr << name << ": " << e.what() << '\n';
    return 2;
}

}  // namespace trovanix::app
