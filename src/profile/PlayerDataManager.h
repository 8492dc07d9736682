#pragma once
// The profile manager: the whole player profile in memory for the life of the process, and every
// operation other parts use to read and change it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "profile/GPGSIds.h"
#include "profile/ProfileData.h"
#include "profile/save/SaveRecord.h"

namespace trovanix {

// What became of the profile's saves on one engine. It is kept among the engine's services, so it
// outlives the profile manager: the quit saves and then tears the manager down, and the program
// still learns whether that last save was written.
struct ProfileSaveStatus {
    int attempts = 0;
    int failures = 0;
    bool lastFailed = false;  // the last save attempt wrote no save file
    std::string lastError;    // why it failed; empty when it did not
};

class PlayerDataManager : public Singleton<PlayerDataManager> {
    TROVANIX_COMPONENT(PlayerDataManager)
public:
    // ---- Persistent profile (the save record is built from and applied to it) -------------
    ProfileData profile;

    // ---- Per-launch state -----------------------------------------------------------------
    std::int32_t playerExperienceBeforeUpdate = 0;
    float _xpToBeAdded = 0;
    float _cashToBeAdded = 0;
    float _lettersToBeAdded = 0;
    std::int32_t _currentLevel = 0;
    std::int32_t _goToLevelSelection = 0;
    bool _newItems = false;
    bool _newForklifts = false;
    bool _newPaints = false;
    bool _newDrivers = false;
    bool _newOthers = false;
    bool _newPoster = false;  // a level unlocked a poster the collection has not shown yet
    std::int32_t _newItemID = 0;
    bool _justCreatedFirstSave = false;
    bool thisIsFirstSession = false;
    float _sessionStartTime = 0;
    std::int32_t _level_challegne_1 = 0;
    std::int32_t _level_challegne_2 = 1;
    std::int32_t _level_challegne_3 = 2;
    std::int32_t _level_challegne_4 = 3;
    bool _freeCameraIndicatorWasShown = false;
    bool _gamepadControlsDiscarded = false;
    bool _printDebugData = false;
    // The object "UI Root" of the menu, remembered at start (the menu controller lives on it).
    GameObject* _uiRoot = nullptr;

    // Raised by NotifyPlayerDataReloaded after an explicit load from the cloud replaced the profile.
    class Event {
    public:
        int subscribe(std::function<void()> handler);
        void unsubscribe(int token);
        bool hasSubscribers() const { return !handlers_.empty(); }
        void raise() const;

    private:
        std::vector<std::pair<int, std::function<void()>>> handlers_;
        int next_ = 1;
    };
    Event OnPlayerDataReloaded;

    // ---- Currencies and experience --------------------------------------------------------
    void AddCash(std::int32_t value);
    void AddLetters(std::int32_t value);
    void SubstractCash(std::int32_t value);
    void SubstractLetters(std::int32_t value);
    void AddExperience(std::int32_t value);
    std::int32_t GetCurrentCash() const { return profile.playerCash; }
    std::int32_t GetCurrentLetters() const { return profile.playerLetters; }
    std::int32_t GetCurrentExperience() const { return profile.playerExperience; }
    std::int32_t GetPreviousExperience() const { return playerExperienceBeforeUpdate; }
    void SetPreviousExperienceAfterUpdate() { playerExperienceBeforeUpdate = profile.playerExperience; }
    // Pending rewards are also kept in the preference store until credited (PlayerDataManagerRewards.cpp).
    void SetRewardsToBeAdded(float xp, float cash, float letters);
    void ResetRewardsToBeAdded();
    // Adds the pending rewards, each truncated to a whole amount (cash, then experience, then
    // letters), to the profile without taking a counter past what a save keeps (cash and experience
    // up to kSaveValueCap, letters up to the int32 range) or below 0; what does not fit is dropped
    // with a warning. Does not reset them.
    void CreditRewardsToBeAdded();
    static constexpr std::string_view KEY_PENDING_XP = "pending_experience";
    static constexpr std::string_view KEY_PENDING_CASH = "pending_cash";
    static constexpr std::string_view KEY_PENDING_LETTERS = "pending_letters";
    float GetExperienceToBeAdded() const { return _xpToBeAdded; }
    float GetCashToBeAdded() const { return _cashToBeAdded; }
    float GetLettersToBeAdded() const { return _lettersToBeAdded; }
    void PalletsDeliveredIcrement(std::int32_t count);

