/*
 * Judges challenges, scales their cash and builds their line texts purely from the values passed
 * in, keeping no state between calls. CheckChallengeCompleted looks at a run and its limits, while
 * the line functions look at what is already recorded. A line goes from ChallengeLineState, which
 * picks its state, to DisplayedLineText, which turns that state into text. Amounts are printed as
 * they are passed, so a caller that wants a level's multiplier in the text applies
 * WithLevelMultiplier first.
 */
#include "session/Challenges.h"

#include <charconv>

#include "core/TextFormat.h"

namespace trovanix {

bool CheckChallengeCompleted(int id, bool hard, const ChallengeRun& run) {
    const Difficulty d = run.difficulty;
    switch (id) {
        // Ordinary and winter letters share one rule. With a hard limit of 30 and the grace of 1,
        // a fourth letter at 31 s still counts and one at 31.5 s does not.
        case 0:
        case 6:
            if (!hard) return run.allLettersCollected;
            return run.allLettersCollected &&
                   run.allLettersCollectTime <= run.limits.forkCollectTimeHard + kChallengeTimeGrace &&
                   d != Difficulty::Easy;
        case 1:
            if (!hard) return run.timer <= run.limits.finishInTimeEasy + kChallengeTimeGrace && d != Difficulty::Easy;
            return run.timer <= run.limits.finishInTimeHard + kChallengeTimeGrace && IsHardOrExtreme(d);
        // The crash count is a float, so "at most one" is written as below 2. The hard flag plays
        // no part here.
        case 2: return run.crashes < 2 && IsHardOrExtreme(d);
        case kExtremeChallengeId:
            return hard && run.timer <= run.limits.finishInTimeHard + kChallengeTimeGrace &&
                   d == Difficulty::Extreme && run.crashes == 0;
        // The poster (3) and the winter time and crashes ids (4 and 5) end up here as well.
        default: return false;
    }
}

float LevelCashMultiplier(int levelId) {
    // The bands are tested in rising order, so each test relies on the ones before it: 8 gives 1,
    // 9 gives 1.5, 19 gives 2, 37 gives 3, 43 gives 1, 200 gives 2 and 263 gives 1 again.
    if (levelId < 9) return 1;
    if (levelId <= 18) return 1.5f;
    if (levelId <= 36) return 2;
    if (levelId <= 42) return 3;
    if (levelId <= 199) return 1;
    if (levelId <= 262) return 2;
    return 1;
}

ChallengeCash WithLevelMultiplier(const ChallengeCash& base, int levelId) {
    const float m = LevelCashMultiplier(levelId);
    ChallengeCash c = base;
    // The pointers aim at the copy, so the base stays as it was. A new amount has to join this
    // list or it stays unscaled. On level 10, letters go from 300 to 450.
    for (float* amount : {&c.letters, &c.hardLetters, &c.time, &c.poster, &c.hardTime, &c.crashes, &c.extreme})
        *amount *= m;
    return c;
}

std::string ShortestNumberText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // to_chars writes no terminating zero, so the string is cut at the end pointer it returns.
    return std::string(buffer, result.ptr);
}

std::string CashTag(float amount) { return " [$" + ShortestNumberText(amount) + "]"; }

bool LineRecorded(ChallengeLine line, const ChallengeRecord& r) {
    switch (line) {
        case ChallengeLine::Letters: return r.c1 >= 1;
        // The first two tables store the higher step reached, so a 2 also satisfies the easier
        // line's test for 1.
        case ChallengeLine::HardLetters: return r.c1 >= 2;
        case ChallengeLine::Time: return r.c2 >= 1;
        case ChallengeLine::HardTime: return r.c2 >= 2;
        case ChallengeLine::Poster: return r.c4 >= 1;
        case ChallengeLine::Crashes: return r.c3 >= 1;
    }
    return false;
}

bool LineUnavailable(ChallengeLine line, Difficulty d) {
    const bool hardGroup = line == ChallengeLine::HardTime || line == ChallengeLine::Crashes;
    if (d == Difficulty::Normal) return hardGroup;
    if (d == Difficulty::Easy) return line != ChallengeLine::Letters;
    return false;
}

LineState ChallengeLineState(ChallengeLine line, Difficulty difficulty, const ChallengeRecord& record) {
    // The record is asked first, so a line earned on Hard stays completed when the level is
    // replayed on Easy.
    if (LineRecorded(line, record)) return LineState::Completed;
    if (LineUnavailable(line, difficulty)) return LineState::Locked;
    return LineState::Open;
}

std::string ChallengeLineText(ChallengeLine line, const ChallengeTexts& t, const ChallengeLimits& limits,
                              const ChallengeCash& cash) {
    switch (line) {
        case ChallengeLine::Letters: return t.lettersName + CashTag(cash.letters);
        case ChallengeLine::Time:
            // The text shows the bare limit; the second of grace is not mentioned to the player.
            return withValue(t.timeName, formatTimerSeconds(limits.finishInTimeEasy)) + CashTag(cash.time);
        case ChallengeLine::HardLetters:
            return withValue(t.hardLettersName, formatTimerSeconds(limits.forkCollectTimeHard)) + CashTag(cash.hardLetters);
        case ChallengeLine::Poster: return t.posterName + CashTag(cash.poster);
        case ChallengeLine::HardTime:
            return withValue(t.hardTimeName, formatTimerSeconds(limits.finishInTimeHard)) + CashTag(cash.hardTime);
        case ChallengeLine::Crashes: return t.crashesName + CashTag(cash.crashes);
    }
    return {};
}

std::string ExtremeLineText(const ChallengeTexts& t, const ChallengeLimits& limits, const ChallengeCash& cash) {
    const std::string time = formatTimerSeconds(limits.finishInTimeHard);
    return formatPlaceholders(t.extremeFormat, {time}) + CashTag(cash.extreme);
}

std::string DisplayedLineText(ChallengeLine line, LineState state, const ChallengeTexts& texts,
                              const ChallengeLimits& limits, const ChallengeCash& cash) {
    switch (state) {
        case LineState::Locked: return texts.locked;
        case LineState::Completed: return strikeThrough(ChallengeLineText(line, texts, limits, cash));
        case LineState::Open: break;
    }
    return ChallengeLineText(line, texts, limits, cash);
}

}  // namespace trovanix
