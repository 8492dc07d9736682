#pragma once
// The menu controller on the menu's "UI Root". For now it does what the menu does when it is
// created: ask for the profile (which loads the save).

#include "platform/scene/Component.h"

namespace trovanix {

class PlayerDataManager;

class mainMenuManager : public Component {
    TROVANIX_COMPONENT(mainMenuManager)
public:
    PlayerDataManager* _playerData = nullptr;
    void Awake() override;
};

}  // namespace trovanix
