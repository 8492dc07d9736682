// The bot on courses: a checkpoint training level, the letters training and the tutorial, played
// on the simulating backend from their start popup (or first dialogue) to their summary.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bot/LevelRun.h"
#include "core/LevelIds.h"
#include "level/Checkpoint.h"
#include "level/LevelManager.h"
#include "level/Tutorial.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::bot;
using namespace trovanix::testing;

namespace {

struct Played {
    PlaySummary summary;
    std::vector<int> said;        // the tutorial's dialogues
    std::vector<int> zonesOrder;  // the tutorial's zones in the order they were entered
    int progress = -1;            // the level's progress afterwards
};

Played play(const std::string& scene) {
    TestEngine e;
    e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
    PlayOptions o;
    o.scene = scene;
    o.levelId = LevelIdOfScene(scene).value_or(0);
    o.maxSeconds = 400;
    Played p;
    LevelRun run(*e, o);
    run.start();
    std::vector<tutorialElement*> zones;
    while (run.frame()) {
        if (zones.empty()) zones = e->FindObjectsOfType<tutorialElement>(true);
        for (tutorialElement* z : zones)
            if (z->entered() && std::find(p.zonesOrder.begin(), p.zonesOrder.end(), z->_tutorialID) == p.zonesOrder.end())
                p.zonesOrder.push_back(z->_tutorialID);
    }
    p.summary = run.finish();
    if (const UIManager* ui = e->FindObjectOfType<UIManager>(); ui && ui->flow().widgets()._talkingManager)
        p.said = ui->flow().widgets()._talkingManager->said();
    p.progress = PlayerDataManager::Instance(*e)->GetLevelProgress(o.levelId);
    return p;
}

}  // namespace

TEST(CourseBot, DrivesACheckpointCourseInOrderAndParks) {
    const Played p = play("t_0");
    ASSERT_TRUE(p.summary.finished) << p.summary.stopReason;
    EXPECT_TRUE(p.summary.completed);
    EXPECT_EQ(p.summary.toDeliver, 5) << "five checkpoints";
    EXPECT_EQ(p.summary.delivered, 5);
    EXPECT_EQ(p.progress, 2) << "a completed training level";
    EXPECT_GT(p.summary.experience, 0);
}

TEST(CourseBot, CollectsTheFourLettersOfTheLettersTrainingAndParks) {
    const Played p = play("t_12");
    ASSERT_TRUE(p.summary.finished) << p.summary.stopReason;
    EXPECT_TRUE(p.summary.completed);
    EXPECT_EQ(p.progress, 2);
}

TEST(CourseBot, FinishesTheTutorialThroughEveryZoneInOrder) {
    const Played p = play("0");
    ASSERT_TRUE(p.summary.finished) << p.summary.stopReason;
    EXPECT_TRUE(p.summary.completed);
    EXPECT_EQ(p.summary.delivered, 1);
    EXPECT_EQ(p.zonesOrder, (std::vector<int>{4, 6, 8, 10, kTutorialEndZone}));
    // The wheel scheme of a fresh profile: every step's dialogue, in order.
    EXPECT_EQ(p.said, (std::vector<int>{0, 1, 2, 3, 11, 12, 4, 6, 7, 13, 8, 10}));
    EXPECT_EQ(p.progress, 1) << "the tutorial's progress";
}
