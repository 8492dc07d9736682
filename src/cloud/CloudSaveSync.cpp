// The synchronisation of the profile with the cloud slot: a freshly built record of the profile
// (local) against the slot's bytes (cloud). Progress decides between two valid saves: the save
// format version, then experience, then delivered pallets. Save times are logged, never compared.

#include <stdexcept>

#include "cloud/CloudSaveManager.h"
#include "cloud/CloudSaveText.h"
#include "core/TextFormat.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

// One run of SyncLocalAndCloud: its callbacks and the local bytes taken at its start. Exactly one
// result is reported per run, however its steps end.
struct CloudSaveManager::SyncRun {
    // Either callback may be empty; finish tests each before calling it.
    SyncCallback onComplete;
    ErrorCallback onError;
    // Stays unset when the profile's record could not be built, which decide treats as having no
    // local save. An array that was built but fails validation counts as present and invalid, and
    // leads to other cases.
    std::optional<Bytes> localBytes;
    // Set by finish before it calls out. It also tells onSyncCloudBytes whether a caught exception
    // came from the decision itself or from a callback that already had its result.
    bool reported = false;
};

namespace {
std::string num(std::int64_t v) { return std::to_string(v); }

// "({0} > {1})" texts: the winning side's value first.
std::string ahead(std::string_view pattern, std::int64_t winner, std::int64_t other) {
    // The caller puts the larger value first, whichever side it belongs to: with local 900 and
    // cloud 1200 experience, the call passes (1200, 900) and the text ends in "(1200 > 900)".
    return formatPlaceholders(pattern, {num(winner), num(other)});
}
}  // namespace

// The order of the tests matters, since each one relies on the earlier ones having failed. An
// absent cloud is settled first, so an invalid local save with an empty slot is case 1, not 5. No
// local save with an invalid cloud save passes the tests for 2, 3 and 4 and ends as case 5.
int CloudSaveManager::SyncCaseFor(bool hasLocal, bool localValid, bool hasCloud, bool cloudValid) {
    if (!hasCloud) return 1;
    if (cloudValid && !hasLocal) return 2;
    if (localValid && !cloudValid) return 3;
    if (hasLocal && !localValid && cloudValid) return 4;
    if (!localValid && !cloudValid) return 5;
    // Reached from decide only with both saves present and valid, which is what allows the caller
    // to dereference the local bytes afterwards.
    return 0;
}

// Byte equality counts only when the comparison is 0. A result of 1 gives case 6 and -1 gives case
// 7 even if the caller passes true for identical bytes.
int CloudSaveManager::ComparedSyncCase(std::int8_t comparison, bool bytesIdentical) {
    if (comparison > 0) return 6;
    if (comparison < 0) return 7;
    return bytesIdentical ? 8 : 9;
}

// The fields are compared in strict order, and the first difference decides. Local version 3 with
// 10 experience beats cloud version 2 with 900 experience, because experience is looked at only
// when the versions match.
std::int8_t CloudSaveManager::CompareSaveMetadata(const Bytes& localBytes, const Bytes& cloudBytes, std::string& reason) {
    std::int32_t lv = 0, le = 0, lp = 0, cv = 0, ce = 0, cp = 0;
    std::int64_t lt = 0, ct = 0;
    const bool localOk = TryGetComparisonData(localBytes, lv, lt, le, lp);
    const bool cloudOk = TryGetComparisonData(cloudBytes, cv, ct, ce, cp);
    // With neither side readable there is no winner, and the 0 is the same value as for equal
    // progress. ComparedSyncCase then lets the bytes decide: identical keeps local, different
    // uploads local.
    if (!localOk && !cloudOk) {
        reason = "Neither local nor cloud comparison data is valid.";
        return 0;
    }
    // A side whose data can be read beats one whose data cannot, before any number is compared.
    // The outputs of a failed read are therefore not used for the decision.
    if (!cloudOk) {
        reason = "Local comparison data is valid, cloud comparison data is invalid.";
        return 1;
    }
    if (!localOk) {
        reason = "Cloud comparison data is valid, local comparison data is invalid.";
        return -1;
    }
    if (lv != cv) {
        reason = lv > cv ? ahead("Local save_version is newer ({0} > {1}).", lv, cv)
                         : ahead("Cloud save_version is newer ({0} > {1}).", cv, lv);
        return lv > cv ? 1 : -1;
    }
    if (le != ce) {
        reason = le > ce ? ahead("Local experience is higher ({0} > {1}).", le, ce)
                         : ahead("Cloud experience is higher ({0} > {1}).", ce, le);
        return le > ce ? 1 : -1;
    }
    if (lp != cp) {
        reason = lp > cp ? ahead("Experience equal, local pallets delivered is higher ({0} > {1}).", lp, cp)
                         : ahead("Experience equal, cloud pallets delivered is higher ({0} > {1}).", cp, lp);
        return lp > cp ? 1 : -1;
    }
    reason = formatPlaceholders("Progress is equal (version={0}, exp={1}, pallets={2}).", {num(lv), num(le), num(lp)});
    return 0;
}

