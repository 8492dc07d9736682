#pragma once
// The local-notification service: channels, notifications sent under an id with a fire time, the
// status of an id, updates and cancels. LocalNotifications stands in for the device's: it keeps
// its notifications in "notifications.json" in the data folder (they outlive the run, as the
// device's do) and shows nothing; a notification whose fire time passed counts as delivered.
//
// A clock set back after a notification was scheduled moves its fire time back with it, so a
// reminder keeps its delay: none fires late by the jump, and none is dropped.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/Device.h"

namespace trovanix {

class Engine;

struct NotificationChannel {
    std::string id, name, description;
    int importance = 3;  // none 0, low 2, default 3, high 4
};

enum class NotificationStatus { Unavailable, Unknown, Scheduled, Delivered };
const char* toString(NotificationStatus status);

struct Notification {
    int id = 0;
    std::string channel, title, text;
    Ticks fireTicks = 0;        // UTC
    Ticks scheduledAtTicks = 0;  // UTC, when it was sent or last updated
};

class NotificationService {
public:
    virtual ~NotificationService() = default;
    // The engine's service: the registered one, else LocalNotifications on the data folder.
    static NotificationService& For(Engine& engine);

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    virtual void SendNotification(const Notification& n) = 0;
    virtual void UpdateScheduledNotification(const Notification& n) = 0;
    virtual NotificationStatus CheckScheduledNotificationStatus(int id) = 0;
    virtual void CancelNotification(int id) = 0;
    virtual void CancelAllScheduledNotifications() = 0;
    virtual void CancelAllDisplayedNotifications() = 0;
};

class LocalNotifications final : public NotificationService {
public:
    LocalNotifications(Engine& engine, std::filesystem::path file);
    void RegisterChannel(const NotificationChannel& channel) override;
    void SendNotification(const Notification& n) override;
    void UpdateScheduledNotification(const Notification& n) override;
    NotificationStatus CheckScheduledNotificationStatus(int id) override;
    void CancelNotification(int id) override;
    void CancelAllScheduledNotifications() override;
    void CancelAllDisplayedNotifications() override;

    const std::vector<Notification>& notifications();
    const std::vector<NotificationChannel>& channels() const { return channels_; }

private:
    void load();
    void save() const;
    void followClock();
    Engine& engine_;
    std::filesystem::path file_;
    mutable std::string lastWritten_;  // the text of the last successful write: the same list is not written again
    std::vector<NotificationChannel> channels_;
    std::vector<Notification> notifications_;
};

}  // namespace trovanix
