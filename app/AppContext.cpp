#include "AppContext.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>

#include "Languages.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/services/GameServices.h"
#include "platform/services/SavedGames.h"
#include "platform/services/ServiceOutcomes.h"
#include "platform/storage/FolderLock.h"
#include "platform/ui/Localization.h"

#include <nlohmann/json.hpp>
#include "profile/PlayerDataManager.h"

namespace trovanix::app {

bool parseSeed(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

std::optional<std::string> unsavedProgress(Engine& engine) {
    const ProfileSaveStatus* status = engine.services().get<ProfileSaveStatus>();
    if (!status || !status->lastFailed) return std::nullopt;
    return "the progress was not saved: " + status->lastError;
}

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "trovanix";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "trovanix";
    return std::filesystem::current_path() / "trovanix-data";
}

std::filesystem::path AppContext::dataDir() const {
    return options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir);
}

std::filesystem::path AppContext::cloudDir() const {
    return options.cloudDir.empty() ? SavedGames::DefaultFolderFor(dataDir()) : std::filesystem::path(options.cloudDir);
}

std::filesystem::path AppContext::contentDir() const {
    return options.contentDir.empty() ? DefaultContentDir() : std::filesystem::path(options.contentDir);
}

// The local services' outcomes: "services.json" in the data folder (an object of KEY: VALUE
// texts), then each --service-outcome KEY=VALUE over it. A bad file, key or value is a usage error
// naming it.
ServiceOutcomes AppContext::readServiceOutcomes(const std::filesystem::path& dir) const {
    ServiceOutcomes outcomes;
    const auto file = dir / "services.json";
    try {
        std::string text;
        bool present = true;
        try {
            text = ReadRegularFile(file, kMaxContentFileSize);
        } catch (const FileMissingError&) {
            present = false;
        } catch (const FileError& e) {
            throw UsageError(e.what());
        }
        if (present) {
            const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
            if (!doc.is_object()) throw UsageError(file.string() + ": not a JSON object of \"KEY\": \"VALUE\" texts");
            for (auto it = doc.begin(); it != doc.end(); ++it) {
                if (it.key() == "description") continue;
                if (!it->is_string()) throw UsageError(file.string() + ": '" + it.key() + "' must be a text");
                outcomes.set(it.key(), it->get<std::string>());
            }
        }
        for (const std::string& option : options.serviceOutcomes) {
            const auto eq = option.find('=');
            if (eq == std::string::npos) throw UsageError("--service-outcome: '" + option + "' is not KEY=VALUE");
            outcomes.set(option.substr(0, eq), option.substr(eq + 1));
        }
    } catch (const ServiceOutcomeError& e) {
        throw UsageError(e.what());
    }
    return outcomes;
}

namespace {
// An empty file created and removed, exclusively and under a temporary name (a killed run's
// leftover is removed with the other temporaries): writes nothing, so a full disk passes and its
// saves report it, while a read-only or foreign folder is refused before anything is played.
void checkWritable(const std::filesystem::path& dir) {
    const std::filesystem::path probe = FileSystem::temporaryNameFor(dir / ".write-test");
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw UsageError("data folder '" + dir.string() + "' is not writable: " + std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
}

// The writer's lock on the data folder, then the temporaries that runs killed before their
// rename left there (and the legacy save's beside the folder).
std::shared_ptr<FolderLock> lockForWriting(const std::filesystem::path& dir, double waitSeconds) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw UsageError("data folder '" + dir.string() + "' cannot be created: " + ec.message());
    std::shared_ptr<FolderLock> lock;
    try {
        const auto wait = std::chrono::milliseconds(static_cast<std::int64_t>(waitSeconds * 1000.0));
        lock = std::make_shared<FolderLock>(FolderLock::acquire(dir, wait));
    } catch (const FolderBusyError& e) {
        throw std::runtime_error("data " + std::string(e.what()));
    } catch (const FileError& e) {
        throw UsageError("data folder '" + dir.string() + "' cannot be used: " + e.what());
    }
    RemoveStaleTemporaryFiles(dir);
    // Absolute, so that a folder named relative to the working directory ("data") has a parent
    // to look beside.
    std::filesystem::path folder = std::filesystem::absolute(dir, ec).lexically_normal();
    if (ec) folder = dir.lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();
    const std::string legacy = folder.filename().string() + ".dat";
    if (!folder.parent_path().empty()) RemoveStaleTemporaryFiles(folder.parent_path(), legacy + ".tmp-");
    // Earlier builds wrote through one fixed name per file.
    for (const std::filesystem::path& old :
         {dir / "trovanix.dat.tmp", dir / "trovanix.dat.bak.tmp", dir / "prefs.json.tmp", dir / "notifications.json.tmp",
          dir / "game_services.json.tmp", folder.parent_path() / (legacy + ".tmp")}) {
        const auto type = std::filesystem::symlink_status(old, ec).type();
        if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::symlink)
            std::filesystem::remove(old, ec);
    }
    checkWritable(dir);
    return lock;
}
}  // namespace

void AppContext::signInToGameServices(Engine& engine) {
    GameServices& services = GameServices::For(engine);
    services.Activate();
    services.setSignedIn(true);
}

std::unique_ptr<Engine> AppContext::makeEngine(Access access) const {
    LogLevel level{};
    if (!parseLogLevel(options.logLevel, level))
        throw UsageError("--log-level: '" + options.logLevel + "' is not one of info, warning, error");
    if (!(options.lockWaitSeconds >= 0) || options.lockWaitSeconds > 86400)
        throw UsageError("--lock-wait: must be 0 to 86400 seconds");
    const std::filesystem::path dir = dataDir();
    std::shared_ptr<FolderLock> lock;
    if (access == Access::Write) lock = lockForWriting(dir, options.lockWaitSeconds);
    EngineOptions engineOptions;
    engineOptions.dataDir = dir;
    engineOptions.seed = options.seed;
    engineOptions.contentDir = contentDir();
    auto engine = std::make_unique<Engine>(engineOptions);
    // The services go after every scene and component, so the lock outlives the last save.
    if (lock) engine->services().set<FolderLock>(std::move(lock));
    if (access == Access::ReadOnly) engine->setFileSystem(std::make_unique<ReadOnlyFileSystem>());
    engine->log().setMinimumLevel(level);
    engine->log().addSink(std::make_shared<StderrSink>());
    // The device language a new profile takes: the one chosen for this run, else the desktop's.
    if (const std::optional<LanguageName> chosen = FindLanguage(options.language)) {
        engine->device().language = std::string(chosen->device);
        engine->device().languageForRun = std::string(chosen->device);
        Localization::of(*engine).setLanguage(chosen->column);
    } else {
        engine->device().language =
            DeviceLanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    }
    engine->services().set<SavedGames>(std::make_shared<SavedGames>(cloudDir()));
    engine->services().set<ServiceOutcomes>(std::make_shared<ServiceOutcomes>(readServiceOutcomes(dir)));
    // Levels run on the simulating backend: the forklift really drives and lifts.
    engine->setPhysics(std::make_unique<BulletPhysicsWorld>(*engine));
    return engine;
}

}  // namespace trovanix::app
