// The game folders include only folders below them in docs/architecture.md's order, and the
// engine layer includes no game folder: the order is read from the document, so the two cannot
// drift apart.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Turns one line of the architecture document into a rank per folder, then scans the sources under
// src for quoted includes and compares the ranks of the two folders. A game folder that the line
// leaves out stops the test. The folder "platform" is handled apart from the ranks: every folder
// may include it, and it may include no ranked one.
const fs::path kSource = TROVANIX_SOURCE_DIR;
constexpr const char* kOrderLine = "Game folders, lowest first:";

std::vector<std::string> layerOrder() {
    std::ifstream doc(kSource / "docs" / "architecture.md");
    std::string line;
    while (std::getline(doc, line)) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The names must follow on the same line.
        if (line.rfind(kOrderLine, 0) != 0) continue;
        std::vector<std::string> names;
        std::stringstream rest(line.substr(std::string(kOrderLine).size()));
        std::string name;
        while (std::getline(rest, name, ',')) {
            // Only spaces are trimmed, so " a , b" gives "a" and "b", but a full stop after the
            // last name would become part of it.
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            if (!name.empty()) names.push_back(name);
        }
        return names;
    }
    // Without the line the order is empty, which the test reports before it ranks anything.
    return {};
}

// Every `#include "folder/..."` of the files under src/<folder>, as (file, included folder).
std::vector<std::pair<std::string, std::string>> includesOf(const fs::path& folder) {
    // Matches quoted includes with a folder: "cloud/x.h" captures "cloud", while "x.h" and names
    // in angle brackets are passed over.
    static const std::regex include(R"(^\s*#\s*include\s*"([A-Za-z_]+)/)");
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp") continue;
        std::ifstream file(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(file, line))
            if (std::regex_search(line, m, include))
                out.emplace_back(fs::relative(entry.path(), kSource).string(), m[1].str());
    }
    return out;
}

TEST(IncludeLayers, NoGameFolderIncludesOneAboveIt) {
    const std::vector<std::string> order = layerOrder();
    ASSERT_FALSE(order.empty()) << "docs/architecture.md has no line starting \"" << kOrderLine << "\"";
    std::map<std::string, std::size_t> rank;
    for (std::size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;

    for (const auto& entry : fs::directory_iterator(kSource / "src")) {
        if (!entry.is_directory()) continue;
        const std::string folder = entry.path().filename().string();
        const bool engine = folder == "platform";
        if (!engine) {
            // Checked before the ranks are compared, because rank[folder] would silently enter an
            // unlisted folder with rank 0, the lowest.
            ASSERT_TRUE(rank.count(folder)) << "src/" << folder << " is missing from the order of layers";
        }
        for (const auto& [file, included] : includesOf(entry.path())) {
            // Names without a rank are skipped here, which also keeps rank[included] below from
            // adding them to the map.
            if (included == folder || included == "platform" || !rank.count(included)) continue;
            if (engine) {
                // Does not end the test, so one run lists all the offending includes.
                ADD_FAILURE() << file << " (the engine layer) includes the game folder " << included;
            } else if (rank[included] > rank[folder]) {
                ADD_FAILURE() << file << " includes " << included << "/, which stands above " << folder
                              << "/ in docs/architecture.md";
            }
        }
    }
}

}  // namespace
