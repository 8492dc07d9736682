// The launch and level-end counters of the review prompt, kept in the preference store (not in the
// save record, so a wipe or a cloud import leaves them alone).

#include "profile/PlayerDataManager.h"

namespace trovanix {

namespace {
void increment(Preferences& prefs, std::string_view key) {
    prefs.SetInt(key, prefs.GetInt(key) + 1);
    prefs.Save();
}
}  // namespace

void PlayerDataManager::RegisterSession() { increment(engine().prefs(), KEY_SESSIONS); }
void PlayerDataManager::RegisterLevelCompleted() { increment(engine().prefs(), KEY_LEVELS); }

}  // namespace trovanix
