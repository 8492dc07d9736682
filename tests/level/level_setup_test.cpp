/*
 * Checks how a level sets itself up from its scene data and the player's profile, and how loot
 * pallets, checkpoint courses, survival pallets and pallet movers behave afterwards. Most tests
 * describe a LevelLayout, change the profile in the setup callback, which runs before loading, and
 * then send contacts and advance the clock. Contact results are read only after a run, because the
 * scripts need frames to act. The mover test needs no level and drives a bare TestEngine.
 */
#include <gtest/gtest.h>

#include "core/Settings.h"
#include "level/Checkpoint.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "level/PalletMovers.h"
#include "level/level_rig.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneFile.h"

using namespace trovanix;
using namespace trovanix::testing;

TEST(LevelStart, DifficultySetsUpObstaclesAndTheFinishTime) {
    struct Case {
        int difficulty;
        bool easyObstacle;  // shown after start
        bool hardObstacle;
        float finishInTimeEasy;
    };
    // Each row is difficulty, EasyHides shown, HardOnly shown, finish time. Obstacles and time
    // vary separately: 0 and 3 show the same obstacles but give 30 and 120, and only 2 hides both
    // groups.
    const Case cases[] = {
        {0, true, false, 30}, {1, true, true, 30}, {2, false, false, 120}, {3, true, false, 120}, {4, true, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        LevelLayout layout;
        layout.difficultyGroups = true;
        // The difficulty has to be written in the setup callback, since the obstacles are switched
        // during the load that the constructor performs.
        LevelRig rig(layout, [&](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kDifficulty, c.difficulty); });
        EXPECT_EQ(rig.object("EasyHides").activeSelf(), c.easyObstacle);
        EXPECT_EQ(rig.object("HardOnly").activeSelf(), c.hardObstacle);
        EXPECT_FLOAT_EQ(rig.manager()._finishInTimeEasyChallenge, c.finishInTimeEasy);
        // One undelivered entry for each of the layout's two default pallets.
        EXPECT_EQ(rig.manager()._palletsDeliveryStatus, std::vector<bool>(2, false));
        EXPECT_FALSE(rig.point(0).children()[0]->activeSelf()) << "the floor markings hide until a pallet is lifted";
    }
}

// The layout keeps its two pallets throughout, so only the marker and point counts vary. A normal
// level needs two of each. A reversed one loads with a single point, but no points, or three
// markers, are still refused.
TEST(LevelStart, ListsThatDoNotLineUpAreRefusedAtLoad) {
    struct Case {
        int markers, points;
        bool reversed;
        bool refused;
    };
    const Case cases[] = {{2, 2, false, false}, {1, 2, false, true}, {2, 3, false, true},
                          {2, 1, true, false},  {2, 0, true, true},  {3, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.markers) + " markers, " + std::to_string(c.points) + " points");
        LevelLayout layout;
        layout.markers = c.markers;
        layout.points = c.points;
        layout.reversed = c.reversed;
        // Loading is held back so that the exception comes from rig.load() inside the try block
        // and not from the constructor.
        LevelRig rig(layout, {}, false);
        if (!c.refused) {
            EXPECT_NO_THROW(rig.load());
            continue;
        }
        try {
            rig.load();
            // A non-fatal failure, so the remaining cases are still tried.
            ADD_FAILURE() << "loaded";
        } catch (const SceneLoadError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("object 'LevelManager': component 'LevelManager': the level's lists do not line up: "
                                   "2 pallets under _palletsContainer"),
                      std::string::npos)
                << message;
        }
    }
}

