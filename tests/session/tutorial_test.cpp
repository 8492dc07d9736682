// The tutorial (scene "0") on the real in-level interface: the dialogues its steps say for each
// control scheme and in what order closing them leads on, what each zone reveals, and that only
// its last zone ends it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraModes.h"
#include "core/Settings.h"
#include "level/Tutorial.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Widget.h"
#include "session/session_fixture.h"

namespace trovanix::testing {

namespace {

// A zone of the course as the tutorial scene places it.
nlohmann::json zone(int id, float x) {
    // The object is named after its id, so id 4 becomes "Zone4"; enter() and the checks on a zone
    // find it again by that name. The same id goes into `_tutorialID`, which ties the trigger to
    // its step.
    return {{"name", "Zone" + std::to_string(id)},
            {"position", {x, 0, 0}},
            {"components",
             {{{"type", "tutorialElement"}, {"_tutorialID", id}},
              {{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {4, 2.5, 4}}}}}};
}

// Builds the level for one control scheme. The callback takes `scheme` by value because it runs
// after this function has returned.
SessionLevelOptions tutorial(int scheme, bool withEnd = false) {
    SessionLevelOptions o;
    o.scene = "0";
    o.levelId = 0;
    o.profile = [scheme](PlayerDataManager& p) {
        p.ChangePlayerSettings(settings::kControlScheme, scheme);
        // A player on the gamepad scheme has the gamepad connected before the level starts.
        if (scheme == settings::kSchemeGamepad) p.engine().input().gamepad.connected = true;
    };
    // The zones stand 10 apart with triggers 4 wide, so zone 4 covers x from 8 to 12 and zone 6
    // from 18 to 22: they never overlap.
    o.extraObjects = nlohmann::json::array({zone(4, 10), zone(6, 20), zone(8, 30), zone(10, 40)});
    // The end zone is added on request, so the tests without it can walk through the other zones
    // and still expect no summary.
    if (withEnd) o.extraObjects.push_back(zone(kTutorialEndZone, 50));
    return o;
}

// The level fixture with the steps a player takes: closing dialogues with the button and entering
// zones. Dialogues are read back from the talking manager, whose said() lists the numbers spoken
// so far and whose current() is the latest.
struct Tutorial : SessionLevel {
    explicit Tutorial(int scheme, bool withEnd = false) : SessionLevel(tutorial(scheme, withEnd)) {}

