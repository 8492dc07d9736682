/*
 * Moves the player's save between the local profile and one cloud slot through an asynchronous
 * provider, and keeps an availability state for the interface to show. The provider must be
 * initialised, then signed in, before a load or save gets through; the chained entry points run
 * these steps in that order. Uploads of the current record pass through uploadCurrent into
 * SaveCloudBytes, and loads come back through LoadCloudBytes into the profile's import. In-flight
 * flags turn away overlapping calls, and the provider's callbacks clear them. The bytes last seen
 * in the slot, the time of the last save and one deferred description decide whether an upload
 * goes now, later or not at all.
 */
#include "cloud/CloudSaveManager.h"

#include <cctype>

#include "cloud/CloudSaveText.h"
#include "cloud/GooglePlayCloudSaveProvider.h"
#include "core/LocalisedText.h"
#include "core/TextFormat.h"
#include "platform/scene/ComponentRegistry.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {
constexpr const char* kProfileMissing = "PlayerDataManager instance is missing.";

// Case-insensitive substring search (ASCII letters; the texts searched for are ASCII).
bool containsIgnoringCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    // An empty word matches every text, since the inner loop ends at once with j equal to 0. The
    // last start tried is the one where the word just fits: for a text of 7 and a word of 5 these
    // are 0, 1 and 2.
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t j = 0;
        // tolower is defined only for EOF and values an unsigned char can hold. Where char is
        // signed, a UTF-8 byte above 127 would arrive negative without the cast.
        while (j < word.size() &&
               std::tolower(static_cast<unsigned char>(text[i + j])) == std::tolower(static_cast<unsigned char>(word[j])))
            ++j;
        if (j == word.size()) return true;
    }
    return false;
}

bool containsAny(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (containsIgnoringCase(text, w)) return true;
    return false;
}
}  // namespace

void CloudSaveManager::Awake() {
    if (!engine().isKeptAcrossLoads(gameObject())) engine().DontDestroyOnLoad(gameObject());
    // Made before the hooks are registered, so a call arriving through them finds a provider in
    // place.
    _provider = std::make_unique<GooglePlayCloudSaveProvider>(engine());
    RegisterCloudSaveHooks(engine(), *this);
}

void CloudSaveManager::OnDestroy() {
    // Registered until the object is gone, so the profile's quit-time upload still reaches it.
    UnregisterCloudSaveHooks(engine(), *this);
    Singleton<CloudSaveManager>::OnDestroy();
}

void CloudSaveManager::Update() {
    // Polled each frame; the deferred upload leaves on the first frame where all of this holds.
    // The in-flight tests matter because releasing drops the description first: a release during
    // another save would be refused by SaveCloudBytes and the deferral would be gone.
    if (deferredUpload_ && CanUseCloud() && !_isSyncing && !_isSavingCloud && !_isLoadingCloud &&
        !ShouldThrottleCloudUpload())
        releaseDeferredUpload();
}

void CloudSaveManager::releaseDeferredUpload() {
    // Copied before the reset, which destroys the string held in the optional. The callbacks below
    // copy it again, as the provider may answer after this method has returned.
    const std::string description = *deferredUpload_;
    deferredUpload_.reset();
    PlayerDataManager* profile = profileManager();
    if (!profile) return;
    Log& log = engine().log();
    // The record is exported now, not when the upload was deferred, so it carries progress made in
    // between. The final true skips the transfer if the slot already holds the same bytes.
    uploadCurrent(
        *profile, description, [&log, description] { log.info("Deferred cloud save success: " + description); },
        [&log](const std::string& error) { log.warning("Deferred cloud save failed: " + error); }, true);
}

float CloudSaveManager::now() const { return engine().time().realtimeSinceStartup(); }

PlayerDataManager* CloudSaveManager::profileManager() { return PlayerDataManager::Instance(engine()); }

// ---- Availability ---------------------------------------------------------------------------

