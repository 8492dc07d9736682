// The delivered count and its label, the crash count, and the Extreme failure.

#include "core/Settings.h"
#include "level/Pallet.h"
#include "platform/render/ParticleSystem.h"
#include "session/session_fixture.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {
// The setting is written through the profile callback, which runs after this function has
// returned; that is why the value is captured by copy. The value 4 gives the Extreme difficulty
// used below.
SessionLevelOptions difficulty(int value, std::string scene = "7") {
    SessionLevelOptions o;
    o.scene = std::move(scene);
    o.profile = [value](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kDifficulty, value); };
    return o;
}
}  // namespace

// The count goes 0, 1, 0, -1 against a total of 2. Each change sets the blink colour at once, so
// the colour is checked before any time is run.
TEST(SessionCounts, DeliveredLabelFollowsTheLevelAndBlinksGreenOrRed) {
    SessionLevel level;
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "0/2");
    EXPECT_FLOAT_EQ(level.ui->flow().toDeliver(), 2);

    level.manager().DeliverPallet(level.pallet(1), level.point(1));
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "1/2");
    EXPECT_EQ(level.colour("PalletsDeliveryStatusLabel"), level.ui->flow().widgets()._blinkGreenIconColor);
    EXPECT_TRUE(level.e.logSink->contains(LogLevel::Info, "Adding palet delivered"));
    level.run(0.6);
    EXPECT_EQ(level.colour("PalletsDeliveryStatusLabel"), level.ui->flow().widgets()._baseIconColor) << "faded back in 0.5 s";

    level.manager().UndeliverPallet(level.pallet(1), level.point(1));
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "0/2");
    EXPECT_EQ(level.colour("PalletsDeliveryStatusLabel"), level.ui->flow().widgets()._blinkRedIconColor);
    EXPECT_TRUE(level.e.logSink->contains(LogLevel::Info, "Removing palet delivered"));
    // The count is not clamped.
    level.ui->UnregisterPalletDelivery();
    // This call goes straight to the UI without a pallet being undelivered, which takes the count
    // from 0 to -1. The label prints the negative number as it is.
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "-1/2");
    EXPECT_FLOAT_EQ(level.ui->flow().delivered(), -1);
}

// The total comes from the three checkpoints in the layout, and collecting one raises the same
// label that pallets use elsewhere.
TEST(SessionCounts, CheckpointCourseCountsCheckpoints) {
    SessionLevelOptions o;
    o.scene = "t_0";
    o.levelId = 100;
    o.layout.checkpoints = 3;
    SessionLevel level(o);
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "0/3");
    for (const char* group : {"PalletsGroup", "ForkGroup", "CrashesGroup", "TimerGroup"})
        EXPECT_FALSE(level.shown(group)) << group;
    level.manager().CollectCheckpoint(level.object("Checkpoint0"));
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "1/3");
}

TEST(SessionCounts, CrashCountsShowsTheMarkerAndTheParticlesWhereItHappened) {
    SessionLevel level;
    level.closeStartPopup();
    GameObject& prop = level.object("Pallet0");
    // Each call adds one crash whatever the second argument is: two calls with 5 give a count of
    // 2, not 10.
    level.ui->flow().TimePenaltyOnCollision(&prop, 5);
    level.ui->flow().TimePenaltyOnCollision(&prop, 5);
    EXPECT_FLOAT_EQ(level.ui->flow().crashes(), 2);
    EXPECT_EQ(level.text("CrashesLabel"), "2");
    EXPECT_EQ(level.colour("CrashesLabel"), level.ui->flow().widgets()._blinkRedIconColor);
    EXPECT_TRUE(level.shown("CrashPenaltyMarker"));
    GameObject& fx = level.object("CollisionFX");
    EXPECT_TRUE(fx.activeInHierarchy());
    EXPECT_EQ(fx.transform().position(), prop.transform().position());
    // One effect object serves all crashes. It is moved to the object that was hit and played
    // again, so its play count matches the number of crashes.
    EXPECT_EQ(fx.GetComponent<ParticleSystem>()->playCount(), 2u);
    EXPECT_FALSE(level.ui->flow().levelFailed()) << "Normal difficulty";
    EXPECT_EQ(level.e->services().getOrCreate<UiSound>().history().countOf("crash"), 2u);
}