void CloudSaveManager::finish(const std::shared_ptr<SyncRun>& run, const std::string* error, const CloudSyncResult& result) {
    // A second outcome for the same run is dropped here, which keeps the promise of one result per
    // run.
    if (run->reported) return;
    // Marked before the callbacks run, so that an exception thrown by one of them cannot lead to a
    // second report from the handler in onSyncCloudBytes.
    run->reported = true;
    if (error && run->onError) run->onError(*error);
    if (run->onComplete) run->onComplete(result);
}

void CloudSaveManager::SyncLocalAndCloud(SyncCallback onComplete, ErrorCallback onError) {
    Log& log = engine().log();
    log.info("CloudSaveManager SyncLocalAndCloud started.");
    // Refusals report straight to the caller because no run exists yet. They leave _isSyncing
    // alone, so a refused second request does not release the flag of the run in progress. The
    // lambda refers to the parameters, so it may be used only before they are moved into the run.
    auto refuse = [&](const std::string& error, CloudSyncResult result) {
        if (onError) onError(error);
        if (onComplete) onComplete(result);
    };
    if (!_provider) {
        log.error("Sync aborted: _provider is null.");
        SetAvailabilityState(CloudAvailabilityState::Error);
        return refuse("No cloud provider available.", {false, CloudSyncAction::Failed, "No cloud provider available."});
    }
    if (!CanUseCloud()) {
        log.warning(formatPlaceholders("Sync aborted: CanUseCloud=false, IsInitialized={0}, IsAuthenticated={1}, Provider={2}",
                                       {BoolText(IsInitialized()), BoolText(IsAuthenticated()), ProviderName()}));
        // The availability state is derived from this text, while the caller receives a
        // differently worded error. Changing the wording here can change the state that results.
        UpdateAvailabilityFromError("Cloud provider is not authenticated or not ready.");
        return refuse("Cloud provider is not ready (initialize/authenticate first).",
                      {false, CloudSyncAction::Failed, "Cloud provider is not ready."});
    }
    // The availability state is left untouched, since the run in progress will set it when it
    // ends.
    if (_isSyncing) {
        log.warning("Sync aborted: _isSyncing already true.");
        return refuse("Cloud sync is already in progress.", {false, CloudSyncAction::Failed, "Cloud sync is already in progress."});
    }
    if (!profileManager()) {
        log.error("Sync aborted: PlayerDataManager.Instance is null.");
        SetAvailabilityState(CloudAvailabilityState::Error);
        return refuse("PlayerDataManager instance is missing.",
                      {false, CloudSyncAction::Failed, "PlayerDataManager instance is missing."});
    }

    // Set before the load starts, because its callbacks clear the flag. If one of them ran before
    // LoadCloudBytes returned, setting the flag afterwards would leave it on and block later
    // synchronisations.
    _isSyncing = true;
    auto run = std::make_shared<SyncRun>();
    run->onComplete = std::move(onComplete);
    run->onError = std::move(onError);
    Bytes local;
    // A failure here does not stop the run: with no local bytes, a valid cloud save can still be
    // imported as case 2. The bytes are a snapshot, so the comparison and any upload use the
    // profile as it was at this point.
    if (TryGetLocalSaveBytes(local)) run->localBytes = std::move(local);
    log.info(formatPlaceholders("[SYNC] Local bytes fetched. hasLocal={0}, localLen={1}",
                                {BoolText(run->localBytes.has_value()), num(run->localBytes ? static_cast<std::int64_t>(run->localBytes->size()) : 0)}));
    // Both callbacks share ownership of the run, which keeps the caller's callbacks and the local
    // bytes alive until the load has answered.
    LoadCloudBytes([this, run](const Bytes& cloud) { onSyncCloudBytes(run, cloud); },
                   [this, run](const std::string& error) { onSyncCloudLoadFailed(run, error); });
}