    // ---- Progress tables ------------------------------------------------------------------
    void ChangeLevelProgress(int level, std::int32_t progress);
    void ChangeLevelLootPalletProgress(int level, std::int32_t progress);
    void UnlockChallenge1(int level, std::int32_t progress);
    void UnlockChallenge2(int level, std::int32_t progress);
    void UnlockChallenge3(int level, std::int32_t progress);
    void UnlockChallenge4(int level, std::int32_t progress);
    void ChangeUnlockData(int element, std::int32_t progress);
    void ChangeCurrentCustomization(int element, std::int32_t value);
    void ChangePlayerSettings(int element, std::int32_t value);
    std::int32_t GetLevelProgress(int level) const;
    std::int32_t GetLevelLootPalletProgress(int level) const;
    std::int32_t GetChallenge_1_Progress(int level) const;
    std::int32_t GetChallenge_2_Progress(int level) const;
    std::int32_t GetChallenge_3_Progress(int level) const;
    std::int32_t GetChallenge_4_Progress(int level) const;
    std::int32_t GetItemUnlockData(int item) const;
    std::int32_t GetPlayerSettings(int item) const;
    std::int32_t GetCurrentForkliftType() const;
    std::int32_t GetCurrentPaint() const;
    std::int32_t GetCurrentDriver() const;
    std::int32_t GetCurrentOtherSlot1() const;
    std::int32_t GetCurrentOtherSlot2() const;
    std::int32_t GetCurrentOtherSlot3() const;
    std::int32_t GetCurrentOtherSlot4() const;

    // ---- Per-launch markers ---------------------------------------------------------------
    void SetNewItems(bool forklifts, bool paints, bool drivers, bool others, std::int32_t itemId);
    void ResetNewItems();
    bool _GoToTutorialFirst() const { return _justCreatedFirstSave; }
    void RemoveJustCreatedSaveFlag() { _justCreatedFirstSave = false; }
    std::int32_t LevelId() const { return _currentLevel; }
    void SetLevelId(std::int32_t id) { _currentLevel = id; }
    void NotifyPlayerDataReloaded();

    // ---- Text form ------------------------------------------------------------------------
    static std::string CreateStringFromTable(const IntTable& table) { return trovanix::CreateStringFromTable(table); }
    static void CreateTableFromString(const std::optional<std::string>& text, IntTable& table) {
        trovanix::CreateTableFromString(text, table);
    }

    // ---- Game services --------------------------------------------------------------------
    void UnlockAchievement(int id);
    void PostScoreOnLeaderboard(const std::string& leaderboard, std::int64_t finalScore);
    const GPGSIds& ids() const { return ids_; }

    // ---- Engine callbacks -----------------------------------------------------------------
    void Awake() override;
    void Start() override;
    // The profile manager outlives scene loads and handles its own end (it saves then), so the
    // single-instance base never marks its type as going away.
    void OnDestroy() override;
    void OnApplicationQuit() override;
    void OnApplicationPause(bool paused) override;

    // ---- Save lifecycle (PlayerDataManagerSave.cpp) ----------------------------------------
    // The save file's name in the persistent-data directory.
    static constexpr std::string_view kSaveFileName = "trovanix.dat";

