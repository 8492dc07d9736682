// Rodeo on the scripted backend with the real in-level interface: its delivery rules (the level
// ends with the last pallet on its own point), the start popup's task, the pedestrian and the
// failure screen, the bowling finish, and the summary's numbers including the time bonus at 0.

#include <gtest/gtest.h>

#include "level/DeliveryTrigger.h"
#include "level/Pallet.h"
#include "level/RodeoLevelManager.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/services/GameServices.h"
#include "session/ModeScoring.h"
#include "platform/scene/SceneFile.h"
#include "session/session_fixture.h"

using namespace trovanix;
using namespace trovanix::testing;
using nlohmann::json;

namespace {

// Runs rodeo levels built from JSON in memory, with deliveries handed straight to the level
// manager and only the pedestrian's touches going through scripted physics. The Rodeo class turns
// the common test level into a rodeo scene, loads it under this level id and offers clicks,
// deliveries and a skip through the summary. The rule tests call the scoring functions directly,
// and the mode tests then check that a played level arrives at the same numbers. Time is set or
// advanced by hand, since the score depends on it and the endings wait on delays.
constexpr int kFirstRodeoLevel = 172;

// The level layout's scene with its level manager made a rodeo level manager.
json rodeoScene(const json& fields, const json& extra) {
    // Starts from the standard layout and swaps the manager, so the pallets, pickup places and
    // delivery points stay those of the other session tests.
    json scene = MakeLevelScene(LevelLayout{});
    for (auto& o : scene["objects"])
        if (o["name"] == "LevelManager") {
            o["name"] = "RodeoLevelManager";
            // A copy, because the component list it comes from is replaced a few lines further on,
            // after the pallet references have been carried over.
            json lm = o["components"][0];
            json rodeo = {{"type", "RodeoLevelManager"},
                          {"_palletsContainer", lm["_palletsContainer"]},
                          {"_palletsPickupLocations", lm["_palletsPickupLocations"]},
                          {"_palletsDeliveryLocations", lm["_palletsDeliveryLocations"]},
                          {"_timeForBestScore", 30}};
            // Applied last, so a test's own field replaces a default of the same name, such as the
            // best-score time of 30.
            for (auto& [k, v] : fields.items()) rodeo[k] = v;
            o["components"] = json::array({rodeo});
        }
    for (const json& o : extra) scene["objects"].push_back(o);
    return scene;
}

class Rodeo {
public:
    // The order matters: physics and profile are set up first, the setup callback may then change
    // the profile, and both scene builders are registered before r_1 is loaded. The closing step
    // lets the level run once before a test looks at it.
    explicit Rodeo(const json& fields = json::object(), const json& extra = json::array(),
                   const std::function<void(PlayerDataManager&)>& setup = {})
        : scene_(rodeoScene(fields, extra)) {
        auto world = std::make_unique<ScriptedPhysicsWorld>();
        physics = world.get();
        e->setPhysics(std::move(world));
        profile = PlayerDataManager::Instance(*e);
        profile->SetLevelId(kFirstRodeoLevel);
        if (setup) setup(*profile);
        // The builder captures this and reads scene_ when the scene is loaded, so the object has
        // to stay where it was constructed.
        e->registerSceneBuilder("r_1", [this](Scene& s) { SceneFileLoader(*e).load(s, scene_, "r_1.json"); });
        e->registerSceneBuilder("mainMenu", [](Scene& s) { s.CreateObject("Menu"); });
        e->LoadScene("r_1");
        ui = UIManager::Instance(*e);
        run(0.01);
    }

    TestEngine e;
    ScriptedPhysicsWorld* physics = nullptr;
    PlayerDataManager* profile = nullptr;
    UIManager* ui = nullptr;

