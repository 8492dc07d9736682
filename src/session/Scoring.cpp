/*
 * Computes scores, stars, experience and cash from counts of pallets, letters and crashes, with no
 * state kept between calls. Letter points go into the level score, which is then what the star
 * comparison, the score bar and ordinary cash take as input. Experience runs apart from it: units
 * are counted first, then scaled by level, difficulty or random play. Crashes lower the score but
 * not the experience units.
 */
#include "session/Scoring.h"

#include "core/LevelIds.h"
#include "core/TextFormat.h"

namespace trovanix {

// With the default values and 10 pallets a is 2500, so Normal gives 2300/2400/2500, Hard
// 2400/2450/2500 and Easy 2300/2350/2400.
StarThresholds StarThresholdsFor(Difficulty d, float palletsToDeliver, const ScoringValues& v) {
    const float a = palletsToDeliver * v.deliveryScore;
    const float p = v.crashPenalty;
    switch (d) {
        case Difficulty::Hard:
        case Difficulty::Extreme: return {a - 2 * p, a - p, a};
        case Difficulty::Easy: return {a - 4 * p, a - 3 * p, a - 2 * p};
        case Difficulty::Normal:
        case Difficulty::Zen: break;
    }
    return {a - 4 * p, a - 2 * p, a};
}

int StarsReached(float score, const StarThresholds& t) {
    // Tested from the highest down, since a score past the third threshold passes the lower ones
    // too; a score equal to a threshold reaches it.
    if (score >= t.third) return 3;
    if (score >= t.second) return 2;
    if (score >= t.first) return 1;
    return 0;
}

float ScoreBarTarget(float score, float palletsToDeliver, const ScoringValues& v) {
    // Written as a negated test so that NaN also gives an empty bar.
    if (!(score > 0)) return 0;
    return score / (palletsToDeliver * v.deliveryScore + 4 * v.letterScore);
}

float LetterPoints(int letters, const ScoringValues& v) {
    float points = v.letterScore * static_cast<float>(letters);
    if (letters == 4) points += v.allLettersBonusScore;
    return points;
}

float LevelScore(float delivered, int letters, float crashes, const ScoringValues& v) {
    return delivered * v.deliveryScore + LetterPoints(letters, v) - crashes * v.crashPenalty;
}

float ExperienceUnits(float delivered, int letters, const ScoringValues& v) {
    float units = delivered * v.palletDeliveryXP + static_cast<float>(letters) * v.letterXp;
    if (letters == 4) units += v.allLettersXp;
    return units;
}

float OrdinaryExperienceFactor(int id) {
    if (id <= 10) return 1;
    if (id <= 20) return 1.5f;
    if (id <= 30) return 2;
    if (id <= 40) return 3;
    if (id <= 50) return 4;
    if (id <= 60) return 5;
    if (id <= 70) return 6;
    if (id <= 80) return 7;
    return 1;
}

float OrdinaryExperience(float units, int levelId, Difficulty d, bool randomLevel) {
    // Random levels ignore difficulty and skip the factor of 100: 50 units give 250 here, but 7500
    // on Normal in level 15 (50 × 1.5 × 100).
    if (randomLevel) return units * 5;
    float xp = units * OrdinaryExperienceFactor(levelId);
    if (d == Difficulty::Extreme)
        xp *= 3;
    else if (d == Difficulty::Hard)
        xp *= 2;
    return xp * 100;
}

float ExtremeExperienceFactor(int id) {
    // Special levels count 1, wherever their set's block of ids lies (xxx's is among 200..221).
    if (SpecialSetOfLevelId(id)) return 1;
    if (id <= 10) return 1;
    if (id <= 20) return 2;
    if (id <= 30) return 3;
    if (id <= 40) return 4;
    if (id <= 50) return 5;
    if (id <= 60 || (id >= 200 && id <= 219)) return 6;
    if (id <= 70 || (id >= 220 && id <= 239)) return 7;
    if (id <= 80 || (id >= 240 && id <= 262)) return 8;
    return 1;
}

float ExtremeExperience(float units, int levelId, bool randomLevel) {
    const float factor = randomLevel ? 1 : ExtremeExperienceFactor(levelId);
    return units * factor * 100;
}

namespace {
// The sandbox and the daily delivery ran as level 1 before they had ids of their own, and pay as it
// still: by their ids (190, 191) they would pay nearly two hundred times a first level's cash.
bool PaysAsTheFirstLevel(int levelId) { return levelId == kSandboxProgressId || levelId == kDailyLevelId; }
}  // namespace

int CashLevelNumber(int levelId) {
    // The set's numbering starts at 0, so one is added to keep its first level from paying
    // nothing.
    if (const auto k = SpecialLevelNumber(levelId)) return *k + 1;
    if (PaysAsTheFirstLevel(levelId)) return 1;
    return levelId;
}

float OrdinaryCash(float score, int levelId, bool randomLevel) {
    if (randomLevel) return score * 3;
    return score * static_cast<float>(CashLevelNumber(levelId)) / 3;
}

float ExtremeCash(float delivered, int levelId, const ScoringValues& v) {
    // The block is tested before the level number, so a special level whose id lies inside it is
    // paid at 10 as well. Ten default pallets there give 2500 × 10 / 1.5, rounded to 16667.
    const bool modeBlock = levelId >= 120 && levelId <= 261 && !PaysAsTheFirstLevel(levelId);
    const float m = modeBlock ? 10.0f : static_cast<float>(CashLevelNumber(levelId));
    const float cash = delivered * v.deliveryScore * m / 1.5f;
    if (!(cash > 0)) return 0;
    return static_cast<float>(roundHalfEven(cash));
}

std::optional<int> WarehouseAchievement(int levelId) {
    if (levelId >= 10 && levelId <= 80 && levelId % 10 == 0) return levelId / 10 + 1;
    return std::nullopt;
}

bool LevelHasEveryChallenge(const LevelRecord& r) {
    return r.progress == 4 && r.c1 > 1 && r.c2 > 1 && r.c3 > 0 && r.c4 > 0;
}

bool LevelMastered(const LevelRecord& r) {
    // Looser than the test above: c2 needs only 1 here, not 2.
    return r.progress > 3 && r.c1 > 1 && r.c2 > 0 && r.c3 != 0 && r.c4 != 0;
}

}  // namespace trovanix
