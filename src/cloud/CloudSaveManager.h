#pragma once
// The process-wide cloud manager: owns the one cloud provider, lets at most one initialisation,
// sign-in, load, save and synchronisation run at a time (a second request of a kind is refused, not
// queued), tracks what the menu shows about the cloud, uploads the profile on request (with a
// minimum interval for the throttled and background uploads), runs the start-up synchronisation at
// most once per launch and reconciles the profile with the cloud slot (CloudSaveSync.cpp).
//
// Everything is asynchronous: operations return at once and report through their callbacks on the
// main thread. Several operations report a failure twice, first through `onError` and then through
// `onComplete` with a failed result; callers tolerate both. Nothing is thrown to callers.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/CloudSyncResult.h"
#include "cloud/ICloudSaveProvider.h"
#include "core/Singleton.h"
#include "profile/CloudSaveHooks.h"

namespace trovanix {

class PlayerDataManager;

// The save lifecycle reaches the manager through CloudSaveHooks (pause, quit and milestone
// uploads): the manager registers itself with the engine while it lives.
class CloudSaveManager : public Singleton<CloudSaveManager>, public CloudSaveHooks {
    TROVANIX_COMPONENT(CloudSaveManager)
public:
    using CompleteCallback = ICloudSaveProvider::CompleteCallback;
    using SyncCallback = std::function<void(const CloudSyncResult& result)>;
    using ErrorCallback = ICloudSaveProvider::ErrorCallback;
    using SuccessCallback = ICloudSaveProvider::SuccessCallback;
    using BytesCallback = ICloudSaveProvider::BytesCallback;

    static constexpr float kNeverSaved = -9999.0f;

    // Creates the game-services provider, keeps the manager across scene loads and registers it
    // as the profile's cloud hooks.
    void Awake() override;
    void OnDestroy() override;
    // Releases a throttled upload once its interval has passed.
    void Update() override;

    // ---- State ----------------------------------------------------------------------------
    bool IsInitialized() const { return _provider && _provider->IsInitialized(); }
    bool IsAuthenticated() const { return _provider && _provider->IsAuthenticated(); }
    std::string ProviderName() const { return _provider ? _provider->ProviderName() : "None"; }
    bool CanUseCloud() const { return _provider && _provider->IsInitialized() && _provider->IsAuthenticated(); }
    CloudAvailabilityState AvailabilityState() const { return availabilityState_; }
    template <class T>
    T* GetCurrentProviderAs() const {
        return dynamic_cast<T*>(_provider.get());
    }
    // Replaces the provider (nullptr: none), for platforms without the game services and for tests.
    // Outcomes of the old provider that are still on their way are dropped.
    void SetProvider(std::unique_ptr<ICloudSaveProvider> provider) { _provider = std::move(provider); }

    // Minimum seconds between throttled uploads; only successful cloud saves start the interval. A
    // throttled request is not lost: it waits (the latest description) until the interval has passed
    // or the app is paused or closed, and then uploads the profile as it is by then.
    float _minSecondsBetweenCloudUploads = 45.0f;
    bool uploadDeferred() const { return deferredUpload_.has_value(); }
    float lastCloudSaveTime() const { return _lastCloudSaveTime; }
    bool startupSyncAttempted() const { return _startupSyncAttempted; }

    // ---- Start and sign-in ----------------------------------------------------------------
    void Initialize(CompleteCallback onComplete);
    void Authenticate(CompleteCallback onComplete);
    void InitializeAndAuthenticate(CompleteCallback onComplete);
    void InitializeAuthenticateAndSync(SyncCallback onComplete, ErrorCallback onError);
    void InitializeAndSync(SyncCallback onComplete, ErrorCallback onError);
    void TryStartupSyncOnce(SyncCallback onComplete, ErrorCallback onError);

    // ---- Transfers ------------------------------------------------------------------------
    void LoadCloudBytes(BytesCallback onSuccess, ErrorCallback onError);
    void SaveCloudBytes(const Bytes& data, const std::string& description, SuccessCallback onSuccess,
                        ErrorCallback onError);
    void SaveCurrentLocalToCloud(SuccessCallback onSuccess, ErrorCallback onError) override;
    void SaveCurrentLocalToCloudIfAvailable(SuccessCallback onSuccess, ErrorCallback onError);
    void SaveCurrentLocalToCloudIfAvailableThrottled(const std::string& description, SuccessCallback onSuccess,
                                                     ErrorCallback onError) override;
    // The background upload when the app is paused or closed; quietly does nothing when it may not run.
    void TrySaveOnAppPause() override;
    // Replaces the profile by the cloud save, whatever its progress, and saves it locally.
    void LoadCloudIntoLocal(SuccessCallback onSuccess, ErrorCallback onError);

