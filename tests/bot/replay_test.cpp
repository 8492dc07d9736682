// Career level 1 played by the bot with its controls recorded, then the recording replayed twice
// in the same process: each replay gives the bot's summary again, bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "bot/LevelRun.h"
#include "core/LevelIds.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "profile/PlayerDataManager.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::bot;
using namespace trovanix::testing;

namespace {

PlaySummary playLevel(const std::string& scene, double maxSeconds, const ControlScript* replay, ControlScript* record) {
    TestEngine e;
    e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
    PlayOptions o;
    o.scene = scene;
    o.levelId = LevelIdOfScene(scene).value_or(0);
    o.maxSeconds = maxSeconds;
    o.replay = replay;
    o.record = record;
    return PlayLevel(*e, o);
}

PlaySummary playLevel1(const ControlScript* replay, ControlScript* record) { return playLevel("1", 300, replay, record); }

// Stricter than ==, which takes 0.0 and -0.0 as equal, and it accepts two NaNs with the same bits,
// which == never does.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectSame(const PlaySummary& a, const PlaySummary& b) {
    EXPECT_EQ(a.finished, b.finished);
    EXPECT_EQ(a.delivered, b.delivered);
    EXPECT_EQ(a.toDeliver, b.toDeliver);
    EXPECT_EQ(a.crashes, b.crashes);
    EXPECT_EQ(a.stars, b.stars);
    EXPECT_TRUE(sameBits(a.time, b.time)) << a.time << " / " << b.time;
    EXPECT_TRUE(sameBits(a.score, b.score));
    EXPECT_TRUE(sameBits(a.experience, b.experience));
    EXPECT_TRUE(sameBits(a.cash, b.cash));
    EXPECT_TRUE(sameBits(a.letters, b.letters));
    EXPECT_EQ(a.physicsSteps, b.physicsSteps);
}

}  // namespace

// The order matters: the bot's run fills the script that both replays need. Comparing the replays
// with each other shows they repeat, and comparing one with the bot's run shows the recording
// holds all that decided the outcome.
TEST(Replay, ARecordedRunOfLevel1GivesTheSameSummaryEveryTime) {
    ControlScript recorded;
    const PlaySummary bot = playLevel1(nullptr, &recorded);
    ASSERT_TRUE(bot.finished) << bot.stopReason;
    EXPECT_EQ(bot.delivered, bot.toDeliver);
    EXPECT_GE(bot.stars, 1);
    ASSERT_FALSE(recorded.steps.empty());

    // Through the file format, as `trovanix play --record` / `--driver script:` do.
    std::stringstream file;
    WriteControlScript(file, recorded);
    const ControlScript script = ReadControlScript(file, "level1.txt");
    EXPECT_EQ(script.steps, recorded.steps);

    // Replays the script parsed from text rather than the one in memory, so anything lost in
    // writing or reading could change the result.
    const PlaySummary first = playLevel1(&script, nullptr);
    const PlaySummary second = playLevel1(&script, nullptr);
    ASSERT_TRUE(first.finished) << first.stopReason;
    expectSame(first, second);
    expectSame(first, bot);

    // Cut short, the same script leaves the level unfinished and says why.
    ControlScript cut = script;
    // Keeps the first third, rounded down: 3000 steps would become 1000.
    cut.steps.resize(cut.steps.size() / 3);
    TestEngine e;
    e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
    PlayOptions o;
    o.scene = "1";
    o.levelId = 1;
    // The limit is the time the kept steps last plus ten seconds, so the steps run out before the
    // time does. At 0.02 s a step, 1000 steps give 20 + 10 = 30 s.
    o.maxSeconds = static_cast<double>(cut.steps.size()) * cut.fixedDeltaTime + 10;
    o.replay = &cut;
    const PlaySummary stopped = PlayLevel(*e, o);
    EXPECT_FALSE(stopped.finished);
    EXPECT_NE(stopped.stopReason.find("the script ran out"), std::string::npos) << stopped.stopReason;
    EXPECT_LT(stopped.delivered, stopped.toDeliver);
}

// Builds the engine here instead of calling playLevel1, whose engine is gone when it returns: the
// profile is looked up through the engine after the level has ended.
TEST(Replay, TheSummaryCashIsWhatTheProfileHasPendingChallengeCashIncluded) {
    TestEngine e;
    e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
    PlayOptions o;
    o.scene = "1";
    o.levelId = 1;
    o.difficulty = DifficultyFromName("hard");
    o.maxSeconds = 300;
    const PlaySummary s = PlayLevel(*e, o);
    ASSERT_TRUE(s.finished) << s.stopReason;
    const PlayerDataManager* profile = PlayerDataManager::Instance(*e);
    ASSERT_NE(profile, nullptr);
    EXPECT_GT(s.cash, 1000.0f) << "hard pays challenge cash on top of the level's";
    EXPECT_FLOAT_EQ(s.cash, profile->GetCashToBeAdded());
}

// Pallet pressure: the driver chooses when the next round starts (its button between rounds);
// the recording keeps that choice, so the replay starts each round where the bot did.
TEST(Replay, APalletPressureRunReplaysItsRoundsAndItsSummary) {
    ControlScript recorded;
    const PlaySummary bot = playLevel("pp_1", 900, nullptr, &recorded);
    ASSERT_TRUE(bot.finished) << bot.stopReason;
    EXPECT_EQ(bot.delivered, bot.toDeliver);
    EXPECT_FALSE(recorded.nextRoundAfter.empty());
    std::stringstream file;
    WriteControlScript(file, recorded);
    const ControlScript script = ReadControlScript(file, "pp_1.txt");
    EXPECT_EQ(script.nextRoundAfter, recorded.nextRoundAfter);
    const PlaySummary replayed = playLevel("pp_1", 900, &script, nullptr);
    ASSERT_TRUE(replayed.finished) << replayed.stopReason;
    expectSame(replayed, bot);
}
