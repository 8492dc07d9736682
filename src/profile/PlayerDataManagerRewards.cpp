// The rewards a level left for the menu to credit, kept in the preference store as well as in
// memory: a player who closes the game on a level's summary finds them credited on the next visit
// to the menu instead of losing them. (Not in the save record, whose format is fixed.)

#include "profile/PlayerDataManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "profile/save/SaveRecord.h"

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

void PlayerDataManager::CreditRewardsToBeAdded() {
    // The pending amounts come from a file on the player's disk: a sum the load-time repair would
    // clamp (or one that would wrap) is credited only up to the counter's limit.
    const auto credit = [&](std::string_view key, float pending, std::int32_t current, std::int32_t cap) {
        const auto amount = static_cast<std::int64_t>(pending);  // truncation; |pending| < 2^31
        const std::int64_t sum = static_cast<std::int64_t>(current) + amount;
        const std::int64_t low = std::min<std::int64_t>(current, 0), high = std::max(current, cap);
        const std::int64_t kept = std::clamp(sum, low, high);
        if (kept != sum)
            engine().log().warning("Pending reward '" + std::string(key) + "' of " + std::to_string(amount) + " would take " +
                                   std::to_string(current) + " to " + std::to_string(sum) + ", outside 0.." +
                                   std::to_string(high) + "; credited " + std::to_string(kept - current) + ", dropped " +
                                   std::to_string(sum - kept));
        return static_cast<std::int32_t>(kept - current);
    };
    constexpr std::int32_t kLettersLimit = std::numeric_limits<std::int32_t>::max();
    if (const std::int32_t cash = credit(KEY_PENDING_CASH, _cashToBeAdded, profile.playerCash, kSaveValueCap); cash != 0)
        AddCash(cash);
    if (const std::int32_t xp = credit(KEY_PENDING_XP, _xpToBeAdded, profile.playerExperience, kSaveValueCap); xp != 0)
        AddExperience(xp);
    if (const std::int32_t letters = credit(KEY_PENDING_LETTERS, _lettersToBeAdded, profile.playerLetters, kLettersLimit);
        letters != 0)
        AddLetters(letters);
}

}  // namespace trovanix
