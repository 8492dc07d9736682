#pragma once
// The save record: the whole persistent profile as one flat value, in the member order of its
// binary stream. Field names are the stream's member names, so they stay short and cryptic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix {

using SaveText = std::optional<std::string>;  // a text member; nullopt is a null in the stream
using SaveBytes = std::vector<std::uint8_t>;

inline constexpr std::int32_t CURRENT_SAVE_VERSION = 1;
inline constexpr std::int32_t SAVE_SIGNATURE_VERSION = 1;

struct SaveData {
    SaveText l_s_d;       // levelsSaveDataTable
    SaveText l_l_p_s_d;   // levelsLootPalletSaveDataTable
    SaveText c_1_s_d;     // challenges_1_SaveDataTable
    SaveText c_2_s_d;     // challenges_2_SaveDataTable
    SaveText c_3_s_d;     // challenges_3_SaveDataTable
    SaveText c_4_s_d;     // challenges_4_SaveDataTable
    SaveText c_5_s_d;     // unused, always null
    SaveText c_6_s_d;     // unused, always null
    SaveText p_u_d;       // playerUnlockDataTable
    SaveText p_c_d;       // playerCurrentCustomizationDataTable
    SaveText p_s_d;       // playerSettingsDataTable
    SaveText b_c_t;       // _collectBoxTime
    std::int32_t t_p_d = 0;  // _totalPalletsDelivered
    SaveText a_s;         // achievementsSaveDataTable
    std::int32_t e_s_d = 0;   // playerExperience
    std::int32_t le_s_d = 0;  // playerLetters
    std::int32_t ca_s_d = 0;  // playerCash
    std::int32_t save_version = 0;
    std::int64_t save_utc_ticks = 0;  // 100 ns ticks since 0001-01-01 UTC
    std::int32_t sig_v = 0;
    SaveText sig;         // 64 hex digits

    friend bool operator==(const SaveData&, const SaveData&) = default;
};

enum class SaveValidationStatus : std::int32_t {
    Valid = 0,
    LegacyUnsigned = 1,
    RepairedFromInvalidSignature = 2,
    RepairedFromSanityIssues = 3,
    Unrecoverable = 4,
};

// The value name, as the load log prints it ("Valid", "LegacyUnsigned", ...).
std::string_view toString(SaveValidationStatus status);

}  // namespace trovanix
