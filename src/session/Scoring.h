#pragma once
// The level summary's arithmetic as plain rules: star thresholds, score, experience and cash of the
// ordinary and Extreme summaries, and the achievements a finished level unlocks. The summary
// routines of the in-level controller count these figures up on screen and hand them to the
// profile.

#include <cstdint>
#include <optional>

#include "session/Difficulty.h"

namespace trovanix {

// The configured scoring values (defaults as shipped).
struct ScoringValues {
    float deliveryScore = 250;     // points per delivered pallet
    float letterScore = 25;        // points per letter
    float allLettersBonusScore = 0;  // extra points for all four letters
    float crashPenalty = 50;       // points lost per crash
    float palletDeliveryXP = 5;    // experience units per delivered pallet
    float letterXp = 1;            // experience units per letter
    float allLettersXp = 1;        // extra units for all four letters
};

struct StarThresholds {
    float first = 0;
    float second = 0;
    float third = 0;
};

// a = pallets to deliver × delivery score, p = crash penalty:
// Normal a−4p / a−2p / a; Hard and Extreme a−2p / a−p / a; Easy a−4p / a−3p / a−2p. Zen scores no
// stars and uses Normal's figures where a screen needs them.
StarThresholds StarThresholdsFor(Difficulty d, float palletsToDeliver, const ScoringValues& v);

// Stars (0..3) that a score reaches.
int StarsReached(float score, const StarThresholds& t);

// The score bar's target: score / (a + 4 × letter score) for a positive score, else 0.
float ScoreBarTarget(float score, float palletsToDeliver, const ScoringValues& v);

float LetterPoints(int letters, const ScoringValues& v);
// Delivered × delivery score + letter points − crashes × penalty (may be negative).
float LevelScore(float delivered, int letters, float crashes, const ScoringValues& v);

// Delivered × pallet units + letters × letter units (+ the all-letters units for four letters).
float ExperienceUnits(float delivered, int letters, const ScoringValues& v);

// The ordinary summary's level factor: 1 up to 10, then 1.5, 2, 3, 4, 5, 6, 7 per ten levels up
// to 80; 1 above.
float OrdinaryExperienceFactor(int levelId);
// Ordinary summary: random levels units × 5; others units × factor (× 3 Extreme, × 2 Hard) × 100.
float OrdinaryExperience(float units, int levelId, Difficulty d, bool randomLevel);

// The Extreme summary's level factor: 1..8 per ten career levels, 6/7/8 for 200-219/220-239/240-262.
float ExtremeExperienceFactor(int levelId);
// Extreme summary: units × factor (× 1 in random levels) × 100.
float ExtremeExperience(float units, int levelId, bool randomLevel);

// The level number that scales a summary's cash: a special-warehouse level counts as its place in
// its set (1..12); every other id is its own number.
int CashLevelNumber(int levelId);
// Ordinary summary: score × 3 in a random level (the random summary pays five times that), else
// score × level number / 3.
float OrdinaryCash(float score, int levelId, bool randomLevel);
// Extreme summary: delivered × delivery score × m / 1.5 (m = 10 for ids 120..261, else the level
// number), not below 0, rounded half to even.
float ExtremeCash(float delivered, int levelId, const ScoringValues& v);

// The warehouse achievement of a warehouse's last level (10 → 2, ..., 80 → 9).
std::optional<int> WarehouseAchievement(int levelId);

// A level's record as the challenge achievements look at it.
struct LevelRecord {
    std::int32_t progress = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
};
// Achievement 10: this level beaten on Extreme with every challenge.
bool LevelHasEveryChallenge(const LevelRecord& r);
// Achievement 11 asks this of every career level.
bool LevelMastered(const LevelRecord& r);

inline constexpr int kChallengeConquerorAchievement = 10;
inline constexpr int kExtremeMasteryAchievement = 11;

}  // namespace trovanix
