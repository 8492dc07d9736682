#pragma once
// The forklift: every physics step it turns the driver's control states into wheel torques and
// steer angles, drives the forks along the mast and tilts the mast, moves the purely visual parts,
// pushes the follow camera back as the forks rise, and plays the engine, fork, tilt and reversing
// sounds. It reads its controls from a DrivingInput (the in-level UI manager) and never touches
// touches or buttons itself.

#include <string_view>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/math/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Component.h"

namespace trovanix {

class ConfigurableJoint;
class DrivingInput;
class FollowCamera;
class HingeJoint;
class Rigidbody;
class SetCenterOfMass;
class WheelCollider;

// One axle: its two wheels, the models that show them, and whether it is driven and steered.
struct AxleInfo {
    WheelCollider* leftWheel = nullptr;
    WheelCollider* rightWheel = nullptr;
    GameObject* leftWheelMesh = nullptr;
    GameObject* rightWheelMesh = nullptr;
    bool motor = false;
    bool steering = false;
    static void describeFields(FieldTable<AxleInfo>& t);
};

class Forklift_Controller : public Component {
    TROVANIX_COMPONENT(Forklift_Controller)
public:
    // ---- Configuration and tuning ----
    bool _isInMenu = false;
    bool _isControlled = false;
    bool _isAi = false;
    float maxMotorTorque = 0;
    float maxSteeringAngle = 0;  // degrees
    float brakeTorque = 0;
    float decelerationForce = 0;
    // Bound of the squared speed (and of the squared angular speed) under which the motor drives.
    float maxSpeed = 0;
    // Squared magnitude of the body's velocity, refreshed at every driven axle.
    float currentSpeed = 0;
    // Fork travel per physics step at fork speed 1, in units of the fork joint's target position.
    float speedTranslate = 0;
    float _maximumHeight = 0;
    float _slowdownHeight = 0;
    // Mast tilt limit (y component of the fork joint's target rotation); a negative value tilts
    // back to it and forward to half of it in the other direction.
    float _maximumWychylka = 0;
    float _drabinkaMoveCorrectionWhenAngled = 0;
    float drabinkaPoint = 2.15f;
    GameObject* Widelki = nullptr;
    GameObject* Drabinka = nullptr;
    GameObject* Drabinka2 = nullptr;
    GameObject* _arrow = nullptr;
    std::vector<AxleInfo> axleInfos;
    GameObject* SteeringWheel = nullptr;
    GameObject* _lookAtTarget = nullptr;
    GameObject* _lookAtSource = nullptr;
    float _lookAtMinPosX = 0;
    float _lookAtMaxPosX = 0;
    GameObject* _headCameraTransform = nullptr;
    GameObject* _headCameraRearTransform = nullptr;
    HingeJoint* _galaJoint = nullptr;
    GameObject* _driverModel = nullptr;
    std::vector<GameObject*> _smokeFX;
    GameObject* _forksCameraTransform = nullptr;
    Vector3 _forksCameraLoweredPosition{};
    GameObject* _reverseTargetTransform = nullptr;
    float _liftAtFull = 3.34f;
    float _startAtPercent = 0.5f;
    float _maxBack = 1.5f;
    float _zSmooth = 10;

    // ---- Sounds ----
    AudioSource* _engineAudioSource = nullptr;
    AudioSource* _forksAudioSource = nullptr;
    AudioSource* _forksAngleAudioSource = nullptr;
    AudioSource* _reverseAudioSource = nullptr;
    AudioClip _engineStartSound;
    AudioClip _engineStopSound;
    AudioClip _forkStartMoveSound;
    AudioClip _forkStopMoveSound;
    // Seconds of reversing before the beeper starts.
    float _reverseSoundDelayBase = 1;

    void Start() override;
    void FixedUpdate() override;

    // ---- Operations ----
    void EnterForklift();
    void ActivateControl();
    void DeactivateControl();
    void ToggleRotation();
    void ToggleRotationFront();
    void Restart();
    void SetForkliftEngine(std::string_view _ID);
    void SetDifferentPhysics(float MaxTorque, float BrakeTorque, float DecelerationForce, float MaxSpeedMultiply);
    void SetDifferentEngine(float MaxTorque, float BrakeTorque, float DecelerationForce, float MaxSpeedMultiply,
                            float LiftPower, float Weight);
    void UseSpeedPowerUp(float _multiply, float _time);
    void DisableSpeedPowerUp();
    void ApplyLocalPositionToVisuals(const AxleInfo& axle);

