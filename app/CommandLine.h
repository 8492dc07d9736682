#pragma once
// Command-line rules the game's programs share (trovanix and trovanix-desktop), so that an option
// both take is read, checked and refused the same way.

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <string_view>

#include "AppContext.h"
#include "Languages.h"
#include "platform/services/ServiceOutcomes.h"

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

// --language NAME: the language of this run, over the desktop's locale (LC_ALL, LC_MESSAGES, LANG).
inline CLI::Option* addLanguageOption(CLI::App& program, GlobalOptions& options) {
    return program
        .add_option_function<std::string>(
            "--language",
            [&options](const std::string& text) {
                const std::optional<LanguageName> language = FindLanguage(text);
                if (!language)
                    throw CLI::ValidationError("--language", "'" + text + "' is not one of " + LanguageColumnList() +
                                                                 " (or their English names or codes: German, de)");
                options.language = std::string(language->column);
            },
            "Play in this language for this run: " + LanguageColumnList() +
                ", or an English name or code (German, de). The profile shows it over its stored language (and "
                "keeps it when the game saves), and a new profile starts in it. Without it a new profile takes "
                "the desktop's locale (LC_ALL, LC_MESSAGES or LANG, as de_DE.UTF-8)")
        ->type_name("NAME");
}

// The options every program of the game takes, before or after a command: the folders, the log
// level, the seed, the local services' outcomes and the wait for a data folder in use.
inline void addGlobalOptions(CLI::App& program, GlobalOptions& options) {
    program.add_option("--data-dir", options.dataDir,
                       "Folder for save files and preferences (default $XDG_DATA_HOME/trovanix, else "
                       "~/.local/share/trovanix)");
    program.add_option("--cloud-dir", options.cloudDir,
                       "Folder of the cloud save slots, shared by data folders of one account (default: the "
                       "data folder's path with \"-cloud\" appended)");
    program.add_option("--log-level", options.logLevel, "Lowest log level shown on standard error: info, warning or error")
        ->capture_default_str();
    addSeedOption(program, options);
    program.add_option("--service-outcome", options.serviceOutcomes,
                       "KEY=VALUE: what a local outside service answers (repeatable; over the data folder's "
                       "services.json). Keys: " + ServiceOutcomes::keysHelp())
        ->type_name("KEY=VALUE");
    program
        .add_option("--lock-wait", options.lockWaitSeconds,
                    "Seconds a program that may write waits while another trovanix process uses the data folder")
        ->capture_default_str();
}

// What a parse error ends with: a help text is printed and succeeds; a bad argument is one line
// "<program>: <what>" on standard error and status 2.
inline int parseFailure(const CLI::App& program, const CLI::ParseError& e, std::string_view name) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return program.exit(e);
    std::cerr << name << ": " << e.what() << '\n';
    return 2;
}

}  // namespace trovanix::app
