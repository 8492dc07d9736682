// The game-services identifiers file: the shipped one with every achievement and leaderboard the
// game reports to, and the optional rodeo leaderboards refused when they are not a list of texts.

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/scene/ContentDir.h"
#include "profile/GPGSIds.h"
#include "support/TestEngine.h"

using namespace trovanix;

TEST(GPGSIds, TheShippedFileNamesEveryAchievementAndOneLeaderboardPerRodeoLevel) {
    const GPGSIds ids = GPGSIds::load(DefaultContentDir() / "config" / "gpgs_ids.json");
    // Achievement indices run from 0 to 12; 13 is the first without an identifier and gives an
    // empty text.
    for (int i = 0; i <= 12; ++i) EXPECT_FALSE(ids.achievementForIndex(i).empty()) << i;
    EXPECT_TRUE(ids.achievementForIndex(13).empty());
    std::set<std::string> rodeo;
    // The set drops duplicates, so a size of 10 proves the identifiers distinct. A single empty
    // one would still count, hence the separate check for it.
    for (int n = 1; n <= 10; ++n) rodeo.insert(ids.rodeoLeaderboard(n));
    EXPECT_EQ(rodeo.size(), 10u);
    EXPECT_EQ(rodeo.count(""), 0u);
    EXPECT_EQ(rodeo.count(ids.leaderboard_pallets_delivered_leaderboard), 0u);
    // Levels count from 1, so 0 and 11 are the nearest values outside the range.
    EXPECT_TRUE(ids.rodeoLeaderboard(0).empty());
    EXPECT_TRUE(ids.rodeoLeaderboard(11).empty());
}

TEST(GPGSIds, TheRodeoLeaderboardsAreOptionalButOnlyAsAListOfTexts) {
    // Starting from the shipped document leaves the rodeo list as the only possible cause of a
    // refusal.
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(DefaultContentDir() / "config" / "gpgs_ids.json"));
    trovanix::testing::TempDir dir;
    const auto file = dir.path() / "gpgs_ids.json";
    // The stream is a temporary, closed at the end of the statement, so load() sees the complete
    // file.
    auto write = [&](const nlohmann::json& j) { std::ofstream(file) << j.dump(); };
    doc.erase("leaderboard_rodeo_levels");
    write(doc);
    EXPECT_TRUE(GPGSIds::load(file).rodeoLeaderboard(1).empty());
    for (const nlohmann::json& bad : {nlohmann::json("CgkI"), nlohmann::json::array({"CgkI", 3})}) {
        doc["leaderboard_rodeo_levels"] = bad;
        write(doc);
        try {
            GPGSIds::load(file);
            // Does not leave the test, so the second bad value is still tried.
            ADD_FAILURE() << bad.dump() << " was accepted";
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find("leaderboard_rodeo_levels"), std::string::npos) << e.what();
        }
    }
}