    // ---- Sound operations ----
    void TurnOnEngineSound();
    void TurnOffEngineSound();
    void TurnOnForksSound();
    void TurnOffForksSound();
    void TurnOnForksAngleSound();
    void TurnOffForksAngleSound();
    void TurnOnReverseSound();
    void TurnOffReverseSound();
    void PlayEngineStartSound();
    void PlayEngineOffSound();
    void PlayForkStartMoveSound();
    void PlayForkStopMoveSound();
    void PlayForkAngleStartMoveSound();
    void PlayForkAngleStopMoveSound();
    void SoundStart();
    void SetVolumeMax();
    void SetVolumeZero();
    // The sources at an effects volume: the motors at it, the reversing beeper at a third of it.
    void SetVolumeLevel(float level);
    void PauseAudioSources();
    void ResumeAudioSources();

    // ---- Run-time state, read only ----
    float maxMotorTorqueBase() const { return maxMotorTorqueBase_; }
    float brakeTorqueBase() const { return brakeTorqueBase_; }
    float decelerationForceBase() const { return decelerationForceBase_; }
    float maxSpeedBase() const { return maxSpeedBase_; }
    float maxSpeedMultiply() const { return maxSpeedMultiply_; }
    float currentLeft() const { return currentLeft_; }
    float currentRight() const { return currentRight_; }
    float targetSteering() const { return targetSteering_; }
    float currentForkUpSpeed() const { return currentForkUpSpeed_; }
    float currentForkDownSpeed() const { return currentForkDownSpeed_; }
    float forksTargetPosition() const { return forksTargetPosition_; }
    float currentRotation() const { return currentRotation_; }
    float targetRotation() const { return targetRotation_; }
    float yCurrentExtra() const { return yCurrentExtra_; }
    float reverseSoundDelayCurrent() const { return reverseSoundDelayCurrent_; }
    bool forkSoundCanBePlayed() const { return forkSoundCanBePlayed_; }
    DrivingInput* uiManager() const { return _uiManager; }
    FollowCamera* cameraScript() const { return _cameraScript; }
    Rigidbody* body() const { return _rb; }
    // Fork height measured from the bodies: the forks' local height over the vehicle's.
    float measuredForkHeight() const;

private:
    bool control(std::string_view id) const;
    void Steering(AxleInfo& axle, float steering);
    void Acceleration(AxleInfo& axle, float motor);
    void Deceleration(AxleInfo& axle);
    void ModifyCameraBasedOnForks(float dt);
    void MoveLookAtObject(float x, float y);
    void SteeringWheelRotateLeft();
    void SteeringWheelRotateRight();
    void SteeringWheelRotateLeftRight(float steering);
    void spinCabWheel(float targetVelocity);
    void setGalaTarget(float target);
    void liftForks(float dt);
    void lowerForks(float dt);
    void tiltMast(float dt);
    void updateReverseSound(bool forward, bool brake, float dt);
    void runAxles(float steering, float motor);
    void visualTail(float steering);
    void audioStartUp();
    void playOneShot(const AudioClip& clip);

    float maxMotorTorqueBase_ = 0;
    float brakeTorqueBase_ = 0;
    float decelerationForceBase_ = 0;
    float maxSpeedBase_ = 0;
    float maxSpeedMultiply_ = 1;
    float currentLeft_ = 0;
    float currentRight_ = 0;
    float targetSteering_ = 0;
    float currentForkUpSpeed_ = 0;
    float currentForkDownSpeed_ = 0;
    float forksTargetPosition_ = 0;
    float currentRotation_ = 0;
    float targetRotation_ = 0;
    float yCurrentExtra_ = 0;
    Vector3 startPos_{};
    Vector3 widelkiStartPos_{};
    Quaternion startRot_{};
    Quaternion widelkiStartRot_{};
    Vector3 lookAtStartPos_{};
    Vector3 forksCameraBasePosition_{};
    float reverseSoundDelayCurrent_ = 1;
    bool forkSoundCanBePlayed_ = true;

    DrivingInput* _uiManager = nullptr;
    SetCenterOfMass* _scmass = nullptr;
    FollowCamera* _cameraScript = nullptr;
    Rigidbody* _rb = nullptr;
    ConfigurableJoint* forksJoint_ = nullptr;
    HingeJoint* cabWheelHinge_ = nullptr;
};

}  // namespace trovanix
