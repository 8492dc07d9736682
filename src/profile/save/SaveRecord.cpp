/*
 * Turns a profile into a signed save record and takes records read from bytes back into a profile.
 * On the way out the tables become text and the signature is computed last, over the filled
 * fields. On the way in the bytes are deserialized, the signature is checked, numbers are clamped,
 * and only then is the profile changed. Both directions share one signature text, so changing its
 * field order, separators or number format makes existing signatures stop matching.
 */
#include "profile/save/SaveRecord.h"

#include <charconv>
#include <vector>

#include "profile/save/SaveHash.h"

namespace trovanix {

std::string_view toString(SaveValidationStatus status) {
    switch (status) {
        case SaveValidationStatus::Valid: return "Valid";
        case SaveValidationStatus::LegacyUnsigned: return "LegacyUnsigned";
        case SaveValidationStatus::RepairedFromInvalidSignature: return "RepairedFromInvalidSignature";
        case SaveValidationStatus::RepairedFromSanityIssues: return "RepairedFromSanityIssues";
        case SaveValidationStatus::Unrecoverable: return "Unrecoverable";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unrecoverable";
}

namespace {

void appendInt(std::string& out, std::int32_t value) {
    // The longest int32, "-2147483648", has 11 characters, so to_chars cannot run out of room and
    // its error code can be ignored.
    char buffer[12];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
}

// A null text adds nothing, the same as an empty one; the caller still writes the separator, so
// later fields keep their position.
void appendText(std::string& out, const SaveText& text) {
    if (text) out.append(*text);
}

// All three conditions are needed for a record to count as signed: sig_v 1 with a null or empty
// sig is handled as unsigned.
bool hasSignature(const SaveData& record) { return record.sig_v > 0 && record.sig && !record.sig->empty(); }

// Lets a stored signature use upper-case hex digits, although ComputeHash writes lower-case ones.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

void refresh(std::optional<std::string>& mirror, const IntTable& table) { mirror = CreateStringFromTable(table); }

}  // namespace

// Takes the profile by non-const reference because the text mirrors are refreshed from the tables
// first; the record is then filled from the mirrors, so skipping a refresh would save stale text.
// The time is copied from the profile, so a caller that wants the current time sets it beforehand,
// as SaveUserData does.
SaveData BuildSaveData(ProfileData& profile, const SaveSecret& secret) {
    refresh(profile.levelsSaveDataString, profile.levelsSaveDataTable);
    refresh(profile.levelsLootPalletSaveDataString, profile.levelsLootPalletSaveDataTable);
    refresh(profile.challenges_1_SaveDataString, profile.challenges_1_SaveDataTable);
    refresh(profile.challenges_2_SaveDataString, profile.challenges_2_SaveDataTable);
    refresh(profile.challenges_3_SaveDataString, profile.challenges_3_SaveDataTable);
    refresh(profile.challenges_4_SaveDataString, profile.challenges_4_SaveDataTable);
    refresh(profile.playerUnlockDataString, profile.playerUnlockDataTable);
    refresh(profile.playerCurrentCustomizationDataString, profile.playerCurrentCustomizationDataTable);
    refresh(profile.playerSettingsDataString, profile.playerSettingsDataTable);
    refresh(profile.achievementsSaveDataString, profile.achievementsSaveDataTable);

    SaveData r;
    r.l_s_d = profile.levelsSaveDataString;
    r.l_l_p_s_d = profile.levelsLootPalletSaveDataString;
    r.c_1_s_d = profile.challenges_1_SaveDataString;
    r.c_2_s_d = profile.challenges_2_SaveDataString;
    r.c_3_s_d = profile.challenges_3_SaveDataString;
    r.c_4_s_d = profile.challenges_4_SaveDataString;
    r.p_u_d = profile.playerUnlockDataString;
    r.p_c_d = profile.playerCurrentCustomizationDataString;
    r.p_s_d = profile.playerSettingsDataString;
    r.b_c_t = profile._collectBoxTime;
    r.t_p_d = profile._totalPalletsDelivered;
    r.a_s = profile.achievementsSaveDataString;
    r.e_s_d = profile.playerExperience;
    r.le_s_d = profile.playerLetters;
    r.ca_s_d = profile.playerCash;
    r.save_version = CURRENT_SAVE_VERSION;
    r.save_utc_ticks = profile._currentSaveUtcTicks;
    r.sig_v = SAVE_SIGNATURE_VERSION;
    // Must follow the assignments above, since the signature reads the record's fields, including
    // save_version.
    r.sig = ComputeSaveSignatureV1(r, secret);
    return r;
}

// Ten texts, then numbers and the achievements text, are joined by '|', and the secret follows
// save_version without a separator. With t_p_d 12, a_s "0,1", e_s_d 300, le_s_d 4, ca_s_d 50 and
// version 1, the text before the secret ends in "12|0,1|300|4|50|1".
std::string SaveSignatureTextV1(const SaveData& r, const SaveSecret& secret) {
    std::string s;
    const SaveText* texts[] = {&r.l_s_d, &r.l_l_p_s_d, &r.c_1_s_d, &r.c_2_s_d, &r.c_3_s_d,
                               &r.c_4_s_d, &r.p_u_d, &r.p_c_d, &r.p_s_d, &r.b_c_t, &r.a_s};
    // The 96 covers 15 separators and five integers of at most 11 characters, 70 in all, so the
    // string does not grow while it is filled.
    std::size_t size = 96 + secret.value().size();
    for (const SaveText* t : texts) size += *t ? (*t)->size() : 0;
    s.reserve(size);
    // Stops before a_s, the eleventh entry, because t_p_d comes between b_c_t and a_s in the
    // signed text.
    for (std::size_t i = 0; i < 10; ++i) {  // l_s_d .. b_c_t
        appendText(s, *texts[i]);
        s.push_back('|');
    }
    appendInt(s, r.t_p_d);
    s.push_back('|');
    appendText(s, r.a_s);
    s.push_back('|');
    appendInt(s, r.e_s_d);
    s.push_back('|');
    appendInt(s, r.le_s_d);
    s.push_back('|');
    appendInt(s, r.ca_s_d);
    s.push_back('|');
    appendInt(s, r.save_version);
    s.append(secret.value());
    return s;
}

std::string ComputeSaveSignatureV1(const SaveData& record, const SaveSecret& secret) {
    return ComputeHash(SaveSignatureTextV1(record, secret));
}

bool IsSaveSignatureValidVersioned(const SaveData& record, const SaveSecret& secret) {
    if (!hasSignature(record)) return false;
    // Every positive version is checked with the version-1 rule.
    return equalsIgnoringAsciiCase(ComputeSaveSignatureV1(record, secret), *record.sig);
}

// The result is true in every case; whether something was clamped shows in the reason, which is
// empty when nothing changed. A letter count of -5 becomes 0 and sets the reason.
bool TryRepairSanity(SaveData& record, std::string& reason) {
    reason.clear();
    bool changed = false;
    auto clamp = [&changed](std::int32_t& value, bool capped) {
        if (value < 0) {
            value = 0;
            changed = true;
        } else if (capped && value > kSaveValueCap) {
            value = kSaveValueCap;
            changed = true;
        }
    };
    clamp(record.ca_s_d, true);
    clamp(record.le_s_d, false);  // letters have no upper cap
    clamp(record.e_s_d, true);
    clamp(record.t_p_d, true);
    if (changed) reason = kReasonClamped;
    return true;
}

void ResetSensitiveEconomy(SaveData& record) { record.ca_s_d = 0; }

// Repairs the record in place and reports which of three paths it took: unsigned, matching
// signature or mismatch. Clamping runs on all of them, but only the matching path reports it; the
// other two overwrite the reason with their own.
SaveValidationStatus ValidateAndRepairLoadedSaveData(SaveData& record, std::string& reason,
                                                     const SaveSecret& secret) {
    if (!hasSignature(record)) {
        TryRepairSanity(record, reason);
        reason = kReasonLegacy;
        return SaveValidationStatus::LegacyUnsigned;
    }
    if (IsSaveSignatureValidVersioned(record, secret)) {
        TryRepairSanity(record, reason);
        // Relies on TryRepairSanity clearing the reason first, so text left by the caller is not
        // mistaken for a repair.
        if (!reason.empty()) return SaveValidationStatus::RepairedFromSanityIssues;
        reason = kReasonValid;
        return SaveValidationStatus::Valid;
    }
    // Only cash is set to zero on a mismatch; a letter count of 7 stays 7.
    ResetSensitiveEconomy(record);
    TryRepairSanity(record, reason);
    reason = kReasonInvalidSignature;
    return SaveValidationStatus::RepairedFromInvalidSignature;
}

// A null table text leaves that table as it was, while a null b_c_t does replace the box time. The
// text mirrors are not touched and stay out of date until the next BuildSaveData.
void ApplySaveData(const SaveData& record, ProfileData& profile) {
    profile._currentSaveUtcTicks = record.save_utc_ticks;
    CreateTableFromString(record.l_s_d, profile.levelsSaveDataTable);
    CreateTableFromString(record.l_l_p_s_d, profile.levelsLootPalletSaveDataTable);
    CreateTableFromString(record.a_s, profile.achievementsSaveDataTable);
    CreateTableFromString(record.c_1_s_d, profile.challenges_1_SaveDataTable);
    CreateTableFromString(record.c_2_s_d, profile.challenges_2_SaveDataTable);
    CreateTableFromString(record.c_3_s_d, profile.challenges_3_SaveDataTable);
    CreateTableFromString(record.c_4_s_d, profile.challenges_4_SaveDataTable);
    CreateTableFromString(record.p_u_d, profile.playerUnlockDataTable);
    CreateTableFromString(record.p_c_d, profile.playerCurrentCustomizationDataTable);
    CreateTableFromString(record.p_s_d, profile.playerSettingsDataTable);
    profile._collectBoxTime = record.b_c_t;
    // Repeats the lower bound for a record that reaches here without validation; the upper cap is
    // applied only there.
    auto nonNegative = [](std::int32_t v) { return v < 0 ? 0 : v; };
    profile._totalPalletsDelivered = nonNegative(record.t_p_d);
    profile.playerExperience = nonNegative(record.e_s_d);
    profile.playerLetters = nonNegative(record.le_s_d);
    profile.playerCash = nonNegative(record.ca_s_d);
}

// True means the bytes could be deserialized and checked, not that the signature matched: a record
// that needed repair also gives true, with the outcome in the reason. Repairs stay in the local
// record.
bool IsSaveBytesValid(SaveByteView bytes, std::string& reason, const SaveSecret& secret) {
    if (bytes.empty()) {
        reason = kReasonNoBytes;
        return false;
    }
    try {
        SaveData record = DeserializeSaveDataFromBytes(bytes);
        ValidateAndRepairLoadedSaveData(record, reason, secret);
        return true;
    } catch (const std::exception& e) {
        reason = std::string(kReasonExceptionPrefix) + e.what();
        return false;
    }
}

// Reports the values as they stand after repair, so a stored experience of -20 comes out as 0.
// Outputs are zeroed first and assigned only after validation, so a failure leaves zeros.
bool TryReadSaveComparisonData(SaveByteView bytes, std::int32_t& saveVersion, std::int64_t& utcTicks,
                               std::int32_t& experience, std::int32_t& totalPalletsDelivered,
                               const SaveSecret& secret) {
    saveVersion = 0;
    utcTicks = 0;
    experience = 0;
    totalPalletsDelivered = 0;
    if (bytes.empty()) return false;
    try {
        SaveData record = DeserializeSaveDataFromBytes(bytes);
        std::string reason;
        ValidateAndRepairLoadedSaveData(record, reason, secret);
        saveVersion = record.save_version;
        utcTicks = record.save_utc_ticks;
        experience = record.e_s_d;
        totalPalletsDelivered = record.t_p_d;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Needs no secret: validation changes neither the version nor the time, so these match what
// TryReadSaveComparisonData returns.
bool TryReadSaveMetadata(SaveByteView bytes, std::int32_t& saveVersion, std::int64_t& utcTicks) {
    saveVersion = 0;
    utcTicks = 0;
    if (bytes.empty()) return false;
    try {
        const SaveData record = DeserializeSaveDataFromBytes(bytes);
        saveVersion = record.save_version;
        utcTicks = record.save_utc_ticks;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

SaveBytes ExportCurrentSaveBytes(ProfileData& profile, const SaveSecret& secret) {
    return SerializeSaveDataToBytes(BuildSaveData(profile, secret));
}

// Accepts a repaired record as well as a valid one and drops the status and reason. Because the
// copy starts from the current profile, tables whose text is null keep their present entries.
bool ImportSaveBytes(SaveByteView bytes, ProfileData& profile, const SaveSecret& secret) {
    if (bytes.empty()) return false;
    try {
        SaveData record = DeserializeSaveDataFromBytes(bytes);
        std::string reason;
        ValidateAndRepairLoadedSaveData(record, reason, secret);
        // Applied to a copy and moved in, so a failure part way leaves the profile untouched.
        ProfileData updated = profile;
        ApplySaveData(record, updated);
        profile = std::move(updated);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace trovanix
