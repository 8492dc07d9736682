// A whole menu flow over the agent protocol, as a script drives it: boot, the menu's buttons to
// career level 1, the start popup's button, the bot's controls recorded to the summary, the
// summary's widgets, its continue button back to the menu; then a fresh session fed the recorded
// lines (the controls named, as a recorded script holds them) gives the same answers, byte for
// byte. Widgets are named by the ends of their paths, as a script names them, so
// the flow does not hang on where the menu keeps its screens.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "AppContext.h"
#include "agent/AgentSession.h"
#include "support/RunProgram.h"
#include "support/TestEngine.h"

namespace trovanix::app {
namespace {

using Json = nlohmann::json;

class Script {
public:
    explicit Script(AppContext& context) : session_(context) {}

    // One request; the transcript keeps `replayAs` (default: the request) and the answer's text.
    Json ask(const Json& request, const Json& replayAs = nullptr) {
        bool quit = false;
        const std::string line = request.dump();
        const std::string& answer = session_.handle(line, quit);
        requests.push_back(replayAs.is_null() ? line : replayAs.dump());
        answers.push_back(answer);
        return Json::parse(answer);
    }

    // The one shown widget whose path ends with "/" + suffix; empty when none is shown.
    std::string widget(const std::string& suffix) {
        std::string found;
        const Json listed = ask({{"op", "widgets"}});
        for (const Json& w : listed["widgets"]) {
            const std::string path = w["path"];
            if (path.size() > suffix.size() && path.ends_with("/" + suffix)) {
                EXPECT_TRUE(found.empty()) << "two widgets end with '" << suffix << "': " << found << ", " << path;
                found = path;
            }
        }
        return found;
    }

    // Presses that widget as soon as a tap reaches it (screens slide in, a loading screen covers
    // the menu), a frame at a time; fails the test after `frames`.
    Json press(const std::string& suffix, int frames = 900) {
        std::string why = "it was never shown";
        for (int i = 0; i < frames; ++i) {
            if (const std::string path = widget(suffix); !path.empty()) {
                Json answer = ask({{"op", "press"}, {"widget", path}});
                if (!answer.contains("error")) return answer;
                why = answer["error"];
            }
            ask({{"op", "step"}, {"frames", 1}});
        }
        ADD_FAILURE() << "no widget ending with '" << suffix << "' could be pressed in " << frames << " frames: " << why;
        return ask({{"op", "observe"}});
    }

    // Presses it when it is shown within a few frames; false (and nothing pressed) when it is not.
    bool pressIfShown(const std::string& suffix, int frames = 30) {
        for (int i = 0; i < frames; ++i) {
            if (!widget(suffix).empty()) return !press(suffix).contains("error");
            ask({{"op", "step"}, {"frames", 1}});
        }
        return false;
    }

