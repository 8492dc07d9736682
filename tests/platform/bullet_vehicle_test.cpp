// The Bullet backend's wheels: torque drives, a steer angle turns the way the engine's rotations
// do, brakes stop and hold, rpm and the wheel pose are reported.

#include <cmath>

#include "platform/bullet_rig.h"
#include "platform/physics/WheelCollider.h"

using namespace trovanix;
using trovanix::testing::BulletRig;

namespace {

struct Car {
    BulletRig r;
    GameObject* chassis = nullptr;
    Rigidbody* rb = nullptr;
    WheelCollider* wheels[4] = {};  // front left, front right, rear left, rear right

    explicit Car(Vector3 at = {0, 0.45f, 0}, float yaw = 0) {
        r.floor({200, 1, 200});
        chassis = &r.object("Car", at, nullptr, {0, yaw, 0});
        rb = &BulletRig::body(*chassis, 1000);
        BulletRig::box(*chassis, {1.6f, 0.5f, 3}, {0, 0.4f, 0});
        const Vector3 places[4] = {{-0.8f, 0, 1.2f}, {0.8f, 0, 1.2f}, {-0.8f, 0, -1.2f}, {0.8f, 0, -1.2f}};
        for (int i = 0; i < 4; ++i) {
            GameObject& w = r.object("Wheel", {}, chassis);
            w.transform().setLocalPosition(places[i]);
            WheelCollider& wc = w.AddComponent<WheelCollider>();
            wc.radius = 0.35f;
            wc.suspensionDistance = 0.2f;
            wc.suspensionSpring = {35000, 4500, 0.5f};
            wheels[i] = &wc;
        }
    }
    void motor(float torque) {
        for (auto* w : wheels) w->motorTorque = torque;
    }
    void brake(float torque) {
        for (auto* w : wheels) w->brakeTorque = torque;
    }
    void steer(float degrees) { wheels[0]->steerAngle = wheels[1]->steerAngle = degrees; }
    float speed() const { return Vector3::dot(rb->velocity, chassis->transform().forward()); }
};

}  // namespace

TEST(BulletVehicle, TorqueDrivesForwardAndTheWheelsReportRollingAndTheirPose) {
    Car car;
    car.r.steps(50);  // settle on the springs
    ASSERT_EQ(car.r.world->vehicleCount(), 1u);
    for (auto* w : car.wheels) EXPECT_TRUE(w->isGrounded());
    const float settled = car.chassis->transform().position().y;
    EXPECT_GT(settled, 0.2f);
    EXPECT_LT(settled, 0.45f);
    EXPECT_NEAR(car.rb->velocity.y, 0, 0.02f) << "resting on its springs";
    car.motor(300);
    car.r.steps(100);
    const Vector3 p = car.chassis->transform().position();
    EXPECT_GT(p.z, 2.0f);
    EXPECT_NEAR(p.x, 0, 0.05f);
    EXPECT_GT(car.speed(), 1.5f);
    // rpm follows the ground speed: v / (2π r) per second.
    const float expectedRpm = car.speed() / (2 * kPi * 0.35f) * 60;
    for (auto* w : car.wheels) EXPECT_NEAR(w->rpm(), expectedRpm, 0.05f * expectedRpm);
    // The reported pose: on the ground one radius up, below and beside the wheel's own place.
    Vector3 position;
    Quaternion rotation;
    car.wheels[1]->GetWorldPose(position, rotation);
    EXPECT_NEAR(position.y, 0.35f, 0.03f);
    EXPECT_NEAR(position.x, 0.8f, 0.02f);
    EXPECT_NEAR(position.z, car.wheels[1]->transform().position().z, 0.02f);
    EXPECT_GT(Quaternion::angle(rotation, car.chassis->transform().rotation()), 1.0f) << "the wheel has rolled";
}

TEST(BulletVehicle, APositiveSteerAngleTurnsTheFrontWheelsAndTheCarToTheRight) {
    struct Case {
        float steer;
        float yaw;  // the car's start heading
    };
    for (const Case c : {Case{20, 0}, Case{-20, 0}, Case{20, 90}}) {
        SCOPED_TRACE(c.steer);
        SCOPED_TRACE(c.yaw);
        Car car({0, 0.45f, 0}, c.yaw);
        car.r.steps(30);
        car.steer(c.steer);
        car.motor(250);
        const Vector3 startForward = car.chassis->transform().forward();
        car.r.steps(150);
        const Vector3 forward = car.chassis->transform().forward();
        // The heading turned by more than 30° towards the side the steer angle says.
        const float sideways = Vector3::dot(Vector3::cross(startForward, forward), Vector3::up());
        EXPECT_GT(sideways * (c.steer > 0 ? 1.0f : -1.0f), 0.5f);
        EXPECT_GT(car.rb->angularVelocity.y * c.steer, 0) << "turning about +Y is turning right";
        Vector3 p;
        Quaternion q;
        car.wheels[0]->GetWorldPose(p, q);
        const Vector3 wheelForward = q * Vector3::forward();
        EXPECT_GT(Vector3::dot(Vector3::cross(forward, wheelForward), Vector3::up()) * c.steer, 0)
            << "the wheel points further to the turn's side than the car";
    }
}

TEST(BulletVehicle, BrakesStopAndHoldAndTheMotorThenReverses) {
    Car car;
    car.r.steps(30);
    car.motor(400);
    car.r.steps(100);
    ASSERT_GT(car.speed(), 2.0f);
    // Throttle released with the motor torque left on: the brake holds it back by the difference.
    car.brake(1000);
    car.r.steps(100);
    EXPECT_NEAR(car.speed(), 0, 0.02f);
    for (auto* w : car.wheels) EXPECT_EQ(w->rpm(), 0) << "standing still reads 0";
    const float stoppedAt = car.chassis->transform().position().z;
    car.r.steps(50);
    EXPECT_NEAR(car.chassis->transform().position().z, stoppedAt, 0.01f) << "held by the brake";
    // Brake off, torque backwards: it drives backwards and the wheels turn backwards.
    car.brake(0);
    car.motor(-400);
    car.r.steps(80);
    EXPECT_LT(car.speed(), -1.0f);
    for (auto* w : car.wheels) EXPECT_LT(w->rpm(), 0);
}

TEST(BulletVehicle, AMotorStrongerThanItsBrakeStillDrives) {
    Car car;
    car.r.steps(30);
    car.motor(600);
    car.brake(200);
    car.r.steps(100);
    const float slowed = car.speed();
    EXPECT_GT(slowed, 0.5f);
    Car free;
    free.r.steps(30);
    free.motor(400);  // 600 - 200
    free.r.steps(100);
    EXPECT_NEAR(slowed, free.speed(), 0.05f * free.speed());
}

TEST(BulletVehicle, AWheelTakenAwayLeavesAVehicleOnTheOthers) {
    Car car;
    car.r.steps(30);
    car.r.e->Destroy(car.wheels[3]->gameObject());
    car.wheels[3] = nullptr;
    for (int i = 0; i < 3; ++i) car.wheels[i]->motorTorque = 300;
    car.r.steps(60);
    EXPECT_EQ(car.r.world->vehicleCount(), 1u);
    EXPECT_GT(car.chassis->transform().position().z, 0.5f);
    EXPECT_GT(car.wheels[0]->rpm(), 0);
}
