// The bot on small yards made from career level 1's own parts, on the Bullet backend: it lines
// its forks up with a pallet that stands at an odd angle, plans around a wall that stands between
// the pallet and its point, takes a pallet from its other side (and a point along another axis)
// when the first failed, lifts a pallet that came onto its forks on the way, delivers and parks.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

#include "bot/DrivingBot.h"
#include "bot/LevelRun.h"
#include "level/Pallet.h"
#include "platform/scene/Engine.h"
#include "platform/physics/bullet/BulletPhysicsWorld.h"
#include "support/TestEngine.h"

using namespace trovanix;
using namespace trovanix::bot;
using namespace trovanix::testing;
namespace fs = std::filesystem;

namespace {

using Json = nlohmann::json;

Json* byName(Json& list, const std::string& name) {
    for (Json& o : list)
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// Content with the real templates, texts, settings and interface, and a level "1" made from the
// real level 1: its floor and walls without racks or props, pallet 0 only.
struct Yard {
    TempDir content;
    Json level;

    Yard() {
        const fs::path real = TROVANIX_DATA_DIR;
        for (const char* folder : {"templates", "localisation", "config"}) fs::create_directory_symlink(real / folder, content.path() / folder);
        fs::create_directories(content.path() / "scenes");
        fs::create_symlink(real / "scenes" / "Ingame_UI.json", content.path() / "scenes" / "Ingame_UI.json");
        std::ifstream in(real / "scenes" / "1.json");
        level = Json::parse(in);
        Json& objects = level["objects"];
        Json& warehouse = *byName(objects, "Warehouse");
        Json kept = Json::array();
        for (Json& o : warehouse["children"])
            if (o["name"].get<std::string>().rfind("Wall", 0) == 0 || o["name"] == "Floor") kept.push_back(o);
        warehouse["children"] = kept;
        for (const char* drop : {"Obstacles", "HardObstacles"}) objects.erase(std::find_if(objects.begin(), objects.end(), [&](const Json& o) { return o["name"] == drop; }));
        Json& pallets = byName(objects, "Pallets")->at("children");
        pallets.erase(1);
        byName(objects, "Markers")->at("children").erase(1);
        byName(objects, "DeliveryPoints")->at("children").erase(1);
        Json& lm = byName(objects, "LevelManager")->at("components")[0];
        lm["_palletsPickupLocations"] = Json::array({"Markers/Marker0"});
        lm["_palletsDeliveryLocations"] = Json::array({"DeliveryPoints/DeliveryPoint0"});
        lm["_easyModeToHide"] = Json::array();
        lm.erase("_hardModeToShow");
    }
    Json& object(const std::string& path) {
        Json* list = &level["objects"];
        Json* o = nullptr;
        std::size_t start = 0;
        for (;;) {
            const std::size_t slash = path.find('/', start);
            o = byName(*list, path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos) break;
            list = &(*o)["children"];
            start = slash + 1;
        }
        return *o;
    }
    void place(const std::string& path, float x, float z, float yaw) {
        Json& o = object(path);
        o["position"] = {x, 0, z};
        o["rotation"] = {0, yaw, 0};
    }
    void addWall(const std::string& name, float x, float z, float sizeX, float sizeZ) {
        Json wall = {{"name", name},
                     {"tag", "WallColliders"},
                     {"position", {x, 1.5, z}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {sizeX, 3, sizeZ}}}}}};
        object("Warehouse")["children"].push_back(wall);
    }
    fs::path write() {
        std::ofstream out(content.path() / "scenes" / "1.json");
        out << level.dump(1);
        return content.path();
    }
};

struct Outcome {
    PlaySummary summary;
    float pickupAngleDegrees = 180;  // forks against the pockets when the pallet was taken
    float pickupOffset = 1;          // pallet centre off the forks' centre line, metres
    bool pickedUp = false;
    int approachesFailed = 0;
};

Outcome play(Yard& yard, double maxSeconds = 240) {
    EngineOptions options;
    options.contentDir = yard.write();
    TestEngine e(options);
    e->setPhysics(std::make_unique<BulletPhysicsWorld>(*e));
    PlayOptions o;
    o.scene = "1";
    o.levelId = 1;
    o.maxSeconds = maxSeconds;
    LevelRun run(*e, o);
    run.start();
    Outcome out;
    while (run.frame()) {
        const LevelMap& map = run.bot().map();
        if (out.pickedUp || map.pallets.empty() || !map.pallets[0].body || !map.pallets[0].body->_picked) continue;
        out.pickedUp = true;
        const PalletInfo& p = map.pallets[0];
        const float cosine = std::fabs(dot(map.forward(), p.pocketAxis()));
        out.pickupAngleDegrees = std::acos(std::min(1.0f, cosine)) * kRad2Deg;
        out.pickupOffset = std::fabs(side(map.forward(), p.center() - map.axlePoint()));
    }
    out.summary = run.finish();
    out.approachesFailed = run.bot().approachesFailed();
    return out;
}

}  // namespace

