// `trovanix levels map` draws a level from above (walls, pallets, the route driven), and
// `levels check --shard K/N` runs merged with `--merge` give the report of one run.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/RunProgram.h"
#include "support/TestEngine.h"

using trovanix::testing::runProgram;
using trovanix::testing::TempDir;

namespace {

struct Png {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    // The colour at a floor point, given the picture's top left corner and 16 pixels a metre.
    std::array<int, 3> at(double x0, double z0, double x, double z) const {
        const int px = static_cast<int>((x - x0) * 16), py = static_cast<int>((z0 - z) * 16);
        if (px < 0 || py < 0 || px >= w || py >= h) return {-1, -1, -1};
        const unsigned char* p = &rgb[(static_cast<std::size_t>(py) * w + px) * 3];
        return {p[0], p[1], p[2]};
    }
    int count(std::array<int, 3> c) const {
        int n = 0;
        for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) n += rgb[i] == c[0] && rgb[i + 1] == c[1] && rgb[i + 2] == c[2];
        return n;
    }
};

Png readPng(const std::filesystem::path& file) {
    Png p;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &channels, 3);
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 3);
    stbi_image_free(data);
    return p;
}

// The top left corner the command reports ("... the top left corner at x X, z Z").
bool corner(const std::string& out, double& x, double& z) {
    const auto at = out.find("corner at x ");
    return at != std::string::npos && std::sscanf(out.c_str() + at, "corner at x %lf, z %lf", &x, &z) == 2;
}

constexpr std::array<int, 3> kWall{70, 70, 78}, kPallet{150, 96, 48}, kFloor{222, 219, 208}, kRoute{230, 30, 30};

nlohmann::json withoutRunFigures(nlohmann::json report) {
    // How many jobs ran and how long they took are the only figures a split run changes.
    report["summary"].erase("jobs");
    report["summary"].erase("wall_seconds");
    report["summary"].erase("shard");
    return report;
}

}  // namespace

