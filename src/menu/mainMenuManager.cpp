#include "menu/mainMenuManager.h"

#include "platform/scene/ComponentRegistry.h"
#include "profile/PlayerDataManager.h"

namespace trovanix {

void mainMenuManager::Awake() { _playerData = PlayerDataManager::Instance(engine()); }

TROVANIX_REGISTER_COMPONENT(mainMenuManager) {}

}  // namespace trovanix
