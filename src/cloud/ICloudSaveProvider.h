#pragma once
// A cloud provider moves opaque save bytes between the device and one cloud save slot. Every
// operation returns at once and reports exactly one outcome on a later frame of the main thread
// through the callbacks it was given (an empty callback is simply not called). Providers never
// throw to their caller and keep no retry state; CloudSaveManager runs at most one load and one
// save at a time.

#include <functional>
#include <string>

#include "platform/storage/FileSystem.h"

namespace trovanix {

class ICloudSaveProvider {
public:
    using CompleteCallback = std::function<void(bool success, const std::string& message)>;
    using BytesCallback = std::function<void(const Bytes& bytes)>;
    using SuccessCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const std::string& message)>;

    virtual ~ICloudSaveProvider() = default;

    virtual bool IsInitialized() const = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual std::string ProviderName() const = 0;
    virtual void Initialize(CompleteCallback onComplete) = 0;
    virtual void Authenticate(CompleteCallback onComplete) = 0;
    // Empty bytes for a slot that was never written.
    virtual void LoadBytes(BytesCallback onSuccess, ErrorCallback onError) = 0;
    virtual void SaveBytes(const Bytes& data, const std::string& description, SuccessCallback onSuccess,
                           ErrorCallback onError) = 0;
};

}  // namespace trovanix