// The failure takes effect in two stages: the crash ends the level and shows the message at once,
// while the summary state and the failed screen come after the delay.
TEST(SessionExtreme, FirstCrashFailsTheLevelAndTheFailedScreenFollowsThreeSecondsLater) {
    SessionLevel level(difficulty(4));
    EXPECT_TRUE(level.shown("LevelStartPopupExtreme"));
    EXPECT_EQ(level.text("ExtremeDifficultyLabel"), "Extreme");
    level.closeStartPopup("ExtremePopupStartButton");
    level.touchPedal();
    // Both pallets delivered: the finish is shown.
    level.manager().DeliverPallet(level.pallet(0), level.point(0));
    level.manager().DeliverPallet(level.pallet(1), level.point(1));
    // Finish has to be visible before the crash; otherwise the later check that it is hidden would
    // pass without the failure having done anything.
    ASSERT_TRUE(level.shown("Finish"));

    level.ui->flow().TimePenaltyOnCollision(&level.object("Pallet0"), 0);
    EXPECT_TRUE(level.ui->flow().levelFailed());
    EXPECT_TRUE(level.ui->flow().ended());
    EXPECT_TRUE(level.shown("FailMessage"));
    EXPECT_FALSE(level.shown("CollisionFX"));
    EXPECT_FALSE(level.shown("Finish"));
    // A second crash reports nothing more.
    level.ui->flow().TimePenaltyOnCollision(&level.object("Pallet1"), 0);
    // 2.9 s and then 3.05 s after the crash bracket the three-second delay.
    level.run(2.9);
    EXPECT_FALSE(level.ui->flow().summaryDisplayed());
    level.run(0.15);
    EXPECT_TRUE(level.ui->flow().summaryDisplayed());
    EXPECT_TRUE(level.shown("LevelFailedScreen"));
    EXPECT_FALSE(level.shown("LevelSummaryScreen"));
    EXPECT_FALSE(level.shown("FailMessage"));
    EXPECT_TRUE(level.ui->flow().levelFinished());
    // Both pallets were delivered before the crash, yet a failed level adds no experience, cash or
    // letters and leaves the level's progress at 0.
    EXPECT_EQ(level.profile->GetExperienceToBeAdded(), 0);
    EXPECT_EQ(level.profile->GetCashToBeAdded(), 0);
    EXPECT_EQ(level.profile->GetLettersToBeAdded(), 0);
    EXPECT_EQ(level.profile->GetLevelProgress(7), 0);
    // Gives the panel time to come to rest; its final place is 67 above the centre, not the centre
    // itself.
    level.run(1);
    EXPECT_EQ(level.object("LevelFailedPanel").transform().localPosition(), Vector3(0, 67, 0));
}

// The difficulty is the same 4 that fails an ordinary level at the first crash, so only the scene
// makes the difference. The crash itself is still counted.
TEST(SessionExtreme, NoFailureInSandboxRandomOrRodeoLevels) {
    for (const char* scene : {"Sandbox", "Random_1", "r_1"}) {
        SCOPED_TRACE(scene);
        SessionLevel level(difficulty(4, scene));
        level.ui->flow().TimePenaltyOnCollision(&level.object("Pallet0"), 0);
        // Runs longer than the three-second delay of the failed screen, so a screen that was
        // merely late would be caught too.
        level.run(4);
        EXPECT_FALSE(level.ui->flow().levelFailed());
        EXPECT_FALSE(level.ui->flow().ended());
        EXPECT_FALSE(level.ui->flow().summaryDisplayed());
        EXPECT_FLOAT_EQ(level.ui->flow().crashes(), 1);
    }
}
