#pragma once
// What every command of the program shares: the global options and the engine they configure.

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <string_view>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/ServiceOutcomes.h"

namespace trovanix::app {

// A failure the program reports as one line on standard error with a non-zero exit status.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GlobalOptions {
    std::string dataDir;  // empty: the default folder
    std::string cloudDir;  // empty: the folder beside the data folder ("<data folder>-cloud")
    std::string logLevel = "warning";
    std::uint64_t seed = 1;
    // KEY=VALUE outcomes of the local outside services (--service-outcome), over services.json.
    std::vector<std::string> serviceOutcomes;
};

// A seed as given on the command line: decimal digits only, 0 to 2^64-1. False for anything else
// (a sign, a fraction, a number past the range), leaving `out` as it was.
bool parseSeed(std::string_view text, std::uint64_t& out);

// "the progress was not saved: <why>" when the last save of the engine's profile wrote no save
// file; none when it was written (or nothing was saved). Commands meant to keep progress end with
// this line and a non-zero status.
std::optional<std::string> unsavedProgress(Engine& engine);

// $XDG_DATA_HOME/trovanix, else ~/.local/share/trovanix.
std::filesystem::path defaultDataDir();

class AppContext {
public:
    GlobalOptions options;
    std::filesystem::path dataDir() const;
    // The folder of the local game services' saved-game slots: the stand-in for the cloud account
    // that several data folders (devices) share.
    std::filesystem::path cloudDir() const;
    // An engine on the data folder (created and checked for writing), logging to standard error.
    std::unique_ptr<Engine> makeEngine() const;
    // The outcomes of the local outside services for a data folder (see makeEngine).
    ServiceOutcomes readServiceOutcomes(const std::filesystem::path& dataDir) const;
};

}  // namespace trovanix::app
