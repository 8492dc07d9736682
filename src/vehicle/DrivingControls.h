#pragma once
// The driving controls: a part of the in-level controller. It holds the named control states the
// forklift polls every physics step (DrivingInput), the handlers the on-screen widgets call, the
// pedals and the fork slider, the four control schemes, the control groups the level flow reveals
// and hides, gamepad polling and the gamepad-detected popup. It knows its owner component (for the
// engine and its timed calls) and asks the level flow for the rest through DrivingControlsHost.

#include <memory>
#include <string_view>
#include <vector>

#include "core/ComponentParts.h"
#include "core/LevelIds.h"
#include "platform/input/InputActions.h"
#include "vehicle/DrivingInput.h"

namespace trovanix {

class Component;
class Engine;
class Forklift_Controller;
class GameObject;
class Outline;
class PlayerDataManager;
class Slider;
class SteeringWheel;
class FollowCamera;

// What the controls ask of the level flow that owns them.
class DrivingControlsHost {
public:
    virtual bool isTutorialScene() const = 0;
    virtual LevelKind currentLevelKind() const = 0;
    // The level's objective banner, as the controls appear after the start popup.
    virtual void ShowLevelObjective() = 0;
    // Hides the start panel (called by a timed call named "DisableStartPanel").
    virtual void DisableStartPanel() = 0;
    // Closes the start popup (a scheme chosen on it).
    virtual void HidePopup(GameObject* sender) = 0;
    // Gamepad buttons.
    virtual void TogglePauseWidget() = 0;
    virtual void ToggleCamerasWidget() = 0;
    virtual void ToggleForksCamera() = 0;
    // The steering choice changed on the pause panel: its icons follow.
    virtual void UpdateSteeringButtons() = 0;

protected:
    ~DrivingControlsHost() = default;
};

class DrivingControls final : public DrivingInput {
public:
    // Scene objects of the controls, wired by the interface scene under these names.
    struct Widgets {
        std::vector<GameObject*> _arrowControls;
        std::vector<GameObject*> _steeringWheelControls;  // the first carries the SteeringWheel
        std::vector<GameObject*> _sliderControls;
        std::vector<GameObject*> AllGamepadIcons;  // entries may be empty
        GameObject* forwardButton = nullptr;
        GameObject* reverseButton = nullptr;
        GameObject* leftButton = nullptr;
        GameObject* rightButton = nullptr;
        GameObject* upButton = nullptr;
        GameObject* downButton = nullptr;
        GameObject* angleButton = nullptr;
        GameObject* _additionalFrontRotationButton = nullptr;
        GameObject* forksCameraButton = nullptr;
        GameObject* cameraButton = nullptr;
        GameObject* OnScreenButtons = nullptr;
        GameObject* _forkliftControls = nullptr;
        GameObject* _steeringPopupOnHUD = nullptr;
        GameObject* GamepadDetectedPopup = nullptr;
        GameObject* _gamepadControlsScreenIngame = nullptr;
        GameObject* GamepadControlsIconInTutorial = nullptr;
        Slider* _forwardButtonSlider = nullptr;
        Slider* _reverseButtonSlider = nullptr;
        Slider* _leftRightButtonSlider = nullptr;
        Slider* _upDownSlider = nullptr;
        GameObject* ForwardButtonModel = nullptr;
        GameObject* BackButtonModel = nullptr;
        GameObject* LeftButtonContainer = nullptr;
        GameObject* RightButtonContainer = nullptr;
        GameObject* _upDownSliderModel = nullptr;
        SteeringWheel* _sW = nullptr;
        std::vector<Outline*> _pedalsOutline;
        std::vector<Outline*> _wheelButtonsOutline;
        Outline* _upDownOutline = nullptr;
        Outline* _cameraOutline = nullptr;
        Outline* _forkAngleOutline = nullptr;
        Outline* _forkCameraOutline = nullptr;
        static void describeFields(FieldTable<Widgets>& fields);
    };

    DrivingControls(Component& owner, DrivingControlsHost& host) : owner_(owner), host_(host) {}

    // ---- The owner's callbacks -------------------------------------------------------------
    void Awake(PlayerDataManager* profile);  // loads the input actions
    void OnEnable();   // the input actions live while the owner is enabled
    void OnDisable();
    void Start();      // the scheme from the profile; the tutorial's hidden controls
    void Update();     // gamepad polling and whether any control is touched

    // ---- What the forklift reads every physics step (DrivingInput); never allocates --------
    bool GetControls(std::string_view id) const override;
    float GetForwardButtonSpeed() const override;
    float GetReverseButtonSpeed() const override;
    void ZeroButtonSliders() override;
    float GetUpDownSlider() override;
    bool usingJoystickControls() const override { return _usingJoystickControls; }
    bool steeringWheelControl() const override { return _steeringWheelControl; }
    float steeringWheelInput() const override;
    void EnterForklift(Forklift_Controller& controller) override;

