// Props and hazards on the scripted backend: crashable obstacles, the crash marker, the
// disqualification zone, the security gate, the camera triggers, the decorative truck and the
// small helpers.

#include <gtest/gtest.h>

#include <algorithm>

#include "level/Collectibles.h"
#include "level/Props.h"
#include "level/level_rig.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"

using namespace trovanix;
using namespace trovanix::testing;
using nlohmann::json;

namespace {

// Builds the scene JSON for one object with a box collider. The tag key is written just when a tag
// is given, and a rigidbody of mass 5 is added just when body is true. The components stay a plain
// array, so callers push further components behind the collider.
json boxObject(const std::string& name, json pos, const std::string& tag = "", bool trigger = false, bool body = false) {
    json o = {{"name", name},
              {"position", pos},
              {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", trigger}}})}};
    if (!tag.empty()) o["tag"] = tag;
    if (body) o["components"].push_back({{"type", "Rigidbody"}, {"mass", 5}});
    return o;
}

// The test level with extra objects in it.
json levelWith(std::initializer_list<json> objects) {
    // Starts from the default layout, which supplies the forklift, floor and pallets the tests
    // touch, and appends the extras after the level's own objects.
    json scene = MakeLevelScene(LevelLayout{});
    for (const json& o : objects) scene["objects"].push_back(o);
    return scene;
}

// A solid box with a body that costs 5 when it counts as a crash. The keys of extra are merged
// over the component's own, so a test can add settings or replace the penalty without repeating
// the rest.
json cone(const std::string& name, json extra = json::object()) {
    json o = boxObject(name, {4, 0.25, -3}, "", false, true);
    json c = {{"type", "TimePenaltyOnCollision"}, {"_penalty", 5}};
    c.update(extra);
    o["components"].push_back(c);
    return o;
}

// Moves the body by an exact distance along x through the scripted world, so a test can land just
// under or over a threshold. The offset is taken from the present position, so repeated nudges add
// up. The object must have a Rigidbody, as the result of the lookup is dereferenced.
void nudge(GameObject& o, float dx) {
    ScriptedPhysicsWorld::moveBody(*o.GetComponent<Rigidbody>(), o.transform().position() + Vector3(dx, 0, 0));
}

// A camera that hears the inside/outside triggers.
class RecordingCamera : public Component, public InsideOutsideView {
    TROVANIX_COMPONENT(RecordingCamera)
public:
    // Calls are appended in the order they arrive, each with a trailing space, so a repeated or
    // misplaced call changes the string: one entry and one exit read "in out ".
    std::string heard;
    void PlayerIsInside() override { heard += "in "; }
    void PlayerIsOutside() override { heard += "out "; }
};

}  // namespace

TEST(CrashableProp, CountsOnceDisplacedBeyondFiveCentimetresAndVanishes) {
    struct Case {
        float push;
        int crashes;
    };
    // The two pushes sit on either side of the 0.05 limit: 0.04 must leave the prop standing with
    // no crash, 0.06 must give one crash and hide it.
    for (const Case c : {Case{0.04f, 0}, Case{0.06f, 1}}) {
        SCOPED_TRACE(c.push);
        // A new rig for each case, so neither the displacement nor the crash list carries over.
        LevelRig rig(levelWith({cone("Cone")}));
        GameObject& prop = rig.object("Cone");
        rig.physics->beginContact(rig.forkliftBody(), *prop.GetComponent<Collider>());
        // Frames pass while the prop is touched but has not moved, so the empty crash list below
        // shows that contact alone is not enough.
        rig.run(0.05);
        EXPECT_TRUE(prop.GetComponent<TimePenaltyOnCollision>()->_active) << "a contact arms it";
        EXPECT_TRUE(rig.session().crashes.empty()) << "touching without moving it is no crash";
        nudge(prop, c.push);
        rig.run(0.1);
        EXPECT_EQ(static_cast<int>(rig.session().crashes.size()), c.crashes);
        EXPECT_EQ(prop.activeSelf(), c.crashes == 0);
        // The first crash may be read just in the case that expects one; with the 0.04 push the
        // list is empty.
        if (c.crashes) {
            EXPECT_EQ(rig.session().crashes[0], &prop) << "the obstacle is the crash's anchor";
            EXPECT_FLOAT_EQ(rig.session().penalties, 5);
        }
    }
}

TEST(CrashableProp, WallsAndFloorNeverCountButAPushedPalletDoes) {
    LevelRig rig(levelWith({cone("Cone")}));
    GameObject& prop = rig.object("Cone");
    Collider& collider = *prop.GetComponent<Collider>();
    rig.physics->beginContact(rig.floor(), collider);
    // Ten times the 0.05 limit, so the distance is clearly met and the missing crash can be put
    // down to the prop not being armed.
    nudge(prop, 0.5f);
    rig.run(0.2);
    EXPECT_TRUE(rig.session().crashes.empty()) << "a wall collider neither arms nor counts";
    EXPECT_FALSE(prop.GetComponent<TimePenaltyOnCollision>()->_active);
    // A pallet shoved into it: any body but the floor and the walls counts.
    rig.physics->beginContact(rig.bodyCollider(0), collider);
    // No second nudge is needed: the prop still stands 0.5 from where it began, so the pallet's
    // contact arms it and the distance already reached makes it count.
    rig.run(0.05);
    EXPECT_EQ(rig.session().crashes.size(), 1u);
    EXPECT_FALSE(prop.activeSelf());
}

TEST(CrashableProp, KeptObstacleCountsAgainAtEachNewContactAndHandsOverItsCollectible) {
    // The letter is an object of its own with a trigger collider, and the crate refers to it by
    // name. Nothing enters that trigger in this test, so the letter can be collected just through
    // the crash.
    json letter = {{"name", "LetterF"},
                   {"position", {4, 1, -3}},
                   {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                               {{"type", "CollectibleObject"}, {"_collectibleName", "F"}}})}};
    // The first setting keeps the crate in the scene after a crash, which is what allows a second
    // one; the other names the collectible it hands over.
    LevelRig rig(levelWith({cone("Crate", {{"_dontDestroyMe", true}, {"_co", "LetterF"}}), letter}));
    GameObject& prop = rig.object("Crate");
    Collider& collider = *prop.GetComponent<Collider>();
    rig.physics->beginContact(rig.forkliftBody(), collider);
    rig.run(0.05);
    nudge(prop, 0.2f);
    // The contact is still open and the crate still displaced during these frames, so a prop that
    // stayed armed would go on counting here.
    rig.run(0.2);
    EXPECT_EQ(rig.session().crashes.size(), 1u) << "disarmed after counting: one crash per contact";
    EXPECT_TRUE(prop.activeSelf());
    EXPECT_EQ(rig.session().letters, "F") << "the carried letter is collected with the crash";
    EXPECT_TRUE(rig.component<CollectibleObject>("LetterF")._collected);
    // A new contact re-arms it; it stays displaced, so it counts again at once.
    rig.physics->endContact(rig.forkliftBody(), collider);
    // The first contact is ended and given a few frames before the next begins, so that the second
    // one is a new contact and not a continuation.
    rig.run(0.05);
    rig.physics->beginContact(rig.forkliftBody(), collider);
    rig.run(0.05);
    EXPECT_EQ(rig.session().crashes.size(), 2u);
    EXPECT_EQ(rig.session().letters, "F") << "the letter is collected once";
}

