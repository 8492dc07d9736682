// Episodes over the agent protocol: with the play command's driver every kind of level ends with
// "ended" (not cut), the rewards of its steps add up to the reward table applied to the level's
// figures, a do-nothing policy on pallet pressure earns nothing, a snapshot restores the episode
// exactly, and the protocol's ids, line cap and stale folders.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppContext.h"
#include "agent/AgentSession.h"
#include "bot/LevelRun.h"
#include "Commands.h"
#include "platform/scene/Engine.h"
#include "support/TestEngine.h"

namespace trovanix::app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct Session {
    AppContext context;
    std::unique_ptr<AgentSession> session;
    Session() {
        context.options.logLevel = "error";
        session = std::make_unique<AgentSession>(context);
    }
    std::string line(const Json& request) {
        bool quit = false;
        return session->handle(request.dump(), quit);
    }
    Json ask(const Json& request) { return Json::parse(line(request)); }
};

// The level as `trovanix play` plays it on a fresh profile: its timer and deliveries.
bot::PlaySummary playCommand(const std::string& level) {
    testing::TempDir data;
    AppContext context;
    context.options.logLevel = "error";
    context.options.dataDir = (data.path() / "data").string();
    context.options.cloudDir = (data.path() / "cloud").string();
    bot::PlayOptions options;
    resolveLevel(level, context.contentDir(), options.scene, options.levelId);
    options.maxSeconds = 900;
    auto engine = context.makeEngine();
    AppContext::signInToGameServices(*engine);
    return bot::PlayLevel(*engine, options);
}

// The reward table's defaults applied to an ended level's figures.
double tableReturn(const Json& answer, bool survival) {
    const Json& level = answer["observation"]["level"];
    const Json& episode = answer["episode"];
    double r = (survival ? 0.0 : level["delivered"].get<double>()) - 0.25 * level["crashes"].get<double>();
    if (episode["outcome"] == "completed") r += 1 + (episode["parked"].get<bool>() ? 1 : 0);
    if (episode["outcome"] == "failed") r -= 1;
    return r;
}

TEST(AgentEpisode, EveryKindOfLevelEndsWithThePlayDriverAndItsRewardsAddUpToTheTable) {
    // Training with checkpoints, a career level (letters, poster, two pallets, parking), rodeo,
    // pallet pressure, the tutorial.
    for (const char* levelName : {"t_0", "1", "r_1", "pp_1", "0"}) {
        SCOPED_TRACE(levelName);
        Session s;
        Json answer = s.ask({{"op", "play"}, {"level", levelName}, {"seed", 1}, {"max_seconds", 900}});
        ASSERT_FALSE(answer.contains("error")) << answer.dump();
        double sum = 0;
        int steps = 0;
        for (; steps < 10000 && !answer.value("ended", false) && !answer.value("cut", false); ++steps) {
            answer = s.ask({{"op", "step"}, {"frames", 20}, {"driver", "bot"}});
            ASSERT_FALSE(answer.contains("error")) << answer.dump();
            sum += answer["reward"].get<double>();
        }
        ASSERT_TRUE(answer["ended"].get<bool>()) << "cut: " << answer["cut"] << " " << answer["observation"]["level"].dump();
        EXPECT_FALSE(answer["cut"].get<bool>());
        EXPECT_EQ(answer["episode"]["outcome"], "completed");
        const Json& level = answer["observation"]["level"];
        EXPECT_EQ(level["delivered"], level["to_deliver"]);
        EXPECT_DOUBLE_EQ(sum, answer["episode"]["return"].get<double>());
        EXPECT_DOUBLE_EQ(sum, tableReturn(answer, std::string(levelName) == "pp_1"));
        EXPECT_EQ(answer["episode"]["length"], steps);
        // The same driver as the play command's: the same run, to the level timer's last frame.
        const bot::PlaySummary played = playCommand(levelName);
        EXPECT_TRUE(played.finished) << played.stopReason;
        EXPECT_EQ(level["timer"].get<float>(), played.time);
        EXPECT_EQ(level["delivered"].get<int>(), played.delivered);
        // After the end a step earns nothing and the episode stays ended.
        const Json after = s.ask({{"op", "step"}, {"frames", 5}});
        EXPECT_EQ(after["reward"], 0.0);
        EXPECT_TRUE(after["ended"].get<bool>());
        EXPECT_EQ(after["episode"]["return"], answer["episode"]["return"]);
    }
}

