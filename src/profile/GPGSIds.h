#pragma once
// The identifiers the game-services console issued for the game's achievements and leaderboard.
// They are configuration (data/config/gpgs_ids.json), not code.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace trovanix {

struct GPGSIds {
    std::string achievement_safety_first;
    std::string achievement_poster_collector;
    std::string achievement_dockside_champion;
    std::string achievement_great_joeys_finest;
    std::string achievement_construction_conqueror;
    std::string achievement_farm_hero;
    std::string achievement_scrapyard_savvy;
    std::string achievement_army_commander;
    std::string achievement_furniture_direct_pro;
    std::string achievement_impound_lot_specialist;
    std::string achievement_challenge_conqueror;
    std::string achievement_extreme_mastery;
    // Three stars in a pallet-pressure level (index 12). The console has issued no identifier for
    // it yet: the value in the file is a placeholder of ours, in the console's form, to be replaced
    // by the issued one. Optional in the file: without it the achievement is kept in the profile
    // and not reported.
    std::string achievement_pallet_pressure_master;
    std::string leaderboard_pallets_delivered_leaderboard;
    // The rodeo levels' own leaderboards (level n at n - 1), where their summaries report scores
    // and whose best their leaderboard panel shows. Placeholders of ours in the console's form, like
    // the pallet-pressure achievement's, until the console issues them; optional in the file.
    std::vector<std::string> leaderboard_rodeo_levels;

    // The achievement identifier for an achievement index 0..12; empty for any other index.
    const std::string& achievementForIndex(int id) const;

    // Rodeo level n's leaderboard (1..10); empty when the file has none for it.
    const std::string& rodeoLeaderboard(int n) const;

    // Reads the file; throws ConfigError naming the file and the key that is missing or wrong.
    static GPGSIds load(const std::filesystem::path& file);
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace trovanix
