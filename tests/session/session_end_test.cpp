// The end of a level: its steps in order, the summary by level kind (training, tutorial, failed,
// scored), clearing the crashes with a rewarded advert, and the preferences kept between runs.

#include "level/LevelManager.h"
#include "platform/render/Camera.h"
#include "services/AdvertService.h"
#include "session/session_fixture.h"
#include "vehicle/SteeringWheel.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// Adverts as a test chooses them, noting what the session had done when each step came.
class TestAdverts final : public AdvertService {
public:
    // Keeps a reference to the caller's list, so that list must outlive this object.
    explicit TestAdverts(std::vector<std::string>& steps) : steps_(steps) {}
    // Null until attach() sets it. InterstitialBeforeSummary dereferences it, so a test must
    // attach before it ends the level; TryLoadAdIfPreviousFailed already runs while the level is
    // being built and so must not use it.
    UIManager* ui = nullptr;
    bool ready = false;
    bool granted = false;
    int shown = 0;
    int levelId = -1;

    bool consentInitialized() const override { return true; }
    void TryLoadAdIfPreviousFailed() override { steps_.push_back("retry loads"); }
    // The suffixes record the session's state at the moment of the call, which checks from outside
    // could not see afterwards. "interstitial timer stopped" means the level was already finished
    // but the summary was not yet displayed.
    void InterstitialBeforeSummary(int id) override {
        levelId = id;
        steps_.push_back(std::string("interstitial") + (ui->flow().levelFinished() ? " timer stopped" : "") +
                         (ui->flow().summaryDisplayed() ? " summary shown" : ""));
    }
    bool IsRewardedReady() const override { return ready; }
    // Counts the request and grants nothing; a test sets granted itself, so it can hold the
    // session between the advert and its reward.
    void ShowRewardedInterstitialAd() override { ++shown; }
    bool rewardGranted() const override { return granted; }
    void ResetRewardGranted() override { granted = false; }

private:
    std::vector<std::string>& steps_;
};

// Member order matters: steps is constructed before ads, which refers to it. Tests declare this
// struct before their SessionLevel, so it is destroyed after the level whose engine shares the
// advert service.
struct WithServices {
    std::vector<std::string> steps;
    std::shared_ptr<TestAdverts> ads = std::make_shared<TestAdverts>(steps);
    SessionLevelOptions options(SessionLevelOptions o = {}) {
        auto inner = o.profile;
        // SessionLevel calls this hook before it loads the scene, so the service is registered by
        // the time the level starts. The caller's own hook is copied into inner first, because
        // o.profile is overwritten here, and it runs second.
        o.profile = [this, inner](PlayerDataManager& p) {
            p.engine().services().set<AdvertService>(ads);
            if (inner) inner(p);
        };
        return o;
    }
    void attach(SessionLevel& level) { ads->ui = level.ui; }
};

// The flag names the manager field that selects the kind of training. The default experience of 2
// appears as 200 in the summary.
SessionLevelOptions training(const char* flag, float experience = 2) {
    SessionLevelOptions o;
    o.scene = "t_4";
    o.levelId = 104;
    o.managerFields = {{flag, true}, {"_experienceForFinishing", experience}};
    o.layout.finishInTimeHard = 30;  // the time limit at Normal difficulty is twice that
    return o;
}

}  // namespace