void CloudSaveManager::onSyncCloudLoadFailed(const std::shared_ptr<SyncRun>& run, const std::string& error) {
    engine().log().warning("[SYNC] LoadCloudBytes failed: " + error);
    _isSyncing = false;
    // Must come before the switch below, which picks its message from the state that this call
    // derives from the error.
    UpdateAvailabilityFromError(error);
    // The local profile stays as it was, but nothing was compared: the sync failed, and says why in
    // this provider's own words.
    std::string message;
    switch (availabilityState_) {
        case CloudAvailabilityState::NoPlatformLogin:
            message = "Cloud save unavailable: not signed in to the game services. Kept local save. Error: " + error;
            break;
        case CloudAvailabilityState::NoCloudStorage:
            message = "Cloud save unavailable: the cloud save could not be read. Kept local save. Error: " + error;
            break;
        default: message = "Cloud load failed. Kept local save. Error: " + error; break;
    }
    // The action is KeptLocal but success is false, so a caller must look at both to tell this
    // from case 8, where the saves were identical.
    finish(run, &error, {false, CloudSyncAction::KeptLocal, message});
}

void CloudSaveManager::onSyncCloudBytes(const std::shared_ptr<SyncRun>& run, const Bytes& cloudBytes) {
    // Covers the decision and whatever runs inside it before it returns, including an import and
    // the exception syncImport throws when the profile manager is gone.
    try {
        decide(run, cloudBytes);
    } catch (const std::exception& e) {
        // A failure of a caller's own callback goes back to where it came from; the run already
        // has its result.
        if (run->reported) throw;
        const std::string full = DescribeException(e);
        engine().log().error("[SYNC] Exception: " + full);
        // The step that threw may not have reached its own reset, so the flag is cleared here;
        // otherwise later synchronisations would be refused.
        _isSyncing = false;
        SetAvailabilityState(CloudAvailabilityState::Error);
        // onError gets the short text from what(), while the result's message carries the full
        // description that was also logged.
        const std::string error = std::string("Sync exception: ") + e.what();
        finish(run, &error, {false, CloudSyncAction::Failed, "Sync exception: " + full});
    }
}

