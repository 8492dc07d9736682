/*
 * Runs save show, save check and profile on save files built from a sample profile: signed,
 * altered after signing, marked unsigned, cut short, empty or absent. The helpers make the altered
 * bytes, the tests write them into temporary folders, and a snapshot taken before the commands is
 * compared with one taken after to show that no file changed. The first snapshot must come after
 * the test's own writes, or those would count as changes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>

#include "profile/lifecycle_support.h"
#include "support/RunProgram.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Every file under `dir` with its bytes, to show that a command changed nothing.
std::map<std::string, SaveBytes> snapshot(const fs::path& dir) {
    // Keyed by full path, so an added, removed or altered file makes two snapshots differ. Folders
    // are not recorded, so a new empty folder goes unseen.
    std::map<std::string, SaveBytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().string()] = readFile(entry.path());
    return files;
}

// Cash is changed after BuildSaveData has signed the record, so the signature no longer fits.
// Setting it in the profile first would give a validly signed save.
SaveBytes tamperedCashBytes() {
    ProfileData p = sampleProfile();
    SaveData record = BuildSaveData(p, gameSecret());
    record.ca_s_d = 999'999;
    return SerializeSaveDataToBytes(record);
}

// Setting sig_v to 0 is enough for the record to be read as LegacyUnsigned; the sig field is left
// as built.
SaveBytes unsignedBytes() {
    ProfileData p = sampleProfile();
    SaveData record = BuildSaveData(p, gameSecret());
    record.sig_v = 0;
    return SerializeSaveDataToBytes(record);
}

}  // namespace

TEST(SaveCommands, ShowPrintsTheRecordAsOneJsonObject) {
    TempDir dir;
    const fs::path file = dir.path() / "tampered.dat";
    writeFile(file, tamperedCashBytes());
    const auto before = snapshot(dir.path());

    const auto repaired = runProgram({"save", "show", file.string(), "--log-level", "error", "--data-dir",
                                      (dir.path() / "data").string()});
    ASSERT_EQ(repaired.status, 0) << repaired.err;
    // ordered_json keeps the keys as printed, while plain json would sort them and hide a change
    // of order.
    const auto j = nlohmann::ordered_json::parse(repaired.out);
    std::vector<std::string> keys;
    for (const auto& item : j.items()) keys.push_back(item.key());
    const std::vector<std::string> expected{"l_s_d", "l_l_p_s_d", "c_1_s_d", "c_2_s_d", "c_3_s_d", "c_4_s_d",
                                            "c_5_s_d", "c_6_s_d", "p_u_d", "p_c_d", "p_s_d", "b_c_t",
                                            "t_p_d", "a_s", "e_s_d", "le_s_d", "ca_s_d", "save_version",
                                            "save_utc_ticks", "sig_v", "sig", "status", "reason"};
    EXPECT_EQ(keys, expected);
    EXPECT_TRUE(j["c_5_s_d"].is_null());
    EXPECT_EQ(j["b_c_t"], "3/1/2024 12:15:00 PM");
    // Repair sets the cash to zero but leaves experience at its stored 7890.
    EXPECT_EQ(j["ca_s_d"], 0) << "shown after repair";
    EXPECT_EQ(j["e_s_d"], 7890);
    EXPECT_EQ(j["save_utc_ticks"], 638'448'876'000'000'000);
    EXPECT_EQ(j["status"], "RepairedFromInvalidSignature");
    EXPECT_EQ(j["reason"], "Invalid signature detected. Sensitive economy was repaired.");

    // With --no-validate the stored 999999 is printed instead of the repaired 0, yet status still
    // reports the bad signature.
    const auto asRead = runProgram({"--log-level", "error", "save", "show", "--no-validate", file.string()});
    ASSERT_EQ(asRead.status, 0) << asRead.err;
    const auto raw = nlohmann::json::parse(asRead.out);
    EXPECT_EQ(raw["ca_s_d"], 999'999);
    EXPECT_EQ(raw["status"], "RepairedFromInvalidSignature");
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(SaveCommands, CheckGivesOneLineAndTellsReadableFromUnreadable) {
    TempDir dir;
    const SaveBytes good = signedBytes(sampleProfile());
    struct Case {
        const char* name;
        SaveBytes bytes;
        int status;
        const char* out;  // exact standard output
        const char* err;  // part of standard error
    };
    // A file that can be read gives 0, even when it needed repair; one that cannot gives 1. The
    // truncated case keeps the first 700 bytes, so the good save must be longer than that.
    const Case cases[] = {
        {"valid.dat", good, 0, "Valid | Signed save valid.\n", ""},
        {"tampered.dat", tamperedCashBytes(), 0,
         "RepairedFromInvalidSignature | Invalid signature detected. Sensitive economy was repaired.\n", ""},
        {"unsigned.dat", unsignedBytes(), 0, "LegacyUnsigned | Legacy unsigned save accepted and repaired if needed.\n", ""},
        {"truncated.dat", SaveBytes(good.begin(), good.begin() + 700), 1, "", "truncated.dat: "},
        {"empty.dat", {}, 1, "", "empty.dat: Save bytes are null or empty."},
    };
    for (const Case& c : cases) writeFile(dir.path() / c.name, c.bytes);
    const auto before = snapshot(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = runProgram({"save", "check", (dir.path() / c.name).string()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        if (c.status != 0) {
            EXPECT_EQ(r.err.rfind("trovanix: ", 0), 0u) << r.err;
        }
    }
    const auto missing = runProgram({"save", "check", (dir.path() / "missing.dat").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("missing.dat"), std::string::npos) << missing.err;
    // A bad option gives 2, apart from the 1 for a bad file, even though valid.dat is readable.
    const auto badLevel = runProgram({"save", "check", (dir.path() / "valid.dat").string(), "--log-level", "loud"});
    EXPECT_EQ(badLevel.status, 2);
    EXPECT_NE(badLevel.err.find("--log-level"), std::string::npos);
    EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(SaveCommands, ProfileShowsTheFilesAndASummaryAndWritesNothing) {
    struct Case {
        const char* name;
        SaveBytes bytes;  // empty: no save file
        std::vector<std::string> lines;
    };
    // The sample profile counts one completed level, as the tampered case shows. Entries 5, 102
    // and 175 add three and 101 adds none, which makes 4: a 1 counts as completed for entry 175
    // but not for training level 101.
    ProfileData p = sampleProfile();
    p.levelsSaveDataTable[5] = 4;
    p.levelsSaveDataTable[101] = 1;  // a training level that is open only
    p.levelsSaveDataTable[102] = 2;  // a completed training level
    p.levelsSaveDataTable[175] = 1;
    const Case cases[] = {
        {"valid", signedBytes(p),
         {"Status: Valid | Signed save valid.", "Cash: 1234", "Letters: 56", "Experience: 7890",
          "Pallets delivered: 42", "Levels completed: 4"}},
        {"tampered", tamperedCashBytes(),
         {"Status: RepairedFromInvalidSignature | Invalid signature detected. Sensitive economy was repaired.",
          "Cash: 0", "Experience: 7890", "Levels completed: 1"}},
        {"none", {}, {"Loaded from: no save file (a new profile)", "Cash: 0", "Levels completed: 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFolder folder;
        if (!c.bytes.empty()) writeFile(folder.preferred, c.bytes);
        const auto before = snapshot(folder.root.path());
        const auto r = runProgram({"profile", "--data-dir", folder.data.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Data folder: " + folder.data.string() + "\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Save file: " + folder.preferred.string()), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Legacy save file: " + folder.legacy.string() + " (missing)"), std::string::npos) << r.out;
        if (!c.bytes.empty()) {
            EXPECT_NE(r.out.find("Loaded from: " + folder.preferred.string() + "\n"), std::string::npos) << r.out;
        }
        // The added newline pins the end of the value: "Letters: 56" would otherwise also match
        // "Letters: 567".
        for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;
        // What the game's load would write is listed, not written: a re-save only after a repair.
        const std::size_t leftOut = r.out.find("Left unwritten (the game would write these at this load):");
        // This must be an ASSERT, since substr with npos would throw.
        ASSERT_NE(leftOut, std::string::npos) << r.out;
        const std::string listed = r.out.substr(leftOut);
        EXPECT_NE(listed.find((folder.data / "prefs.json").string()), std::string::npos) << listed;
        // The path is sought in the list alone, because r.out also names it on the "Save file"
        // line. Both sides are truth values: the valid save must not be listed, while the tampered
        // and the missing one must.
        EXPECT_EQ(listed.find(folder.preferred.string() + " ") != std::string::npos, std::string(c.name) != "valid")
            << listed;
        EXPECT_EQ(snapshot(folder.root.path()), before);
    }
}

TEST(SaveCommands, EveryCommandHasHelp) {
    const std::vector<std::vector<std::string>> commands{
        {"save"}, {"save", "show"}, {"save", "check"}, {"profile"}};
    // args is a copy, so --help can be added once the usage text is built; save and show give
    // "Usage: trovanix save show".
    for (auto args : commands) {
        std::string usage = "Usage: trovanix";
        for (const auto& a : args) usage += " " + a;
        args.push_back("--help");
        const auto r = runProgram(args);
        EXPECT_EQ(r.status, 0) << usage;
        EXPECT_NE(r.out.find(usage), std::string::npos) << r.out;
    }
    const auto top = runProgram({"--help"});
    for (const char* name : {"save", "profile"}) EXPECT_NE(top.out.find(name), std::string::npos);
}
