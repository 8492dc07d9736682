// The in-level controller's small operations: timed hint objects, toggles, restarting and quitting,
// and a summary's count-up skipped when the player comes back to the game.

#include <gtest/gtest.h>

#include "session/scoring_fixture.h"
#include "session/session_fixture.h"
#include "platform/ui/Tween.h"

namespace trovanix::testing {

namespace {

// Exercises the level's shortcuts on small panels added to the test level, and the summary's
// count-up on a scoring level. Hint objects are built as JSON, passed in through the session
// options and then looked up by name in the loaded level. The tests advance game time in small
// steps to just before and just after a deadline, which shows when a routine acts as well as that
// it does.
SessionLevelOptions withObjects(nlohmann::json objects) {
    SessionLevelOptions options;
    options.extraObjects = std::move(objects);
    return options;
}

// Builds an object that starts inactive, as ToggleHintObject is tested on showing it. With a tween
// it also grows from zero width and height to full size in 0.2 s.
nlohmann::json hint(const std::string& name, bool withTween) {
    nlohmann::json o = {{"name", name}, {"active", false}, {"components", nlohmann::json::array()}};
    if (withTween) o["components"].push_back({{"type", "TweenScale"}, {"from", {0, 0, 1}}, {"to", {1, 1, 1}}, {"duration", 0.2}});
    return o;
}

}  // namespace

TEST(LevelShortcuts, AHintHidesItselfAfterItsTimeAndANewHintStopsTheOldOnesHiding) {
    SessionLevel level(withObjects({hint("HintA", true), hint("HintB", false)}));
    level.closeStartPopup();
    LevelShortcuts& shortcuts = level.ui->shortcuts();
    GameObject& a = level.object("HintA");
    GameObject& b = level.object("HintB");
    ASSERT_FLOAT_EQ(shortcuts.autoHideTime(), 4);

    shortcuts.ToggleHintObject(&a);
    EXPECT_TRUE(a.activeSelf());
    EXPECT_TRUE(a.GetComponent<TweenScale>()->enabled());
    // 3.9 s is just short of the 4 s hide time and the further 0.2 s makes 4.1, so the hide is
    // pinned between the two checks.
    level.run(3.9, 0.05);
    EXPECT_TRUE(a.activeSelf());
    level.run(0.2, 0.05);
    EXPECT_FALSE(a.activeSelf());

    // A is shown again, then B replaces its routine: B hides on time, A stays.
    shortcuts.ToggleHintObject(&a);
    level.run(2, 0.05);
    shortcuts.ToggleHintObject(&b);
    // A hint already shown is left alone (its routine is not restarted).
    shortcuts.ToggleHintObject(&a);
    level.run(4.2, 0.05);
    EXPECT_FALSE(b.activeSelf());
    EXPECT_TRUE(a.activeSelf());
    // The hide waits in game time: a paused game keeps the hint.
    a.SetActive(false);
    shortcuts.ToggleHintObject(&a);
    level.e->time().setTimeScale(0);
    level.run(10, 0.05);
    EXPECT_TRUE(a.activeSelf());
}

TEST(LevelShortcuts, TheForkliftToggleButtonsHintIsNeverShownOverTheControlLayer) {
    SessionLevel level(withObjects({hint("ForkliftToggleButtons", false)}));
    level.closeStartPopup();
    GameObject& buttons = level.object("ForkliftToggleButtons");
    level.ui->controls().TurnOnForkliftControls();
    level.ui->shortcuts().ToggleHintObject(&buttons);
    EXPECT_FALSE(buttons.activeSelf());
    level.ui->controls().TurnOffForkliftControls();
    level.ui->shortcuts().ToggleHintObject(&buttons);
    EXPECT_TRUE(buttons.activeSelf());
}

TEST(LevelShortcuts, TogglesRestartAndQuit) {
    SessionLevel level(withObjects({hint("Panel", false)}));
    level.closeStartPopup();
    GameObject& panel = level.object("Panel");
    level.ui->shortcuts().ToggleScreen(&panel);
    EXPECT_TRUE(panel.activeSelf());
    level.ui->shortcuts().ToggleScreen(&panel);
    EXPECT_FALSE(panel.activeSelf());
    // A null screen has to be accepted without a crash.
    level.ui->shortcuts().ToggleScreen(nullptr);

    EXPECT_FALSE(level.e->quitRequested());
    level.ui->shortcuts().QuitApplication();
    EXPECT_TRUE(level.e->quitRequested());

    // The restart is made from a paused game, so the time scale must be put back to 1 or the menu
    // would load frozen.
    level.e->time().setTimeScale(0);
    level.ui->shortcuts().RestartGame();
    EXPECT_EQ(level.e->time().timeScale(), 1);
    level.run(0.05);
    EXPECT_EQ(level.e->activeSceneName(), "mainMenu");
}

// Adds nothing to the scoring fixture; it only gives these tests a suite name of their own.
class LevelShortcutsSummary : public ScoringLevelTest {};

TEST_F(LevelShortcutsSummary, ComingBackToTheGameSkipsTheCountUpAndFocusIsLogged) {
    load("12", 12, Difficulty::Normal, 2);
    deliver(2);
    ui->AdBeforeSummary();
    e->Advance(0.1, 0.01);
    ASSERT_TRUE(ui->summaries().updating());
    e->SendApplicationFocus(false);
    e->Advance(0.1, 0.01);
    EXPECT_TRUE(ui->summaries().updating());  // losing focus only logs
    e->SendApplicationFocus(true);
    // The count-up was still running after 0.2 s, so its finish within these 0.05 s comes from the
    // focus returning.
    e->Advance(0.05, 0.01);
    EXPECT_TRUE(ui->summaries().figures().finished);
    EXPECT_FALSE(ui->summaries().updating());
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "FOCUS LOST"));
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "FOCUS GAINED"));
}

TEST_F(LevelShortcutsSummary, ResumingFromTheBackgroundSkipsTheCountUpToo) {
    load("12", 12, Difficulty::Normal, 2);
    deliver(2);
    ui->AdBeforeSummary();
    e->Advance(0.1, 0.01);
    e->SendApplicationPause(true);
    // No step runs between pause and resume, so the short advance afterwards is what has to show
    // the finished figures.
    e->SendApplicationPause(false);
    e->Advance(0.05, 0.01);
    EXPECT_TRUE(ui->summaries().figures().finished);
}

}  // namespace trovanix::testing
