// Level machinery on the scripted backend: the digit display and the weighing plate, pressure
// plates and mechanisms, the sliding door, conveyor belts and rollers.

#include <gtest/gtest.h>

#include "level/Mechanisms.h"
#include "level/Pallet.h"
#include "level/level_rig.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"

using namespace trovanix;
using namespace trovanix::testing;
using nlohmann::json;

namespace {

// Starts from the default layout with its two pallets and appends the extra objects at the scene
// root, so they are reached by bare names such as "Display" or "Belt/P0".
json levelWith(std::initializer_list<json> objects) {
    json scene = MakeLevelScene(LevelLayout{});
    for (const json& o : objects) scene["objects"].push_back(o);
    return scene;
}

// A display whose digit strip has the blank at u = 0.95 and digit d at u = d / 10 (so the digit a
// mesh shows can be read back); the four meshes start at u = 0, v = 0.25.
json display(std::int32_t value) {
    json digits = json::array();
    json children = json::array({{{"name", "Off"}, {"active", false}}});
    // Thousands come first, the order in which _digits lists the meshes and shownDigits reads them
    // back.
    for (const char* n : {"D1000", "D100", "D10", "D1"}) {
        children.push_back({{"name", n}, {"components", json::array({{{"type", "Renderer"}, {"textureOffset", {0, 0.25}}}})}});
        digits.push_back(std::string("Display/") + n);
    }
    // The blank takes index 0, so digit d sits at index d + 1: digit 3 is entry 4 with offset 0.3.
    // That makes eleven entries in all.
    json offsets = {0.95};
    for (int d = 0; d < 10; ++d) offsets.push_back(d / 10.0);
    return {{"name", "Display"},
            {"components", json::array({{{"type", "Scales"}, {"xOffset", offsets}, {"_digits", digits},
                                         {"_finalWeight", value}, {"_powerOffScreen", "Display/Off"}}})},
            {"children", children}};
}

// Reverses the offset table: 0.95 reads as '_', and any other u is multiplied by 10 and rounded,
// so 0.3 gives '3'. Adding 0.5 before the cast keeps a product just under a whole number from
// losing a digit. A mesh still at its starting u of 0 reads as '0', so blanks prove that the
// display really set it.
std::string shownDigits(LevelRig& rig) {
    std::string s;
    for (const char* n : {"D1000", "D100", "D10", "D1"}) {
        const Vector2 uv = rig.component<Renderer>(std::string("Display/") + n).textureOffset;
        EXPECT_FLOAT_EQ(uv.y, 0.25f) << "v is kept";
        s += uv.x == 0.95f ? '_' : static_cast<char>('0' + static_cast<int>(uv.x * 10 + 0.5f));
    }
    return s;
}

}  // namespace

TEST(ScalesDisplay, ShowsTheLastFourDigitsBlankPaddedOrThePowerOffScreen) {
    struct Case {
        std::int32_t value;
        const char* digits;
        bool off;
    };
    // 123456 keeps its last four digits, 3456. 75 has its leading places blanked, yet 0 still
    // shows one digit. -5 shows as 5 without a sign, and only -1 selects the power-off screen. A
    // null digits pointer skips reading the meshes.
    const Case cases[] = {{1250, "1250", false}, {75, "__75", false}, {0, "___0", false},
                          {123456, "3456", false}, {-5, "___5", false}, {-1, nullptr, true}};
    // Starting at -1 means the first case must also switch the power-off screen off again, and the
    // last case switches it back on.
    LevelRig rig(levelWith({display(-1)}));
    auto& scales = rig.component<Scales>("Display");
    EXPECT_TRUE(rig.object("Display/Off").activeSelf()) << "the configured value is shown at start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        scales.SetCurrentWeight(c.value);
        rig.run(0.02);
        EXPECT_EQ(rig.object("Display/Off").activeSelf(), c.off);
        if (c.digits) {
            EXPECT_EQ(shownDigits(rig), c.digits);
        }
        // The stored weight is the full value even where the display cuts it, as with 123456.
        EXPECT_EQ(scales._finalWeight, c.value);
    }
}