    // ---- Synchronisation (CloudSaveSync.cpp) ----------------------------------------------
    void SyncLocalAndCloud(SyncCallback onComplete, ErrorCallback onError);
    // 1 local is ahead, -1 cloud is ahead, 0 equal or undecidable; `reason` says why.
    std::int8_t CompareSaveMetadata(const Bytes& localBytes, const Bytes& cloudBytes, std::string& reason);
    // The case a synchronisation takes for these inputs: 1 to 5, or 0 when both sides are valid and
    // the comparison decides (then ComparedSyncCase gives 6 to 9).
    static int SyncCaseFor(bool hasLocal, bool localValid, bool hasCloud, bool cloudValid);
    static int ComparedSyncCase(std::int8_t comparison, bool bytesIdentical);

    // ---- Availability ---------------------------------------------------------------------
    void SetAvailabilityState(CloudAvailabilityState state);
    // Derives the state from a provider or manager error text.
    void UpdateAvailabilityFromError(std::string_view error);
    // The localised text for the state (the key itself without a text table); a fixed text while Unknown.
    std::string GetCloudAvailabilityMessage() const;

    // ---- Throttle -------------------------------------------------------------------------
    bool ShouldThrottleCloudUpload() const;
    void MarkCloudUploadTimeNow();

    // ---- Record operations of the profile, as the synchronisation uses them ---------------
    // The serialized current profile; false when it cannot be built. Virtual so that a platform
    // (or a test) can stand for a profile whose record cannot be built.
    virtual bool TryGetLocalSaveBytes(Bytes& bytes);
    bool TryGetComparisonData(const Bytes& bytes, std::int32_t& version, std::int64_t& ticks,
                              std::int32_t& experience, std::int32_t& totalPalletsDelivered);
    bool IsValidSaveBytes(const Bytes& bytes, std::string& reason);
    // " The local save could not be written: <why>" after an import whose local save failed, else "".
    static std::string ImportFailureDetail(const PlayerDataManager* profile);
    // Same array, or both present with equal bytes; a null pointer stands for absent bytes.
    static bool AreByteArraysEqual(const Bytes* a, const Bytes* b);

private:
    struct SyncRun;

    float now() const;
    PlayerDataManager* profileManager();
    void uploadCurrent(PlayerDataManager& profile, const std::string& description, SuccessCallback onSuccess,
                       ErrorCallback onError, bool skipIfInCloud = false);
    void releaseDeferredUpload();

    void onSyncCloudLoadFailed(const std::shared_ptr<SyncRun>& run, const std::string& error);
    void onSyncCloudBytes(const std::shared_ptr<SyncRun>& run, const Bytes& cloudBytes);
    void decide(const std::shared_ptr<SyncRun>& run, const Bytes& cloudBytes);
    void syncUpload(const std::shared_ptr<SyncRun>& run, const Bytes& bytes, const std::string& description,
                    std::string successLog, CloudSyncResult success, std::string failureLog,
                    CloudSyncAction failureAction, std::string failureMessage);
    void syncImport(const std::shared_ptr<SyncRun>& run, const Bytes& bytes, std::string successLog,
                    CloudSyncResult success, std::string failureLog, std::string failureError,
                    CloudSyncResult failure);
    void finish(const std::shared_ptr<SyncRun>& run, const std::string* error, const CloudSyncResult& result);

    std::unique_ptr<ICloudSaveProvider> _provider;
    bool _isInitializing = false;
    bool _isAuthenticating = false;
    bool _isLoadingCloud = false;
    bool _isSavingCloud = false;
    bool _isSyncing = false;
    bool _startupSyncAttempted = false;
    float _lastCloudSaveTime = kNeverSaved;
    std::optional<std::string> deferredUpload_;
    // The record the slot is known to hold (last uploaded or read); the automatic uploads skip a
    // record that is already there.
    std::optional<Bytes> cloudHolds_;
    CloudAvailabilityState availabilityState_ = CloudAvailabilityState::Unknown;
};

}  // namespace trovanix