// The first rig starts with loot progress 1 for level 7 and finds the pallet hidden. The second
// starts without it and collects the pallet, which must leave that same value in the profile. The
// inner block destroys the first rig before the second is built.
TEST(LevelStart, ALootPalletFoundBeforeIsGoneALiftedOneIsRecorded) {
    LevelLayout layout;
    layout.lootbox = true;
    {
        LevelRig rig(layout, [](PlayerDataManager& p) { p.ChangeLevelLootPalletProgress(7, 1); });
        EXPECT_FALSE(rig.object("LootPallet").activeSelf());
    }
    LevelRig rig(layout);
    GameObject& loot = rig.object("LootPallet");
    ASSERT_TRUE(loot.activeSelf());
    // pickUp takes an index under the Pallets folder, which does not include the loot pallet, so
    // the lift is played by hand: chassis contact, 0.1 s, raise by 0.1, then 1.2 s of holding.
    auto& body = *loot.findChild("Body")->GetComponent<Collider>();
    rig.physics->beginContact(body, rig.forkliftBody());
    rig.run(0.1);
    ScriptedPhysicsWorld::raiseBody(*loot.findChild("Body")->GetComponent<Rigidbody>(), 0.1f);
    rig.run(1.2);
    EXPECT_FALSE(loot.activeSelf());
    EXPECT_EQ(rig.profile->GetLevelLootPalletProgress(7), 1);
    EXPECT_TRUE(rig.log().contains(LogLevel::Info, "Collectiong lootbox for level 7, lootbox status: 1"));
    EXPECT_EQ(rig.session().boxPanels, 1);
    EXPECT_EQ(rig.session().arrowTarget, nullptr) << "the loot pallet has no delivery";
}

// With no pallets, the marker and point counts default to 0 as well, so the checkpoints are the
// only goals. Skip parking is switched on to show that a course ignores it.
TEST(CheckpointCourse, CountsEachCheckpointOnceAndShowsTheFinishAfterTheLast) {
    LevelLayout layout;
    layout.pallets = 0;
    layout.checkpoints = 3;
    LevelRig rig(layout, [](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kSkipParking, 1); });
    RecordingSession& session = rig.session();
    // The explicit return type is needed: plain auto would drop the reference and try to copy the
    // GameObject. Looking the object up on each call also keeps the lambda free of stored
    // pointers.
    auto cp = [&](int i) -> GameObject& { return rig.object("Course/Checkpoint" + std::to_string(i)); };
    EXPECT_TRUE(cp(0).activeSelf());
    EXPECT_TRUE(cp(0).findChild("Active")->activeSelf());
    EXPECT_FALSE(cp(1).activeSelf());
    EXPECT_EQ(session.arrowTarget, &cp(0));

    // Only the active checkpoint fires: driving through a later one early does nothing.
    rig.run(0.05);
    auto& trigger2 = *cp(2).GetComponent<Collider>();
    EXPECT_FALSE(rig.physics->enterTrigger(trigger2, rig.finishProbe())) << "an inactive checkpoint is not there";

    for (int i = 0; i < 3; ++i) {
        auto& trigger = *cp(i).GetComponent<Collider>();
        rig.run(0.05);
        // An inactive checkpoint's trigger returns false, as checked above, so this also proves
        // that collecting the previous one activated this one.
        ASSERT_TRUE(rig.physics->enterTrigger(trigger, rig.finishProbe()));
        rig.run(0.05);
        EXPECT_EQ(session.delivered, i + 1);
        EXPECT_TRUE(cp(i).findChild("Collected")->activeSelf());
        // Through it again: nothing more.
        rig.physics->exitTrigger(trigger, rig.finishProbe());
        rig.run(0.05);
        rig.physics->enterTrigger(trigger, rig.finishProbe());
        // Together with the two waits of 0.05 s this makes 0.7 s since the collection, past the
        // 0.5 s after which the Collected mark is hidden.
        rig.run(0.6);
        EXPECT_EQ(session.delivered, i + 1);
        EXPECT_FALSE(cp(i).findChild("Collected")->activeSelf()) << "hidden totally 0.5 s after collection";
        // After the last checkpoint there is no next one; the finish takes over and is checked
        // below the loop.
        if (i < 2) {
            EXPECT_EQ(session.arrowTarget, &cp(i + 1));
            EXPECT_FALSE(rig.object("Finish").activeSelf());
        }
    }
    EXPECT_EQ(session.checkpointSounds, 3);
    EXPECT_TRUE(rig.object("Finish").activeSelf()) << "a training course parks even with skip parking";
    EXPECT_EQ(session.arrowTarget, &rig.object("Finish"));
    // Passing the last checkpoint does not end the level, since the parking is still to be done.
    EXPECT_EQ(session.summaries, 0);
}

