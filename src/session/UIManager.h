#pragma once
// The in-level controller: one per level scene, on the object "UI Root" of the in-level interface
// scene "Ingame_UI", found as the single instance of its type. To the scene and to the widgets that
// call its handlers by name it is one component; its code is split by concern:
//
//   src/session/UIManager.cpp           engine callbacks, scene fields and handler tables
//   src/vehicle/UIManagerControls.cpp   the driving controls (read by the forklift every physics step)
//   src/vehicle/UIManagerLinks.cpp      what the controls ask of the forklift and the orbit camera
//   src/session/UIManagerSession.cpp    the level flow around the controls (start popup, pause, ...)
//
// Each concern keeps its members in its own section below. A section's scene fields are registered
// by its describe function, its handlers by its handler function (both called from UIManager.cpp).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/LevelIds.h"
#include "core/Singleton.h"
#include "platform/input/InputActions.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/EventBinding.h"
#include "vehicle/DrivingInput.h"

namespace trovanix {

class Forklift_Controller;
class UICameraRotateDrag;
class PlayerDataManager;
class SteeringWheel;
class Slider;
class Outline;

class UIManager : public Singleton<UIManager>, public DrivingInput {
    TROVANIX_COMPONENT(UIManager)
public:
    // =========================================================================================
    // Engine callbacks (UIManager.cpp): each concern's part runs in the level flow's order.
    // =========================================================================================
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    // =========================================================================================
    // Shared state: owned by the level flow, read and written by the controls.
    // =========================================================================================
    PlayerDataManager* _pdM = nullptr;  // the profile, taken when the controller wakes
    bool _controlsLocked = false;       // presses are ignored (popups on screen)
    bool _cameraControlLocked = false;  // camera drags are ignored
    bool _settingsAreDirty = false;     // the pause panel changed settings not saved yet
    float _pauseCooldown = 0;           // gamepad polling waits this many seconds (game time)

    // =========================================================================================
    // Driving controls (src/vehicle/UIManagerControls.cpp)
    // =========================================================================================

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

    bool GetTouchingControls() const { return _touchingControls; }
    bool GetSteeringWheelControl() const { return _steeringWheelControl; }
    bool GetButtonControl() const { return _buttonControl; }
    bool GetSliderControl() const { return _sliderControl; }
    float GetLeftRightButtonTurn() const;
    void SetLeftRightButtonTurn(float _value);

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
    bool gamepadConnected() const;

    // ---- The forklift in control -------------------------------------------------------------
    void AssignForkliftControl(Forklift_Controller& _fc);
    void LeaveForklift();
    void RemoveForklift();
    Forklift_Controller* controlledForklift() const { return _fController; }

    // ---- Scene configuration of the controls -------------------------------------------------
    bool _usingJoystickControls = false;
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
    GameObject* _directionalArrow = nullptr;
    UICameraRotateDrag* _cameraScript = nullptr;
    InputAction* leftTriggerAction = nullptr;
    InputAction* rightTriggerAction = nullptr;
    InputActionAsset* inputActions() const { return _input.get(); }

    static void describeControlFields(FieldTable<UIManager>& fields);
    static void describeControlHandlers(HandlerTable<UIManager>& handlers);

    // =========================================================================================
    // Pause panel: steering choices shown (src/session/UIManagerSession.cpp)
    // =========================================================================================
    GameObject* _ControlsButtonsIcon = nullptr;
    GameObject* _ControlsWheelIcon = nullptr;
    GameObject* _ControlsSliderIcon = nullptr;
    GameObject* _ControlsNormalSensitivityIcon = nullptr;
    GameObject* _ControlsHiSensitivityIcon = nullptr;
    void UpdateSteeringButtons();

    // =========================================================================================
    // Session: the level flow around the controls (src/session/UIManagerSession.cpp). Only what
    // the controls need so far; the rest of the level flow joins this section.
    // =========================================================================================
    GameObject* levelStartPopup = nullptr;
    GameObject* pauseWidget = nullptr;
    bool pauseWidgetVisible = false;

    void ShowPopup(int id);
    void ShowStartPopup() { ShowPopup(0); }
    void HidePopup(GameObject* sender);
    void DisableStartPanel();
    void TogglePauseWidget();
    // The level's objective banner as the start popup closes.
    void ShowLevelObjective();
    // Camera views and the forks camera.
    void ToggleCamerasWidget();
    void ToggleForksCamera();
    bool isTutorialScene() const;
    LevelKind currentLevelKind() const;

    static void describeSessionFields(FieldTable<UIManager>& fields);
    static void describeSessionHandlers(HandlerTable<UIManager>& handlers);

private:
    // ---- Driving controls: state -------------------------------------------------------------
    void AwakeControls();
    void StartControls();
    void UpdateControls();
    void StartSession();
    void applySchemeFromSettings(bool gamepadOnlyWhenConnected);
    void ZeroSliderAfterTimeout();
    void setOnScreenButtonsShown(bool shown, bool withFrontTilt);
    void setGroups(bool arrows, bool wheel, bool sliders);
    void setGamepadIcons(bool shown);
    int setting(int index) const;
    void changeSetting(int index, int value);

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
    std::unique_ptr<InputActionAsset> _input;
    InputAction* _cameraZoomAction = nullptr;
    InputAction* _cameraRotateAction = nullptr;
};

}  // namespace trovanix
