#pragma once
// The cloud uploads the save lifecycle asks for: a background upload when the app is paused or
// closing, and the uploads after a milestone. The cloud manager implements this and registers
// itself while it lives; the profile finds it through the engine and does nothing when no cloud
// manager is registered. This keeps the profile free of the cloud code and lets tests stand in a
// recording implementation.

#include <functional>
#include <string>

namespace trovanix {

class Engine;

// The refusal of a throttled upload; the cloud manager keeps the request and sends it later.
inline constexpr const char* kCloudUploadThrottled = "Cloud upload throttled.";

class CloudSaveHooks {
public:
    using OnSuccess = std::function<void()>;
    // May be called more than once for one failure (an error report, then a failed completion).
    using OnError = std::function<void(const std::string& error)>;

    virtual ~CloudSaveHooks() = default;

    // Uploads the current profile in the background unless the cloud is unusable, busy or was
    // written too recently; reports nothing back.
    virtual void TrySaveOnAppPause() = 0;
    // Uploads the current profile now, without the throttle.
    virtual void SaveCurrentLocalToCloud(OnSuccess onSuccess, OnError onError) = 0;
    // Uploads the current profile under `description` unless refused (cloud unusable, a sync
    // running, throttled); a refusal is reported through `onError`.
    virtual void SaveCurrentLocalToCloudIfAvailableThrottled(const std::string& description, OnSuccess onSuccess,
                                                             OnError onError) = 0;
};

// The registered hooks of this engine, or none.
CloudSaveHooks* FindCloudSaveHooks(Engine& engine);
// Registers `hooks` (not owned; replaces any earlier registration). Call UnregisterCloudSaveHooks
// before `hooks` goes away.
void RegisterCloudSaveHooks(Engine& engine, CloudSaveHooks& hooks);
// Removes the registration if it is `hooks`; a later registration of another object is kept.
void UnregisterCloudSaveHooks(Engine& engine, const CloudSaveHooks& hooks);

}  // namespace trovanix