    std::vector<std::string> requests, answers;

private:
    AgentSession session_;
};

TEST(AgentMenuFlow, BootThroughTheMenuToLevel1AndItsSummaryReplaysByteForByte) {
    // A returning player's profile (a fresh one would start in the tutorial): the game booted once.
    testing::TempDir dir;
    const std::string data = (dir.path() / "data").string();
    ASSERT_EQ(testing::runProgram({"--data-dir", data}).status, 0);
    AppContext context;
    context.options.logLevel = "error";
    context.options.dataDir = data;
    Script script(context);

    Json answer = script.ask({{"op", "boot"}, {"seed", 9}});
    ASSERT_FALSE(answer.contains("error")) << answer.dump();
    EXPECT_EQ(answer["observation"]["scene"], "mainMenu");
    // Home, the career screen, the first warehouse (the chosen one opens at a tap; another would
    // need its open button), its first level, the level's start button.
    script.press("_HomeScreen/Button_Career");
    script.press("Warehouses/0");
    if (script.widget("Warehouse1/Levels/1").empty()) script.pressIfShown("Button_OpenWarehouse");
    script.press("Warehouse1/Levels/1");
    script.press("_levelStartButton");
    answer = script.press("LevelStartPopup/StartButton");
    ASSERT_EQ(answer["observation"]["scene"], "1") << "career level 1 was started by the menu";
    EXPECT_EQ(answer["observation"]["level"]["id"], 1);

    // The bot drives; the transcript records the controls it chose, as a recorded script holds
    // them, and the poster's panel is claimed by its button.
    int driven = 0;
    for (; driven < 20000; ++driven) {
        const Json& level = answer["observation"]["level"];
        if (level["summary_shown"]) break;
        if (level["poster_shown"]) {
            // Claimed by its button while it is there; the panel then slides away.
            const std::string claim = script.widget("PosterClaimButton");
            Json pressed = claim.empty() ? Json() : script.ask({{"op", "press"}, {"widget", claim}});
            answer = pressed.is_object() && !pressed.contains("error") ? std::move(pressed)
                                                                         : script.ask({{"op", "step"}, {"frames", 1}});
            continue;
        }
        Json step = script.ask({{"op", "step"}, {"frames", 1}, {"driver", "bot"}});
        ASSERT_FALSE(step.contains("error")) << step.dump();
        // The replay names the controls: the same line a recorded script gives.
        script.requests.back() = Json({{"op", "step"}, {"frames", 1}, {"controls", step["controls"]}}).dump();
        answer = std::move(step);
    }
    for (int i = 0; i < 200 && !answer.value("ended", false); ++i) answer = script.ask({{"op", "step"}, {"frames", 10}});
    ASSERT_TRUE(answer.value("ended", false)) << "the summary shown after " << driven << " driven frames";
    EXPECT_EQ(answer["episode"]["outcome"], "completed");
    // The episode ends as the summary shows; its figures follow once the count-up has run.
    for (int i = 0; i < 300 && !answer["observation"]["level"].contains("summary"); ++i)
        answer = script.ask({{"op", "step"}, {"frames", 10}});
    const Json& level = answer["observation"]["level"];
    EXPECT_EQ(level["delivered"], level["to_deliver"]);
    EXPECT_GE(level["summary"]["stars"].get<int>(), 1);

    // The summary's buttons with their texts.
    Json buttons = Json::object(), continueRect;
    const Json listed = script.ask({{"op", "widgets"}});
    for (const Json& w : listed["widgets"])
        if (w["kind"] == "Button" && w["path"].get<std::string>().find("Summary") != std::string::npos)
            buttons[w["path"].get<std::string>().substr(w["path"].get<std::string>().rfind('/') + 1)] = w["text"];
    for (const char* name : {"SummaryBackButton", "SummaryRestartButton", "SummaryContinueButton"}) {
        ASSERT_TRUE(buttons.contains(name)) << buttons.dump();
        EXPECT_FALSE(buttons[name].get<std::string>().empty()) << name;
    }

    // Steps after the end still run their frames: the continue button slides in from below the
    // screen and rests on it, where a tap reaches it.
    answer = script.ask({{"op", "step"}, {"frames", 30}});
    EXPECT_EQ(answer["frames"], 30);
    EXPECT_TRUE(answer["ended"]);
    EXPECT_EQ(answer["reward"], 0.0) << "nothing is earned after the end";
    const Json shown = script.ask({{"op", "widgets"}});
    for (const Json& w : shown["widgets"])
        if (w["path"].get<std::string>().ends_with("/SummaryContinueButton")) continueRect = w["rect"];
    ASSERT_EQ(continueRect.size(), 4u);
    EXPECT_GE(continueRect[0].get<float>(), 0.0f);
    EXPECT_GE(continueRect[1].get<float>(), 0.0f);
    EXPECT_LE(continueRect[2].get<float>(), 1920.0f);
    EXPECT_LE(continueRect[3].get<float>(), 1080.0f);

    // Three stars for the first time: the reward box comes over the summary (its layer takes the
    // taps), and its open and collect buttons are tapped where they rest on the screen.
    if (script.pressIfShown("BoxCollectButton")) {
        script.ask({{"op", "step"}, {"frames", 30}});  // the reward slides in
        ASSERT_FALSE(script.press("RandomRewardCollectButton").contains("error"));
        script.ask({{"op", "step"}, {"frames", 40}});
    }
    // Continue pages to the rewards; once there, again, it leaves for the menu, which opens the
    // first warehouse's levels again.
    ASSERT_FALSE(script.press("SummaryContinueButton").contains("error"));
    script.ask({{"op", "step"}, {"frames", 20}});
    answer = script.press("SummaryContinueButton");
    ASSERT_FALSE(answer.contains("error")) << answer.dump();
    EXPECT_EQ(answer["observation"]["scene"], "mainMenu");
    EXPECT_TRUE(answer["observation"]["level"].is_null());
    bool levelsShown = false;
    for (int i = 0; i < 300 && !levelsShown; ++i) {
        answer = script.ask({{"op", "step"}, {"frames", 1}});
        levelsShown = !script.widget("Warehouse1/Levels/1").empty();
    }
    EXPECT_TRUE(levelsShown) << "back on the first warehouse's levels: " << answer["observation"]["menu"].dump();
    EXPECT_EQ(answer["frames"], 1);
    EXPECT_FALSE(answer["ended"]) << "no level is running in the menu";

    // A fresh session fed the recorded lines answers every one the same, byte for byte.
    Script replay(context);
    for (std::size_t i = 0; i < script.requests.size(); ++i) {
        replay.ask(Json::parse(script.requests[i]));
        if (replay.answers.back() != script.answers[i]) {
            ADD_FAILURE() << "answer " << i << " to " << script.requests[i] << " differs:\n"
                          << replay.answers.back().substr(0, 400) << "\n" << script.answers[i].substr(0, 400);
            break;
        }
    }
}

}  // namespace
}  // namespace trovanix::app

namespace trovanix::app {
namespace {

TEST(AgentMenuFlow, AConfirmedQuitEndsTheSessionWithStatusZero) {
    testing::TempDir dir;
    const std::string data = (dir.path() / "data").string();
    ASSERT_EQ(testing::runProgram({"--data-dir", data}).status, 0);
    // Quit, then No keeps the game; Quit, then Yes ends it: the answer says so and the lines after
    // it are never read.
    const std::string requests =
        R"({"op":"boot"})" "\n"
        R"({"op":"press","widget":"UI Root/_HomeScreen/Button_Quit"})" "\n"
        R"({"op":"press","widget":"UI Root/AreYouSureQuestionScreen/Button_No"})" "\n"
        R"({"op":"press","widget":"UI Root/_HomeScreen/Button_Quit"})" "\n"
        R"({"op":"press","widget":"UI Root/AreYouSureQuestionScreen/Button_Yes"})" "\n"
        R"({"op":"observe"})" "\n";
    const auto run = testing::runProgramWithInput({"--data-dir", data, "--log-level", "error", "agent"}, requests);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<Json> answers;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) answers.push_back(Json::parse(line));
    ASSERT_EQ(answers.size(), 5u) << run.out;
    for (const Json& a : answers) EXPECT_FALSE(a.contains("error")) << a.dump();
    EXPECT_FALSE(answers[2].contains("quit"));
    EXPECT_EQ(answers[4]["quit"], true);
}

}  // namespace
}  // namespace trovanix::app