void CloudSaveManager::SetAvailabilityState(CloudAvailabilityState state) {
    // Callers may report the same state repeatedly; only a change reaches the log.
    if (state == availabilityState_) return;
    availabilityState_ = state;
    engine().log().info("[Cloud] Availability = " + std::string(toString(state)));
}

// Sorts an error by its wording, so rewording a message can change the resulting state. The
// sign-in phrases are tried first and win: "Snapshot failed: not signed in" gives NoPlatformLogin
// although it also contains "snapshot". "Quota exceeded" gives NoCloudStorage, and text matching
// neither list stays Error.
void CloudSaveManager::UpdateAvailabilityFromError(std::string_view error) {
    CloudAvailabilityState state = CloudAvailabilityState::Error;
    if (error.empty())
        state = CloudAvailabilityState::Error;
    else if (containsAny(error, {"google play", "play games", "not authenticated", "not signed in", "authentication failed"}))
        state = CloudAvailabilityState::NoPlatformLogin;
    else if (containsAny(error, {"snapshot", "cloud save", "quota"}))
        state = CloudAvailabilityState::NoCloudStorage;
    SetAvailabilityState(state);
}

std::string CloudSaveManager::GetCloudAvailabilityMessage() const {
    auto text = [this](std::string_view key) { return LocalisedText(engine(), key); };
    switch (availabilityState_) {
        case CloudAvailabilityState::Ready: return text("Cloud_Ready");
        case CloudAvailabilityState::NoPlatformLogin: return text("Cloud_Android_NoPlatformLogin");
        case CloudAvailabilityState::NoCloudStorage: return text("Cloud_Android_NoCloudStorage");
        case CloudAvailabilityState::Error: return text("Cloud_Error");
        // Leaves the switch for the fixed English text below, which does not go through the
        // localisation table. A state added without its own case would end there too.
        case CloudAvailabilityState::Unknown: break;
    }
    return "Checking cloud save availability...";
}

// ---- Throttle -------------------------------------------------------------------------------

bool CloudSaveManager::ShouldThrottleCloudUpload() const {
    // The end of the interval is already free: with an interval of 60, a save at second 100 holds
    // back an upload at 159 and lets one through at 160.
    return now() - _lastCloudSaveTime < _minSecondsBetweenCloudUploads;
}

// Restarts the interval from this moment, as a successful save does in its callback.
void CloudSaveManager::MarkCloudUploadTimeNow() { _lastCloudSaveTime = now(); }

// ---- Start and sign-in ----------------------------------------------------------------------

void CloudSaveManager::Initialize(CompleteCallback onComplete) {
    // Captures by reference because it is used only before this method returns. The provider's
    // callback below may run later and therefore holds its own copy of onComplete.
    auto done = [&onComplete](bool success, const std::string& message) {
        if (onComplete) onComplete(success, message);
    };
    if (!_provider) {
        SetAvailabilityState(CloudAvailabilityState::Error);
        return done(false, "No cloud provider available.");
    }
    // Counts as success, so the chained entry points can be called again and go straight on to
    // their next step.
    if (_provider->IsInitialized()) return done(true, "Cloud provider already initialized: " + ProviderName());
    // A call made while one is pending is answered with failure at once; it is not queued behind
    // the first.
    if (_isInitializing) return done(false, "Cloud provider is already initializing.");
    // Set before the call, since a provider may answer inside it. Set afterwards, the flag would
    // then stay true and block later attempts.
    _isInitializing = true;
    _provider->Initialize([this, onComplete](bool success, const std::string& message) {
        // Cleared before onComplete runs, so a callback that starts the next step is not refused
        // by a stale flag. The other provider callbacks here keep the same order.
        _isInitializing = false;
        engine().log().info(formatPlaceholders("CloudSaveManager Initialize => success={0}, provider={1}, message={2}",
                                       {BoolText(success), ProviderName(), message}));
        if (!success) SetAvailabilityState(CloudAvailabilityState::Error);
        if (onComplete) onComplete(success, message);
    });
}

