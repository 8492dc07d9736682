#pragma once
// The record-level save operations of the profile manager: building a record from the profile,
// signing, checking and repairing it, applying it back, and the byte-level checks that the save
// lifecycle and the cloud sync call. The profile manager holds the ProfileData and the secret and
// forwards to these; they keep no state of their own.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "profile/ProfileData.h"
#include "profile/save/SaveData.h"
#include "profile/save/SaveSecret.h"
#include "profile/save/SaveStream.h"

namespace trovanix {

using SaveByteView = std::span<const std::uint8_t>;

// Repair limit of cash, experience and the delivered total.
inline constexpr std::int32_t kSaveValueCap = 100'000'000;

// Reason texts.
inline constexpr std::string_view kReasonClamped = "Some invalid values were clamped.";
inline constexpr std::string_view kReasonLegacy = "Legacy unsigned save accepted and repaired if needed.";
inline constexpr std::string_view kReasonValid = "Signed save valid.";
inline constexpr std::string_view kReasonInvalidSignature = "Invalid signature detected. Sensitive economy was repaired.";
inline constexpr std::string_view kReasonNoBytes = "Save bytes are null or empty.";
inline constexpr std::string_view kReasonExceptionPrefix = "Exception during save validation: ";

// Refreshes the ten text mirrors of `profile` from its tables, then returns a signed record of it.
// The record carries `profile._currentSaveUtcTicks`; a caller that saves now sets that first.
SaveData BuildSaveData(ProfileData& profile, const SaveSecret& secret);

// The text the version-1 signature hashes: the covered members joined by "|", then the secret.
std::string SaveSignatureTextV1(const SaveData& record, const SaveSecret& secret);
std::string ComputeSaveSignatureV1(const SaveData& record, const SaveSecret& secret);
bool IsSaveSignatureValidVersioned(const SaveData& record, const SaveSecret& secret);

// Clamps negative and oversized numbers; `reason` is empty when nothing changed. Always true.
bool TryRepairSanity(SaveData& record, std::string& reason);
void ResetSensitiveEconomy(SaveData& record);
SaveValidationStatus ValidateAndRepairLoadedSaveData(SaveData& record, std::string& reason,
                                                     const SaveSecret& secret);

// Copies a record into the profile (tables through the int-table reading rule, a null text
// leaving its table as it was). The caller clears its own fresh-profile flag.
void ApplySaveData(const SaveData& record, ProfileData& profile);

// True when the bytes deserialize and validate (a repaired record counts as valid); `reason` is the
// validation reason, or the failure.
bool IsSaveBytesValid(SaveByteView bytes, std::string& reason, const SaveSecret& secret);

// The four values of the validated and repaired record; all 0 and false on any failure.
bool TryReadSaveComparisonData(SaveByteView bytes, std::int32_t& saveVersion, std::int64_t& utcTicks,
                               std::int32_t& experience, std::int32_t& totalPalletsDelivered,
                               const SaveSecret& secret);

// Version and time of the record without validation; both 0 and false on any failure.
bool TryReadSaveMetadata(SaveByteView bytes, std::int32_t& saveVersion, std::int64_t& utcTicks);

// The stream bytes of BuildSaveData(profile) (so it refreshes the mirrors too).
SaveBytes ExportCurrentSaveBytes(ProfileData& profile, const SaveSecret& secret);

// Deserializes, validates, repairs and applies the bytes as one step: on false the profile is left
// exactly as it was. The caller then clears its fresh-profile and first-session flags and saves if
// asked to; import itself logs nothing.
bool ImportSaveBytes(SaveByteView bytes, ProfileData& profile, const SaveSecret& secret);

}  // namespace trovanix