TEST(BotYard, LinesUpWithAPalletStandingAtAnAngle) {
    Yard yard;
    yard.place("Pallets/Pallet0", -2, 4, 125);
    yard.place("DeliveryPoints/DeliveryPoint0", 9, -5, 0);
    yard.place("Finish", -15, -10, 0);
    const Outcome r = play(yard);
    ASSERT_TRUE(r.summary.finished) << r.summary.stopReason;
    EXPECT_TRUE(r.pickedUp);
    EXPECT_LT(r.pickupAngleDegrees, 4.0f);
    EXPECT_LT(r.pickupOffset, 0.1f);
    EXPECT_EQ(r.summary.delivered, 1);
    EXPECT_EQ(r.summary.toDeliver, 1);
    EXPECT_EQ(r.summary.crashes, 0);
    EXPECT_EQ(r.summary.stars, 3);
}

TEST(BotYard, GoesAroundAWallBetweenThePalletAndItsPoint) {
    Yard yard;
    yard.place("Pallets/Pallet0", -4, 0, 90);
    yard.place("DeliveryPoints/DeliveryPoint0", 10, 0, 90);
    // A wall across the way, open only along the north and south walls.
    yard.addWall("Divider", 4, 0, 0.4f, 22);
    const Outcome r = play(yard);
    ASSERT_TRUE(r.summary.finished) << r.summary.stopReason;
    EXPECT_EQ(r.summary.delivered, 1);
    EXPECT_EQ(r.summary.crashes, 0);
}

TEST(BotYard, TriesTheOtherSideOfAPalletWhoseFirstSideFailed) {
    Yard yard;
    yard.place("Pallets/Pallet0", -4, 0, 90);
    yard.place("DeliveryPoints/DeliveryPoint0", 10, 0, 90);
    // A low kerb hard against the pallet's west face, where the forklift (starting in the west)
    // would go in: too close to the pallet for the straight run's room check, too high for the
    // forks to pass. Only the east side works.
    Json kerb = {{"name", "Kerb"},
                 {"tag", "WallColliders"},
                 {"position", {-4.75, 0.15, 0}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {0.3, 0.3, 1.6}}}}}};
    yard.object("Warehouse")["children"].push_back(kerb);
    const Outcome r = play(yard, 300);
    ASSERT_TRUE(r.summary.finished) << r.summary.stopReason;
    EXPECT_EQ(r.approachesFailed, 1) << "the west side failed once and was not tried again";
    EXPECT_EQ(r.summary.delivered, 1);
    EXPECT_EQ(r.summary.crashes, 0);
}

TEST(BotYard, TakesAnotherWayOntoAPointWhoseFirstWayFailed) {
    Yard yard;
    yard.place("Pallets/Pallet0", -4, 0, 90);
    yard.place("DeliveryPoints/DeliveryPoint0", 10, 0, 90);
    // A kerb along the point's west edge, where the carried pallet (from the west) would come in:
    // as high as the load on the forks, and too close to the point for the straight run's room check.
    Json kerb = {{"name", "Kerb"},
                 {"tag", "WallColliders"},
                 {"position", {9.0, 0.3, 0}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {0.3, 0.6, 1.6}}}}}};
    yard.object("Warehouse")["children"].push_back(kerb);
    const Outcome r = play(yard, 300);
    ASSERT_TRUE(r.summary.finished) << r.summary.stopReason;
    EXPECT_GE(r.approachesFailed, 1);
    EXPECT_EQ(r.summary.delivered, 1);
    EXPECT_EQ(r.summary.crashes, 0);
}

TEST(BotYard, LiftsAPalletThatCameOntoItsForksOnTheWay) {
    Yard yard;
    // The pallet stands square on the forks where the forklift starts (backrest at x = -13.91), as
    // if the tips had slid into its pockets in passing.
    yard.place("Pallets/Pallet0", -13.36f, 0, 90);
    yard.place("DeliveryPoints/DeliveryPoint0", 10, 0, 90);
    const Outcome r = play(yard, 300);
    ASSERT_TRUE(r.summary.finished) << r.summary.stopReason;
    EXPECT_TRUE(r.pickedUp);
    EXPECT_LT(r.pickupOffset, 0.12f);
    EXPECT_EQ(r.summary.delivered, 1);
    EXPECT_EQ(r.summary.crashes, 0);
}
