// The physical props from their templates on the Bullet backend: a crashable cone hit and missed,
// the weighing plate under a pallet, a pallet carried along a conveyor belt, the sliding door
// opening and closing on its joint, a pressure plate under a crate, a snowball rolling on snow
// and a bowling pin knocked over.
// Every template of data/templates/ loads.

#include <gtest/gtest.h>

#include <filesystem>

#include "level/Collectibles.h"
#include "level/Mechanisms.h"
#include "level/Pallet.h"
#include "level/Props.h"
#include "level/level_rig.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "platform/scene/SceneFile.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::testing;
using nlohmann::json;

namespace {

// The box is 0.2 high and centred at -0.1, so its top lies at height 0 and the other objects can
// be placed by their height above it.
json floorObject() {
    return {{"name", "Floor"},
            {"tag", "WallColliders"},
            {"position", {0, -0.1, 0}},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {60, 0.2, 60}}}})}};
}

// A heavy box standing in for the forklift's body.
json forklift(json pos) {
    return {{"name", "Forklift"},
            {"tag", "Widlak"},
            {"position", pos},
            {"components", json::array({{{"type", "BoxCollider"}, {"size", {1.2, 1.2, 1.2}}},
                                        {{"type", "Rigidbody"}, {"mass", 1500}}})}};
}

// The Rigidbody sits on the child Body, not on the root, so tests that follow the moving pallet
// look up "Pallet/Body". The weight given here goes to palletBase and is separate from the
// physical mass, which is 25 for every pallet.
json pallet(const std::string& name, json pos, int weight) {
    return {{"name", name},
            {"position", pos},
            {"components", json::array({{{"type", "palletBase"}, {"_weight", weight}}})},
            {"children", json::array({{{"name", "Hang"}}, {{"name", "Wait"}},
                                      {{"name", "Body"},
                                       {"tag", "Paleta"},
                                       {"components", json::array({{{"type", "BoxCollider"}, {"size", {1.2, 0.15, 1.0}}},
                                                                   {{"type", "Rigidbody"}, {"mass", 25}},
                                                                   {{"type", "paletaDolna"}}})}}})}};
}

// Builds a small level from JSON objects on a floor and runs it on real Bullet physics, with a
// RecordingSession noting what the props report. The scene builder keeps a pointer to this struct
// and fills in session while the scene loads, so the struct has to stay where it was constructed.
struct BulletLevel {
    TestEngine e;
    RecordingSession* session = nullptr;

    explicit BulletLevel(std::initializer_list<json> objects) {
        // The backend is set before the scene is loaded, so that the colliders and bodies are
        // created in the Bullet world.
        e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
        json scene = {{"objects", json::array({floorObject()})}};
        for (const json& o : objects) scene["objects"].push_back(o);
        e->registerSceneBuilder("bullet_props", [this, scene](Scene& s) {
            SceneFileLoader(*e).loadText(s, scene.dump(), "bullet_props.json");
            session = &s.CreateObject("UI Root").AddComponent<RecordingSession>();
        });
        e->LoadScene("bullet_props");
    }
    // Throws on a wrong path, so a misspelt name fails with that name in the message instead of a
    // null dereference.
    GameObject& object(const std::string& path) {
        GameObject* o = e->activeScene()->find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Unlike object(), this does not check the result: the component has to be there.
    template <class T>
    T& component(const std::string& path) {
        return *object(path).GetComponent<T>();
    }
    // Advances in steps of 0.02 seconds, so one second is 50 steps.
    void run(double seconds) { e->Advance(seconds, 0.02); }
    // Sets a body going (the backend takes the velocity the game writes).
    void push(const std::string& path, Vector3 velocity) { component<Rigidbody>(path).velocity = velocity; }
};

}  // namespace