TEST(CrashMarker, ShowsForItsTimeAndRestartsOnEveryCrash) {
    // The tween, the particles and the marker script share one object, so the references to
    // "Marker" point back at their own owner. It starts inactive, and its countdown is 1.0 s.
    json marker = {{"name", "Marker"},
                   {"active", false},
                   {"components", json::array({{{"type", "TweenAlpha"}, {"from", 1}, {"to", 0}, {"duration", 0.5}},
                                               {{"type", "ParticleSystem"}},
                                               {{"type", "CrashPenaltyObject"}, {"_ta", "Marker"}, {"_ps", "Marker"},
                                                {"baseDeactivateTime", 1.0}}})}};
    LevelRig rig(levelWith({marker}));
    GameObject& o = rig.object("Marker");
    auto& m = *o.GetComponent<CrashPenaltyObject>();
    m.Activate();
    EXPECT_TRUE(o.activeSelf());
    EXPECT_TRUE(o.GetComponent<ParticleSystem>()->isPlaying());
    rig.run(0.7);
    m.Activate();  // a second crash restarts the countdown
    // By now 1.4 s have passed since the first activation but 0.7 s since the second. The marker
    // would be gone if the countdown of 1.0 s had not started afresh.
    rig.run(0.7);
    EXPECT_TRUE(o.activeSelf());
    // This brings the time since the second activation to 1.1 s, just past the countdown.
    rig.run(0.4);
    EXPECT_FALSE(o.activeSelf());
    EXPECT_FALSE(m._active);
}