TEST(LevelsMap, DrawsWallsPalletsAndTheFloorWhereTheLevelHasThem) {
    TempDir dir;
    const auto file = dir.path() / "level1.png";
    auto r = runProgram({"levels", "map", "1", "--png", file.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    double x0 = 0, z0 = 0;
    ASSERT_TRUE(corner(r.out, x0, z0)) << r.out;
    const Png png = readPng(file);
    ASSERT_GT(png.w, 0) << "not a PNG: " << file;
    // Level 1: a 40 x 30 m floor walled round, pallets at (-6, 6) and (-6, -6).
    EXPECT_NEAR(png.w, (40 + 0.6 + 2) * 16, 16);
    EXPECT_EQ(png.at(x0, z0, 0, 15.15), kWall);
    EXPECT_EQ(png.at(x0, z0, 20.15, 0), kWall);
    // (Off the pallets' centres, where their numbers are written.)
    EXPECT_EQ(png.at(x0, z0, -6.4, 6.55), kPallet);
    EXPECT_EQ(png.at(x0, z0, -6.4, -5.45), kPallet);
    EXPECT_EQ(png.at(x0, z0, 0, -10), kFloor);
    EXPECT_EQ(png.count(kRoute), 12 * 12) << "no route asked for: only the legend's swatch";
}

TEST(LevelsMap, TheRouteRunsFromTheForkliftsStartAndBadArgumentsAreRefused) {
    TempDir dir;
    const auto file = dir.path() / "route.png";
    const auto data = dir.path() / "data";
    auto r = runProgram({"--data-dir", data.string(), "levels", "map", "1", "--png", file.string(), "--route"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The route was driven on a profile of its own: the player's data folder holds no save.
    EXPECT_FALSE(std::filesystem::exists(data / "trovanix.dat"));
    EXPECT_NE(r.out.find("finished"), std::string::npos) << r.out;
    double x0 = 0, z0 = 0;
    ASSERT_TRUE(corner(r.out, x0, z0)) << r.out;
    const Png png = readPng(file);
    // A route of many metres at 2.5 pixels wide, and its start ring round the forklift's axle.
    EXPECT_GT(png.count(kRoute), 2000);
    int nearStart = 0;
    for (double dx = -1; dx <= 1; dx += 0.1)
        for (double dz = -1; dz <= 1; dz += 0.1) nearStart += png.at(x0, z0, -14.5 + dx, dz) == kRoute;
    EXPECT_GT(nearStart, 0);

    EXPECT_EQ(runProgram({"levels", "map", "1"}).status, 2);
    EXPECT_EQ(runProgram({"levels", "map", "nowhere_1", "--png", file.string()}).status, 2);
    EXPECT_EQ(runProgram({"levels", "map", "1", "--png", file.string(), "--difficulty", "insane"}).status, 2);
    auto unwritable = runProgram({"levels", "map", "1", "--png", (dir.path() / "no" / "such" / "x.png").string()});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write the picture"), std::string::npos) << unwritable.err;
}

TEST(LevelsCheck, ShardsMergeIntoTheReportOfOneRun) {
    TempDir dir;
    const std::vector<std::string> levels = {"1", "2", "3"};
    auto run = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = {"levels", "check"};
        args.insert(args.end(), levels.begin(), levels.end());
        for (const char* a : {"--difficulty", "normal", "--json", "--jobs", "2"}) args.push_back(a);
        args.insert(args.end(), extra.begin(), extra.end());
        return runProgram(args);
    };
    auto whole = run({});
    ASSERT_EQ(whole.status, 0) << whole.err;
    auto first = run({"--shard", "1/2"}), second = run({"--shard", "2/2", "--maps", (dir.path() / "maps").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    const auto a = nlohmann::json::parse(first.out), b = nlohmann::json::parse(second.out);
    ASSERT_EQ(a["levels"].size(), 2u);  // levels 1 and 3
    EXPECT_EQ(a["levels"][1]["level"], "3");
    ASSERT_EQ(b["levels"].size(), 1u);
    EXPECT_EQ(b["levels"][0]["level"], "2");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "maps" / "2.png"));
    EXPECT_EQ(b["levels"][0]["map"], (dir.path() / "maps" / "2.png").string());

    // Given in either order, the shards join into the whole run's report.
    std::ofstream(dir.path() / "a.json") << first.out;
    std::ofstream(dir.path() / "b.json") << second.out;
    auto merged = runProgram({"levels", "check", "--json", "--merge", (dir.path() / "b.json").string(),
                              (dir.path() / "a.json").string()});
    ASSERT_EQ(merged.status, 0) << merged.err;
    auto joined = nlohmann::json::parse(merged.out);
    for (auto& level : joined["levels"]) level.erase("map");
    EXPECT_EQ(withoutRunFigures(joined), withoutRunFigures(nlohmann::json::parse(whole.out)));
    EXPECT_EQ(joined["summary"]["jobs"], 4);

    // A level in two reports, a file that is no report and bad shards are refused.
    auto twice = runProgram({"levels", "check", "--merge", (dir.path() / "a.json").string(), (dir.path() / "a.json").string()});
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.err.find("level 1 is in both"), std::string::npos) << twice.err;
    std::ofstream(dir.path() / "c.json") << "{\"levels\": 3}";
    EXPECT_EQ(runProgram({"levels", "check", "--merge", (dir.path() / "c.json").string()}).status, 2);
    for (const char* shard : {"3/2", "0/2", "1", "a/b", "1/0", "1/2x"})
        EXPECT_EQ(runProgram({"levels", "check", "1", "--shard", shard}).status, 2) << shard;
}

// Nine in ten career levels without a crash on Extreme is a figure of the whole set: a shard's run
// is judged on its own levels, the merge on the figure.
TEST(LevelsCheck, TheExtremeFigureIsTheMergesNotAShards) {
    TempDir dir;
    // Level 6: the bot crashes on Extreme (a run that fails no level alone); Normal and Hard earn
    // the challenges.
    const std::vector<std::string> args = {"levels", "check", "6", "--difficulty", "normal,hard,extreme", "--json"};
    auto whole = runProgram(args);
    ASSERT_EQ(whole.status, 1) << whole.out;
    ASSERT_EQ(nlohmann::json::parse(whole.out)["summary"]["extreme_without_crash"], 0);
    auto sharded = args;
    for (const char* a : {"--shard", "1/1"}) sharded.push_back(a);
    auto shard = runProgram(sharded);
    EXPECT_EQ(shard.status, 0) << shard.out;
    std::ofstream(dir.path() / "s.json") << shard.out;
    EXPECT_EQ(runProgram({"levels", "check", "--merge", (dir.path() / "s.json").string()}).status, 1);
}
