// The rewards a level left for the menu to credit, kept in the preference store as well as in
// memory: a player who closes the game on a level's summary finds them credited on the next visit
// to the menu instead of losing them. (Not in the save record, whose format is fixed.)

#include "profile/PlayerDataManager.h"

#include <cmath>
#include <string>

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
    // The store is a file on the player's disk: an amount that is not a number, or that would not
    // fit the profile's whole-number counters when credited, is dropped rather than credited.
    const auto amount = [&](std::string_view key) {
        const float v = prefs.GetFloat(key);
        constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
        if (std::isfinite(v) && std::fabs(v) <= kLimit) return v;
        engine().log().warning("Pending reward '" + std::string(key) + "' is out of range (" + std::to_string(v) +
                               "); dropped");
        return 0.0f;
    };
    _xpToBeAdded = amount(KEY_PENDING_XP);
    _cashToBeAdded = amount(KEY_PENDING_CASH);
    _lettersToBeAdded = amount(KEY_PENDING_LETTERS);
}

}  // namespace trovanix
