#pragma once
// The cloud save's shared types: what the menu shows about the cloud, and what a synchronisation
// did.

#include <cstdint>
#include <string>
#include <string_view>

namespace trovanix {

enum class CloudAvailabilityState : std::int32_t {
    Unknown = 0,
    Ready = 1,
    NoPlatformLogin = 2,
    NoCloudStorage = 3,
    Error = 4,
};

enum class CloudSyncAction : std::int32_t {
    None = 0,
    UploadedLocalToCloud = 1,
    DownloadedCloudToLocal = 2,
    KeptLocal = 3,
    KeptCloud = 4,  // never produced; kept so the values keep their numbers
    Failed = 5,
};

// Value names, as logs and results print them.
std::string_view toString(CloudAvailabilityState state);
std::string_view toString(CloudSyncAction action);

struct CloudSyncResult {
    bool Success = false;
    CloudSyncAction Action = CloudSyncAction::None;
    std::string Message;

    // "Success=True, Action=KeptLocal, Message=..."
    std::string ToString() const;
};

}  // namespace trovanix
