/*
 * Turns a finished pallet-pressure or rodeo run's raw figures into star thresholds, a score,
 * experience and cash, with no state kept, so a caller works out the score first and passes it on
 * to the experience and cash rules.
 */
#include "session/ModeScoring.h"

#include <algorithm>
#include <cmath>

#include "core/TextFormat.h"

namespace trovanix {

StarThresholds SurvivalStarThresholds(float n) {
    return {0.25f * n * kSurvivalPalletScore, 0.5f * n * kSurvivalPalletScore,
            n * kSurvivalPalletScore - kSurvivalThirdStarAllowance};
}

float SurvivalScore(float dropped, float crashes) {
    return std::max(dropped * kSurvivalPalletScore - crashes * kSurvivalCrashPenalty, 0.0f);
}

float SurvivalExperience(float dropped, float score) { return score > 0 ? dropped * 300 : 0; }

float SurvivalCash(float score) {
    return static_cast<float>(roundHalfEven(static_cast<double>(std::max(score * 10, 0.0f))));
}

StarThresholds RodeoStarThresholds(float maxPoints) { return {0.4f * maxPoints, 0.8f * maxPoints, maxPoints}; }

// The bonus has no upper limit: for 10000 points and a best time of 60, a timer of 80 gives 7500
// and one of 50 gives 12000.
float RodeoTimeBonus(float maxPoints, float best, float timer) {
    const double t = std::isfinite(timer) && timer > 0 ? timer : best;
    if (!(t > 0)) return maxPoints;  // no best time either: the full score
    return static_cast<float>(roundHalfEven(static_cast<double>(maxPoints) * best / t));
}

float RodeoScore(float bonus, float crashes) { return std::max(0.0f, bonus - crashes * kRodeoCrashPenalty); }

float RodeoExperience(float score, float delivered, int letters, const ScoringValues& v) {
    float x = 0;
    if (score > 0) x = delivered * v.palletDeliveryXP + v.letterXp * static_cast<float>(letters);
    // Outside the score test, so four letters still earn this part at score 0.
    if (letters == 4) x += v.allLettersXp;
    return x > 0 ? 100 * x : 0;
}

float RodeoCash(float score) { return std::max(0.0f, score / 10); }

}  // namespace trovanix