    // ---- State the level flow and the tests read ----------------------------------------------
    const Widgets& widgets() const { return w_; }
    bool GetTouchingControls() const { return _touchingControls; }
    bool GetSteeringWheelControl() const { return _steeringWheelControl; }
    bool GetButtonControl() const { return _buttonControl; }
    bool GetSliderControl() const { return _sliderControl; }
    float GetLeftRightButtonTurn() const;
    void SetLeftRightButtonTurn(float _value);
    // Presses are ignored while locked (popups on screen).
    bool locked() const { return _controlsLocked; }
    void setLocked(bool locked) { _controlsLocked = locked; }
    // Camera drags are ignored while locked.
    bool cameraLocked() const { return _cameraControlLocked; }
    void setCameraLocked(bool locked) { _cameraControlLocked = locked; }
    // The steering choice changed and is not saved yet.
    bool settingsDirty() const { return _settingsAreDirty; }
    void setSettingsDirty(bool dirty) { _settingsAreDirty = dirty; }
    // Gamepad polling waits this many seconds of game time.
    float gamepadCooldown() const { return _pauseCooldown; }
    void holdGamepadPolling() { _pauseCooldown = kCooldownSeconds; }
    InputActionAsset* inputActions() const { return _input.get(); }
    // The direction arrow of the forklift in control (none before one enters).
    GameObject* directionalArrow() const { return _directionalArrow; }
    Forklift_Controller* controlledForklift() const { return _fController; }
    bool gamepadConnected() const;

    // ---- Widget handlers (bound by name in the interface scene) -----------------------------
    void PressForward();
    void ReleaseForward();
    void PressBrake();
    void ReleaseBrake();
    void PressLeft();
    void PressRight();
    void ReleaseLeft();
    void ReleaseRight();
    void PressUp();
    void PressDown();
    void ReleaseUp();
    void ReleaseDown();
    void PressUpDown();
    void ReleaseUpDown();
    void ResolveUpDownSliderAction(float value);
    void PressLeftRightSlider();
    void ReleaseLeftRightSlider();
    void ForwardButtonValueChange(float value);
    void BackButtonValueChange(float value);
    void ToggleRotation();
    void ToggleRotationFront();

    // ---- Level-flow operations on the controls -----------------------------------------------
    void ReleaseControls();
    void EnableControls(int _id);
    void DisableControls(int _id);
    void EnableFirstControls() { EnableControls(4); }
    void ShowControlOutline(int _id);
    void RemoveOutlines();
    void ShowAllControls();
    void HideAllOnScreenButtons();
    void ShowAllOnScreenButtons();
    void TurnOnForkliftControls();
    void TurnOffForkliftControls();

    // ---- Control schemes ---------------------------------------------------------------------
    void SetWheelSteering();
    void SetButtonsSteering();
    void SetGamepadSteering();
    void SetSliderSteering();
    void SetControlsToWheel();
    void SetControlsToButtons();
    void SetControlsToSlider();
    void SetControlsToGamepad();
    void SteeringLeft();
    void SteeringRight();
    void SteeringToggle();
    void SetWheelNormalSensitivity();
    void SetWheelHiSensitivity();
    void SteeringSensitivityToggle();
    void ToggleSteeringWheelOn();
    void ToggleSteeringWheelOff();

    // ---- Gamepad -----------------------------------------------------------------------------
    void UpdateJoystickControls();
    // Shows the gamepad-detected popup when the player may want it (called as the start panel
    // goes): a gamepad is connected, the scheme is not the gamepad, the question was not answered.
    void OfferGamepadDetectedPopup();
    void ShowGamepadDetectedPopup();
    void GamepadDetectedPopup_Question_Yes();
    void GamepadDetectedPopup_Question_No();
    void ShowGamepadControlsIngame();
    void HideGamepadControlsIngame();

    // ---- The forklift in control -------------------------------------------------------------
    void AssignForkliftControl(Forklift_Controller& _fc);
    void LeaveForklift();
    void RemoveForklift();

    static void describeFields(FieldTable<DrivingControls>& fields);
    static void describeHandlers(PartHandlerTable<DrivingControls>& handlers);

private:
    static constexpr float kCooldownSeconds = 0.1f;

    Engine& engine() const;
    void applySchemeFromSettings(bool gamepadOnlyWhenConnected);
    void ZeroSliderAfterTimeout();
    void setOnScreenButtonsShown(bool shown, bool withFrontTilt);
    void setGroups(bool arrows, bool wheel, bool sliders);
    void setGamepadIcons(bool shown);
    int setting(int index) const;
    void changeSetting(int index, int value);

    Component& owner_;
    DrivingControlsHost& host_;
    Widgets w_;
    PlayerDataManager* _pdM = nullptr;
    bool _usingJoystickControls = false;  // also a scene field
    bool _controlsLocked = false;
    bool _cameraControlLocked = false;
    bool _settingsAreDirty = false;
    float _pauseCooldown = 0;
    bool _forwardPressed = false;
    bool _brakePressed = false;
    bool _leftPressed = false;
    bool _rightPressed = false;
    bool _leftRightSliderPressed = false;
    bool _upPressed = false;
    bool _downPressed = false;
    bool _upDownPressed = false;
    bool _touchingControls = false;
    bool _steeringWheelControl = false;
    bool _buttonControl = false;
    bool _sliderControl = false;
    Forklift_Controller* _fController = nullptr;
    GameObject* _directionalArrow = nullptr;
    FollowCamera* _cameraScript = nullptr;
    std::unique_ptr<InputActionAsset> _input;
    InputAction* leftTriggerAction = nullptr;
    InputAction* rightTriggerAction = nullptr;
    InputAction* _cameraZoomAction = nullptr;
    InputAction* _cameraRotateAction = nullptr;
};

}  // namespace trovanix
