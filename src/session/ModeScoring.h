#pragma once
// The arithmetic of the pallet-pressure and rodeo summaries as plain rules.

#include "session/Scoring.h"

namespace trovanix {

// ---- Pallet pressure (survival) --------------------------------------------------------------
// Every dropped pallet scores 100 points; a crash costs 100.
inline constexpr float kSurvivalPalletScore = 100;
inline constexpr float kSurvivalCrashPenalty = 100;
// The three-star threshold leaves room for one crash at the summary's preview penalty of 50.
inline constexpr float kSurvivalThirdStarAllowance = 50;
// The achievement a three-star survival score unlocks.
inline constexpr int kSurvivalThreeStarsAchievement = 12;

// N = pallets the level drops: 0.25 × N × 100, 0.5 × N × 100, N × 100 − 50.
StarThresholds SurvivalStarThresholds(float totalPallets);
// max(dropped × 100 − crashes × 100, 0).
float SurvivalScore(float dropped, float crashes);
// dropped × 300 while the score is above 0 (dropped / 5 × 5 units × 3 × 100), else 0.
float SurvivalExperience(float dropped, float score);
// The score × 10, rounded half to even, not below 0.
float SurvivalCash(float score);

// ---- Rodeo -----------------------------------------------------------------------------------
inline constexpr float kRodeoMaxPoints = 10000;
inline constexpr float kRodeoCrashPenalty = 1000;

// 0.4, 0.8 and 1 × the maximum (4000, 8000, 10000).
StarThresholds RodeoStarThresholds(float maxPoints = kRodeoMaxPoints);
// maxPoints × best time / timer, rounded half to even. A timer of 0 (or less, or not a number:
// the level ended before it ran) takes the best time itself, the full score, rather than dividing
// by zero.
float RodeoTimeBonus(float maxPoints, float timeForBestScore, float timer);
// max(0, bonus − crashes × 1000).
float RodeoScore(float bonus, float crashes);
// 100 × (delivered × pallet units + letters × letter units while the score is above 0, plus the
// all-letters units for four letters whatever the score).
float RodeoExperience(float score, float delivered, int letters, const ScoringValues& v);
// max(0, score / 10).
float RodeoCash(float score);

}  // namespace trovanix
