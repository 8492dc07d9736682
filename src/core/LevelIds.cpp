/*
 * Converts between numeric level ids and scene names, and resolves a level given as text to a
 * scene that exists in the content folder. SceneNameForLevelId and LevelIdOfScene mirror each
 * other's ranges, so a range changed in one must change in the other. ResolveLevel brings either
 * form of input to a scene name, derives the id from that name and then checks the scene file. The
 * lookups answer with an empty optional when nothing fits; ResolveLevel also fills in an error
 * text.
 */
#include "core/LevelIds.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

namespace trovanix {

std::optional<int> SpecialSetOfLevelId(int id) {
    // Each set covers kSpecialSetLevels ids from its base, with the end excluded. The result is
    // the set's index in kSpecialSets, and the first match wins.
    for (int i = 0; i < static_cast<int>(std::size(kSpecialSets)); ++i)
        if (id >= kSpecialSets[i].base && id < kSpecialSets[i].base + kSpecialSetLevels) return i;
    return std::nullopt;
}

std::optional<int> SpecialLevelNumber(int id) {
    // The condition tests whether a set was found, so index 0 counts as well. Numbers start at 0:
    // an id equal to the base gives 0.
    if (const auto set = SpecialSetOfLevelId(id)) return id - kSpecialSets[*set].base;
    return std::nullopt;
}

std::optional<int> ParseInt32(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number that fits: "12a" stops early at the letter, and
    // "99999999999" is out of range. A leading space or plus sign is refused too, while "-5" is
    // accepted.
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view FirstNamePart(std::string_view sceneName) {
    // "pp_3" gives "pp"; without an underscore the whole name is returned. The result is a view
    // into the caller's text and must not outlive it.
    return sceneName.substr(0, sceneName.find('_'));
}

std::optional<std::string> SceneNameForLevelId(int id) {
    if (id >= 0 && id <= kLastCareerLevel) return std::to_string(id);
    if (id >= kTrainingBase && id <= kTrainingBase + 17) return "t_" + std::to_string(id - kTrainingBase);
    if (const auto set = SpecialSetOfLevelId(id))
        return std::string(kSpecialSets[*set].prefix) + "_" + std::to_string(id - kSpecialSets[*set].base);
    // Rodeo and pallet pressure count from 1, so their bases themselves give no name here, whereas
    // training starts at 0.
    if (id >= kRodeoBase + 1 && id <= kRodeoBase + 10) return "r_" + std::to_string(id - kRodeoBase);
    if (id >= kPalletPressureBase + 1 && id <= kPalletPressureBase + 10)
        return "pp_" + std::to_string(id - kPalletPressureBase);
    return std::nullopt;
}

LevelKind LevelKindOfScene(std::string_view sceneName) {
    const std::string_view first = FirstNamePart(sceneName);
    // The whole name is parsed, not just its first part, so "12" is a number and "12_x" is not.
    if (auto n = ParseInt32(sceneName)) {
        if (*n == 0) return LevelKind::Tutorial;
        if (*n >= kFirstCareerLevel && *n <= kLastCareerLevel) return LevelKind::Career;
        return LevelKind::Unknown;
    }
    // From here only the prefix decides: "t_99" is still Training, and it is LevelIdOfScene that
    // refuses its number.
    if (first == "t") return LevelKind::Training;
    if (first == "r") return LevelKind::Rodeo;
    if (first == "pp") return LevelKind::PalletPressure;
    if (first == "Random") return LevelKind::RandomDelivery;
    if (first == "Sandbox") return LevelKind::Sandbox;
    if (first == "Daily") return LevelKind::Daily;
    for (const auto& set : kSpecialSets)
        if (first == set.prefix) return LevelKind::Special;
    return LevelKind::Unknown;
}

std::optional<int> LevelIdOfScene(std::string_view sceneName) {
    const std::size_t underscore = sceneName.find('_');
    // A name without an underscore leaves this empty, and ParseInt32 refuses empty text, so a bare
    // "t" has no id.
    const std::string_view rest = underscore == std::string_view::npos ? std::string_view() : sceneName.substr(underscore + 1);
    switch (LevelKindOfScene(sceneName)) {
        case LevelKind::Tutorial:
        case LevelKind::Career: return ParseInt32(sceneName);
        case LevelKind::Training:
            if (auto n = ParseInt32(rest); n && *n >= 0 && *n <= 17) return kTrainingBase + *n;
            return std::nullopt;
        case LevelKind::Rodeo:
            if (auto n = ParseInt32(rest); n && *n >= 1 && *n <= 10) return kRodeoBase + *n;
            return std::nullopt;
        case LevelKind::PalletPressure:
            if (auto n = ParseInt32(rest); n && *n >= 1 && *n <= 10) return kPalletPressureBase + *n;
            return std::nullopt;
        // These three kinds have one id each, whatever follows the prefix: "Daily" and "Daily_1"
        // give the same id.
        case LevelKind::RandomDelivery: return kRandomDeliveryLevelId;
        case LevelKind::Sandbox: return kSandboxProgressId;
        case LevelKind::Daily: return kDailyLevelId;
        case LevelKind::Special: {
            const std::string_view first = FirstNamePart(sceneName);
            for (const auto& set : kSpecialSets)
                if (first == set.prefix)
                    if (auto k = ParseInt32(rest); k && *k >= 0 && *k < kSpecialSetLevels) return set.base + *k;
            return std::nullopt;
        }
        case LevelKind::Unknown: break;
    }
    return std::nullopt;
}

namespace {

// "0..80, 100..117, 120..167, 172..181, 189..191, 200..221": the ids the rule gives.
std::string LevelIdRanges() {
    std::string out;
    // No run is open yet. With last at -2, id 0 cannot pass for a continuation and starts a run of
    // its own.
    int from = -1, last = -2;
    // Writes the open run, if there is one; a run of a single id is printed without "..". Named
    // ids 0, 1 and 3 would give "0..1, 3".
    const auto flush = [&] {
        if (from < 0) return;
        out += (out.empty() ? "" : ", ") + std::to_string(from) + (last > from ? ".." + std::to_string(last) : "");
    };
    // Ids above 250 would be missing from the message, so the limit must grow with the ids.
    for (int id = 0; id <= 250; ++id) {
        const bool named = SceneNameForLevelId(id) || id == kRandomDeliveryLevelId || id == kSandboxProgressId ||
                           id == kDailyLevelId;
        if (named && id == last + 1) {
            last = id;
        } else if (named) {
            flush();
            from = last = id;
        }
    }
    // The last run has no later run to trigger its output, so it is written here.
    flush();
    return out;
}

}  // namespace

std::optional<LevelChoice> ResolveLevel(std::string_view text, const std::filesystem::path& contentDir,
                                        std::string& error) {
    const std::string shown(text);
    LevelChoice level;
    if (const auto number = ParseInt32(text)) {
        std::optional<std::string> name = SceneNameForLevelId(*number);
        // SceneNameForLevelId has no branch for the next three ids, so each gets a fixed scene
        // here.
        if (*number == kRandomDeliveryLevelId) name = "Random_1";
        if (*number == kSandboxProgressId) name = "Sandbox";
        if (*number == kDailyLevelId) name = "Daily_1";
        if (!name) {
            error = "level " + shown + " is not a level id of the game (" + LevelIdRanges() + ")";
            return std::nullopt;
        }
        // The scene comes from the number, not from the text, so "007" selects scene "7".
        level.scene = *name;
    } else {
        // The text becomes part of a file path, and the id check ignores what follows "Daily_", so
        // separators and dots must be refused here. The cast is needed because isalnum is
        // undefined for negative char values.
        const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
        });
        if (!plain || !LevelIdOfScene(text)) {
            error = "'" + shown + "' is neither a level id nor the scene name of a level";
            return std::nullopt;
        }
        level.scene = shown;
    }
    // Sandbox and the daily delivery run with an id that is not their number.
    level.id = LevelIdOfScene(level.scene).value_or(0);
    const std::filesystem::path file = contentDir / "scenes" / (level.scene + ".json");
    std::error_code ec;
    // The error_code overload does not throw for a missing file; it returns a status for which
    // exists() is false. Symbolic links are followed, so a link to a regular file is accepted.
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        error = "level " + shown + ": the game's content has no scene '" + level.scene + "' yet (no " + file.string() + ")";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        const char* what = std::filesystem::is_directory(status) ? "a folder"
                           : std::filesystem::is_fifo(status)    ? "a FIFO"
                           : std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status)
                               ? "a device"
                               : "a socket";
        error = "level " + shown + ": the scene file " + file.string() + " is " + what + ", not a regular file";
        return std::nullopt;
    }
    return level;
}

}  // namespace trovanix