    // Loads the save once, at creation: repairs and re-saves, migrates from the legacy path,
    // recovers from the backup, or creates and saves a fresh profile. Never throws.
    void LoadUserData();
    // Writes the profile: the main file is copied to ".bak", then the preferred and the legacy
    // file are replaced. Each file is replaced in one step, so a crash or a failed write leaves
    // the old content. Failures are logged and recorded in the engine's ProfileSaveStatus, never
    // thrown; false when no save file was written (an engine without a data folder keeps no files
    // and counts as saved). Nothing is written without the secret, or after the main file could
    // not be read for a reason other than its content (it would be written over unread).
    bool SaveUserData();
    // The engine's record of this profile's saves.
    const ProfileSaveStatus& saveStatus() const;
    // Resets the profile to a fresh one and saves it.
    void DeleteUserData();
    // <data dir>/trovanix.dat, and the file beside the data dir (<data dir>.dat). Empty when the
    // engine has no persistent-data directory.
    std::filesystem::path GetPreferredSaveFilePath() const;
    std::filesystem::path GetLegacySaveFilePath() const;
    // The preferred path if that file exists, else the legacy path if it exists, else none.
    std::optional<std::filesystem::path> GetExistingSaveFilePath() const;
    // Asks the cloud manager for an upload after a milestone; the local save is the caller's.
    void TryCloudSaveAfterMilestone(const std::string& description, bool ignoreThrottle);

    // ---- Record operations on this profile (PlayerDataManagerSave.cpp) ---------------------
    // The signing secret, none when the save settings are missing or wrong (nothing is then
    // written, and the operations below refuse).
    const SaveSecret* saveSecret() const { return secret_ ? &*secret_ : nullptr; }
    // Throw SaveConfigError without a secret.
    SaveData BuildSaveData();
    SaveBytes ExportCurrentSaveBytes();
    bool IsSaveBytesValid(SaveByteView bytes, std::string& reason) const;
    bool TryReadSaveComparisonData(SaveByteView bytes, std::int32_t& saveVersion, std::int64_t& utcTicks,
                                   std::int32_t& experience, std::int32_t& totalPalletsDelivered) const;
    // Replaces the profile by the record in `bytes`; false leaves the profile as it was, also when
    // the imported profile was to be saved and the save failed (the files still hold the old one).
    bool ImportSaveBytes(SaveByteView bytes, bool saveLocallyAfterImport);
    // Why the last import's local save failed; empty when it did not fail (or was not asked for).
    const std::string& importSaveError() const { return importSaveError_; }

    // ---- Review prompt counters (PlayerDataManagerReview.cpp) -------------------------------
    static constexpr std::string_view KEY_SESSIONS = "review_sessions";
    static constexpr std::string_view KEY_LEVELS = "review_levels_completed";
    static constexpr std::string_view KEY_LAST_REQUEST_TIME = "review_last_request_time";
    static constexpr std::string_view KEY_LAST_REQUEST_VERSION = "review_last_request_version";
    static constexpr std::string_view KEY_LIKELY_REVIEWED = "review_likely_reviewed";
    static constexpr int MinSessions = 3;
    static constexpr int MinLevelsCompleted = 5;
    static constexpr int CooldownDays = 30;
    static constexpr std::string_view CurrentVersion = "2.0";
    // Whether the review prompt may show now (its counters, the last prompt's version and time).
    bool CanAskForReview() const;
    // Records a prompt: this version and UTC now.
    void MarkRequested();
    // The player chose to rate: no prompt ever again.
    void MarkLikelyReviewed();
    // One more launch / level end, flushed to the preference store at once.
    void RegisterSession();
    void RegisterLevelCompleted();

private:
    void setLevelIdFromScenes();
    void StorePendingRewards();
    void LoadPendingRewards();
    bool loadSaveSecret();
    bool hasSaveFolder() const;
    void createFreshProfile();
    void beginFirstSession();
    // The device's language for this run, if one is chosen, as the profile's language setting.
    void applyLanguageForRun();
    void recoverAfterLoadFailure(const std::filesystem::path& path);
    void saveThenUploadInBackground();
    bool recordSave(bool written, const std::string& error);
    // True when both save files already hold exactly the record a save would write, but for its time.
    bool unchangedOnDisk(const std::filesystem::path& preferred, const std::filesystem::path& legacy);
    GPGSIds ids_;
    std::optional<SaveSecret> secret_;
    // Set when the main save file could not be read (permission, I/O): no save is written then.
    std::string unreadSaveFile_;
    std::string importSaveError_;
};

}  // namespace trovanix
