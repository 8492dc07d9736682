/*
 * Checks the forklift's driving, steering, lift, tilt, engine settings, camera and visual parts by
 * stepping a small scene and reading back what the controller wrote. The usual path is start(),
 * then values set on the fake input, body or wheels, then steps(n) of 0.02 s each, then
 * expectations on wheel torques, joints and transforms. State carries over between steps, so the
 * order inside a test matters: ramps, smoothing and fork height continue from where the previous
 * lines left them. Settings read at start, such as the AI flag or the quality level, are made
 * before start().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ForkliftFixture.h"
#include "vehicle/SetCenterOfMass.h"

using namespace trovanix;
using trovanix::testing::ForkliftTest;

namespace {

TEST_F(ForkliftTest, TemplateBuildsAControlledForkliftWithItsParts) {
    start();
    EXPECT_EQ(input->controlled, fc);
    EXPECT_TRUE(fc->_isControlled);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_EQ(fc->uiManager(), input);
    EXPECT_EQ(fc->cameraScript(), camera);
    // Axle 0 is the driven front pair and axle 1 the steered rear pair; later tests rely on this
    // order when they read torque from the front wheels and steering from the rear ones.
    ASSERT_EQ(fc->axleInfos.size(), 2u);
    EXPECT_TRUE(fc->axleInfos[0].motor);
    EXPECT_TRUE(fc->axleInfos[1].steering);
    EXPECT_EQ(fc->axleInfos[1].rightWheel, rearRight);
    ASSERT_NE(forksJoint, nullptr);
    EXPECT_EQ(forksJoint->connectedBody, body);
    // Joint-space z is the lift direction: a target of (0, 0, -h) holds the forks h above rest.
    EXPECT_NEAR(Vector3::distance(forksJoint->jointZ(), Vector3::up()), 0, 1e-6f);
    EXPECT_EQ(frontLeft->attachedRigidbody(), body);
    EXPECT_FLOAT_EQ(frontLeft->radius, 0.3f);
    EXPECT_FLOAT_EQ(frontLeft->suspensionSpring.spring, 180000);
    // Base values copied at start; type 0 keeps them.
    EXPECT_FLOAT_EQ(fc->maxMotorTorqueBase(), 400);
    EXPECT_FLOAT_EQ(fc->maxSpeedBase(), 16);
    EXPECT_FLOAT_EQ(fc->maxSpeedMultiply(), 1);
    // The companion moved the centre of mass.
    const auto* com = fc->gameObject().GetComponent<SetCenterOfMass>();
    ASSERT_NE(com, nullptr);
    EXPECT_EQ(body->centerOfMass, com->com);
    EXPECT_EQ(com->rb, body);
}

TEST_F(ForkliftTest, OnlyTheFirstForkliftTakesControl) {
    GameObject& other = e->CreateObject("Other");
    auto& second = other.AddComponent<Forklift_Controller>();
    start();
    // Both forklifts ask to enter, which gives two calls, but the input stays with the first and
    // the second remains uncontrolled.
    EXPECT_EQ(input->enterCalls, 2);
    EXPECT_EQ(input->controlled, fc);
    EXPECT_FALSE(second._isControlled);
}

TEST_F(ForkliftTest, PedalTravelScalesTheSpeedBound) {
    start();
    struct Case {
        bool forward;
        float pedal;
        float factor;
    };
    // The factor is pedal / 0.8, held between 0.125 and 1. For example 0.5 / 0.8 = 0.625 gives a
    // bound of 10, 0.05 is lifted to 0.125, which gives 2, and 0.9 is cut to 1.
    for (const Case c : {Case{true, 0.05f, 0.125f}, Case{true, 0.0999f, 0.125f}, Case{true, 0.1f, 0.125f},
                         Case{true, 0.5f, 0.625f}, Case{true, 0.8f, 1.0f}, Case{true, 1.0f, 1.0f},
                         Case{false, 0.05f, 0.125f}, Case{false, 0.5f, 0.625f}, Case{false, 0.9f, 1.0f}}) {
        input->forward = c.forward;
        input->brake = !c.forward;
        // The pedal not in use is set to 0.7, which would give a factor of 0.875. Reading the
        // wrong pedal therefore fails in each case.
        input->forwardSpeed = c.forward ? c.pedal : 0.7f;
        input->reverseSpeed = c.forward ? 0.7f : c.pedal;
        steps(1);
        EXPECT_FLOAT_EQ(fc->maxSpeed, 16 * c.factor) << (c.forward ? "forward " : "brake ") << c.pedal;
    }
    // Released: the full bound again and the pedals are zeroed every step.
    input->forward = input->brake = false;
    // The count so far is saved because the cases above already added to it; two steps must add
    // exactly two.
    const int zeroed = input->zeroCalls;
    steps(2);
    EXPECT_FLOAT_EQ(fc->maxSpeed, 16);
    EXPECT_EQ(input->zeroCalls, zeroed + 2);
}

// The speed bound of 16 is compared with the squared speed, so the motor is cut at 4 units per
// second. The pedal is fully down to keep the bound at 16 rather than a reduced share of it.
TEST_F(ForkliftTest, SquaredSpeedAndSpinBoundStopTheMotor) {
    start();
    input->forward = true;
    input->forwardSpeed = 1;  // pedal fully down
    body->velocity = {0, 0, 3.9f};  // 15.21 < 16
    steps(1);
    EXPECT_FLOAT_EQ(fc->currentSpeed, 3.9f * 3.9f);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, 400);
    EXPECT_FLOAT_EQ(frontRight->motorTorque, 400);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 0);
    EXPECT_FLOAT_EQ(rearLeft->motorTorque, 0);  // the steered axle is not driven

    body->velocity = {0, 0, 4.1f};  // 16.81 >= 16: brake, the motor torque stays
    steps(1);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 1000);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, 400);

    // At speed 1 the speed bound plays no part, so the brake can come from the spin alone. The
    // limit lies between 3.9, which still accelerates, and 4, which brakes.
    body->velocity = {0, 0, 1};
    body->angularVelocity = {0, 4, 0};  // a fast spin also stops acceleration
    steps(1);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 1000);
    body->angularVelocity = {0, 3.9f, 0};
    steps(1);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 0);
}

// The sign of the wheel's rpm decides whether a pedal brakes or drives. A pedal against the
// current rolling direction brakes first and changes the motor torque once the wheel no longer
// turns the other way.
TEST_F(ForkliftTest, BrakeBrakesWhileRollingForwardThenReverses) {
    start();
    input->forward = true;
    steps(1);
    input->forward = false;
    input->brake = true;
    // The rpm is set on the left wheel alone, yet both front wheels brake, because the choice is
    // made for the axle.
    frontLeft->setRpm(40);
    steps(1);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 1000);
    EXPECT_FLOAT_EQ(frontRight->brakeTorque, 1000);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, 400);  // untouched while braking

    frontLeft->setRpm(0);
    steps(1);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 0);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, -400);
    EXPECT_FLOAT_EQ(frontRight->motorTorque, -400);

    // Forward while still rolling backward brakes first.
    input->brake = false;
    input->forward = true;
    // The torque of -400 from reversing is still in place while the brake acts, just as +400 was
    // in the opposite case above.
    frontLeft->setRpm(-30);
    steps(1);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 1000);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, -400);

    // Releasing the throttle keeps the last torque and adds the deceleration brake.
    frontLeft->setRpm(10);
    steps(1);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, 400);
    input->forward = false;
    steps(1);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, 400);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 1000);
}

// Steps until the rear wheels reach 90 % of a constant steer target.
int stepsToNinetyPercent(ForkliftTest& t, float target) {
    // Counting starts at 1, so the result is the number of steps taken. After 200 steps it gives
    // -1, which fails the callers' exact comparison. Absolute values make it work for left and
    // right turns, and both rear wheels must agree at each step.
    for (int n = 1; n <= 200; ++n) {
        t.steps(1);
        EXPECT_FLOAT_EQ(t.rearLeft->steerAngle, t.rearRight->steerAngle);
        if (std::fabs(t.rearLeft->steerAngle) >= 0.9f * std::fabs(target)) return n;
    }
    return -1;
}

TEST_F(ForkliftTest, OnScreenWheelSteersWithTheFastSmoothing) {
    start();
    input->wheel = true;
    // The target is the input times 40 with the sign turned: -0.5 becomes +20.
    input->wheelInput = -0.5f;  // counter-clockwise: a left turn, positive angles
    EXPECT_EQ(stepsToNinetyPercent(*this, 20), 10);
    EXPECT_FLOAT_EQ(fc->targetSteering(), 20);
    EXPECT_GT(rearLeft->steerAngle, 0);
    EXPECT_FLOAT_EQ(frontLeft->steerAngle, 0);  // the driven axle does not steer
    const auto* hinge = fc->SteeringWheel->GetComponent<HingeJoint>();
    EXPECT_TRUE(hinge->useMotor);
    // The cab wheel is driven by its hinge motor in the turning direction: -1000 for a left turn
    // here, +1000 for the right turn in the gamepad test.
    EXPECT_FLOAT_EQ(hinge->motor.targetVelocity, -1000);
    EXPECT_FLOAT_EQ(hinge->motor.force, 40);  // the configured force stays
}

TEST_F(ForkliftTest, GamepadSteersWithTheSlowSmoothing) {
    start();
    input->joystick = true;
    e->input().gamepad.connected = true;
    e->input().gamepad.leftStick = {1, 0};  // right: negative angles
    // The slow smoothing closes about 0.03974 of the remaining gap per step. After 56 steps
    // 0.960256^56 leaves about 10.3 % of it, after 57 about 9.9 %, so step 57 is the first past 90
    // %.
    EXPECT_EQ(stepsToNinetyPercent(*this, -40), 57);
    EXPECT_LT(rearLeft->steerAngle, 0);
    EXPECT_FLOAT_EQ(fc->SteeringWheel->GetComponent<HingeJoint>()->motor.targetVelocity, 1000);

    // A centred stick, or no gamepad, leaves steering at 0 and the cab wheel's motor off.
    e->input().gamepad.connected = false;
    steps(1);
    EXPECT_FLOAT_EQ(fc->targetSteering(), 0);
    EXPECT_FALSE(fc->SteeringWheel->GetComponent<HingeJoint>()->useMotor);
}

TEST_F(ForkliftTest, SteerButtonsRampOverFiveSteps) {
    start();
    input->left = true;
    steps(1);
    // A held button grows by 0.2 per step up to 1, and the target is 40 times that value: 0.2
    // gives 8. The wheel then covers 0.039744 of that gap, about 0.32 degrees.
    EXPECT_FLOAT_EQ(fc->currentLeft(), 0.2f);
    EXPECT_FLOAT_EQ(fc->targetSteering(), 8);
    EXPECT_FLOAT_EQ(rearLeft->steerAngle, 8 * 0.039743997f);
    // Six steps would add up to 1.2, so this also checks the cap at 1.
    steps(5);
    EXPECT_FLOAT_EQ(fc->currentLeft(), 1);
    EXPECT_FLOAT_EQ(fc->targetSteering(), 40);
    // A released button drops to 0 at once instead of ramping down, so the right turn starts
    // directly at -8 with no left share mixed in.
    input->left = false;
    input->right = true;
    steps(1);
    EXPECT_FLOAT_EQ(fc->currentLeft(), 0);
    EXPECT_FLOAT_EQ(fc->targetSteering(), -8);
    input->right = false;
    steps(1);
    EXPECT_FLOAT_EQ(fc->currentRight(), 0);
    EXPECT_FLOAT_EQ(fc->targetSteering(), 0);
}

// Full lift speed is 0.01 per step below height 2.0 and 0.01 / 1.5 from there on. That makes 200 +
// 150 = 350 steps to the top, and the rest of the 400 check that the target stays at 3.0.
TEST_F(ForkliftTest, LiftStaysInRangeAndSlowsAboveTheSlowdownHeight) {
    start();
    input->up = true;
    input->upDownSlider = 0.9f;  // full speed at once
    float previous = fc->forksTargetPosition();
    bool sawSlowStep = false;
    for (int i = 0; i < 400; ++i) {
        steps(1);
        const float now = fc->forksTargetPosition();
        ASSERT_LE(now, 3.0f);
        // The step that reaches 3.0 may be cut short by the limit, so its size is not compared.
        if (now < 3.0f) {
            // The height before the step decides its speed, which is why previous is tested and
            // not now.
            const float expected = previous >= 2.0f ? 0.01f / 1.5f : 0.01f;
            ASSERT_NEAR(now - previous, expected, 1e-4f) << "at " << previous;
            sawSlowStep |= previous >= 2.0f;
        }
        previous = now;
    }
    EXPECT_TRUE(sawSlowStep);
    EXPECT_FLOAT_EQ(fc->forksTargetPosition(), 3.0f);
    EXPECT_EQ(forksJoint->targetPosition, Vector3(0, 0, -3.0f));
    // This spring's target shows the lift command: -30 after raising, 20 while lowering and 0 once
    // no button is held.
    EXPECT_FLOAT_EQ(fc->_galaJoint->spring.targetPosition, -30);
    // The inner mast rises with the forks above its point.
    EXPECT_NEAR(fc->Drabinka->transform().localPosition().z, 3.0f - 2.15f, 1e-4f);

    input->up = false;
    input->down = true;
    // The lowering speed is 1.5 - 3 x slider, so a smaller slider value lowers faster.
    input->upDownSlider = 0.1f;  // 1.5 - 0.3 = 1.2
    for (int i = 0; i < 700; ++i) {
        steps(1);
        ASSERT_GE(fc->forksTargetPosition(), 0.0f);
    }
    EXPECT_FLOAT_EQ(fc->forksTargetPosition(), 0.0f);
    // The raising speed has gone back to its idle value of 0.3, so the next button lift ramps up
    // from there again.
    EXPECT_FLOAT_EQ(fc->currentForkUpSpeed(), 0.3f);
    EXPECT_FLOAT_EQ(fc->_galaJoint->spring.targetPosition, 20);
    input->down = false;
    steps(1);
    EXPECT_FLOAT_EQ(fc->_galaJoint->spring.targetPosition, 0);
}

TEST_F(ForkliftTest, ButtonLiftRampsFromIdleSpeed) {
    start();
    input->up = true;  // no slider value
    steps(1);
    // Without a slider the speed grows by 0.02 per step from 0.3. After 41 steps that would be
    // 1.12, so the last check also covers the cap at 1. The height gained in a step is 0.01 times
    // the speed.
    EXPECT_FLOAT_EQ(fc->currentForkUpSpeed(), 0.32f);
    EXPECT_NEAR(fc->forksTargetPosition(), 0.01f * 0.32f, 1e-6f);
    steps(40);
    EXPECT_FLOAT_EQ(fc->currentForkUpSpeed(), 1.0f);
}

TEST_F(ForkliftTest, SliderSetsTheLiftSpeedLadder) {
    start();
    input->up = true;
    // The slider value is scaled by the band it falls in: 0.9 gives 1, 0.8 is divided by 1.5, 0.65
    // is halved and 0.55 is quartered to 0.1375. That last row is also the value the final check
    // expects to be kept.
    for (const auto& [slider, speed] : {std::pair{0.9f, 1.0f}, std::pair{0.8f, 0.8f / 1.5f},
                                       std::pair{0.65f, 0.325f}, std::pair{0.55f, 0.1375f}}) {
        input->upDownSlider = slider;
        steps(1);
        EXPECT_FLOAT_EQ(fc->currentForkUpSpeed(), speed) << slider;
    }
    // At or below 0.5 the speed is left as it was.
    input->upDownSlider = 0.4f;
    steps(1);
    EXPECT_FLOAT_EQ(fc->currentForkUpSpeed(), 0.1375f);
}

TEST_F(ForkliftTest, LoweringWithSliderAboveHalfCreepsUpward) {
    start();
    input->up = true;
    input->upDownSlider = 0.9f;
    // The forks are first raised to about 1.0, away from both limits, so that a small change in
    // either direction shows.
    steps(100);
    const float raised = fc->forksTargetPosition();
    input->up = false;
    input->down = true;
    input->upDownSlider = 0.52f;
    steps(1);
    // The formula 1.5 - 3 x slider changes sign at 0.5. With 0.52 it gives -0.06, and lowering by
    // 0.5 x 0.01 x -0.06 moves the target up by 0.0003 per step, or 0.003 over the ten steps.
    EXPECT_NEAR(fc->currentForkDownSpeed(), 1.5f - 1.56f, 1e-6f);
    EXPECT_LT(fc->currentForkDownSpeed(), 0);
    steps(9);
    EXPECT_NEAR(fc->forksTargetPosition(), raised + 10 * 0.5f * 0.01f * 0.06f, 1e-5f);
    EXPECT_GT(fc->forksTargetPosition(), raised);
}

TEST_F(ForkliftTest, BackTiltCorrectsTheMeasuredHeight) {
    start();
    fc->ToggleRotation();  // target = _maximumWychylka, the correction applies
    // With the world no longer moving the forks to their target, the measured height stays at 1
    // and both steps start from the same number.
    world->follow = false;  // forks held at height 1
    auto forks = e->Find("Forklift/Widelki");
    forks->transform().setLocalPosition({0, 1, 0});
    input->up = true;
    input->upDownSlider = 0.9f;
    steps(1);
    // Raising takes half of the 0.04 correction off the measured height: 1 - 0.02 + 0.01 = 0.99.
    // Lowering takes off all of it: 1 - 0.04 - 0.006 = 0.954. The second result starts from 1
    // again and not from 0.99, so the target is built on the measured height.
    EXPECT_NEAR(fc->forksTargetPosition(), 1 - 0.5f * 0.04f + 0.01f, 1e-6f);
    input->up = false;
    input->down = true;
    input->upDownSlider = 0.1f;
    steps(1);
    EXPECT_NEAR(fc->forksTargetPosition(), 1 - 0.04f - 0.5f * 0.01f * 1.2f, 1e-6f);
}

TEST_F(ForkliftTest, TiltTogglesAndRamps) {
    start();
    const float back = -0.08f, front = 0.04f;
    // The toggles are called without steps between them, so the choice depends on the target and
    // not on how far the mast has moved. Pressing the same direction twice returns the target to
    // 0; the other direction replaces it.
    fc->ToggleRotation();
    EXPECT_FLOAT_EQ(fc->targetRotation(), back);
    fc->ToggleRotation();
    EXPECT_FLOAT_EQ(fc->targetRotation(), 0);
    fc->ToggleRotationFront();
    EXPECT_FLOAT_EQ(fc->targetRotation(), front);
    fc->ToggleRotation();  // from front tilt straight to back tilt
    EXPECT_FLOAT_EQ(fc->targetRotation(), back);

    steps(1);
    // The ramp moves 0.002 per step, so reaching -0.08 takes 40 steps and going from there to 0.04
    // takes 60. The step counts below leave some spare.
    EXPECT_FLOAT_EQ(fc->currentRotation(), -0.002f);
    steps(60);
    // The comparison is exact because the ramp ends on the target itself; a leftover rounding
    // error would keep the mast, and with it the tilt sound, running.
    EXPECT_EQ(fc->currentRotation(), back);  // floored exactly, the ramp stops
    // The tilt value goes directly into the quaternion's y part with w kept at 1; it is not an
    // angle in degrees.
    EXPECT_EQ(forksJoint->targetRotation, Quaternion(0, back, 0, 1));

    fc->ToggleRotationFront();
    steps(80);
    EXPECT_EQ(fc->currentRotation(), front);
    fc->ToggleRotationFront();  // back to 0 from above
    steps(30);
    EXPECT_EQ(fc->currentRotation(), 0);
    EXPECT_EQ(forksJoint->targetRotation, Quaternion(0, 0, 0, 1));
}

TEST_F(ForkliftTest, EngineTypeSevenAndThePowerUpReturningToBase) {
    // Engine type 7 scales motor torque, brake, deceleration and speed bound by 1.7, so the speed
    // bound becomes 16 x 1.7 = 27.2.
    start(7);
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "Setting engine 7"));
    EXPECT_FLOAT_EQ(fc->maxMotorTorque, 400 * 1.7f);
    EXPECT_FLOAT_EQ(fc->brakeTorque, 1000 * 1.7f);
    EXPECT_FLOAT_EQ(fc->decelerationForce, 1000 * 1.7f);
    EXPECT_FLOAT_EQ(fc->maxSpeedMultiply(), 1.7f);
    input->forward = true;
    input->forwardSpeed = 1;
    steps(1);
    EXPECT_FLOAT_EQ(fc->maxSpeed, 16 * 1.7f);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, 400 * 1.7f);

    // The first argument is the boost and the second its duration in seconds. Forces become base x
    // (1 + 2), so 400 gives 1200, while the speed multiplier is set to 2 itself. The engine's 1.7
    // does not enter into either.
    fc->UseSpeedPowerUp(2, 1.0f);
    EXPECT_FLOAT_EQ(fc->maxMotorTorque, 1200);
    EXPECT_FLOAT_EQ(fc->brakeTorque, 3000);
    EXPECT_FLOAT_EQ(fc->decelerationForce, 3000);
    EXPECT_FLOAT_EQ(fc->maxSpeedMultiply(), 2);
    steps(10);
    EXPECT_FLOAT_EQ(fc->maxSpeed, 32);
    // Together with the ten steps before, this makes 55 x 0.02 = 1.1 s, just past the duration of
    // 1 s.
    steps(45);  // 1.1 s after the power-up
    EXPECT_FLOAT_EQ(fc->maxMotorTorque, 400);  // base, not 1.7 x base
    EXPECT_FLOAT_EQ(fc->brakeTorque, 1000);
    EXPECT_FLOAT_EQ(fc->decelerationForce, 1000);
    EXPECT_FLOAT_EQ(fc->maxSpeedMultiply(), 1);
}

TEST_F(ForkliftTest, EngineTable) {
    start();
    // The factors do not rise with the type number. Each type is applied to the base of 400, not
    // to the result of the previous one, so the order of the rows does not matter.
    for (const auto& [id, k] : {std::pair{"1", 1.2f}, std::pair{"2", 1.02f}, std::pair{"3", 1.3f},
                               std::pair{"4", 1.05f}, std::pair{"5", 1.4f}, std::pair{"6", 1.1f},
                               std::pair{"0", 1.0f}}) {
        fc->SetForkliftEngine(id);
        EXPECT_FLOAT_EQ(fc->maxMotorTorque, 400 * k) << id;
        EXPECT_FLOAT_EQ(fc->maxSpeedMultiply(), k) << id;
    }
    // An unknown type changes nothing and is still logged.
    fc->SetDifferentPhysics(4000, 10000, 5000, 100);
    fc->SetForkliftEngine("8");
    EXPECT_TRUE(e.logSink->contains(LogLevel::Info, "Setting engine 8"));
    EXPECT_FLOAT_EQ(fc->maxMotorTorque, 4000);
    EXPECT_FLOAT_EQ(fc->decelerationForce, 5000);
    EXPECT_FLOAT_EQ(fc->maxSpeedMultiply(), 100);
    EXPECT_FLOAT_EQ(fc->maxMotorTorqueBase(), 400);  // presets keep the base copies
    // Different values for each of the first four arguments show where they land: the second is
    // the brake torque and the fourth the speed multiplier.
    fc->SetDifferentEngine(1, 2, 3, 4, 99, 99);
    EXPECT_FLOAT_EQ(fc->brakeTorque, 2);
    EXPECT_FLOAT_EQ(fc->maxSpeedMultiply(), 4);
}

TEST_F(ForkliftTest, CameraOffsetFollowsTheForks) {
    start();
    input->forward = true;
    steps(1);
    EXPECT_EQ(camera->offset, Vector3(0, 1, 1));  // forks down: no lift offset
    EXPECT_FALSE(camera->snapped);
    input->forward = false;
    input->up = true;
    input->upDownSlider = 0.9f;
    steps(400);  // forks at 3.0: t = (3/3.34 - 0.5) / 0.5
    // The extra height is 1.5 times a smooth step over the upper half of 3.34. At 3.0, t is about
    // 0.796, the smooth step about 0.893 and the extra about 1.34, which puts the camera at about
    // 2.34. With the forks down t would be -1, and the extra is held at 0.
    const float t = (3.0f / 3.34f - 0.5f) / 0.5f;
    const float full = 1.5f * (3 * t * t - 2 * t * t * t);
    EXPECT_NEAR(fc->yCurrentExtra(), full, 1e-3f);
    EXPECT_NEAR(camera->offset.y, full + 1, 1e-3f);
    EXPECT_FLOAT_EQ(camera->offset.z, 1);
}

TEST_F(ForkliftTest, ForksCameraMovesToItsLoweredPlaceWhileForksAreUp) {
    start();
    Transform& cam = fc->_forksCameraTransform->transform();
    const Vector3 base = cam.localPosition();
    input->up = true;
    input->upDownSlider = 0.9f;
    // 20 steps of 0.01 bring the target to 0.2, and one more passes the height that sends the
    // camera to its lower place.
    steps(21);  // target passes 0.2 after 20 steps
    input->up = false;
    // The camera needs 20 steps for its 0.2 m, so 40 leave time to arrive and show that it does
    // not run past. The forks stay up although the button is released.
    steps(40);
    EXPECT_NEAR(cam.localPosition().y, 0.25f, 1e-5f);  // 0.2 m at 0.01 m per step
    input->down = true;
    input->upDownSlider = 0.1f;
    // Lowering at 0.006 per step brings the forks from about 0.21 under 0.2 within a few steps;
    // the camera then has time to return exactly to its base place.
    steps(60);
    EXPECT_EQ(cam.localPosition(), base);
}

TEST_F(ForkliftTest, WheelMeshesFollowTheWheelPose) {
    start();
    // A pose reported for the wheel takes priority, so the mesh must follow it even though it is
    // far from the forklift.
    rearLeft->setWorldPose({1, 2, 3}, Quaternion::euler(0, 30, 0));
    steps(1);
    GameObject* mesh = fc->axleInfos[1].leftWheelMesh;
    EXPECT_NEAR(mesh->transform().position().x, 1, 1e-5f);
    EXPECT_NEAR(mesh->transform().position().z, 3, 1e-5f);
    EXPECT_NEAR(Quaternion::angle(mesh->transform().rotation(), Quaternion::euler(0, 30, 0)), 0, 0.1f);
    // Without a report the mesh sits at the wheel, turned by its steer angle.
    rearRight->steerAngle = 20;
    input->left = false;
    steps(1);
    GameObject* right = fc->axleInfos[1].rightWheelMesh;
    Vector3 p;
    Quaternion q;
    rearRight->GetWorldPose(p, q);
    EXPECT_NEAR(Vector3::distance(right->transform().position(), rearRight->transform().position()), 0, 1e-5f);
    EXPECT_NEAR(Quaternion::angle(right->transform().rotation(), fc->transform().rotation()),
                std::fabs(rearRight->steerAngle), 0.1f);
}

TEST_F(ForkliftTest, HeadTargetFollowsSteeringWithinBoundsAndRecentres) {
    start();
    Transform& target = fc->_lookAtTarget->transform();
    input->right = true;  // negative steering moves the target to +x
    // 200 steps are enough to run into the limit of 0.3; without that limit the target would keep
    // moving while the button is held.
    steps(200);
    EXPECT_FLOAT_EQ(target.localPosition().x, 0.3f);
    input->right = false;
    steps(1);
    // With no steering the target returns by 0.01 per step.
    EXPECT_NEAR(target.localPosition().x, 0.29f, 1e-5f);
    steps(100);
    // The return stops near 0.05 instead of 0, and the tolerance allows for one step of 0.01. The
    // dead band keeps the target from jumping back and forth around the centre.
    EXPECT_NEAR(target.localPosition().x, 0.05f, 0.011f);  // back within the dead band
    // The head looks at the target (after its model's fixed turn).
    Transform& source = fc->_lookAtSource->transform();
    // A copy is turned instead of the head itself, so the expected rotation is worked out from the
    // same position without changing what is being checked.
    Transform probe = source;
    probe.LookAt(target.position());
    probe.Rotate({180, 90, 180}, Space::Self);
    EXPECT_NEAR(Quaternion::angle(source.rotation(), probe.rotation()), 0, 0.01f);
    // With the first-person view on, the head is left alone.
    fc->_headCameraTransform->SetActive(true);
    const Vector3 held = target.localPosition();
    steps(10);
    EXPECT_EQ(target.localPosition(), held);
}

// Restart resets the pose of the forklift and its fork part, but not the commanded lift, the tilt
// target or the body's velocity. No step runs between Restart and the checks, so they show the
// effect of Restart alone.
TEST_F(ForkliftTest, RestartPutsBackThePoseButKeepsForkCommands) {
    start();
    input->up = true;
    input->upDownSlider = 0.9f;
    steps(50);
    fc->ToggleRotation();
    input->up = false;
    const float lifted = fc->forksTargetPosition();
    fc->transform().setPosition({5, 0, 7});
    fc->transform().setRotation(Quaternion::euler(0, 90, 0));
    body->velocity = {1, 0, 0};
    fc->Restart();
    EXPECT_EQ(fc->transform().position(), Vector3(0, 0, 0));
    EXPECT_NEAR(Quaternion::angle(fc->transform().rotation(), Quaternion::identity()), 0, 1e-3f);
    EXPECT_EQ(fc->Widelki->transform().position(), Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(fc->forksTargetPosition(), lifted);
    EXPECT_FLOAT_EQ(fc->targetRotation(), -0.08f);
    EXPECT_EQ(body->velocity, Vector3(1, 0, 0));
}

TEST_F(ForkliftTest, DeactivatedForkliftOnlyMovesItsVisuals) {
    start();
    input->forward = true;
    steps(1);
    fc->DeactivateControl();
    EXPECT_FALSE(fc->_isControlled);
    EXPECT_TRUE(body->isKinematic);
    // 123 is a marker the controller would not write by itself: if a step still drove the wheels,
    // it would be replaced by a torque such as 400 or a brake would appear.
    frontLeft->motorTorque = 123;
    frontLeft->brakeTorque = 0;
    // The pressed button must not lift the forks either, so their target stays at 0.
    input->up = true;
    steps(5);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, 123);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 0);
    EXPECT_FLOAT_EQ(fc->forksTargetPosition(), 0);
    fc->ActivateControl();
    EXPECT_FALSE(body->isKinematic);
}

TEST_F(ForkliftTest, AiForkliftBrakesWithStraightWheelsAndReadsNoInput) {
    // Set before start() because the controller decides at its start whether to enter the input.
    fc->_isAi = true;
    start();
    EXPECT_EQ(input->controlled, nullptr);  // an AI forklift never enters
    input->forward = true;
    input->left = true;
    rearLeft->steerAngle = 10;
    steps(1);
    EXPECT_FLOAT_EQ(frontLeft->brakeTorque, 1000);
    EXPECT_FLOAT_EQ(frontLeft->motorTorque, 0);
    // With a target of 0, one step of the slow smoothing leaves 1 - 0.039744 of the angle, so 10
    // becomes about 9.6 despite the pressed left button.
    EXPECT_FLOAT_EQ(rearLeft->steerAngle, 10 * 0.960256f);
    // A zeroed pedal would count as a use of the input, so no calls are expected here.
    EXPECT_EQ(input->zeroCalls, 0);
}

TEST_F(ForkliftTest, LowQualityHidesTheSmoke) {
    // The level is set before start() so that it is in place when the smoke objects are shown or
    // hidden.
    e->device().qualityLevel = 1;
    start();
    EXPECT_FALSE(fc->_smokeFX[0]->activeSelf());
}

TEST(SetCenterOfMass, LeavesAnObjectWithoutBodyAlone) {
    trovanix::testing::TestEngine e;
    GameObject& o = e->CreateObject("NoBody");
    auto& com = o.AddComponent<SetCenterOfMass>();
    com.com = {0, 1, 0};
    // Stepping gives the component its chance to look for a body; with none on the object it must
    // leave rb null and carry on without applying its offset.
    e->Step(0.02);
    EXPECT_EQ(com.rb, nullptr);
}

}  // namespace
