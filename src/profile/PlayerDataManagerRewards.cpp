// The rewards a level left for the menu to credit, kept in the preference store as well as in
// memory: a player who closes the game on a level's summary finds them credited on the next visit
// to the menu instead of losing them. (Not in the save record, whose format is fixed.)

#include "profile/PlayerDataManager.h"

namespace trovanix {

void PlayerDataManager::StorePendingRewards() {
    Preferences& prefs = engine().prefs();
    if (_xpToBeAdded == 0 && _cashToBeAdded == 0 && _lettersToBeAdded == 0) {
        if (!prefs.HasKey(KEY_PENDING_XP) && !prefs.HasKey(KEY_PENDING_CASH) && !prefs.HasKey(KEY_PENDING_LETTERS))
            return;
        prefs.DeleteKey(KEY_PENDING_XP);
        prefs.DeleteKey(KEY_PENDING_CASH);
        prefs.DeleteKey(KEY_PENDING_LETTERS);
    } else {
        prefs.SetFloat(KEY_PENDING_XP, _xpToBeAdded);
        prefs.SetFloat(KEY_PENDING_CASH, _cashToBeAdded);
        prefs.SetFloat(KEY_PENDING_LETTERS, _lettersToBeAdded);
    }
    prefs.Save();
}

void PlayerDataManager::LoadPendingRewards() {
    const Preferences& prefs = engine().prefs();
    _xpToBeAdded = prefs.GetFloat(KEY_PENDING_XP);
    _cashToBeAdded = prefs.GetFloat(KEY_PENDING_CASH);
    _lettersToBeAdded = prefs.GetFloat(KEY_PENDING_LETTERS);
}

}  // namespace trovanix
