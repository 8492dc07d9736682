// The level flow around the driving controls: the start popup that locks the controls until it is
// closed, the start panel that may offer the gamepad, pausing, and the pause panel's steering icons.

#include "core/LevelIds.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Localization.h"
#include "profile/PlayerDataManager.h"
#include "session/UIManager.h"

namespace trovanix {

namespace {
void show(GameObject* o, bool on) {
    if (o) o->SetActive(on);
}
constexpr float kCooldownSeconds = 0.1f;
}  // namespace

bool UIManager::isTutorialScene() const { return engine().activeSceneName() == "0"; }

LevelKind UIManager::currentLevelKind() const { return LevelKindOfScene(engine().activeSceneName()); }

void UIManager::StartSession() {
    if (!isTutorialScene()) ShowPopup(0);
}

void UIManager::ShowPopup(int id) {
    ReleaseControls();
    _controlsLocked = true;
    if (id == 0) show(levelStartPopup, true);
}

void UIManager::HidePopup(GameObject*) {
    _pauseCooldown = kCooldownSeconds;
    show(levelStartPopup, false);
    _controlsLocked = false;
    ShowAllControls();
}

void UIManager::DisableStartPanel() {
    show(levelStartPopup, false);
    if (!isTutorialScene()) OfferGamepadDetectedPopup();
}

void UIManager::ShowLevelObjective() {
    engine().log().info("ShowPopup Called... " + Localization::of(engine()).Get("DeliverThePalletsLabel"));
}

void UIManager::TogglePauseWidget() {
    if (pauseWidgetVisible) {
        pauseWidgetVisible = false;
        show(pauseWidget, false);
        _pauseCooldown = kCooldownSeconds;
        engine().time().setTimeScale(1);
    } else {
        UpdateSteeringButtons();
        pauseWidgetVisible = true;
        show(pauseWidget, true);
        _pauseCooldown = kCooldownSeconds;
        engine().time().setTimeScale(0);
    }
    if (_settingsAreDirty && _pdM) {
        _pdM->SaveUserData();
        _settingsAreDirty = false;
    }
}

void UIManager::ToggleCamerasWidget() {}
void UIManager::ToggleForksCamera() {}

void UIManager::UpdateSteeringButtons() {
    if (!_pdM) return;
    switch (_pdM->GetPlayerSettings(2)) {
        case 0:
            show(_ControlsWheelIcon, true);
            show(_ControlsButtonsIcon, false);
            show(_ControlsSliderIcon, false);
            break;
        case 1:
            show(_ControlsButtonsIcon, true);
            show(_ControlsWheelIcon, false);
            show(_ControlsSliderIcon, false);
            break;
        default: break;
    }
    switch (_pdM->GetPlayerSettings(17)) {
        case 0:
            show(_ControlsNormalSensitivityIcon, true);
            show(_ControlsHiSensitivityIcon, false);
            break;
        case 1:
            show(_ControlsHiSensitivityIcon, true);
            show(_ControlsNormalSensitivityIcon, false);
            break;
        default: break;
    }
}

void UIManager::describeSessionFields(FieldTable<UIManager>& fields) {
    fields.add("levelStartPopup", &UIManager::levelStartPopup);
    fields.add("pauseWidget", &UIManager::pauseWidget);
    fields.add("_ControlsButtonsIcon", &UIManager::_ControlsButtonsIcon);
    fields.add("_ControlsWheelIcon", &UIManager::_ControlsWheelIcon);
    fields.add("_ControlsSliderIcon", &UIManager::_ControlsSliderIcon);
    fields.add("_ControlsNormalSensitivityIcon", &UIManager::_ControlsNormalSensitivityIcon);
    fields.add("_ControlsHiSensitivityIcon", &UIManager::_ControlsHiSensitivityIcon);
}

void UIManager::describeSessionHandlers(HandlerTable<UIManager>& handlers) {
    handlers.add("ShowStartPopup", &UIManager::ShowStartPopup);
    handlers.add("HidePopup", &UIManager::HidePopup);
    handlers.add("DisableStartPanel", &UIManager::DisableStartPanel);
    handlers.add("TogglePauseWidget", &UIManager::TogglePauseWidget);
    handlers.add("ToggleCamerasWidget", &UIManager::ToggleCamerasWidget);
    handlers.add("ToggleForksCamera", &UIManager::ToggleForksCamera);
    handlers.add("UpdateSteeringButtons", &UIManager::UpdateSteeringButtons);
}

}  // namespace trovanix
