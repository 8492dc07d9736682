/*
 * Turns touch widgets and a gamepad into one set of pressed flags and analog values that the
 * forklift reads through GetControls and the slider getters. Widget handlers set the flags
 * directly, while Update polls the pad and drives the same flags, partly through the same
 * handlers. The steering scheme lives both in the profile settings and in three layout flags, and
 * the scheme setters keep the visible widgets in step with them. Awake must run before Start,
 * since Start looks up actions in the asset that Awake loads. Entering a forklift stores the
 * controller that the press and rotation handlers act on.
 */
#include "vehicle/DrivingControls.h"

#include <cmath>
#include <string>

#include "camera/FollowCamera.h"
#include "core/Settings.h"

#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "vehicle/FloatText.h"
#include "vehicle/SteeringWheel.h"
#include "vehicle/UIManagerLinks.h"

namespace trovanix {

namespace {

// Pad values must be strictly beyond these limits to count, so a stick or trigger resting slightly
// off zero is ignored.
constexpr float kStickDeadZone = 0.05f;
constexpr float kTriggerDeadZone = 0.05f;
constexpr float kForkStickThreshold = 0.5f;
constexpr float kDpadThreshold = 0.5f;
// Slider values from 0.55 to 0.65 form a neutral band in which neither up nor down is chosen.
constexpr float kSliderDownBelow = 0.55f;
constexpr float kSliderUpAbove = 0.65f;

// Null objects are skipped here, so callers can pass widgets that a scene leaves unset.
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void showAll(const std::vector<GameObject*>& objects, bool on) {
    for (GameObject* o : objects) show(o, on);
}

// Returns null for an empty list, which show and startAlphaTween both accept.
GameObject* first(const std::vector<GameObject*>& objects) { return objects.empty() ? nullptr : objects.front(); }

// Restarts the fade-in of a control that was just revealed.
void startAlphaTween(GameObject* o) {
    if (!o) return;
    if (TweenAlpha* t = o->GetComponent<TweenAlpha>()) {
        t->PlayForward();
        t->ResetToBeginning();
    }
}

void setEuler(GameObject* o, Vector3 euler) {
    if (o) o->transform().setLocalEulerAngles(euler);
}

void setWidth(Outline* o, float width) {
    if (o) o->width = width;
}

}  // namespace

Engine& DrivingControls::engine() const { return owner_.engine(); }

// ---- Profile settings ------------------------------------------------------------------------

int DrivingControls::setting(int index) const { return _pdM ? _pdM->GetPlayerSettings(index) : 0; }

// Without a profile the write is dropped and setting() keeps answering 0 for every index, so a
// scheme change then lives only in the layout flags.
void DrivingControls::changeSetting(int index, int value) {
    if (_pdM) _pdM->ChangePlayerSettings(index, value);
}

bool DrivingControls::gamepadConnected() const { return engine().input().gamepad.connected; }

// ---- Lifecycle -------------------------------------------------------------------------------

void DrivingControls::Awake(PlayerDataManager* profile) {
    _pdM = profile;
    const auto file = engine().options().contentDir / "config" / "input_actions.json";
    // A load error leaves an asset with no action maps instead of a null pointer, because Start
    // calls FindAction on _input without a check.
    try {
        _input = InputActionAsset::load(engine().input(), file);
    } catch (const InputActionsError& e) {
        engine().log().error(std::string("Input actions not loaded: ") + e.what());
        _input = std::make_unique<InputActionAsset>(engine().input(), std::vector<InputActionMap>{});
    }
}

// _input is null until Awake has run, so being enabled earlier does nothing here.
void DrivingControls::OnEnable() {
    if (_input) _input->Enable();
}

void DrivingControls::OnDisable() {
    if (_input) _input->Disable();
}

// Outside the tutorial this applies the stored scheme and then hides the on-screen buttons. In the
// tutorial no scheme is applied; the single controls are hidden and wait for EnableControls.
void DrivingControls::Start() {
    // Code that uses these four pointers checks them for null, so an action that is not found
    // simply has no effect.
    leftTriggerAction = _input->FindAction("BumperLeft");
    rightTriggerAction = _input->FindAction("BumperRight");
    _cameraZoomAction = _input->FindAction("Player/CameraZoom");
    _cameraRotateAction = _input->FindAction("Player/CameraRotate");

    if (!host_.isTutorialScene()) {
        // Passing true makes a stored gamepad scheme fall back to the wheel when no pad is
        // connected. SetWheelSteering also saves its scheme, so that fallback replaces the stored
        // choice.
        applySchemeFromSettings(true);
        // Until the start popup closes.
        HideAllOnScreenButtons();
        return;
    }
    if (gamepadConnected()) {
        show(w_.GamepadControlsIconInTutorial, true);
        setGamepadIcons(true);
        show(w_._steeringPopupOnHUD, false);
    }
    // The tutorial reveals these one by one.
    _cameraControlLocked = true;
    // The ids are those of DisableControls: 0 is steering, 1 is up and down, 4 is forward and
    // reverse. The fork camera button, id 5, is not touched here.
    DisableControls(0);
    DisableControls(1);
    DisableControls(4);
    show(w_.angleButton, false);
    show(w_.cameraButton, false);
}

// Picks the setter that matches the stored scheme; a value outside the three known schemes leaves
// the layout as it is. With gamepadOnlyWhenConnected false, the gamepad scheme is applied even
// when no pad is present.
void DrivingControls::applySchemeFromSettings(bool gamepadOnlyWhenConnected) {
    switch (setting(settings::kControlScheme)) {
        case settings::kSchemeGamepad:
            if (!gamepadOnlyWhenConnected || gamepadConnected()) SetGamepadSteering();
            else SetWheelSteering();
            break;
        case settings::kSchemeButtons: SetButtonsSteering(); break;
        case settings::kSchemeWheel: SetWheelSteering(); break;
        default: break;
    }
}

// Polls the pad first and derives _touchingControls afterwards, so flags the pad changes in this
// frame are already counted.
void DrivingControls::Update() {
    if (_usingJoystickControls) {
        // Game time: the cooldown does not run down while the game is paused.
        if (_pauseCooldown > 0) _pauseCooldown -= engine().time().deltaTime();
        // Tested after the subtraction, so polling resumes in the frame that uses up the cooldown:
        // 0.05 left with frames of 0.02 gives 0.03, 0.01, then -0.01, and the third frame polls.
        if (_pauseCooldown <= 0) UpdateJoystickControls();
    }
    _touchingControls = _forwardPressed || _brakePressed || _leftPressed || _rightPressed ||
                        _leftRightSliderPressed || _upPressed || _downPressed || _upDownPressed ||
                        (w_._sW && w_._sW->isPressed());
}

// ---- What the forklift reads -----------------------------------------------------------------

bool DrivingControls::GetControls(std::string_view id) const {
    // Ids must match exactly, and an unknown id reads as not pressed. The grip on the up/down
    // slider, _upDownPressed, has no id of its own.
    if (id == "forward") return _forwardPressed;
    if (id == "brake") return _brakePressed;
    if (id == "left") return _leftPressed;
    if (id == "right") return _rightPressed;
    if (id == "leftRightSlider") return _leftRightSliderPressed;
    if (id == "up") return _upPressed;
    if (id == "down") return _downPressed;
    return false;
}

// With the pad in use, a trigger at exactly 0 yields 1, because the bumper can also drive forward
// and has no analog value: a trigger at 0.3 gives 0.3, the bumper alone gives 1. The result is
// therefore 1 even when nothing is pressed, so it has meaning only together with
// GetControls("forward").
float DrivingControls::GetForwardButtonSpeed() const {
    if (!_usingJoystickControls) return w_._forwardButtonSlider ? w_._forwardButtonSlider->value() : 0.0f;
    const float trigger = gamepadConnected() ? engine().input().gamepad.rightTrigger : 0.0f;
    return trigger != 0.0f ? trigger : 1.0f;
}

// Mirrors GetForwardButtonSpeed with the left trigger, and likewise needs GetControls("brake") to
// tell whether reverse is pressed.
float DrivingControls::GetReverseButtonSpeed() const {
    if (!_usingJoystickControls) return w_._reverseButtonSlider ? w_._reverseButtonSlider->value() : 0.0f;
    const float trigger = gamepadConnected() ? engine().input().gamepad.leftTrigger : 0.0f;
    return trigger != 0.0f ? trigger : 1.0f;
}

// Moves the sliders only; the pressed flags keep their values.
void DrivingControls::ZeroButtonSliders() {
    if (w_._forwardButtonSlider) w_._forwardButtonSlider->setValue(0);
    if (w_._reverseButtonSlider) w_._reverseButtonSlider->setValue(0);
}

// Returns 0 under the stored gamepad scheme, whatever the slider shows. With the vertical axis
// inverted the value is mirrored, so 0.8 becomes 0.2 and a missing slider reads as 1.
float DrivingControls::GetUpDownSlider() {
    float v = 0;
    if (setting(settings::kControlScheme) != settings::kSchemeGamepad) {
        v = w_._upDownSlider ? w_._upDownSlider->value() : 0.0f;
        if (setting(settings::kInvertVerticalAxis) != 0) v = 1.0f - v;
    }
    // Called every physics step: the line is formatted on the stack and only when info lines
    // are kept at all.
    Log& log = engine().log();
    if (log.minimumLevel() <= LogLevel::Info) log.info(prefixedFloat("V = ", v).view());
    return v;
}

float DrivingControls::steeringWheelInput() const { return w_._sW ? w_._sW->GetInput() : 0.0f; }

float DrivingControls::GetLeftRightButtonTurn() const {
    return w_._leftRightButtonSlider ? w_._leftRightButtonSlider->value() : 0.0f;
}

void DrivingControls::SetLeftRightButtonTurn(float _value) {
    if (w_._leftRightButtonSlider) w_._leftRightButtonSlider->setValue(_value);
}

// ---- Widget handlers -------------------------------------------------------------------------

void DrivingControls::PressForward() {
    // The lock stops new presses only. The release handlers do not test it, so a control held when
    // the lock comes on can still be let go.
    if (_controlsLocked) return;
    _forwardPressed = true;
    // Driving forward aims the camera at the forklift's own object, while PressBrake aims it at
    // the reverse target. Releasing does not switch back, so the last target stays.
    if (_cameraScript && _fController)
        if (GameObject* node = controls_link::objectOf(*_fController)) _cameraScript->AssignNewFollowTarget(node, false);
}

void DrivingControls::ReleaseForward() { _forwardPressed = false; }

void DrivingControls::PressBrake() {
    if (_controlsLocked) return;
    _brakePressed = true;
    // If the controller has no reverse target, the brake still works and the camera keeps its
    // current target.
    if (_cameraScript && _fController)
        if (GameObject* node = controls_link::reverseTargetOf(*_fController))
            _cameraScript->AssignNewFollowTarget(node, false);
}

void DrivingControls::ReleaseBrake() { _brakePressed = false; }

// Left and right exclude each other, and the later press wins. The container is turned 30 degrees
// about y as pressed feedback, and ReleaseLeft turns it back.
void DrivingControls::PressLeft() {
    if (_controlsLocked) return;
    _leftPressed = true;
    _rightPressed = false;
    setEuler(w_.LeftButtonContainer, {0, 30, 0});
}

void DrivingControls::PressRight() {
    if (_controlsLocked) return;
    _leftPressed = false;
    _rightPressed = true;
    setEuler(w_.RightButtonContainer, {0, -30, 0});
}

// Needs no earlier press: ReleaseControls and a centred gamepad stick both call it
// unconditionally.
void DrivingControls::ReleaseLeft() {
    _leftPressed = false;
    setEuler(w_.LeftButtonContainer, {0, 0, 0});
}

void DrivingControls::ReleaseRight() {
    _rightPressed = false;
    setEuler(w_.RightButtonContainer, {0, 0, 0});
}

// Up and down exclude each other in the same way, with the last press deciding.
void DrivingControls::PressUp() {
    if (_controlsLocked) return;
    _upPressed = true;
    _downPressed = false;
}

void DrivingControls::PressDown() {
    if (_controlsLocked) return;
    _downPressed = true;
    _upPressed = false;
}

void DrivingControls::ReleaseUp() { _upPressed = false; }
void DrivingControls::ReleaseDown() { _downPressed = false; }

// Marks the slider as gripped. Until this is set, ResolveUpDownSliderAction ignores slider values,
// so it has to come before the first value of a drag.
void DrivingControls::PressUpDown() {
    if (_controlsLocked) return;
    _upDownPressed = true;
}

void DrivingControls::ReleaseUpDown() {
    _upDownPressed = false;
    // Up and down keep their state until the delayed call clears them. The lambda holds a plain
    // this pointer, so this object must still exist when owner_ runs it.
    owner_.Invoke("ZeroSliderAfterTimeout", 0.01, [this] { ZeroSliderAfterTimeout(); });
}

// Finishes the release begun in ReleaseUpDown: the slider returns to 0, both direction flags are
// cleared and the model goes to its rest pose.
void DrivingControls::ZeroSliderAfterTimeout() {
    engine().log().info("ZERO SLIDER");
    if (w_._upDownSlider) w_._upDownSlider->setValue(0);
    _upPressed = false;
    _downPressed = false;
    // The rest angle of 20 lies close to the middle of the neutral band, where 0.6 * 33 is 19.8,
    // although the slider itself now stands at 0.
    setEuler(w_._upDownSliderModel, {0, 0, 20});
}

// Turns a slider position into an up or down press. 0.3 means down and 0.9 means up, or the
// reverse of both when the vertical axis is inverted; 0.6 chooses neither.
void DrivingControls::ResolveUpDownSliderAction(float value) {
    // A slider at rest stands at 0, which is below kSliderDownBelow, so without this test a value
    // reported while nobody holds it would count as a press.
    if (!_upDownPressed) return;
    const bool inverted = setting(settings::kInvertVerticalAxis) != 0;
    bool* chosen = nullptr;
    bool* opposite = nullptr;
    if (value < kSliderDownBelow) {
        chosen = inverted ? &_upPressed : &_downPressed;
        opposite = inverted ? &_downPressed : &_upPressed;
    } else if (value > kSliderUpAbove) {
        chosen = inverted ? &_downPressed : &_upPressed;
        opposite = inverted ? &_upPressed : &_downPressed;
    }
    // In the neutral band no pointer is chosen and both flags keep their last state. Outside it,
    // the opposite direction is cleared even while controls are locked, but the chosen one is set
    // only when they are not.
    if (chosen) {
        *opposite = false;
        if (!_controlsLocked) *chosen = true;
    }
    // The model follows the slider even in the neutral band or under the lock: 0.9 turns it to
    // 29.7 degrees.
    setEuler(w_._upDownSliderModel, {0, 0, value * 33});
}

void DrivingControls::PressLeftRightSlider() {
    if (_controlsLocked) return;
    _leftRightSliderPressed = true;
}

void DrivingControls::ReleaseLeftRightSlider() { _leftRightSliderPressed = false; }

// Maps slider travel from 0 to 1 onto a pedal tilt from 15 to 45 degrees, so 0.5 gives 30.
// BackButtonValueChange uses the same mapping.
void DrivingControls::ForwardButtonValueChange(float value) {
    setEuler(w_.ForwardButtonModel, {value * 30 + 15, 0, 0});
}
void DrivingControls::BackButtonValueChange(float value) { setEuler(w_.BackButtonModel, {value * 30 + 15, 0, 0}); }

// Does nothing while controls are locked or no forklift is entered. The gamepad's West button
// relies on these checks, as it calls this method without its own.
void DrivingControls::ToggleRotation() {
    if (!_controlsLocked && _fController) controls_link::toggleRotation(*_fController);
}

void DrivingControls::ToggleRotationFront() {
    if (!_controlsLocked && _fController) controls_link::toggleRotationFront(*_fController);
}

// ---- Level-flow operations -------------------------------------------------------------------

void DrivingControls::ReleaseControls() {
    // These flags have no model pose to restore, whereas left and right go through their release
    // handlers so that the containers turn back too.
    _forwardPressed = false;
    _brakePressed = false;
    _upPressed = false;
    _downPressed = false;
    ReleaseLeft();
    ReleaseRight();
}

// Reveals one control group with a fade and does nothing under the stored gamepad scheme, which
// has no on-screen controls. The ids match DisableControls but not ShowControlOutline.
void DrivingControls::EnableControls(int _id) {
    if (setting(settings::kControlScheme) == settings::kSchemeGamepad) return;
    switch (_id) {
        case 0:
            // Only the active layout is revealed. The left and right buttons are shown on their
            // own as well as through their group, because DisableControls(0) hides those two
            // objects directly.
            if (_buttonControl) {
                setGroups(true, false, false);
                show(w_.leftButton, true);
                show(w_.rightButton, true);
                startAlphaTween(w_.leftButton);
                startAlphaTween(w_.rightButton);
                engine().log().info("Button Controls set");
            } else if (_sliderControl) {
                setGroups(false, false, true);
                // The whole slider group becomes visible, but only its first object fades in; the
                // wheel group below works the same way.
                startAlphaTween(first(w_._sliderControls));
                engine().log().info("Slider Controls set");
            } else if (_steeringWheelControl) {
                setGroups(false, true, false);
                startAlphaTween(first(w_._steeringWheelControls));
                engine().log().info("Wheel Controls set");
            }
            break;
        case 1:
            show(w_.upButton, true);
            show(w_.downButton, true);
            startAlphaTween(w_.upButton);
            startAlphaTween(w_.downButton);
            break;
        case 2:
            show(w_.angleButton, true);
            startAlphaTween(w_.angleButton);
            break;
        case 3:
            show(w_.cameraButton, true);
            startAlphaTween(w_.cameraButton);
            break;
        case 4:
            show(w_.reverseButton, true);
            show(w_.forwardButton, true);
            startAlphaTween(w_.reverseButton);
            startAlphaTween(w_.forwardButton);
            break;
        case 5:
            show(w_.forksCameraButton, true);
            startAlphaTween(w_.forksCameraButton);
            break;
        default: break;
    }
}

// Hides a group under any scheme, including the gamepad one. Id 0 covers the widgets of all three
// steering layouts, so the caller need not know which is active.
void DrivingControls::DisableControls(int _id) {
    switch (_id) {
        case 0:
            show(w_.leftButton, false);
            show(w_.rightButton, false);
            show(first(w_._steeringWheelControls), false);
            show(first(w_._sliderControls), false);
            break;
        case 1:
            show(w_.upButton, false);
            show(w_.downButton, false);
            break;
        case 2: show(w_.angleButton, false); break;
        case 3: show(w_.cameraButton, false); break;
        case 4:
            show(w_.reverseButton, false);
            show(w_.forwardButton, false);
            break;
        case 5: show(w_.forksCameraButton, false); break;
        default: break;
    }
}

// The numbering differs from EnableControls: here 0 is the pedals, 1 the steering buttons, 2 up
// and down, 3 the camera, 4 the fork angle and 5 the fork camera. Passing an id from one to the
// other highlights the wrong control.
void DrivingControls::ShowControlOutline(int _id) {
    switch (_id) {
        case 0:
            for (Outline* o : w_._pedalsOutline) setWidth(o, 100);
            break;
        case 1:
            for (Outline* o : w_._wheelButtonsOutline) setWidth(o, 100);
            break;
        case 2: setWidth(w_._upDownOutline, 100); break;
        case 3: setWidth(w_._cameraOutline, 50); break;
        case 4: setWidth(w_._forkAngleOutline, 50); break;
        case 5: setWidth(w_._forkCameraOutline, 50); break;
        default: break;
    }
}

// Clears each outline that ShowControlOutline can widen, so no record of the highlighted id is
// needed.
void DrivingControls::RemoveOutlines() {
    for (Outline* o : w_._pedalsOutline) setWidth(o, 0);
    for (Outline* o : w_._wheelButtonsOutline) setWidth(o, 0);
    setWidth(w_._upDownOutline, 0);
    setWidth(w_._cameraOutline, 0);
    setWidth(w_._forkAngleOutline, 0);
    setWidth(w_._forkCameraOutline, 0);
}

// Brings the controls up for play: single buttons first, then the steering layout, then extras
// that depend on the level kind. Outside the tutorial the stored scheme is applied last and so
// decides the final layout, except in PalletPressure levels, which return before that.
void DrivingControls::ShowAllControls() {
    show(w_.upButton, true);
    show(w_.downButton, true);
    show(w_.angleButton, true);
    show(w_.forksCameraButton, true);
    show(w_.cameraButton, true);
    show(w_.forwardButton, true);
    show(w_.reverseButton, true);

    // The layout flags are tested before the stored scheme. The gamepad branch is reached only
    // when all three are false, the state SetGamepadSteering leaves, and it hides the buttons
    // shown just above.
    if (_buttonControl) {
        setGroups(true, false, false);
    } else if (_sliderControl) {
        setGroups(false, false, true);
    } else if (_steeringWheelControl) {
        setGroups(false, true, false);
    } else if (setting(settings::kControlScheme) == settings::kSchemeGamepad) {
        setGroups(false, false, false);
        setOnScreenButtonsShown(false, true);
        setGamepadIcons(true);
        if (!host_.isTutorialScene()) show(w_._steeringPopupOnHUD, true);
    }
    // Undoes the hiding that Start does outside the tutorial.
    ShowAllOnScreenButtons();

    const LevelKind kind = host_.currentLevelKind();
    // Sandbox and Rodeo get the front rotation button instead of an objective, PalletPressure gets
    // neither, and other kinds show their objective.
    if (kind == LevelKind::Sandbox || kind == LevelKind::Rodeo) show(w_._additionalFrontRotationButton, true);
    else if (kind != LevelKind::PalletPressure) host_.ShowLevelObjective();
    if (kind == LevelKind::PalletPressure) return;

    // False keeps a stored gamepad scheme even with no pad connected, unlike the call in Start.
    if (!host_.isTutorialScene()) applySchemeFromSettings(false);
    // The start panel goes away one second later through a callback that uses this object, so it
    // must live at least that long.
    owner_.Invoke("DisableStartPanel", 1.0, [this] { host_.DisableStartPanel(); });
}

void DrivingControls::HideAllOnScreenButtons() { show(w_.OnScreenButtons, false); }
void DrivingControls::ShowAllOnScreenButtons() { show(w_.OnScreenButtons, true); }
void DrivingControls::TurnOnForkliftControls() { show(w_._forkliftControls, true); }
void DrivingControls::TurnOffForkliftControls() { show(w_._forkliftControls, false); }

// ---- Control schemes -------------------------------------------------------------------------

void DrivingControls::setOnScreenButtonsShown(bool shown, bool withFrontTilt) {
    show(w_.upButton, shown);
    show(w_.downButton, shown);
    show(w_.angleButton, shown);
    // With withFrontTilt false the front rotation button keeps its present state; it is not
    // hidden.
    if (withFrontTilt) show(w_._additionalFrontRotationButton, shown);
    show(w_.forksCameraButton, shown);
    show(w_.cameraButton, shown);
    show(w_.forwardButton, shown);
    show(w_.reverseButton, shown);
}

// Sets all three groups in one go, so passing a single true leaves no earlier layout visible. An
// object listed in two groups ends up in the state of the later call.
void DrivingControls::setGroups(bool arrows, bool wheel, bool sliders) {
    showAll(w_._arrowControls, arrows);
    showAll(w_._steeringWheelControls, wheel);
    showAll(w_._sliderControls, sliders);
}

void DrivingControls::setGamepadIcons(bool shown) { showAll(w_.AllGamepadIcons, shown); }

// Makes the wheel the active layout, shows its widgets and saves the scheme. The other full
// setters follow the same pattern, each setting all three flags so that at most one is true.
void DrivingControls::SetWheelSteering() {
    _steeringWheelControl = true;
    _buttonControl = false;
    _sliderControl = false;
    setOnScreenButtonsShown(true, true);
    setGroups(false, true, false);
    changeSetting(settings::kControlScheme, settings::kSchemeWheel);
    setGamepadIcons(false);
    // Reapplies the saved sensitivity, because maxAngle lives on the wheel object and has to be
    // brought in line with the setting. The setter called writes the setting again.
    if (setting(settings::kSteeringSensitivity) != 0) SetWheelHiSensitivity();
    else SetWheelNormalSensitivity();
}

void DrivingControls::SetButtonsSteering() {
    _steeringWheelControl = false;
    _buttonControl = true;
    _sliderControl = false;
    setOnScreenButtonsShown(true, true);
    setGroups(true, false, false);
    changeSetting(settings::kControlScheme, settings::kSchemeButtons);
    setGamepadIcons(false);
}

// Clears all three layout flags, and that state stands for the gamepad in ShowAllControls. The
// on-screen buttons give way to the gamepad icons.
void DrivingControls::SetGamepadSteering() {
    _steeringWheelControl = false;
    _buttonControl = false;
    _sliderControl = false;
    setOnScreenButtonsShown(false, true);
    setGroups(false, false, false);
    changeSetting(settings::kControlScheme, settings::kSchemeGamepad);
    engine().log().warning("Setting Gamepad Steering");
    setGamepadIcons(true);
    if (!host_.isTutorialScene()) show(w_._steeringPopupOnHUD, true);
    // Makes Update poll the pad and the speed getters read its triggers instead of the sliders.
    _usingJoystickControls = true;
}

// Switches the steering groups only; the remaining on-screen buttons and gamepad icons stay as
// they are.
void DrivingControls::SetSliderSteering() {
    _steeringWheelControl = false;
    _buttonControl = false;
    _sliderControl = true;
    setGroups(false, false, true);
    // The slider layout is saved as the wheel scheme, so applying the stored settings later brings
    // up the wheel.
    changeSetting(settings::kControlScheme, settings::kSchemeWheel);
}

// Records the choice in the flags and the profile and closes the popup, but shows or hides no
// steering widgets. They follow when a method such as ShowAllControls next builds the layout; the
// button and slider versions below act alike.
void DrivingControls::SetControlsToWheel() {
    _steeringWheelControl = true;
    _buttonControl = false;
    _sliderControl = false;
    changeSetting(settings::kControlScheme, settings::kSchemeWheel);
    host_.HidePopup(nullptr);
}

void DrivingControls::SetControlsToButtons() {
    _steeringWheelControl = false;
    _buttonControl = true;
    _sliderControl = false;
    changeSetting(settings::kControlScheme, settings::kSchemeButtons);
    host_.HidePopup(nullptr);
}

void DrivingControls::SetControlsToSlider() {
    _steeringWheelControl = false;
    _buttonControl = false;
    _sliderControl = true;
    changeSetting(settings::kControlScheme, settings::kSchemeWheel);
    host_.HidePopup(nullptr);
}

// Unlike the three methods above, this one changes the visible layout at once, through
// SetGamepadSteering.
void DrivingControls::SetControlsToGamepad() {
    SetGamepadSteering();
    _usingJoystickControls = true;
    host_.HidePopup(nullptr);
}

// Steps from wheel to buttons to gamepad and back to wheel, leaving out the gamepad when none is
// connected. An unknown stored scheme also leads to the wheel.
void DrivingControls::SteeringRight() {
    _settingsAreDirty = true;
    const int scheme = setting(settings::kControlScheme);
    if (scheme == settings::kSchemeWheel) SetButtonsSteering();
    else if (scheme == settings::kSchemeButtons && gamepadConnected()) SetGamepadSteering();
    else SetWheelSteering();
    // Called after the setter, so the host refreshes its buttons with the new scheme already
    // stored.
    host_.UpdateSteeringButtons();
}

// Walks the same cycle backwards: wheel, gamepad if connected, buttons, wheel. Here an unknown
// stored scheme changes nothing except the dirty flag and the refreshed buttons.
void DrivingControls::SteeringLeft() {
    _settingsAreDirty = true;
    switch (setting(settings::kControlScheme)) {
        case settings::kSchemeWheel:
            if (gamepadConnected()) SetGamepadSteering();
            else SetButtonsSteering();
            break;
        case settings::kSchemeButtons: SetWheelSteering(); break;
        case settings::kSchemeGamepad: SetButtonsSteering(); break;
        default: break;
    }
    host_.UpdateSteeringButtons();
}

// Goes by the layout flags, not the stored scheme. With the slider or gamepad active neither
// branch applies and the layout stays.
void DrivingControls::SteeringToggle() {
    _settingsAreDirty = true;
    if (_steeringWheelControl) SetButtonsSteering();
    else if (_buttonControl) SetWheelSteering();
    host_.UpdateSteeringButtons();
}

// Sensitivity is expressed through the wheel's maxAngle: 360 for normal, 180 for high. The setting
// is saved even when no wheel is assigned, and SetWheelSteering applies it later.
void DrivingControls::SetWheelNormalSensitivity() {
    if (w_._sW) w_._sW->maxAngle = 360;
    changeSetting(settings::kSteeringSensitivity, 0);
}

void DrivingControls::SetWheelHiSensitivity() {
    if (w_._sW) w_._sW->maxAngle = 180;
    changeSetting(settings::kSteeringSensitivity, 1);
}

void DrivingControls::SteeringSensitivityToggle() {
    _settingsAreDirty = true;
    if (setting(settings::kSteeringSensitivity) != 0) SetWheelNormalSensitivity();
    else SetWheelHiSensitivity();
    host_.UpdateSteeringButtons();
}

// Swaps the visible groups and the wheel flag without saving a scheme, so applying the stored
// settings can replace this layout.
void DrivingControls::ToggleSteeringWheelOn() {
    _steeringWheelControl = true;
    showAll(w_._arrowControls, false);
    showAll(w_._sliderControls, false);
    showAll(w_._steeringWheelControls, true);
}

void DrivingControls::ToggleSteeringWheelOff() {
    _steeringWheelControl = false;
    showAll(w_._arrowControls, true);
    showAll(w_._steeringWheelControls, false);
}

// ---- Gamepad ---------------------------------------------------------------------------------

void DrivingControls::UpdateJoystickControls() {
    // Runs from Update once the cooldown is over. Held inputs are evaluated afresh on every poll,
    // while the buttons below react only in the frame they go down.
    const Input& input = engine().input();
    const GamepadState& pad = input.gamepad;
    if (!pad.connected) return;

    // A stick at -0.03 lies inside the dead zone and releases both sides; -0.2 presses left.
    if (pad.leftStick.x < -kStickDeadZone) PressLeft();
    else if (pad.leftStick.x > kStickDeadZone) PressRight();
    else {
        ReleaseLeft();
        ReleaseRight();
    }

    // The right trigger wins over the left trigger and left bumper, and the right bumper comes
    // last. Holding the left trigger and right bumper together therefore brakes.
    if (pad.rightTrigger > kTriggerDeadZone) {
        // PressForward does not clear the brake flag, so it is cleared here first. This also
        // happens under the lock, when PressForward returns without setting anything.
        _brakePressed = false;
        PressForward();
    } else if (pad.leftTrigger > kTriggerDeadZone || (leftTriggerAction && leftTriggerAction->IsPressed())) {
        _forwardPressed = false;
        PressBrake();
    } else if (rightTriggerAction && rightTriggerAction->IsPressed()) {
        _brakePressed = false;
        PressForward();
    } else {
        _forwardPressed = false;
        _brakePressed = false;
    }

    // Negative y raises the up flag and positive y the down flag. A stick at or within 0.5 of
    // centre clears both, even while controls are locked.
    if (pad.rightStick.y < -kForkStickThreshold) {
        if (!_controlsLocked) {
            _upPressed = true;
            _downPressed = false;
        }
    } else if (pad.rightStick.y > kForkStickThreshold) {
        if (!_controlsLocked) {
            _upPressed = false;
            _downPressed = true;
        }
    } else {
        _upPressed = false;
        _downPressed = false;
    }

    // Pause and the camera widget answer even when driving controls are locked.
    if (pad.wasPressedThisFrame(GamepadButton::Start)) host_.TogglePauseWidget();
    if (pad.wasPressedThisFrame(GamepadButton::Select)) host_.ToggleCamerasWidget();

    if (_cameraScript && !_controlsLocked) {
        const float zoom = _cameraZoomAction ? _cameraZoomAction->ReadValue() : 0.0f;
        const float rotate = _cameraRotateAction ? _cameraRotateAction->ReadValue() : 0.0f;
        // Zoom flips the sign of the action, so 0.7 gives -1, while rotation below keeps it, so
        // 0.7 gives 1. Anything within 0.5 of zero gives 0.
        const int zoomDirection = zoom > kDpadThreshold ? -1 : (zoom < -kDpadThreshold ? 1 : 0);
        const int rotateDirection = rotate < -kDpadThreshold ? -1 : (rotate > kDpadThreshold ? 1 : 0);
        // Zeros are sent as well, so the camera learns when a direction is let go.
        _cameraScript->SetGamepadZoom(zoomDirection);
        _cameraScript->SetGamepadRotate(rotateDirection);
    }

    if (pad.wasPressedThisFrame(GamepadButton::South)) host_.ToggleForksCamera();
    // Both rotation toggles check the lock and the forklift themselves.
    if (pad.wasPressedThisFrame(GamepadButton::West)) ToggleRotation();
    if (pad.wasPressedThisFrame(GamepadButton::East)) ToggleRotationFront();
}

// Asks only outside the tutorial, with a pad connected, another scheme stored and a profile that
// has not yet recorded an answer. Without a profile the question is never raised, since an answer
// could not be remembered.
void DrivingControls::OfferGamepadDetectedPopup() {
    if (host_.isTutorialScene() || !gamepadConnected()) return;
    if (setting(settings::kControlScheme) == settings::kSchemeGamepad) return;
    if (!_pdM || _pdM->_gamepadControlsDiscarded) return;
    ShowGamepadDetectedPopup();
}

void DrivingControls::ShowGamepadDetectedPopup() {
    show(w_.GamepadDetectedPopup, true);
    // The gamepad drives while the question is open.
    _usingJoystickControls = true;
}

// _gamepadControlsDiscarded is set for yes as well as for no: it means the question was answered,
// and it stops OfferGamepadDetectedPopup from asking again.
void DrivingControls::GamepadDetectedPopup_Question_Yes() {
    show(w_.GamepadDetectedPopup, false);
    if (_pdM) _pdM->_gamepadControlsDiscarded = true;
    SetGamepadSteering();
}

// Turns off the pad polling that ShowGamepadDetectedPopup switched on; the scheme and layout stay
// as they were.
void DrivingControls::GamepadDetectedPopup_Question_No() {
    show(w_.GamepadDetectedPopup, false);
    _usingJoystickControls = false;
    if (_pdM) _pdM->_gamepadControlsDiscarded = true;
}

void DrivingControls::ShowGamepadControlsIngame() {
    // If the game is already stopped the screen does not open. Otherwise HideGamepadControlsIngame
    // would set the time scale back to 1 and end a pause that began elsewhere.
    if (engine().time().timeScale() == 0) return;
    show(w_._gamepadControlsScreenIngame, true);
    _pauseCooldown = kCooldownSeconds;
    engine().time().setTimeScale(0);
}

void DrivingControls::HideGamepadControlsIngame() {
    show(w_._gamepadControlsScreenIngame, false);
    engine().time().setTimeScale(1);
    // Restarts the cooldown as time begins to run again, so Update leaves the pad unread for
    // kCooldownSeconds of game time after the screen closes.
    _pauseCooldown = kCooldownSeconds;
}

// ---- The forklift in control -----------------------------------------------------------------

void DrivingControls::EnterForklift(Forklift_Controller& controller) {
    // Only one forklift is controlled at a time: while one is entered, a second call is ignored
    // until LeaveForklift or RemoveForklift clears the pointer.
    if (_fController) return;
    TurnOnForkliftControls();
    AssignForkliftControl(controller);
    controls_link::activateControl(controller);
    // Searched for once and then kept, so later entries reuse the same camera.
    if (!_cameraScript) _cameraScript = engine().FindObjectOfType<FollowCamera>();
    if (_cameraScript)
        if (GameObject* node = controls_link::objectOf(controller)) _cameraScript->AssignNewFollowTarget(node, true);
}

// Sets the controller without activating it or moving the camera, which EnterForklift does. A
// controller without an arrow leaves the previous _directionalArrow in place.
void DrivingControls::AssignForkliftControl(Forklift_Controller& _fc) {
    _fController = &_fc;
    if (GameObject* arrow = controls_link::arrowOf(_fc)) _directionalArrow = arrow;
}

// The controller is deactivated before the pointer is cleared, since the call needs it. The
// forklift object itself remains in the scene.
void DrivingControls::LeaveForklift() {
    if (!_fController) return;
    TurnOffForkliftControls();
    controls_link::deactivateControl(*_fController);
    _fController = nullptr;
}

// Works like LeaveForklift but also destroys the forklift's object, and hides the control panel
// even when no forklift is entered.
void DrivingControls::RemoveForklift() {
    TurnOffForkliftControls();
    if (_fController) {
        controls_link::deactivateControl(*_fController);
        if (GameObject* node = controls_link::objectOf(*_fController)) engine().Destroy(*node);
    }
    // Cleared so that later presses and rotation toggles do not reach a controller whose object
    // was destroyed.
    _fController = nullptr;
}

// ---- Scene configuration ---------------------------------------------------------------------

void DrivingControls::Widgets::describeFields(FieldTable<Widgets>& fields) {
    // Each string repeats its member's name, but the compiler does not tie the two together, so
    // renaming a member alone leaves the old registered name in force.
    fields.add("_arrowControls", &Widgets::_arrowControls);
    fields.add("_steeringWheelControls", &Widgets::_steeringWheelControls);
    fields.add("_sliderControls", &Widgets::_sliderControls);
    fields.add("AllGamepadIcons", &Widgets::AllGamepadIcons);
    fields.add("forwardButton", &Widgets::forwardButton);
    fields.add("reverseButton", &Widgets::reverseButton);
    fields.add("leftButton", &Widgets::leftButton);
    fields.add("rightButton", &Widgets::rightButton);
    fields.add("upButton", &Widgets::upButton);
    fields.add("downButton", &Widgets::downButton);
    fields.add("angleButton", &Widgets::angleButton);
    fields.add("_additionalFrontRotationButton", &Widgets::_additionalFrontRotationButton);
    fields.add("forksCameraButton", &Widgets::forksCameraButton);
    fields.add("cameraButton", &Widgets::cameraButton);
    fields.add("OnScreenButtons", &Widgets::OnScreenButtons);
    fields.add("_forkliftControls", &Widgets::_forkliftControls);
    fields.add("_steeringPopupOnHUD", &Widgets::_steeringPopupOnHUD);
    fields.add("GamepadDetectedPopup", &Widgets::GamepadDetectedPopup);
    fields.add("_gamepadControlsScreenIngame", &Widgets::_gamepadControlsScreenIngame);
    fields.add("GamepadControlsIconInTutorial", &Widgets::GamepadControlsIconInTutorial);
    fields.add("_forwardButtonSlider", &Widgets::_forwardButtonSlider);
    fields.add("_reverseButtonSlider", &Widgets::_reverseButtonSlider);
    fields.add("_leftRightButtonSlider", &Widgets::_leftRightButtonSlider);
    fields.add("_upDownSlider", &Widgets::_upDownSlider);
    fields.add("ForwardButtonModel", &Widgets::ForwardButtonModel);
    fields.add("BackButtonModel", &Widgets::BackButtonModel);
    fields.add("LeftButtonContainer", &Widgets::LeftButtonContainer);
    fields.add("RightButtonContainer", &Widgets::RightButtonContainer);
    fields.add("_upDownSliderModel", &Widgets::_upDownSliderModel);
    fields.add("_sW", &Widgets::_sW);
    fields.add("_pedalsOutline", &Widgets::_pedalsOutline);
    fields.add("_wheelButtonsOutline", &Widgets::_wheelButtonsOutline);
    fields.add("_upDownOutline", &Widgets::_upDownOutline);
    fields.add("_cameraOutline", &Widgets::_cameraOutline);
    fields.add("_forkAngleOutline", &Widgets::_forkAngleOutline);
    fields.add("_forkCameraOutline", &Widgets::_forkCameraOutline);
}

// Adds the Widgets table through w_, so a new widget is registered in Widgets::describeFields and
// needs no line here.
void DrivingControls::describeFields(FieldTable<DrivingControls>& fields) {
    fields.add("_usingJoystickControls", &DrivingControls::_usingJoystickControls);
    includePartFields(fields, &DrivingControls::w_);
}

// Lists the methods that can be looked up by name, including ones that take a float, such as
// ResolveUpDownSliderAction, or an int, such as EnableControls. Entering, leaving and removing a
// forklift have no entry.
void DrivingControls::describeHandlers(PartHandlerTable<DrivingControls>& handlers) {
    handlers.add("PressForward", &DrivingControls::PressForward);
    handlers.add("ReleaseForward", &DrivingControls::ReleaseForward);
    handlers.add("PressBrake", &DrivingControls::PressBrake);
    handlers.add("ReleaseBrake", &DrivingControls::ReleaseBrake);
    handlers.add("PressLeft", &DrivingControls::PressLeft);
    handlers.add("PressRight", &DrivingControls::PressRight);
    handlers.add("ReleaseLeft", &DrivingControls::ReleaseLeft);
    handlers.add("ReleaseRight", &DrivingControls::ReleaseRight);
    handlers.add("PressUp", &DrivingControls::PressUp);
    handlers.add("PressDown", &DrivingControls::PressDown);
    handlers.add("ReleaseUp", &DrivingControls::ReleaseUp);
    handlers.add("ReleaseDown", &DrivingControls::ReleaseDown);
    handlers.add("PressUpDown", &DrivingControls::PressUpDown);
    handlers.add("ReleaseUpDown", &DrivingControls::ReleaseUpDown);
    handlers.add("ResolveUpDownSliderAction", &DrivingControls::ResolveUpDownSliderAction);
    handlers.add("PressLeftRightSlider", &DrivingControls::PressLeftRightSlider);
    handlers.add("ReleaseLeftRightSlider", &DrivingControls::ReleaseLeftRightSlider);
    handlers.add("ForwardButtonValueChange", &DrivingControls::ForwardButtonValueChange);
    handlers.add("BackButtonValueChange", &DrivingControls::BackButtonValueChange);
    handlers.add("SetLeftRightButtonTurn", &DrivingControls::SetLeftRightButtonTurn);
    handlers.add("ToggleRotation", &DrivingControls::ToggleRotation);
    handlers.add("ToggleRotationFront", &DrivingControls::ToggleRotationFront);
    handlers.add("EnableControls", &DrivingControls::EnableControls);
    handlers.add("DisableControls", &DrivingControls::DisableControls);
    handlers.add("EnableFirstControls", &DrivingControls::EnableFirstControls);
    handlers.add("ShowControlOutline", &DrivingControls::ShowControlOutline);
    handlers.add("RemoveOutlines", &DrivingControls::RemoveOutlines);
    handlers.add("ShowAllControls", &DrivingControls::ShowAllControls);
    handlers.add("HideAllOnScreenButtons", &DrivingControls::HideAllOnScreenButtons);
    handlers.add("ShowAllOnScreenButtons", &DrivingControls::ShowAllOnScreenButtons);
    handlers.add("TurnOnForkliftControls", &DrivingControls::TurnOnForkliftControls);
    handlers.add("TurnOffForkliftControls", &DrivingControls::TurnOffForkliftControls);
    handlers.add("SetWheelSteering", &DrivingControls::SetWheelSteering);
    handlers.add("SetButtonsSteering", &DrivingControls::SetButtonsSteering);
    handlers.add("SetGamepadSteering", &DrivingControls::SetGamepadSteering);
    handlers.add("SetSliderSteering", &DrivingControls::SetSliderSteering);
    handlers.add("SetControlsToWheel", &DrivingControls::SetControlsToWheel);
    handlers.add("SetControlsToButtons", &DrivingControls::SetControlsToButtons);
    handlers.add("SetControlsToSlider", &DrivingControls::SetControlsToSlider);
    handlers.add("SetControlsToGamepad", &DrivingControls::SetControlsToGamepad);
    handlers.add("SteeringLeft", &DrivingControls::SteeringLeft);
    handlers.add("SteeringRight", &DrivingControls::SteeringRight);
    handlers.add("SteeringToggle", &DrivingControls::SteeringToggle);
    handlers.add("SetWheelNormalSensitivity", &DrivingControls::SetWheelNormalSensitivity);
    handlers.add("SetWheelHiSensitivity", &DrivingControls::SetWheelHiSensitivity);
    handlers.add("SteeringSensitivityToggle", &DrivingControls::SteeringSensitivityToggle);
    handlers.add("ToggleSteeringWheelOn", &DrivingControls::ToggleSteeringWheelOn);
    handlers.add("ToggleSteeringWheelOff", &DrivingControls::ToggleSteeringWheelOff);
    handlers.add("ShowGamepadDetectedPopup", &DrivingControls::ShowGamepadDetectedPopup);
    handlers.add("GamepadDetectedPopup_Question_Yes", &DrivingControls::GamepadDetectedPopup_Question_Yes);
    handlers.add("GamepadDetectedPopup_Question_No", &DrivingControls::GamepadDetectedPopup_Question_No);
    handlers.add("ShowGamepadControlsIngame", &DrivingControls::ShowGamepadControlsIngame);
    handlers.add("HideGamepadControlsIngame", &DrivingControls::HideGamepadControlsIngame);
}

}  // namespace trovanix
