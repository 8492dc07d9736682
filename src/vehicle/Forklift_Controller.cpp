/*
 * Drives one forklift from Start and FixedUpdate. Start looks up the joints and helpers, saves the
 * starting poses and copies the configured torques and speed bound as bases, which the engine
 * presets and the power-up then scale. Each physics step takes one of three paths: an AI vehicle
 * only runs its axles with zero input, a vehicle without control only updates its visuals, and a
 * controlled one turns input into throttle, steering, fork and tilt targets before the axles and
 * visuals run. forksTargetPosition_ links the fork code to both cameras, and maxSpeed must be set
 * before runAxles compares against it.
 */
#include "vehicle/Forklift_Controller.h"

#include <algorithm>
#include <string>

#include "camera/FollowCamera.h"
#include "platform/physics/Joints.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "profile/PlayerDataManager.h"
#include "vehicle/DrivingInput.h"
#include "vehicle/SetCenterOfMass.h"

namespace trovanix {

namespace {
// Steer-angle smoothing per physics step: the on-screen wheel reaches 90 % of its target in about
// 10 steps, buttons and the gamepad in about 57.
constexpr float kWheelSteerNew = 0.216f;
// Each keep and new pair adds up to 1, so the smoothed angle settles on the target itself;
// changing one constant means changing its partner.
constexpr float kWheelSteerKeep = 0.784f;
constexpr float kButtonSteerNew = 0.039743997f;
constexpr float kButtonSteerKeep = 0.960256f;

constexpr float kCabWheelSpin = 1000.0f;
// Starting fork speeds. With the slider at 0 they grow by one per second of holding, so lifting
// goes from 0.3 to its cap of 1 in 0.7 seconds and lowering from 0.25 to 1.5 in 1.25 seconds.
constexpr float kForkUpSpeedIdle = 0.3f;
constexpr float kForkDownSpeedIdle = 0.25f;
constexpr float kSlowLiftDivisor = 1.5f;
constexpr float kMaxForkDownSpeed = 1.5f;
constexpr float kGalaLift = -30.0f;
constexpr float kGalaLower = 20.0f;
constexpr float kForksCameraSpeed = 0.5f;
constexpr float kForksCameraUpAt = 0.2f;
constexpr float kPowerUpTorqueFactor = 3.0f;

// Engine types of the garage and their torque and speed factors.
float engineFactor(std::string_view id, bool& known) {
    static constexpr struct {
        std::string_view id;
        float k;
    } kEngines[] = {{"0", 1.0f}, {"1", 1.2f}, {"2", 1.02f}, {"3", 1.3f},
                    {"4", 1.05f}, {"5", 1.4f}, {"6", 1.1f}, {"7", 1.7f}};
    for (const auto& e : kEngines)
        if (e.id == id) {
            known = true;
            return e.k;
        }
    // The 1.0 returned here is only a filler; callers must test known, because "0" gives the same
    // factor as a valid engine.
    known = false;
    return 1.0f;
}

// The forklift type the player has equipped in the garage.
int equippedForkliftType(Engine& engine) {
    PlayerDataManager* profile = PlayerDataManager::Instance(engine);
    return profile ? profile->GetCurrentForkliftType() : 0;
}
}  // namespace

void AxleInfo::describeFields(FieldTable<AxleInfo>& t) {
    t.add("leftWheel", &AxleInfo::leftWheel);
    t.add("rightWheel", &AxleInfo::rightWheel);
    t.add("leftWheelMesh", &AxleInfo::leftWheelMesh);
    t.add("rightWheelMesh", &AxleInfo::rightWheelMesh);
    t.add("motor", &AxleInfo::motor);
    t.add("steering", &AxleInfo::steering);
}

// ---- Start ------------------------------------------------------------------------------------

void Forklift_Controller::Start() {
    Engine& e = engine();
    if (!_cameraScript) _cameraScript = e.FindObjectOfType<FollowCamera>();
    if (_forksCameraTransform) forksCameraBasePosition_ = _forksCameraTransform->transform().localPosition();

    _uiManager = FindDrivingInput(e);
    _scmass = gameObject().GetComponent<SetCenterOfMass>();
    _rb = gameObject().GetComponent<Rigidbody>();
    forksJoint_ = Widelki ? Widelki->GetComponent<ConfigurableJoint>() : nullptr;
    cabWheelHinge_ = SteeringWheel ? SteeringWheel->GetComponent<HingeJoint>() : nullptr;

    // World poses as placed in the scene; Restart puts the vehicle and the forks back here.
    startPos_ = transform().position();
    startRot_ = transform().rotation();
    if (Widelki) {
        widelkiStartPos_ = Widelki->transform().position();
        widelkiStartRot_ = Widelki->transform().rotation();
    }
    if (_lookAtTarget) lookAtStartPos_ = _lookAtTarget->transform().localPosition();

    // Needs the _uiManager found above. Menu and AI forklifts are not handed to the driver's
    // controls.
    if (!_isInMenu && !_isAi) EnterForklift();

    // Must come before SetForkliftEngine below, which overwrites the torques with base times
    // factor; copying afterwards would store values that are already scaled.
    maxMotorTorqueBase_ = maxMotorTorque;
    brakeTorqueBase_ = brakeTorque;
    decelerationForceBase_ = decelerationForce;
    maxSpeedBase_ = maxSpeed;
    reverseSoundDelayCurrent_ = _reverseSoundDelayBase;

    audioStartUp();

    // At the two lowest quality levels, 0 and 1, the smoke objects are switched off.
    if (e.device().qualityLevel <= 1)
        for (GameObject* smoke : _smokeFX)
            if (smoke) smoke->SetActive(false);

    // The type number becomes the engine id, so type 5 selects "5" with factor 1.4. Without a
    // profile the type is 0, which keeps the configured values.
    SetForkliftEngine(std::to_string(equippedForkliftType(e)));
}

// ---- Control ----------------------------------------------------------------------------------

void Forklift_Controller::EnterForklift() {
    if (_uiManager) _uiManager->EnterForklift(*this);
}

// The body has to leave kinematic mode, otherwise wheel torques and joint forces could not move
// it.
void Forklift_Controller::ActivateControl() {
    _isControlled = true;
    if (_rb) _rb->isKinematic = false;
}

// Making the body kinematic holds it against forces while nobody drives; FixedUpdate then skips
// input, forks and axles.
void Forklift_Controller::DeactivateControl() {
    PlayEngineOffSound();
    TurnOffReverseSound();
    TurnOffForksAngleSound();
    TurnOffForksSound();
    _isControlled = false;
    if (_rb) _rb->isKinematic = true;
}

// Only sets the goal; tiltMast eases toward it step by step. Comparing floats exactly works
// because the goal is assigned from this same expression. Calling it during a front tilt goes
// straight to the full tilt, without stopping at 0.
void Forklift_Controller::ToggleRotation() {
    targetRotation_ = targetRotation_ == _maximumWychylka ? 0.0f : _maximumWychylka;
}

// The front tilt is half the limit with the opposite sign: a _maximumWychylka of -0.1 gives 0.05.
void Forklift_Controller::ToggleRotationFront() {
    const float front = -0.5f * _maximumWychylka;
    targetRotation_ = targetRotation_ == front ? 0.0f : front;
}

void Forklift_Controller::Restart() {
    TurnOffEngineSound();
    TurnOffForksSound();
    reverseSoundDelayCurrent_ = _reverseSoundDelayBase;
    Invoke("SoundStart", 0.1, [this] { SoundStart(); });
    // The vehicle is placed first and the forks second, both in world space, so the forks end at
    // their saved pose even if moving the vehicle carries them along.
    transform().setPosition(startPos_);
    transform().setRotation(startRot_);
    if (Widelki) {
        Widelki->transform().setPosition(widelkiStartPos_);
        Widelki->transform().setRotation(widelkiStartRot_);
    }
}

// ---- Engines, presets and the power-up ----------------------------------------------------------

void Forklift_Controller::SetForkliftEngine(std::string_view _ID) {
    // Multiplies the saved bases rather than the current values, so repeated calls do not
    // compound. An unknown id returns before anything changes. As the speed bound applies to
    // squared speed, factor 1.4 raises the reachable speed by about 1.18 times.
    engine().log().info("Setting engine " + std::string(_ID));
    bool known = false;
    const float k = engineFactor(_ID, known);
    if (!known) return;
    maxMotorTorque = maxMotorTorqueBase_ * k;
    brakeTorque = brakeTorqueBase_ * k;
    decelerationForce = decelerationForceBase_ * k;
    maxSpeedMultiply_ = k;
}

// The first three arguments are absolute values and the last is a factor on maxSpeedBase_. The
// bases stay untouched, so a later SetForkliftEngine with a known id replaces these settings.
void Forklift_Controller::SetDifferentPhysics(float MaxTorque, float BrakeTorque, float DecelerationForce,
                                              float MaxSpeedMultiply) {
    maxMotorTorque = MaxTorque;
    brakeTorque = BrakeTorque;
    decelerationForce = DecelerationForce;
    maxSpeedMultiply_ = MaxSpeedMultiply;
}

void Forklift_Controller::SetDifferentEngine(float MaxTorque, float BrakeTorque, float DecelerationForce,
                                             float MaxSpeedMultiply, float /*LiftPower*/, float /*Weight*/) {
    SetDifferentPhysics(MaxTorque, BrakeTorque, DecelerationForce, MaxSpeedMultiply);
}

// _multiply affects only the speed bound; torque and braking values go to three times their bases
// whatever it is. The bound is on squared speed, so a _multiply of 4 doubles the reachable speed.
void Forklift_Controller::UseSpeedPowerUp(float _multiply, float _time) {
    maxSpeedMultiply_ = _multiply;
    maxMotorTorque = maxMotorTorqueBase_ * kPowerUpTorqueFactor;
    brakeTorque = brakeTorqueBase_ * kPowerUpTorqueFactor;
    decelerationForce = decelerationForceBase_ * kPowerUpTorqueFactor;
    Invoke("DisableSpeedPowerUp", _time, [this] { DisableSpeedPowerUp(); });
}

void Forklift_Controller::DisableSpeedPowerUp() {
    maxSpeedMultiply_ = 1;
    maxMotorTorque = maxMotorTorqueBase_;
    brakeTorque = brakeTorqueBase_;
    decelerationForce = decelerationForceBase_;
}

// ---- The physics step -------------------------------------------------------------------------

bool Forklift_Controller::control(std::string_view id) const { return _uiManager && _uiManager->GetControls(id); }

// Subtracts two local positions, which gives a height only if both objects are placed in the same
// parent space. Without forks it returns 0.
float Forklift_Controller::measuredForkHeight() const {
    if (!Widelki) return 0;
    return Widelki->transform().localPosition().y - transform().localPosition().y;
}

void Forklift_Controller::FixedUpdate() {
    const float dt = engine().time().fixedDeltaTime();
    float steering = 0;
    float motor = 0;

    // Tested before _isControlled, so the AI flag wins. Zero steering and motor values straighten
    // the steered wheels and brake the driven ones.
    if (_isAi) {
        runAxles(steering, motor);
        visualTail(steering);
        return;
    }
    if (!_isControlled) {
        visualTail(steering);
        return;
    }

    // Forks camera: out of the way while the forks are up.
    if (_forksCameraTransform) {
        Transform& cam = _forksCameraTransform->transform();
        // The raised state is judged by the commanded height, not the measured one, so the camera
        // starts moving as soon as the target passes 0.2.
        const Vector3 goal = forksTargetPosition_ > kForksCameraUpAt ? _forksCameraLoweredPosition : forksCameraBasePosition_;
        cam.setLocalPosition(Vector3::moveTowards(cam.localPosition(), goal, dt * kForksCameraSpeed));
    }

    // Rebuilt from the base on every controlled step, so the pedal factor below never accumulates
    // and a value written to maxSpeed from outside does not last.
    maxSpeed = maxSpeedBase_ * maxSpeedMultiply_;
    // Switched off first and on again by the steering branches, so the cab wheel turns only in
    // steps with steering input.
    if (cabWheelHinge_) cabWheelHinge_->useMotor = false;

    // Throttle: the pedal travel scales the speed bound.
    const bool forward = control("forward");
    const bool brake = control("brake");
    // control() is true only when a UI manager exists, so _uiManager can be used inside without
    // another check. Forward wins if both are held.
    if (forward || brake) {
        float v;
        if (forward) {
            v = _uiManager->GetForwardButtonSpeed();
            motor = maxMotorTorque;
        } else {
            v = _uiManager->GetReverseButtonSpeed();
            motor = -maxMotorTorque;
        }
        // Travel from 0.1 to 0.8 maps to 0.125 to 1, and anything less counts as 0.1. The bound is
        // on squared speed, so a travel of 0.2 gives factor 0.25 and half the full speed.
        const float f = v < 0.1f ? 0.125f : std::min(v, 0.8f) * 1.25f;
        maxSpeed = maxSpeedBase_ * maxSpeedMultiply_ * f;
        ModifyCameraBasedOnForks(dt);
    } else if (_uiManager) {
        _uiManager->ZeroButtonSliders();
    }
    updateReverseSound(forward, brake, dt);
    // Uses currentSpeed from the previous step, since runAxles comes later. It is a squared speed:
    // pitch is 1 at rest and reaches the 2.5 cap at 5.25.
    if (_engineAudioSource) _engineAudioSource->pitch = std::min(currentSpeed / 3.5f + 1.0f, 2.5f);

    // Steering input; left gives positive angles.
    if (_uiManager && _uiManager->usingJoystickControls()) {
        const float x = engine().input().gamepadLeftStickX();
        if (x != 0) {
            currentLeft_ = currentRight_ = 0;
            // Input to the right is positive but right angles are negative, hence the sign: 0.5
            // with a 40 degree maximum gives -20.
            steering = -(x * maxSteeringAngle);
            SteeringWheelRotateLeftRight(steering);
        }
    } else if (_uiManager && _uiManager->steeringWheelControl()) {
        const float i = _uiManager->steeringWheelInput();
        if (i != 0) {
            currentLeft_ = currentRight_ = 0;
            steering = -(i * maxSteeringAngle);
            SteeringWheelRotateLeftRight(steering);
        }
    } else if (control("left")) {
        currentRight_ = 0;
        // Held buttons ramp to full steering in 0.1 seconds; the opposite ramp is cleared so that
        // a change of side starts from zero.
        currentLeft_ = std::min(currentLeft_ + dt * 10.0f, 1.0f);
        steering = maxSteeringAngle * currentLeft_;
        SteeringWheelRotateLeft();
    } else if (control("right")) {
        currentLeft_ = 0;
        currentRight_ = std::min(currentRight_ + dt * 10.0f, 1.0f);
        steering = -(currentRight_ * maxSteeringAngle);
        SteeringWheelRotateRight();
    } else {
        currentLeft_ = currentRight_ = 0;
        steering = 0;
    }

    // Forks.
    const bool up = control("up");
    const bool down = control("down");
    if (!up) currentForkUpSpeed_ = kForkUpSpeedIdle;
    if (!down) currentForkDownSpeed_ = kForkDownSpeedIdle;
    // With both held, lowerForks runs last and recomputes the target from the same measured
    // height, so the forks go down.
    if (up) liftForks(dt);
    if (down) lowerForks(dt);
    if (!up && !down) {
        setGalaTarget(0);
        // Releasing both buttons rearms the end-stop sound, which liftForks and lowerForks play
        // once on reaching their limit.
        forkSoundCanBePlayed_ = true;
        if (_forksAudioSource && _forksAudioSource->enabled() && _forksAudioSource->isPlaying())
            PlayForkStopMoveSound();
    }

    tiltMast(dt);

    // The inner mast section rises with the forks above its point.
    const float height = measuredForkHeight();
    // With drabinkaPoint at 2.15, a fork height of 2.65 puts this section at local z 0.5.
    if (Drabinka && height > drabinkaPoint) {
        Transform& t = Drabinka->transform();
        const Vector3 p = t.localPosition();
        t.setLocalPosition({p.x, p.y, height - drabinkaPoint});
    }

    // Runs after the throttle and steering code because it needs this step's maxSpeed, motor and
    // steering.
    runAxles(steering, motor);
    visualTail(steering);
}

// Raises the target by one step above the measured height, not above the old target, so the target
// cannot run far ahead when the forks are blocked. The caller must have a UI manager, which
// control("up") ensures.
void Forklift_Controller::liftForks(float dt) {
    const float s = _uiManager->GetUpDownSlider();
    // A slider at 0 means a plain button, which ramps up with time. Higher bands set the speed
    // directly: 0.9 gives 1, 0.8 about 0.53, 0.65 gives 0.325 and 0.55 about 0.14. Values up to
    // 0.5 keep the current speed.
    if (s == 0) currentForkUpSpeed_ += dt;
    else if (s > 0.85f) currentForkUpSpeed_ = 1;
    else if (s > 0.7f) currentForkUpSpeed_ = s / 1.5f;
    else if (s > 0.6f) currentForkUpSpeed_ = s * 0.5f;
    else if (s > 0.5f) currentForkUpSpeed_ = s * 0.25f;
    currentForkUpSpeed_ = std::min(currentForkUpSpeed_, 1.0f);

    float h = measuredForkHeight();
    if (targetRotation_ == _maximumWychylka) h -= 0.5f * _drabinkaMoveCorrectionWhenAngled;
    float step = speedTranslate * currentForkUpSpeed_;
    // Compares the previous target, so the slower rate begins one step after _slowdownHeight is
    // reached.
    if (forksTargetPosition_ >= _slowdownHeight) step /= kSlowLiftDivisor;
    // The inner max keeps the upper bound at or above the lower one, as std::clamp requires, even
    // for a negative _maximumHeight.
    forksTargetPosition_ = std::clamp(h + step, 0.0f, std::max(_maximumHeight, 0.0f));
    // The joint counts height along negative z: a target of 1.2 is written as -1.2.
    if (forksJoint_) forksJoint_->targetPosition = {0, 0, -forksTargetPosition_};

    currentForkDownSpeed_ = kForkDownSpeedIdle;
    ModifyCameraBasedOnForks(dt);
    setGalaTarget(kGalaLift);

    const bool sourceOn = _forksAudioSource && _forksAudioSource->enabled();
    if (!sourceOn && forksTargetPosition_ < _maximumHeight) {
        forkSoundCanBePlayed_ = true;
        // Starts the sound only while the source is off, so an enabled source is not restarted
        // each step. At the top, the clamp returns _maximumHeight itself, which makes the exact
        // comparison below work, and the flag limits the stop sound to one play.
        PlayForkStartMoveSound();
    } else if (forksTargetPosition_ == _maximumHeight && forkSoundCanBePlayed_) {
        PlayForkStopMoveSound();
        forkSoundCanBePlayed_ = false;
    }
}

void Forklift_Controller::lowerForks(float dt) {
    const float s = _uiManager->GetUpDownSlider();
    currentForkDownSpeed_ += dt;
    // Here a smaller slider value is faster: 0.1 gives 1.2 and 0.25 gives 0.75. At 0 the timed
    // ramp above applies instead.
    if (s != 0) currentForkDownSpeed_ = 1.5f - 3.0f * s;
    currentForkDownSpeed_ = std::min(currentForkDownSpeed_, kMaxForkDownSpeed);

    float h = measuredForkHeight();
    if (targetRotation_ == _maximumWychylka) h -= _drabinkaMoveCorrectionWhenAngled;
    // Halving the step makes lowering slower than lifting at equal fork speed; at the 1.5 cap it
    // is 0.75 of speedTranslate per step.
    forksTargetPosition_ = std::min(std::max(h - 0.5f * speedTranslate * currentForkDownSpeed_, 0.0f), _maximumHeight);
    if (forksJoint_) forksJoint_->targetPosition = {0, 0, -forksTargetPosition_};

    currentForkUpSpeed_ = kForkUpSpeedIdle;
    ModifyCameraBasedOnForks(dt);
    setGalaTarget(kGalaLower);

    const bool sourceOn = _forksAudioSource && _forksAudioSource->enabled();
    if (!sourceOn && forksTargetPosition_ != 0) {
        PlayForkStartMoveSound();
        forkSoundCanBePlayed_ = true;
    } else if (forksTargetPosition_ == 0 && forkSoundCanBePlayed_) {
        forkSoundCanBePlayed_ = false;
        PlayForkStopMoveSound();
    }
}

// Moves currentRotation_ toward targetRotation_ by 0.1 per second, so a tilt from 0 to -0.1 takes
// one second. Each branch clamps to the exact target, which lets the equality test end the
// movement and stop the sound.
void Forklift_Controller::tiltMast(float dt) {
    if (targetRotation_ == currentRotation_) {
        if (_forksAngleAudioSource && _forksAngleAudioSource->enabled() && _forksAngleAudioSource->isPlaying())
            PlayForkAngleStopMoveSound();
    } else {
        if (!_forksAngleAudioSource || !_forksAngleAudioSource->enabled()) PlayForkAngleStartMoveSound();
        const float rate = dt / 10.0f;
        if (targetRotation_ == 0) {
            if (currentRotation_ < 0) {
                currentRotation_ += rate;
                if (currentRotation_ >= 0) currentRotation_ = 0;
            } else {
                currentRotation_ -= rate;
                if (currentRotation_ <= 0) currentRotation_ = 0;
            }
        } else if (targetRotation_ > 0) {
            currentRotation_ += rate;
            // Same expression as in ToggleRotationFront, so the clamp meets the target exactly.
            // This relies on _maximumWychylka being negative.
            const float cap = -0.5f * _maximumWychylka;
            if (currentRotation_ > cap) currentRotation_ = cap;
        } else {
            currentRotation_ -= rate;
            if (currentRotation_ < _maximumWychylka) currentRotation_ = _maximumWychylka;
        }
    }
    // Kept as written: the joint's drive normalises it.
    if (forksJoint_) forksJoint_->targetRotation = Quaternion(0, currentRotation_, 0, 1);
}

void Forklift_Controller::runAxles(float steering, float motor) {
    for (AxleInfo& axle : axleInfos) {
        if (axle.steering) Steering(axle, steering);
        if (axle.motor) {
            // Linear and angular speed, both squared, must stay under the same bound. At or over
            // it the axle brakes instead of driving, so the vehicle hovers around its limit.
            const float w = _rb ? _rb->angularVelocity.sqrMagnitude() : 0.0f;
            currentSpeed = _rb ? _rb->velocity.sqrMagnitude() : 0.0f;
            if (currentSpeed < maxSpeed && w < maxSpeed) Acceleration(axle, motor);
            else Deceleration(axle);
        }
        ApplyLocalPositionToVisuals(axle);
    }
}

// Each step blends the old angle with the target. In wheel mode, from 0 toward 30 degrees, the
// first step gives 6.48 and the second about 11.56. Steps without input pass 0, so the wheels
// straighten at the same rate.
void Forklift_Controller::Steering(AxleInfo& axle, float steering) {
    targetSteering_ = steering;
    const bool wheel = _uiManager && _uiManager->steeringWheelControl();
    const float a = wheel ? kWheelSteerNew : kButtonSteerNew;
    const float b = wheel ? kWheelSteerKeep : kButtonSteerKeep;
    if (axle.leftWheel) axle.leftWheel->steerAngle = axle.leftWheel->steerAngle * b + targetSteering_ * a;
    if (axle.rightWheel) axle.rightWheel->steerAngle = axle.rightWheel->steerAngle * b + targetSteering_ * a;
}

void Forklift_Controller::Acceleration(AxleInfo& axle, float motor) {
    if (motor == 0) {
        Deceleration(axle);
        return;
    }
    // The left wheel alone decides the rolling direction for the whole axle.
    const float leftRpm = axle.leftWheel ? axle.leftWheel->rpm() : 0.0f;
    auto drive = [&] {
        for (WheelCollider* w : {axle.leftWheel, axle.rightWheel})
            if (w) {
                // Deceleration leaves its brake torque on the wheel, so it has to be cleared or
                // the motor would push against it.
                w->brakeTorque = 0;
                w->motorTorque = motor;
            }
    };
    // "brake" brakes a forklift still rolling forward and drives it backward once it stands.
    if (control("forward")) {
        if (leftRpm >= 0) drive();
        else Deceleration(axle);
    }
    // A separate test, not an else: with both pedals held while rolling forward, the brake set
    // here overrides the drive above.
    if (control("brake")) {
        if (leftRpm <= 0) drive();
        else Deceleration(axle);
    }
}

// Serves coasting, a pedal against the rolling direction and excess speed alike, with
// decelerationForce as the brake torque.
void Forklift_Controller::Deceleration(AxleInfo& axle) {
    if (axle.leftWheel) axle.leftWheel->brakeTorque = decelerationForce;
    if (axle.rightWheel) axle.rightWheel->brakeTorque = decelerationForce;
}

void Forklift_Controller::ApplyLocalPositionToVisuals(const AxleInfo& axle) {
    auto follow = [](const WheelCollider* wheel, GameObject* mesh) {
        if (!wheel || !mesh) return;
        Vector3 position;
        Quaternion rotation;
        // The collider's world pose includes suspension travel, steering and spin, so the model
        // shows all three.
        wheel->GetWorldPose(position, rotation);
        mesh->transform().setPositionAndRotation(position, rotation);
    };
    follow(axle.leftWheel, axle.leftWheelMesh);
    follow(axle.rightWheel, axle.rightWheelMesh);
}

void Forklift_Controller::visualTail(float steering) {
    if (Drabinka2 && Widelki) Drabinka2->transform().setRotation(Widelki->transform().rotation());
    const bool headCameraOn = _headCameraTransform && _headCameraTransform->activeInHierarchy();
    if (_lookAtTarget && !headCameraOn) {
        // Turns the angle into sideways travel per step: 30 degrees moves the target by -0.03.
        MoveLookAtObject(steering / -1000.0f, 0);
        if (_lookAtSource) {
            Transform& source = _lookAtSource->transform();
            source.LookAt(_lookAtTarget->transform().position(), Vector3::up());
            // Turned about itself by (180, 90, 180) degrees, worked out once.
            static const Quaternion kFaceTarget = Quaternion::euler({180, 90, 180});
            // LookAt has just overwritten the rotation, so this turn starts afresh each step and
            // does not build up.
            source.setLocalRotation(source.localRotation() * kFaceTarget);
        }
    }
}

// ---- Camera, head target and cab wheel ------------------------------------------------------------

void Forklift_Controller::ModifyCameraBasedOnForks(float dt) {
    // Smoothly moves the camera offset as the forks rise. With a _liftAtFull of 3.34, a start at
    // 0.5 and a _maxBack of 1.5, height 2.505 is 0.75 of the lift, halfway through the active
    // range, so the goal is 0.75. _startAtPercent must stay below 1, or the division breaks.
    const float p = std::max(forksTargetPosition_, 0.0f);
    float t = _liftAtFull > 0.0001f ? p / _liftAtFull : 0.0f;
    t = std::clamp((t - _startAtPercent) / (1.0f - _startAtPercent), 0.0f, 1.0f);
    const float s = 3.0f * t * t - 2.0f * t * t * t;
    // Capped at 1 so that a long step lands on the goal instead of overshooting. Easing advances
    // per call, and throttle and forks can both call this in one step.
    const float k = std::clamp(dt * _zSmooth, 0.0f, 1.0f);
    yCurrentExtra_ += k * (_maxBack * s - yCurrentExtra_);
    if (_cameraScript) _cameraScript->SetFollowOffset({0, yCurrentExtra_ + 1.0f, 1.0f}, false);
}

void Forklift_Controller::MoveLookAtObject(float x, float y) {
    Transform& target = _lookAtTarget->transform();
    // Without steering the target creeps back by 0.01 per step. The 0.05 dead band is wider than
    // that step, which prevents jitter around the centre.
    if (x == 0) {
        const float lx = target.localPosition().x;
        if (lx > lookAtStartPos_.x + 0.05f) target.Translate({-0.01f, 0, y}, Space::Self);
        else if (lx < lookAtStartPos_.x - 0.05f) target.Translate({0.01f, 0, y}, Space::Self);
    }
    target.Translate({x, 0, 0}, Space::Self);
    Vector3 p = target.localPosition();
    if (p.x > _lookAtMaxPosX) p.x = _lookAtMaxPosX;
    if (p.x < _lookAtMinPosX) p.x = _lookAtMinPosX;
    target.setLocalPosition(p);
}

// The cab wheel spins with the steering; its motor's force and free spin stay as configured.
void Forklift_Controller::spinCabWheel(float targetVelocity) {
    if (!cabWheelHinge_) return;
    cabWheelHinge_->useMotor = true;
    cabWheelHinge_->motor.targetVelocity = targetVelocity;
}

void Forklift_Controller::SteeringWheelRotateLeft() { spinCabWheel(-kCabWheelSpin); }
void Forklift_Controller::SteeringWheelRotateRight() { spinCabWheel(kCabWheelSpin); }
// Positive steering is left and spins the wheel negatively. Only the sign matters, not the amount;
// callers skip zero input.
void Forklift_Controller::SteeringWheelRotateLeftRight(float steering) {
    spinCabWheel(steering > 0 ? -kCabWheelSpin : kCabWheelSpin);
}

void Forklift_Controller::setGalaTarget(float target) {
    if (_galaJoint) _galaJoint->spring.targetPosition = target;
}

// ---- Scene file ---------------------------------------------------------------------------------

TROVANIX_REGISTER_COMPONENT(Forklift_Controller) {
    fields.add("_isInMenu", &Forklift_Controller::_isInMenu);
    fields.add("_isControlled", &Forklift_Controller::_isControlled);
    fields.add("_isAi", &Forklift_Controller::_isAi);
    // The torques, decelerationForce and maxSpeed are entered for engine factor 1, as Start takes
    // them as bases.
    fields.add("maxMotorTorque", &Forklift_Controller::maxMotorTorque);
    fields.add("maxSteeringAngle", &Forklift_Controller::maxSteeringAngle);
    fields.add("brakeTorque", &Forklift_Controller::brakeTorque);
    fields.add("decelerationForce", &Forklift_Controller::decelerationForce);
    fields.add("maxSpeed", &Forklift_Controller::maxSpeed);
    fields.add("speedTranslate", &Forklift_Controller::speedTranslate);
    fields.add("_maximumHeight", &Forklift_Controller::_maximumHeight);
    fields.add("_slowdownHeight", &Forklift_Controller::_slowdownHeight);
    fields.add("_maximumWychylka", &Forklift_Controller::_maximumWychylka);
    fields.add("_drabinkaMoveCorrectionWhenAngled", &Forklift_Controller::_drabinkaMoveCorrectionWhenAngled);
    fields.add("drabinkaPoint", &Forklift_Controller::drabinkaPoint);
    fields.add("Widelki", &Forklift_Controller::Widelki);
    fields.add("Drabinka", &Forklift_Controller::Drabinka);
    fields.add("Drabinka2", &Forklift_Controller::Drabinka2);
    fields.add("_arrow", &Forklift_Controller::_arrow);
    fields.add("axleInfos", &Forklift_Controller::axleInfos);
    fields.add("SteeringWheel", &Forklift_Controller::SteeringWheel);
    fields.add("_lookAtTarget", &Forklift_Controller::_lookAtTarget);
    fields.add("_lookAtSource", &Forklift_Controller::_lookAtSource);
    fields.add("_lookAtMinPosX", &Forklift_Controller::_lookAtMinPosX);
    fields.add("_lookAtMaxPosX", &Forklift_Controller::_lookAtMaxPosX);
    fields.add("_headCameraTransform", &Forklift_Controller::_headCameraTransform);
    fields.add("_headCameraRearTransform", &Forklift_Controller::_headCameraRearTransform);
    fields.add("_galaJoint", &Forklift_Controller::_galaJoint);
    fields.add("_driverModel", &Forklift_Controller::_driverModel);
    fields.add("_smokeFX", &Forklift_Controller::_smokeFX);
    fields.add("_forksCameraTransform", &Forklift_Controller::_forksCameraTransform);
    // Used while the forks are raised: the camera goes down when they go up.
    fields.add("_forksCameraLoweredPosition", &Forklift_Controller::_forksCameraLoweredPosition);
    fields.add("_reverseTargetTransform", &Forklift_Controller::_reverseTargetTransform);
    fields.add("_liftAtFull", &Forklift_Controller::_liftAtFull);
    // A fraction of _liftAtFull, not a percentage: 0.5 starts the camera movement at half the
    // lift.
    fields.add("_startAtPercent", &Forklift_Controller::_startAtPercent);
    fields.add("_maxBack", &Forklift_Controller::_maxBack);
    fields.add("_zSmooth", &Forklift_Controller::_zSmooth);
    fields.add("_engineAudioSource", &Forklift_Controller::_engineAudioSource);
    fields.add("_forksAudioSource", &Forklift_Controller::_forksAudioSource);
    fields.add("_forksAngleAudioSource", &Forklift_Controller::_forksAngleAudioSource);
    fields.add("_reverseAudioSource", &Forklift_Controller::_reverseAudioSource);
    fields.add("_engineStartSound", &Forklift_Controller::_engineStartSound);
    fields.add("_engineStopSound", &Forklift_Controller::_engineStopSound);
    fields.add("_forkStartMoveSound", &Forklift_Controller::_forkStartMoveSound);
    fields.add("_forkStopMoveSound", &Forklift_Controller::_forkStopMoveSound);
    fields.add("_reverseSoundDelayBase", &Forklift_Controller::_reverseSoundDelayBase);
}

}  // namespace trovanix
