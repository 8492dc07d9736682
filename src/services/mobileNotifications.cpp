/*
 * Keeps two local reminders, one per fixed id, on a single notification channel. Start clears the
 * tray, registers the channel and, early in a run, replaces the scheduled reminders with a fresh
 * daily one; SendPalletNotification adds the other on request. Both go through SendNotification,
 * which looks up the id's status to decide between updating, replacing and sending.
 */
#include "services/mobileNotifications.h"

#include <algorithm>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/services/Notifications.h"
#include "platform/ui/Localization.h"

namespace trovanix {

void mobileNotifications::Start() {
    NotificationService& service = NotificationService::For(engine());
    service.CancelAllDisplayedNotifications();
    service.RegisterChannel({kChannelId, "Trovanix", "Generic notifications", 3});
    // Only a launch that reached the menu in its first seconds schedules the reminder again; a
    // later return to the menu in the same run leaves it as it is.
    if (engine().time().realtimeSinceStartup() < 5.0f) {
        // This drops a pending pallet reminder too, not only the daily one that is sent again
        // next.
        service.CancelAllScheduledNotifications();
        auto& texts = Localization::of(engine());
        SendNotification(texts.Get("HeyComeBackLabel"), texts.Get("AnotherLevelsAreWaiting"), _DailyPalletTime, _idDaily);
    }
    service.CancelAllDisplayedNotifications();
}

void mobileNotifications::OnApplicationFocus(bool focused) {
    if (focused) CancelAllDisplayedNotificationsFunction();
}

void mobileNotifications::SendNotification(const std::string& title, const std::string& text, int fireTimeInMinutes,
                                          int notificationId) {
    NotificationService& service = NotificationService::For(engine());
    Notification n;
    n.id = notificationId;
    n.channel = kChannelId;
    n.title = title;
    n.text = text;
    // Fire times are absolute UTC ticks: 4320 minutes become 259200 seconds from now, and a
    // negative delay is clamped to 0, which means now.
    n.fireTicks = engine().clock().utcNowTicks() + static_cast<Ticks>(std::max(fireTimeInMinutes, 0)) * 60 * kTicksPerSecond;
    // Choosing by status keeps one notification per id: a pending one is rewritten in place, and
    // one already delivered is withdrawn before the new one is sent.
    switch (service.CheckScheduledNotificationStatus(notificationId)) {
        case NotificationStatus::Scheduled: service.UpdateScheduledNotification(n); break;
        case NotificationStatus::Delivered:
            service.CancelNotification(notificationId);
            service.SendNotification(n);
            break;
        case NotificationStatus::Unknown: service.SendNotification(n); break;
        case NotificationStatus::Unavailable: break;
    }
}

void mobileNotifications::CancelAllDisplayedNotificationsFunction() {
    NotificationService::For(engine()).CancelAllDisplayedNotifications();
}

void mobileNotifications::SendPalletNotification() {
    auto& texts = Localization::of(engine());
    SendNotification(texts.Get("HeyComeBackLabel"), texts.Get("LootPalletIsReadyToCollectLabel"), 60, _idPallet);
}

TROVANIX_REGISTER_COMPONENT(mobileNotifications) { fields.add("_DailyPalletTime", &mobileNotifications::_DailyPalletTime); }

}  // namespace trovanix