TEST(SessionEnd, LevelEndRunsItsStepsInOrderAndOnlyOnce) {
    WithServices s;
    SessionLevelOptions o;
    // The forks camera starts inactive, so a single toggle turns it on and the preference saved at
    // the level end is 1, which a missing key would not give.
    o.extraObjects = {{{"name", "CameraForks"}, {"active", false}}};
    SessionLevel level(s.options(o));
    s.attach(level);
    EXPECT_EQ(s.steps, std::vector<std::string>{"retry loads"}) << "consent given: failed loads are retried at start";
    level.closeStartPopup();
    level.touchPedal();
    ASSERT_NE(level.ui->flow().forksCamera(), nullptr);
    level.ui->flow().ToggleForksCamera();
    ASSERT_TRUE(level.ui->flow().forksCamera()->activeSelf());
    level.ui->AdBeforeSummary();
    // One string checks the order of three things: the timer stops, then the interstitial is asked
    // for, then the summary appears. Had the summary come first, the entry would also end in "
    // summary shown".
    EXPECT_EQ(s.steps, (std::vector<std::string>{"retry loads", "interstitial timer stopped"}));
    EXPECT_TRUE(level.ui->flow().summaryDisplayed());
    EXPECT_EQ(level.e->prefs().GetInt("review_levels_completed"), 1) << "a level end counts towards the review prompt";
    EXPECT_EQ(s.ads->levelId, 7);
    EXPECT_EQ(level.e->prefs().GetInt("cameraForks"), 1) << "kept before the summary";
    EXPECT_TRUE(level.ui->controls().cameraLocked());
    EXPECT_FALSE(level.shown("ForkliftControls"));
    EXPECT_FALSE(level.shown("ForwardPedal"));
    EXPECT_TRUE(level.shown("LevelSummaryScreen"));

    // The parking zone reached again while the summary is on screen ends nothing more.
    level.ui->AdBeforeSummary();
    // The list still holds two entries, so no second interstitial was requested, and the review
    // counter stays at 1.
    EXPECT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(level.e->prefs().GetInt("review_levels_completed"), 1);
}

TEST(SessionEnd, ClearingTheCrashesWaitsForTheRewardAndShowsTheSummaryAgain) {
    WithServices s;
    SessionLevel level(s.options());
    s.attach(level);
    level.closeStartPopup();
    // Gives the level one crash, without which there would be nothing to clear.
    level.ui->flow().TimePenaltyOnCollision(&level.object("Pallet0"), 0);
    level.ui->AdBeforeSummary();
    ASSERT_TRUE(level.shown("LevelSummaryScreen"));
    EXPECT_FALSE(level.shown("ClearCrashesButton")) << "as configured the first time the summary comes";
    level.ui->flow().ShowLevelSummaryScreen();
    EXPECT_TRUE(level.shown("ClearCrashesButton")) << "crashes and the summary on screen";

    // The advert's availability follows the service every frame.
    level.run(0.05);
    EXPECT_FALSE(level.shown("ClearCrashesAdAvailable"));
    level.click("ClearCrashesButton");
    EXPECT_EQ(s.ads->shown, 0) << "nothing ready, nothing shown";
    EXPECT_FALSE(level.ui->flow().clearingCrashesAfterAd());
    s.ads->ready = true;
    // Frames have to pass after ready changes, because the session polls the service rather than
    // being told.
    level.run(0.05);
    EXPECT_TRUE(level.shown("ClearCrashesAdAvailable"));

    level.click("ClearCrashesButton");
    EXPECT_EQ(s.ads->shown, 1);
    EXPECT_TRUE(level.ui->flow().clearingCrashesAfterAd());
    // A whole second passes with the advert shown but no grant. The crash must survive it, and the
    // session must still be waiting, since the grant below is set without another click.
    level.run(1);
    EXPECT_FLOAT_EQ(level.ui->flow().crashes(), 1) << "closed without the reward: nothing changes";
    s.ads->granted = true;
    level.run(0.02);
    // The session resets the grant as it uses it, so one reward cannot clear crashes twice.
    EXPECT_FALSE(s.ads->granted);
    EXPECT_FALSE(level.ui->flow().clearingCrashesAfterAd());
    EXPECT_FLOAT_EQ(level.ui->flow().crashes(), 0);
    EXPECT_FALSE(level.shown("ClearCrashesButton"));
}

