/*
 * Checks the save record from end to end: the text form of the tables, the signature, the stream,
 * the validation with its repairs, and the import into a profile. Data flows from a ProfileData
 * through BuildSaveData into signed bytes, and back through reading, validation and repair into
 * another ProfileData. Most tests start from one sample profile and one constant secret, then
 * damage a single part of the record or stream to see what is kept, reset or refused. A changed
 * field needs a new signature if the test is about value limits, and must keep the old one if it
 * is about tampering.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Settings.h"
#include "profile/nrbf_builder.h"
#include "profile/save/SaveHash.h"
#include "profile/save/SaveRecord.h"

using namespace trovanix;

namespace {

const SaveSecret& testSecret() {
    static const SaveSecret secret("|0123456789abcdefghijk");
    return secret;
}

// A profile with something in every table and scalar.
ProfileData sampleProfile() {
    ProfileData p;
    // One index serves seven tables, so the other six must be at least as long as the levels
    // table. The different moduli and offsets make neighbouring tables differ, so a swap of two of
    // them would be noticed.
    for (std::size_t i = 0; i < p.levelsSaveDataTable.size(); ++i) {
        p.levelsSaveDataTable[i] = static_cast<std::int32_t>(i % 5);
        p.levelsLootPalletSaveDataTable[i] = static_cast<std::int32_t>(i % 2);
        p.challenges_1_SaveDataTable[i] = static_cast<std::int32_t>(i % 3);
        p.challenges_2_SaveDataTable[i] = static_cast<std::int32_t>((i + 1) % 3);
        p.challenges_3_SaveDataTable[i] = static_cast<std::int32_t>((i + 2) % 3);
        p.challenges_4_SaveDataTable[i] = static_cast<std::int32_t>(i % 4);
        p.playerUnlockDataTable[i] = static_cast<std::int32_t>(i % 3);
    }
    // Fifteen entries with two-digit values and a negative one at the end, so the text form is
    // tried on more than single digits.
    p.playerCurrentCustomizationDataTable = {3, 7, 2, 11, 12, 13, 14, 0, 0, 0, 0, 0, 0, 0, -1};
    p.playerSettingsDataTable[settings::kLanguage] = 3;
    p.playerSettingsDataTable[settings::kDifficulty] = 4;
    p.achievementsSaveDataTable[2] = 1;
    p.playerExperience = 5000;
    p.playerCash = 12345;
    p.playerLetters = 77;
    p._totalPalletsDelivered = 321;
    p._collectBoxTime = "3/1/2024 12:15:00 PM";
    p._currentSaveUtcTicks = 638448876000000000;
    return p;
}

SaveBytes signedBytes(const ProfileData& source) {
    // Exporting refreshes the text mirrors inside the profile it is given, so a copy takes those
    // changes and the caller's profile can stay const.
    ProfileData p = source;
    return ExportCurrentSaveBytes(p, testSecret());
}

// Offset of the 4 raw bytes of an int member in a stream our writer produced.
std::size_t intOffset(const SaveBytes& bytes, const SaveData& r, std::string_view member) {
    // Member values start after the prefix; walk them in order.
    std::size_t at = kSaveStreamPrefixSize;
    // A null takes one byte. A text takes one byte for the record type, four for the object id,
    // the length in groups of 7 bits, and the characters. For 5 characters that is 5 + 1 + 5 = 11
    // bytes; for 499 the length needs two bytes, so 5 + 2 + 499 = 506.
    auto textSize = [](const SaveText& t) {
        if (!t) return std::size_t{1};
        std::size_t n = t->size(), v = 1;
        while (n >= 0x80) { n >>= 7; ++v; }
        return 5 + v + t->size();
    };
    const SaveText* before[] = {&r.l_s_d, &r.l_l_p_s_d, &r.c_1_s_d, &r.c_2_s_d, &r.c_3_s_d, &r.c_4_s_d,
                                &r.c_5_s_d, &r.c_6_s_d, &r.p_u_d, &r.p_c_d, &r.p_s_d, &r.b_c_t};
    for (const SaveText* t : before) at += textSize(*t);
    if (member == "t_p_d") return at;
    // Skips the 4 bytes of t_p_d and the text a_s, which stands between the ints.
    at += 4 + textSize(r.a_s);
    for (std::string_view m : {"e_s_d", "le_s_d", "ca_s_d", "save_version", "save_utc_ticks", "sig_v"}) {
        if (member == m) return at;
        at += m == "save_utc_ticks" ? 8 : 4;
    }
    EXPECT_LT(at, bytes.size());
    return at;
}

void put32(SaveBytes& bytes, std::size_t at, std::int32_t v) {
    // Little-endian, lowest byte first: 12346 is 0x303A and becomes 3A 30 00 00. The value is made
    // unsigned before the shift so that negative numbers are split by their bit pattern.
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

struct Validated {
    SaveValidationStatus status;
    std::string reason;
    SaveData record;
};

// Takes the record by value because validation repairs it in place; the caller's record stays as
// it was and the repaired one is returned next to the status.
Validated validate(SaveData r, const SaveSecret& secret = testSecret()) {
    Validated v{};
    v.status = ValidateAndRepairLoadedSaveData(r, v.reason, secret);
    v.record = std::move(r);
    return v;
}

// Compares the tables and scalars but not the text mirrors. Those are refreshed only in the
// profile that is exported, which is a copy here, so they may differ between profiles that are
// otherwise equal.
void expectSameProfile(const ProfileData& a, const ProfileData& b) {
    EXPECT_EQ(a.levelsSaveDataTable, b.levelsSaveDataTable);
    EXPECT_EQ(a.levelsLootPalletSaveDataTable, b.levelsLootPalletSaveDataTable);
    EXPECT_EQ(a.challenges_1_SaveDataTable, b.challenges_1_SaveDataTable);
    EXPECT_EQ(a.challenges_2_SaveDataTable, b.challenges_2_SaveDataTable);
    EXPECT_EQ(a.challenges_3_SaveDataTable, b.challenges_3_SaveDataTable);
    EXPECT_EQ(a.challenges_4_SaveDataTable, b.challenges_4_SaveDataTable);
    EXPECT_EQ(a.playerUnlockDataTable, b.playerUnlockDataTable);
    EXPECT_EQ(a.playerCurrentCustomizationDataTable, b.playerCurrentCustomizationDataTable);
    EXPECT_EQ(a.playerSettingsDataTable, b.playerSettingsDataTable);
    EXPECT_EQ(a.achievementsSaveDataTable, b.achievementsSaveDataTable);
    EXPECT_EQ(a.playerExperience, b.playerExperience);
    EXPECT_EQ(a.playerCash, b.playerCash);
    EXPECT_EQ(a.playerLetters, b.playerLetters);
    EXPECT_EQ(a._totalPalletsDelivered, b._totalPalletsDelivered);
    EXPECT_EQ(a._collectBoxTime, b._collectBoxTime);
    EXPECT_EQ(a._currentSaveUtcTicks, b._currentSaveUtcTicks);
}

}  // namespace

// Published SHA-256 results for no input and for "abc", then a multi-byte character, which must be
// hashed as its UTF-8 bytes, and 1000 bytes, which need more than one 64-byte block.
TEST(SaveHash, IsLowerCaseHexSha256) {
    EXPECT_EQ(ComputeHash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ComputeHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ComputeHash("\xC3\xA9"), "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c");  // "é" in UTF-8
    EXPECT_EQ(ComputeHash(std::string(1000, 'a')), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

namespace {
// The table text form written the plain way: decimal entries joined by ",".
std::string joinedEntries(const IntTable& t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) out += (i ? "," : "") + std::to_string(t[i]);
    return out;
}
}  // namespace

TEST(SaveRecord, TableTextMatchesTheProfileTextForm) {
    // The values sit where the number of digits or the sign changes. INT32_MIN is the hard one, as
    // its positive counterpart does not fit into 32 bits. The empty table must give an empty text.
    const std::vector<IntTable> tables = {
        {}, {0}, {9}, {10}, {-1}, {INT32_MIN, INT32_MAX, 0, -9, 99, 100, -100, 7},
        IntTable(250, 0), sampleProfile().levelsSaveDataTable, sampleProfile().playerCurrentCustomizationDataTable,
    };
    for (const IntTable& t : tables) EXPECT_EQ(CreateStringFromTable(t), joinedEntries(t));
    IntTable wide(1000);
    std::uint32_t x = 12345;
    for (auto& v : wide) {
        // A repeatable number sequence; unsigned arithmetic wraps without undefined behaviour. The
        // shift by 0 to 30 bits then spreads the values over many lengths, from ten digits down to
        // one, with both signs.
        x = x * 1103515245u + 12345u;
        v = static_cast<std::int32_t>(x) >> (x % 31);
    }
    EXPECT_EQ(CreateStringFromTable(wide), joinedEntries(wide));
}

TEST(SaveSignature, CoversTheNamedMembersInOrderThenTheSecret) {
    SaveData r;
    r.l_s_d = "1,2";
    r.l_l_p_s_d = "0";
    r.c_1_s_d = "3";
    r.c_2_s_d = std::nullopt;  // contributes nothing, its separators stay
    r.c_3_s_d = "5";
    r.c_4_s_d = "6";
    r.c_5_s_d = "not covered";
    r.c_6_s_d = "not covered either";
    r.p_u_d = "2,2";
    r.p_c_d = "9";
    r.p_s_d = "1,0";
    r.b_c_t = "box";
    r.t_p_d = -7;
    r.a_s = "1";
    r.e_s_d = 100;
    r.le_s_d = 0;
    r.ca_s_d = 2147483647;
    r.save_version = 1;
    r.save_utc_ticks = 99;
    r.sig_v = 1;
    r.sig = "anything";
    // Sixteen members joined by bars, from l_s_d to save_version, with c_5_s_d and c_6_s_d left
    // out. The null c_2_s_d shows as two bars in a row. Between the version and the secret there
    // is one bar only, the one the secret itself begins with.
    const std::string text = "1,2|0|3||5|6|2,2|9|1,0|box|-7|1|100|0|2147483647|1|0123456789abcdefghijk";
    EXPECT_EQ(SaveSignatureTextV1(r, testSecret()), text);
    EXPECT_EQ(ComputeSaveSignatureV1(r, testSecret()), ComputeHash(text));

    SaveData empty;  // every text null, every number 0
    // Ten empty texts give ten bars before the 0 of t_p_d; the double bar after it is the null
    // a_s.
    EXPECT_EQ(SaveSignatureTextV1(empty, testSecret()), "||||||||||0||0|0|0|0|0123456789abcdefghijk");

    // Members outside the signature change nothing.
    SaveData other = r;
    other.c_5_s_d.reset();
    other.save_utc_ticks = 5;
    other.sig_v = 9;
    other.sig = "x";
    EXPECT_EQ(ComputeSaveSignatureV1(other, testSecret()), ComputeSaveSignatureV1(r, testSecret()));
}

// Building changes the profile as well: it rewrites the text mirrors from the tables, and the
// record takes its texts from them. The tables are therefore the source, and an edit made to a
// mirror alone would be lost.
TEST(SaveRecord, BuildRefreshesMirrorsAndSigns) {
    ProfileData p = sampleProfile();
    const SaveData r = BuildSaveData(p, testSecret());
    EXPECT_EQ(p.levelsSaveDataString, CreateStringFromTable(p.levelsSaveDataTable));
    EXPECT_EQ(p.achievementsSaveDataString, CreateStringFromTable(p.achievementsSaveDataTable));
    EXPECT_EQ(p.playerSettingsDataString, CreateStringFromTable(p.playerSettingsDataTable));
    EXPECT_EQ(r.l_s_d, p.levelsSaveDataString);
    EXPECT_EQ(r.l_l_p_s_d, p.levelsLootPalletSaveDataString);
    EXPECT_EQ(r.c_4_s_d, CreateStringFromTable(p.challenges_4_SaveDataTable));
    EXPECT_EQ(r.p_c_d, "3,7,2,11,12,13,14,0,0,0,0,0,0,0,-1");
    EXPECT_FALSE(r.c_5_s_d.has_value());
    EXPECT_FALSE(r.c_6_s_d.has_value());
    EXPECT_EQ(r.b_c_t, "3/1/2024 12:15:00 PM");
    EXPECT_EQ(r.t_p_d, 321);
    EXPECT_EQ(r.e_s_d, 5000);
    EXPECT_EQ(r.le_s_d, 77);
    EXPECT_EQ(r.ca_s_d, 12345);
    EXPECT_EQ(r.save_version, CURRENT_SAVE_VERSION);
    // The time comes from the profile and not from a clock, which is why the export at the end can
    // be compared byte for byte.
    EXPECT_EQ(r.save_utc_ticks, 638448876000000000);
    EXPECT_EQ(r.sig_v, SAVE_SIGNATURE_VERSION);
    ASSERT_TRUE(r.sig.has_value());
    EXPECT_EQ(*r.sig, ComputeHash(SaveSignatureTextV1(r, testSecret())));
    EXPECT_TRUE(IsSaveSignatureValidVersioned(r, testSecret()));
    EXPECT_EQ(ExportCurrentSaveBytes(p, testSecret()), SerializeSaveDataToBytes(r));
}

TEST(SaveValidation, StatusesAndReasons) {
    ProfileData p = sampleProfile();
    const SaveData good = BuildSaveData(p, testSecret());

    Validated v = validate(good);
    EXPECT_EQ(v.status, SaveValidationStatus::Valid);
    EXPECT_EQ(v.reason, "Signed save valid.");
    EXPECT_EQ(v.record, good);

    SaveData upper = good;
    // The stored signature is compared without regard to case.
    for (char& c : *upper.sig) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(validate(upper).status, SaveValidationStatus::Valid);

    SaveData retimed = good;
    retimed.save_utc_ticks = 1;
    // A positive signature version other than the current one is still checked in the same way and
    // accepted.
    retimed.sig_v = 7;
    EXPECT_EQ(validate(retimed).status, SaveValidationStatus::Valid);

    // A version of 0 or below skips the signature check, even though a signature is present. The
    // values are still repaired, but the status stays LegacyUnsigned and does not turn into a
    // sanity repair.
    for (std::int32_t sigV : {0, -1}) {
        SaveData legacy = good;
        legacy.sig_v = sigV;
        legacy.ca_s_d = -5;
        v = validate(legacy);
        EXPECT_EQ(v.status, SaveValidationStatus::LegacyUnsigned);
        EXPECT_EQ(v.reason, "Legacy unsigned save accepted and repaired if needed.");
        EXPECT_EQ(v.record.ca_s_d, 0);
    }
    SaveData emptySig = good;
    emptySig.sig = "";
    EXPECT_EQ(validate(emptySig).status, SaveValidationStatus::LegacyUnsigned);

    SaveData rich = good;
    rich.ca_s_d = 150'000'000;
    rich.le_s_d = 150'000'000;
    // Signed again after the edit, so the amounts are the only thing wrong and the status comes
    // from the value limits. Cash is cut from 150,000,000 to 100,000,000, while letters have no
    // such limit and keep their amount.
    rich.sig = ComputeSaveSignatureV1(rich, testSecret());
    v = validate(rich);
    EXPECT_EQ(v.status, SaveValidationStatus::RepairedFromSanityIssues);
    EXPECT_EQ(v.reason, "Some invalid values were clamped.");
    EXPECT_EQ(v.record.ca_s_d, 100'000'000);
    EXPECT_EQ(v.record.le_s_d, 150'000'000);

    SaveData tampered = good;
    // Breaks the signature and the lower limit at once. The signature decides the status and the
    // reason: cash goes from 12345 to 0, experience is raised from -3 to 0, and letters stay at
    // 77.
    tampered.e_s_d = -3;
    v = validate(tampered);
    EXPECT_EQ(v.status, SaveValidationStatus::RepairedFromInvalidSignature);
    EXPECT_EQ(v.reason, "Invalid signature detected. Sensitive economy was repaired.");
    EXPECT_EQ(v.record.ca_s_d, 0);
    EXPECT_EQ(v.record.e_s_d, 0);
    EXPECT_EQ(v.record.le_s_d, 77);

    // Signed with another secret: accepted, cash reset.
    v = validate(good, SaveSecret("|another-secret-value!"));
    EXPECT_EQ(v.status, SaveValidationStatus::RepairedFromInvalidSignature);
    EXPECT_EQ(v.record.ca_s_d, 0);
    EXPECT_EQ(v.record.e_s_d, 5000);
}

// Cash, experience and pallets are held between 0 and 100,000,000, both ends included; letters
// have only the lower bound. The call returns true whether or not it changed something, so the
// reason text is the only sign of a change.
TEST(SaveValidation, SanityRepairClampsEachValue) {
    struct Case { std::int32_t cash, letters, experience, pallets; std::int32_t eCash, eLetters, eExperience, ePallets; bool changed; };
    const Case cases[] = {
        {1, 2, 3, 4, 1, 2, 3, 4, false},
        {100'000'000, INT32_MAX, 100'000'000, 100'000'000, 100'000'000, INT32_MAX, 100'000'000, 100'000'000, false},
        {-1, -1, -1, -1, 0, 0, 0, 0, true},
        {100'000'001, 0, 0, 0, 100'000'000, 0, 0, 0, true},
        {0, 0, INT32_MAX, 0, 0, 0, 100'000'000, 0, true},
        {0, 0, 0, 200'000'000, 0, 0, 0, 100'000'000, true},
        {0, INT32_MIN, 0, 0, 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SaveData r;
        r.ca_s_d = c.cash;
        r.le_s_d = c.letters;
        r.e_s_d = c.experience;
        r.t_p_d = c.pallets;
        // Filled beforehand to show that the call clears an old reason when there is nothing to
        // repair.
        std::string reason = "stale";
        EXPECT_TRUE(TryRepairSanity(r, reason));
        EXPECT_EQ(r.ca_s_d, c.eCash);
        EXPECT_EQ(r.le_s_d, c.eLetters);
        EXPECT_EQ(r.e_s_d, c.eExperience);
        EXPECT_EQ(r.t_p_d, c.ePallets);
        EXPECT_EQ(reason, c.changed ? "Some invalid values were clamped." : "");
    }
}

TEST(SaveBytesChecks, TamperedAndLegacyFiles) {
    const ProfileData p = sampleProfile();
    const SaveBytes bytes = signedBytes(p);
    ProfileData copy = p;
    // Built from the same profile and secret as the bytes, so its text lengths are right for
    // finding offsets in them.
    const SaveData r = BuildSaveData(copy, testSecret());

    // One digit of the cash changed: cash reset, the rest kept.
    SaveBytes tampered = bytes;
    put32(tampered, intOffset(tampered, r, "ca_s_d"), 12346);
    ProfileData imported;
    ASSERT_TRUE(ImportSaveBytes(tampered, imported, testSecret()));
    EXPECT_EQ(imported.playerCash, 0);
    EXPECT_EQ(imported.playerExperience, 5000);
    EXPECT_EQ(imported.playerLetters, 77);
    EXPECT_EQ(imported.levelsSaveDataTable, p.levelsSaveDataTable);
    std::string reason;
    // Valid here means that the bytes can be loaded, repairs included. A caller who needs to know
    // whether the signature matched has to look at the reason.
    EXPECT_TRUE(IsSaveBytesValid(tampered, reason, testSecret()));
    EXPECT_EQ(reason, "Invalid signature detected. Sensitive economy was repaired.");

    // sig_v 0 makes it a legacy save; the time is not covered by the signature.
    SaveBytes legacy = bytes;
    put32(legacy, intOffset(legacy, r, "sig_v"), 0);
    EXPECT_TRUE(IsSaveBytesValid(legacy, reason, testSecret()));
    EXPECT_EQ(reason, "Legacy unsigned save accepted and repaired if needed.");
    SaveBytes retimed = bytes;
    // Overwrites only the lower half of the 8-byte time, which is enough to change it.
    put32(retimed, intOffset(retimed, r, "save_utc_ticks"), 12);
    EXPECT_TRUE(IsSaveBytesValid(retimed, reason, testSecret()));
    EXPECT_EQ(reason, "Signed save valid.");

    // An older stream without version, time and signature.
    std::vector<test::MemberDecl> m = test::saveMemberDecls();
    // Leaves the 17 members up to ca_s_d. The values that follow are one text and 11 nulls,
    // pallets 10, a null a_s, experience 900, letters 4 and cash -20.
    m.resize(17);
    test::Nrbf old;
    old.header().library(2, "Old, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null").classWithTypes(1, "PlayerDataManager+SaveData", m, 2);
    old.str(3, "3,3");
    for (int i = 0; i < 11; ++i) old.null();
    old.i32(10).null().i32(900).i32(4).i32(-20).end();
    // Started at -1 so that the zeros expected for the absent version and time must have been
    // written by the call.
    std::int32_t version = -1, experience = -1, pallets = -1;
    std::int64_t ticks = -1;
    ASSERT_TRUE(TryReadSaveComparisonData(old.bytes(), version, ticks, experience, pallets, testSecret()));
    EXPECT_EQ(version, 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(experience, 900);
    EXPECT_EQ(pallets, 10);
    EXPECT_TRUE(IsSaveBytesValid(old.bytes(), reason, testSecret()));
    EXPECT_EQ(reason, "Legacy unsigned save accepted and repaired if needed.");
    // Starts from a filled profile to separate two cases: a null text leaves its table alone,
    // while "3,3" replaces the whole table, so entry 2 falls from 2 to 0.
    ProfileData fromOld = p;
    ASSERT_TRUE(ImportSaveBytes(old.bytes(), fromOld, testSecret()));
    EXPECT_EQ(fromOld.playerCash, 0);
    EXPECT_EQ(fromOld._currentSaveUtcTicks, 0);
    EXPECT_EQ(fromOld.playerSettingsDataTable, p.playerSettingsDataTable) << "a null text keeps the table";
    EXPECT_EQ(fromOld.levelsSaveDataTable[1], 3);
    EXPECT_EQ(fromOld.levelsSaveDataTable[2], 0);
}

TEST(SaveBytesChecks, FailuresGiveFalseZerosAndReasons) {
    const std::vector<std::uint8_t> empty;
    std::vector<std::uint8_t> random(300);
    // Not random but the same on each run; the first byte is 7, while a stream of this format
    // starts with a 0 byte.
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<std::uint8_t>(i * 151 + 7);
    SaveBytes truncated = signedBytes(sampleProfile());
    truncated.resize(truncated.size() / 2);

    std::string reason;
    EXPECT_FALSE(IsSaveBytesValid(empty, reason, testSecret()));
    EXPECT_EQ(reason, "Save bytes are null or empty.");
    for (const auto& bad : {random, truncated}) {
        EXPECT_FALSE(IsSaveBytesValid(bad, reason, testSecret()));
        // Finding the prefix at position 0 means the reason starts with it; the rest depends on
        // where reading failed.
        EXPECT_EQ(reason.rfind("Exception during save validation: Save stream ", 0), 0u) << reason;

        // The non-zero start values prove that a failed read resets its outputs and does not just
        // leave them.
        std::int32_t version = 5, experience = 5, pallets = 5;
        std::int64_t ticks = 5;
        EXPECT_FALSE(TryReadSaveComparisonData(bad, version, ticks, experience, pallets, testSecret()));
        // The bitwise or of the three is 0 only if each one is 0.
        EXPECT_EQ(version | experience | pallets, 0);
        EXPECT_EQ(ticks, 0);
        version = 5;
        ticks = 5;
        EXPECT_FALSE(TryReadSaveMetadata(bad, version, ticks));
        EXPECT_EQ(version, 0);
        EXPECT_EQ(ticks, 0);
        EXPECT_THROW(DeserializeSaveDataFromBytes(bad), SaveFormatError);
    }
    std::int32_t version = 5;
    std::int64_t ticks = 5;
    EXPECT_FALSE(TryReadSaveMetadata(empty, version, ticks));
    EXPECT_EQ(version, 0);
}

// The values are out of range but were signed that way, so the signature matches and only the
// limits act. Comparison data passes through the repair: 250,000,000 becomes 100,000,000 and -4
// becomes 0.
TEST(SaveBytesChecks, ComparisonDataIsRepairedMetadataIsNot) {
    ProfileData p = sampleProfile();
    p.playerExperience = 250'000'000;
    p._totalPalletsDelivered = -4;
    const SaveBytes bytes = signedBytes(p);

    std::int32_t version = 0, experience = 0, pallets = 0;
    std::int64_t ticks = 0;
    ASSERT_TRUE(TryReadSaveComparisonData(bytes, version, ticks, experience, pallets, testSecret()));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(ticks, 638448876000000000);
    EXPECT_EQ(experience, 100'000'000);
    EXPECT_EQ(pallets, 0);

    // Metadata does not look at the signature: another secret changes nothing.
    ASSERT_TRUE(TryReadSaveMetadata(bytes, version, ticks));
    EXPECT_EQ(version, 1);
    EXPECT_EQ(ticks, 638448876000000000);
}

TEST(SaveApply, CopiesTextsInOrderAndRaisesNegatives) {
    ProfileData p = sampleProfile();
    const IntTable settingsBefore = p.playerSettingsDataTable;
    SaveData r;
    // A part that is not a number counts as 0. The sample profile had 2 and 3 in entries 2 and 3,
    // so the zeros checked below come from this text.
    r.l_s_d = "4,4,x";
    r.a_s = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1";
    // An empty text is not the same as a null one: it sets the whole table to 0, where null would
    // keep it.
    r.p_c_d = "";
    // For the box time null is a value and is copied, unlike for the table texts.
    r.b_c_t = std::nullopt;
    r.t_p_d = -1;
    r.e_s_d = 10;
    r.le_s_d = -20;
    r.ca_s_d = -30;
    r.save_utc_ticks = 42;
    ApplySaveData(r, p);
    EXPECT_EQ(p.levelsSaveDataTable[0], 4);
    EXPECT_EQ(p.levelsSaveDataTable[2], 0);
    EXPECT_EQ(p.levelsSaveDataTable[3], 0) << "entries beyond the text become 0";
    EXPECT_EQ(p.achievementsSaveDataTable, IntTable(50, 1)) << "extra parts are ignored";
    EXPECT_EQ(p.playerCurrentCustomizationDataTable, IntTable(15, 0));
    EXPECT_EQ(p.playerSettingsDataTable, settingsBefore) << "null text keeps the table";
    EXPECT_EQ(p.challenges_1_SaveDataTable, sampleProfile().challenges_1_SaveDataTable);
    EXPECT_FALSE(p._collectBoxTime.has_value());
    EXPECT_EQ(p._totalPalletsDelivered, 0);
    EXPECT_EQ(p.playerExperience, 10);
    EXPECT_EQ(p.playerLetters, 0);
    EXPECT_EQ(p.playerCash, 0);
    EXPECT_EQ(p._currentSaveUtcTicks, 42);
}

// An import has to read and check the stream completely before it touches the profile. The failing
// streams break at the start, at the last byte, and at a reference that can be found missing only
// after the other members were read.
TEST(SaveImport, ReplacesTheProfileOrLeavesItWhole) {
    const ProfileData source = sampleProfile();
    const SaveBytes bytes = signedBytes(source);

    ProfileData target;
    target.playerCash = 1;
    ASSERT_TRUE(ImportSaveBytes(bytes, target, testSecret()));
    expectSameProfile(target, source);

    // A stream that reads only up to a late failure leaves nothing behind.
    test::Nrbf late;
    late.header().library(2, "L").classWithTypes(1, "PlayerDataManager+SaveData", test::saveMemberDecls(), 2);
    // If the import applied values while reading, these fours would show up in the levels table of
    // the profile.
    late.str(3, "4,4,4").null().null().null().null().null().null().null().null().null().null().null();
    late.i32(1).null().i32(9).i32(9).i32(9).i32(1).i64(5).i32(1).ref(77).end();  // sig refers to nothing
    for (const std::vector<std::uint8_t>& bad :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), late.bytes()}) {
        ProfileData before = sampleProfile();
        // Differs from the 12345 in the shortened stream, so a partial import of that stream would
        // be visible in the cash.
        before.playerCash = 999;
        const ProfileData snapshot = before;
        EXPECT_FALSE(ImportSaveBytes(bad, before, testSecret()));
        expectSameProfile(before, snapshot);
    }
}
