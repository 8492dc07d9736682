// The forklift of career level 1 on the Bullet backend, driven only through its controls (a
// stand-in for the in-level controller's DrivingInput): it drives, steers, brakes, lifts a pallet
// by its pockets, carries it onto its delivery point and sets it down, and the level counts it.

#include <cmath>
#include <memory>

#include "level/Pallet.h"
#include "level/level_rig.h"
#include "platform/physics/WheelCollider.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "profile/PlayerDataManager.h"
#include "vehicle/ForkliftFixture.h"

using namespace trovanix;
using namespace trovanix::testing;

namespace {

struct Level1 {
    TestEngine e;
    ScriptedControls* controls = nullptr;
    RecordingSession* session = nullptr;
    GameObject* body = nullptr;
    Rigidbody* rb = nullptr;
    Forklift_Controller* forklift = nullptr;
    WheelCollider* rearWheel = nullptr;

    Level1() {
        e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
        e->registerSceneBuilder("Ingame_UI", [this](Scene& s) {
            GameObject& root = s.CreateObject("UI Root");
            session = &root.AddComponent<RecordingSession>();
            controls = &root.AddComponent<ScriptedControls>();
        });
        PlayerDataManager::Instance(*e)->SetLevelId(1);
        e->LoadScene("1");
        body = e->Find("Forklift/Body");
        rb = body->GetComponent<Rigidbody>();
        forklift = body->GetComponent<Forklift_Controller>();
        rearWheel = e->Find("Forklift/Body/Wheels/RearLeftWheel")->GetComponent<WheelCollider>();
        steps(50);  // start, settle on the springs
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) e->Step(0.02);
    }
    Vector3 position() const { return body->transform().position(); }
    float heading() const {  // degrees from +X towards +Z (a left turn for a forklift facing +X)
        const Vector3 f = body->transform().forward();
        return std::atan2(f.z, f.x) * kRad2Deg;
    }
    float speed() const { return Vector3::dot(rb->velocity, body->transform().forward()); }
    void release() {
        controls->forward = controls->brake = controls->left = controls->right = false;
        controls->up = controls->down = false;
    }
    // A driver holding the line through `from` along `direction` with the steer buttons, the
    // pedal pressed to `pedal`, until it can brake to a stop `stopAt` metres along the line; then
    // it waits until the forklift stands.
    void drive(Vector3 from, Vector3 direction, float stopAt, float pedal, float lookAhead) {
        const Vector3 along = direction.normalized();
        const Vector3 left{-along.z, 0, along.x};
        for (int i = 0; i < 2000; ++i) {
            const Vector3 offset = position() - from;
            const float v = rb->velocity.magnitude();
            if (Vector3::dot(offset, along) + v * v / 4.0f >= stopAt) break;
            const Vector3 f = body->transform().forward();
            const float current = std::atan2(Vector3::dot(f, left), Vector3::dot(f, along)) * kRad2Deg;
            const float wanted =
                std::clamp(std::atan2(-Vector3::dot(offset, left), lookAhead) * kRad2Deg, -70.0f, 70.0f);
            const float steer = std::clamp(3.0f * (wanted - current), -40.0f, 40.0f);
            // The rear wheels steer: left input turns them to positive angles.
            controls->left = steer > rearWheel->steerAngle + 0.5f;
            controls->right = steer < rearWheel->steerAngle - 0.5f;
            controls->forward = true;
            controls->forwardSpeed = pedal;
            e->Step(0.02);
        }
        release();
        for (int i = 0; i < 200 && rb->velocity.magnitude() > 0.01f; ++i) e->Step(0.02);
    }
    // Eastwards along z = lineZ until x = stopX.
    void driveEast(float lineZ, float stopX, float pedal, float lookAhead) {
        drive({0, 0, lineZ}, {1, 0, 0}, stopX, pedal, lookAhead);
    }
    // Holds "up" or "down" until the forks' target passes `height`.
    void forksTo(float height) {
        const bool up = forklift->forksTargetPosition() < height;
        controls->up = up;
        controls->down = !up;
        for (int i = 0; i < 400; ++i) {
            const float t = forklift->forksTargetPosition();
            if (up ? t >= height : t <= height) break;
            e->Step(0.02);
        }
        release();
    }
};

}  // namespace

TEST(BulletForklift, DrivesSteersAndBrakesThroughItsControls) {
    Level1 level;
    const Vector3 start = level.position();
    EXPECT_NEAR(level.heading(), 0, 1) << "level 1 starts facing east";
    EXPECT_NEAR(level.rb->velocity.magnitude(), 0, 0.02f) << "standing on its wheels, brakes on";
    EXPECT_NEAR(Vector3::dot(level.body->transform().up(), Vector3::up()), 1, 0.001f) << "level";

    level.controls->forward = true;
    level.controls->forwardSpeed = 1;  // the pedal all the way down
    level.steps(100);
    EXPECT_GT(level.position().x - start.x, 1.5f);  // about 0.9 m/s² from 400 N m on two 0.3 m wheels
    EXPECT_NEAR(level.position().z, start.z, 0.05f);
    EXPECT_GT(level.speed(), 1.5f);
    EXPECT_LT(level.speed(), 4.05f) << "maxSpeed 16 bounds the squared speed";

    // "left" turns the rear wheels, which turns the forklift to the left (towards +Z).
    level.controls->left = true;
    level.steps(60);
    EXPECT_GT(level.rearWheel->steerAngle, 20);
    EXPECT_GT(level.heading(), 20);
    level.controls->left = false;
    level.steps(60);
    EXPECT_GT(level.heading(), 30);
    EXPECT_GT(level.position().z, start.z + 1);

    // "brake" while rolling forward brakes to a stand, then drives backwards.
    level.controls->forward = false;
    level.controls->brake = true;
    level.controls->reverseSpeed = 1;
    float slowest = level.speed();
    int step = 0;
    for (; step < 200 && level.speed() > 0.02f; ++step) {
        level.steps(1);
        EXPECT_LE(level.speed(), slowest + 0.01f) << "only slowing down";
        slowest = std::min(slowest, level.speed());
    }
    EXPECT_LT(step, 150);
    level.steps(100);
    EXPECT_LT(level.speed(), -0.5f) << "reversing";
}