    void run(double seconds) { e->Advance(seconds, 0.01); }
    // Searches the loaded scenes in turn, because the level and its interface are separate scenes,
    // and returns the first match. A missing name throws, which ends the test with that name in
    // the message instead of a null dereference.
    GameObject& object(const std::string& name) {
        for (Scene* s : e->loadedScenes())
            if (GameObject* o = s->find(name)) return *o;
        throw std::runtime_error("no object " + name);
    }
    bool shown(const std::string& name) { return object(name).activeInHierarchy(); }
    std::string text(const std::string& name) { return object(name).GetComponent<Label>()->text; }
    // Checks that the button is on screen before touching it, so a click made too early fails with
    // the button's name. The asserts leave only this function; the calling test goes on to its
    // next line.
    void click(const std::string& name) {
        Button* b = object(name).GetComponent<Button>();
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->visible()) << name << " is not on screen";
        e->input().beginTouch(9, b->screenCenter());
        e->Step(0.01);
        e->input().endTouch(9);
        e->Step(0.01);
    }
    RodeoLevelManager& manager() { return *object("RodeoLevelManager").GetComponent<RodeoLevelManager>(); }
    GameObject& point(int i) { return *manager()._palletsDeliveryLocations.at(static_cast<std::size_t>(i)); }
    // Pallet i comes to rest on delivery point j.
    void deliver(int i, int j) {
        manager().DeliverPallet(manager()._pallets.at(static_cast<std::size_t>(i)), point(j));
    }
    // The summary with its count-up skipped once the skip button has slid in.
    const LevelSummaries::Figures& skipToTheEnd() {
        run(0.4);
        click("RodeoSkipButton");
        run(0.5);
        return ui->summaries().figures();
    }

private:
    json scene_;
};

}  // namespace

TEST(RodeoRules, TimeBonusScoreStarsAndCash) {
    struct Case {
        // With a best time of 30 s the bonus is 10000 × 30 / timer: 60 s give 5000 and 15 s give
        // 20000. Each crash takes off 1000, and the cash is a tenth of the score.
        float timer, crashes, score;
        int stars;
        float cash;
    } cases[] = {
        {30, 0, 10000, 3, 1000}, {30, 1, 9000, 2, 900}, {30, 6, 4000, 1, 400},
        {30, 7, 3000, 0, 300},   {60, 0, 5000, 1, 500}, {15, 0, 20000, 3, 2000},
        // The level ended before its timer ran: the full score, not a division by zero.
        {0, 0, 10000, 3, 1000},
    };
    // A threshold counts as reached when it is met exactly: six crashes at 30 s leave 4000 and
    // still earn one star, while seven leave 3000 and earn none.
    const StarThresholds t = RodeoStarThresholds();
    EXPECT_FLOAT_EQ(t.first, 4000);
    EXPECT_FLOAT_EQ(t.second, 8000);
    EXPECT_FLOAT_EQ(t.third, 10000);
    for (const Case& c : cases) {
        const float score = RodeoScore(RodeoTimeBonus(kRodeoMaxPoints, 30, c.timer), c.crashes);
        EXPECT_FLOAT_EQ(score, c.score) << c.timer << " s, " << c.crashes << " crashes";
        EXPECT_EQ(StarsReached(score, t), c.stars) << c.timer << " s, " << c.crashes << " crashes";
        EXPECT_FLOAT_EQ(RodeoCash(score), c.cash);
    }
    // With best time and timer both 0 a plain division would be 0 / 0, which is not a number;
    // isfinite rejects that as well as infinity.
    EXPECT_TRUE(std::isfinite(RodeoTimeBonus(kRodeoMaxPoints, 0, 0)));
    // Experience: a score of 0 with all four letters still pays the all-letters units; three pay nothing.
    const ScoringValues v;
    EXPECT_FLOAT_EQ(RodeoExperience(0, 2, 4, v), 100);
    EXPECT_FLOAT_EQ(RodeoExperience(0, 2, 3, v), 0);
    // The same two pallets and three letters pay 1300 once the score is 5000, so it is the score
    // of 0 that withholds the pay in the case before.
    EXPECT_FLOAT_EQ(RodeoExperience(5000, 2, 3, v), 1300);
}

TEST(RodeoRules, TheStartPopupsTaskByLeaderboardId) {
    EXPECT_EQ(RodeoLevelManager::TaskTextKey(1), "ForkliftRodeoGameModeTask2");
    for (int id : {2, 3, 5}) EXPECT_EQ(RodeoLevelManager::TaskTextKey(id), "ForkliftRodeoGameModeTask1");
    EXPECT_EQ(RodeoLevelManager::TaskTextKey(4), "ForkliftRodeoGameModeTask3");
    EXPECT_EQ(RodeoLevelManager::TaskTextKey(44), "ForkliftRodeoGameModeTask4");
    // An id without a task gives an empty key.
    EXPECT_EQ(RodeoLevelManager::TaskTextKey(7), "");
    // Id 4 now comes through the scene's field, to show that the popup takes its task from the
    // level manager. The label's key is compared, so the check does not depend on the translated
    // text.
    Rodeo level(json{{"_leadeboardID", 4}});
    EXPECT_TRUE(level.shown("LevelStartPopupRodeo"));
    EXPECT_EQ(level.object("RodeoTaskLabel").GetComponent<Label>()->key, "ForkliftRodeoGameModeTask3");
    EXPECT_TRUE(level.ui->controls().locked());
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "0/2");
}

