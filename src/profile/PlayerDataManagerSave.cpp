#include "profile/PlayerDataManager.h"

namespace trovanix {

// The save file is not read or written yet: the profile starts from its creation defaults.
void PlayerDataManager::LoadPlayerData() {}
void PlayerDataManager::SavePlayerData() {}

}  // namespace trovanix
