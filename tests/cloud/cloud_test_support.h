#pragma once
// Shared pieces of the cloud tests: an engine whose game services keep their slots in a temporary
// cloud folder, the profile and cloud managers on it, saves of every kind the synchronisation
// meets, and a recorder of callbacks in the order they arrive.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cloud/CloudSaveManager.h"
#include "cloud/GooglePlayCloudSaveProvider.h"
#include "platform/services/GameServices.h"
#include "platform/services/MainThreadQueue.h"
#include "platform/services/SavedGames.h"
#include "profile/PlayerDataManager.h"
#include "profile/save/SaveRecord.h"
#include "profile/save/SaveStream.h"
#include "support/TestEngine.h"

namespace trovanix::cloudtest {

inline const SaveSecret& gameSecret() {
    static const SaveSecret secret = LoadSaveSecret();
    return secret;
}

// A profile's record with the given progress, signed with the game's secret.
inline SaveData record(std::int32_t experience, std::int32_t pallets, std::int32_t cash = 0) {
    ProfileData p;
    p.playerExperience = experience;
    p._totalPalletsDelivered = pallets;
    p.playerCash = cash;
    p._currentSaveUtcTicks = 638'000'000'000'000'000;
    return BuildSaveData(p, gameSecret());
}
inline Bytes validSave(std::int32_t experience, std::int32_t pallets, std::int32_t cash = 0) {
    return SerializeSaveDataToBytes(record(experience, pallets, cash));
}
// Cash changed after signing: still valid, repaired with cash 0.
inline Bytes tamperedSave(std::int32_t experience, std::int32_t pallets, std::int32_t cash) {
    SaveData r = record(experience, pallets, 0);
    r.ca_s_d = cash;
    return SerializeSaveDataToBytes(r);
}
// Signed, with cash above the cap: valid after clamping.
inline Bytes clampedSave(std::int32_t experience, std::int32_t pallets) {
    return validSave(experience, pallets, 150'000'000);
}
// A stream of an older game: no version, time or signature members.
Bytes olderSaveWithoutVersion(std::int32_t experience, std::int32_t pallets);
inline Bytes garbage() { return Bytes{'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'}; }

struct Recorder {
    std::vector<std::string> events;  // "error: ..." and "result: ..." in arrival order
    std::vector<CloudSyncResult> results;

    CloudSaveManager::SyncCallback onResult() {
        return [this](const CloudSyncResult& r) {
            results.push_back(r);
            events.push_back("result: " + r.ToString());
        };
    }
    CloudSaveManager::ErrorCallback onError() {
        return [this](const std::string& e) { events.push_back("error: " + e); };
    }
    CloudSaveManager::SuccessCallback onSuccess() {
        return [this] { events.push_back("success"); };
    }
    CloudSaveManager::CompleteCallback onComplete() {
        return [this](bool ok, const std::string& m) { events.push_back(std::string(ok ? "ok: " : "failed: ") + m); };
    }
    bool done() const { return !results.empty(); }
    const CloudSyncResult& result() const { return results.at(0); }
};

inline std::string resultText(bool success, CloudSyncAction action, const std::string& message) {
    return "result: " + CloudSyncResult{success, action, message}.ToString();
}

class CloudTest : public ::testing::Test {
protected:
    // `before` runs before the managers are asked for (a test may place its own manager first).
    explicit CloudTest(const std::function<void(Engine&)>& before = nullptr) {
        cloudDir = e.dir.path() / "cloud";
        e->services().set<SavedGames>(std::make_shared<SavedGames>(cloudDir));
        if (before) before(*e);
        slots = &SavedGames::For(*e);
        services = &GameServices::For(*e);
        profile = PlayerDataManager::Instance(*e);
        cloud = CloudSaveManager::Instance(*e);
    }

    // Frames until `pred` holds (at most 5 s).
    template <class P>
    bool advanceUntil(P pred) {
        return e->AdvanceUntil([&] { return pred(); }, 5.0);
    }
    // Enough frames for every chain of callbacks in these tests to end.
    void settle() { e->Advance(0.25); }

    void signIn() {
        bool ok = false, done = false;
        cloud->InitializeAndAuthenticate([&](bool success, const std::string&) { ok = success, done = true; });
        ASSERT_TRUE(advanceUntil([&] { return done; }));
        ASSERT_TRUE(ok);
    }

    // Writes the cloud slot as another device would.
    void putCloud(const Bytes& bytes, const std::string& description = "other device") {
        bool done = false;
        slots->Open("main_save", SavedGameDataSource::ReadCacheOrNetwork, SavedGameConflictStrategy::UseMostRecentlySaved,
                    [&](SavedGameRequestStatus, std::optional<SavedGameMetadata> meta) {
                        ASSERT_TRUE(meta);
                        slots->CommitUpdate(*meta, {description, std::chrono::milliseconds(1)}, bytes,
                                            [&](SavedGameRequestStatus s, std::optional<SavedGameMetadata>) {
                                                EXPECT_EQ(s, SavedGameRequestStatus::Success);
                                                done = true;
                                            });
                    });
        ASSERT_TRUE(advanceUntil([&] { return done; }));
    }
    Bytes cloudBytes() const { return slots->peekData("main_save").value_or(Bytes{}); }
    Bytes localBytes() { return profile->ExportCurrentSaveBytes(); }

    void setLocal(std::int32_t experience, std::int32_t pallets, std::int32_t cash = 0) {
        profile->profile.playerExperience = experience;
        profile->profile._totalPalletsDelivered = pallets;
        profile->profile.playerCash = cash;
    }
    // A profile whose record is written but cannot be read back: its stream exceeds the size a
    // reader accepts.
    void makeLocalUnreadable() { profile->profile._collectBoxTime = std::string(kMaxSaveStreamSize + 1, 'x'); }

    bool logged(LogLevel level, std::string_view text) const { return e.logSink->contains(level, text); }

    testing::TestEngine e;
    std::filesystem::path cloudDir;
    SavedGames* slots = nullptr;
    GameServices* services = nullptr;
    PlayerDataManager* profile = nullptr;
    CloudSaveManager* cloud = nullptr;
};

}  // namespace trovanix::cloudtest