TEST(RodeoMode, TheLastPalletOnItsOwnPointEndsTheLevelAtOnceAndAWrongPointCountsNothing) {
    Rodeo level;
    level.click("RodeoPopupStartButton");
    // Pallet 1 still counts when it reaches its own point later on, so the wrong drop does not use
    // it up.
    level.deliver(1, 0);  // pallet 2 onto point 1
    EXPECT_EQ(level.ui->flow().delivered(), 0);
    level.deliver(0, 0);
    EXPECT_EQ(level.ui->flow().delivered(), 1);
    EXPECT_FALSE(level.ui->flow().summaryDisplayed());
    // Set to the best-score time, so the bonus is 10000 × 30 / 30. With no crashes that is the
    // full score, three stars and 1000 in cash.
    level.ui->flow().setLevelTime(30);
    level.deliver(1, 1);
    // No finish and no parking.
    EXPECT_TRUE(level.ui->flow().summaryDisplayed());
    EXPECT_TRUE(level.shown("LevelSummaryScreenRodeo"));
    EXPECT_EQ(level.text("RodeoCoin2Threshold"), "8000 pts");
    const LevelSummaries::Figures& f = level.skipToTheEnd();
    ASSERT_TRUE(f.finished);
    EXPECT_FLOAT_EQ(f.score, 10000);
    EXPECT_EQ(f.starsReached, 3);
    EXPECT_FLOAT_EQ(f.cash, 1000);
    EXPECT_FLOAT_EQ(f.experience, 1000);  // 2 pallets × 5 units × 100
    EXPECT_EQ(level.profile->GetLevelProgress(kFirstRodeoLevel), 3);
    EXPECT_TRUE(f.rewardBoxOpened);
}

TEST(RodeoMode, ALevelEndingBeforeItsTimerRanScoresInFull) {
    Rodeo level;
    level.click("RodeoPopupStartButton");
    // Guards the case under test: had the clock moved, the score would come from an ordinary
    // division and not from the rule for a timer at 0.
    ASSERT_EQ(level.ui->flow().levelTime(), 0);
    level.deliver(0, 0);
    level.deliver(1, 1);
    const LevelSummaries::Figures& f = level.skipToTheEnd();
    ASSERT_TRUE(f.finished);
    EXPECT_FLOAT_EQ(f.score, 10000);
    EXPECT_EQ(level.text("RodeoTotalPoints"), "10000");
}

TEST(RodeoMode, ReplayingAThreeStarLevelDoesNotOfferTheBoxAgain) {
    // The three stars are stored before the level loads, so the run starts as a replay.
    Rodeo level(json::object(), json::array(), [](PlayerDataManager& p) { p.ChangeLevelProgress(kFirstRodeoLevel, 3); });
    level.click("RodeoPopupStartButton");
    // Twice the best time halves the bonus: 10000 × 30 / 60 = 5000, which lies between the first
    // threshold of 4000 and the second of 8000 and so earns one star.
    level.ui->flow().setLevelTime(60);
    level.deliver(0, 0);
    level.deliver(1, 1);
    const LevelSummaries::Figures& f = level.skipToTheEnd();
    ASSERT_TRUE(f.finished);
    EXPECT_FLOAT_EQ(f.score, 5000);
    EXPECT_EQ(f.starsReached, 1);
    EXPECT_FALSE(f.rewardBoxOpened);
    EXPECT_EQ(level.profile->GetLevelProgress(kFirstRodeoLevel), 3);  // progress only rises
}

