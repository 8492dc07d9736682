// Career level 1 with its letters, poster and crashable crate, played by the bot on Bullet: it
// drives through the letters and the poster while the level's challenges ask for them, claims the
// poster panel, and still delivers and parks; on a level whose challenges are recorded (or in Zen,
// where the letters and the poster are not offered) it goes straight for the pallets.

#include <gtest/gtest.h>

#include "bot/LevelRun.h"
#include "level/Collectibles.h"
#include "level/Props.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::bot;
using namespace trovanix::testing;

namespace {

struct Level1Run {
    TestEngine e;
    PlaySummary summary;
    std::vector<std::string> progress;

    Level1Run(int difficulty, const std::function<void(PlayerDataManager&)>& setup = {}) {
        e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
        if (setup) setup(*PlayerDataManager::Instance(*e));
        PlayOptions o;
        o.scene = "1";
        o.levelId = 1;
        o.difficulty = difficulty;
        o.maxSeconds = 400;
        o.progress = [this](std::string_view line) { progress.emplace_back(line); };
        summary = PlayLevel(*e, o);
    }
    PlayerDataManager& profile() { return *PlayerDataManager::Instance(*e); }
    bool said(const std::string& what) const {
        for (const auto& p : progress)
            if (p.find(what) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST(CareerLevel1Contents, TheBotCollectsTheLettersAndThePosterAndFinishes) {
    Level1Run run(0);
    ASSERT_TRUE(run.summary.finished) << run.summary.stopReason;
    EXPECT_EQ(run.summary.delivered, 2);
    EXPECT_EQ(run.summary.crashes, 0) << "the crate is planned round";
    EXPECT_FLOAT_EQ(run.summary.letters, 4);
    EXPECT_TRUE(run.said("letter collected (4/4)"));
    EXPECT_TRUE(run.said("poster found"));
    PlayerDataManager& p = run.profile();
    EXPECT_GE(p.GetChallenge_1_Progress(1), 1) << "the letters challenge";
    EXPECT_EQ(p.GetChallenge_4_Progress(1), 1) << "the poster challenge";
    int posters = 0;
    for (int id = 150; id < 192; ++id) posters += p.GetItemUnlockData(id) > 0;
    EXPECT_EQ(posters, 1) << "one poster of the collection unlocked";
    EXPECT_TRUE(run.e->Find("Obstacles/CrateStack")->activeSelf());
}

TEST(CareerLevel1Contents, RecordedChallengesOrZenLeaveTheLettersAndThePosterAlone) {
    struct Case {
        const char* name;
        int difficulty;
        bool recorded;
    };
    for (const Case c : {Case{"recorded", 1, true}, Case{"zen", 3, false}}) {
        SCOPED_TRACE(c.name);
        Level1Run run(c.difficulty, [&](PlayerDataManager& p) {
            if (!c.recorded) return;
            p.UnlockChallenge1(1, 2);
            p.UnlockChallenge4(1, 1);
        });
        ASSERT_TRUE(run.summary.finished) << run.summary.stopReason;
        EXPECT_EQ(run.summary.delivered, 2);
        EXPECT_FALSE(run.said("letter collected"));
        EXPECT_FALSE(run.said("poster found"));
        GameObject* poster = run.e->findScene("1")->find("Collectibles/SafetyPoster");
        ASSERT_NE(poster, nullptr);
        EXPECT_FALSE(poster->activeSelf());
    }
}

TEST(CareerLevel1Contents, TheCrateStackCountsACrashWhenKnocked) {
    // The crate is one of the level's props: knocked out of place by the forklift it counts.
    TestEngine e;
    e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
    PlayerDataManager::Instance(*e)->SetLevelId(1);
    e->LoadScene("1");
    e->Advance(0.1, 0.02);
    GameObject& crate = *e->Find("Obstacles/CrateStack");
    auto& prop = *crate.GetComponent<TimePenaltyOnCollision>();
    EXPECT_FLOAT_EQ(prop._penalty, 5);
    // The forklift set down a little before it, rolling on towards it.
    e->Find("Forklift")->transform().setPosition({0.6f, 0, 3});
    for (const char* part : {"Forklift/Body", "Forklift/Widelki"})
        e->Find(part)->GetComponent<Rigidbody>()->velocity = {2.5f, 0, 0};
    e->Advance(1.5, 0.02);
    EXPECT_EQ(prop.crashesCounted(), 1);
    EXPECT_FALSE(crate.activeSelf());
    EXPECT_FLOAT_EQ(UIManager::Instance(*e)->flow().crashes(), 1);
}
