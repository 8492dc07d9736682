/*
 * Answers provider calls with no storage behind them: Initialize succeeds, while sign-in and both
 * transfers report an error. The answers are queued through later(), so callers need no special
 * case for their timing.
 */
#include "cloud/NullCloudSaveProvider.h"

#include "platform/services/MainThreadQueue.h"

namespace trovanix {

void NullCloudSaveProvider::later(std::function<void()> outcome) {
    // Holding life_ weakly lets a queued answer notice that the provider is gone and drop itself.
    MainThreadQueue::For(engine_).post([alive = std::weak_ptr<char>(life_), outcome = std::move(outcome)] {
        if (!alive.expired()) outcome();
    });
}

void NullCloudSaveProvider::Initialize(CompleteCallback onComplete) {
    isInitialized_ = true;
    later([onComplete] {
        if (onComplete) onComplete(true, "Null cloud provider initialized.");
    });
}

void NullCloudSaveProvider::Authenticate(CompleteCallback onComplete) {
    isAuthenticated_ = false;
    later([onComplete] {
        if (onComplete) onComplete(false, "Null cloud provider does not support authentication.");
    });
}

// Reports an error rather than empty bytes, which would mean a slot that exists but was never
// written.
void NullCloudSaveProvider::LoadBytes(BytesCallback, ErrorCallback onError) {
    later([onError] {
        if (onError) onError("Null cloud provider has no cloud save data.");
    });
}

void NullCloudSaveProvider::SaveBytes(const Bytes&, const std::string&, SuccessCallback, ErrorCallback onError) {
    later([onError] {
        if (onError) onError("Null cloud provider cannot save data.");
    });
}

}  // namespace trovanix
