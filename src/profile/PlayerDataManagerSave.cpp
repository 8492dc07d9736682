// The save lifecycle of the profile: load once at creation, save on request, on pause and on quit,
// keep a one-step backup, copy unreadable files aside, migrate from the legacy location, wipe.
//
// Every file is replaced through a temporary file in the same folder that is renamed over the
// target (FileSystem::writeAllBytesAtomic, FileSystem::copy), so at every moment each file holds a
// whole record: a killed process, a full disk or a failed write leaves the previous save.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "profile/CloudSaveHooks.h"
#include "core/Settings.h"
#include "profile/PlayerDataManager.h"

#include <sys/stat.h>
#include "services/AdvertService.h"
#include "services/mobileNotifications.h"

namespace trovanix {

namespace fs = std::filesystem;

namespace {

// Type and message of a failure, for the error lines that carry its full description.
std::string describeFailure(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return std::string(status == 0 && demangled ? demangled.get() : mangled) + ": " + e.what();
}

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

// Device language -> settings entry 4 of a fresh profile; other languages keep 0 (English).
struct LanguageEntry {
    std::string_view language;
    std::int32_t setting;
};
constexpr LanguageEntry kLanguages[] = {
    {"English", 0},    {"Polish", 1},     {"French", 2},   {"German", 3},
    {"Portuguese", 4}, {"Russian", 5},    {"Dutch", 6},    {"Italian", 7},
    {"Spanish", 8},    {"Romanian", 9},   {"Hungarian", 10}, {"Japanese", 11},
    {"Chinese (Simplified)", 12}, {"ChineseSimplified", 12},
    {"Czech", 13},     {"Turkish", 14},   {"Indonesian", 15}, {"Ukrainian", 16},
};
constexpr Ticks kTicksPerMinute = 60 * kTicksPerSecond;

// The save-time texts of `_collectBoxTime`: local now plus a delay, in the culture's form.
std::string localTimeTextIn(const Clock& clock, Ticks delay) { return formatCultureDateTime(clock.localNowTicks() + delay); }

// A validated record read from a file; throws on a file that cannot be read or deserialized.
SaveData readValidated(const FileSystem& files, const fs::path& path, const SaveSecret& secret,
                       SaveValidationStatus& status, std::string& reason) {
    const Bytes bytes = files.readAllBytes(path, kMaxSaveStreamSize);
    SaveData record = DeserializeSaveDataFromBytes(bytes);
    status = ValidateAndRepairLoadedSaveData(record, reason, secret);
    return record;
}

}  // namespace

// ---- Paths ----------------------------------------------------------------------------------

bool PlayerDataManager::hasSaveFolder() const { return !engine().options().dataDir.empty(); }

fs::path PlayerDataManager::GetPreferredSaveFilePath() const {
    if (!hasSaveFolder()) return {};
    return engine().options().dataDir / std::string(kSaveFileName);
}

fs::path PlayerDataManager::GetLegacySaveFilePath() const {
    if (!hasSaveFolder()) return {};
    // The folder's own path with ".dat" appended, beside the folder; a trailing separator would
    // otherwise put the file inside it.
    std::string dir = engine().options().dataDir.string();
    while (dir.size() > 1 && dir.back() == fs::path::preferred_separator) dir.pop_back();
    return fs::path(dir + ".dat");
}

std::optional<fs::path> PlayerDataManager::GetExistingSaveFilePath() const {
    if (!hasSaveFolder()) return std::nullopt;
    const FileSystem& files = engine().files();
    if (fs::path preferred = GetPreferredSaveFilePath(); files.exists(preferred)) return preferred;
    if (fs::path legacy = GetLegacySaveFilePath(); files.exists(legacy)) return legacy;
    return std::nullopt;
}

// ---- Loading --------------------------------------------------------------------------------

bool PlayerDataManager::loadSaveSecret() {
    if (secret_) return true;
    try {
        secret_ = LoadSaveSecret(engine().options().contentDir);
        return true;
    } catch (const SaveConfigError& e) {
        engine().log().error(std::string("Save settings are unusable, so the profile stays in memory and no save "
                                         "file is read or written: ") +
                             e.what());
        return false;
    }
}

void PlayerDataManager::LoadUserData() {
    // Without the secret a record can be neither checked nor signed: writing one would turn the
    // player's save into one whose cash is reset on the next load.
    if (!loadSaveSecret()) return;
    Log& log = engine().log();
    // Something at a save's path that is no file (a folder, a FIFO) holds no save: it is taken as
    // none, and said to be what it is.
    for (const fs::path& p : {GetPreferredSaveFilePath(), GetLegacySaveFilePath()}) {
        struct stat info {};
        if (::stat(p.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            log.warning("The save file '" + p.string() + "' is " + DescribeFileType(info.st_mode) +
                        ", not a regular file: it holds no save");
    }
    const std::optional<fs::path> existing = GetExistingSaveFilePath();
    if (!existing) {
        createFreshProfile();
        return;
    }
    const fs::path& path = *existing;
    const fs::path preferred = GetPreferredSaveFilePath();
    try {
        SaveValidationStatus status{};
        std::string reason;
        SaveData record;
        try {
            record = readValidated(engine().files(), path, *secret_, status, reason);
        } catch (const FileTooLargeError&) {
            throw;  // about its content: no save is that large
        } catch (const FileError& e) {
            // Not about the content: the file may hold a good save that this process cannot read.
            // Restoring a backup or starting afresh would write over it, so nothing is written.
            unreadSaveFile_ = e.what();
            log.error("The save file could not be read, so the profile stays in memory and no save file is "
                      "written: " + unreadSaveFile_);
            return;
        }
        log.info("Loaded save status: " + std::string(toString(status)) + " | " + reason);
        ApplySaveData(record, profile);
        _justCreatedFirstSave = false;
        if (status != SaveValidationStatus::Valid) {
            log.warning("Save was repaired or migrated. Re-saving.");
            SaveUserData();
        }
        log.info("Loaded save from: " + path.string());
    } catch (const std::exception& e) {
        log.error("LoadUserData failed: " + describeFailure(e));
        recoverAfterLoadFailure(path);
        return;
    }
    if (path != preferred) {
        // The profile is loaded at this point: a failed copy to the new place is reported and left
        // to the next save, rather than treated as an unreadable save (which would replace the
        // player's profile by a fresh one).
        try {
            engine().files().writeAllBytesAtomic(preferred, SerializeSaveDataToBytes(trovanix::BuildSaveData(profile, *secret_)));
            log.info("Migrated save to preferred path: " + preferred.string());
        } catch (const std::exception& e) {
            log.error("Migrating the save to the preferred path failed: " + describeFailure(e));
        }
    }
}

void PlayerDataManager::recoverAfterLoadFailure(const fs::path& path) {
    Log& log = engine().log();
    FileSystem& files = engine().files();
    const fs::path backup = withSuffix(path, ".bak");
    try {
        if (files.exists(backup)) {
            SaveValidationStatus status{};
            std::string reason;
            const SaveData record = readValidated(files, backup, *secret_, status, reason);
            log.warning("Recovered from backup after exception: " + reason);
            ApplySaveData(record, profile);
            _justCreatedFirstSave = false;
            SaveUserData();
            return;
        }
    } catch (const std::exception& e) {
        log.error("Backup load after exception failed: " + describeFailure(e));
    }

    // Every save writes the legacy file with the same bytes as the main file, so it is the last
    // good copy when both the main file and its backup are unreadable; the fresh save below would
    // otherwise overwrite it.
    const fs::path legacy = GetLegacySaveFilePath();
    if (path != legacy) {
        try {
            if (files.exists(legacy)) {
                SaveValidationStatus status{};
                std::string reason;
                const SaveData record = readValidated(files, legacy, *secret_, status, reason);
                log.warning("Recovered from legacy save after exception: " + reason);
                ApplySaveData(record, profile);
                _justCreatedFirstSave = false;
                SaveUserData();
                return;
            }
        } catch (const std::exception& e) {
            log.error("Legacy save load after exception failed: " + describeFailure(e));
        }
    }

    try {
        const fs::path broken = withSuffix(path, ".broken_" + std::to_string(engine().clock().utcNowTicks()));
        files.copy(path, broken, true, kMaxSaveStreamSize);
        log.warning("Backed up broken save to: " + broken.string());
    } catch (const std::exception& e) {
        log.error("Failed to backup broken save: " + describeFailure(e));
    }

    log.warning("Creating fresh save after load failure.");
    _justCreatedFirstSave = true;
    beginFirstSession();
    profile._collectBoxTime = localTimeTextIn(engine().clock(), 15 * kTicksPerMinute);
    SaveUserData();
}

void PlayerDataManager::beginFirstSession() {
    thisIsFirstSession = true;
    _sessionStartTime = engine().time().realtimeSinceStartup();
    // The adverts keep the first session's interstitial-free time from here.
    AdvertService::of(engine()).BeginFirstSession();
}

void PlayerDataManager::createFreshProfile() {
    _justCreatedFirstSave = true;
    beginFirstSession();
    engine().log().info("No save file, creating new one");
    profile._collectBoxTime = localTimeTextIn(engine().clock(), 15 * kTicksPerMinute);
    // A profile made while the menu is already known reminds the player of the loot pallet.
    if (_uiRoot)
        if (auto* notifications = engine().FindObjectOfType<mobileNotifications>()) notifications->SendPalletNotification();
    const std::string& language = engine().device().language;
    for (const LanguageEntry& entry : kLanguages)
        if (entry.language == language) profile.playerSettingsDataTable[settings::kLanguage] = entry.setting;
    profile.playerSettingsDataTable[settings::kFrameRateLimit] = 1;
    profile._currentSaveUtcTicks = engine().clock().utcNowTicks();
    SaveUserData();
}

void PlayerDataManager::applyLanguageForRun() {
    const std::string& language = engine().device().languageForRun;
    if (language.empty()) return;
    for (const LanguageEntry& entry : kLanguages)
        if (entry.language == language) profile.playerSettingsDataTable[settings::kLanguage] = entry.setting;
}

// ---- Saving ---------------------------------------------------------------------------------

const ProfileSaveStatus& PlayerDataManager::saveStatus() const {
    return engine().services().getOrCreate<ProfileSaveStatus>();
}

bool PlayerDataManager::recordSave(bool written, const std::string& error) {
    ProfileSaveStatus& status = engine().services().getOrCreate<ProfileSaveStatus>();
    ++status.attempts;
    status.lastFailed = !written;
    status.lastError = written ? std::string() : error;
    if (!written) ++status.failures;
    return written;
}

bool PlayerDataManager::unchangedOnDisk(const fs::path& preferred, const fs::path& legacy) {
    FileSystem& files = engine().files();
    try {
        if (!files.exists(preferred) || (legacy != preferred && !files.exists(legacy))) return false;
        // Serialised with the time of the last save: equal bytes mean equal progress.
        const SaveBytes bytes = SerializeSaveDataToBytes(trovanix::BuildSaveData(profile, *secret_));
        if (files.readAllBytes(preferred, kMaxSaveStreamSize) != bytes) return false;
        return legacy == preferred || files.readAllBytes(legacy, kMaxSaveStreamSize) == bytes;
    } catch (const std::exception&) {
        return false;  // unreadable: written over as any save does
    }
}

bool PlayerDataManager::SaveUserData() {
    Log& log = engine().log();
    log.info("Saving user data");
    if (!secret_) {
        log.error("SaveUserData skipped: the save settings are unusable, so nothing is written.");
        return recordSave(false, "the save settings are unusable (" +
                                     (engine().options().contentDir / "config" / "save.json").string() + ")");
    }
    if (!hasSaveFolder()) return true;  // an engine without a persistent-data directory keeps no files
    if (!unreadSaveFile_.empty()) {
        log.error("SaveUserData skipped: the save file could not be read, so it is not written over: " + unreadSaveFile_);
        return recordSave(false, "the save file could not be read, so it is not written over: " + unreadSaveFile_);
    }
    FileSystem& files = engine().files();
    try {
        const fs::path preferred = GetPreferredSaveFilePath();
        const fs::path legacy = GetLegacySaveFilePath();
        // A save that would change nothing but its time is not written: the record on disk stays
        // byte for byte what the cloud copy may already hold, and the backup stays the one before.
        if (unchangedOnDisk(preferred, legacy)) {
            log.info("Saving user data: nothing changed since the last save");
            return recordSave(true, {});
        }
        profile._currentSaveUtcTicks = engine().clock().utcNowTicks();
        const SaveBytes bytes = SerializeSaveDataToBytes(trovanix::BuildSaveData(profile, *secret_));
        // Two flushes per save (the main file's content, then its folder) instead of six: the
        // backup and the legacy copy are renamed into place unflushed. A killed process cannot
        // tell the difference (every file is whole, old or new, through its rename); after a power
        // cut only an unflushed copy can be lost, and each is read only when the main file is
        // unreadable, which the main file's own order (content flushed before its rename) rules out.
        if (files.exists(preferred)) {
            try {
                files.writeAllBytesAtomic(withSuffix(preferred, ".bak"), files.readAllBytes(preferred, kMaxSaveStreamSize),
                                          FileSystem::Sync::None);
            } catch (const FileTooLargeError& e) {
                // Far too large to be a save: not worth keeping as the one before this save.
                log.warning(std::string("The save file is not kept as the backup: ") + e.what());
            }
        }
        files.writeAllBytesAtomic(preferred, bytes, FileSystem::Sync::FileOnly);
        files.syncFolder(preferred.parent_path());  // the backup's rename and the main file's at once
        if (legacy != preferred) {
            try {
                files.writeAllBytesAtomic(legacy, bytes, FileSystem::Sync::None);
            } catch (const std::exception& e) {
                log.warning(std::string("Failed writing legacy save path: ") + e.what());
            }
        }
    } catch (const std::exception& e) {
        log.error("SaveUserData failed: " + describeFailure(e));
        return recordSave(false, e.what());
    }
    return recordSave(true, {});
}

void PlayerDataManager::DeleteUserData() {
    profile.levelsSaveDataTable = IntTable(kLevelTableLength, 0);
    profile.levelsLootPalletSaveDataTable = IntTable(kLevelTableLength, 0);
    profile.challenges_1_SaveDataTable = IntTable(kLevelTableLength, 0);
    profile.challenges_2_SaveDataTable = IntTable(kLevelTableLength, 0);
    profile.challenges_3_SaveDataTable = IntTable(kLevelTableLength, 0);
    profile.challenges_4_SaveDataTable = IntTable(kLevelTableLength, 0);
    profile.playerUnlockDataTable = IntTable(kUnlockTableLength, 0);
    profile.playerCurrentCustomizationDataTable = IntTable(kCustomizationTableLength, 0);
    profile.playerSettingsDataTable = ProfileData::defaultSettings();
    profile.achievementsSaveDataTable = IntTable(kAchievementsTableLength, 0);
    for (auto* mirror : {&profile.challenges_1_SaveDataString, &profile.challenges_2_SaveDataString,
                         &profile.challenges_3_SaveDataString, &profile.challenges_4_SaveDataString,
                         &profile.playerUnlockDataString, &profile.playerCurrentCustomizationDataString,
                         &profile.playerSettingsDataString})
        *mirror = std::string();
    profile.playerExperience = 0;
    playerExperienceBeforeUpdate = 0;
    profile.playerCash = 0;
    profile.playerLetters = 0;
    profile._totalPalletsDelivered = 0;
    profile._collectBoxTime = localTimeTextIn(engine().clock(), 60 * kTicksPerMinute);
    _justCreatedFirstSave = true;
    beginFirstSession();
    SaveUserData();
    if (_printDebugData) engine().log().info("User Data Deleted");
}

// ---- App pause and close, cloud --------------------------------------------------------------

void PlayerDataManager::saveThenUploadInBackground() {
    SaveUserData();
    if (CloudSaveHooks* cloud = FindCloudSaveHooks(engine())) cloud->TrySaveOnAppPause();
}

void PlayerDataManager::OnApplicationPause(bool paused) {
    if (paused) saveThenUploadInBackground();
}

void PlayerDataManager::OnApplicationQuit() { saveThenUploadInBackground(); }

void PlayerDataManager::TryCloudSaveAfterMilestone(const std::string& description, bool ignoreThrottle) {
    CloudSaveHooks* cloud = FindCloudSaveHooks(engine());
    if (!cloud) return;
    // The engine's log outlives every callback the cloud manager may still deliver.
    Log& log = engine().log();
    auto success = [&log, description] { log.info("Milestone cloud save success: " + description); };
    if (ignoreThrottle) {
        cloud->SaveCurrentLocalToCloud(success, [&log](const std::string& error) {
            log.warning("Milestone cloud save failed: " + error);
        });
    } else {
        cloud->SaveCurrentLocalToCloudIfAvailableThrottled(description, success, [&log](const std::string& error) {
            // Throttled is not lost: the cloud manager sends it once the interval has passed.
            if (error == kCloudUploadThrottled) log.info("Milestone cloud save deferred: " + error);
            else log.warning("Milestone cloud save skipped/failed: " + error);
        });
    }
}

// ---- Record operations ----------------------------------------------------------------------

namespace {
constexpr std::string_view kNoSecret = "The save settings are unusable.";
}

SaveData PlayerDataManager::BuildSaveData() {
    if (!secret_) throw SaveConfigError(std::string(kNoSecret));
    return trovanix::BuildSaveData(profile, *secret_);
}

SaveBytes PlayerDataManager::ExportCurrentSaveBytes() {
    if (!secret_) throw SaveConfigError(std::string(kNoSecret));
    return trovanix::ExportCurrentSaveBytes(profile, *secret_);
}

bool PlayerDataManager::IsSaveBytesValid(SaveByteView bytes, std::string& reason) const {
    if (!secret_) {
        reason = kNoSecret;
        return false;
    }
    return trovanix::IsSaveBytesValid(bytes, reason, *secret_);
}

bool PlayerDataManager::TryReadSaveComparisonData(SaveByteView bytes, std::int32_t& saveVersion, std::int64_t& utcTicks,
                                                  std::int32_t& experience,
                                                  std::int32_t& totalPalletsDelivered) const {
    if (!secret_) {
        saveVersion = 0;
        utcTicks = 0;
        experience = 0;
        totalPalletsDelivered = 0;
        return false;
    }
    return trovanix::TryReadSaveComparisonData(bytes, saveVersion, utcTicks, experience, totalPalletsDelivered, *secret_);
}

bool PlayerDataManager::ImportSaveBytes(SaveByteView bytes, bool saveLocallyAfterImport) {
    importSaveError_.clear();
    if (!secret_) return false;
    const ProfileData before = profile;
    if (!trovanix::ImportSaveBytes(bytes, profile, *secret_)) return false;
    if (saveLocallyAfterImport && !SaveUserData()) {
        // The files still hold the profile from before: so does memory.
        profile = before;
        importSaveError_ = saveStatus().lastError;
        return false;
    }
    _justCreatedFirstSave = false;
    thisIsFirstSession = false;
    AdvertService::of(engine()).EndFirstSession();
    return true;
}

}  // namespace trovanix
