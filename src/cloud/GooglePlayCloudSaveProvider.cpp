/*
 * Reads and writes the save bytes in one saved-games slot through asynchronous client calls, and
 * reports the results through the caller's callbacks. A load or save checks sign-in, opens the
 * slot, then reads or commits inside the open's completion, so the second request starts only
 * after the first has succeeded. Outcomes known before a request is under way go through later(),
 * and the client's completions go through guarded(); both watch life_ and drop the outcome once
 * the provider is destroyed. Authenticate needs an earlier successful Initialize, while loads and
 * saves test only the sign-in.
 */
#include "cloud/GooglePlayCloudSaveProvider.h"

#include <chrono>

#include "platform/scene/Engine.h"
#include "platform/services/GameServices.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/SavedGames.h"

namespace trovanix {

namespace {
std::string statusName(SavedGameRequestStatus status) { return std::string(toString(status)); }

// A failed request's text: the status, and the slot file's reason when it was the cause (a full
// disk, a cloud folder that is a file); a damaged slot is said as such, so that it is not taken
// for cloud storage that is switched off.
std::string failure(const char* request, SavedGameRequestStatus status, const SavedGames& saved) {
    const SavedGames::Problem& problem = saved.lastProblem();
    if (problem.damaged) return "Cloud " + problem.text;
    // With the request "ReadBinaryData" and the problem text "disk full", this gives
    // "ReadBinaryData failed: <status> (disk full)"; without a problem text the brackets are left
    // out.
    std::string text = std::string(request) + " failed: " + statusName(status);
    if (!problem.text.empty()) text += " (" + problem.text + ")";
    return text;
}
}  // namespace

// Only a reference is kept, so the engine must outlive this provider.
GooglePlayCloudSaveProvider::GooglePlayCloudSaveProvider(Engine& engine) : engine_(engine) {}

void GooglePlayCloudSaveProvider::later(std::function<void()> outcome) {
    // The queued lambda holds a weak pointer, which does not keep life_ alive, so it can tell when
    // the provider has gone.
    MainThreadQueue::For(engine_).post([alive = std::weak_ptr<char>(life_), outcome = std::move(outcome)] {
        // An empty function would throw here, so callers pass a lambda that tests the user's
        // callback itself.
        if (!alive.expired()) outcome();
    });
}

// Wraps a client completion so that it does nothing once this provider is gone.
template <class F>
auto GooglePlayCloudSaveProvider::guarded(F f) {
    // The generic argument list lets one wrapper serve completions with different parameters. The
    // deduced return type requires this definition to stand before its first use below.
    return [alive = std::weak_ptr<char>(life_), f = std::move(f)](auto&&... args) mutable {
        // The check must come before f, because the open completions use `this`. Check and call
        // are separate steps, so the provider has to be destroyed on the thread that runs the
        // completions.
        if (!alive.expired()) f(std::forward<decltype(args)>(args)...);
    };
}

bool GooglePlayCloudSaveProvider::IsAuthenticated() const {
    const GameServices* client = engine_.services().get<GameServices>();
    // A null client counts as not signed in, and the user is asked about only when there is one.
    return client && client->hasLocalUser() && client->localUserAuthenticated();
}

void GooglePlayCloudSaveProvider::Initialize(CompleteCallback onComplete) {
    try {
        GameServices::For(engine_).Activate();
        // Set only after Activate has returned without throwing. The flag changes at once, so
        // IsInitialized() is already true before onComplete runs.
        isInitialized_ = true;
        later([onComplete] {
            if (onComplete) onComplete(true, "Google Play Games initialized.");
        });
    } catch (const std::exception& e) {
        // This also clears the result of an earlier success, so Authenticate refuses until a new
        // Initialize succeeds.
        isInitialized_ = false;
        // The text is copied into the lambda because the exception is gone by the time the queued
        // outcome runs.
        later([onComplete, message = std::string("Google Play Games initialization failed: ") + e.what()] {
            if (onComplete) onComplete(false, message);
        });
    }
}

void GooglePlayCloudSaveProvider::Authenticate(CompleteCallback onComplete) {
    if (!isInitialized_) {
        // Even an immediate refusal is queued, so the callback does not run before Authenticate
        // has returned.
        later([onComplete] {
            if (onComplete) onComplete(false, "Google Play Games is not initialized.");
        });
        return;
    }
    try {
        GameServices::For(engine_).Authenticate(guarded([onComplete](SignInStatus status) {
            if (!onComplete) return;
            if (status == SignInStatus::Success)
                onComplete(true, "Google Play Games authentication succeeded.");
            else
                onComplete(false, "Google Play Games authentication failed: " + std::string(toString(status)));
        }));
    } catch (const std::exception& e) {
        later([onComplete, message = std::string("Google Play Games authentication exception: ") + e.what()] {
            if (onComplete) onComplete(false, message);
        });
    }
}

void GooglePlayCloudSaveProvider::LoadBytes(BytesCallback onSuccess, ErrorCallback onError) {
    // Captures the callback by value, since the completions can run after LoadBytes has returned.
    auto fail = [onError](const std::string& message) {
        if (onError) onError(message);
    };
    if (!IsAuthenticated()) {
        later([fail] { fail("Google Play Games is not authenticated."); });
        return;
    }
    try {
        // The completions below hold this client by reference, so it must outlive the requests it
        // has pending.
        SavedGames& saved = SavedGames::For(engine_);
        saved.Open(std::string(SAVE_FILENAME), SavedGameDataSource::ReadCacheOrNetwork,
                   SavedGameConflictStrategy::UseLongestPlaytime,
                   guarded([this, &saved, onSuccess, fail](SavedGameRequestStatus status,
                                                           std::optional<SavedGameMetadata> slot) {
                       // A successful status without a slot is refused too, because the slot is
                       // dereferenced below.
                       if (status != SavedGameRequestStatus::Success || !slot) {
                           fail(failure("OpenSnapshotForRead", status, saved));
                           return;
                       }
                       // A completion that runs after LoadBytes has returned is outside the outer
                       // try, so it needs its own. It calls fail directly, without queueing it
                       // again.
                       try {
                           saved.ReadBinaryData(*slot, guarded([&saved, onSuccess, fail](SavedGameRequestStatus readStatus, Bytes data) {
                               if (readStatus != SavedGameRequestStatus::Success) {
                                   fail(failure("ReadBinaryData", readStatus, saved));
                                   return;
                               }
                               // Empty data is passed on as a success, since that is how a slot
                               // that was never written is reported.
                               if (onSuccess) onSuccess(data);
                           }));
                       } catch (const std::exception& e) {
                           fail(std::string("Saved game load exception: ") + e.what());
                       }
                   }));
    } catch (const std::exception& e) {
        later([fail, message = std::string("Saved game load exception: ") + e.what()] { fail(message); });
    }
}

void GooglePlayCloudSaveProvider::SaveBytes(const Bytes& data, const std::string& description, SuccessCallback onSuccess,
                                            ErrorCallback onError) {
    auto fail = [onError](const std::string& message) {
        if (onError) onError(message);
    };
    if (!IsAuthenticated()) {
        later([fail] { fail("Google Play Games is not authenticated."); });
        return;
    }
    // Empty bytes are how a load reports a slot that was never written, so storing them would make
    // the two cases look alike.
    if (data.empty()) {
        later([fail] { fail("SaveBytes received empty data."); });
        return;
    }
    try {
        SavedGames& saved = SavedGames::For(engine_);
        // The completion captures copies of data and description, because the caller's references
        // need not last until the slot is open.
        saved.Open(std::string(SAVE_FILENAME), SavedGameDataSource::ReadCacheOrNetwork,
                   SavedGameConflictStrategy::UseLongestPlaytime,
                   guarded([this, &saved, data, description, onSuccess, fail](SavedGameRequestStatus status,
                                                                              std::optional<SavedGameMetadata> slot) {
                       if (status != SavedGameRequestStatus::Success || !slot) {
                           fail(failure("OpenSnapshotForWrite", status, saved));
                           return;
                       }
                       // Played time is the time since the app started, so a conflict between two
                       // devices keeps the save of the longer-running app.
                       SavedGameMetadataUpdate update;
                       update.description = description.empty() ? std::string(DEFAULT_DESCRIPTION) : description;
                       // Converts seconds to whole milliseconds, dropping the fraction: 12.3456 s
                       // becomes 12345 ms. The clock is read once the slot is open, not when
                       // SaveBytes was called.
                       update.playedTime = std::chrono::milliseconds(
                           static_cast<std::int64_t>(engine_.time().realtimeSinceStartup() * 1000.0));
                       try {
                           saved.CommitUpdate(*slot, std::move(update), data,
                                              guarded([&saved, onSuccess, fail](SavedGameRequestStatus commitStatus,
                                                                                std::optional<SavedGameMetadata>) {
                                                  if (commitStatus != SavedGameRequestStatus::Success) {
                                                      fail(failure("CommitUpdate", commitStatus, saved));
                                                      return;
                                                  }
                                                  // Success is reported only after the commit has
                                                  // succeeded; an opened slot alone does not mean that
                                                  // anything was stored.
                                                  if (onSuccess) onSuccess();
                                              }));
                       } catch (const std::exception& e) {
                           fail(std::string("Saved game commit exception: ") + e.what());
                       }
                   }));
    } catch (const std::exception& e) {
        later([fail, message = std::string("Saved game commit exception: ") + e.what()] { fail(message); });
    }
}

}  // namespace trovanix
