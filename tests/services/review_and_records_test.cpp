// The review prompt's rule from a table of counters, and the game services' records that outlive a
// run (listed by `trovanix profile` after a bot run of level 1).

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/Engine.h"
#include "platform/services/Device.h"
#include "platform/services/GameServices.h"
#include "platform/storage/Preferences.h"
#include "profile/PlayerDataManager.h"
#include "support/RunProgram.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::testing;

TEST(ReviewPrompt, ShowsExactlyWhenItsCountersSay) {
    constexpr Ticks kDay = 24LL * 3600 * kTicksPerSecond;
    const struct {
        int sessions, levels, reviewed;
        const char* version;
        Ticks lastAgo;  // 0: never asked
        bool ask;
    } cases[] = {
        {2, 10, 0, "", 0, false},     // two launches
        {3, 4, 0, "", 0, false},      // four level ends
        {3, 5, 0, "", 0, true},       // both thresholds reached
        {9, 50, 1, "", 0, false},     // chose to rate already
        {9, 50, 0, "2.0", 0, false},  // prompted in this version
        {9, 50, 0, "1.0", 10 * kDay, false},   // another version, but within 30 days
        {9, 50, 0, "1.0", 31 * kDay, true},    // another version, 31 days ago
        {9, 50, 0, "1.0", -5 * kDay, false},   // a prompt "in the future": the clock went back
    };
    for (const auto& c : cases) {
        TestEngine e;
        auto owned = std::make_unique<ManualClock>();
        ManualClock* clock = owned.get();
        e->setClock(std::move(owned));
        PlayerDataManager& pdm = *PlayerDataManager::Instance(*e);
        Preferences& prefs = e->prefs();
        prefs.SetInt(PlayerDataManager::KEY_SESSIONS, c.sessions);
        prefs.SetInt(PlayerDataManager::KEY_LEVELS, c.levels);
        prefs.SetInt(PlayerDataManager::KEY_LIKELY_REVIEWED, c.reviewed);
        prefs.SetString(PlayerDataManager::KEY_LAST_REQUEST_VERSION, c.version);
        if (c.lastAgo != 0)
            prefs.SetString(PlayerDataManager::KEY_LAST_REQUEST_TIME, std::to_string(clock->utcNowTicks() - c.lastAgo));
        EXPECT_EQ(pdm.CanAskForReview(), c.ask) << c.sessions << " " << c.levels << " " << c.version;
        if (c.ask) {
            pdm.MarkRequested();
            EXPECT_FALSE(pdm.CanAskForReview()) << "never twice in one version";
            EXPECT_EQ(prefs.GetString(PlayerDataManager::KEY_LAST_REQUEST_VERSION), "2.0");
        }
    }
}

TEST(GameServicesRecords, AchievementsOfABotRunOfLevel1AreListedByTheProfile) {
    TempDir data;
    const auto play = runProgram({"play", "1", "--data-dir", data.path().string()});
    ASSERT_EQ(play.status, 0) << play.err;
    const GameServices::Records records = GameServices::ReadRecords(data.path() / GameServices::kRecordsFileName);
    ASSERT_FALSE(records.achievements.empty());
    const auto profile = runProgram({"profile", "--data-dir", data.path().string()});
    ASSERT_EQ(profile.status, 0) << profile.err;
    EXPECT_NE(profile.out.find("Achievements: " + std::to_string(records.achievements.size()) + " (" + records.achievements[0]),
              std::string::npos)
        << profile.out;
    EXPECT_NE(profile.out.find("Leaderboard "), std::string::npos) << profile.out;

    // A second run unlocks nothing new and keeps the best score.
    ASSERT_EQ(runProgram({"play", "1", "--data-dir", data.path().string()}).status, 0);
    const auto again = GameServices::ReadRecords(data.path() / GameServices::kRecordsFileName);
    EXPECT_EQ(again.achievements, records.achievements);
    ASSERT_EQ(again.best.size(), 1u);
    EXPECT_GE(again.best[0].score, records.best[0].score);
}