TEST(RodeoMode, APedestrianTouchedByAPalletFailsTheLevelWithTheFailureScreen) {
    // The pedestrian needs a trigger collider for the pallet to enter, and its animator is given
    // the isWalking parameter.
    json human = {{"name", "Walkway"},
                  {"position", {5, 0, 5}},
                  {"children", json::array({{{"name", "Pedestrian"},
                                             {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                                                         {{"type", "Animator"}, {"parameters", {"isWalking"}}},
                                                                         {{"type", "RodeoHuman"}}})}}})}};
    Rodeo level(json::object(), json::array({human}));
    level.click("RodeoPopupStartButton");
    Collider* palletBody = level.manager()._pallets[0]->gameObject().findChild("Body")->GetComponent<Collider>();
    level.physics->enterTrigger(*level.object("Pedestrian").GetComponent<Collider>(), *palletBody);
    level.run(0.05);
    EXPECT_TRUE(level.object("Pedestrian").GetComponent<RodeoHuman>()->_stopped);
    EXPECT_TRUE(level.ui->flow().rodeoFailed());
    EXPECT_TRUE(level.shown("FailMessage"));
    // With the 0.05 s before it this makes 2.95 s, just short of the 3 s for which the message
    // stands; the next 0.2 s pass it and bring the failure screen.
    level.run(2.9);
    EXPECT_FALSE(level.ui->flow().summaryDisplayed());
    level.run(0.2);
    EXPECT_TRUE(level.ui->flow().summaryDisplayed());
    EXPECT_FALSE(level.shown("FailMessage"));
    EXPECT_TRUE(level.shown("RodeoFailedScreen"));
    EXPECT_FALSE(level.ui->summaries().figures().finished);
    EXPECT_EQ(level.profile->GetLevelProgress(kFirstRodeoLevel), 0);
    // A second failure changes nothing.
    level.ui->FailRodeoMode(level.object("Pedestrian"));
    // Longer than the 3 s delay, so a second failure sequence, had one started, would have run to
    // its end by the check.
    level.run(3.5);
    EXPECT_TRUE(level.shown("RodeoFailedScreen"));
}

TEST(RodeoMode, BowlingFinishesOnceEveryPinIsDown) {
    // In bowling the goal comes from the configured count, so the label shows 3 although the scene
    // still has two pallets.
    Rodeo level(json{{"_isBowling", true}, {"_bowlingCount", 3}});
    EXPECT_EQ(level.text("PalletsDeliveryStatusLabel"), "0/3");
    level.click("RodeoPopupStartButton");
    level.ui->RegisterPalletDelivery();
    level.ui->RegisterPalletDelivery();
    // Longer than the 3 s the finish waits, which shows that two pins out of three have not
    // started the wait.
    level.run(4.0);
    EXPECT_FALSE(level.ui->flow().summaryDisplayed());
    level.ui->RegisterPalletDelivery();
    // The wait is counted from the third pin: no summary at 2.9 s, but there at 3.1 s.
    level.run(2.9);
    EXPECT_FALSE(level.ui->flow().summaryDisplayed());
    level.run(0.2);
    EXPECT_TRUE(level.ui->flow().summaryDisplayed());
    EXPECT_TRUE(level.shown("LevelSummaryScreenRodeo"));
}

TEST(RodeoMode, TheSummaryAndTheFailureScreenLeaveForTheRodeoScreen) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed" : "finished");
        // Built anew on each pass, so the failed run and the finished one share neither profile
        // nor scene.
        Rodeo level;
        level.click("RodeoPopupStartButton");
        if (fail) {
            // The failure only needs some object to be given as its cause, and the pallets'
            // container is at hand in this scene.
            level.ui->FailRodeoMode(level.object("Pallets"));
            level.run(3.1);
            ASSERT_TRUE(level.shown("RodeoFailedScreen"));
            level.click("RodeoFailedContinueButton");
        } else {
            level.deliver(0, 0);
            level.deliver(1, 1);
            ASSERT_TRUE(level.skipToTheEnd().finished);
            level.run(0.4);
            // A first three-star run offers the reward box over the summary: opened and collected first.
            if (level.shown("BoxCollectButton")) {
                level.click("BoxCollectButton");
                level.run(0.5);
                level.click("RandomRewardCollectButton");
                level.run(0.6);
            }
            level.click("RodeoContinueButton");
        }
        EXPECT_EQ(level.e->activeSceneName(), "mainMenu");
        EXPECT_EQ(level.profile->_goToLevelSelection, 199);
    }
}

