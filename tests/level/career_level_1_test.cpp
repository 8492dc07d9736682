#include <gtest/gtest.h>

#include <cmath>

#include "level/DeliveryTrigger.h"
#include "level/LevelManager.h"
#include "level/Pallet.h"
#include "level/level_rig.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

// The first career level from data/scenes with a recording session; the scripted backend raises
// the contacts the forklift's colliders would make.
struct Level1 {
    TestEngine e;
    // Not owned: the engine holds the world, so the pointer is good only as long as e lives.
    ScriptedPhysicsWorld* physics = nullptr;
    BoxCollider* chassis = nullptr;
    BoxCollider* forks = nullptr;
    BoxCollider* finishProbe = nullptr;

    Level1() {
        auto world = std::make_unique<ScriptedPhysicsWorld>();
        // Taken before the move, after which world is null.
        physics = world.get();
        e->setPhysics(std::move(world));
        e->registerSceneBuilder("Ingame_UI", [](Scene& s) { s.CreateObject("UI Root").AddComponent<RecordingSession>(); });
        PlayerDataManager::Instance(*e)->SetLevelId(1);
        e->LoadScene("1");
        // The forklift's body gets the colliders the contacts need.
        GameObject& forkliftBody = *e->Find("Forklift/Body");
        // Adds a tagged box as a child of the forklift's body. The tags matter, as they tell the
        // chassis, the forks and the finish probe apart when a contact is raised.
        auto part = [&](const char* name, const char* tag) {
            GameObject& o = e->activeScene()->CreateObject(name, &forkliftBody);
            o.setTag(tag);
            return &o.AddComponent<BoxCollider>();
        };
        chassis = part("Chassis", "Widlak");
        forks = part("Forks", "Forks");
        finishProbe = part("FinishProbe", "FinishCollider");
        // Nothing touches by itself on this backend, so both pallets are told that they rest on
        // the floor. Only then does the end of that contact in lift mean leaving the ground.
        for (const char* p : {"Pallets/Pallet0/Body", "Pallets/Pallet1/Body"})
            for (Collider* c : e->Find(p)->GetComponentsInChildren<Collider>())
                if (!c->isTrigger && c->gameObject().name() == "StringerMiddle") physics->beginContact(*c, floor());
        e->Advance(0.01, 0.01);
    }
    Collider& floor() { return *e->Find("Warehouse/Floor")->GetComponent<Collider>(); }
    GameObject& pallet(int i) { return *e->Find("Pallets/Pallet" + std::to_string(i)); }
    Collider& palletPart(int i, const char* part) {
        return *pallet(i).findChild(std::string("Body/") + part)->GetComponent<Collider>();
    }
    Collider& pointTrigger(int i) { return *e->Find("DeliveryPoints/DeliveryPoint" + std::to_string(i))->GetComponent<Collider>(); }
    RecordingSession& session() { return *e->Find("UI Root")->GetComponent<RecordingSession>(); }
    void run(double s) { e->Advance(s, 0.01); }

    // The forks slide into the pockets, the backrest touches the load, the pallet rises 20 cm.
    void lift(int i) {
        // The order follows a real lift: forks and backrest touch first while the pallet still
        // stands, and a moment later it leaves the floor and rises. The 1.2 seconds at the end
        // give the scripts time to take it as picked up.
        physics->beginContact(palletPart(i, "StringerMiddle"), *forks);
        physics->beginContact(palletPart(i, "Load"), *chassis);
        run(0.1);
        physics->endContact(palletPart(i, "StringerMiddle"), floor());
        Rigidbody& body = *pallet(i).findChild("Body")->GetComponent<Rigidbody>();
        ScriptedPhysicsWorld::raiseBody(body, 0.2f);
        run(1.2);
    }
    // Carried onto the delivery point (the whole pallet moves there), lowered, left.
    void deliverOn(int i, int point) {
        // Needs a lift(i) before it. The root is moved, so every part goes along and the rotation
        // stays; then the body comes down by the 0.2 it was raised.
        GameObject& target = *e->Find("DeliveryPoints/DeliveryPoint" + std::to_string(point));
        pallet(i).transform().setPosition(target.transform().position());
        ScriptedPhysicsWorld::raiseBody(*pallet(i).findChild("Body")->GetComponent<Rigidbody>(), -0.2f);
        // The floor contact is restored so that the same pallet can be lifted again. The probe
        // enters the point while the forks still touch, and only then do forks and chassis let go.
        physics->beginContact(palletPart(i, "StringerMiddle"), floor());
        physics->enterTrigger(pointTrigger(point), palletPart(i, "DeliveryProbe"));
        physics->endContact(palletPart(i, "StringerMiddle"), *forks);
        physics->endContact(palletPart(i, "Load"), *chassis);
        run(1.3);
    }
};