TEST(DisqualificationZone, TheFinishProbeFailsTheRodeoOnce) {
    json zone = boxObject("NoGo", {0, 0, 8}, "", true);
    zone["components"].push_back({{"type", "DiscqualifyScript"}});
    LevelRig rig(levelWith({zone}));
    Collider& trigger = rig.component<BoxCollider>("NoGo");
    // The forklift's body goes in first and is never taken out, so the later failure must come
    // from the probe and not from the zone being occupied.
    rig.physics->enterTrigger(trigger, rig.forkliftBody());
    rig.run(0.05);
    EXPECT_TRUE(rig.session().rodeoFailures.empty()) << "only the finish probe counts";
    rig.physics->enterTrigger(trigger, rig.finishProbe());
    rig.run(0.05);
    // Leaving and entering again gives the zone a second genuine entry, which must not add a
    // second failure.
    rig.physics->exitTrigger(trigger, rig.finishProbe());
    rig.run(0.05);
    rig.physics->enterTrigger(trigger, rig.finishProbe());
    rig.run(0.05);
    // A hard stop on the size, since the next line reads the first element.
    ASSERT_EQ(rig.session().rodeoFailures.size(), 1u);
    EXPECT_EQ(rig.session().rodeoFailures[0], &rig.object("NoGo"));
}

TEST(SecurityGate, APalletInsideShowsProcessingAndLeavingShowsIdle) {
    // The three monitors are children of the gate and are found by path. Idle is the one that
    // starts visible, so the first check also confirms that the forklift changed nothing.
    json gate = boxObject("Gate", {2, 0, 8}, "", true);
    gate["components"].push_back({{"type", "SecurityCheckBase"},
                                  {"_monitorIdle", "Gate/Idle"},
                                  {"_monitorProcessing", "Gate/Processing"},
                                  {"_monitorError", "Gate/Error"}});
    gate["children"] = json::array({{{"name", "Idle"}}, {{"name", "Processing"}, {"active", false}},
                                    {{"name", "Error"}, {"active", false}}});
    LevelRig rig(levelWith({gate}));
    auto& g = rig.component<SecurityCheckBase>("Gate");
    // Joins the names of all the visible monitors in a fixed order. Comparing with a single name
    // therefore also proves the other two hidden: two at once would read "IdleProcessing".
    auto shown = [&] {
        std::string s;
        for (const char* m : {"Idle", "Processing", "Error"})
            if (rig.object(std::string("Gate/") + m).activeSelf()) s += m;
        return s;
    };
    Collider& trigger = rig.component<BoxCollider>("Gate");
    rig.physics->enterTrigger(trigger, rig.forkliftBody());
    rig.run(0.05);
    EXPECT_EQ(shown(), "Idle") << "the forklift alone is not checked";
    rig.physics->enterTrigger(trigger, rig.bodyCollider(0));
    rig.run(0.05);
    EXPECT_EQ(shown(), "Processing");
    EXPECT_TRUE(g._isTouching);
    // No frames are run before the check, so the error monitor has to replace the processing one
    // within the call itself.
    g.SetError();
    EXPECT_EQ(shown(), "Error");
    // The pallet leaves while the error is showing and the forklift is still inside. The return to
    // idle thus shows that leaving clears the error and that the forklift does not hold the gate
    // busy.
    rig.physics->exitTrigger(trigger, rig.bodyCollider(0));
    rig.run(0.05);
    EXPECT_EQ(shown(), "Idle");
    EXPECT_FALSE(g._isTouching);
}

TEST(CameraTrigger, TheForkliftEnteringTellsTheCameraInsideOrOutside) {
    // Both objects carry the same component; the flag set on it decides which of the two camera
    // calls an entry makes.
    json in = boxObject("HallIn", {0, 0, 8}, "", true);
    in["components"].push_back({{"type", "InOutManager"}, {"_InTrigger", true}});
    json out = boxObject("HallOut", {0, 0, 12}, "", true);
    out["components"].push_back({{"type", "InOutManager"}, {"_OutTrigger", true}});
    LevelRig rig(levelWith({in, out}));
    // The camera comes later than the triggers' start (as a camera scene would): found on entry.
    auto& camera = rig.engine().activeScene()->CreateObject("Camera").AddComponent<RecordingCamera>();
    Collider& inTrigger = rig.component<BoxCollider>("HallIn");
    Collider& outTrigger = rig.component<BoxCollider>("HallOut");
    // The pallet enters the same trigger before the forklift does. If it were taken for the
    // forklift, the record would begin "in in ".
    rig.physics->enterTrigger(inTrigger, rig.bodyCollider(1));  // a pallet is not the forklift
    rig.physics->enterTrigger(inTrigger, rig.forkliftBody());
    rig.run(0.05);
    rig.physics->enterTrigger(outTrigger, rig.forkliftBody());
    rig.run(0.05);
    EXPECT_EQ(camera.heard, "in out ");
    // The trigger keeps the camera it found on entry, even though there was none when the level
    // started.
    EXPECT_EQ(rig.component<InOutManager>("HallIn").camera(), &camera);
}

