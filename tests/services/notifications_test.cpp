// The menu's reminders over the local notification service: scheduled at a launch's menu start,
// replaced or updated by id, the tray cleared at start and on focus, kept across runs, and a clock
// set back moving no reminder into a storm.

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/Engine.h"
#include "platform/services/Advertising.h"
#include "platform/services/Notifications.h"
#include "profile/PlayerDataManager.h"
#include "services/mobileNotifications.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::TempDir;
using trovanix::testing::TestEngine;

namespace {

constexpr Ticks kMinute = 60 * kTicksPerSecond;

struct Launch {
    TestEngine e;
    ManualClock* clock = nullptr;
    explicit Launch(const std::filesystem::path& data, Ticks now) : e(options(data)) {
        auto owned = std::make_unique<ManualClock>(now);
        clock = owned.get();
        e->setClock(std::move(owned));
    }
    static EngineOptions options(const std::filesystem::path& data) {
        EngineOptions o;
        o.dataDir = data;
        return o;
    }
    LocalNotifications& service() { return static_cast<LocalNotifications&>(NotificationService::For(*e)); }
    mobileNotifications& startMenu() {
        auto& n = e->CreateObject("Notifications").AddComponent<mobileNotifications>();
        e->Step(0.02);
        return n;
    }
};

const Ticks kStart = ManualClock().utcNowTicks();

}  // namespace

TEST(Notifications, TheMenuStartOfALaunchSchedulesTheComeBackReminderAndClearsTheTray) {
    TempDir data;
    Launch first(data.path(), kStart);
    first.startMenu();
    ASSERT_EQ(first.service().notifications().size(), 1u);
    const Notification& n = first.service().notifications()[0];
    EXPECT_EQ(n.id, mobileNotifications::_idDaily);
    EXPECT_EQ(n.channel, "Trovanix channel");
    EXPECT_EQ(n.title, "Hey, come back!");
    EXPECT_EQ(n.fireTicks, kStart + 4320 * kMinute);
    EXPECT_EQ(first.service().channels().at(0).name, "Trovanix");
    EXPECT_EQ(first.service().CheckScheduledNotificationStatus(0), NotificationStatus::Scheduled);

    // Three days later the reminder was delivered; the next launch clears it and schedules anew.
    Launch later(data.path(), kStart + 4321 * kMinute);
    EXPECT_EQ(later.service().CheckScheduledNotificationStatus(0), NotificationStatus::Delivered);
    later.startMenu();
    ASSERT_EQ(later.service().notifications().size(), 1u);
    EXPECT_EQ(later.service().notifications()[0].fireTicks, kStart + (4321 + 4320) * kMinute);

    // A menu reached later in the same run does not schedule it again.
    later.e->Advance(10);
    later.clock->set(kStart + 4400 * kMinute);
    later.startMenu();
    EXPECT_EQ(later.service().notifications()[0].fireTicks, kStart + (4321 + 4320) * kMinute);
}

TEST(Notifications, AnIdIsUpdatedWhenScheduledResentWhenDeliveredAndSkippedWhenUnavailable) {
    TempDir data;
    Launch run(data.path(), kStart);
    auto& menu = run.startMenu();
    menu.SendPalletNotification();
    menu.SendPalletNotification();  // scheduled: updated, not added
    ASSERT_EQ(run.service().notifications().size(), 2u);
    run.clock->set(kStart + 61 * kMinute);
    EXPECT_EQ(run.service().CheckScheduledNotificationStatus(1), NotificationStatus::Delivered);
    menu.SendPalletNotification();  // delivered: cancelled and sent again
    EXPECT_EQ(run.service().CheckScheduledNotificationStatus(1), NotificationStatus::Scheduled);
    EXPECT_EQ(run.service().notifications().size(), 2u);
    menu.SendNotification("t", "x", -30, 7);  // no wait below zero
    EXPECT_EQ(run.service().CheckScheduledNotificationStatus(7), NotificationStatus::Delivered);
    menu.OnApplicationFocus(true);  // the tray is cleared
    EXPECT_EQ(run.service().CheckScheduledNotificationStatus(7), NotificationStatus::Unknown);

    ServiceOutcomesOf(*run.e).notificationsAvailable = false;
    menu.SendNotification("t", "x", 5, 9);
    ServiceOutcomesOf(*run.e).notificationsAvailable = true;
    EXPECT_EQ(run.service().CheckScheduledNotificationStatus(9), NotificationStatus::Unknown);
}

TEST(Notifications, AClockSetBackKeepsEachReminderItsDelay) {
    TempDir data;
    Launch run(data.path(), kStart);
    auto& menu = run.startMenu();
    menu.SendPalletNotification();
    run.clock->set(kStart - 365 * 24 * 60 * kMinute);  // a year back
    EXPECT_EQ(run.service().CheckScheduledNotificationStatus(1), NotificationStatus::Scheduled);
    for (const auto& n : run.service().notifications()) EXPECT_GT(n.fireTicks, run.clock->utcNowTicks());
    run.clock->advanceSeconds(61 * 60);
    EXPECT_EQ(run.service().CheckScheduledNotificationStatus(1), NotificationStatus::Delivered);
    EXPECT_EQ(run.service().CheckScheduledNotificationStatus(0), NotificationStatus::Scheduled);  // three days, not a year
}

TEST(Notifications, AProfileMadeFreshWhileTheMenuIsKnownSchedulesTheLootPalletReminder) {
    TempDir data;
    Launch launch(data.path(), kStart);
    launch.e->CreateObject("UI Root");
    launch.startMenu();
    PlayerDataManager* profile = PlayerDataManager::Instance(*launch.e);
    launch.e->Step(0.02);  // the profile's start: it knows the menu now
    ASSERT_EQ(launch.service().notifications().size(), 1u) << "only the come-back reminder so far";
    for (const std::filesystem::path& file :
         {profile->GetPreferredSaveFilePath(), std::filesystem::path(profile->GetPreferredSaveFilePath().string() + ".bak"),
          profile->GetLegacySaveFilePath()})
        std::filesystem::remove(file);
    profile->thisIsFirstSession = false;
    profile->LoadUserData();  // no save file any more: a fresh profile
    ASSERT_TRUE(profile->thisIsFirstSession);
    ASSERT_EQ(launch.service().notifications().size(), 2u);
    const Notification& pallet = launch.service().notifications()[1];
    EXPECT_EQ(pallet.id, mobileNotifications::_idPallet);
    EXPECT_EQ(pallet.fireTicks, kStart + 60 * kMinute);
}