TEST(ScalesDisplay, AStripWithoutElevenOffsetsIsRefusedWithTheField) {
    json d = display(0);
    // Scales is the only component of the display, hence index 0. Three offsets replace the eleven
    // it needs.
    d["components"][0]["xOffset"] = {0, 0.1, 0.2};
    try {
        // The constructor loads the scene, so the refusal is thrown from here.
        LevelRig rig(levelWith({d}));
        FAIL() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("xOffset: 11 offsets"), std::string::npos) << e.what();
    }
}

TEST(WeighingPlate, APalletOnItShowsItsWeightAndTheForceIsKept) {
    // The plate finds its display by path through _scales, so both objects must be in the same
    // scene.
    json plate = {{"name", "Plate"},
                  {"position", {6, 0, 0}},
                  {"components", json::array({{{"type", "BoxCollider"}}, {{"type", "WeightScales"}, {"_scales", "Display"}}})}};
    LevelRig rig(levelWith({display(0), plate}));
    Collider& top = rig.component<BoxCollider>("Plate");
    // 25 kg resting: an impulse of 25 x 9.81 x 0.02 per step pushes the plate down.
    const Vector3 impulse(0, -25 * 9.81f * 0.02f, 0);
    rig.physics->beginContact(top, rig.bodyCollider(0), impulse);
    rig.run(0.05);
    // The number shown is the pallet's _weight of 100 + 0, not its mass of 25 or the measured
    // force.
    EXPECT_EQ(rig.component<Scales>("Display")._finalWeight, 100) << "pallet 0 weighs 100";
    EXPECT_EQ(shownDigits(rig), "_100");
    auto& ws = rig.component<WeightScales>("Plate");
    // The impulse is turned back into a force by dividing by the 0.02 s step: 4.905 / 0.02 =
    // 245.25, which is 25 x 9.81.
    EXPECT_NEAR(ws.forceOf(&rig.bodyRb(0)), 25 * 9.81f, 0.01f);
    // The forklift on it: recorded, but only a pallet is weighed.
    rig.physics->beginContact(top, rig.forkliftBody(), Vector3(0, -100, 0));
    rig.run(0.05);
    EXPECT_EQ(ws.contacts.size(), 2u);
    rig.physics->endContact(top, rig.bodyCollider(0));
    rig.run(0.05);
    // The display is cleared although the forklift is still on the plate, as the one remaining
    // contact below shows.
    EXPECT_EQ(rig.component<Scales>("Display")._finalWeight, 0) << "a body leaving clears the display";
    EXPECT_EQ(ws.forceOf(&rig.bodyRb(0)), 0);
    EXPECT_EQ(ws.contacts.size(), 1u);
}

// The press is built up in pieces: 0.6 s down, 0.5 s up, then 0.3 s down makes 0.9 s and is not
// enough, and a further 0.15 s passes one second. The pause in between neither adds to the time
// nor resets it. The plate is moved by hand, since only its local height matters here.
TEST(PressurePlate, TheCountdownCarriesOverAnInterruptedPressAndDrivesTheMechanism) {
    json gate = {{"name", "Arm"},
                 {"components", json::array({{{"type", "Rigidbody"}},
                                             {{"type", "HingeJoint"}, {"useSpring", true},
                                              {"spring", {{"spring", 50}, {"damper", 5}, {"targetPosition", 0}}}},
                                             {{"type", "Mechanism"}, {"_minimumPosition", 0}, {"_maximumPosition", 80}}})}};
    json plate = {{"name", "Plate"},
                  {"components", json::array({{{"type", "PressurePlate"}, {"_TriggerObject", "Lamp"}, {"_Mechanism", "Arm"}}})}};
    // The lamp starts inactive, so its later state can only come from the plate.
    LevelRig rig(levelWith({gate, plate, {{"name", "Lamp"}, {"active", false}}}));
    Transform& t = rig.object("Plate").transform();
    auto& p = rig.component<PressurePlate>("Plate");
    auto& hinge = rig.component<HingeJoint>("Arm");
    t.setLocalPosition({0, -0.06f, 0});
    // Below -0.05 counts as pressed; this puts 0.6 s on the count.
    rig.run(0.6);
    t.setLocalPosition({0, -0.05f, 0});  // exactly at the line counts as released
    rig.run(0.5);
    EXPECT_FALSE(p._isActivated);
    t.setLocalPosition({0, -0.06f, 0});
    rig.run(0.3);
    EXPECT_FALSE(p._isActivated);
    rig.run(0.15);
    EXPECT_TRUE(p._isActivated) << "0.6 s + 0.4 s of pressing";
    EXPECT_TRUE(rig.object("Lamp").activeSelf());
    // Activation sends the hinge to the mechanism's _maximumPosition, and release brings it back
    // to _minimumPosition, 0.
    EXPECT_EQ(hinge.spring.targetPosition, 80);
    EXPECT_EQ(hinge.spring.spring, 50) << "spring and damper kept";
    EXPECT_EQ(hinge.spring.damper, 5);
    t.setLocalPosition({0, 0, 0});
    // Held released for a little over a second, after which the plate has let go and lamp and
    // hinge are back at rest.
    rig.run(1.05);
    EXPECT_FALSE(p._isActivated);
    EXPECT_FALSE(rig.object("Lamp").activeSelf());
    EXPECT_EQ(hinge.spring.targetPosition, 0);
}