// Is a world point inside a (trigger) box collider of an unrotated-or-rotated object?
bool inside(const BoxCollider& box, Vector3 world) {
    // Working in the box's own space makes the test hold for rotated objects too. A point on the
    // surface counts as inside: with a size of 2 along x, offsets from -1 to 1 pass.
    const Vector3 local = box.transform().InverseTransformPoint(world) - box.center;
    return std::fabs(local.x) <= box.size.x / 2 && std::fabs(local.y) <= box.size.y / 2 &&
           std::fabs(local.z) <= box.size.z / 2;
}

}  // namespace

TEST(CareerLevel1, LoadsWithItsInterfaceAndAWarehouseAForkliftCanDrive) {
    Level1 level;
    LevelManager& lm = *level.e->Find("LevelManager")->GetComponent<LevelManager>();
    EXPECT_EQ(lm._pallets.size(), 2u);
    EXPECT_TRUE(level.e->IsSceneLoaded("Ingame_UI"));
    EXPECT_FALSE(level.e->Find("Finish")) << "the parking zone waits for the deliveries";
    EXPECT_FALSE(level.e->Find("HardObstacles")) << "Normal difficulty";
    EXPECT_FLOAT_EQ(lm._finishInTimeEasyChallenge, 2 * 70);  // twice the hard time

    // Everything stands on the floor inside the walls, and each pallet set down on its own point has
    // its probe inside the point's volume.
    const BoxCollider& floor = *level.e->Find("Warehouse/Floor")->GetComponent<BoxCollider>();
    EXPECT_EQ(floor.size, Vector3(40, 0.2f, 30));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("pallet " + std::to_string(i));
        const Vector3 p = level.pallet(i).transform().position();
        EXPECT_LT(std::fabs(p.x), 19.0f);
        EXPECT_LT(std::fabs(p.z), 14.0f);
        GameObject& point = *level.e->Find("DeliveryPoints/DeliveryPoint" + std::to_string(i));
        EXPECT_GT(Vector3::distance(point.transform().position(), p), 10.0f) << "some way to drive";
        const Vector3 probeOffset = level.palletPart(i, "DeliveryProbe").transform().position() - p;
        const auto& trigger = static_cast<const BoxCollider&>(level.pointTrigger(i));
        EXPECT_TRUE(inside(trigger, point.transform().position() + probeOffset));
        // The fork pockets face the forklift's start, which faces east.
        EXPECT_NEAR(std::fabs(level.pallet(i).transform().forward().x), 1.0f, 1e-4f);
    }
    EXPECT_NEAR(level.e->Find("Forklift")->transform().forward().x, 1.0f, 1e-4f);
    level.run(1.0);
    for (const LogEntry& entry : level.e.logSink->entries())
        EXPECT_NE(entry.level, LogLevel::Error) << entry.text;
}

