#pragma once
// The level-id rule: one integer per playable level, both ways between ids and scene names.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace trovanix {

enum class LevelKind {
    Tutorial,      // id 0, scene "0"
    Career,        // 1..80, scene = the id
    Training,      // 100 + n, scene "t_" + n (n = 0..17)
    Special,       // twelve per set (k = 0..11), see kSpecialSets
    Rodeo,         // 171 + n, scene "r_" + n (n = 1..10)
    RandomDelivery,// 189, scenes "Random_1".."Random_5"
    Sandbox,       // 190, scene "Sandbox"
    Daily,         // 191, scene "Daily_1"
    PalletPressure,// 199 + n, scene "pp_" + n (n = 1..10)
    Unknown,
};

inline constexpr int kTutorialLevelId = 0;
inline constexpr int kFirstCareerLevel = 1;
inline constexpr int kLastCareerLevel = 80;
inline constexpr int kTrainingBase = 100;
inline constexpr int kRodeoBase = 171;
inline constexpr int kRandomDeliveryLevelId = 189;
// The sandbox and the daily delivery run as ids of their own, so their summaries write their own
// entries and never career level 1's. 190 was already the sandbox's (its "new" marker: above 0
// once played); 191 was free.
inline constexpr int kSandboxProgressId = 190;
inline constexpr int kDailyLevelId = 191;
inline constexpr int kPalletPressureBase = 199;

// The special warehouse's five sets of twelve levels, scene prefix + "_" + k (k = 0..11) at id
// base + k. Winter keeps the ids its levels were always stored at (120..131); the other sets take
// blocks of their own, so no two levels share an entry of the 250-entry progress tables: easter
// 132..143, summer 144..155, haloween 156..167 and, as 168..171 cannot hold twelve before the
// rodeo's ids, xxx 210..221 (after pallet pressure).
struct SpecialSet {
    const char* prefix;
    int base;
};
inline constexpr int kSpecialSetLevels = 12;
inline constexpr SpecialSet kSpecialSets[] = {
    {"winter", 120}, {"easter", 132}, {"summer", 144}, {"haloween", 156}, {"xxx", 210}};

// The set of a special level id (its index in kSpecialSets) and the level's number k in it; none
// for other ids.
std::optional<int> SpecialSetOfLevelId(int id);
std::optional<int> SpecialLevelNumber(int id);
// Calls f(id) for every special level id, set by set.
template <class F>
void ForEachSpecialLevelId(F&& f) {
    for (const SpecialSet& set : kSpecialSets)
        for (int k = 0; k < kSpecialSetLevels; ++k) f(set.base + k);
}

// The scene of a level id ("12", "t_3", "winter_2", "r_1", "pp_4"); none for ids without a scene
// of their own (189, 190 and 191 name several or borrowed scenes).
std::optional<std::string> SceneNameForLevelId(int id);

// The kind of a level scene, read from its name before the first "_" (a number is career or the
// tutorial).
LevelKind LevelKindOfScene(std::string_view sceneName);

// The level id of a level scene; none for scenes that are not levels.
std::optional<int> LevelIdOfScene(std::string_view sceneName);

// A level as a player or a tool names it, resolved by the rule above: a level id ("12", "103",
// "124"; 189 names the first random scene "Random_1", 190 the sandbox, 191 the daily delivery) or a level scene name
// ("t_3", "winter_0", "Random_2", "Daily_1"). The id is the one the scene runs with.
struct LevelChoice {
    std::string scene;
    int id = 0;
};
// The level named by `text` whose scene file `contentDir`/scenes/<scene>.json exists; none, with a
// one-line reason in `error`, for text that names no level or a level whose scene the content does
// not hold (yet). Scene names are letters, digits and "_" only, so a name can never leave the
// scenes folder.
std::optional<LevelChoice> ResolveLevel(std::string_view text, const std::filesystem::path& contentDir,
                                        std::string& error);

// The text before the first "_" (the whole name when there is none).
std::string_view FirstNamePart(std::string_view sceneName);

// A whole decimal int32 ("12", "-3"); none for anything else.
std::optional<int> ParseInt32(std::string_view text);

}  // namespace trovanix
