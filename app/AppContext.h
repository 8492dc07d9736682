#pragma once
// What every command of the program shares: the global options and the engine they configure.

#include <filesystem>
#include <memory>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/ServiceOutcomes.h"
#include "platform/storage/FileSystem.h"

namespace trovanix::app {

// A failure the program reports as one line on standard error with a non-zero exit status.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GlobalOptions {
    std::string dataDir;  // empty: the default folder
    std::string cloudDir;  // empty: the folder beside the data folder ("<data folder>-cloud")
    std::string contentDir;  // the game's content (scenes, templates, configuration); empty: DefaultContentDir()
    std::string logLevel = "warning";
    std::uint64_t seed = 1;
    // KEY=VALUE outcomes of the local outside services (--service-outcome), over services.json.
    std::vector<std::string> serviceOutcomes;
    double lockWaitSeconds = 30;  // how long a writer waits for another process to let go of the folder
    std::string language;  // a language column chosen for this run (--language); empty: the locale's
};

// Local files that are read as they are and never changed: the profile is loaded exactly as the
// game loads it, and whatever that load would write (a repair, a migration, a fresh profile, the
// launch counter) is left out and listed instead.
class ReadOnlyFileSystem final : public LocalFileSystem {
public:
    void writeAllBytes(const std::filesystem::path& path, const Bytes&) override { note(path); }
    void createNewFile(const std::filesystem::path& path, const Bytes&, bool) override { note(path); }
    void copy(const std::filesystem::path&, const std::filesystem::path& to, bool, std::size_t) override { note(to); }
    // A rename moves a left-out write (a temporary file) onto its target.
    void replace(const std::filesystem::path& from, const std::filesystem::path& to, bool) override {
        std::erase(leftOut, from);
        note(to);
    }
    void syncFolder(const std::filesystem::path&) override {}
    void remove(const std::filesystem::path& path) override { std::erase(leftOut, path); }
    void createDirectories(const std::filesystem::path&) override {}

    std::vector<std::filesystem::path> leftOut;  // files the load would have written, in order

private:
    void note(const std::filesystem::path& path) {
        if (std::find(leftOut.begin(), leftOut.end(), path) == leftOut.end()) leftOut.push_back(path);
    }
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
    // The content folder the engines load from.
    std::filesystem::path contentDir() const;
    enum class Access { Write, ReadOnly };
    // An engine on the data folder, logging to standard error.
    // Write: the folder is created and checked for writing, and the engine holds the folder's
    // writer's lock (a FolderLock among its services) for its whole life, taken before the engine
    // reads anything (waiting up to --lock-wait while another process holds it); then the
    // temporary files of killed runs are removed. ReadOnly: nothing is created, locked or written;
    // the engine's files are a ReadOnlyFileSystem.
    // A copy of a context is a plain copy of its options: the lock belongs to the engine.
    std::unique_ptr<Engine> makeEngine(Access access = Access::Write) const;
    // As the menu's start does before a level: the player signed in to the (local) game services,
    // so that achievements and the leaderboard hear the level (`play` and the agent's levels).
    static void signInToGameServices(Engine& engine);
    // The outcomes of the local outside services for a data folder (see makeEngine).
    ServiceOutcomes readServiceOutcomes(const std::filesystem::path& dataDir) const;
};

}  // namespace trovanix::app