void CloudSaveManager::Authenticate(CompleteCallback onComplete) {
    auto done = [&onComplete](bool success, const std::string& message) {
        if (onComplete) onComplete(success, message);
    };
    if (!_provider) {
        SetAvailabilityState(CloudAvailabilityState::Error);
        return done(false, "No cloud provider available.");
    }
    // Does not initialise on demand: the caller must have waited for Initialize to succeed.
    if (!_provider->IsInitialized()) {
        SetAvailabilityState(CloudAvailabilityState::Error);
        return done(false, "Cloud provider is not initialized.");
    }
    if (_provider->IsAuthenticated()) return done(true, "Already authenticated with " + ProviderName());
    if (_isAuthenticating) return done(false, "Cloud authentication already in progress.");
    _isAuthenticating = true;
    _provider->Authenticate([this, onComplete](bool success, const std::string& message) {
        _isAuthenticating = false;
        engine().log().info(formatPlaceholders("CloudSaveManager Authenticate => success={0}, provider={1}, message={2}",
                                       {BoolText(success), ProviderName(), message}));
        // A successful sign-in alone does not make the cloud Ready: a load or save does.
        if (!success) UpdateAvailabilityFromError(message);
        // Called last, so the caller already sees the new availability state.
        if (onComplete) onComplete(success, message);
    });
}

void CloudSaveManager::InitializeAndAuthenticate(CompleteCallback onComplete) {
    Initialize([this, onComplete](bool success, const std::string& message) {
        if (!success) {
            if (onComplete) onComplete(false, message);
            return;
        }
        Authenticate(onComplete);
    });
}

// On a failed start or sign-in both callbacks fire, onError first and then onComplete, so a caller
// passing both must not handle the failure twice. A failed start is reported as Failed, a failed
// sign-in as KeptLocal; Success is false in either case.
void CloudSaveManager::InitializeAuthenticateAndSync(SyncCallback onComplete, ErrorCallback onError) {
    Initialize([this, onComplete, onError](bool success, const std::string& message) {
        if (!success) {
            SetAvailabilityState(CloudAvailabilityState::Error);
            if (onError) onError(message);
            if (onComplete) onComplete({false, CloudSyncAction::Failed, "Initialize failed: " + message});
            return;
        }
        Authenticate([this, onComplete, onError](bool signedIn, const std::string& signInMessage) {
            if (!signedIn) {
                // Authenticate has already done this for an answer from the provider, and the
                // repeat changes nothing. It matters for a refusal because a sign-in is already
                // running, which leaves the state untouched there.
                UpdateAvailabilityFromError(signInMessage);
                if (onError) onError(signInMessage);
                if (onComplete)
                    onComplete({false, CloudSyncAction::KeptLocal, "Authentication failed. Kept local save. " + signInMessage});
                return;
            }
            SyncLocalAndCloud(onComplete, onError);
        });
    });
}

// Goes from initialisation to the sync without asking for a sign-in. LoadCloudBytes and
// SaveCloudBytes still turn down a provider that is not signed in.
void CloudSaveManager::InitializeAndSync(SyncCallback onComplete, ErrorCallback onError) {
    Initialize([this, onComplete, onError](bool success, const std::string& message) {
        if (!success) {
            SetAvailabilityState(CloudAvailabilityState::Error);
            if (onError) onError(message);
            if (onComplete) onComplete({false, CloudSyncAction::Failed, "Initialize failed: " + message});
            return;
        }
        SyncLocalAndCloud(onComplete, onError);
    });
}