// The forklift box is 1.2 wide and slides along x past a cone at the origin. At z 0 it runs into
// the cone; at z 3 it covers 2.4 to 3.6 and goes by. A hit has to switch the cone off and add a
// penalty of 5.
TEST(BulletProps, AConeInTheWayCountsOneCrashAndOneBesideItNone) {
    for (const float z : {0.0f, 3.0f}) {
        SCOPED_TRACE(z);
        BulletLevel level({forklift({-1.1, 0.6, z}), {{"template", "Cone"}, {"name", "Cone"}, {"position", {0, 0, 0}}}});
        level.push("Forklift", {3, 0, 0});  // it slides to a stop within a metre
        level.run(4.0);
        const bool inTheWay = z == 0;
        EXPECT_EQ(level.session->crashes.size(), inTheWay ? 1u : 0u);
        EXPECT_EQ(level.object("Cone").activeSelf(), !inTheWay);
        if (inTheWay) {
            EXPECT_FLOAT_EQ(level.session->penalties, 5);
        }
    }
}

TEST(BulletProps, AWeighingPlateShowsThePalletResting) {
    BulletLevel level({{{"template", "WeighingScales"}, {"name", "Scales"}}, pallet("Pallet", {0, 0.3, 0}, 180)});
    level.run(2.0);
    auto& display = level.component<Scales>("Scales/Display");
    EXPECT_EQ(display._finalWeight, 180);
    Rigidbody& rb = level.component<Rigidbody>("Pallet/Body");
    // The plate measures a real contact force, so this depends on the mass of 25 and not on the
    // 180 displayed: 25 * 9.81 is about 245, and 196 to 294 passes. The wide margin leaves room
    // for a solver that does not settle on the exact value.
    EXPECT_NEAR(level.component<WeightScales>("Scales/Plate").forceOf(&rb), 25 * 9.81f, 25 * 9.81f * 0.2f)
        << "the force of a resting pallet is its weight";
}

TEST(BulletProps, AConveyorBeltCarriesAPalletTowardsItsPoint) {
    // The belt runs along +z; the pallet sits on its frame near the start and is pulled to the
    // first move point, then no further (no helper).
    BulletLevel level({{{"template", "ConveyorBelt"}, {"name", "Conveyor"}}, pallet("Pallet", {0, 0.65, 1}, 100)});
    // The pallet gets half a second to settle on the belt before its start is measured, so that
    // the drop is not taken for travel.
    level.run(0.5);
    const float startZ = level.object("Pallet/Body").transform().position().z;
    level.run(4.0);
    const Vector3 at = level.object("Pallet/Body").transform().position();
    EXPECT_LT(at.z, startZ - 1.5f) << "pulled back towards the first point (z -3.5)";
    EXPECT_GT(at.z, -4.5f);
    // One pallet has to be held as one entry, still there at the end of the ride.
    EXPECT_EQ(level.component<ConveyorBelt>("Conveyor/Belt").currentCollisions.size(), 1u);
}

TEST(BulletProps, TheSlidingDoorOpensAndClosesOnItsJoint) {
    BulletLevel level({{{"template", "BigDoor"}, {"name", "Hall"}}});
    auto& door = level.component<BigDoor>("Hall/Door");
    const Transform& t = level.object("Hall/Door").transform();
    // The rest position is checked before the first toggle, so that the later limits mean real
    // travel: from about 3.54 to beyond 6.7, and back below 3.6.
    level.run(0.2);
    EXPECT_NEAR(t.localPosition().z, 3.54f, 0.05f);
    door.ToggleDoor();
    level.run(6.0);
    EXPECT_EQ(door._state, BigDoor::Open);
    EXPECT_GT(t.localPosition().z, 6.7f);
    // The same call closes the door, because it is fully open by now. Toggling before the six
    // seconds are over would test a reversal in mid-travel instead.
    door.ToggleDoor();
    level.run(6.0);
    EXPECT_EQ(door._state, BigDoor::Closed);
    EXPECT_LT(t.localPosition().z, 3.6f);
}

TEST(BulletProps, ASnowballRollingOnSnowGrowsAndReportsItsSize) {
    // The snow is a trigger and holds nothing up; the ball rolls on the floor beneath while it
    // overlaps the snow's volume.
    json snow = {{"name", "SnowField"},
                 {"tag", "Snow"},
                 {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {40, 1, 40}}}})}};
    json ball = {{"template", "SnowBall"}, {"name", "Ball"}, {"position", {0, 0.5, 0}}};
    BulletLevel level({snow, ball});
    level.push("Ball", {4, 0, 0});
    level.run(2.0);
    auto& s = level.component<SnowBall>("Ball");
    EXPECT_TRUE(s._isOnSnow);
    EXPECT_GT(s._currentScale, 1.02f);
    // Has to stop the test here, since back() on an empty list is undefined. The last size
    // reported must equal the current scale, so growth that went unreported would show up.
    ASSERT_FALSE(level.session->snowballSizes.empty());
    EXPECT_FLOAT_EQ(level.session->snowballSizes.back(), s._currentScale);
}