TEST(AgentEpisode, DoingNothingOnPalletPressureEarnsNothingWhileItsDropsLand) {
    Session s;
    s.ask({{"op", "play"}, {"level", "pp_1"}, {"seed", 3}, {"max_seconds", 60}});
    // The start popup closed by its button (as a player would), then no control is touched.
    Json answer;
    for (int i = 0; i < 200; ++i) {
        answer = s.ask({{"op", "press"}, {"widget", "UI Root/LevelStartPopupSurvival/SurvivalPopupStartButton"}});
        if (!answer.contains("error")) break;
        s.ask({{"op", "step"}, {"frames", 1}});
    }
    ASSERT_FALSE(answer.contains("error")) << answer.dump();
    double sum = answer["reward"].get<double>();
    while (!answer.value("ended", false) && !answer.value("cut", false)) {
        answer = s.ask({{"op", "step"}, {"frames", 25}});
        sum += answer["reward"].get<double>();
    }
    EXPECT_TRUE(answer["cut"].get<bool>()) << answer["observation"]["level"].dump();
    EXPECT_GT(answer["observation"]["level"]["delivered"].get<double>(), 0) << "pallets dropped meanwhile";
    EXPECT_GT(answer["observation"]["pallets"].size(), 0u) << "the dropped pallets are observed";
    EXPECT_LE(sum, 0.0);
}

TEST(AgentEpisode, ASnapshotRestoresTheEpisodeSoTheSameRequestsGiveTheSameAnswers) {
    Session s;
    s.ask({{"op", "play"}, {"level", "1"}, {"seed", 9}});
    for (int i = 0; i < 40; ++i) s.ask({{"op", "step"}, {"frames", 5}, {"driver", "bot"}});
    const Json taken = s.ask({{"op", "snapshot"}, {"id", 7}});
    ASSERT_TRUE(taken.contains("snapshot")) << taken.dump();
    EXPECT_EQ(taken["id"], 7);
    // 200 steps: held controls of every kind, the bot's own steps and its advice between them.
    std::vector<Json> requests;
    for (int i = 0; i < 200; ++i) {
        if (i % 50 < 20) {
            requests.push_back({{"op", "step"}, {"frames", 3}, {"driver", "bot"}});
        } else if (i % 7 == 0) {
            requests.push_back({{"op", "bot_action"}});
        } else {
            requests.push_back({{"op", "step"},
                                {"frames", 2},
                                {"controls", {{"forward", i % 3 != 0}, {"pedal", (i * 37) % 101}, {"wheel", (i * 53) % 201 - 100},
                                              {"up", i % 11 == 0}}}});
        }
    }
    std::vector<std::string> first;
    for (const Json& r : requests) first.push_back(s.line(r));
    const Json restored = s.ask({{"op", "restore"}, {"snapshot", taken["snapshot"]}});
    ASSERT_TRUE(restored.value("ok", false)) << restored.dump();
    for (std::size_t i = 0; i < requests.size(); ++i) ASSERT_EQ(s.line(requests[i]), first[i]) << "answer " << i;
    // The game did move on in those steps (the comparison is not of a level standing still).
    EXPECT_NE(Json::parse(first.front())["observation"]["forklift"], Json::parse(first.back())["observation"]["forklift"]);
    // A restore of the same snapshot again, after other steps, still arrives at the same place.
    s.ask({{"op", "step"}, {"frames", 50}, {"controls", {{"forward", true}, {"pedal", 100}}}});
    s.ask({{"op", "restore"}, {"snapshot", taken["snapshot"]}});
    EXPECT_EQ(s.line(requests[0]), first[0]);
    EXPECT_NE(s.ask({{"op", "restore"}, {"snapshot", 999}}).value("error", "").find("no snapshot 999"), std::string::npos);
}

TEST(AgentEpisode, TheBotsActionIsTheOneItsNextStepTakesAndRunsNoFrame) {
    Session s;
    s.ask({{"op", "play"}, {"level", "t_0"}, {"seed", 1}});
    int driving = 0;
    for (int i = 0; i < 300; ++i) {
        const Json advice = s.ask({{"op", "bot_action"}});
        ASSERT_FALSE(advice.contains("error")) << advice.dump();
        const Json again = s.ask({{"op", "bot_action"}});
        EXPECT_EQ(advice, again) << "asked twice in one frame, the same answer";
        const Json seen = s.ask({{"op", "observe"}});
        const Json step = s.ask({{"op", "step"}, {"frames", 1}, {"driver", "bot"}});
        EXPECT_EQ(step["observation"]["frame"].get<int>(), seen["observation"]["frame"].get<int>() + 1);
        if (advice["driving"].get<bool>()) {
            ++driving;
            EXPECT_EQ(step["controls"], advice["controls"]);
        }
    }
    EXPECT_GT(driving, 100);
    EXPECT_GT(s.ask({{"op", "observe"}})["observation"]["level"]["delivered"].get<double>(), 0) << "checkpoints reached";
}