TEST(SessionEnd, TrainingSummarySucceedsOrFailsByItsTask) {
    struct Case {
        const char* flag;
        float time;
        int crashes;
        bool success;
        const char* task;
    };
    // Pallets training succeeds even with 500 s and 3 crashes, as neither counts there. The time
    // limit is exclusive: with 2 x 30 = 60 s, 59 succeeds and 60 fails. For the crash task a
    // single crash is enough to fail.
    const Case cases[] = {
        {"_thisIsPalletsTraining", 500, 3, true, "Deliver the pallets"},
        {"_thisIsChallengesTrainingTime", 59, 0, true, "Finish the level in 01:00"},
        {"_thisIsChallengesTrainingTime", 60, 0, false, "Finish the level in 01:00"},
        {"_thisIsChallengesTrainingCrashes", 10, 0, true, "Finish the level without a crash"},
        {"_thisIsChallengesTrainingCrashes", 10, 1, false, "Finish the level without a crash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " success " + std::to_string(c.success));
        // A new level per case keeps results apart: the third case expects progress 0 after the
        // second has recorded 2.
        SessionLevel level(training(c.flag));
        // Time and crashes are set directly instead of being played out, and must be in place
        // before the level end evaluates them.
        level.ui->flow().setLevelTime(c.time);
        level.ui->flow().setCrashes(static_cast<float>(c.crashes));
        level.ui->AdBeforeSummary();
        EXPECT_TRUE(level.shown("LevelSummaryScreenTraining"));
        EXPECT_FALSE(level.shown("LevelSummaryScreen"));
        EXPECT_EQ(level.shown("TrainingCompletedMark"), c.success);
        EXPECT_EQ(level.shown("TrainingFailedMark"), !c.success);
        const std::string task = level.text("TrainingTaskLabel");
        // A completed task is wrapped in [s] tags, while a failed one keeps its plain text.
        EXPECT_EQ(task, c.success ? "[s]" + std::string(c.task) + "[/s]" : c.task);
        EXPECT_EQ(level.text("TrainingExperienceLabel"), c.success ? "200" : "0");
        EXPECT_FLOAT_EQ(level.profile->GetExperienceToBeAdded(), c.success ? 200 : 0);
        EXPECT_EQ(level.profile->GetLevelProgress(104), c.success ? 2 : 0);
        // Success also raises the following level, 105, to 1; a failure leaves both levels at 0.
        EXPECT_EQ(level.profile->GetLevelProgress(105), c.success ? 1 : 0);
    }
}

TEST(SessionEnd, TutorialSummarySlidesInAndRecordsTheTutorial) {
    SessionLevelOptions o;
    o.scene = "0";
    o.levelId = 0;
    SessionLevel level(o);
    EXPECT_FALSE(level.shown("PauseButton"));
    EXPECT_FALSE(level.shown("TimerGroup"));
    level.ui->AdBeforeSummary();
    EXPECT_TRUE(level.shown("LevelSummaryScreenTutorial"));
    // Progress is recorded as soon as the level ends, before the panel has finished sliding in.
    EXPECT_EQ(level.profile->GetLevelProgress(0), 1);
    level.run(0.5);
    EXPECT_EQ(level.object("TutorialSummaryPanel").transform().localPosition(), Vector3(0, 0, 0));
}

TEST(SessionEnd, CameraPreferencesAreKeptBetweenRuns) {
    SessionLevel level;
    // Added after the level has loaded, so the size set below comes from this test and not from a
    // preference read at start.
    GameObject& cam = level.e->CreateObject("Main Camera");
    cam.setTag("MainCamera");
    Camera& camera = cam.AddComponent<Camera>();
    camera.orthographic = true;
    camera.orthographicSize = 7.5f;
    level.ui->flow().SaveTemporaryElements();
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(level.e->prefs().GetInt("cameraForks", -1), 0);
    EXPECT_FLOAT_EQ(level.e->prefs().GetFloat("cameraDistance"), 7.5f);

    // Moves the size away from the saved 7.5, so that the load has something visible to restore.
    camera.orthographicSize = 3;
    level.e->prefs().SetInt("cameraForks", 1);
    level.ui->flow().LoadTemporaryElements();
    EXPECT_FLOAT_EQ(camera.orthographicSize, 7.5f);
    EXPECT_TRUE(level.e.logSink->contains(LogLevel::Info, "LoadTemporaryElements(), level id = 7"));

    level.ui->flow().DeletePreferences();
    EXPECT_FALSE(level.e->prefs().HasKey("cameraDistance"));
    camera.orthographicSize = 3;
    level.ui->flow().LoadTemporaryElements();
    EXPECT_FLOAT_EQ(camera.orthographicSize, 3) << "missing keys are skipped";
}
