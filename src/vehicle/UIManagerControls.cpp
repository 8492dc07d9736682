// The driving controls of the in-level controller: the named control states the forklift polls
// every physics step, the handlers the on-screen widgets call, the pedals and the fork slider,
// the four control schemes, the control groups the level flow reveals and hides, gamepad polling
// and the gamepad-detected popup.

#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/ui/Tween.h"
#include "platform/ui/Widget.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"
#include "vehicle/FloatText.h"
#include "vehicle/SteeringWheel.h"
#include "vehicle/UIManagerLinks.h"

namespace trovanix {

namespace {

// Index of the stored scheme, whose value is one of the kScheme constants below. The slider scheme
// has no value of its own; its setters store kSchemeWheel.
constexpr int kSettingControlScheme = 2;
constexpr int kSettingWheelSensitivity = 17;
constexpr int kSettingInvertUpDown = 21;
constexpr int kSchemeWheel = 0;
constexpr int kSchemeButtons = 1;
constexpr int kSchemeGamepad = 2;

// Stick and trigger readings within these limits count as released, so a pad at rest that reads
// slightly off zero does not steer or drive.
constexpr float kStickDeadZone = 0.05f;
constexpr float kTriggerDeadZone = 0.05f;
constexpr float kForkStickThreshold = 0.5f;
constexpr float kDpadThreshold = 0.5f;
// Between the two slider limits lies a neutral band, 0.55 to 0.65, where the fork direction is
// left as it was.
constexpr float kSliderDownBelow = 0.55f;
constexpr float kSliderUpAbove = 0.65f;
// Game seconds that must pass before the gamepad is polled again after its controls screen opens
// or closes.
constexpr float kCooldownSeconds = 0.1f;

// Scene references may be unset, so the helpers here accept null and do nothing. Callers can then
// list their widgets without checking each one.
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}

void showAll(const std::vector<GameObject*>& objects, bool on) {
    for (GameObject* o : objects) show(o, on);
}

// Null for an empty list, which show and startAlphaTween both accept.
GameObject* first(const std::vector<GameObject*>& objects) { return objects.empty() ? nullptr : objects.front(); }

// Restarts the fade-in of a control that was just revealed.
void startAlphaTween(GameObject* o) {
    if (!o) return;
    // A control without a TweenAlpha is left alone and simply appears with no fade.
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

// ---- Profile settings ------------------------------------------------------------------------

int UIManager::setting(int index) const { return _pdM ? _pdM->GetPlayerSettings(index) : 0; }

// Without a player data manager the change is dropped and setting() reads 0, which selects the
// wheel scheme, normal sensitivity and an uninverted fork slider.
void UIManager::changeSetting(int index, int value) {
    if (_pdM) _pdM->ChangePlayerSettings(index, value);
}

bool UIManager::gamepadConnected() const { return engine().input().gamepad.connected; }

// ---- Lifecycle -------------------------------------------------------------------------------

void UIManager::AwakeControls() {
    // Must run before StartControls, which uses _input without a null check.
    const auto file = engine().options().contentDir / "config" / "input_actions.json";
    try {
        _input = InputActionAsset::load(engine().input(), file);
    } catch (const InputActionsError& e) {
        engine().log().error(std::string("Input actions not loaded: ") + e.what());
        // An asset with no maps stands in after a load error, so _input is still valid and the
        // game starts. The action pointers are null-checked where they are read.
        _input = std::make_unique<InputActionAsset>(engine().input(), std::vector<InputActionMap>{});
    }
}

void UIManager::StartControls() {
    // The actions are looked up once and the pointers kept, so polling does no search by name. Two
    // of them are named after triggers but hold the bumper actions.
    leftTriggerAction = _input->FindAction("BumperLeft");
    rightTriggerAction = _input->FindAction("BumperRight");
    _cameraZoomAction = _input->FindAction("Player/CameraZoom");
    _cameraRotateAction = _input->FindAction("Player/CameraRotate");

    if (!isTutorialScene()) {
        // True here means a stored gamepad scheme is used only with a pad connected; otherwise the
        // wheel is chosen, and SetWheelSteering also writes that choice to the profile.
        applySchemeFromSettings(true);
        // Until the start popup closes.
        HideAllOnScreenButtons();
        return;
    }
    // In the tutorial a connected pad only brings up the gamepad icons here; the stored scheme is
    // not applied.
    if (gamepadConnected()) {
        show(GamepadControlsIconInTutorial, true);
        setGamepadIcons(true);
        show(_steeringPopupOnHUD, false);
    }
    // The tutorial reveals these one by one.
    _cameraControlLocked = true;
    // Hides steering, fork lift and pedals by group id. EnableControls with the same ids brings
    // them back.
    DisableControls(0);
    DisableControls(1);
    DisableControls(4);
    show(angleButton, false);
    show(cameraButton, false);
}

// Turns the stored number into a full scheme switch. With gamepadOnlyWhenConnected false, the
// gamepad scheme is applied even if no pad is present. An unknown number changes nothing.
void UIManager::applySchemeFromSettings(bool gamepadOnlyWhenConnected) {
    switch (setting(kSettingControlScheme)) {
        case kSchemeGamepad:
            if (!gamepadOnlyWhenConnected || gamepadConnected()) SetGamepadSteering();
            else SetWheelSteering();
            break;
        case kSchemeButtons: SetButtonsSteering(); break;
        case kSchemeWheel: SetWheelSteering(); break;
        default: break;
    }
}

// Polls the gamepad first and then sums up the presses, so _touchingControls also reflects what
// the pad has just set in the shared flags.
void UIManager::UpdateControls() {
    if (_usingJoystickControls) {
        // Game time: the cooldown does not run down while the game is paused.
        if (_pauseCooldown > 0) _pauseCooldown -= engine().time().deltaTime();
        // Polling resumes in the frame where the cooldown reaches zero or less. With 0.03 s
        // frames, 0.1 goes 0.07, 0.04, 0.01, -0.02, so the fourth frame polls.
        if (_pauseCooldown <= 0) UpdateJoystickControls();
    }
    _touchingControls = _forwardPressed || _brakePressed || _leftPressed || _rightPressed ||
                        _leftRightSliderPressed || _upPressed || _downPressed || _upDownPressed ||
                        (_sW && _sW->isPressed());
}

// ---- What the forklift reads -----------------------------------------------------------------

bool UIManager::GetControls(std::string_view id) const {
    // The ids are matched exactly, case included, and an unknown one reads as not pressed. Rename
    // an id only together with the code that asks for it.
    if (id == "forward") return _forwardPressed;
    if (id == "brake") return _brakePressed;
    if (id == "left") return _leftPressed;
    if (id == "right") return _rightPressed;
    if (id == "leftRightSlider") return _leftRightSliderPressed;
    if (id == "up") return _upPressed;
    if (id == "down") return _downPressed;
    return false;
}

float UIManager::GetForwardButtonSpeed() const {
    // With touch controls the speed is the pedal slider's position, or 0 if there is no slider.
    if (!_usingJoystickControls) return _forwardButtonSlider ? _forwardButtonSlider->value() : 0.0f;
    const float trigger = gamepadConnected() ? engine().input().gamepad.rightTrigger : 0.0f;
    // A trigger at zero gives full speed because the bumper can also drive and has no travel to
    // read: trigger 0.4 returns 0.4, bumper alone returns 1. The result is 1 even with nothing
    // pressed, so it means something only together with GetControls("forward").
    return trigger != 0.0f ? trigger : 1.0f;
}

// Same rule as the forward speed, read from the left trigger: a zero trigger returns 1, so check
// GetControls("brake") as well.
float UIManager::GetReverseButtonSpeed() const {
    if (!_usingJoystickControls) return _reverseButtonSlider ? _reverseButtonSlider->value() : 0.0f;
    const float trigger = gamepadConnected() ? engine().input().gamepad.leftTrigger : 0.0f;
    return trigger != 0.0f ? trigger : 1.0f;
}

// Puts both pedal sliders back to zero; the pressed flags are separate and are cleared by the
// release handlers.
void UIManager::ZeroButtonSliders() {
    if (_forwardButtonSlider) _forwardButtonSlider->setValue(0);
    if (_reverseButtonSlider) _reverseButtonSlider->setValue(0);
}

// The gamepad scheme reports 0 and skips the inversion, since the pad moves the forks through the
// up and down flags alone. For the other schemes inversion mirrors the value, so 0.75 becomes
// 0.25.
float UIManager::GetUpDownSlider() {
    float v = 0;
    if (setting(kSettingControlScheme) != kSchemeGamepad) {
        v = _upDownSlider ? _upDownSlider->value() : 0.0f;
        if (setting(kSettingInvertUpDown) != 0) v = 1.0f - v;
    }
    // Called every physics step: the line is formatted on the stack and only when info lines
    // are kept at all.
    Log& log = engine().log();
    if (log.minimumLevel() <= LogLevel::Info) log.info(prefixedFloat("V = ", v).view());
    return v;
}

// Reads as centred when no steering wheel is assigned.
float UIManager::steeringWheelInput() const { return _sW ? _sW->GetInput() : 0.0f; }

float UIManager::GetLeftRightButtonTurn() const { return _leftRightButtonSlider ? _leftRightButtonSlider->value() : 0.0f; }

void UIManager::SetLeftRightButtonTurn(float _value) {
    if (_leftRightButtonSlider) _leftRightButtonSlider->setValue(_value);
}

// ---- Widget handlers -------------------------------------------------------------------------

void UIManager::PressForward() {
    // The lock blocks new presses only. The release handlers ignore it, so a control held when the
    // lock begins can still be let go.
    if (_controlsLocked) return;
    _forwardPressed = true;
    // Driving forward aims the camera at the forklift itself, undoing the reverse target set by
    // PressBrake. Gamepad polling repeats this call while the trigger is held.
    if (_cameraScript && _fController)
        if (GameObject* node = controls_link::objectOf(*_fController)) controls_link::follow(*_cameraScript, *node, false);
}

void UIManager::ReleaseForward() { _forwardPressed = false; }

// Leaves _forwardPressed as it is, so on screen both pedals can be down together. The gamepad code
// clears the other pedal itself before calling here.
void UIManager::PressBrake() {
    if (_controlsLocked) return;
    _brakePressed = true;
    // While reversing, the camera follows the forklift's reverse target, if it has one, instead of
    // its own object.
    if (_cameraScript && _fController)
        if (GameObject* node = controls_link::reverseTargetOf(*_fController))
            controls_link::follow(*_cameraScript, *node, false);
}

void UIManager::ReleaseBrake() { _brakePressed = false; }

// Left and right exclude each other, so the newest press wins. The button's container leans 30
// degrees about Y as press feedback until ReleaseLeft straightens it.
void UIManager::PressLeft() {
    if (_controlsLocked) return;
    _leftPressed = true;
    _rightPressed = false;
    setEuler(LeftButtonContainer, {0, 30, 0});
}

// Mirror of PressLeft, leaning the other way.
void UIManager::PressRight() {
    if (_controlsLocked) return;
    _leftPressed = false;
    _rightPressed = true;
    setEuler(RightButtonContainer, {0, -30, 0});
}

// Clears only its own side, so releasing left does not cancel a right press that replaced it.
void UIManager::ReleaseLeft() {
    _leftPressed = false;
    setEuler(LeftButtonContainer, {0, 0, 0});
}

void UIManager::ReleaseRight() {
    _rightPressed = false;
    setEuler(RightButtonContainer, {0, 0, 0});
}

// Up and down are exclusive too; the later press replaces the earlier one.
void UIManager::PressUp() {
    if (_controlsLocked) return;
    _upPressed = true;
    _downPressed = false;
}

void UIManager::PressDown() {
    if (_controlsLocked) return;
    _downPressed = true;
    _upPressed = false;
}

void UIManager::ReleaseUp() { _upPressed = false; }
void UIManager::ReleaseDown() { _downPressed = false; }

// Marks the fork slider as held without picking a direction. ResolveUpDownSliderAction does that
// from the slider value, and only while this flag is set.
void UIManager::PressUpDown() {
    if (_controlsLocked) return;
    _upDownPressed = true;
}

// The held flag drops at once, while the slider and the direction flags are reset 0.01 s later. A
// slider change that arrives after the release is therefore ignored, and the reset to 0 is not
// taken for a move down.
void UIManager::ReleaseUpDown() {
    _upDownPressed = false;
    Invoke("ZeroSliderAfterTimeout", 0.01, [this] { ZeroSliderAfterTimeout(); });
}

void UIManager::ZeroSliderAfterTimeout() {
    engine().log().info("ZERO SLIDER");
    if (_upDownSlider) _upDownSlider->setValue(0);
    _upPressed = false;
    _downPressed = false;
    // The handle rests at 20 degrees, close to the 19.8 that a value of 0.6 gives, so it looks
    // neutral although the stored value is 0.
    setEuler(_upDownSliderModel, {0, 0, 20});
}

// Turns the slider position into an up or down press. A value of 0.3 means down, 0.8 means up, and
// inversion swaps the two. At 0.6 neither pointer is set, so the earlier direction stays in force.
void UIManager::ResolveUpDownSliderAction(float value) {
    if (!_upDownPressed) return;
    const bool inverted = setting(kSettingInvertUpDown) != 0;
    bool* chosen = nullptr;
    bool* opposite = nullptr;
    if (value < kSliderDownBelow) {
        chosen = inverted ? &_upPressed : &_downPressed;
        opposite = inverted ? &_downPressed : &_upPressed;
    } else if (value > kSliderUpAbove) {
        chosen = inverted ? &_downPressed : &_upPressed;
        opposite = inverted ? &_upPressed : &_downPressed;
    }
    // The opposite direction is cleared even under the lock, but a new one starts only when
    // unlocked. Forks can thus be stopped but not set moving while locked.
    if (chosen) {
        *opposite = false;
        if (!_controlsLocked) *chosen = true;
    }
    // The handle tilts with the value, from 0 degrees at 0 to 33 at 1, whether or not a direction
    // was chosen.
    setEuler(_upDownSliderModel, {0, 0, value * 33});
}

// Records only that the steering slider is held; its position is read through
// GetLeftRightButtonTurn.
void UIManager::PressLeftRightSlider() {
    if (_controlsLocked) return;
    _leftRightSliderPressed = true;
}

void UIManager::ReleaseLeftRightSlider() { _leftRightSliderPressed = false; }

// Tilts the pedal model from 15 degrees at rest to 45 at full travel. It is visual only and sets
// no pressed flag.
void UIManager::ForwardButtonValueChange(float value) { setEuler(ForwardButtonModel, {value * 30 + 15, 0, 0}); }
void UIManager::BackButtonValueChange(float value) { setEuler(BackButtonModel, {value * 30 + 15, 0, 0}); }

// Needs an unlocked state and a forklift in control. The gamepad's West button comes through here
// too, so the same check covers both.
void UIManager::ToggleRotation() {
    if (!_controlsLocked && _fController) controls_link::toggleRotation(*_fController);
}

void UIManager::ToggleRotationFront() {
    if (!_controlsLocked && _fController) controls_link::toggleRotationFront(*_fController);
}

// ---- Level-flow operations -------------------------------------------------------------------

void UIManager::ReleaseControls() {
    // Steering is let go through its release handlers rather than by clearing the flags, because
    // they also straighten the tilted button containers.
    _forwardPressed = false;
    _brakePressed = false;
    _upPressed = false;
    _downPressed = false;
    ReleaseLeft();
    ReleaseRight();
}

// Reveals one control group with a fade: 0 steering, 1 fork lift, 2 fork angle, 3 camera, 4
// pedals, 5 forks camera. DisableControls uses the same ids, so change both together. Under the
// gamepad scheme nothing is revealed.
void UIManager::EnableControls(int _id) {
    if (setting(kSettingControlScheme) == kSchemeGamepad) return;
    switch (_id) {
        case 0:
            // The steering widget depends on the scheme flags, not on the stored setting, because
            // the setting cannot tell the slider from the wheel.
            if (_buttonControl) {
                setGroups(true, false, false);
                // The two buttons are also shown one by one because DisableControls(0) hides them
                // that way, which showing their group may not undo.
                show(leftButton, true);
                show(rightButton, true);
                startAlphaTween(leftButton);
                startAlphaTween(rightButton);
                engine().log().info("Button Controls set");
            } else if (_sliderControl) {
                setGroups(false, false, true);
                startAlphaTween(first(_sliderControls));
                engine().log().info("Slider Controls set");
            } else if (_steeringWheelControl) {
                setGroups(false, true, false);
                // Only the first object of the group fades in; the others are just switched on.
                // The slider group works the same way.
                startAlphaTween(first(_steeringWheelControls));
                engine().log().info("Wheel Controls set");
            }
            break;
        case 1:
            show(upButton, true);
            show(downButton, true);
            startAlphaTween(upButton);
            startAlphaTween(downButton);
            break;
        case 2:
            show(angleButton, true);
            startAlphaTween(angleButton);
            break;
        case 3:
            show(cameraButton, true);
            startAlphaTween(cameraButton);
            break;
        case 4:
            show(reverseButton, true);
            show(forwardButton, true);
            startAlphaTween(reverseButton);
            startAlphaTween(forwardButton);
            break;
        case 5:
            show(forksCameraButton, true);
            startAlphaTween(forksCameraButton);
            break;
        default: break;
    }
}

// Unlike EnableControls, this also works under the gamepad scheme.
void UIManager::DisableControls(int _id) {
    switch (_id) {
        case 0:
            // Hides steering for whichever scheme is active without asking. For wheel and slider
            // only the first listed object is switched off, and setGroups turns it on again with
            // the rest.
            show(leftButton, false);
            show(rightButton, false);
            show(first(_steeringWheelControls), false);
            show(first(_sliderControls), false);
            break;
        case 1:
            show(upButton, false);
            show(downButton, false);
            break;
        case 2: show(angleButton, false); break;
        case 3: show(cameraButton, false); break;
        case 4:
            show(reverseButton, false);
            show(forwardButton, false);
            break;
        case 5: show(forksCameraButton, false); break;
        default: break;
    }
}

// These ids are not those of EnableControls: here 0 is the pedals, 1 the steering buttons, 2 the
// fork lift, 3 the camera, 4 the fork angle and 5 the forks camera. Passing an id meant for the
// other method highlights the wrong control.
void UIManager::ShowControlOutline(int _id) {
    switch (_id) {
        case 0:
            for (Outline* o : _pedalsOutline) setWidth(o, 100);
            break;
        case 1:
            for (Outline* o : _wheelButtonsOutline) setWidth(o, 100);
            break;
        case 2: setWidth(_upDownOutline, 100); break;
        case 3: setWidth(_cameraOutline, 50); break;
        case 4: setWidth(_forkAngleOutline, 50); break;
        case 5: setWidth(_forkCameraOutline, 50); break;
        default: break;
    }
}

// Zero width takes an outline away. An outline added to ShowControlOutline needs a line here too,
// or it stays lit.
void UIManager::RemoveOutlines() {
    for (Outline* o : _pedalsOutline) setWidth(o, 0);
    for (Outline* o : _wheelButtonsOutline) setWidth(o, 0);
    setWidth(_upDownOutline, 0);
    setWidth(_cameraOutline, 0);
    setWidth(_forkAngleOutline, 0);
    setWidth(_forkCameraOutline, 0);
}

// Switches the single buttons on first, then picks the steering group from the scheme flags. In
// the gamepad scheme no flag is set, so the stored setting is checked last.
void UIManager::ShowAllControls() {
    show(upButton, true);
    show(downButton, true);
    show(angleButton, true);
    show(forksCameraButton, true);
    show(cameraButton, true);
    show(forwardButton, true);
    show(reverseButton, true);

    if (_buttonControl) {
        setGroups(true, false, false);
    } else if (_sliderControl) {
        setGroups(false, false, true);
    } else if (_steeringWheelControl) {
        setGroups(false, true, false);
    } else if (setting(kSettingControlScheme) == kSchemeGamepad) {
        setGroups(false, false, false);
        // Takes back the buttons shown a few lines above, since the pad replaces them.
        setOnScreenButtonsShown(false, true);
        setGamepadIcons(true);
        if (!isTutorialScene()) show(_steeringPopupOnHUD, true);
    }
    // Undoes the HideAllOnScreenButtons call from StartControls; until then the shared object
    // keeps the buttons hidden whatever their own state.
    ShowAllOnScreenButtons();

    const LevelKind kind = currentLevelKind();
    // Sandbox and Rodeo get the extra front rotation button instead of an objective.
    // PalletPressure gets neither here.
    if (kind == LevelKind::Sandbox || kind == LevelKind::Rodeo) show(_additionalFrontRotationButton, true);
    else if (kind != LevelKind::PalletPressure) ShowLevelObjective();
    // For this kind the scheme is not applied again and no start panel timer is set.
    if (kind == LevelKind::PalletPressure) return;

    // False keeps a stored gamepad scheme even if the pad is not connected at this moment, unlike
    // the call in StartControls.
    if (!isTutorialScene()) applySchemeFromSettings(false);
    Invoke("DisableStartPanel", 1.0, [this] { DisableStartPanel(); });
}

// Toggles one shared object and leaves each button's own state alone, so ShowAllOnScreenButtons
// does not reveal a control that DisableControls has hidden.
void UIManager::HideAllOnScreenButtons() { show(OnScreenButtons, false); }
void UIManager::ShowAllOnScreenButtons() { show(OnScreenButtons, true); }
void UIManager::TurnOnForkliftControls() { show(_forkliftControls, true); }
void UIManager::TurnOffForkliftControls() { show(_forkliftControls, false); }

// ---- Control schemes -------------------------------------------------------------------------

void UIManager::setOnScreenButtonsShown(bool shown, bool withFrontTilt) {
    show(upButton, shown);
    show(downButton, shown);
    show(angleButton, shown);
    if (withFrontTilt) show(_additionalFrontRotationButton, shown);
    show(forksCameraButton, shown);
    show(cameraButton, shown);
    show(forwardButton, shown);
    show(reverseButton, shown);
}

// The arguments are arrows, wheel, sliders, in that order, and callers pass at most one true. The
// lists are applied one after another, so an object in two of them ends in the state of the later
// one.
void UIManager::setGroups(bool arrows, bool wheel, bool sliders) {
    showAll(_arrowControls, arrows);
    showAll(_steeringWheelControls, wheel);
    showAll(_sliderControls, sliders);
}

void UIManager::setGamepadIcons(bool shown) { showAll(AllGamepadIcons, shown); }

// A full switch: scheme flags, widgets, stored setting and icons change together. Other code reads
// either the flags or the setting, so they must not drift apart.
void UIManager::SetWheelSteering() {
    _steeringWheelControl = true;
    _buttonControl = false;
    _sliderControl = false;
    setOnScreenButtonsShown(true, true);
    setGroups(false, true, false);
    changeSetting(kSettingControlScheme, kSchemeWheel);
    setGamepadIcons(false);
    // Applying the stored sensitivity is what sets the wheel's maxAngle, replacing the component's
    // default of 500 or the value from the scene.
    if (setting(kSettingWheelSensitivity) != 0) SetWheelHiSensitivity();
    else SetWheelNormalSensitivity();
}

void UIManager::SetButtonsSteering() {
    _steeringWheelControl = false;
    _buttonControl = true;
    _sliderControl = false;
    setOnScreenButtonsShown(true, true);
    setGroups(true, false, false);
    changeSetting(kSettingControlScheme, kSchemeButtons);
    setGamepadIcons(false);
}

// All three flags go false, so code that looks for this scheme has to read the stored setting.
// _usingJoystickControls is what makes UpdateControls poll the pad.
void UIManager::SetGamepadSteering() {
    _steeringWheelControl = false;
    _buttonControl = false;
    _sliderControl = false;
    setOnScreenButtonsShown(false, true);
    setGroups(false, false, false);
    changeSetting(kSettingControlScheme, kSchemeGamepad);
    engine().log().warning("Setting Gamepad Steering");
    setGamepadIcons(true);
    if (!isTutorialScene()) show(_steeringPopupOnHUD, true);
    _usingJoystickControls = true;
}

// Stored as the wheel scheme, so only _sliderControl remembers the slider; the next
// applySchemeFromSettings switches to the wheel.
void UIManager::SetSliderSteering() {
    _steeringWheelControl = false;
    _buttonControl = false;
    _sliderControl = true;
    setGroups(false, false, true);
    changeSetting(kSettingControlScheme, kSchemeWheel);
}

// Records the choice and closes the popup without touching the widgets. They follow when
// EnableControls(0) or ShowAllControls next reads the flags. The buttons and slider versions below
// work the same way.
void UIManager::SetControlsToWheel() {
    _steeringWheelControl = true;
    _buttonControl = false;
    _sliderControl = false;
    changeSetting(kSettingControlScheme, kSchemeWheel);
    HidePopup(nullptr);
}

void UIManager::SetControlsToButtons() {
    _steeringWheelControl = false;
    _buttonControl = true;
    _sliderControl = false;
    changeSetting(kSettingControlScheme, kSchemeButtons);
    HidePopup(nullptr);
}

void UIManager::SetControlsToSlider() {
    _steeringWheelControl = false;
    _buttonControl = false;
    _sliderControl = true;
    changeSetting(kSettingControlScheme, kSchemeWheel);
    HidePopup(nullptr);
}

// Unlike its siblings this makes the full switch, so the on-screen controls vanish at once.
void UIManager::SetControlsToGamepad() {
    SetGamepadSteering();
    _usingJoystickControls = true;
    HidePopup(nullptr);
}

// Steps wheel, buttons, gamepad and back to wheel, leaving out the gamepad when none is connected.
// The scheme is read once up front because the setters overwrite it.
void UIManager::SteeringRight() {
    _settingsAreDirty = true;
    const int scheme = setting(kSettingControlScheme);
    if (scheme == kSchemeWheel) SetButtonsSteering();
    else if (scheme == kSchemeButtons && gamepadConnected()) SetGamepadSteering();
    else SetWheelSteering();
    UpdateSteeringButtons();
}

// Steps the other way: wheel to gamepad, or to buttons without a pad, gamepad to buttons, buttons
// to wheel. An unknown stored scheme is left alone, whereas SteeringRight moves it to the wheel.
void UIManager::SteeringLeft() {
    _settingsAreDirty = true;
    switch (setting(kSettingControlScheme)) {
        case kSchemeWheel:
            if (gamepadConnected()) SetGamepadSteering();
            else SetButtonsSteering();
            break;
        case kSchemeButtons: SetWheelSteering(); break;
        case kSchemeGamepad: SetButtonsSteering(); break;
        default: break;
    }
    UpdateSteeringButtons();
}

// Swaps wheel and buttons by their flags. With the slider or gamepad active neither branch runs
// and the scheme stays, though the settings are still marked dirty.
void UIManager::SteeringToggle() {
    _settingsAreDirty = true;
    if (_steeringWheelControl) SetButtonsSteering();
    else if (_buttonControl) SetWheelSteering();
    UpdateSteeringButtons();
}

// Sensitivity is set through the wheel's range, since GetInput divides by maxAngle. A 90 degree
// turn gives 0.25 with this range of 360 and 0.5 with the high setting's 180.
void UIManager::SetWheelNormalSensitivity() {
    if (_sW) _sW->maxAngle = 360;
    changeSetting(kSettingWheelSensitivity, 0);
}

void UIManager::SetWheelHiSensitivity() {
    if (_sW) _sW->maxAngle = 180;
    changeSetting(kSettingWheelSensitivity, 1);
}

void UIManager::SteeringSensitivityToggle() {
    _settingsAreDirty = true;
    if (setting(kSettingWheelSensitivity) != 0) SetWheelNormalSensitivity();
    else SetWheelHiSensitivity();
    UpdateSteeringButtons();
}

// Changes the visible group and the wheel flag only; the profile and the other scheme flags keep
// their values.
void UIManager::ToggleSteeringWheelOn() {
    _steeringWheelControl = true;
    showAll(_arrowControls, false);
    showAll(_sliderControls, false);
    showAll(_steeringWheelControls, true);
}

void UIManager::ToggleSteeringWheelOff() {
    _steeringWheelControl = false;
    showAll(_arrowControls, true);
    showAll(_steeringWheelControls, false);
}

// ---- Gamepad ---------------------------------------------------------------------------------

void UIManager::UpdateJoystickControls() {
    // Writes the same pressed flags as the on-screen widgets, so the forklift needs no gamepad
    // code of its own. Most presses go through the widget handlers and so respect the lock.
    const Input& input = engine().input();
    const GamepadState& pad = input.gamepad;
    if (!pad.connected) return;

    // The stick acts as a left or right button here: -0.2 presses left, while 0.04 is inside the
    // dead zone and releases both sides.
    if (pad.leftStick.x < -kStickDeadZone) PressLeft();
    else if (pad.leftStick.x > kStickDeadZone) PressRight();
    else {
        ReleaseLeft();
        ReleaseRight();
    }

    // The right trigger wins over the left trigger and left bumper, which win over the right
    // bumper. Holding the left trigger with the right bumper therefore brakes. The other pedal is
    // cleared first because the press handlers do not do it.
    if (pad.rightTrigger > kTriggerDeadZone) {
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

    // Negative Y raises the forks and positive Y lowers them, each only past half travel.
    // Returning to the middle stops them even while locked.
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

    // Pause and camera widgets are opened without checking the lock here. wasPressedThisFrame
    // fires once per press, so holding a button does not flip them every frame.
    if (pad.wasPressedThisFrame(GamepadButton::Start)) TogglePauseWidget();
    if (pad.wasPressedThisFrame(GamepadButton::Select)) ToggleCamerasWidget();

    if (_cameraScript && !_controlsLocked) {
        const float zoom = _cameraZoomAction ? _cameraZoomAction->ReadValue() : 0.0f;
        const float rotate = _cameraRotateAction ? _cameraRotateAction->ReadValue() : 0.0f;
        // Zoom reverses the sign and rotation keeps it: a zoom reading of 0.8 gives -1, a rotate
        // reading of 0.8 gives 1. Readings within half travel give 0, which is sent as well so
        // that the camera is told when the input ends.
        const int zoomDirection = zoom > kDpadThreshold ? -1 : (zoom < -kDpadThreshold ? 1 : 0);
        const int rotateDirection = rotate < -kDpadThreshold ? -1 : (rotate > kDpadThreshold ? 1 : 0);
        controls_link::setGamepadZoom(*_cameraScript, zoomDirection);
        controls_link::setGamepadRotate(*_cameraScript, rotateDirection);
    }

    // No lock check here; ToggleRotation and ToggleRotationFront make their own.
    if (pad.wasPressedThisFrame(GamepadButton::South)) ToggleForksCamera();
    if (pad.wasPressedThisFrame(GamepadButton::West)) ToggleRotation();
    if (pad.wasPressedThisFrame(GamepadButton::East)) ToggleRotationFront();
}

// Asks only outside the tutorial, with a pad connected, another scheme stored and no earlier
// answer. Without a player data manager the question is not asked, as its answer could not be
// remembered.
void UIManager::OfferGamepadDetectedPopup() {
    if (isTutorialScene() || !gamepadConnected()) return;
    if (setting(kSettingControlScheme) == kSchemeGamepad) return;
    if (!_pdM || _pdM->_gamepadControlsDiscarded) return;
    ShowGamepadDetectedPopup();
}

void UIManager::ShowGamepadDetectedPopup() {
    show(GamepadDetectedPopup, true);
    // The gamepad drives while the question is open.
    _usingJoystickControls = true;
}

// The discarded flag is set for yes as well as no, so it really means the question has been
// answered and OfferGamepadDetectedPopup stays quiet.
void UIManager::GamepadDetectedPopup_Question_Yes() {
    show(GamepadDetectedPopup, false);
    if (_pdM) _pdM->_gamepadControlsDiscarded = true;
    SetGamepadSteering();
}

void UIManager::GamepadDetectedPopup_Question_No() {
    show(GamepadDetectedPopup, false);
    // Ends the polling that opening the popup started; the stored scheme was not changed, so touch
    // control simply goes on.
    _usingJoystickControls = false;
    if (_pdM) _pdM->_gamepadControlsDiscarded = true;
}

void UIManager::ShowGamepadControlsIngame() {
    // Does nothing if time is already stopped. Otherwise closing this screen, which sets the scale
    // to 1, would also end a pause begun elsewhere.
    if (engine().time().timeScale() == 0) return;
    show(_gamepadControlsScreenIngame, true);
    // With time stopped the cooldown cannot run down, so the pad does not drive the forklift while
    // the screen is open.
    _pauseCooldown = kCooldownSeconds;
    engine().time().setTimeScale(0);
}

void UIManager::HideGamepadControlsIngame() {
    show(_gamepadControlsScreenIngame, false);
    // Restores normal speed, not the scale found on opening. The full cooldown then starts again,
    // leaving a moment before the pad is read.
    engine().time().setTimeScale(1);
    _pauseCooldown = kCooldownSeconds;
}

// ---- The forklift in control -----------------------------------------------------------------

void UIManager::EnterForklift(Forklift_Controller& controller) {
    // A second forklift is ignored while one is in control; call LeaveForklift or RemoveForklift
    // first.
    if (_fController) return;
    TurnOnForkliftControls();
    AssignForkliftControl(controller);
    controls_link::activateControl(controller);
    // The camera is searched for on first need and then kept, and the press handlers use the same
    // pointer.
    if (!_cameraScript) _cameraScript = controls_link::findCamera(engine());
    if (_cameraScript)
        if (GameObject* node = controls_link::objectOf(controller)) controls_link::follow(*_cameraScript, *node, true);
}

// Stores a plain pointer, so the controller must stay alive until LeaveForklift or RemoveForklift
// clears it. It does not activate the controller. One without an arrow leaves the previous
// _directionalArrow in place.
void UIManager::AssignForkliftControl(Forklift_Controller& _fc) {
    _fController = &_fc;
    if (GameObject* arrow = controls_link::arrowOf(_fc)) _directionalArrow = arrow;
}

// Gives up control but keeps the forklift in the scene, so it can be entered again.
void UIManager::LeaveForklift() {
    if (!_fController) return;
    TurnOffForkliftControls();
    controls_link::deactivateControl(*_fController);
    _fController = nullptr;
}

// Hides the controls even when no forklift is assigned. Control is switched off before the object
// is destroyed, and the pointer is cleared last so that later presses do not reach a destroyed
// controller.
void UIManager::RemoveForklift() {
    TurnOffForkliftControls();
    if (_fController) {
        controls_link::deactivateControl(*_fController);
        if (GameObject* node = controls_link::objectOf(*_fController)) engine().Destroy(*node);
    }
    _fController = nullptr;
}

// ---- Scene configuration ---------------------------------------------------------------------

void UIManager::describeControlFields(FieldTable<UIManager>& fields) {
    // The strings are the names scene data uses to fill these fields, so renaming one breaks the
    // scenes that set it. This first entry lets a scene begin with gamepad polling already on.
    fields.add("_usingJoystickControls", &UIManager::_usingJoystickControls);
    fields.add("_arrowControls", &UIManager::_arrowControls);
    fields.add("_steeringWheelControls", &UIManager::_steeringWheelControls);
    fields.add("_sliderControls", &UIManager::_sliderControls);
    fields.add("AllGamepadIcons", &UIManager::AllGamepadIcons);
    fields.add("forwardButton", &UIManager::forwardButton);
    fields.add("reverseButton", &UIManager::reverseButton);
    fields.add("leftButton", &UIManager::leftButton);
    fields.add("rightButton", &UIManager::rightButton);
    fields.add("upButton", &UIManager::upButton);
    fields.add("downButton", &UIManager::downButton);
    fields.add("angleButton", &UIManager::angleButton);
    fields.add("_additionalFrontRotationButton", &UIManager::_additionalFrontRotationButton);
    fields.add("forksCameraButton", &UIManager::forksCameraButton);
    fields.add("cameraButton", &UIManager::cameraButton);
    fields.add("OnScreenButtons", &UIManager::OnScreenButtons);
    fields.add("_forkliftControls", &UIManager::_forkliftControls);
    fields.add("_steeringPopupOnHUD", &UIManager::_steeringPopupOnHUD);
    fields.add("GamepadDetectedPopup", &UIManager::GamepadDetectedPopup);
    fields.add("_gamepadControlsScreenIngame", &UIManager::_gamepadControlsScreenIngame);
    fields.add("GamepadControlsIconInTutorial", &UIManager::GamepadControlsIconInTutorial);
    fields.add("_forwardButtonSlider", &UIManager::_forwardButtonSlider);
    fields.add("_reverseButtonSlider", &UIManager::_reverseButtonSlider);
    fields.add("_leftRightButtonSlider", &UIManager::_leftRightButtonSlider);
    fields.add("_upDownSlider", &UIManager::_upDownSlider);
    fields.add("ForwardButtonModel", &UIManager::ForwardButtonModel);
    fields.add("BackButtonModel", &UIManager::BackButtonModel);
    fields.add("LeftButtonContainer", &UIManager::LeftButtonContainer);
    fields.add("RightButtonContainer", &UIManager::RightButtonContainer);
    fields.add("_upDownSliderModel", &UIManager::_upDownSliderModel);
    fields.add("_sW", &UIManager::_sW);
    fields.add("_pedalsOutline", &UIManager::_pedalsOutline);
    fields.add("_wheelButtonsOutline", &UIManager::_wheelButtonsOutline);
    fields.add("_upDownOutline", &UIManager::_upDownOutline);
    fields.add("_cameraOutline", &UIManager::_cameraOutline);
    fields.add("_forkAngleOutline", &UIManager::_forkAngleOutline);
    fields.add("_forkCameraOutline", &UIManager::_forkCameraOutline);
}

// Makes handlers callable by name from widgets. A new handler has to be added here to be reachable
// that way, and a changed string cuts off widgets that use the old one. Some entries take a float,
// such as the slider callbacks, and some an int group id.
void UIManager::describeControlHandlers(HandlerTable<UIManager>& handlers) {
    handlers.add("PressForward", &UIManager::PressForward);
    handlers.add("ReleaseForward", &UIManager::ReleaseForward);
    handlers.add("PressBrake", &UIManager::PressBrake);
    handlers.add("ReleaseBrake", &UIManager::ReleaseBrake);
    handlers.add("PressLeft", &UIManager::PressLeft);
    handlers.add("PressRight", &UIManager::PressRight);
    handlers.add("ReleaseLeft", &UIManager::ReleaseLeft);
    handlers.add("ReleaseRight", &UIManager::ReleaseRight);
    handlers.add("PressUp", &UIManager::PressUp);
    handlers.add("PressDown", &UIManager::PressDown);
    handlers.add("ReleaseUp", &UIManager::ReleaseUp);
    handlers.add("ReleaseDown", &UIManager::ReleaseDown);
    handlers.add("PressUpDown", &UIManager::PressUpDown);
    handlers.add("ReleaseUpDown", &UIManager::ReleaseUpDown);
    handlers.add("ResolveUpDownSliderAction", &UIManager::ResolveUpDownSliderAction);
    handlers.add("PressLeftRightSlider", &UIManager::PressLeftRightSlider);
    handlers.add("ReleaseLeftRightSlider", &UIManager::ReleaseLeftRightSlider);
    handlers.add("ForwardButtonValueChange", &UIManager::ForwardButtonValueChange);
    handlers.add("BackButtonValueChange", &UIManager::BackButtonValueChange);
    handlers.add("SetLeftRightButtonTurn", &UIManager::SetLeftRightButtonTurn);
    handlers.add("ToggleRotation", &UIManager::ToggleRotation);
    handlers.add("ToggleRotationFront", &UIManager::ToggleRotationFront);
    handlers.add("EnableControls", &UIManager::EnableControls);
    handlers.add("DisableControls", &UIManager::DisableControls);
    handlers.add("EnableFirstControls", &UIManager::EnableFirstControls);
    handlers.add("ShowControlOutline", &UIManager::ShowControlOutline);
    handlers.add("RemoveOutlines", &UIManager::RemoveOutlines);
    handlers.add("ShowAllControls", &UIManager::ShowAllControls);
    handlers.add("HideAllOnScreenButtons", &UIManager::HideAllOnScreenButtons);
    handlers.add("ShowAllOnScreenButtons", &UIManager::ShowAllOnScreenButtons);
    handlers.add("TurnOnForkliftControls", &UIManager::TurnOnForkliftControls);
    handlers.add("TurnOffForkliftControls", &UIManager::TurnOffForkliftControls);
    handlers.add("SetWheelSteering", &UIManager::SetWheelSteering);
    handlers.add("SetButtonsSteering", &UIManager::SetButtonsSteering);
    handlers.add("SetGamepadSteering", &UIManager::SetGamepadSteering);
    handlers.add("SetSliderSteering", &UIManager::SetSliderSteering);
    handlers.add("SetControlsToWheel", &UIManager::SetControlsToWheel);
    handlers.add("SetControlsToButtons", &UIManager::SetControlsToButtons);
    handlers.add("SetControlsToSlider", &UIManager::SetControlsToSlider);
    handlers.add("SetControlsToGamepad", &UIManager::SetControlsToGamepad);
    handlers.add("SteeringLeft", &UIManager::SteeringLeft);
    handlers.add("SteeringRight", &UIManager::SteeringRight);
    handlers.add("SteeringToggle", &UIManager::SteeringToggle);
    handlers.add("SetWheelNormalSensitivity", &UIManager::SetWheelNormalSensitivity);
    handlers.add("SetWheelHiSensitivity", &UIManager::SetWheelHiSensitivity);
    handlers.add("SteeringSensitivityToggle", &UIManager::SteeringSensitivityToggle);
    handlers.add("ToggleSteeringWheelOn", &UIManager::ToggleSteeringWheelOn);
    handlers.add("ToggleSteeringWheelOff", &UIManager::ToggleSteeringWheelOff);
    handlers.add("ShowGamepadDetectedPopup", &UIManager::ShowGamepadDetectedPopup);
    handlers.add("GamepadDetectedPopup_Question_Yes", &UIManager::GamepadDetectedPopup_Question_Yes);
    handlers.add("GamepadDetectedPopup_Question_No", &UIManager::GamepadDetectedPopup_Question_No);
    handlers.add("ShowGamepadControlsIngame", &UIManager::ShowGamepadControlsIngame);
    handlers.add("HideGamepadControlsIngame", &UIManager::HideGamepadControlsIngame);
}

}  // namespace trovanix