void CloudSaveManager::decide(const std::shared_ptr<SyncRun>& run, const Bytes& cloud) {
    Log& log = engine().log();
    // Points into the run, so it is valid as long as the run is; null stands for a missing local
    // save.
    const Bytes* local = run->localBytes ? &*run->localBytes : nullptr;
    const bool hasLocal = local != nullptr;
    // An empty array from a successful load counts as no cloud save, not as an invalid one, so it
    // leads to case 1 and not to the repair in case 3.
    const bool hasCloud = !cloud.empty();
    std::string localReason, cloudReason;
    // The presence test comes first, so a null pointer is not dereferenced and an absent side
    // keeps an empty reason in the log.
    const bool localValid = hasLocal && IsValidSaveBytes(*local, localReason);
    const bool cloudValid = hasCloud && IsValidSaveBytes(cloud, cloudReason);
    std::int32_t lv = 0, le = 0, lp = 0, cv = 0, ce = 0, cp = 0;
    std::int64_t lt = 0, ct = 0;
    // These values serve only the log lines below. CompareSaveMetadata reads both records again
    // when the progress has to decide.
    const bool localCmp = hasLocal && TryGetComparisonData(*local, lv, lt, le, lp);
    const bool cloudCmp = hasCloud && TryGetComparisonData(cloud, cv, ct, ce, cp);
    const std::int64_t localLen = hasLocal ? static_cast<std::int64_t>(local->size()) : 0;

    log.info("========== CLOUD SYNC DEBUG ==========");
    log.info(formatPlaceholders("[SYNC] hasLocal={0}, localLen={1}, localValid={2}, localValidationReason={3}",
                                {BoolText(hasLocal), num(localLen), BoolText(localValid), localReason}));
    log.info(formatPlaceholders("[SYNC] hasCloud={0}, cloudLen={1}, cloudValid={2}, cloudValidationReason={3}",
                                {BoolText(hasCloud), num(static_cast<std::int64_t>(cloud.size())), BoolText(cloudValid), cloudReason}));
    log.info(formatPlaceholders("[SYNC] LOCAL cmpOk={0}, version={1}, ticks={2}, exp={3}, pallets={4}",
                                {BoolText(localCmp), num(lv), num(lt), num(le), num(lp)}));
    log.info(formatPlaceholders("[SYNC] CLOUD cmpOk={0}, version={1}, ticks={2}, exp={3}, pallets={4}",
                                {BoolText(cloudCmp), num(cv), num(ct), num(ce), num(cp)}));

    int chosen = SyncCaseFor(hasLocal, localValid, hasCloud, cloudValid);
    std::string reason;
    if (chosen == 0) {
        // Fills reason, which cases 6 and 7 append to their result. For equal versions with local
        // experience 1200 against 900, this gives 1, then case 6, and the message "Local save won.
        // Local experience is higher (1200 > 900)."
        const std::int8_t comparison = CompareSaveMetadata(*local, cloud, reason);
        log.info(formatPlaceholders("[SYNC] Compare result={0}, reason={1}", {num(comparison), reason}));
        const bool identical = AreByteArraysEqual(local, &cloud);
        log.info(formatPlaceholders("[SYNC] Byte equality={0}", {BoolText(identical)}));
        log.info("======================================");
        chosen = ComparedSyncCase(comparison, identical);
    }

    using A = CloudSyncAction;
    switch (chosen) {
        case 1:
            log.info("[SYNC] Branch: Case 1 - cloud missing/empty.");
            // Covers a local save that is missing as well as one that is present but invalid;
            // neither is uploaded into the empty slot. The run still counts as a success with
            // action None, since nothing could be transferred and the cloud itself answered.
            if (!localValid) {
                log.info("[SYNC] Case 1 ended with no upload because local is unavailable or invalid.");
                _isSyncing = false;
                SetAvailabilityState(CloudAvailabilityState::Ready);
                return finish(run, nullptr, {true, A::None, "Both local and cloud saves are empty or unavailable."});
            }
            log.info("[SYNC] Uploading local because cloud is empty.");
            // The local pointer is known to be set here, because localValid implies hasLocal.
            return syncUpload(run, *local, "Initial cloud sync from local", "[SYNC] Case 1 upload success.",
                              {true, A::UploadedLocalToCloud, "Cloud save was empty. Uploaded local save."},
                              "[SYNC] Case 1 upload failed: ", A::Failed, "Cloud was empty, but upload failed: ");
        case 2:
            log.info("[SYNC] Branch: Case 2 - no local, cloud valid. Importing cloud.");
            return syncImport(run, cloud, "[SYNC] Case 2 import success.",
                              {true, A::DownloadedCloudToLocal, "Local save was missing. Imported cloud save."},
                              "[SYNC] Case 2 import failed.", "Failed to import cloud save into local.",
                              {false, A::Failed, "Local save missing, but cloud import failed."});
        case 3:
            log.warning("[SYNC] Branch: Case 3 - local valid, cloud invalid. Self-healing cloud. Cloud reason: " + cloudReason);
            // If this upload fails the action is KeptLocal, unlike the other uploads, which report
            // Failed. The valid local save remains in use and only the slot stays unrepaired.
            return syncUpload(run, *local, "Self-healed invalid cloud save from valid local save",
                              "[SYNC] Case 3 self-heal upload success.",
                              {true, A::UploadedLocalToCloud, "Cloud save was invalid. Replaced it with valid local save."},
                              "[SYNC] Case 3 self-heal upload failed: ", A::KeptLocal,
                              "Cloud save was invalid. Kept local save, but self-heal upload failed: ");
        case 4:
            log.warning("[SYNC] Branch: Case 4 - local invalid, cloud valid. Importing cloud. Local reason: " + localReason);
            return syncImport(run, cloud, "[SYNC] Case 4 import success.",
                              {true, A::DownloadedCloudToLocal, "Local save was invalid. Restored valid cloud save."},
                              "[SYNC] Case 4 import failed.", "Local save invalid, cloud valid, but cloud import failed.",
                              {false, A::Failed, "Local invalid, cloud valid, but import failed."});
        case 5: {
            log.error("[SYNC] Branch: Case 5 - both invalid. Local reason: " + localReason + " | Cloud reason: " + cloudReason);
            // This case starts no transfer, so no later callback will clear the flag, and it has
            // to happen before the result is reported.
            _isSyncing = false;
            SetAvailabilityState(CloudAvailabilityState::Error);
            const std::string error = "Both local and cloud saves are invalid.";
            return finish(run, &error, {false, A::Failed, "Both local and cloud saves are invalid."});
        }
        case 6:
            log.info("[SYNC] Branch: Case 6 - local wins. Uploading local to cloud.");
            return syncUpload(run, *local, "Synced newer local save to cloud", "[SYNC] Case 6 upload success.",
                              {true, A::UploadedLocalToCloud, "Local save won. " + reason}, "[SYNC] Case 6 upload failed: ",
                              A::Failed, "Local save won, but upload failed: ");
        case 7:
            log.info("[SYNC] Branch: Case 7 - cloud wins. Importing cloud to local.");
            return syncImport(run, cloud, "[SYNC] Case 7 import success.",
                              {true, A::DownloadedCloudToLocal, "Cloud save won. " + reason}, "[SYNC] Case 7 import failed.",
                              "Cloud save won, but import into local failed.",
                              {false, A::Failed, "Cloud save won, but import failed."});
        case 8:
            log.info("[SYNC] Branch: Case 8 - metadata equal and bytes identical. Keeping local.");
            _isSyncing = false;
            SetAvailabilityState(CloudAvailabilityState::Ready);
            return finish(run, nullptr, {true, A::KeptLocal, "Local and cloud saves are identical. Kept local."});
        // Receives case 9, for equal progress with different bytes as well as for two records
        // whose comparison data cannot be read. Local is preferred in both, so the profile in use
        // is not replaced without evidence that the cloud is ahead.
        default:
            log.warning("[SYNC] Branch: Case 9 - metadata equal but bytes differ. Uploading local.");
            return syncUpload(run, *local, "Synced local save to cloud after equal metadata comparison",
                              "[SYNC] Case 9 upload success.",
                              {true, A::UploadedLocalToCloud,
                               "Metadata was equal/undecidable, but bytes differed. Uploaded local save to cloud."},
                              "[SYNC] Case 9 upload failed: ", A::Failed,
                              "Metadata was equal/undecidable, bytes differed, but upload failed: ");
    }
}

