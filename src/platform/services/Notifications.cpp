/*
 * Keeps local notifications in a list mirrored to a JSON file, and derives their state from the
 * clock instead of firing anything. The constructor loads the file; sends and cancels change the
 * list and then call save, which skips text it has already written. Status checks, listings and
 * the two bulk cancels call followClock first, so that fire times are compared only after a
 * backward clock jump has been absorbed.
 */
#include "platform/services/Notifications.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/scene/Engine.h"
#include "platform/storage/FileSystem.h"
#include "platform/services/Advertising.h"

namespace trovanix {

const char* toString(NotificationStatus status) {
    switch (status) {
        case NotificationStatus::Unavailable: return "Unavailable";
        case NotificationStatus::Unknown: return "Unknown";
        case NotificationStatus::Scheduled: return "Scheduled";
        case NotificationStatus::Delivered: return "Delivered";
    }
    return "?";
}

NotificationService& NotificationService::For(Engine& engine) {
    // A service registered earlier wins; otherwise the local one is created and registered for
    // later calls to find. With no data folder its path is empty, and load and save then do
    // nothing.
    if (auto* s = engine.services().get<NotificationService>()) return *s;
    const auto dir = engine.options().dataDir;
    return engine.services().set<NotificationService>(
        std::make_shared<LocalNotifications>(engine, dir.empty() ? std::filesystem::path() : dir / "notifications.json"));
}

LocalNotifications::LocalNotifications(Engine& engine, std::filesystem::path file) : engine_(engine), file_(std::move(file)) {
    load();
}

void LocalNotifications::load() {
    if (file_.empty()) return;
    std::string text;
    try {
        text = ReadRegularFile(file_, kMaxContentFileSize);
    } catch (const FileMissingError&) {
        return;
    } catch (const FileError& e) {
        engine_.log().warning(std::string("Notifications file is unreadable (") + e.what() +
                              "); starting without notifications");
        return;
    }
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("notifications") || !doc["notifications"].is_array()) {
        engine_.log().warning("Notifications file " + file_.string() + " is unreadable; starting without notifications");
        return;
    }
    for (const auto& n : doc["notifications"]) {
        // Entries without a whole-number id are dropped, since status checks and cancels find a
        // notification by its id; other absent fields take defaults.
        if (!n.is_object() || !n.value("id", nlohmann::json()).is_number_integer()) continue;
        Notification x;
        x.id = n["id"].get<int>();
        x.channel = n.value("channel", "");
        x.title = n.value("title", "");
        x.text = n.value("text", "");
        x.fireTicks = n.value("fire_ticks", Ticks{0});
        x.scheduledAtTicks = n.value("scheduled_at_ticks", Ticks{0});
        notifications_.push_back(std::move(x));
    }
}

void LocalNotifications::save() const {
    if (file_.empty()) return;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& n : notifications_)
        list.push_back({{"id", n.id}, {"channel", n.channel}, {"title", n.title}, {"text", n.text},
                        {"fire_ticks", n.fireTicks}, {"scheduled_at_ticks", n.scheduledAtTicks}});
    std::string text = nlohmann::ordered_json{{"notifications", list}}.dump(2) + '\n';
    // Saved at every schedule and cancel, mostly unchanged: an unchanged list costs no write and no
    // flush (two of the four per `play`).
    if (text == lastWritten_) return;
    // Cleared before the write, so that after a failure the next save writes again even if the
    // list is back to its earlier text. It also starts empty, so the first save of a run always
    // goes to the file.
    lastWritten_.clear();
    // Through the engine's files: a temporary of its own, replaced in one step (and left out by a
    // program that only looks).
    try {
        engine_.files().writeAllBytesAtomic(file_, Bytes(text.begin(), text.end()));
        lastWritten_ = std::move(text);
    } catch (const FileError& e) {
        engine_.log().warning(std::string("Notifications could not be saved: ") + e.what());
    }
}

// Example: sent at 1000 for 1600, and the clock now reads 400. The delay of 600 is kept: the fire
// time becomes 1000 and the send time 400. The send time has to move too, or the next call would
// shift the fire time again. A delivered notification can become scheduled again this way; a
// forward jump changes nothing here.
void LocalNotifications::followClock() {
    const Ticks now = engine_.clock().utcNowTicks();
    bool moved = false;
    for (auto& n : notifications_)
        if (now < n.scheduledAtTicks) {  // the clock went back since: keep the delay
            n.fireTicks = now + (n.fireTicks - n.scheduledAtTicks);
            n.scheduledAtTicks = now;
            moved = true;
        }
    if (moved) save();
}

const std::vector<Notification>& LocalNotifications::notifications() {
    followClock();
    return notifications_;
}

// Registering an id again replaces its channel in place. Channels live in memory only, as save
// writes just the notifications, so each run has to register them.
void LocalNotifications::RegisterChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
    if (it == channels_.end()) channels_.push_back(channel);
    else *it = channel;
}

void LocalNotifications::SendNotification(const Notification& n) {
    // While unavailable, the call returns silently and a notification already held under the id
    // stays.
    if (!ServiceOutcomesOf(engine_).notificationsAvailable) return;
    Notification x = n;
    x.scheduledAtTicks = engine_.clock().utcNowTicks();
    x.fireTicks = std::max(x.fireTicks, x.scheduledAtTicks);  // never a wait below zero
    // Sending id 7 twice leaves one entry, the newer, at the end of the list.
    std::erase_if(notifications_, [&](const auto& o) { return o.id == n.id; });
    notifications_.push_back(std::move(x));
    save();
}

// An id not in the list is simply added, as by a first send.
void LocalNotifications::UpdateScheduledNotification(const Notification& n) { SendNotification(n); }

NotificationStatus LocalNotifications::CheckScheduledNotificationStatus(int id) {
    if (!ServiceOutcomesOf(engine_).notificationsAvailable) return NotificationStatus::Unavailable;
    followClock();
    for (const auto& n : notifications_)
        if (n.id == id)
            return n.fireTicks <= engine_.clock().utcNowTicks() ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
    return NotificationStatus::Unknown;
}

void LocalNotifications::CancelNotification(int id) {
    std::erase_if(notifications_, [&](const auto& n) { return n.id == id; });
    save();
}

void LocalNotifications::CancelAllScheduledNotifications() {
    followClock();
    const Ticks now = engine_.clock().utcNowTicks();
    // Strictly later than now means scheduled; CancelAllDisplayedNotifications uses the opposite
    // test, so at a given time a notification falls to exactly one of the two.
    std::erase_if(notifications_, [&](const auto& n) { return n.fireTicks > now; });
    save();
}

void LocalNotifications::CancelAllDisplayedNotifications() {
    followClock();
    const Ticks now = engine_.clock().utcNowTicks();
    std::erase_if(notifications_, [&](const auto& n) { return n.fireTicks <= now; });
    save();
}

}  // namespace trovanix