void CloudSaveManager::TryStartupSyncOnce(SyncCallback onComplete, ErrorCallback onError) {
    if (_startupSyncAttempted) {
        // Reported as a success with no action, so a repeated call does not look like an error to
        // its caller.
        if (onComplete) onComplete({true, CloudSyncAction::None, "Startup cloud sync was already attempted this launch."});
        return;
    }
    // Set before the chain starts, so a failed attempt counts as well and a call made from one of
    // the callbacks cannot start a second sync.
    _startupSyncAttempted = true;
    InitializeAuthenticateAndSync(
        [this, onComplete](const CloudSyncResult& result) {
            // Fills in Ready only where nothing has set a state yet; one recorded by a transfer
            // during the sync is kept.
            if (result.Success && availabilityState_ == CloudAvailabilityState::Unknown)
                SetAvailabilityState(CloudAvailabilityState::Ready);
            engine().log().info("Startup cloud sync result => " + result.ToString());
            if (onComplete) onComplete(result);
        },
        [this, onError](const std::string& error) {
            // The wording has the last say here: a failed start has just set Error, but if its
            // message mentions "Google Play" the state becomes NoPlatformLogin.
            UpdateAvailabilityFromError(error);
            engine().log().warning("Startup cloud sync error => " + error);
            if (onError) onError(error);
        });
}

// ---- Transfers ------------------------------------------------------------------------------

void CloudSaveManager::LoadCloudBytes(BytesCallback onSuccess, ErrorCallback onError) {
    auto fail = [&onError](const std::string& message) {
        if (onError) onError(message);
    };
    if (!_provider || !_provider->IsInitialized()) {
        SetAvailabilityState(CloudAvailabilityState::Error);
        return fail(_provider ? "Cloud provider is not initialized." : "No cloud provider available.");
    }
    if (!_provider->IsAuthenticated()) {
        SetAvailabilityState(CloudAvailabilityState::NoPlatformLogin);
        return fail("Cloud provider is not authenticated.");
    }
    // Being busy says nothing about availability, so this refusal leaves the state alone, unlike
    // the two above.
    if (_isLoadingCloud) return fail("Cloud load already in progress.");
    _isLoadingCloud = true;
    _provider->LoadBytes(
        [this, onSuccess](const Bytes& bytes) {
            _isLoadingCloud = false;
            // Remembered even if the caller then fails to import it: this records what the slot
            // holds, not what the local save holds. uploadCurrent compares against it.
            cloudHolds_ = bytes;
            engine().log().info("CloudSaveManager LoadCloudBytes success. Bytes=" + std::to_string(bytes.size()));
            SetAvailabilityState(CloudAvailabilityState::Ready);
            if (onSuccess) onSuccess(bytes);
        },
        [this, onError](const std::string& error) {
            _isLoadingCloud = false;
            UpdateAvailabilityFromError(error);
            engine().log().warning("CloudSaveManager LoadCloudBytes failed: " + error);
            if (onError) onError(error);
        });
}

void CloudSaveManager::SaveCloudBytes(const Bytes& data, const std::string& description, SuccessCallback onSuccess,
                                      ErrorCallback onError) {
    auto fail = [&onError](const std::string& message) {
        if (onError) onError(message);
    };
    if (!_provider) {
        SetAvailabilityState(CloudAvailabilityState::Error);
        return fail("No cloud provider available.");
    }
    // Refused whatever the provider's state, as an empty record would take the place of the one in
    // the slot.
    if (data.empty()) return fail("Cannot save empty cloud data.");
    if (!_provider->IsInitialized()) {
        SetAvailabilityState(CloudAvailabilityState::Error);
        return fail("Cloud provider is not initialized.");
    }
    if (!_provider->IsAuthenticated()) {
        SetAvailabilityState(CloudAvailabilityState::NoPlatformLogin);
        return fail("Cloud provider is not authenticated.");
    }
    if (_isSavingCloud) return fail("Cloud save already in progress.");
    _isSavingCloud = true;
    // The success callback keeps its own copy of data, because uploadCurrent passes a local buffer
    // that may be gone when the provider answers.
    _provider->SaveBytes(
        data, description,
        [this, onSuccess, data] {
            _isSavingCloud = false;
            // The interval runs from the moment the save succeeded, not from the request.
            _lastCloudSaveTime = now();
            // Updated only on success; recorded any earlier, a failed save would make the next
            // identical upload be skipped as already stored.
            cloudHolds_ = data;
            SetAvailabilityState(CloudAvailabilityState::Ready);
            engine().log().info("CloudSaveManager SaveCloudBytes success.");
            if (onSuccess) onSuccess();
        },
        [this, onError](const std::string& error) {
            // A failed save leaves the throttle interval where it was.
            _isSavingCloud = false;
            UpdateAvailabilityFromError(error);
            engine().log().warning("CloudSaveManager SaveCloudBytes failed: " + error);
            if (onError) onError(error);
        });
}

