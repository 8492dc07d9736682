/*
 * Reads the achievement and leaderboard identifiers from a JSON file into one object and looks
 * them up by number. Loading is all or nothing: the object is filled locally and returned only
 * after the last check, so a failure hands out no half-filled set. Both lookups answer an unknown
 * number with an empty string, which callers can test instead of catching an error.
 */
#include "profile/GPGSIds.h"
#include "platform/storage/FileSystem.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace trovanix {

const std::string& GPGSIds::achievementForIndex(int id) const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string kNone;
    // The position in this table is the achievement index, so reordering entries would report the
    // wrong achievement. Index 0 is safety first and index 12 the optional pallet pressure entry,
    // which may be empty.
    const std::string* table[] = {
        &achievement_safety_first,           &achievement_poster_collector,    &achievement_dockside_champion,
        &achievement_great_joeys_finest,     &achievement_construction_conqueror, &achievement_farm_hero,
        &achievement_scrapyard_savvy,        &achievement_army_commander,      &achievement_furniture_direct_pro,
        &achievement_impound_lot_specialist, &achievement_challenge_conqueror, &achievement_extreme_mastery,
        &achievement_pallet_pressure_master,
    };
    if (id < 0 || id >= static_cast<int>(std::size(table))) return kNone;
    return *table[id];
}

const std::string& GPGSIds::rodeoLeaderboard(int n) const {
    static const std::string kNone;
    // Levels count from 1 and the list from 0: with four entries, level 4 reads element 3 and
    // level 5 gets the empty string.
    if (n < 1 || static_cast<std::size_t>(n) > leaderboard_rodeo_levels.size()) return kNone;
    return leaderboard_rodeo_levels[static_cast<std::size_t>(n - 1)];
}

GPGSIds GPGSIds::load(const std::filesystem::path& file) {
    std::string text;
    try {
        text = ReadRegularFile(file, kMaxContentFileSize);
    } catch (const FileError& e) {
        // Rethrown as ConfigError so that a caller handles an unreadable file and wrong content in
        // one catch.
        throw ConfigError(std::string(e.what()) + " (the game-services identifiers file)");
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw ConfigError(file.string() + ": not valid JSON: " + e.what());
    }
    GPGSIds ids;
    auto read = [&](const char* key, std::string& out) {
        // On a document that is not an object, find returns end(), so that case also ends in the
        // missing-key error.
        auto it = doc.find(key);
        if (it == doc.end() || !it->is_string())
            throw ConfigError(file.string() + ": key '" + key + "' is missing or not a text");
        out = it->get<std::string>();
    };
    read("achievement_safety_first", ids.achievement_safety_first);
    read("achievement_poster_collector", ids.achievement_poster_collector);
    read("achievement_dockside_champion", ids.achievement_dockside_champion);
    read("achievement_great_joeys_finest", ids.achievement_great_joeys_finest);
    read("achievement_construction_conqueror", ids.achievement_construction_conqueror);
    read("achievement_farm_hero", ids.achievement_farm_hero);
    read("achievement_scrapyard_savvy", ids.achievement_scrapyard_savvy);
    read("achievement_army_commander", ids.achievement_army_commander);
    read("achievement_furniture_direct_pro", ids.achievement_furniture_direct_pro);
    read("achievement_impound_lot_specialist", ids.achievement_impound_lot_specialist);
    read("achievement_challenge_conqueror", ids.achievement_challenge_conqueror);
    read("achievement_extreme_mastery", ids.achievement_extreme_mastery);
    read("leaderboard_pallets_delivered_leaderboard", ids.leaderboard_pallets_delivered_leaderboard);
    // Only absence is tolerated here; a value that is present but not a text still throws.
    if (doc.contains("achievement_pallet_pressure_master"))
        read("achievement_pallet_pressure_master", ids.achievement_pallet_pressure_master);
    if (auto it = doc.find("leaderboard_rodeo_levels"); it != doc.end()) {
        if (!it->is_array())
            throw ConfigError(file.string() + ": key 'leaderboard_rodeo_levels' is not a list of texts");
        for (const auto& id : *it) {
            if (!id.is_string())
                throw ConfigError(file.string() + ": key 'leaderboard_rodeo_levels' is not a list of texts");
            ids.leaderboard_rodeo_levels.push_back(id.get<std::string>());
        }
    }
    return ids;
}

}  // namespace trovanix
