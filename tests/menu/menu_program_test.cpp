// The program through the menu: booting reports the screen the menu opened, `play` leaves the
// level for the menu so that its rewards are credited, and two data folders sharing a cloud
// folder meet through the menu's start-up sync.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/scene/ContentDir.h"
#include "support/RunProgram.h"
#include "support/TestEngine.h"

using trovanix::testing::runProgram;
using trovanix::testing::TempDir;

namespace {
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The number after "Name: " in the `profile` command's output.
long figure(const std::string& out, const std::string& name) {
    const auto at = out.find(name + ": ");
    if (at == std::string::npos) return -1;
    return std::stol(out.substr(at + name.size() + 2));
}
}  // namespace

TEST(MenuProgram, BootReportsTheSyncAndTheScreenItOpened) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    auto first = runProgram({"--data-dir", data});
    ASSERT_EQ(first.status, 0) << first.err;
    // The first start goes to the tutorial (the menu is gone before its sync is reported); the
    // start-up sync uploaded the fresh profile to the cloud slot.
    EXPECT_NE(first.out.find("First start: opened the tutorial level \"0\""), std::string::npos) << first.out;
    EXPECT_TRUE(std::filesystem::exists(data + "-cloud/main_save.slot")) << first.out;
    auto second = runProgram({"--data-dir", data});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out.find("tutorial"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("Opened _HomeScreen"), std::string::npos) << second.out;
}

TEST(MenuProgram, PlayCreditsEachSummarysRewardsOnceThroughTheMenu) {
    // The daily delivery leaves for the modes' page of its tile: the home screen would credit nothing.
    const std::pair<const char*, const char*> levels[] = {{"1", "_warehouseScreens[0]"}, {"Daily_1", "_PlayScreen"}};
    for (const auto& [level, screen] : levels) {
        SCOPED_TRACE(level);
        TempDir dir;
        const std::string data = (dir.path() / "data").string();
        auto play = runProgram({"--data-dir", data, "play", level, "--json"});
        ASSERT_EQ(play.status, 0) << play.err;
        const auto j = nlohmann::json::parse(play.out);
        const long experience = static_cast<long>(j["experience"].get<double>());
        const long cash = static_cast<long>(j["cash"].get<double>());
        ASSERT_GT(experience, 0);
        ASSERT_GT(cash, 0);
        EXPECT_NE(play.err.find(std::string("left for the menu: ") + screen + " opened"), std::string::npos) << play.err;
        EXPECT_NE(play.err.find("the level's rewards credited"), std::string::npos) << play.err;

        auto profile = runProgram({"--data-dir", data, "profile"});
        ASSERT_EQ(profile.status, 0) << profile.err;
        EXPECT_EQ(figure(profile.out, "Experience"), experience) << profile.out;
        EXPECT_EQ(figure(profile.out, "Cash"), cash) << profile.out;
        EXPECT_NE(profile.out.find("Pending rewards (the menu credits them): experience 0, cash 0, letters 0"),
                  std::string::npos) << profile.out;
        if (std::string(level) != "1") continue;

        // A second play credits its own summary once more, nothing else (the level may pay less the
        // second time, its letters and challenges being taken).
        auto again = runProgram({"--data-dir", data, "play", level, "--json"});
        ASSERT_EQ(again.status, 0) << again.err;
        const auto k = nlohmann::json::parse(again.out);
        auto twice = runProgram({"--data-dir", data, "profile"});
        EXPECT_EQ(figure(twice.out, "Experience"), experience + static_cast<long>(k["experience"].get<double>()))
            << twice.out;
        EXPECT_EQ(figure(twice.out, "Cash"), cash + static_cast<long>(k["cash"].get<double>())) << twice.out;
        EXPECT_EQ(figure(twice.out, "Letters"),
                  static_cast<long>(j["letters"].get<double>()) + static_cast<long>(k["letters"].get<double>()))
            << twice.out;
    }
}

TEST(MenuProgram, TwoDataFoldersMeetThroughTheStartUpSync) {
    TempDir dir;
    const std::string cloud = (dir.path() / "account").string();
    const std::string phone = (dir.path() / "phone").string();
    const std::string tablet = (dir.path() / "tablet").string();
    auto play = runProgram({"--data-dir", phone, "--cloud-dir", cloud, "play", "1"});
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_EQ(play.err.find("[warning]"), std::string::npos) << play.err;
    // The play's last state (the credited rewards) reached the slot before it ended, so the phone's
    // next start finds both alike, and closing it changes no file.
    const std::string save = (std::filesystem::path(phone) / "trovanix.dat").string();
    const std::string saved = fileText(save);
    auto phoneBoot = runProgram({"--data-dir", phone, "--cloud-dir", cloud});
    ASSERT_EQ(phoneBoot.status, 0) << phoneBoot.err;
    EXPECT_NE(phoneBoot.out.find("Action=KeptLocal"), std::string::npos) << phoneBoot.out;
    EXPECT_EQ(fileText(save), saved) << "a boot that changed nothing re-stamped the save";
    EXPECT_EQ(phoneBoot.err.find("[warning]"), std::string::npos) << phoneBoot.err;

    // A fresh tablet on the same account takes it at its first start, and skips the tutorial.
    auto tabletBoot = runProgram({"--data-dir", tablet, "--cloud-dir", cloud, "--log-level", "info"});
    ASSERT_EQ(tabletBoot.status, 0) << tabletBoot.err;
    EXPECT_NE(tabletBoot.out.find("Start-up sync: Success=True, Action=DownloadedCloudToLocal"), std::string::npos)
        << tabletBoot.out;
    EXPECT_EQ(tabletBoot.out.find("tutorial"), std::string::npos) << tabletBoot.out;
    EXPECT_NE(tabletBoot.err.find("Startup sync START"), std::string::npos);
    EXPECT_NE(tabletBoot.err.find("_GoToTutorialFirst = False"), std::string::npos);

    auto a = runProgram({"--data-dir", phone, "profile"});
    auto b = runProgram({"--data-dir", tablet, "profile"});
    for (const char* name : {"Experience", "Cash", "Pallets delivered", "Levels completed"}) {
        EXPECT_GT(figure(a.out, name), 0) << name << "\n" << a.out;
        EXPECT_EQ(figure(b.out, name), figure(a.out, name)) << name << "\n" << b.out;
    }
}

TEST(MenuProgram, ABrokenMenuSceneEndsTheBootInOneLine) {
    TempDir dir;
    std::filesystem::copy(trovanix::DefaultContentDir(), dir.path() / "content", std::filesystem::copy_options::recursive);
    std::ofstream(dir.path() / "content" / "scenes" / "mainMenu.json", std::ios::trunc) << "{\"objects\": [ {\"name\": ";
    auto boot = runProgram({"--data-dir", (dir.path() / "data").string()},
                           {{"TROVANIX_CONTENT_DIR", (dir.path() / "content").string()}});
    EXPECT_EQ(boot.status, 1);
    EXPECT_EQ(std::count(boot.err.begin(), boot.err.end(), '\n'), 1) << boot.err;
    EXPECT_NE(boot.err.find("trovanix: the main menu was not reached: "), std::string::npos) << boot.err;
    EXPECT_NE(boot.err.find("mainMenu.json"), std::string::npos) << boot.err;
}