TEST(Mechanism, ActivatedAtStartWhenConfigured) {
    json arm = {{"name", "Arm"},
                {"components", json::array({{{"type", "Rigidbody"}},
                                            {{"type", "HingeJoint"}, {"useSpring", true}},
                                            {{"type", "Mechanism"}, {"_maximumPosition", 45}, {"_activateAtStart", true}}})}};
    LevelRig rig(levelWith({arm}));
    // No frames are run here, because the rig's constructor has already run the first one.
    EXPECT_EQ(rig.component<HingeJoint>("Arm").spring.targetPosition, 45);
}

// The joint's target is what the door script drives, while the test places the door itself by
// setting its local position. The door starts at z = 3.54 and its travel is 3.3, so fully open is
// z = 6.84. Each state change is checked after a short run, as the script reads the position
// during a frame.
TEST(SlidingDoor, OpensClosesAndKeepsClosingWhenToggledOnTheWay) {
    json door = {{"name", "Door"},
                 {"position", {0, 0, 3.54}},
                 {"components", json::array({{{"type", "Rigidbody"}},
                                             {{"type", "ConfigurableJoint"}},
                                             {{"type", "BigDoor"}, {"_doorJoint", "Door"}, {"_wing1", "Door/Wing1"},
                                              {"_wing2", "Door/Wing2"}}})},
                 {"children", json::array({{{"name", "Wing1"}, {"components", json::array({{{"type", "Renderer"}}})}},
                                           {{"name", "Wing2"}, {"components", json::array({{{"type", "Renderer"}}})}}})}};
    // The sensor carries a second BigDoor that only names the real door through _bd, so a trigger
    // on one object opens another.
    json proxy = {{"name", "DoorSensor"},
                  {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                              {{"type", "BigDoor"}, {"_bd", "Door"}}})}};
    LevelRig rig(levelWith({door, proxy}));
    auto& d = rig.component<BigDoor>("Door");
    auto& joint = rig.component<ConfigurableJoint>("Door");
    Transform& t = rig.object("Door").transform();
    // The forklift drives into the sensor: the door starts opening and its target runs out.
    rig.physics->enterTrigger(rig.component<BoxCollider>("DoorSensor"), rig.forkliftBody());
    rig.run(0.05);
    EXPECT_EQ(d._state, BigDoor::Opening);
    rig.run(1.0);
    // About 1.05 s of opening at one unit per second; the tolerance of 0.06 covers the extra 0.05
    // s.
    EXPECT_NEAR(joint.targetPosition.z, -1.0f, 0.06f);
    // Over 4 s in total, more than the 3.3 s the travel takes, so the limit is reached.
    rig.run(3.0);
    EXPECT_FLOAT_EQ(joint.targetPosition.z, -3.3f) << "never beyond its travel";
    t.setLocalPosition({0, 0, 5.5f});  // between the wings' lines
    rig.run(0.02);
    EXPECT_FALSE(rig.component<Renderer>("Door/Wing1").enabled());
    EXPECT_TRUE(rig.component<Renderer>("Door/Wing2").enabled());
    t.setLocalPosition({0, 0, 6.84f});
    rig.run(0.02);
    EXPECT_EQ(d._state, BigDoor::Open);
    // The target is start minus current position: 3.54 - 6.84 = -3.3.
    EXPECT_NEAR(d._targetClosePosition, 3.54f - 6.84f, 1e-4f);
    d.ToggleDoor();
    EXPECT_EQ(d._state, BigDoor::Closing);
    rig.run(0.5);
    d.ToggleDoor();  // while closing: it keeps closing
    EXPECT_EQ(d._state, BigDoor::Closing);
    // The flag is a second way to toggle, read during the next frame and then reset. It meets the
    // same rule: a closing door goes on closing.
    d.ToggleDoorNow = true;
    rig.run(0.02);
    EXPECT_EQ(d._state, BigDoor::Closing);
    EXPECT_FALSE(d.ToggleDoorNow) << "applied once";
    EXPECT_GT(joint.targetPosition.z, -3.3f);
    // Within 0.01 of the starting position, near enough to count as closed.
    t.setLocalPosition({0, 0, 3.55f});
    rig.run(0.02);
    EXPECT_EQ(d._state, BigDoor::Closed);
    EXPECT_NEAR(d._targetOpenPosition, 3.54f - 3.55f, 1e-4f);
    d.ToggleDoorVisibility();
    EXPECT_FALSE(rig.component<Renderer>("Door/Wing1").enabled());
    EXPECT_FALSE(rig.component<Renderer>("Door/Wing2").enabled());
    rig.run(0.02);
    // A further frame must not switch the renderers back on, as the wing checks on a moving door
    // could.
    EXPECT_FALSE(rig.component<Renderer>("Door/Wing2").enabled()) << "hidden elements stay hidden while it stands";
}

