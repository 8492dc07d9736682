#pragma once
// Shared pieces of the save lifecycle tests: a game launch on a chosen data folder with a manual
// clock, and reading and writing save files by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/Settings.h"
#include "profile/PlayerDataManager.h"
#include "profile/save/SaveRecord.h"
#include "support/TestEngine.h"

namespace trovanix::testing {

namespace fs = std::filesystem;

// The secret of the game's own configuration, which launches read.
inline const SaveSecret& gameSecret() {
    static const SaveSecret secret = LoadSaveSecret();
    return secret;
}

inline SaveBytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return SaveBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const SaveBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A profile with something in every scalar and a few table entries.
inline ProfileData sampleProfile() {
    ProfileData p;
    p.levelsSaveDataTable[3] = 2;
    p.challenges_2_SaveDataTable[3] = 1;
    p.playerUnlockDataTable[17] = 2;
    p.playerSettingsDataTable[settings::kLanguage] = 3;
    p.playerExperience = 7890;
    p.playerCash = 1234;
    p.playerLetters = 56;
    p._totalPalletsDelivered = 42;
    p._collectBoxTime = "3/1/2024 12:15:00 PM";
    p._currentSaveUtcTicks = 638'448'876'000'000'000;
    return p;
}

// The bytes this system writes for `profile`, signed with the game's secret.
inline SaveBytes signedBytes(ProfileData profile) { return ExportCurrentSaveBytes(profile, gameSecret()); }

// The record in a save file after validation, with its status.
struct DecodedSave {
    SaveData record;
    SaveValidationStatus status{};
};
inline DecodedSave decodeFile(const fs::path& path) {
    DecodedSave d;
    d.record = DeserializeSaveDataFromBytes(readFile(path));
    std::string reason;
    d.status = ValidateAndRepairLoadedSaveData(d.record, reason, gameSecret());
    return d;
}

inline fs::path withSuffix(fs::path path, const std::string& suffix) {
    path += suffix;
    return path;
}

// One launch of the game on `dataDir`: an engine with a manual clock; start() creates the profile
// manager, which loads the save.
struct Launch {
    TestEngine e;
    ManualClock* clock = nullptr;

    static EngineOptions options(const fs::path& dataDir, EngineOptions base) {
        base.dataDir = dataDir;
        return base;
    }
    explicit Launch(const fs::path& dataDir, const std::string& language = "English", EngineOptions base = {})
        : e(options(dataDir, std::move(base))) {
        auto c = std::make_unique<ManualClock>();
        clock = c.get();
        e->setClock(std::move(c));
        e->device().language = language;
    }
    PlayerDataManager& start() { return *PlayerDataManager::Instance(*e); }
    CapturingSink& log() { return *e.logSink; }
};

// A temporary root with the data folder inside it, so that the legacy file beside the data
// folder is removed with the root.
struct SaveFolder {
    TempDir root;
    fs::path data = root.path() / "data";
    fs::path preferred = data / "trovanix.dat";
    fs::path backup = data / "trovanix.dat.bak";
    fs::path legacy = root.path() / "data.dat";
    SaveFolder() { fs::create_directories(data); }
};

}  // namespace trovanix::testing
