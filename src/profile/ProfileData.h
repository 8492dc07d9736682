#pragma once
// The persistent part of the player profile: the ten int tables, their text mirrors and the
// scalars that go into the save record. `PlayerDataManager` owns one of these; the save record is
// built from it and applied to it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Settings.h"

namespace trovanix {

// A fixed-length array of int32; its length is set when the profile is created and never changes.
using IntTable = std::vector<std::int32_t>;

// Table lengths.
inline constexpr std::size_t kLevelTableLength = 250;
inline constexpr std::size_t kUnlockTableLength = 250;
inline constexpr std::size_t kCustomizationTableLength = 15;
inline constexpr std::size_t kSettingsTableLength = settings::kCount;
inline constexpr std::size_t kAchievementsTableLength = 50;

struct ProfileData {
    IntTable levelsSaveDataTable = IntTable(kLevelTableLength, 0);
    IntTable levelsLootPalletSaveDataTable = IntTable(kLevelTableLength, 0);
    IntTable challenges_1_SaveDataTable = IntTable(kLevelTableLength, 0);
    IntTable challenges_2_SaveDataTable = IntTable(kLevelTableLength, 0);
    IntTable challenges_3_SaveDataTable = IntTable(kLevelTableLength, 0);
    IntTable challenges_4_SaveDataTable = IntTable(kLevelTableLength, 0);
    IntTable playerUnlockDataTable = IntTable(kUnlockTableLength, 0);
    IntTable playerCurrentCustomizationDataTable = IntTable(kCustomizationTableLength, 0);
    IntTable playerSettingsDataTable = defaultSettings();
    IntTable achievementsSaveDataTable = IntTable(kAchievementsTableLength, 0);

    // Text mirrors: each table's text form as of the last time a save record was built.
    std::optional<std::string> levelsSaveDataString;
    std::optional<std::string> levelsLootPalletSaveDataString;
    std::optional<std::string> challenges_1_SaveDataString;
    std::optional<std::string> challenges_2_SaveDataString;
    std::optional<std::string> challenges_3_SaveDataString;
    std::optional<std::string> challenges_4_SaveDataString;
    std::optional<std::string> playerUnlockDataString;
    std::optional<std::string> playerCurrentCustomizationDataString;
    std::optional<std::string> playerSettingsDataString;
    std::optional<std::string> achievementsSaveDataString;

    std::int32_t playerExperience = 0;
    std::int32_t playerCash = 0;
    std::int32_t playerLetters = 0;
    std::int32_t _totalPalletsDelivered = 0;
    std::optional<std::string> _collectBoxTime;
    std::int64_t _currentSaveUtcTicks = 0;

    static IntTable defaultSettings() {
        IntTable t(kSettingsTableLength, 0);
        t[settings::kFrameRateLimit] = 1;
        return t;
    }
};

// The int-table text form: decimal entries joined by "," (no spaces, no trailing separator).
std::string CreateStringFromTable(const IntTable& table);
// Reads text into an existing table: null leaves it unchanged; part i gives entry i (white space
// and a sign allowed, anything else 0); missing parts give 0; extra parts are ignored.
void CreateTableFromString(const std::optional<std::string>& text, IntTable& table);

}  // namespace trovanix