TEST(DecorativeTruck, WheelMeshesFollowTheirWheels) {
    // The wheels are children of the truck, but the meshes are separate root objects without a
    // position of their own. They cannot follow by parenting, so they reach the wheels just if the
    // truck's script puts them there.
    json truck = {{"name", "Truck"},
                  {"position", {0, 0, 10}},
                  {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}},
                                              {{"type", "TruckBasic"},
                                               {"axleInfos", json::array({{{"leftWheel", "Truck/WheelL"},
                                                                           {"rightWheel", "Truck/WheelR"},
                                                                           {"leftWheelMesh", "MeshL"},
                                                                           {"rightWheelMesh", "MeshR"}}})}}})},
                  {"children", json::array({{{"name", "WheelL"}, {"position", {-1, 0.4, 0}},
                                             {"components", json::array({{{"type", "WheelCollider"}}})}},
                                            {{"name", "WheelR"}, {"position", {1, 0.4, 0}},
                                             {"components", json::array({{{"type", "WheelCollider"}}})}}})}};
    LevelRig rig(levelWith({truck, {{"name", "MeshL"}}, {{"name", "MeshR"}}}));
    rig.run(0.05);
    for (const char* side : {"L", "R"}) {
        Vector3 p;
        Quaternion q;
        rig.component<WheelCollider>(std::string("Truck/Wheel") + side).GetWorldPose(p, q);
        // The comparison is exact because the mesh should receive the very position the wheel
        // reports. The rotation is fetched with it but not compared.
        EXPECT_EQ(rig.object(std::string("Mesh") + side).transform().position(), p) << side;
    }
}

