// The orbit camera in career level 1 played by the bot: the rig comes from its template, follows
// the forklift within its smoothing lag the whole run, and leaves the run's summary as it was.

#include <gtest/gtest.h>

#include <algorithm>

#include "bot/LevelRun.h"
#include "camera/UICameraRotateDrag.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::testing;

TEST(LevelCamera, FollowsTheForkliftThroughABotRunOfLevel1) {
    TestEngine e;
    e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
    bot::PlayOptions o;
    o.scene = "1";
    o.levelId = 1;
    o.maxSeconds = 300;
    bot::LevelRun run(*e, o);
    run.start();
    UICameraRotateDrag* rig = e->FindObjectOfType<UICameraRotateDrag>();
    ASSERT_NE(rig, nullptr) << "the level's rig comes from data/templates/CameraRig.json";
    ASSERT_NE(Camera::main(*e), nullptr);
    EXPECT_TRUE(Camera::main(*e)->orthographic);

    GameObject* lastTarget = nullptr;
    double sinceSwitch = 0, followed = 0;
    float fastest = 0, worstLagRatio = 0;
    Vector3 lastDesired{};
    bool haveLast = false;
    while (run.frame()) {
        Vector3 desired;
        if (!rig->desiredFollowPoint(desired)) continue;
        const float dt = e->time().deltaTime();
        if (rig->followTarget != lastTarget) {
            // Forward and reverse follow different points: the camera eases across the jump.
            lastTarget = rig->followTarget;
            sinceSwitch = 0;
            haveLast = false;
        }
        if (haveLast && dt > 0) fastest = std::max(fastest, Vector3::distance(desired, lastDesired) / dt);
        lastDesired = desired;
        haveLast = true;
        sinceSwitch += dt;
        if (sinceSwitch < 2.0) continue;
        // A critically damped follow trails a target at speed v by v x smoothTime.
        const float lag = Vector3::distance(rig->mover()->transform().position(), desired);
        const float allowed = fastest * rig->followSmoothTime + 0.02f;
        worstLagRatio = std::max(worstLagRatio, lag / allowed);
        EXPECT_LE(lag, allowed) << "at " << e->time().timeAsDouble() << " s";
        followed += dt;
        if (lag > allowed) break;
    }
    const bot::PlaySummary s = run.finish();
    EXPECT_TRUE(s.finished) << s.stopReason;
    EXPECT_EQ(s.delivered, s.toDeliver);
    EXPECT_GT(followed, 30) << "followed for most of the run";
    EXPECT_GT(fastest, 1) << "the forklift drove";
    EXPECT_NE(rig->followTarget, nullptr);
    RecordProperty("worstLagRatio", std::to_string(worstLagRatio));
}