TEST(AgentEpisode, TheObservationVectorHasItsFixedSizeAndShowsTheTask) {
    Session s;
    Json answer = s.ask({{"op", "play"}, {"level", "1"}, {"seed", 1}});
    ASSERT_EQ(answer["vector"].size(), static_cast<std::size_t>(kVectorSize));
    EXPECT_EQ(answer["vector_version"], kVectorVersion);
    const Json& v = answer["vector"];
    const std::size_t pallets = answer["observation"]["pallets"].size();
    ASSERT_EQ(pallets, 2u);
    for (std::size_t slot = 0; slot < kVectorPalletSlots; ++slot) {
        const float mask = v[kVectorHeader + slot * kVectorPalletEntries].get<float>();
        EXPECT_EQ(mask, slot < pallets ? 1.0f : 0.0f) << slot;
        // Each pallet's own delivery point is there.
        if (slot < pallets) {
            EXPECT_EQ(v[kVectorHeader + slot * kVectorPalletEntries + 8].get<float>(), 1.0f);
        }
    }
    EXPECT_EQ(v[14].get<float>(), 1.0f) << "four letters to find";
    EXPECT_EQ(v[15].get<float>(), 1.0f) << "the poster to find";
    // Some ray meets a wall inside 20 m, none reads beyond the range.
    float nearest = 1;
    for (int r = 0; r < kVectorRays; ++r) {
        const float d = v[kVectorSize - kVectorRays + r].get<float>();
        EXPECT_GT(d, 0.0f);
        EXPECT_LE(d, 1.0f);
        nearest = std::min(nearest, d);
    }
    EXPECT_LT(nearest, 1.0f);
    // Training: the next checkpoint is present and moves on once one is driven through.
    s.ask({{"op", "play"}, {"level", "t_0"}, {"seed", 1}});
    Json before = s.ask({{"op", "step"}, {"frames", 20}, {"driver", "bot"}});
    EXPECT_EQ(before["vector"][22].get<float>(), 1.0f);
    while (before["observation"]["level"]["delivered"].get<double>() < 1) {
        const Json next = s.ask({{"op", "step"}, {"frames", 10}, {"driver", "bot"}});
        if (next["observation"]["level"]["delivered"].get<double>() >= 1) {
            EXPECT_NE(next["vector"][24], before["vector"][24]);
            break;
        }
        before = next;
    }
}

TEST(AgentProtocol, IdsAreEchoedOnAnswersAndErrorsAndLongLinesAreRefused) {
    AppContext context;
    context.options.logLevel = "error";
    std::stringstream in, out;
    in << R"({"op":"observe","id":1})" << '\n'
       << R"({"op":"play","level":"t_0","id":"a-2"})" << '\n'
       << R"({"op":"step","frames":2.5,"id":3})" << '\n'
       << R"({"op":"observe","id":true})" << '\n'
       << '[' << std::string(kMaxRequestBytes + 10, '1') << "]\n"
       << R"({"op":"observe","id":4})" << '\n'
       << R"({"op":"quit","id":5})" << '\n';
    ASSERT_EQ(runAgent(context, in, out), 0);
    std::vector<Json> answers;
    for (std::string line; std::getline(out, line);) answers.push_back(Json::parse(line));
    ASSERT_EQ(answers.size(), 7u);
    EXPECT_EQ(answers[0]["id"], 1);
    EXPECT_TRUE(answers[0].contains("error"));
    EXPECT_EQ(answers[1]["id"], "a-2");
    EXPECT_TRUE(answers[1].value("ok", false));
    EXPECT_EQ(answers[2]["id"], 3);
    EXPECT_NE(answers[2].value("error", "").find("whole number"), std::string::npos);
    EXPECT_NE(answers[3].value("error", "").find("'id'"), std::string::npos);
    EXPECT_NE(answers[4].value("error", "").find("longer than 65536 bytes"), std::string::npos);
    EXPECT_EQ(answers[5]["id"], 4);
    EXPECT_EQ(answers[5]["observation"]["scene"], "t_0") << "the session went on after the long line";
    EXPECT_EQ(answers[6], Json({{"id", 5}, {"ok", true}}));
}

TEST(AgentProtocol, FoldersOfSessionsWhoseProcessIsGoneAreRemovedAtStart) {
    testing::TempDir temp;
    // A process that has ended (reaped): its id names no process now.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    const auto folder = [&](const std::string& name, std::string owner) {
        fs::create_directories(temp.path() / name / "game");
        std::ofstream(temp.path() / name / "game" / "trovanix.dat") << "x";
        if (!owner.empty()) std::ofstream(temp.path() / name / "owner.pid") << owner << '\n';
    };
    folder("trovanix-agent-dead", std::to_string(child));
    folder("trovanix-agent-alive", std::to_string(::getpid()));
    folder("trovanix-agent-making", "");  // its owner is not written yet
    folder("someone-else", std::to_string(child));
    removeStaleFolders(temp.path());
    EXPECT_FALSE(fs::exists(temp.path() / "trovanix-agent-dead"));
    EXPECT_TRUE(fs::exists(temp.path() / "trovanix-agent-alive"));
    EXPECT_TRUE(fs::exists(temp.path() / "trovanix-agent-making"));
    EXPECT_TRUE(fs::exists(temp.path() / "someone-else"));
}

}  // namespace
}  // namespace trovanix::app
