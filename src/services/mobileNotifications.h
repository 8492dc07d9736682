#pragma once
// The menu's local notifications: the come-back reminder three days after a launch and the
// loot-pallet reminder, on the channel "Trovanix channel"; the tray is cleared when the menu
// starts and when the app gains focus.

#include <string>

#include "platform/scene/Component.h"

namespace trovanix {

class mobileNotifications : public Component {
    TROVANIX_COMPONENT(mobileNotifications)
public:
    static constexpr int _idDaily = 0;
    static constexpr int _idPallet = 1;
    int _DailyPalletTime = 4320;  // minutes (three days)

    static constexpr const char* kChannelId = "Trovanix channel";

    void Start() override;
    void OnApplicationFocus(bool focused) override;

    // Schedules, replaces or updates the notification of the id by its status; nothing when the
    // service is unavailable. A negative delay counts as none.
    void SendNotification(const std::string& title, const std::string& text, int fireTimeInMinutes, int notificationId);
    void CancelAllDisplayedNotificationsFunction();
    // The loot-pallet reminder, an hour from now.
    void SendPalletNotification();
};

}  // namespace trovanix
