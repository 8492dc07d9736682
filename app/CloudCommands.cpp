// trovanix cloud status|sync|upload|download: the cloud manager's operations from a terminal, so a
// player's devices (data folders sharing one --cloud-dir) can be inspected and reconciled.

#include <iomanip>
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "cloud/CloudSaveManager.h"
#include "cloud/GooglePlayCloudSaveProvider.h"
#include "platform/services/GameServices.h"
#include "platform/services/SavedGames.h"
#include "profile/PlayerDataManager.h"

namespace trovanix::app {

namespace {

// Game time the commands let the engine run for the manager's callbacks.
constexpr double kMaxSecondsPerOperation = 30.0;
// Step given to AdvanceUntil together with the limit above: 30 s in steps of 1/60 s is about 1800
// frames before an operation is given up.
constexpr double kFrameStep = 1.0 / 60.0;

const char* kFaultHelp =
    "Make the local game services fail, KEY=VALUE (repeatable): activate=throw; signin=throw|Canceled|"
    "NetworkError|InternalError; open=nometadata|<status>; read=<status>; commit=<status>; slots=throw. "
    "Statuses: NetworkError, Timeout, InternalError, QuotaExceeded, InvalidSlotName";

// Splits at the first '=', so "open=Timeout" gives key "open" and value "Timeout" and sets
// slots.faults.open. The faults are fields of this engine's own services, so they last no longer
// than the run. A repeated status key replaces the earlier status, while open=nometadata sets a
// separate flag and leaves a status given for open in place.
void applyFault(Engine& engine, const std::string& fault) {
    const auto eq = fault.find('=');
    if (eq == std::string::npos) throw UsageError("--fault: '" + fault + "' is not KEY=VALUE");
    const std::string key = fault.substr(0, eq), value = fault.substr(eq + 1);
    GameServices& services = GameServices::For(engine);
    SavedGames& slots = SavedGames::For(engine);
    const std::string thrown = "local game services set to fail (" + fault + ")";
    // Shared by open, read and commit. It writes straight into the fault field passed in, and a
    // word that is no status becomes a usage error naming the key.
    auto requestStatus = [&](SavedGameRequestStatus& out) {
        if (!parseSavedGameRequestStatus(value, out)) throw UsageError("--fault " + key + ": unknown status '" + value + "'");
    };
    // activate and slots take no status, only "throw". Any other value for them falls through to
    // the last branch, so "activate=Timeout" is reported as an unknown fault, not as an unknown
    // status.
    if (key == "activate" && value == "throw") {
        services.faults.activateThrows = thrown;
    } else if (key == "signin") {
        if (value == "throw") services.faults.signInThrows = thrown;
        else if (!parseSignInStatus(value, services.faults.signInStatus))
            throw UsageError("--fault signin: unknown status '" + value + "'");
    } else if (key == "open") {
        if (value == "nometadata") slots.faults.openWithoutMetadata = true;
        else requestStatus(slots.faults.open);
    } else if (key == "read") {
        requestStatus(slots.faults.read);
    } else if (key == "commit") {
        requestStatus(slots.faults.commit);
    } else if (key == "slots" && value == "throw") {
        slots.faults.callsThrow = thrown;
    } else {
        throw UsageError("--fault: unknown fault '" + fault + "'");
    }
}

// One command's run: an engine on the data folder with its profile loaded and the cloud manager.
// The engine is not quit at the end: quitting saves the profile, and a command changes the save
// file only through its operation (an import saves it), so `status` and refused syncs leave it be.
struct CloudSession {
    // The session owns only the engine. The two pointers below are looked up from it, are not
    // freed here and must not be used after it is gone.
    std::unique_ptr<Engine> engine;
    PlayerDataManager* profile = nullptr;
    CloudSaveManager* cloud = nullptr;

