// The launch and level-end counters of the review prompt, kept in the preference store (not in the
// save record, so a wipe or a cloud import leaves them alone).

#include <charconv>

#include "platform/services/Device.h"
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

bool PlayerDataManager::CanAskForReview() const {
    Preferences& prefs = engine().prefs();
    if (prefs.GetInt(KEY_LIKELY_REVIEWED) == 1) return false;
    if (prefs.GetInt(KEY_SESSIONS) < MinSessions) return false;
    if (prefs.GetInt(KEY_LEVELS) < MinLevelsCompleted) return false;
    if (prefs.GetString(KEY_LAST_REQUEST_VERSION) == CurrentVersion) return false;
    // The last prompt's time; text that is not a number reads as never.
    const std::string text = prefs.GetString(KEY_LAST_REQUEST_TIME, "0");
    Ticks last = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), last);
    if (ec != std::errc() || end != text.data() + text.size()) last = 0;
    const Ticks now = engine().clock().utcNowTicks();
    const Ticks cooldown = static_cast<Ticks>(CooldownDays) * 24 * 3600 * kTicksPerSecond;
    // A prompt "in the future" (a clock set back since) counts as recent, never as long ago.
    if (last > 0 && (now - last < cooldown)) return false;
    return true;
}

void PlayerDataManager::MarkRequested() {
    Preferences& prefs = engine().prefs();
    prefs.SetString(KEY_LAST_REQUEST_VERSION, CurrentVersion);
    prefs.SetString(KEY_LAST_REQUEST_TIME, std::to_string(engine().clock().utcNowTicks()));
    prefs.Save();
}

void PlayerDataManager::MarkLikelyReviewed() {
    engine().prefs().SetInt(KEY_LIKELY_REVIEWED, 1);
    engine().prefs().Save();
}

}  // namespace trovanix