void CloudSaveManager::uploadCurrent(PlayerDataManager& profile, const std::string& description, SuccessCallback onSuccess,
                                     ErrorCallback onError, bool skipIfInCloud) {
    Bytes bytes;
    // The export can throw; the exception is turned into an onError call here and does not reach
    // the caller. A deferred upload still waiting at that point is kept.
    try {
        bytes = profile.ExportCurrentSaveBytes();
    } catch (const std::exception& e) {
        engine().log().error("Building the local save for the cloud failed: " + DescribeException(e));
        if (onError) onError(std::string("Could not build the local save: ") + e.what());
        return;
    }
    // This upload carries whatever a deferred one would have.
    deferredUpload_.reset();
    // Until a load or save has succeeded cloudHolds_ is empty, so nothing is skipped. A skipped
    // upload reports success but does not restart the interval, since nothing was sent.
    if (skipIfInCloud && cloudHolds_ && *cloudHolds_ == bytes) {
        engine().log().info("Cloud save not needed: the cloud slot holds this record (" + description + ")");
        if (onSuccess) onSuccess();
        return;
    }
    SaveCloudBytes(bytes, description, std::move(onSuccess), std::move(onError));
}

// Consults neither the interval nor the sync flag, so it can upload right after another save; its
// success still restarts the interval.
void CloudSaveManager::SaveCurrentLocalToCloud(SuccessCallback onSuccess, ErrorCallback onError) {
    PlayerDataManager* profile = profileManager();
    if (!profile) {
        if (onError) onError(kProfileMissing);
        return;
    }
    uploadCurrent(*profile, "Manual/auto cloud save", std::move(onSuccess), std::move(onError));
}

void CloudSaveManager::SaveCurrentLocalToCloudIfAvailable(SuccessCallback onSuccess, ErrorCallback onError) {
    if (!CanUseCloud()) {
        if (onError) onError("Cloud is not available.");
        return;
    }
    SaveCurrentLocalToCloud(std::move(onSuccess), std::move(onError));
}

void CloudSaveManager::SaveCurrentLocalToCloudIfAvailableThrottled(const std::string& description,
                                                                   SuccessCallback onSuccess, ErrorCallback onError) {
    auto refuse = [&onError](const char* why) {
        if (onError) onError(why);
    };
    if (!CanUseCloud()) return refuse("Cloud is not available.");
    if (_isSyncing) return refuse("Cloud sync is in progress.");
    if (ShouldThrottleCloudUpload()) {
        // Only one description is kept: after "Level 3" and "Level 4" within the same interval, a
        // single upload goes out, described as "Level 4". The two refusals above defer nothing.
        deferredUpload_ = description;
        engine().log().info("Cloud upload deferred until " + std::to_string(static_cast<int>(_minSecondsBetweenCloudUploads)) +
                            " s after the last one: " + description);
        // The caller gets this through onError although an upload is pending. Its onSuccess is not
        // kept, so the later release reports only to the log.
        return refuse(kCloudUploadThrottled);
    }
    PlayerDataManager* profile = profileManager();
    if (!profile) return refuse(kProfileMissing);
    uploadCurrent(*profile, description, std::move(onSuccess), std::move(onError), true);
}