    // The faults are set before the profile and the cloud manager are looked up, so they are in
    // place by the time either uses the services. With the default access the engine also takes
    // the data folder's writer's lock, which can wait up to --lock-wait.
    CloudSession(const AppContext& context, const std::vector<std::string>& faults,
                 AppContext::Access access = AppContext::Access::Write)
        : engine(context.makeEngine(access)) {
        for (const auto& f : faults) applyFault(*engine, f);
        profile = PlayerDataManager::Instance(*engine);
        cloud = CloudSaveManager::Instance(*engine);
        if (!profile || !cloud) throw std::runtime_error("the profile or the cloud manager could not be created");
    }
    // Frames until `done` holds; the operation's callbacks run in them.
    void waitFor(const bool& done) {
        // `done` must be the very flag the operation's callback sets. It is taken and captured by
        // reference, because a copy would stay false and the wait would run to its limit and
        // throw.
        if (!engine->AdvanceUntil([&] { return done; }, kMaxSecondsPerOperation, kFrameStep))
            throw std::runtime_error("the cloud operation did not complete");
    }
    void printAvailability() const { std::cout << "Availability=" << toString(cloud->AvailabilityState()) << '\n'; }
    // The exit status: 1 when the operation failed or a save of the profile on the way did.
    int finish(bool success) const {
        // Checked before `success`: a download whose import worked but whose profile could not be
        // written still ends with 1, and the reason goes to standard error.
        if (const auto unsaved = unsavedProgress(*engine)) {
            std::cerr << "trovanix: " << *unsaved << '\n';
            return 1;
        }
        return success ? 0 : 1;
    }
};

void printError(const std::string& error) { std::cout << "Error: " << error << '\n'; }

// Signs in; on failure prints the result and returns false.
bool signIn(CloudSession& s) {
    // The callback writes into these locals, which is sound because waitFor keeps this function on
    // the stack until `done` is set.
    bool done = false, ok = false;
    std::string message;
    s.cloud->InitializeAndAuthenticate([&](bool success, const std::string& m) {
        ok = success;
        message = m;
        done = true;
    });
    s.waitFor(done);
    if (!ok) {
        // Uses the same CloudSyncResult text that sync and the transfers print, so a script reads
        // a failed sign-in in the same form as any other result.
        std::cout << CloudSyncResult{false, CloudSyncAction::Failed, "Sign-in failed: " + message}.ToString() << '\n';
        s.printAvailability();
    }
    return ok;
}

// Describes a save in one line; null and empty bytes both read "none". The result of
// TryGetComparisonData is not looked at, so its numbers are printed only for a valid save;
// otherwise the zeros set here could pass for real progress.
std::string describeSave(CloudSaveManager& cloud, const Bytes* bytes) {
    if (!bytes || bytes->empty()) return "none";
    std::string reason;
    const bool valid = cloud.IsValidSaveBytes(*bytes, reason);
    std::int32_t version = 0, exp = 0, pallets = 0;
    std::int64_t ticks = 0;
    cloud.TryGetComparisonData(*bytes, version, ticks, exp, pallets);
    std::ostringstream out;
    out << "bytes=" << bytes->size() << ", valid=" << (valid ? "True" : "False") << " (" << reason << ")";
    if (valid) out << ", version=" << version << ", ticks=" << ticks << ", exp=" << exp << ", pallets=" << pallets;
    return out.str();
}

// Every number outside 1 to 8 gets the text of case 9. The 0 that asks for a comparison must
// therefore be resolved before the call, as runStatus does.
const char* caseText(int n) {
    switch (n) {
        case 1: return "Case 1 - cloud missing/empty";
        case 2: return "Case 2 - no local, cloud valid: import cloud";
        case 3: return "Case 3 - local valid, cloud invalid: upload local";
        case 4: return "Case 4 - local invalid, cloud valid: import cloud";
        case 5: return "Case 5 - both invalid: nothing";
        case 6: return "Case 6 - local wins: upload local";
        case 7: return "Case 7 - cloud wins: import cloud";
        case 8: return "Case 8 - identical: keep local";
        default: return "Case 9 - equal progress, bytes differ: upload local";
    }
}

// Works out what a sync would do without running one: it reads both saves, then puts them through
// the manager's own case functions. It returns 1 when sign-in or the cloud load fails and 0
// otherwise, even if a save is invalid.
int runStatus(const AppContext& context, const std::vector<std::string>& faults) {
    // Looks only: no writer's lock, and a read-only data folder will do.
    CloudSession s(context, faults, AppContext::Access::ReadOnly);
    std::cout << "Cloud folder: " << context.cloudDir().string() << '\n';
    // The result is kept rather than acted on at once, so the provider and local save lines are
    // still printed when sign-in fails.
    const bool signedIn = signIn(s);
    std::cout << "Provider=" << s.cloud->ProviderName() << ", Initialized=" << (s.cloud->IsInitialized() ? "True" : "False")
              << ", Authenticated=" << (s.cloud->IsAuthenticated() ? "True" : "False") << '\n';
    Bytes local;
    const bool hasLocal = s.cloud->TryGetLocalSaveBytes(local);
    std::cout << "Local: " << describeSave(*s.cloud, hasLocal ? &local : nullptr) << '\n';
    if (!signedIn) return 1;

    try {
        // Metadata is only extra information: a slot never written or an exception here gets its
        // own line, and the load below still runs and decides the exit status.
        if (auto meta = SavedGames::For(*s.engine).peekMetadata(std::string(GooglePlayCloudSaveProvider::SAVE_FILENAME)))
            std::cout << "Cloud slot: description=\"" << meta->description << "\", playedTime=" << std::fixed
                      << std::setprecision(3) << static_cast<double>(meta->playedTime.count()) / 1000.0
                      << "s, version=" << meta->version << '\n';
        else
            std::cout << "Cloud slot: never written\n";
    } catch (const std::exception& e) {
        std::cout << "Cloud slot: " << e.what() << '\n';
    }

    bool done = false, ok = false;
    Bytes cloudBytes;
    std::string error;
    s.cloud->LoadCloudBytes(
        [&](const Bytes& b) {
            cloudBytes = b;
            ok = done = true;
        },
        [&](const std::string& e) {
            error = e;
            done = true;
        });
    s.waitFor(done);
    if (!ok) {
        printError(error);
        s.printAvailability();
        return 1;
    }
    std::cout << "Cloud: " << describeSave(*s.cloud, &cloudBytes) << '\n';
    std::string localReason, cloudReason;
    // An absent save counts as invalid without being examined, so IsValidSaveBytes is called only
    // when there is something to check.
    const bool localValid = hasLocal && s.cloud->IsValidSaveBytes(local, localReason);
    const bool cloudValid = !cloudBytes.empty() && s.cloud->IsValidSaveBytes(cloudBytes, cloudReason);
    int n = CloudSaveManager::SyncCaseFor(hasLocal, localValid, !cloudBytes.empty(), cloudValid);
    std::string reason;
    // 0 is not a case: the saves have to be compared first. Byte equality is passed along with the
    // comparison because equal progress alone cannot tell case 8 (identical) from case 9 (bytes
    // differ).
    if (n == 0) {
        const std::int8_t comparison = s.cloud->CompareSaveMetadata(local, cloudBytes, reason);
        n = CloudSaveManager::ComparedSyncCase(comparison, CloudSaveManager::AreByteArraysEqual(&local, &cloudBytes));
    }
    std::cout << "Next sync: " << caseText(n);
    // Case 1 says only that the cloud is empty, so the local save decides the rest: with no valid
    // local save the line ends in ": nothing to do".
    if (n == 1) std::cout << (localValid ? ": upload local" : ": nothing to do");
    if (!reason.empty()) std::cout << " (" << reason << ")";
    std::cout << '\n';
    s.printAvailability();
    return 0;
}

int runSync(const AppContext& context, const std::vector<std::string>& faults) {
    CloudSession s(context, faults);
    bool done = false;
    CloudSyncResult result;
    // Sign-in is part of this one call, so signIn is not used. Only the result callback ends the
    // wait; the error callback just prints.
    s.cloud->InitializeAuthenticateAndSync(
        [&](const CloudSyncResult& r) {
            result = r;
            done = true;
        },
        printError);
    s.waitFor(done);
    std::cout << result.ToString() << '\n';
    s.printAvailability();
    // The game keeps its local save over a cloud it cannot read, but a damaged slot is no cloud out
    // of reach: the sync did not happen, and only an upload replaces the slot.
    const bool damaged = SavedGames::For(*s.engine).lastProblem().damaged;
    if (damaged) std::cout << "The cloud slot is damaged: 'cloud upload' moves it aside and replaces it\n";
    // A sync reported as successful over a damaged slot still exits with 1.
    return s.finish(result.Success && !damaged);
}

// Signs in, then runs a transfer that reports success or an error.
int runTransfer(const AppContext& context, const std::vector<std::string>& faults, CloudSyncAction action,
                const std::string& successMessage,
                const std::function<void(CloudSaveManager&, CloudSaveManager::SuccessCallback, CloudSaveManager::ErrorCallback)>& start) {
    CloudSession s(context, faults);
    if (!signIn(s)) return 1;
    bool done = false;
    // Starts out as the success result, which the success callback leaves alone; the error
    // callback replaces it whole. `start` must lead to one of the two callbacks, or waitFor
    // throws.
    CloudSyncResult result{true, action, successMessage};
    start(
        *s.cloud, [&] { done = true; },
        [&](const std::string& e) {
            result = {false, CloudSyncAction::Failed, e};
            done = true;
        });
    s.waitFor(done);
    std::cout << result.ToString() << '\n';
    s.printAvailability();
    return s.finish(result.Success);
}

}  // namespace

void addCloudCommands(CLI::App& program, AppContext& context, int& status) {
    CLI::App* cloud = program.add_subcommand(
        "cloud", "Cloud save: sign in to the game services and compare, sync, upload or download the save slot");
    // Exactly one operation must be named; a bare `trovanix cloud` is a parse error.
    cloud->require_subcommand(1);
    // Options unknown here are passed up to the program. Each subcommand below does the same
    // towards `cloud`, so `trovanix cloud status --data-dir DIR` works only with both settings.
    cloud->fallthrough();
    // Shared ownership, because the parser fills the list and the callbacks read it after this
    // function has returned. The callbacks' copies of the pointer keep it alive.
    auto faults = std::make_shared<std::vector<std::string>>();
    auto add = [&](const char* name, const char* help, std::function<int()> body) {
        CLI::App* sub = cloud->add_subcommand(name, help);
        sub->fallthrough();
        // Each --fault takes a single value; several are given by repeating the option. Without
        // this limit a list option would also take the plain arguments after it.
        sub->add_option("--fault", *faults, kFaultHelp)->allow_extra_args(false);
        sub->callback([&status, body = std::move(body)] { status = guarded(body); });
    };
    add("status", "Sign in and show the local and cloud saves and which case the next sync takes",
        [&context, faults] { return runStatus(context, *faults); });
    add("sync", "Sign in and reconcile the profile with the cloud slot (progress decides)",
        [&context, faults] { return runSync(context, *faults); });
    add("upload", "Sign in and upload the profile to the cloud slot, whatever the cloud holds (a damaged slot "
                  "is moved aside to main_save.slot.damaged_<ticks> and replaced)",
        [&context, faults] {
            return runTransfer(context, *faults, CloudSyncAction::UploadedLocalToCloud, "Uploaded local save to cloud.",
                               [](CloudSaveManager& m, auto ok, auto err) {
                                   // Uploads never overwrite a damaged slot on their own; this one is asked for.
                                   Engine& engine = m.engine();
                                   try {
                                       // Runs after sign-in and before the upload, so a slot that
                                       // cannot be moved aside stops the command with nothing
                                       // sent. An empty result means nothing was moved, and the
                                       // upload simply goes on.
                                       if (auto aside = SavedGames::For(engine).SetAsideDamagedSlot(
                                               GooglePlayCloudSaveProvider::SAVE_FILENAME, engine.clock().utcNowTicks()))
                                           std::cout << "Cloud slot was damaged; moved aside to " << aside->string() << '\n';
                                   } catch (const SlotFileError& e) {
                                       // Reporting through `err` also sets `done`; returning
                                       // without it would leave runTransfer waiting until its time
                                       // limit.
                                       err(e.what());
                                       return;
                                   }
                                   m.SaveCurrentLocalToCloud(ok, err);
                               });
        });
    add("download", "Sign in and replace the profile by the cloud save, whatever its progress",
        [&context, faults] {
            // The import saves the profile, so finish can still turn a successful download into
            // status 1 when that save fails.
            return runTransfer(context, *faults, CloudSyncAction::DownloadedCloudToLocal, "Imported cloud save into local.",
                               [](CloudSaveManager& m, auto ok, auto err) { m.LoadCloudIntoLocal(ok, err); });
        });
}

}  // namespace trovanix::app