TEST(CareerLevel1, BothPalletsDeliveredThenParkedEndsTheLevel) {
    Level1 level;
    RecordingSession& session = level.session();
    // Fetched now because lifting pallet 0 hangs the marker under DeliveryPoint0, after which this
    // path no longer leads to it.
    GameObject& marker0 = *level.e->Find("Pallets/Pallet0/MarkerHang/Marker0");

    // Pallet 1 set down on pallet 0's point first: not counted; then taken on to its own.
    level.lift(1);
    level.deliverOn(1, 0);
    EXPECT_EQ(session.delivered, 0);
    level.lift(1);
    // Moving the pallet raises no event, so leaving the wrong point has to be reported by hand
    // before it is set down on the right one.
    level.physics->exitTrigger(level.pointTrigger(0), level.palletPart(1, "DeliveryProbe"));
    level.deliverOn(1, 1);
    EXPECT_EQ(session.delivered, 1);
    EXPECT_FALSE(level.e->Find("Finish"));

    level.lift(0);
    EXPECT_TRUE(level.pallet(0).findChild("Body")->GetComponent<paletaDolna>()->_picked);
    EXPECT_EQ(marker0.parent()->name(), "DeliveryPoint0");
    EXPECT_EQ(session.arrowTarget, &marker0);
    level.deliverOn(0, 0);
    EXPECT_EQ(session.delivered, 2);
    EXPECT_TRUE(marker0.GetComponentInChildren<Animator>(true)->GetBool("Delivered"));

    // Looked up only now, since the zone cannot be found until both pallets are delivered. The
    // arrow has to move on to it from pallet 0's marker.
    GameObject* finish = level.e->Find("Finish");
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(session.arrowTarget, finish);
    EXPECT_EQ(session.popups, std::vector<std::string>{"Park the forklift"});  // the localised "ParkTheForkliftLabel"
    level.physics->enterTrigger(*finish->GetComponent<Collider>(), *level.finishProbe);
    level.run(0.05);
    EXPECT_EQ(session.summaries, 1);
    EXPECT_TRUE(finish->findChild("ParkingZone")->GetComponent<Animator>()->GetBool("Delivered"));
}

// The camera's wall groups: the forklift starts in the level's inside trigger, so the camera shows
// the group of its view quadrant (the near walls as a rim) instead of the outside state, and every
// wall keeps its collider whichever group is shown.
TEST(CareerLevel1, TheCameraShowsTheWallGroupOfItsQuadrantOnceTheForkliftIsInside) {
    Level1 level;
    GameObject& groups = *level.e->Find("CameraWalls");
    GameObject* outside = groups.findChild("PlayerOutsideState");
    const char* quadrants[] = {"Walls45", "Walls135", "Walls225", "Walls315"};
    for (const char* q : quadrants) ASSERT_NE(groups.findChild(q), nullptr) << q;
    ASSERT_NE(outside, nullptr);
    const auto shown = [&] {
        int n = 0;
        for (const char* q : quadrants) n += groups.findChild(q)->activeSelf();
        return n;
    };
    // Outside until told otherwise: every wall in full.
    EXPECT_TRUE(outside->activeSelf());
    EXPECT_EQ(shown(), 0);

    Collider& inside = *level.e->Find("InsideAtStart")->GetComponent<Collider>();
    ASSERT_TRUE(inside.isTrigger);
    ASSERT_TRUE(level.physics->enterTrigger(inside, *level.chassis));
    level.run(0.1);
    EXPECT_FALSE(outside->activeSelf());
    EXPECT_EQ(shown(), 1);
    for (const char* wall : {"Warehouse/WallNorth", "Warehouse/WallSouth", "Warehouse/WallEast", "Warehouse/WallWest"}) {
        EXPECT_NE(level.e->Find(wall)->GetComponent<BoxCollider>(), nullptr) << wall;
        EXPECT_EQ(level.e->Find(wall)->GetComponent<Renderer>(), nullptr) << wall << ": drawn by the groups";
    }
    // In each quadrant group two walls stand in full and two are a rim.
    for (const char* q : quadrants) {
        int full = 0;
        for (const Renderer* r : groups.findChild(q)->GetComponentsInChildren<Renderer>(true)) full += r->size.y > 2;
        EXPECT_EQ(full, 2) << q;
    }
}
