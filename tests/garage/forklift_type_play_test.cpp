// A forklift type bought and equipped in the garage is what the next level drives: the profile
// keeps it across a restart and the level's forklift takes its engine factor.

#include <gtest/gtest.h>

#include "bot/LevelRun.h"
#include "garage/GarageRules.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Each call builds its own engine on the folder named in the options, so the run starts from the
// profile saved there. The Bullet world is set before PlayLevel so that the level is played on it;
// a run not finished by the 300 second limit fails the caller's check with its stopReason.
bot::PlaySummary playLevel1(const EngineOptions& options) {
    TestEngine e(options);
    e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
    bot::PlayOptions o;
    o.scene = "1";
    o.levelId = 1;
    o.maxSeconds = 300;
    return bot::PlayLevel(*e, o);
}

}  // namespace

TEST(GarageForkliftType, TheEquippedTypeDrivesTheNextLevel) {
    TempDir baseFolder, tunedFolder;
    EngineOptions base, tuned;
    base.dataDir = baseFolder.path();
    tuned.dataDir = tunedFolder.path();
    {
        TestEngine e(tuned);
        PlayerDataManager& pdm = *PlayerDataManager::Instance(*e);
        const GarageCatalogue catalogue = GarageCatalogue::load(tuned.contentDir / "config" / "garage_items.json");
        GarageRules garage(pdm, catalogue);
        garage.GrantStartingItems();
        pdm.AddCash(100000);
        // Buy refuses a locked item, so the fee comes first; 100000 covers the 10000 fee and the
        // price. Buy also equips the type.
        ASSERT_TRUE(garage.UnlockByFee(GarageCategory::ForkliftTypes, 5));
        ASSERT_EQ(garage.Buy(GarageCategory::ForkliftTypes, 5), BuyResult::Bought);
    }
    const auto plain = playLevel1(base);
    const auto withType5 = playLevel1(tuned);
    ASSERT_TRUE(plain.finished) << plain.stopReason;
    ASSERT_TRUE(withType5.finished) << withType5.stopReason;
    EXPECT_EQ(withType5.delivered, withType5.toDeliver);
    // Both runs play the same level and differ in their profiles, so unequal times show that the
    // equipped type reached the driving.
    EXPECT_NE(plain.time, withType5.time);

    TestEngine after(tuned);
    EXPECT_EQ(PlayerDataManager::Instance(*after)->GetCurrentForkliftType(), 5);
}
