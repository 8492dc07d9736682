/*
 * Bounds-checked access to the in-memory profile arrays: a read outside them yields 0 and a write
 * outside them is dropped, so callers may pass an index unchecked.
 */
#include "level/LevelProfile.h"

#include "platform/scene/Engine.h"

namespace trovanix {

std::int32_t LocalLevelProfile::GetPlayerSettings(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= settings.size()) return 0;
    return settings[static_cast<std::size_t>(index)];
}

std::int32_t LocalLevelProfile::GetLevelLootPalletProgress(int level) const {
    if (level < 0 || static_cast<std::size_t>(level) >= lootPalletProgress.size()) return 0;
    return lootPalletProgress[static_cast<std::size_t>(level)];
}

void LocalLevelProfile::ChangeLevelLootPalletProgress(int level, std::int32_t progress) {
    if (level < 0 || static_cast<std::size_t>(level) >= lootPalletProgress.size()) return;
    auto& entry = lootPalletProgress[static_cast<std::size_t>(level)];
    // With 3 stored, a call with 2 leaves 3 and a call with 5 stores 5.
    if (progress > entry) entry = progress;
}

LevelProfile& GetLevelProfile(Engine& engine) {
    return engine.services().getOrCreate<LevelProfile, LocalLevelProfile>();
}

}  // namespace trovanix
