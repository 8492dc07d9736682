// The level timer: it waits for the first touch of a driving control, counts game time, shows whole
// minutes and seconds, and stops with pause and at the level's end.

#include "session/session_fixture.h"

using namespace trovanix;
using namespace trovanix::testing;

TEST(SessionTimer, TimeTextIsWholeMinutesAndSeconds) {
    // Fractions are cut off, not rounded, so 59.999 stays at 00:59. Minutes run on past 60 with no
    // hours, and a negative time shows as zero.
    const std::pair<float, const char*> cases[] = {
        {0, "00:00"}, {59.999f, "00:59"}, {75.9f, "01:15"}, {3600, "60:00"}, {6000, "100:00"}, {-3, "00:00"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(LevelFlow::ConvertFloatToTime(seconds), text) << seconds;
}

TEST(SessionTimer, WaitsForTheFirstTouchThenCountsTheLevelTime) {
    SessionLevel level;
    EXPECT_TRUE(level.shown("LevelStartPopup"));
    EXPECT_EQ(level.text("TimerLabel"), "00:00");
    level.run(5);
    level.closeStartPopup();
    level.run(30);
    EXPECT_EQ(level.text("TimerLabel"), "00:00") << "no control touched yet";
    EXPECT_EQ(level.ui->flow().levelTime(), 0);
    // This is true before the first touch as well as after the end, so on its own it does not mean
    // that the level was completed.
    EXPECT_TRUE(level.ui->flow().levelFinished());

    level.touchPedal();
    EXPECT_FALSE(level.ui->flow().atStart());
    // The pedal touch has already counted a few frames, so they are taken off to land near 75.9.
    // The tolerance allows about one frame of 1/60 s.
    level.run(75.9 - level.ui->flow().levelTime(), 1.0 / 60);
    EXPECT_NEAR(level.ui->flow().levelTime(), 75.9, 0.02);
    EXPECT_EQ(level.text("TimerLabel"), "01:15");
    level.expectNoErrors();
}

TEST(SessionTimer, AnHourOfFramesShowsSixtyMinutes) {
    SessionLevel level;
    level.closeStartPopup();
    level.touchPedal();
    // Time already counted is taken off the hour. The extra 0.01 s carries the sum over 3600,
    // since anything below would show 59:59.
    const float start = level.ui->flow().levelTime();
    // Frames of 0.2 s: summed in single precision an hour of them comes to 3599.4 s.
    level.run(3600 - start + 0.01, 0.2);
    EXPECT_NEAR(level.ui->flow().levelTime(), 3600, 0.05);
    EXPECT_EQ(level.text("TimerLabel"), "60:00");
}

TEST(SessionTimer, PauseFreezesTheTimerAndTheTimedCallsAndResumeContinuesThem) {
    SessionLevel level;
    level.closeStartPopup();  // the objective banner starts its 3 s on screen
    level.touchPedal();
    level.run(1);
    // About one second of the banner's three has passed, so its closing call must still be
    // pending.
    ASSERT_TRUE(level.ui->IsInvoking("TweenChallengePopupOut"));

    level.click("PauseButton");
    const float before = level.ui->flow().levelTime();
    EXPECT_TRUE(level.shown("PauseWidget"));
    EXPECT_EQ(level.e->time().timeScale(), 0);
    // Far longer than the two seconds the banner has left; it would be gone if its call ran on
    // real time.
    level.run(20);
    EXPECT_FLOAT_EQ(level.ui->flow().levelTime(), before);
    EXPECT_TRUE(level.ui->IsInvoking("TweenChallengePopupOut")) << "the banner's hold waits out the pause";
    EXPECT_TRUE(level.ui->banners().showing());

    level.click("ResumeButton");
    EXPECT_EQ(level.e->time().timeScale(), 1);
    level.run(1);
    EXPECT_NEAR(level.ui->flow().levelTime(), before + 1, 0.03);
    EXPECT_TRUE(level.ui->banners().showing());
    // The banner has now had about four seconds of game time, one before the pause and three after
    // it.
    level.run(2);
    EXPECT_FALSE(level.ui->banners().showing()) << "the banner's timed calls ran on after the pause";
}

TEST(SessionTimer, StopsAtTheLevelEnd) {
    SessionLevel level;
    level.closeStartPopup();
    level.touchPedal();
    level.run(10);
    level.ui->AdBeforeSummary();
    const float atEnd = level.ui->flow().levelTime();
    // A first touch starts the timer, so this checks that a touch after the end does not start it
    // again.
    level.touchPedal();
    level.run(5);
    EXPECT_FLOAT_EQ(level.ui->flow().levelTime(), atEnd);
    EXPECT_TRUE(level.ui->flow().levelFinished());
}