TEST(ConveyorBelt, PullsEachPalletOnItOnceTowardsItsNextPointWhileSlow) {
    // P0 and P1 lie at z = 2 and z = 6 while pallet 0 stands at the origin, so the first pull is
    // along +z over 2 m. The belt's surface is a separate object with its own renderer.
    json belt = {{"name", "Belt"},
                 {"position", {0, 0, 0}},
                 {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 1, 10}}},
                                             {{"type", "ConveyorBelt"}, {"_Acceleration", 2}, {"_MaxSpeed", 1},
                                              {"_beltRenderers", {"BeltSurface"}}}})},
                 {"children", json::array({{{"name", "P0"}, {"position", {0, 0, 2}}},
                                           {{"name", "P1"}, {"position", {0, 0, 6}}}})}};
    LevelRig rig(levelWith({belt, {{"name", "BeltSurface"}, {"components", json::array({{{"type", "Renderer"}}})}}}));
    Collider& trigger = rig.component<BoxCollider>("Belt");
    Rigidbody& rb = rig.bodyRb(0);  // pallet 0 stands at the origin, 25 kg
    // Two colliders of one pallet inside: it is on the belt once.
    rig.physics->enterTrigger(trigger, rig.bodyCollider(0));
    rig.physics->enterTrigger(trigger, rig.probe(0));
    rig.run(0.02);
    ASSERT_EQ(rig.component<ConveyorBelt>("Belt").currentCollisions.size(), 1u);
    // The frames run so far have already added force, so it is cleared to let the next single step
    // be measured alone. The same pattern is repeated before every force check below.
    rb.clearPendingForce();
    rig.engine().Step(0.02);  // one physics step
    EXPECT_NEAR(rb.pendingForce().z, 2 * 25 * 2.0f, 1e-3f) << "towards point 0 (no helper): (2 m) x 2 x 25 kg";
    // The squared speed is what is compared: 0.9 m/s (0.81) is still slow enough for a bound of 1.
    rb.clearPendingForce();
    rb.velocity = {0, 0, 0.9f};
    rig.engine().Step(0.02);
    EXPECT_GT(rb.pendingForce().z, 0);
    rb.clearPendingForce();
    // 1.01 squared is 1.0201, just over the bound of 1.
    rb.velocity = {0, 0, 1.01f};
    rig.engine().Step(0.02);
    EXPECT_EQ(rb.pendingForce().z, 0) << "fast enough: no pull";
    // One collider leaving keeps the pallet on; the last takes it off.
    rig.physics->exitTrigger(trigger, rig.probe(0));
    rig.run(0.02);
    EXPECT_EQ(rig.component<ConveyorBelt>("Belt").currentCollisions.size(), 1u);
    rig.physics->exitTrigger(trigger, rig.bodyCollider(0));
    rig.run(0.02);
    EXPECT_TRUE(rig.component<ConveyorBelt>("Belt").currentCollisions.empty());
    EXPECT_GT(rig.component<Renderer>("BeltSurface").textureOffset.y, 0) << "the belt scrolls";
}