TEST(SurvivalPallets, FallingPalletsFailOnTouchOrOnAnotherPalletAndLandOnTheFloor) {
    LevelLayout layout;
    layout.survival = true;
    LevelRig rig(layout);
    RecordingSession& session = rig.session();
    // Loading put every pallet on the floor, so that contact is ended here to leave both in the
    // air, as falling pallets would be.
    for (int i = 0; i < 2; ++i) {
        rig.body(i)._thisIsSurvivalPallet = true;
        rig.physics->endContact(rig.bodyCollider(i), rig.floor());
    }
    rig.run(0.05);
    // Pallet 0 lands on the floor: armed, drop effect, landed; touching it then is no failure.
    rig.physics->beginContact(rig.bodyCollider(0), rig.floor());
    rig.run(0.05);
    EXPECT_TRUE(rig.body(0)._landedOnGround);
    EXPECT_EQ(session.dropEffects, std::vector<GameObject*>{rig.pallet(0).findChild("Body")});
    // The same chassis contact that starts a lift, made only after the landing has been processed.
    rig.physics->beginContact(rig.bodyCollider(0), rig.forkliftBody());
    rig.run(0.05);
    EXPECT_TRUE(session.survivalFailures.empty());

    // Pallet 1 lands on pallet 0: failure, and the contact is not recorded.
    rig.physics->beginContact(rig.bodyCollider(1), rig.bodyCollider(0));
    rig.run(0.05);
    // Fatal on purpose, because the next line indexes the first element. The failure must name the
    // falling body, not the pallet it landed on.
    ASSERT_EQ(session.survivalFailures.size(), 1u);
    EXPECT_EQ(session.survivalFailures[0], rig.pallet(1).findChild("Body"));
    EXPECT_TRUE(rig.body(1).currentCollisions.empty());
}

TEST(PalletMovers, AMovingPalletStopsAtItsLastWaypointAndTheLootPalletSpins) {
    TestEngine e;
    GameObject& holder = e->CreateObject("Route");
    auto& route = holder.AddComponent<PalletMoverBase>();
    // The route is three legs of 2 m from the origin. At 2 m/s it takes about 3 s, so the 10 s
    // advance below leaves plenty of time to reach the end.
    route._waypoints = {{2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    GameObject& pallet = e->CreateObject("Mover");
    auto& mover = pallet.AddComponent<movingPallet>();
    mover._pmb = &route;
    mover.speed = 2;
    e->Advance(0.5, 0.02);  // 1 m at 2 m/s
    EXPECT_NEAR(pallet.transform().position().x, 1.0f, 1e-4f);
    e->Advance(10, 0.02);
    // One past the last index of the three waypoints, which marks the route as finished.
    EXPECT_EQ(mover._currentWaypoint, 3);
    const Vector3 rest = pallet.transform().position();
    EXPECT_LT(Vector3::distance(rest, {0, 0, 2}), 0.3f);
    e->Advance(1, 0.02);
    // Compared exactly: once the route is finished the mover must not drift at all, even though it
    // may rest a little short of the waypoint.
    EXPECT_EQ(pallet.transform().position(), rest);

    GameObject& loot = e->CreateObject("Loot");
    loot.AddComponent<rotateLootPallet>()._speed = 2;
    e->Advance(0.1, 0.02);  // 5 frames
    // The speed is applied per frame and turns backwards: 5 frames of 2 degrees give -10, which
    // reads as 350.
    EXPECT_NEAR(loot.transform().eulerAngles().y, 350.0f, 1e-3f);
}
