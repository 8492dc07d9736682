#include "session/UIManager.h"

#include "profile/PlayerDataManager.h"

namespace trovanix {

void UIManager::Awake() {
    _pdM = PlayerDataManager::Instance(engine());
    AwakeControls();
}

// The input actions live while the controller is enabled.
void UIManager::OnEnable() {
    if (_input) _input->Enable();
}

void UIManager::OnDisable() {
    if (_input) _input->Disable();
}

void UIManager::Start() {
    StartControls();
    StartSession();
}

void UIManager::Update() {
    // The level flow's own per-frame steps (timer, music, arrow, summary bar) join here, around
    // the controls as their order needs: the timer starts from the previous frame's touch.
    UpdateControls();
}

TROVANIX_REGISTER_COMPONENT(UIManager) {
    UIManager::describeControlFields(fields);
    UIManager::describeSessionFields(fields);
}

TROVANIX_REGISTER_HANDLERS(UIManager) {
    UIManager::describeControlHandlers(handlers);
    UIManager::describeSessionHandlers(handlers);
}

}  // namespace trovanix