TEST(ConveyorBelt, AHelperWalksThePalletAlongThePointsAndStaysOnTheLast) {
    json belt = {{"name", "Belt"},
                 {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}}, {{"type", "ConveyorBelt"}}})},
                 {"children", json::array({{{"name", "P0"}, {"position", {0, 0, 0.2}}},
                                           {{"name", "P1"}, {"position", {0, 0, 0.5}}},
                                           {{"name", "P2"}, {"position", {0, 0, 5}}}})}};
    LevelRig rig(levelWith({belt}));
    GameObject& body = *rig.pallet(0).findChild("Body");
    // The layout's pallets carry no helper, so it is added here, on the pallet root. NextMovePoint
    // is given the Body child and still advances this helper.
    auto& helper = rig.pallet(0).AddComponent<ConveyorHelper>();
    auto& b = rig.component<ConveyorBelt>("Belt");
    // Within 0.6 (squared) of P0 and P1 at once: both passed in one call, P2 is next.
    EXPECT_EQ(b.NextMovePoint(body), rig.object("Belt/P2").transform().position());
    EXPECT_EQ(helper._currentPoint, 2);
    // Standing exactly on P2 makes that point count as passed too, which moves the index from 2 to
    // at least 3, beyond the last of the three points.
    ScriptedPhysicsWorld::moveBody(rig.bodyRb(0), rig.object("Belt/P2").transform().position());
    EXPECT_EQ(b.NextMovePoint(body), rig.object("Belt/P2").transform().position()) << "capped at the last point";
    EXPECT_GE(helper._currentPoint, 3) << "the index runs on; the point it gives stays the last";
}

// Unlike the belt, the roller applies its configured force as it stands, with neither distance nor
// mass in it. The squared speed is again what is compared, so a maxSpeed of 0.25 stops the push at
// 0.5 m/s.
TEST(TransmissionRoller, PushesTouchingPalletsWithItsForceWhileSlow) {
    json roller = {{"name", "Roller"},
                   {"components", json::array({{{"type", "BoxCollider"}},
                                               {{"type", "TransmissionRoller"}, {"forceToApply", {30, 0, 0}},
                                                {"maxSpeed", 0.25}}})}};
    LevelRig rig(levelWith({roller}));
    Collider& c = rig.component<BoxCollider>("Roller");
    Rigidbody& rb = rig.bodyRb(1);
    rig.physics->beginContact(c, rig.bodyCollider(1));
    rig.physics->beginContact(c, rig.forkliftBody());  // not a pallet: not pushed
    rig.run(0.02);
    rb.clearPendingForce();
    rig.engine().Step(0.02);
    EXPECT_EQ(rb.pendingForce(), Vector3(30, 0, 0));
    rb.clearPendingForce();
    rb.velocity = {0.6f, 0, 0};  // 0.36 squared: too fast
    rig.engine().Step(0.02);
    EXPECT_EQ(rb.pendingForce(), Vector3());
    // The speed is reset before the contact ends; otherwise the missing push below could be due to
    // the speed limit and would prove nothing about the contact.
    rb.velocity = {};
    rig.physics->endContact(c, rig.bodyCollider(1));
    rig.run(0.02);
    rb.clearPendingForce();
    rig.engine().Step(0.02);
    EXPECT_EQ(rb.pendingForce(), Vector3()) << "gone when the contact ends";
    // Empty even though the forklift still touches the roller: a body that is not a pallet is
    // never recorded here, while the weighing plate does record it.
    EXPECT_TRUE(rig.component<TransmissionRoller>("Roller").currentCollisions.empty());
}