TEST(BulletForklift, LiftsAPalletByItsPocketsCarriesItAndSetsItDownOnItsPoint) {
    Level1 level;
    GameObject& pallet = *level.e->Find("Pallets/Pallet0/Body");
    const auto& state = *pallet.GetComponent<paletaDolna>();
    const Vector3 palletStart = pallet.transform().position();

    // Round to the line of pallet 0's pockets (z = 6), then slowly in until the backrest meets it.
    level.driveEast(6, -11, 0.3f, 1.5f);
    level.driveEast(6, -7.62f, 0.05f, 3);
    EXPECT_TRUE(state._activated) << "the forks touched the pallet";
    EXPECT_NEAR(pallet.transform().position().y, palletStart.y, 0.01f) << "still on the floor";
    EXPECT_LT(std::fabs(level.heading()), 8.0f);

    // Up by 30 cm: the pallet rises with the forks and counts as picked up a second later.
    level.forksTo(0.3f);
    level.steps(80);
    EXPECT_GT(pallet.transform().position().y - palletStart.y, 0.25f);
    EXPECT_TRUE(state._picked);
    EXPECT_TRUE(level.e.logSink->contains(LogLevel::Info, "Touch, picking up"));

    // Carried 18 m east onto delivery point 0, where it stays on the forks all the way.
    level.driveEast(6, 8, 0.3f, 3);
    level.driveEast(6, 10.4f, 0.05f, 3);
    const Vector3 carried = pallet.transform().position();
    EXPECT_NEAR(carried.x, 12, 0.4f);
    EXPECT_NEAR(carried.z, 6, 0.3f);
    EXPECT_GT(carried.y - palletStart.y, 0.25f);

    // Set down: on the floor, delivered after a second on its point; backing away drops it.
    level.forksTo(0);
    level.steps(80);
    EXPECT_NEAR(pallet.transform().position().y, palletStart.y, 0.01f);
    EXPECT_EQ(level.session->delivered, 1);
    level.controls->brake = true;
    level.controls->reverseSpeed = 0.3f;
    level.steps(100);
    level.release();
    level.steps(80);
    EXPECT_FALSE(state._picked);
    EXPECT_TRUE(level.e.logSink->contains(LogLevel::Info, "No touch, dropping"));
    EXPECT_LT(level.position().x, 9.5f);
    EXPECT_NEAR(pallet.transform().position().x, carried.x, 0.05f) << "left where it was set down";
}

TEST(BulletForklift, TheSameDrivingGivesTheSameRunTwice) {
    auto run = [] {
        Level1 level;
        level.driveEast(6, -11, 0.3f, 1.5f);
        level.driveEast(6, -7.62f, 0.05f, 3);
        level.forksTo(0.3f);
        level.steps(30);
        const Vector3 p = level.position();
        const Vector3 q = level.e->Find("Pallets/Pallet0/Body")->transform().position();
        return std::vector<float>{p.x, p.y, p.z, q.x, q.y, q.z, level.heading()};
    };
    EXPECT_EQ(run(), run());
}

TEST(BulletForklift, RestartPutsItBackAndAKinematicForkliftStandsStill) {
    Level1 level;
    const Vector3 start = level.position();
    level.controls->forward = true;
    level.controls->forwardSpeed = 1;
    level.controls->left = true;
    level.steps(150);
    level.release();
    ASSERT_GT(Vector3::distance(level.position(), start), 2.0f);
    // Restart sets the transforms: the bodies follow them, forks and all (velocities are kept).
    const float speed = level.rb->velocity.magnitude();
    level.forklift->Restart();
    level.steps(1);
    EXPECT_LT(Vector3::distance(level.position(), start), speed * 0.02f + 0.01f);
    EXPECT_NEAR(level.heading(), 0, 1);
    const Vector3 forks = level.e->Find("Forklift/Widelki")->transform().position();
    EXPECT_LT(Vector3::distance(forks, level.position()), 0.01f) << "the forks came back with it";
    // Out of control it is kinematic: it stays where it is.
    level.forklift->DeactivateControl();
    const Vector3 parked = level.position();
    level.steps(50);
    EXPECT_TRUE(level.rb->isKinematic);
    EXPECT_EQ(level.position(), parked);
}

TEST(BulletForklift, DrivingIntoTheShownFinishEndsTheLevel) {
    Level1 level;
    GameObject& finish = *level.e->findScene("1")->find("Finish");
    finish.SetActive(true);  // as the level manager shows it once every pallet is delivered
    level.steps(1);
    EXPECT_EQ(level.session->summaries, 0);
    // Round to the south and along x = -15 into the parking zone around z = -10.
    level.drive({-15, 0, 0}, {0, 0, -1}, 9.5f, 0.3f, 2);
    EXPECT_LT(level.position().z, -7.5f);
    EXPECT_EQ(level.session->summaries, 1) << "the forklift's finish probe entered the zone";
}