TEST(RodeoMode, TheSummaryReportsTheScoreToTheLevelsLeaderboardAndShowsItsBest) {
    for (const bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        Rodeo level;
        GameServices& services = GameServices::For(*level.e);
        services.Activate();
        // Set before the level ends, because the score is reported as the summary comes up. The
        // signed-out pass expects no report and no board.
        services.setSignedIn(signedIn);
        const std::string board = level.profile->ids().rodeoLeaderboard(1);
        ASSERT_FALSE(board.empty());
        level.click("RodeoPopupStartButton");
        level.ui->flow().setLevelTime(30);
        level.deliver(0, 0);
        level.deliver(1, 1);
        ASSERT_TRUE(level.skipToTheEnd().finished);
        level.run(0.1);
        if (!signedIn) {
            EXPECT_FALSE(level.shown("RodeoLeaderboard"));
            EXPECT_TRUE(services.scoreReports().empty());
            continue;
        }
        // Exactly one report must have been made, so that a score sent twice is noticed.
        ASSERT_EQ(services.scoreReports().size(), 1u);
        EXPECT_EQ(services.scoreReports()[0].leaderboard, board);
        EXPECT_EQ(services.scoreReports()[0].score, 10000);
        ASSERT_TRUE(level.shown("RodeoLeaderboard"));
        EXPECT_EQ(level.text("RodeoLeaderboardRow0"), "1. Player   10,000");
        EXPECT_EQ(level.object("RodeoLeaderboardRow0").GetComponent<Label>()->color,
                  level.ui->rodeo().widgets()._leaderboardLocalRowColor);
        // The player's is the only score on this board, so the second row has to stay blank.
        EXPECT_EQ(level.text("RodeoLeaderboardRow1"), "");
        // A worse run later keeps the best on the board.
        level.ui->rodeo().ReportAndShowLeaderboard(3000);
        level.run(0.1);
        EXPECT_EQ(level.text("RodeoLeaderboardRow0"), "1. Player   10,000");
    }
}

TEST(RodeoMode, TheContentsPedestrianFacesTheForkliftAndStandsStillOnceTouched) {
    // The pedestrian of the content pacing along a walkway; the forklift waits at (-10, 0, 0).
    json walkway = {{"name", "Walkway"},
                    {"children", json::array({{{"template", "WalkPoint"}, {"name", "West"}, {"position", {0, 0, 8}}},
                                              {{"template", "WalkPoint"}, {"name", "East"}, {"position", {12, 0, 8}}}})}};
    json pedestrian = {{"template", "RodeoPedestrian"},
                       {"name", "Pedestrian"},
                       {"position", {4, 0, 8}},
                       {"overrides", {{"HumanAnimatedBase", {{"_waypoints", {"Walkway/West", "Walkway/East"}}, {"_pingpong", true}}}}}};
    Rodeo level(json::object(), json::array({walkway, pedestrian}));
    level.click("RodeoPopupStartButton");
    level.run(1.0);
    GameObject& body = level.object("Pedestrian");
    // The pedestrian has two parts: the root walks the path, and its child Touch carries the
    // renderer and the collider and turns by itself. The checks that follow keep the two
    // directions apart.
    GameObject& model = level.object("Pedestrian/Touch");
    ASSERT_NE(model.GetComponent<Renderer>(), nullptr) << "the model that turns is the one that is drawn";
    // The body walks west, to its waypoint; the drawn model looks at the forklift.
    const Vector3 at = body.transform().position();
    EXPECT_LT(at.x, 4.0f) << "walking towards the west waypoint";
    // The angle tells the two facings apart. From the start at (4, 0, 8) the forklift lies along
    // (-14, 0, -8), about (-0.87, 0, -0.50) as a unit vector, so a model facing due west would
    // score 0.87 or less and miss the 0.99.
    Vector3 toForklift = Vector3{-10, 0, 0} - at;
    toForklift.y = 0;
    Vector3 facing = model.transform().forward();
    facing.y = 0;
    EXPECT_GT(Vector3::dot(facing.normalized(), toForklift.normalized()), 0.99f);
    Vector3 walking = body.transform().forward();
    EXPECT_LT(walking.x, -0.99f) << "the body still faces its path";

    // Touched by a pallet: the fail message runs for 3 s and the person stands where it was.
    Collider* palletBody = level.manager()._pallets[0]->gameObject().findChild("Body")->GetComponent<Collider>();
    level.physics->enterTrigger(*model.GetComponent<Collider>(), *palletBody);
    level.run(0.05);
    ASSERT_TRUE(level.ui->flow().rodeoFailed());
    const Vector3 stoppedAt = body.transform().position();
    // Together with the 0.05 s before it this stays inside the 3 s of the message, so the person
    // is measured while the level is still on screen.
    level.run(2.5);
    EXPECT_LT((body.transform().position() - stoppedAt).magnitude(), 1e-4f) << "the walker kept walking";
}