// Hands the rest of the run to the two callbacks, so _isSyncing stays set while the upload is
// under way. The bytes passed in by decide belong to the run, which both callbacks hold.
void CloudSaveManager::syncUpload(const std::shared_ptr<SyncRun>& run, const Bytes& bytes, const std::string& description,
                                  std::string successLog, CloudSyncResult success, std::string failureLog,
                                  CloudSyncAction failureAction, std::string failureMessage) {
    // Started last: nothing after it in the decision can fail once the upload is on its way.
    SaveCloudBytes(
        bytes, description,
        [this, run, successLog = std::move(successLog), success = std::move(success)] {
            // Cleared before finish, so that the caller's onComplete can start another
            // synchronisation without being refused.
            _isSyncing = false;
            SetAvailabilityState(CloudAvailabilityState::Ready);
            engine().log().info(successLog);
            finish(run, nullptr, success);
        },
        [this, run, failureLog = std::move(failureLog), failureAction, failureMessage = std::move(failureMessage)](
            const std::string& error) {
            _isSyncing = false;
            UpdateAvailabilityFromError(error);
            engine().log().error(failureLog + error);
            // The error is appended directly to the prefix given by the case, so those prefixes
            // end in a colon and a space. onError receives the bare error text.
            finish(run, &error, {false, failureAction, failureMessage + error});
        });
}

// Unlike an upload, the import finishes within this call, so its result is reported before decide
// returns.
void CloudSaveManager::syncImport(const std::shared_ptr<SyncRun>& run, const Bytes& bytes, std::string successLog,
                                  CloudSyncResult success, std::string failureLog, std::string failureError,
                                  CloudSyncResult failure) {
    PlayerDataManager* profile = profileManager();
    // The manager was present when the run began but may have gone while the cloud bytes were
    // loading. The exception goes to onSyncCloudBytes, which clears the flag and reports the
    // failure.
    if (!profile) throw std::runtime_error("PlayerDataManager instance is missing.");
    const bool imported = profile->ImportSaveBytes(bytes, true);
    // Released only after the import, so a synchronisation requested during it is refused. If the
    // import throws, the handler in onSyncCloudBytes clears the flag instead.
    _isSyncing = false;
    if (imported) {
        SetAvailabilityState(CloudAvailabilityState::Ready);
        engine().log().info(successLog);
        finish(run, nullptr, success);
    } else {
        SetAvailabilityState(CloudAvailabilityState::Error);
        // The detail is empty or begins with a space, so it can be added after the full stop of
        // the texts below without a separator. It goes into the log, the error and the result's
        // message alike.
        const std::string detail = ImportFailureDetail(profile);
        engine().log().error(failureLog + detail);
        failureError += detail;
        failure.Message += detail;
        finish(run, &failureError, failure);
    }
}

}  // namespace trovanix
