/*
 * Drives a forklift through fixed 0.02 s steps and checks which loops are enabled, how loud they
 * are and how often the one-shot clips were played. A test calls start() first, sets pedals, fork
 * buttons or body velocity, then advances with steps(n) and reads the controller's audio sources
 * and the one-shot history. Clip counts accumulate through a test, so a later expectation includes
 * the plays before it. The last two tests build what they need without the fixture: a forklift on
 * display in a menu, and a bare play history.
 */
#include <gtest/gtest.h>

#include "ForkliftFixture.h"

using namespace trovanix;
using trovanix::testing::ForkliftTest;

namespace {

constexpr const char* kStart = "forklift_engine_start";
constexpr const char* kStop = "forklift_engine_stop";
constexpr const char* kForkStart = "forklift_fork_start";
constexpr const char* kForkStop = "forklift_fork_stop";

// The times noted below include one step already taken by start(): 5 more steps give 6 x 0.02 =
// 0.12 s. The volume is set before start() because the controller's sources are expected to carry
// it right after starting.
TEST_F(ForkliftTest, StartSequencePlaysTheStartClipThenTheEngineLoop) {
    SoundManager::Instance(*e)->volume = 0.6f;
    start();
    AudioSource* engineLoop = fc->_engineAudioSource;
    EXPECT_FALSE(engineLoop->enabled());
    EXPECT_FALSE(fc->_forksAudioSource->enabled());
    EXPECT_FLOAT_EQ(engineLoop->volume, 0.6f);
    EXPECT_FLOAT_EQ(fc->_forksAudioSource->volume, 0.6f);
    EXPECT_FLOAT_EQ(fc->_forksAngleAudioSource->volume, 0.6f);
    // The beeper is quieter than the other sources: 0.6 becomes 0.2 here, and SetVolumeMax gives
    // it 0.3 where the others get 1.
    EXPECT_FLOAT_EQ(fc->_reverseAudioSource->volume, 0.2f);
    EXPECT_EQ(oneShotsOf(kStart), 0u);

    steps(5);  // 0.12 s
    EXPECT_EQ(oneShotsOf(kStart), 1u);
    EXPECT_FLOAT_EQ(oneShots().history().recent().back().volume, 0.6f);
    // The loop is still off at 1.10 s and on one step later, so these two checks pin the delay to
    // a single step.
    steps(49);  // 1.10 s
    EXPECT_FALSE(engineLoop->enabled());
    steps(1);  // 1.12 s
    EXPECT_TRUE(engineLoop->enabled());
    EXPECT_TRUE(engineLoop->isPlaying());
    EXPECT_EQ(engineLoop->history().countOf("forklift_engine_loop"), 1u);
    // A further 100 steps show that the start clip is not repeated once the loop runs.
    steps(100);
    EXPECT_EQ(oneShotsOf(kStart), 1u);
}

TEST_F(ForkliftTest, RestartRunsTheStartSequenceAgain) {
    start();
    steps(60);
    ASSERT_TRUE(fc->_engineAudioSource->enabled());
    fc->Restart();
    EXPECT_FALSE(fc->_engineAudioSource->enabled());
    // 56 steps are 1.12 s, the same span as in the first start. The count of 2 includes the clip
    // from that first start.
    steps(56);
    EXPECT_EQ(oneShotsOf(kStart), 2u);
    EXPECT_TRUE(fc->_engineAudioSource->enabled());
}

TEST_F(ForkliftTest, EnginePitchFollowsTheSquaredSpeedOfThePreviousStep) {
    start();
    input->forward = true;
    // The expected pitch is 1 + squared speed / 3.5, capped at 2.5: 3.5 gives 2, 5.25 gives 1 +
    // 1.5 = 2.5, and 12 would give about 4.4 but stays at 2.5. The velocity is the square root
    // because the controller works with the squared speed.
    for (const auto& [speedSquared, pitch] : {std::pair{0.0f, 1.0f}, std::pair{3.5f, 2.0f},
                                              std::pair{5.25f, 2.5f}, std::pair{12.0f, 2.5f}}) {
        body->velocity = {0, 0, std::sqrt(speedSquared)};
        steps(1);  // the axles measure the speed
        steps(1);  // the pitch uses it
        EXPECT_NEAR(fc->_engineAudioSource->pitch, pitch, 1e-5f) << speedSquared;
    }
}

// The countdown starts at 1 s and loses 0.02 s per step while the brake is held and the forklift
// moves. It keeps its remainder between presses, so short presses add up.
TEST_F(ForkliftTest, ReverseBeeperStartsAfterOneSecondOfReversingAcrossPresses) {
    start();
    AudioSource* beeper = fc->_reverseAudioSource;
    body->velocity = {0, 0, -1};
    // This step comes before the brake so that a speed other than zero is already measured.
    // Otherwise the first braking step would not count and the 0.4 s below would be off.
    steps(1);  // rolling backward
    input->brake = true;
    steps(30);  // 0.6 s
    EXPECT_FALSE(beeper->enabled());
    EXPECT_NEAR(fc->reverseSoundDelayCurrent(), 0.4f, 1e-4f);
    input->brake = false;
    steps(20);  // released: the countdown waits
    EXPECT_NEAR(fc->reverseSoundDelayCurrent(), 0.4f, 1e-4f);
    input->brake = true;
    // 18 steps take 0.36 s off the remaining 0.4 s, leaving 0.04 s, so the beeper is still off.
    // The next three steps cross zero.
    steps(18);
    EXPECT_FALSE(beeper->enabled());
    steps(3);  // 0.42 s of the second press: 1 s in all
    EXPECT_TRUE(beeper->enabled());
    EXPECT_TRUE(beeper->isPlaying());
    // The countdown is back at its full second as soon as the beeper runs, so the next reversing
    // has to wait again.
    EXPECT_FLOAT_EQ(fc->reverseSoundDelayCurrent(), 1.0f);
    input->brake = false;
    steps(1);
    EXPECT_FALSE(beeper->enabled());

    // Standing still does not count; forward turns the beeper off.
    body->velocity = {};
    steps(1);  // measured standing
    input->brake = true;
    steps(5);
    EXPECT_FLOAT_EQ(fc->reverseSoundDelayCurrent(), 1.0f);
    // Switched on directly, since the countdown does not run while standing; this gives the
    // forward pedal a running beeper to turn off.
    fc->TurnOnReverseSound();
    input->brake = false;
    input->forward = true;
    steps(1);
    EXPECT_FALSE(beeper->enabled());
}

TEST_F(ForkliftTest, ForkLoopRunsWhileForksMoveWithOneStopClipAtTheTop) {
    start();
    AudioSource* forks = fc->_forksAudioSource;
    input->up = true;
    input->upDownSlider = 0.9f;
    steps(1);
    EXPECT_TRUE(forks->enabled());
    EXPECT_EQ(oneShotsOf(kForkStart), 1u);
    // At full speed the forks need 200 steps to 2.0 and 150 slower ones to 3.0, so about 50 steps
    // are spent holding the button at the top. The stop clip must not repeat during them.
    steps(400);  // reaches the maximum and keeps holding
    EXPECT_FLOAT_EQ(fc->forksTargetPosition(), 3.0f);
    EXPECT_FALSE(forks->enabled());
    EXPECT_EQ(oneShotsOf(kForkStop), 1u);
    EXPECT_EQ(oneShotsOf(kForkStart), 1u);  // no start clip while held at the top
    // This flag blocks a new start clip while the button is still held at the limit. Releasing the
    // button sets it again.
    EXPECT_FALSE(fc->forkSoundCanBePlayed());

    input->up = false;
    steps(1);  // released with the loop already off: no further clip
    EXPECT_EQ(oneShotsOf(kForkStop), 1u);
    EXPECT_TRUE(fc->forkSoundCanBePlayed());

    input->down = true;
    input->upDownSlider = 0.1f;
    steps(3);
    EXPECT_TRUE(forks->enabled());
    EXPECT_EQ(oneShotsOf(kForkStart), 2u);
    input->down = false;
    steps(1);  // released mid-travel: the playing loop stops with its clip
    EXPECT_FALSE(forks->enabled());
    EXPECT_EQ(oneShotsOf(kForkStop), 2u);

    input->down = true;
    // Pressing again mid-travel is a new movement with its own start clip, and reaching the bottom
    // ends it with a stop clip, which brings both counts to 3.
    steps(700);  // all the way down
    EXPECT_FLOAT_EQ(fc->forksTargetPosition(), 0.0f);
    EXPECT_EQ(oneShotsOf(kForkStop), 3u);
    EXPECT_EQ(oneShotsOf(kForkStart), 3u);
}

// The mast shares the fork start and stop clips but has its own loop source. It moves 0.002 per
// step, so 0.08 takes 40 steps: after 39 the loop still plays, after 42 it is off.
TEST_F(ForkliftTest, TiltLoopRunsWhileTheMastMoves) {
    start();
    AudioSource* tilt = fc->_forksAngleAudioSource;
    fc->ToggleRotation();
    steps(1);
    EXPECT_TRUE(tilt->enabled());
    EXPECT_EQ(oneShotsOf(kForkStart), 1u);
    steps(38);
    EXPECT_TRUE(tilt->enabled());
    steps(3);  // arrived at -0.08 after about 40 steps; stopped on the next
    EXPECT_EQ(fc->currentRotation(), -0.08f);
    EXPECT_FALSE(tilt->enabled());
    EXPECT_EQ(oneShotsOf(kForkStop), 1u);
    steps(10);
    EXPECT_EQ(oneShotsOf(kForkStop), 1u);
    EXPECT_EQ(oneShotsOf(kForkStart), 1u);
}

TEST_F(ForkliftTest, VolumeAndPauseControls) {
    start();
    fc->SetVolumeMax();
    EXPECT_FLOAT_EQ(fc->_engineAudioSource->volume, 1);
    EXPECT_FLOAT_EQ(fc->_forksAudioSource->volume, 1);
    EXPECT_FLOAT_EQ(fc->_forksAngleAudioSource->volume, 1);
    EXPECT_FLOAT_EQ(fc->_reverseAudioSource->volume, 0.3f);
    fc->SetVolumeZero();
    for (AudioSource* s : {fc->_engineAudioSource, fc->_forksAudioSource, fc->_forksAngleAudioSource,
                           fc->_reverseAudioSource})
        EXPECT_FLOAT_EQ(s->volume, 0);

    // Pausing with the engine loop still off and resuming does not start it.
    fc->PauseAudioSources();
    // Resuming must not wake a source that was disabled when paused; otherwise the engine loop
    // would sound before its start clip had been played.
    fc->ResumeAudioSources();
    EXPECT_FALSE(fc->_engineAudioSource->enabled());
    EXPECT_FALSE(fc->_engineAudioSource->isPlaying());

    // 60 steps are 1.2 s, past the 1.12 s the loop needs to start, so there is a playing source to
    // pause.
    steps(60);
    ASSERT_TRUE(fc->_engineAudioSource->isPlaying());
    fc->PauseAudioSources();
    EXPECT_TRUE(fc->_engineAudioSource->isPaused());
    EXPECT_FALSE(fc->_engineAudioSource->isPlaying());
    fc->ResumeAudioSources();
    EXPECT_TRUE(fc->_engineAudioSource->isPlaying());
}

TEST_F(ForkliftTest, LeavingTheForkliftStopsTheEngineWithItsClip) {
    start();
    steps(60);
    // The three other loops are switched on by hand so that DeactivateControl has all four sources
    // to stop.
    fc->TurnOnReverseSound();
    fc->TurnOnForksSound();
    fc->TurnOnForksAngleSound();
    fc->DeactivateControl();
    EXPECT_EQ(oneShotsOf(kStop), 1u);
    for (AudioSource* s : {fc->_engineAudioSource, fc->_forksAudioSource, fc->_forksAngleAudioSource,
                           fc->_reverseAudioSource}) {
        EXPECT_FALSE(s->enabled());
        EXPECT_FALSE(s->isPlaying());
    }
}

TEST(ForkliftAudio, MenuForkliftStaysSilent) {
    trovanix::testing::TestEngine e;
    AudioSource* engineLoop = nullptr;
    Forklift_Controller* fc = nullptr;
    // The parts are set up inside a scene builder so that _isInMenu and the audio source are in
    // place before the controller starts.
    e->registerSceneBuilder("mainMenu", [&](Scene& s) {
        GameObject& display = s.CreateObject("DisplayForklift");
        fc = &display.AddComponent<Forklift_Controller>();
        fc->_isInMenu = true;
        fc->_engineStartSound = AudioClip{kStart};
        GameObject& sound = s.CreateObject("Engine", &display);
        engineLoop = &sound.AddComponent<AudioSource>();
        engineLoop->clip = AudioClip{"engine_loop"};
        // With playOnAwake set, the source would play by itself; the test expects the controller
        // to keep it disabled anyway.
        engineLoop->loop = engineLoop->playOnAwake = true;
        fc->_engineAudioSource = engineLoop;
    });
    e->LoadScene("mainMenu");
    e->Advance(3, 0.02);
    EXPECT_FALSE(fc->_isControlled);
    EXPECT_FALSE(engineLoop->enabled());
    EXPECT_EQ(e->services().getOrCreate<UiSound>().history().countOf(kStart), 0u);
}

TEST(PlayHistory, KeepsTheLatestPlaysInOrder) {
    PlayHistory h;
    // The play time is the index, so a record's time tells which play it is. Even indices get the
    // long name and odd ones "a", which mixes text lengths while old records are replaced.
    for (int i = 0; i < 300; ++i) h.add(i % 2 ? "a" : "a_clip_name_well_beyond_the_short_text_size", 1, 1, i, true);
    // The total also counts plays that have been dropped, while recent() is limited to kKept
    // records with times from 300 - kKept to 299. Names alternate, so half of the kept ones are
    // "a".
    EXPECT_EQ(h.total(), 300u);
    ASSERT_EQ(h.recent().size(), PlayHistory::kKept);
    EXPECT_DOUBLE_EQ(h.recent().front().time, 300 - PlayHistory::kKept);
    EXPECT_DOUBLE_EQ(h.recent().back().time, 299);
    EXPECT_EQ(h.countOf("a"), PlayHistory::kKept / 2);
    double last = -1;
    // Rising times prove that records come out oldest first even after old ones were replaced.
    for (const PlayRecord& r : h.recent()) {
        EXPECT_GT(r.time, last);
        last = r.time;
    }
    h.clear();
    EXPECT_TRUE(h.recent().empty());
}

}  // namespace
