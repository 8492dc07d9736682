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
    // The timer starts from the previous frame's touch, so the session's first steps run before
    // the controls take this frame's; the arrow and the summary bar follow them.
    UpdateSessionBeforeControls();
    UpdateControls();
    UpdateSessionAfterControls();
}

TROVANIX_REGISTER_COMPONENT(UIManager) {
    UIManager::describeControlFields(fields);
    UIManager::describeSessionFields(fields);
    UIManager::describeScoringFields(fields);
}

TROVANIX_REGISTER_HANDLERS(UIManager) {
    UIManager::describeControlHandlers(handlers);
    UIManager::describeSessionHandlers(handlers);
    UIManager::describeScoringHandlers(handlers);
}

}  // namespace trovanix
