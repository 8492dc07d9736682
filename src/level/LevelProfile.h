#pragma once
// The profile values the level reads (settings, the current level id, loot-pallet progress) and
// the one it writes (loot-pallet progress).

#include <array>
#include <cstdint>

namespace trovanix {

class Engine;

class LevelProfile {
public:
    virtual ~LevelProfile() = default;
    virtual std::int32_t GetPlayerSettings(int index) const = 0;
    virtual std::int32_t GetLevelLootPalletProgress(int level) const = 0;
    // Raises only.
    virtual void ChangeLevelLootPalletProgress(int level, std::int32_t progress) = 0;
    virtual std::int32_t LevelId() const = 0;
};

// Profile settings the level reads.
inline constexpr int kSettingDifficulty = 6;   // 0 Normal, 1 Hard, 2 Easy, 3 Zen, 4 Extreme
inline constexpr int kSettingSkipParking = 20;  // 0 off, 1 on

// A profile kept in memory, for levels run without the profile manager.
class LocalLevelProfile final : public LevelProfile {
public:
    std::array<std::int32_t, 30> settings{};
    std::array<std::int32_t, 250> lootPalletProgress{};
    std::int32_t levelId = 0;

    std::int32_t GetPlayerSettings(int index) const override;
    std::int32_t GetLevelLootPalletProgress(int level) const override;
    void ChangeLevelLootPalletProgress(int level, std::int32_t progress) override;
    std::int32_t LevelId() const override { return levelId; }
};

// The profile the level uses: the one registered with the engine's services (created in memory
// on first use when none is).
LevelProfile& GetLevelProfile(Engine& engine);

}  // namespace trovanix
