#pragma once
// The level challenges as plain rules: when each one is completed, what it pays on which level,
// whether it is recorded or cannot be earned at a difficulty, and the text of its line on the start
// popup, the pause summary and the level summary. The in-level controller feeds these rules from
// the running level and the profile, and shows their results.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "session/Difficulty.h"

namespace trovanix {

// ---- Challenge ids -------------------------------------------------------------------------
// Ids index the localised names and icons. Ordinary levels use the profile's slot ids (always 0,
// 1, 2, 3); winter levels have their own letters, time and crashes ids, whose time and crashes
// conditions never hold (the snowball and the nutcrackers stand in for them).
struct ChallengeIds {
    int letters = 0;
    int time = 1;
    int crashes = 2;
    int poster = 3;
};
inline constexpr ChallengeIds kWinterChallengeIds{6, 4, 5, 3};
inline constexpr int kExtremeChallengeId = 99;

// ---- Conditions ----------------------------------------------------------------------------
struct ChallengeLimits {
    float forkCollectTimeHard = 30;  // hard letters: all four within this many seconds
    float finishInTimeEasy = 120;    // time challenge
    float finishInTimeHard = 15;     // hard time and Extreme
};

// The run as far as the challenges look at it.
struct ChallengeRun {
    Difficulty difficulty = Difficulty::Normal;
    bool allLettersCollected = false;
    float allLettersCollectTime = 0;  // level time at the fourth letter
    float timer = 0;                  // level time
    float crashes = 0;
    ChallengeLimits limits;
};

// Seconds of grace on every time limit.
inline constexpr float kChallengeTimeGrace = 1;

// Whether challenge `id` is completed by the run; `hard` picks the hard variant of letters and time
// (and is required for the Extreme id). Unknown ids are never completed.
bool CheckChallengeCompleted(int id, bool hard, const ChallengeRun& run);

// ---- Cash ----------------------------------------------------------------------------------
struct ChallengeCash {
    float letters = 300;       // `_cashReward_EasyChallenge`
    float hardLetters = 800;   // `_cashReward_NormalChallenge3`
    float time = 1000;         // `_cashReward_NormalChallenge1`
    float poster = 500;        // `_cashReward_NormalChallenge2`
    float hardTime = 1500;     // `_cashReward_HardChallenge1`
    float crashes = 1000;      // `_cashReward_HardChallenge2`
    float extreme = 5000;      // `_cashReward_ExtremeChallenge`
    bool operator==(const ChallengeCash&) const = default;
};

// The cash multiplier of a level id (1, 1.5, 2 or 3).
float LevelCashMultiplier(int levelId);
// Every amount times the level's multiplier.
ChallengeCash WithLevelMultiplier(const ChallengeCash& base, int levelId);

// " [$" + the amount in its shortest number text + "]" (" [$450]", " [$1200]").
std::string CashTag(float amount);
// The shortest text that reads back as the same float ("450", "1.5").
std::string ShortestNumberText(float value);

// ---- Lines ---------------------------------------------------------------------------------
enum class ChallengeLine { Letters, Time, HardLetters, Poster, HardTime, Crashes };

// The start popup and the pause summary list the lines in one order, the level summary in another.
inline constexpr std::array<ChallengeLine, 6> kStartAndPauseLineOrder{
    ChallengeLine::Letters, ChallengeLine::Time,     ChallengeLine::HardLetters,
    ChallengeLine::Poster,  ChallengeLine::HardTime, ChallengeLine::Crashes};
inline constexpr std::array<ChallengeLine, 6> kSummaryLineOrder{
    ChallengeLine::Letters,     ChallengeLine::Time,     ChallengeLine::Poster,
    ChallengeLine::HardLetters, ChallengeLine::HardTime, ChallengeLine::Crashes};

// A level's entries of the four challenge tables and its progress.
struct ChallengeRecord {
    std::int32_t c1 = 0;  // 1 letters, 2 hard letters
    std::int32_t c2 = 0;  // 1 time, 2 hard time (also set by Extreme)
    std::int32_t c3 = 0;  // 1 crashes
    std::int32_t c4 = 0;  // 1 poster
    std::int32_t progress = 0;  // 4 once beaten on Extreme
};

bool LineRecorded(ChallengeLine line, const ChallengeRecord& record);
inline bool ExtremeRecorded(const ChallengeRecord& record) { return record.progress >= 4; }
// Lines that cannot be earned at the difficulty: in Normal the hard group, in Easy everything but
// the letters.
bool LineUnavailable(ChallengeLine line, Difficulty difficulty);
// The section headers of the unavailable groups take the completed colour.
inline bool NormalGroupUnavailable(Difficulty d) { return d == Difficulty::Easy; }
inline bool HardGroupUnavailable(Difficulty d) { return d == Difficulty::Normal || d == Difficulty::Easy; }

enum class LineState { Open, Locked, Completed };
// A recorded line is completed; else an unavailable one is locked; else it is open.
LineState ChallengeLineState(ChallengeLine line, Difficulty difficulty, const ChallengeRecord& record);

// The localised pieces of the lines.
struct ChallengeTexts {
    std::string lettersName;      // easy name of the letters id
    std::string timeName;         // easy name of the time id
    std::string hardLettersName;  // hard name of the letters id
    std::string hardTimeName;     // hard name of the time id
    std::string posterName;       // "ChallengeNameLabel_Poster"
    std::string crashesName;      // "UI_FinishWithMaximumOneCrash"
    std::string extremeFormat;    // "UI_ExtremeChallenge", "{0}" takes the hard time
    std::string locked;           // "LockedLabel"
};

// The line as it reads when open: its name, its limit where it has one, and its own cash.
std::string ChallengeLineText(ChallengeLine line, const ChallengeTexts& texts, const ChallengeLimits& limits,
                              const ChallengeCash& cash);
std::string ExtremeLineText(const ChallengeTexts& texts, const ChallengeLimits& limits, const ChallengeCash& cash);
// The line as shown in its state: the locked text, the struck-through text or the open text.
std::string DisplayedLineText(ChallengeLine line, LineState state, const ChallengeTexts& texts,
                              const ChallengeLimits& limits, const ChallengeCash& cash);

}  // namespace trovanix
