// `trovanix save show|check FILE` and `trovanix profile`: look at save files and the profile the
// game would load, without changing any file.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "Commands.h"
#include "core/LevelIds.h"
#include "platform/scene/ContentDir.h"
#include "platform/services/GameServices.h"
#include "profile/PlayerDataManager.h"
#include "profile/save/SaveRecord.h"

namespace trovanix::app {

namespace fs = std::filesystem;

namespace {

// The game's content folder, the program's engine's.
fs::path contentDir() { return DefaultContentDir(); }

// The parsed level itself is dropped, as only its validity matters here. runShow and runCheck call
// this before they read the file, so a bad option is reported ahead of a bad save.
void checkLogLevel(const AppContext& context) {
    LogLevel level{};
    if (!parseLogLevel(context.options.logLevel, level))
        throw UsageError("--log-level: '" + context.options.logLevel + "' is not one of info, warning, error");
}

// One save in two states: `asRead` holds the members as they were deserialized, `repaired` the
// same record after validation has worked on it. `status` and `reason` come from that one
// validation, whichever copy is shown.
struct ReadSave {
    SaveData asRead;
    SaveData repaired;
    SaveValidationStatus status{};
    std::string reason;
};

// Reads and validates FILE; throws with the file's name and the reason when it cannot be read as
// a save record.
ReadSave readSave(const std::string& file) {
    Bytes bytes;
    try {
        bytes = LocalFileSystem().readAllBytes(file, kMaxSaveStreamSize);
    } catch (const FileError& e) {
        // The rethrow carries the FileError's own message, while the later throws put the file's
        // name in front themselves.
        throw std::runtime_error(e.what());
    }
    // An empty file gets its own reason here, before the secret is loaded or any parsing is tried.
    if (bytes.empty()) throw std::runtime_error(file + ": " + std::string(kReasonNoBytes));
    const SaveSecret secret = LoadSaveSecret(contentDir());
    ReadSave out;
    std::string error;
    if (!TryDeserializeSaveData(bytes, out.asRead, error)) throw std::runtime_error(file + ": " + error);
    // Validation works in place, so it gets a copy. Without it `asRead` would hold repaired
    // members and --no-validate would have nothing different to show.
    out.repaired = out.asRead;
    // A poor validation result is returned, not thrown. Only a file that cannot be read or
    // deserialized ends in an exception.
    out.status = ValidateAndRepairLoadedSaveData(out.repaired, out.reason, secret);
    return out;
}

// The keys come out in the order they are assigned here, as ordered_json keeps insertion order. A
// text member that is absent becomes null, which keeps it apart from one that is present but empty
// ("").
nlohmann::ordered_json toJson(const SaveData& r) {
    nlohmann::ordered_json j;
    auto text = [&](const char* name, const SaveText& value) {
        j[name] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
    };
    text("l_s_d", r.l_s_d);
    text("l_l_p_s_d", r.l_l_p_s_d);
    text("c_1_s_d", r.c_1_s_d);
    text("c_2_s_d", r.c_2_s_d);
    text("c_3_s_d", r.c_3_s_d);
    text("c_4_s_d", r.c_4_s_d);
    text("c_5_s_d", r.c_5_s_d);
    text("c_6_s_d", r.c_6_s_d);
    text("p_u_d", r.p_u_d);
    text("p_c_d", r.p_c_d);
    text("p_s_d", r.p_s_d);
    text("b_c_t", r.b_c_t);
    j["t_p_d"] = r.t_p_d;
    text("a_s", r.a_s);
    j["e_s_d"] = r.e_s_d;
    j["le_s_d"] = r.le_s_d;
    j["ca_s_d"] = r.ca_s_d;
    j["save_version"] = r.save_version;
    j["save_utc_ticks"] = r.save_utc_ticks;
    j["sig_v"] = r.sig_v;
    text("sig", r.sig);
    return j;
}

int runShow(const AppContext& context, const std::string& file, bool noValidate) {
    checkLogLevel(context);
    const ReadSave save = readSave(file);
    // The flag only picks which copy is printed. The status and reason added below are those of
    // the validation in both cases.
    nlohmann::ordered_json j = toJson(noValidate ? save.asRead : save.repaired);
    j["status"] = std::string(toString(save.status));
    j["reason"] = save.reason;
    // Text members can hold bytes that are not valid UTF-8, on which dump() throws by default. The
    // replace handler prints a substitution character instead, so a damaged save can still be
    // looked at.
    std::cout << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

// Returns 0 for whatever status validation gives, as long as the file deserializes. The failing
// exit status comes from readSave's exception, which passes through to `guarded`.
int runCheck(const AppContext& context, const std::string& file) {
    checkLogLevel(context);
    const ReadSave save = readSave(file);
    std::cout << toString(save.status) << " | " << save.reason << '\n';
    return 0;
}

// The error_code overload is used because the other one throws for an absent file, and a new
// profile has none of the files listed.
std::string describeFile(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return path.string() + (ec ? " (missing)" : " (" + std::to_string(size) + " bytes)");
}

// Career and special levels count from one star, training levels once completed (2, as 1 only
// opens them), rodeo and pallet pressure from one star.
int countCompletedLevels(const IntTable& levels) {
    int count = 0;
    for (std::size_t id = 0; id < levels.size(); ++id) {
        // A half-open range of 18 ids. A stored 1 counts for career level 5 but not for a training
        // level, which needs 2.
        const bool training = id >= static_cast<std::size_t>(kTrainingBase) && id < static_cast<std::size_t>(kTrainingBase) + 18;
        if (levels[id] >= (training ? 2 : 1)) ++count;
    }
    return count;
}

// The stars of a family of ten levels (ids first..first+9, scenes prefix + 1..10): the sum out of
// 30, then each level with stars ("pp_1 3").
std::string familyStars(const IntTable& levels, std::size_t first, const char* prefix) {
    int sum = 0;
    std::string each;
    // The second condition stops at the table's end, so a short table is never read past it: with
    // 203 entries and `first` 200, only ids 200 to 202 are read and the rest add nothing.
    for (std::size_t n = 0; n < 10 && first + n < levels.size(); ++n) {
        // Clamping keeps an odd stored value from pushing the sum outside 0 to 30.
        const int stars = std::clamp(static_cast<int>(levels[first + n]), 0, 3);
        sum += stars;
        // The first level with stars opens the bracket and the return closes it. Stars of 3, 0, 2
        // and then zeros give "5/30 (pp_1 3, pp_3 2)"; all zeros give plain "0/30".
        if (stars > 0) each += std::string(each.empty() ? " (" : ", ") + prefix + std::to_string(n + 1) + " " + std::to_string(stars);
    }
    return std::to_string(sum) + "/30" + (each.empty() ? "" : each + ")");
}

int runProfile(const AppContext& context) {
    auto engine = context.makeEngine(AppContext::Access::ReadOnly);
    // The cast to a reference throws std::bad_cast if the engine does not run on the read-only
    // file system. The reference is kept for the end, where it lists the writes that were held
    // back.
    const auto& readOnly = dynamic_cast<const ReadOnlyFileSystem&>(engine->files());
    PlayerDataManager& pdm = *PlayerDataManager::Instance(*engine);
    std::cout << "Data folder: " << context.dataDir().string() << '\n';
    std::cout << "Save file: " << describeFile(pdm.GetPreferredSaveFilePath()) << '\n';
    std::cout << "Backup: " << describeFile(pdm.GetPreferredSaveFilePath().string() + ".bak") << '\n';
    std::cout << "Legacy save file: " << describeFile(pdm.GetLegacySaveFilePath()) << '\n';
    if (const auto existing = pdm.GetExistingSaveFilePath()) {
        std::cout << "Loaded from: " << existing->string() << '\n';
        std::string status;
        // The file is read again here just for its validation status. A failure is caught and
        // printed as the status, so the rest of the summary still follows.
        try {
            const ReadSave save = readSave(existing->string());
            status = std::string(toString(save.status)) + " | " + save.reason;
        } catch (const std::exception& e) {
            status = std::string("unreadable: ") + e.what();
        }
        std::cout << "Status: " << status << '\n';
    } else {
        std::cout << "Loaded from: no save file (a new profile)\n";
    }
    // These figures come from the loaded profile, not from the record read for the status line
    // above.
    const ProfileData& p = pdm.profile;
    std::cout << "Cash: " << p.playerCash << '\n'
              << "Letters: " << p.playerLetters << '\n'
              << "Experience: " << p.playerExperience << '\n'
              << "Pallets delivered: " << p._totalPalletsDelivered << '\n'
              << "Levels completed: " << countCompletedLevels(p.levelsSaveDataTable) << '\n'
              << "Pallet pressure stars: " << familyStars(p.levelsSaveDataTable, 200, "pp_") << '\n'
              << "Rodeo stars: " << familyStars(p.levelsSaveDataTable, 172, "r_") << '\n'
              << "Pending rewards (the menu credits them): experience " << pdm.GetExperienceToBeAdded() << ", cash "
              << pdm.GetCashToBeAdded() << ", letters " << pdm.GetLettersToBeAdded() << '\n';
    // What the local game services keep for the account (a file beside the save).
    std::string recordsProblem;
    // A problem with the records is handed back as text, so it becomes a warning on standard error
    // and the summary goes on with the records returned.
    const GameServices::Records records =
        GameServices::ReadRecords(context.dataDir() / GameServices::kRecordsFileName, &recordsProblem);
    if (!recordsProblem.empty()) std::cerr << "[warning] Game services' records are unreadable (" << recordsProblem << ")\n";
    std::cout << "Achievements: " << records.achievements.size();
    // With no achievements the loop prints nothing, leaving just "0"; two give "2 (a, b)".
    for (std::size_t i = 0; i < records.achievements.size(); ++i)
        std::cout << (i ? ", " : " (") << records.achievements[i] << (i + 1 == records.achievements.size() ? ")" : "");
    std::cout << '\n';
    for (const auto& best : records.best) std::cout << "Leaderboard " << best.leaderboard << ": " << best.score << '\n';
    // The review prompt's markers live in the preference store, not in the save.
    const Preferences& prefs = engine->prefs();
    // An empty version stands for a prompt that was never shown; the time is looked up only when
    // there is a version.
    const std::string askedVersion = prefs.GetString(PlayerDataManager::KEY_LAST_REQUEST_VERSION);
    std::cout << "Review prompt: "
              << (askedVersion.empty() ? std::string("not asked yet")
                                       : "asked (version " + askedVersion + ", ticks " +
                                             prefs.GetString(PlayerDataManager::KEY_LAST_REQUEST_TIME, "0") + ")")
              << ", chose to rate: " << (prefs.GetInt(PlayerDataManager::KEY_LIKELY_REVIEWED) == 1 ? "yes" : "no")
              << ", level ends counted: " << prefs.GetInt(PlayerDataManager::KEY_LEVELS) << '\n';
    // Printed last, so that the list includes what was held back during the calls above.
    std::cout << "Left unwritten (the game would write these at this load):";
    for (const fs::path& path : readOnly.leftOut) std::cout << ' ' << path.string();
    std::cout << '\n';
    return 0;
}

}  // namespace

void addSaveCommands(CLI::App& program, AppContext& context, int& status) {
    struct Args {
        std::string file;
        bool noValidate = false;
    };
    // The callbacks run when the command line is parsed, after this function has returned. Each
    // holds a share of the arguments, while `context` and `status` are captured by reference and
    // must outlive the parse. `show` and `check` can share one `file` because exactly one of them
    // is required.
    auto args = std::make_shared<Args>();

    CLI::App* save = program.add_subcommand("save", "Look at a save file; the file is never changed");
    save->require_subcommand(1);

    CLI::App* show = save->add_subcommand(
        "show", "Print the save record as one JSON object (member names as keys) with its validation status and "
                "reason; the members are shown after validation and repair");
    show->add_option("FILE", args->file, "The save file")->required();
    show->add_flag("--no-validate", args->noValidate, "Show the members as read, before validation and repair");
    show->callback([&context, &status, args] {
        status = guarded([&] { return runShow(context, args->file, args->noValidate); });
    });

    CLI::App* check = save->add_subcommand(
        "check", "Print the validation status and reason of a save file; exit status 0 when the file is readable "
                 "as a save, 1 when it is not");
    check->add_option("FILE", args->file, "The save file")->required();
    check->callback([&context, &status, args] { status = guarded([&] { return runCheck(context, args->file); }); });

    CLI::App* profile = program.add_subcommand(
        "profile", "Show where the save files are and a summary of the profile the game would load from them; "
                   "no save file is changed");
    profile->callback([&context, &status] { status = guarded([&] { return runProfile(context); }); });
}

}  // namespace trovanix::app