TEST(SmallHelpers, AnimationFlagsTimersParentsShadowsAndSlides) {
    // A solid box with a body, whose script refers to the animator on the same object.
    json stopper = boxObject("Fan", {-4, 0, 8}, "", false, true);
    stopper["components"].push_back({{"type", "Animator"}});
    stopper["components"].push_back({{"type", "StopAnimatingOnCollision"}, {"_animator", "Fan"}});
    json trig = boxObject("Sensor", {-4, 0, 12}, "", true);
    trig["components"].push_back({{"type", "Animator"}});
    trig["components"].push_back({{"type", "AnimationTrigger"}, {"_animator", "Sensor"}, {"_animationToPlay", "Open"}});
    json timed = {{"name", "Smoke"}, {"components", json::array({{{"type", "DestroyOverTime"}, {"_time", 0.5}}})}};
    json mover = {{"name", "Placard"}, {"components", json::array({{{"type", "ChangeParentScript"}, {"_newParent", "Holder"}}})}};
    json texts = {{"name", "Texts"},
                  {"children", json::array({{{"name", "Main"}, {"components", json::array({{{"type", "Label"}, {"text", "Go"}}})}},
                                            {{"name", "Shadow"}, {"components", json::array({{{"type", "Label"}}})}}})},
                  {"components", json::array({{{"type", "ShadowScript"}, {"_text", "Texts/Main"}, {"_myText", "Texts/Shadow"}}})}};
    json slides = {{"name", "Slides"},
                   {"components", json::array({{{"type", "rotationPalletsVideo"}, {"_timeOut", 1.0}, {"_timeOutCurrent", 0.0}}})},
                   {"children", json::array({{{"name", "A"}}, {{"name", "B"}}, {{"name", "C"}}})}};
    // The models start the wrong way round, Small hidden and Big shown, so the later checks can
    // pass just if the chooser has switched them.
    json chooser = {{"name", "Models"},
                    {"components", json::array({{{"type", "ForkliftTypeChooser"},
                                                 {"_forkliftTypes", {"Models/Small", "Models/Big"}}}})},
                    {"children", json::array({{{"name", "Small"}, {"active", false}}, {{"name", "Big"}}})}};
    json fill = {{"name", "Ring"},
                 {"components", json::array({{{"type", "Sprite"}}, {{"type", "FillTweener"}, {"_sprite", "Ring"}}})}};
    // All the helpers live in one rig and share its clock, so each run below also moves on the
    // smoke, the slides and the fill. Keep that in mind when changing a duration.
    LevelRig rig(levelWith({stopper, trig, timed, {{"name", "Holder"}}, mover, texts, slides, chooser, fill}));

    Collider& fan = rig.component<BoxCollider>("Fan");
    rig.physics->beginContact(fan, rig.floor());
    rig.run(0.05);
    EXPECT_FALSE(rig.component<Animator>("Fan").GetBool("stopped")) << "the floor does not stop it";
    rig.physics->beginContact(fan, rig.forkliftBody());
    rig.run(0.05);
    EXPECT_TRUE(rig.component<Animator>("Fan").GetBool("stopped"));

    Collider& sensor = rig.component<BoxCollider>("Sensor");
    rig.physics->enterTrigger(sensor, rig.forkliftBody());
    rig.run(0.05);
    // Consuming the trigger also clears it. Otherwise it would still be set from the first entry,
    // and the check after the second entry could not tell whether it had fired again.
    EXPECT_TRUE(rig.component<Animator>("Sensor").ConsumeTrigger("Open"));
    rig.physics->exitTrigger(sensor, rig.forkliftBody());
    rig.run(0.05);
    rig.physics->enterTrigger(sensor, rig.forkliftBody());
    rig.run(0.05);
    EXPECT_FALSE(rig.component<Animator>("Sensor").IsTriggerSet("Open")) << "only once";

    EXPECT_EQ(rig.object("Placard").parent(), &rig.object("Holder"));
    EXPECT_EQ(rig.component<Label>("Texts/Shadow").text, "Go");
    rig.component<Label>("Texts/Main").SetText("Stop");
    // The shadow copied the text once at the start; a short run is enough for it to pick up the
    // change.
    rig.run(0.02);
    EXPECT_EQ(rig.component<Label>("Texts/Shadow").text, "Stop");
    EXPECT_TRUE(rig.object("Models/Small").activeSelf());
    EXPECT_FALSE(rig.object("Models/Big").activeSelf());

    // The slides: one shown at a time, in order, wrapping.
    auto slide = [&] {
        // Joins the names of all visible slides, so two shown together would lengthen the string
        // and break the comparison.
        std::string s;
        for (GameObject* c : rig.object("Slides").children())
            if (c->activeSelf()) s += c->name();
        return s;
    };
    std::string seen = slide();
    // The runs so far add up to 0.27 s, well short of the first change at 1.0 s. Each further
    // second therefore crosses one change: B at 1.27 s, C at 2.27 s and A again at 3.27 s.
    for (int i = 0; i < 3; ++i) {
        rig.run(1.0);
        seen += slide();
    }
    EXPECT_EQ(seen.substr(0, 4), "ABCA");

    // The fill runs down to empty over its time, then up to full, then down again.
    std::vector<float> fills;
    // Forty samples 0.1 s apart cover 4 s. With a turn every 2 s, one or two turns fall inside,
    // depending on where in its cycle the fill stands when sampling starts.
    for (int i = 0; i < 40; ++i) {
        rig.run(0.1);
        fills.push_back(rig.component<Sprite>("Ring").fillAmount);
    }
    int turns = 0;
    // Two neighbouring steps with opposite signs give a negative product, which marks a turn. It
    // takes three samples, hence the start at 2; a step without change gives zero and is not
    // counted.
    for (std::size_t i = 2; i < fills.size(); ++i)
        if ((fills[i] - fills[i - 1]) * (fills[i - 1] - fills[i - 2]) < 0) ++turns;
    EXPECT_GE(turns, 1);
    EXPECT_LE(turns, 2) << "a change of direction every 2 s";
    // A steady sweep over 2 s moves 0.05 per sample, so the samples may step over the exact ends.
    // The limits of 0.06 and 0.94 leave room for that.
    EXPECT_LT(*std::min_element(fills.begin(), fills.end()), 0.06f);
    EXPECT_GT(*std::max_element(fills.begin(), fills.end()), 0.94f);

    // The object can still be looked up after its time, so it has been deactivated and not removed
    // from the scene.
    EXPECT_TRUE(rig.object("Smoke").activeSelf() == false) << "hidden after its time";
}