    ManagerTalking& talking() { return *ui->flow().widgets()._talkingManager; }
    bool dialogueShown() { return ui->flow().tutorialDialogueShown(); }
    // The step's button, as the player closes a dialogue.
    void next() { click("DialogueNextButton"); }
    // Closes dialogues until the window has gone; how many it took.
    int closeAll() {
        // The limit of 12 clicks keeps a chain that loops from hanging the test. The longest run
        // closed here is the opening with 6 dialogues, so the limit does not cut a correct run
        // short.
        int n = 0;
        while (dialogueShown() && n < 12) next(), ++n;
        return n;
    }
    // The forklift drives into a zone.
    void enter(int id) {
        // The trigger event is raised directly instead of driving there, so the forklift's
        // position does not matter and zones can be entered in whatever order a test likes. The
        // short run afterwards lets the zone's reaction happen, but stays well under the
        // one-second delay of the reveals.
        Collider& trigger = *object("Zone" + std::to_string(id)).GetComponent<Collider>();
        Collider& body = *object("Forklift").GetComponentInChildren<Collider>();
        physics->enterTrigger(trigger, body);
        run(0.05);
    }
    // A missing outline gives -1 rather than 0, so it cannot pass for one that was removed.
    float outline(Outline* o) { return o ? o->width : -1; }
};

}  // namespace

TEST(TutorialSteps, TheDialogueOfAStepFollowsTheControlScheme) {
    using S = TutorialScheme;
    // Each row is a step followed by the dialogue expected for each scheme. Step 4, for example,
    // is said as 4 with the wheel, 14 with buttons and 16 otherwise, while step 12 is the same for
    // all three.
    const struct {
        int popup, wheel, buttons, other;
    } cases[] = {{0, 0, 0, 0},    {3, 3, 3, 15},    {4, 4, 14, 16},   {6, 6, 6, 17}, {8, 8, 8, 18},
                 {9, 9, 9, 19},   {10, 10, 10, 20}, {13, 13, 13, 21}, {12, 12, 12, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(TutorialDialogueFor(c.popup, S::Wheel), c.wheel) << c.popup;
        EXPECT_EQ(TutorialDialogueFor(c.popup, S::Buttons), c.buttons) << c.popup;
        EXPECT_EQ(TutorialDialogueFor(c.popup, S::Other), c.other) << c.popup;
    }
    // What closing each step leads to; -1 is the closing step.
    const struct {
        // `current` is a dialogue number as said, after the scheme has been applied, which is why
        // 15 to 19 and 21 have rows of their own.
        int current, next;
        bool outlinesAfter;
    } chain[] = {{0, 1, false},   {1, 2, false},  {2, 3, false},  {3, 11, false}, {11, 12, false}, {15, 12, false},
                 {6, 7, false},   {7, 13, false}, {17, 21, false}, {18, 19, false}, {4, -1, true},  {8, -1, true},
                 {10, -1, true},  {12, -1, true}, {13, -1, true}, {21, -1, false}, {19, -1, false}, {16, -1, false}};
    for (const auto& c : chain) {
        const TutorialNextStep n = TutorialNextAfter(c.current);
        EXPECT_EQ(n.popup, c.next) << c.current;
        EXPECT_EQ(n.removeOutlinesAfter, c.outlinesAfter) << c.current;
    }
    // Some steps carry side effects besides the next number. Closing 13 both unlocks the forks
    // camera and switches to it or back, while closing its counterpart 21 only unlocks it.
    EXPECT_TRUE(TutorialNextAfter(2).firstControlsLater);
    EXPECT_EQ(TutorialNextAfter(7).enableGroup, 5);
    EXPECT_TRUE(TutorialNextAfter(13).toggleForksCamera && TutorialNextAfter(13).unlockForksCamera);
    EXPECT_TRUE(TutorialNextAfter(21).unlockForksCamera && !TutorialNextAfter(21).toggleForksCamera);
}

TEST(Tutorial, TheOpeningDialoguesComeInOrderAndThePedalsAppearAfterTheThird) {
    const struct {
        int scheme;
        bool gamepad;  // the gamepad scheme (connected)
        // The gamepad says 15 in place of 3, and 15 leads straight to 12, so 11 is left out and
        // its list is one shorter.
        std::vector<int> said;
    } cases[] = {{settings::kSchemeWheel, false, {0, 1, 2, 3, 11, 12}},
                 {settings::kSchemeButtons, false, {0, 1, 2, 3, 11, 12}},
                 {settings::kSchemeGamepad, true, {0, 1, 2, 15, 12}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        Tutorial t(c.scheme);
        // Half a second is too early for the first step; the further 0.6 s below brings the total
        // to 1.1 s, just past the mark.
        t.run(0.5);
        EXPECT_FALSE(t.dialogueShown()) << "the first step comes a second after the start";
        EXPECT_FALSE(t.shown("ForwardPedal"));
        EXPECT_FALSE(t.shown("PauseButton"));
        t.run(0.6);
        ASSERT_TRUE(t.dialogueShown());
        EXPECT_TRUE(t.ui->controls().locked());
        EXPECT_TRUE(t.shown("Dialogue0"));
        // rfind with start position 0 can match only at the very beginning, so this asks whether
        // the text starts with "Welcome".
        EXPECT_EQ(t.text("Dialogue0").rfind("Welcome", 0), 0u) << t.text("Dialogue0");
        t.next();
        t.next();
        // Two clicks have led from 0 over 1 to 2, so step 2 is open here.
        EXPECT_GT(t.outline(t.ui->controls().widgets()._pedalsOutline.front()), 0) << "the pedals' outline with step 2";
        t.next();  // closing 2: the pedals appear a second later
        EXPECT_FALSE(t.shown("ForwardPedal"));
        t.run(1.1);
        if (!c.gamepad) {
            EXPECT_TRUE(t.shown("ForwardPedal"));
        }
        t.closeAll();
        EXPECT_EQ(t.talking().said(), c.said);
        // The closing step: the head-up display and the pause button, the controls free again.
        EXPECT_FALSE(t.ui->controls().locked());
        EXPECT_TRUE(t.shown("PauseButton"));
        EXPECT_TRUE(t.shown("TalkingManager"));
        t.run(0.35);
        EXPECT_FALSE(t.shown("TalkingManager")) << "the talking manager leaves 0.3 s after the last dialogue";
        // The number of the last step stays readable after the talking manager has been hidden.
        EXPECT_EQ(t.talking().current(), 12);
        t.expectNoErrors();
    }
}

TEST(Tutorial, EachZoneSaysItsStepAndRevealsItsControlsASecondLater) {
    Tutorial t(settings::kSchemeWheel);
    // The first dialogue must be up before closeAll(), which would otherwise find nothing to close
    // and return at once.
    t.run(1.1);
    t.closeAll();
    const DrivingControls::Widgets& w = t.ui->controls().widgets();
    CameraModes& modes = *t.ui->gameObject().GetComponent<CameraModes>();

    // Steering.
    EXPECT_FALSE(t.shown("SteeringWheel"));
    t.enter(4);
    EXPECT_TRUE(t.dialogueShown());
    EXPECT_EQ(t.talking().current(), 4);
    EXPECT_EQ(t.ui->flow().currentTutorialPopup(), 4);
    t.enter(4);  // another collider of the forklift: the zone has acted already
    // Six opening dialogues and the one of zone 4 make seven; a second reaction to the zone would
    // make it eight.
    EXPECT_EQ(t.talking().said().size(), 7u);
    // The two entries above already ran 0.05 s each, so this passes one second since the first of
    // them.
    t.run(1.0);
    EXPECT_TRUE(t.shown("SteeringWheel"));
    EXPECT_FALSE(t.object("Zone4").activeSelf()) << "the zone goes once it has revealed its controls";
    // Step 4 has no successor, so a single click ends it.
    EXPECT_EQ(t.closeAll(), 1);
    EXPECT_EQ(t.outline(w._wheelButtonsOutline.front()), 0) << "closing the steering step removes the outlines";

    // The forks: 6 -> 7 -> 13, the forks-camera button on the way, the forks camera at the end.
    EXPECT_FALSE(t.shown("UpButton"));
    EXPECT_TRUE(modes.forksCameraLocked());
    t.enter(6);
    t.run(1.0);
    EXPECT_TRUE(t.shown("UpButton"));
    EXPECT_TRUE(t.shown("DownButton"));
    // These dialogues are closed one by one instead of with closeAll(), because the checks between
    // them look at what each closing does.
    t.next();
    EXPECT_EQ(t.talking().current(), 7);
    t.next();
    EXPECT_EQ(t.talking().current(), 13);
    // No time has run since the click that closed 7, so this button appears at once, unlike the
    // controls a zone reveals.
    EXPECT_TRUE(t.shown("ForksCameraButton"));
    EXPECT_EQ(t.outline(w._forkCameraOutline), 50);
    t.next();
    EXPECT_FALSE(t.dialogueShown());
    EXPECT_FALSE(modes.forksCameraLocked());

    // The camera: its button, and camera drags unlocked.
    EXPECT_TRUE(t.ui->controls().cameraLocked());
    t.enter(8);
    EXPECT_EQ(t.talking().current(), 8);
    t.run(1.0);
    EXPECT_TRUE(t.shown("CameraButton"));
    EXPECT_FALSE(t.ui->controls().cameraLocked());
    t.closeAll();

    // The tilt.
    t.enter(10);
    EXPECT_EQ(t.talking().current(), 10);
    t.run(1.0);
    EXPECT_TRUE(t.shown("AngleButton"));
    t.closeAll();
    // The whole course in order: the six opening dialogues, then 4 from the first zone, 6, 7 and
    // 13 from the second, 8 and 10 from the last two.
    EXPECT_EQ(t.talking().said(), (std::vector<int>{0, 1, 2, 3, 11, 12, 4, 6, 7, 13, 8, 10}));
    EXPECT_FALSE(t.ui->flow().summaryDisplayed()) << "no zone but the last ends the tutorial";
    t.expectNoErrors();
}

TEST(Tutorial, OtherSchemesSayTheirOwnDialoguesAtTheZones) {
    const struct {
        int scheme;
        bool gamepad;
        // With buttons only zone 4 differs, saying 14. With the gamepad, zone 4 says 16, zone 6
        // says 17 then 21, zone 8 says 18 then 19, and zone 10 says 20.
        std::vector<int> zones;  // said from zone 4 on
    } cases[] = {{settings::kSchemeButtons, false, {14, 6, 7, 13, 8, 10}},
                 {settings::kSchemeGamepad, true, {16, 17, 21, 18, 19, 20}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        Tutorial t(c.scheme);
        t.run(1.1);
        t.closeAll();
        // The opening differs in length, 6 dialogues with buttons and 5 with the gamepad, so it is
        // measured here and skipped in the comparison below.
        const std::size_t opening = t.talking().said().size();
        for (int id : {4, 6, 8, 10}) {
            t.enter(id);
            t.run(1.0);
            t.closeAll();
        }
        const std::vector<int>& said = t.talking().said();
        EXPECT_EQ(std::vector<int>(said.begin() + static_cast<long>(opening), said.end()), c.zones);
        if (!c.gamepad) {
            EXPECT_TRUE(t.shown("LeftButton")) << "the buttons scheme steers with the arrows";
        }
    }
}

TEST(Tutorial, OnlyTheLastZoneEndsItEvenWithSkipParking) {
    Tutorial t(settings::kSchemeWheel, true);
    t.profile->ChangePlayerSettings(settings::kSkipParking, 1);
    t.run(1.1);
    t.closeAll();
    // Every pallet delivered: the tutorial's end is shown, not skipped.
    t.manager().ShowFinishLocation();
    // A second of play gives a wrongly started summary time to show up.
    t.run(1.0);
    EXPECT_FALSE(t.ui->flow().summaryDisplayed());
    t.enter(kTutorialEndZone);
    // enter() runs just 0.05 s, so the summary comes with the zone itself, with no dialogue to
    // close first.
    EXPECT_TRUE(t.ui->flow().summaryDisplayed());
    EXPECT_TRUE(t.shown("LevelSummaryScreenTutorial"));
    EXPECT_EQ(t.profile->GetLevelProgress(0), 1);
}

TEST(Tutorial, AStrayTapAfterTheLastDialogueLeadsNowhere) {
    Tutorial t(settings::kSchemeWheel);
    t.run(1.1);
    t.closeAll();
    const std::size_t said = t.talking().said().size();
    // The handler is called directly, after step 12 has already ended its chain; nothing may be
    // said again and the controls must stay free.
    t.ui->flow().HidePopup(nullptr);
    t.run(0.5);
    EXPECT_EQ(t.talking().said().size(), said);
    EXPECT_FALSE(t.dialogueShown());
    EXPECT_FALSE(t.ui->controls().locked());
}

TEST(TrainingFinish, PalletTrainingIsFinishedByParkingWhateverSkipParkingSays) {
    SessionLevelOptions o;
    o.scene = "t_6";
    o.levelId = 106;
    o.managerFields = {{"_thisIsPalletsTraining", true}};
    // Here the setting is in place before the level starts, whereas the tutorial's test changes it
    // in a running level.
    o.profile = [](PlayerDataManager& p) { p.ChangePlayerSettings(settings::kSkipParking, 1); };
    SessionLevel level(o);
    level.closeStartPopup("PalletsPopupStartButton");
    level.manager().ShowFinishLocation();
    level.run(1.0);
    // Both checks are needed: the finish location is waiting for the forklift, and the level has
    // not ended without it.
    EXPECT_TRUE(level.manager()._finishLocation->activeSelf());
    EXPECT_FALSE(level.ui->flow().summaryDisplayed());
}

}  // namespace trovanix::testing
