/*
 * Keeps the player's profile in memory and applies the changes to it. Awake fills it in a fixed
 * order: identifiers, saved profile, run language, pending rewards, level id, session count. Later
 * calls change counters with wrapping arithmetic, raise progress tables but never lower them, and
 * ignore indices outside a table. These changes stay in memory until a save is asked for
 * separately, except that pending rewards are stored each time they change. Achievements and
 * scores go to the game services only while a user is signed in.
 */
#include "profile/PlayerDataManager.h"

#include "core/LevelIds.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/services/GameServices.h"

namespace trovanix {

namespace {
// Two's-complement wrap-around, as the profile's int32 counters behave; never undefined behaviour.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    // Unsigned addition wraps modulo 2^32 where signed overflow would be undefined: 2147483647 + 1
    // comes back as -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

bool inRange(const IntTable& t, int i) { return i >= 0 && static_cast<std::size_t>(i) < t.size(); }

// Raise-only update; returns false when the stored value was kept.
bool raise(IntTable& t, int i, std::int32_t progress, std::int32_t& stored) {
    // The index is not checked here, so callers must test inRange first. The old value goes out
    // through `stored` even when nothing changes, for the caller's log line. Equal progress counts
    // as kept.
    stored = t[static_cast<std::size_t>(i)];
    if (stored < progress) {
        t[static_cast<std::size_t>(i)] = progress;
        return true;
    }
    return false;
}

// `outside` is the answer for an index the table does not have, not for a stored zero.
std::int32_t get(const IntTable& t, int i, std::int32_t outside = 0) {
    return inRange(t, i) ? t[static_cast<std::size_t>(i)] : outside;
}
}  // namespace

// ---- Events ---------------------------------------------------------------------------------

int PlayerDataManager::Event::subscribe(std::function<void()> handler) {
    // Tokens count up from 1 and are not reused after an unsubscribe, so an old token cannot
    // remove a newer handler.
    handlers_.emplace_back(next_, std::move(handler));
    return next_++;
}

void PlayerDataManager::Event::unsubscribe(int token) {
    std::erase_if(handlers_, [&](auto& h) { return h.first == token; });
}

void PlayerDataManager::Event::raise() const {
    // Because the loop runs over the copy, a handler removed during this round is still called
    // once more, and one added during it waits for the next raise.
    auto copy = handlers_;  // a handler may unsubscribe itself
    for (auto& h : copy) h.second();
}

// ---- Creation -------------------------------------------------------------------------------

void PlayerDataManager::Awake() {
    if (!engine().isKeptAcrossLoads(gameObject())) engine().DontDestroyOnLoad(gameObject());
    const auto idsFile = engine().options().contentDir / "config" / "gpgs_ids.json";
    try {
        // If load throws, the assignment does not happen and ids_ keeps its empty defaults. The
        // game goes on, and achievements are then recorded in the profile without being reported.
        ids_ = GPGSIds::load(idsFile);
    } catch (const ConfigError& e) {
        engine().log().error(e.what());
    }
    // Starts from defaults before the load. The language follows the load because it is written
    // over the loaded profile's setting.
    profile = ProfileData{};
    LoadUserData();
    applyLanguageForRun();
    LoadPendingRewards();
    setLevelIdFromScenes();
    RegisterSession();
}

void PlayerDataManager::setLevelIdFromScenes() {
    // A scene name that does not parse as a number gives level 0. This value stands unless a
    // special set matches below.
    _currentLevel = ParseInt32(engine().firstLoadedSceneName()).value_or(0);
    const std::string active = engine().activeSceneName();
    // A special level started directly: its set's base + the integer after the first "_" (up to any
    // further "_"), for every set, so that no set's progress lands in the tutorial's entry.
    for (const SpecialSet& set : kSpecialSets) {
        if (FirstNamePart(active) != set.prefix) continue;
        const std::size_t underscore = active.find('_');
        const std::string_view rest = std::string_view(active).substr(underscore + 1);
        // Only the part up to the next underscore is parsed: for a name ending in "_3_b", `rest`
        // is "3_b", the parsed text is "3" and the level is the set's base + 3. Without a second
        // underscore the whole rest is parsed.
        _currentLevel = set.base + ParseInt32(rest.substr(0, rest.find('_'))).value_or(0);
    }
}

void PlayerDataManager::Start() {
    _uiRoot = engine().Find("UI Root");
    // Makes previous and current experience equal, so the loaded amount does not look like a fresh
    // gain.
    playerExperienceBeforeUpdate = profile.playerExperience;
}

void PlayerDataManager::OnDestroy() {}

// ---- Currencies and experience --------------------------------------------------------------

void PlayerDataManager::AddCash(std::int32_t value) { profile.playerCash = wrapAdd(profile.playerCash, value); }
void PlayerDataManager::AddLetters(std::int32_t value) { profile.playerLetters = wrapAdd(profile.playerLetters, value); }

void PlayerDataManager::SubstractCash(std::int32_t value) {
    profile.playerCash = wrapSub(profile.playerCash, value);
    // Spending more than is there ends at zero: 50 - 80 gives -30, which is stored as 0.
    if (profile.playerCash < 0) profile.playerCash = 0;
}

void PlayerDataManager::SubstractLetters(std::int32_t value) {
    profile.playerLetters = wrapSub(profile.playerLetters, value);
    if (profile.playerLetters < 0) profile.playerLetters = 0;
}

void PlayerDataManager::AddExperience(std::int32_t value) {
    // Taken before the addition, so it covers the latest call only: from 100, adding 20 and then
    // 30 leaves 120 as previous and 150 as current.
    playerExperienceBeforeUpdate = profile.playerExperience;
    profile.playerExperience = wrapAdd(profile.playerExperience, value);
}

void PlayerDataManager::SetRewardsToBeAdded(float xp, float cash, float letters) {
    // Rewards add up over several calls until they are reset, and the new sums are stored at once
    // so the kept copy matches the fields.
    _xpToBeAdded += xp;
    _cashToBeAdded += cash;
    _lettersToBeAdded += letters;
    StorePendingRewards();
}

// Crediting does not clear the pending amounts, so this has to follow it; otherwise the same
// rewards could be credited again. Storing the zeros clears the kept copy too.
void PlayerDataManager::ResetRewardsToBeAdded() {
    _xpToBeAdded = 0;
    _cashToBeAdded = 0;
    _lettersToBeAdded = 0;
    StorePendingRewards();
}

void PlayerDataManager::PalletsDeliveredIcrement(std::int32_t count) {
    profile._totalPalletsDelivered = wrapAdd(profile._totalPalletsDelivered, count);
    // The score sent is the running total, not this delivery: a total of 40 plus 3 pallets reports
    // 43.
    PostScoreOnLeaderboard(std::to_string(count), profile._totalPalletsDelivered);
}

// ---- Progress tables ------------------------------------------------------------------------

void PlayerDataManager::ChangeLevelProgress(int level, std::int32_t progress) {
    if (!inRange(profile.levelsSaveDataTable, level)) return;
    std::int32_t stored = 0;
    // Replaying a level with a worse result keeps the better one: stored 3 and progress 2 leaves 3
    // and only logs.
    if (!raise(profile.levelsSaveDataTable, level, progress, stored))
        engine().log().info("Will not update level progress since saved (" + std::to_string(stored) +
                            ") is higher than " + std::to_string(progress));
}

void PlayerDataManager::ChangeLevelLootPalletProgress(int level, std::int32_t progress) {
    if (!inRange(profile.levelsLootPalletSaveDataTable, level)) return;
    std::int32_t stored = 0;
    if (!raise(profile.levelsLootPalletSaveDataTable, level, progress, stored))
        engine().log().info("Will not update level loot pallet progress since saved (" + std::to_string(stored) +
                            ") is higher than " + std::to_string(progress));
}

// Generates the raise-only setters that keep a higher stored value silently. The range check must
// stay ahead of raise, which indexes without checking.
#define TROVANIX_RAISE_ONLY(Name, Table)                              \
    void PlayerDataManager::Name(int index, std::int32_t progress) {  \
        if (!inRange(profile.Table, index)) return;                   \
        std::int32_t stored = 0;                                      \
        raise(profile.Table, index, progress, stored);                \
    }
TROVANIX_RAISE_ONLY(UnlockChallenge1, challenges_1_SaveDataTable)
TROVANIX_RAISE_ONLY(UnlockChallenge2, challenges_2_SaveDataTable)
TROVANIX_RAISE_ONLY(UnlockChallenge3, challenges_3_SaveDataTable)
TROVANIX_RAISE_ONLY(UnlockChallenge4, challenges_4_SaveDataTable)
TROVANIX_RAISE_ONLY(ChangeUnlockData, playerUnlockDataTable)
#undef TROVANIX_RAISE_ONLY

void PlayerDataManager::ChangeCurrentCustomization(int element, std::int32_t value) {
    // A plain overwrite, unlike the raise-only tables, because a selection may go to a lower
    // number as well.
    if (inRange(profile.playerCurrentCustomizationDataTable, element))
        profile.playerCurrentCustomizationDataTable[static_cast<std::size_t>(element)] = value;
}

void PlayerDataManager::ChangePlayerSettings(int element, std::int32_t value) {
    if (inRange(profile.playerSettingsDataTable, element))
        profile.playerSettingsDataTable[static_cast<std::size_t>(element)] = value;
}

std::int32_t PlayerDataManager::GetLevelProgress(int level) const { return get(profile.levelsSaveDataTable, level); }
std::int32_t PlayerDataManager::GetLevelLootPalletProgress(int level) const {
    // A level outside the table reads as 1 here, while the other getters answer 0.
    return get(profile.levelsLootPalletSaveDataTable, level, 1);
}
std::int32_t PlayerDataManager::GetChallenge_1_Progress(int level) const { return get(profile.challenges_1_SaveDataTable, level); }
std::int32_t PlayerDataManager::GetChallenge_2_Progress(int level) const { return get(profile.challenges_2_SaveDataTable, level); }
std::int32_t PlayerDataManager::GetChallenge_3_Progress(int level) const { return get(profile.challenges_3_SaveDataTable, level); }
std::int32_t PlayerDataManager::GetChallenge_4_Progress(int level) const { return get(profile.challenges_4_SaveDataTable, level); }
std::int32_t PlayerDataManager::GetItemUnlockData(int item) const { return get(profile.playerUnlockDataTable, item); }
std::int32_t PlayerDataManager::GetPlayerSettings(int item) const { return get(profile.playerSettingsDataTable, item); }
// This getter and the six after it fix the layout of the customization table: 0 forklift type, 1
// paint, 2 driver, 3 to 6 the other slots. ChangeCurrentCustomization takes the same indices.
std::int32_t PlayerDataManager::GetCurrentForkliftType() const { return get(profile.playerCurrentCustomizationDataTable, 0); }
std::int32_t PlayerDataManager::GetCurrentPaint() const { return get(profile.playerCurrentCustomizationDataTable, 1); }
std::int32_t PlayerDataManager::GetCurrentDriver() const { return get(profile.playerCurrentCustomizationDataTable, 2); }
std::int32_t PlayerDataManager::GetCurrentOtherSlot1() const { return get(profile.playerCurrentCustomizationDataTable, 3); }
std::int32_t PlayerDataManager::GetCurrentOtherSlot2() const { return get(profile.playerCurrentCustomizationDataTable, 4); }
std::int32_t PlayerDataManager::GetCurrentOtherSlot3() const { return get(profile.playerCurrentCustomizationDataTable, 5); }
std::int32_t PlayerDataManager::GetCurrentOtherSlot4() const { return get(profile.playerCurrentCustomizationDataTable, 6); }

// ---- Per-launch markers ---------------------------------------------------------------------

void PlayerDataManager::SetNewItems(bool forklifts, bool paints, bool drivers, bool others, std::int32_t itemId) {
    // Set whatever the four category flags say; the flags replace those of an earlier call instead
    // of adding to them.
    _newItems = true;
    _newForklifts = forklifts;
    _newPaints = paints;
    _newDrivers = drivers;
    _newOthers = others;
    _newItemID = itemId;
}

void PlayerDataManager::ResetNewItems() {
    // The poster marker `_newPoster` is separate and is not cleared here.
    _newItems = _newForklifts = _newPaints = _newDrivers = _newOthers = false;
    _newItemID = 0;
}

void PlayerDataManager::NotifyPlayerDataReloaded() {
    // Done before the handlers run, so they see no experience gain between the old profile and the
    // one just loaded.
    playerExperienceBeforeUpdate = profile.playerExperience;
    if (OnPlayerDataReloaded.hasSubscribers()) OnPlayerDataReloaded.raise();
}

// ---- Game services --------------------------------------------------------------------------

void PlayerDataManager::UnlockAchievement(int id) {
    GameServices& services = GameServices::For(engine());
    if (!services.localUserAuthenticated()) return;
    // An achievement without an identifier (an older identifiers file) is kept here only.
    if (const std::string& key = ids_.achievementForIndex(id); !key.empty()) services.ReportProgress(key, 100.0, [](bool) {});
    // Checked separately from the identifier: an index outside the table neither reports, since
    // its identifier is empty, nor writes.
    if (inRange(profile.achievementsSaveDataTable, id)) profile.achievementsSaveDataTable[static_cast<std::size_t>(id)] = 1;
}

void PlayerDataManager::PostScoreOnLeaderboard(const std::string&, std::int64_t finalScore) {
    GameServices& services = GameServices::For(engine());
    if (!services.localUserAuthenticated()) return;
    // The score goes to the pallets-delivered leaderboard whatever text the caller passes, and the
    // empty callback drops the result.
    services.ReportScore(finalScore, ids_.leaderboard_pallets_delivered_leaderboard, [](bool) {});
}

TROVANIX_REGISTER_COMPONENT(PlayerDataManager) {}

}  // namespace trovanix