void CloudSaveManager::TrySaveOnAppPause() {
    if (!CanUseCloud() || _isSyncing || _isSavingCloud || _isLoadingCloud) return;
    // The app may not come back: a deferred upload goes now, so the slot gets the last state.
    if (deferredUpload_) return releaseDeferredUpload();
    // Reached with nothing deferred. Without this return, the call below would queue a pause
    // upload for later and log a refusal.
    if (ShouldThrottleCloudUpload()) return;
    SaveCurrentLocalToCloudIfAvailableThrottled(
        "Background/pause cloud save", [this] { engine().log().info("Background cloud save success."); },
        [this](const std::string& error) { engine().log().warning("Background cloud save skipped/failed: " + error); });
}

void CloudSaveManager::LoadCloudIntoLocal(SuccessCallback onSuccess, ErrorCallback onError) {
    // Checked before the transfer so that no load starts without a profile to receive it. The
    // callback looks the profile up again, as it may have gone by the time the cloud answers.
    if (!profileManager()) {
        if (onError) onError(kProfileMissing);
        return;
    }
    LoadCloudBytes(
        [this, onSuccess, onError](const Bytes& bytes) {
            // LoadCloudBytes treats zero bytes as a successful load and sets Ready; here they are
            // an error, and the local save is left as it is.
            if (bytes.empty()) {
                if (onError) onError("Cloud returned empty save bytes.");
                return;
            }
            PlayerDataManager* profile = profileManager();
            if (!profile || !profile->ImportSaveBytes(bytes, true)) {
                if (onError) onError("Failed to import cloud save bytes into local save." + ImportFailureDetail(profile));
                return;
            }
            // Sent only after the import succeeded and before onSuccess, so the caller's callback
            // runs once the reload has been announced.
            profile->NotifyPlayerDataReloaded();
            if (onSuccess) onSuccess();
        },
        onError);
}

// ---- Record operations ----------------------------------------------------------------------

std::string CloudSaveManager::ImportFailureDetail(const PlayerDataManager* profile) {
    // Accepts null, since the failed import may be down to a missing profile. The text returned
    // below starts with a space because it is appended to a finished sentence.
    if (!profile || profile->importSaveError().empty()) return {};
    return " The local save could not be written: " + profile->importSaveError();
}

bool CloudSaveManager::TryGetLocalSaveBytes(Bytes& bytes) {
    // Cleared first, so a false result does not leave the caller holding bytes from an earlier
    // call.
    bytes.clear();
    PlayerDataManager* profile = profileManager();
    if (!profile) return false;
    try {
        bytes = profile->ExportCurrentSaveBytes();
        // An export that yields nothing counts as having no local save.
        return !bytes.empty();
    } catch (const std::exception& e) {
        engine().log().error("TryGetLocalSaveBytes failed: " + DescribeException(e));
        bytes.clear();
        return false;
    }
}

bool CloudSaveManager::TryGetComparisonData(const Bytes& bytes, std::int32_t& version, std::int64_t& ticks,
                                            std::int32_t& experience, std::int32_t& totalPalletsDelivered) {
    // Zeroed up front, so without a profile the caller gets false and four zeros, not leftovers.
    version = 0;
    ticks = 0;
    experience = 0;
    totalPalletsDelivered = 0;
    PlayerDataManager* profile = profileManager();
    return profile && profile->TryReadSaveComparisonData(bytes, version, ticks, experience, totalPalletsDelivered);
}

bool CloudSaveManager::IsValidSaveBytes(const Bytes& bytes, std::string& reason) {
    PlayerDataManager* profile = profileManager();
    if (!profile) {
        reason = kProfileMissing;
        return false;
    }
    return profile->IsSaveBytesValid(bytes, reason);
}

bool CloudSaveManager::AreByteArraysEqual(const Bytes* a, const Bytes* b) {
    // Also covers two null pointers, so two absent records are equal. An absent record and a
    // present but empty one are not.
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}

TROVANIX_REGISTER_COMPONENT(CloudSaveManager) { fields.add("_minSecondsBetweenCloudUploads", &CloudSaveManager::_minSecondsBetweenCloudUploads); }

}  // namespace trovanix