// The ball starts 4 m away at 5 m/s, so it needs the better part of a second to arrive and three
// seconds leave time for the pin to fall. The second pin, 6 m to the side, shows that a pin left
// alone is not counted.
TEST(BulletProps, ABallKnockingAPinOverCountsOneDelivery) {
    json ball = {{"name", "Ball"},
                 {"position", {-4, 0.4, 0}},
                 {"components", json::array({{{"type", "SphereCollider"}, {"radius", 0.4}},
                                             {{"type", "Rigidbody"}, {"mass", 8}}})}};
    BulletLevel level({ball, {{"template", "BowlingPin"}, {"name", "Pin"}, {"position", {0, 0, 0}}},
                       {{"template", "BowlingPin"}, {"name", "FarPin"}, {"position", {0, 0, 6}}}});
    level.push("Ball", {5, 0, 0});
    level.run(3.0);
    EXPECT_EQ(level.session->delivered, 1);
    EXPECT_TRUE(level.component<BowlingPin>("Pin")._stopped);
    EXPECT_FALSE(level.component<BowlingPin>("FarPin")._stopped);
}

TEST(LevelTemplates, EveryTemplateLoadsIntoALevel) {
    json scene = MakeLevelScene(LevelLayout{});
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TROVANIX_DATA_DIR) / "templates")) {
        const std::string name = entry.path().stem().string();
        // The templates stand 10 m apart, at z 20, 30, 40 and so on, to keep them from touching.
        // Each gets a name made from its file name, so the second pass over the folder finds them
        // whatever order the files are listed in.
        scene["objects"].push_back({{"template", name}, {"name", "T_" + name}, {"position", {0, 0, 20.0 + 10 * n++}}});
    }
    LevelRig rig(scene);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(TROVANIX_DATA_DIR) / "templates"))
        EXPECT_NO_THROW(rig.object("T_" + entry.path().stem().string())) << entry.path();
    // Running for a while after loading brings in errors that only the updates raise.
    rig.run(0.5);
    EXPECT_FALSE(rig.log().contains(LogLevel::Error, "")) << "nothing complains while the templates run";
}

TEST(BulletProps, APressurePlateUnderACrateSwingsItsArmAndLetsGoWhenItIsLifted) {
    json crate = {{"name", "Crate"},
                  {"position", {0, 0.75, 0}},
                  {"components", json::array({{{"type", "BoxCollider"}, {"size", {1, 1, 1}}},
                                              {{"type", "Rigidbody"}, {"mass", 200}}})}};
    BulletLevel level({{{"template", "PressurePlate"}, {"name", "Plate"}}, crate});
    // Being pressed and being activated are two states, the second following the first after a
    // delay: at 0.5 seconds only pressed() is true, at 1.5 seconds both are.
    auto& plate = level.component<PressurePlate>("Plate/Base/Plate");
    level.run(0.5);
    EXPECT_TRUE(plate.pressed()) << "the crate's weight pushes the plate down";
    EXPECT_FALSE(plate._isActivated) << "not before its delay";
    level.run(1.0);
    EXPECT_TRUE(plate._isActivated);
    EXPECT_TRUE(level.object("Plate/Lamp").activeSelf());
    level.run(2.0);
    EXPECT_GT(level.component<HingeJoint>("Plate/Arm").angle(), 45.0f) << "the arm swings up on its spring";
    // The crate taken away: the plate rises and lets go a second later.
    level.object("Crate").SetActive(false);
    // Two seconds cover the rise of the plate and the further second before it lets go.
    level.run(2.0);
    EXPECT_FALSE(plate.pressed());
    EXPECT_FALSE(plate._isActivated);
    EXPECT_FALSE(level.object("Plate/Lamp").activeSelf());
}
