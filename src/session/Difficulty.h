#pragma once
// The five difficulties a level is played on (the profile setting settings::kDifficulty) and what
// each one allows.

#include <cstdint>
#include <string_view>

namespace trovanix {

enum class Difficulty : std::int32_t { Normal = 0, Hard = 1, Easy = 2, Zen = 3, Extreme = 4 };

// The stored setting as a difficulty. A value no menu writes (a damaged or foreign save) plays as
// Normal, the profile's default.
constexpr Difficulty DifficultyFromSetting(std::int32_t value) {
    return value >= 0 && value <= 4 ? static_cast<Difficulty>(value) : Difficulty::Normal;
}

// Localisation key of the difficulty's name.
constexpr std::string_view DifficultyLabelKey(Difficulty d) {
    switch (d) {
        case Difficulty::Normal: return "NormalLabel";
        case Difficulty::Hard: return "HardLabel";
        case Difficulty::Easy: return "EasyLabel";
        case Difficulty::Zen: return "UI_Zen";
        case Difficulty::Extreme: return "UI_ExtremeDifficulty";
    }
    return "NormalLabel";
}

// Hard and Extreme open the hard group (hard time, crashes).
constexpr bool IsHardOrExtreme(Difficulty d) { return d == Difficulty::Hard || d == Difficulty::Extreme; }

}  // namespace trovanix
