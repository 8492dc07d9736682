/*
 * Turns the cloud enums into their value names through arrays indexed by the enum's number, and
 * joins a result's fields into one log line.
 */
#include "cloud/CloudSyncResult.h"

#include <array>

namespace trovanix {

std::string_view toString(CloudAvailabilityState state) {
    // The position is the enum's number: NoCloudStorage = 3 picks names[3], so a new value needs
    // its name at the same index.
    static constexpr std::array<std::string_view, 5> names = {"Unknown", "Ready", "NoPlatformLogin", "NoCloudStorage", "Error"};
    // A negative value becomes a huge size_t, so the single bound check below covers both ends.
    const auto i = static_cast<std::size_t>(state);
    return i < names.size() ? names[i] : "Unknown";
}

std::string_view toString(CloudSyncAction action) {
    static constexpr std::array<std::string_view, 6> names = {"None",      "UploadedLocalToCloud", "DownloadedCloudToLocal",
                                                               "KeptLocal", "KeptCloud",            "Failed"};
    const auto i = static_cast<std::size_t>(action);
    return i < names.size() ? names[i] : "None";
}

std::string CloudSyncResult::ToString() const {
    return "Success=" + std::string(Success ? "True" : "False") + ", Action=" + std::string(toString(Action)) +
           ", Message=" + Message;
}

}  // namespace trovanix
