#include "session/UIManager.h"

#include "profile/PlayerDataManager.h"

namespace trovanix {

void UIManager::Awake() {
    _pdM = PlayerDataManager::Instance(engine());
    _controls.Awake(_pdM);
}

void UIManager::OnEnable() { _controls.OnEnable(); }

void UIManager::OnDisable() { _controls.OnDisable(); }

void UIManager::Start() {
    _controls.Start();
    // The modes' parts find their level managers first: the level flow's start asks them.
    _survival.Start();
    _rodeo.Start();
    _flow.Start();
    _pauseSettings.Start();
}

void UIManager::Update() {
    // The timer starts from the previous frame's touch, so the session's first steps run before
    // the controls take this frame's; the arrow and the summary bar follow them.
    _flow.UpdateBeforeControls();
    _controls.Update();
    _flow.UpdateAfterControls();
}

void UIManager::describeParts(FieldTable<UIManager>& fields) {
    includePartFields(fields, &UIManager::_controls);
    includePartFields(fields, &UIManager::_flow);
    includePartFields(fields, &UIManager::_banners);
    includePartFields(fields, &UIManager::_summaries);
    includePartFields(fields, &UIManager::_challenges);
    includePartFields(fields, &UIManager::_survival);
    includePartFields(fields, &UIManager::_rodeo);
    includePartFields(fields, &UIManager::_pauseSettings);
    includePartFields(fields, &UIManager::_shortcuts);
}

void UIManager::describeParts(HandlerTable<UIManager>& handlers) {
    includePartHandlers(handlers, &UIManager::_controls);
    includePartHandlers(handlers, &UIManager::_flow);
    includePartHandlers(handlers, &UIManager::_banners);
    includePartHandlers(handlers, &UIManager::_summaries);
    includePartHandlers(handlers, &UIManager::_challenges);
    includePartHandlers(handlers, &UIManager::_survival);
    includePartHandlers(handlers, &UIManager::_rodeo);
    includePartHandlers(handlers, &UIManager::_pauseSettings);
    includePartHandlers(handlers, &UIManager::_shortcuts);
}

TROVANIX_REGISTER_COMPONENT(UIManager) {
    UIManager::describeParts(fields);
}

TROVANIX_REGISTER_HANDLERS(UIManager) {
    UIManager::describeParts(handlers);
}

}  // namespace trovanix
