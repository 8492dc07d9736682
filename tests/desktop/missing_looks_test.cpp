// The names the content draws with (meshes, materials, sprites) and whether the window has a
// look for each: the shipped content has none missing, and a name without one is reported.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "MeshLooks.h"
#include "MissingLooks.h"

namespace trovanix::testing {

namespace {

// mkdtemp replaces the trailing XXXXXX in place and creates the folder, so the pattern has to be a
// writable string and afterwards holds the real path. Each call makes a new folder, which the
// calling test removes at its end.
std::filesystem::path tempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovanix-missing-looks-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    return pattern;
}

// Streaming an empty file's buffer sets the fail bit on s, but str() still gives an empty string,
// the result the content test expects from a run that reports nothing.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(DesktopLooks, TheProgramFindsNoNameInTheContentWithoutALook) {
    const std::filesystem::path dir = tempFolder();
    const std::string out = (dir / "out.txt").string();
    // Both output streams go to the file, so an error message breaks the empty-output check just
    // as a listed name does.
    const int raw = std::system((std::string(TROVANIX_DESKTOP_PROGRAM) + " --missing-looks > " + out + " 2>&1").c_str());
    // std::system returns a wait status rather than the exit code, so the code has to be extracted
    // first.
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(readAll(out), "") << "names the content uses that have no look of their own";
    std::filesystem::remove_all(dir);
}

TEST(DesktopLooks, NamesWithoutALookAreListedOnceWithTheFileThatUsesThem) {
    const std::filesystem::path dir = tempFolder();
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before MissingLooks reads it. Names with a look (worker, challenge_time, paint_1) are
    // mixed with unknown ones, both in component properties and in lists such as
    // _normalForkliftMaterials.
    std::ofstream(dir / "scenes" / "a.json") << R"({"name": "A", "children": [
        {"name": "Known", "components": [{"type": "Renderer", "mesh": "worker", "material": "worker_vest"}]},
        {"name": "Odd", "components": [{"type": "Renderer", "mesh": "spaceship", "material": "unobtainium"},
                                       {"type": "Sprite", "spriteName": "no_such_icon"}]},
        {"name": "Fields", "components": [{"type": "X", "_lockedChallengeSprite": "challenge_locked",
                                           "_challengeGroupSprites": ["A/Groups/Easy"],
                                           "_challengeIconSprites": ["challenge_time", "challenge_mystery"],
                                           "_normalForkliftMaterials": ["paint_1", "paint_of_nowhere"]}]}]})";
    std::ofstream(dir / "scenes" / "b.json") << R"({"name": "B", "components": [{"type": "Renderer", "mesh": "spaceship"}]})";
    const auto lines = desktop::MissingLooks(dir);
    // The comparison includes order: by kind, then by name. Both scenes use spaceship, yet it
    // appears once, under a.json.
    const std::vector<std::string> expected = {
        "material paint_of_nowhere (scenes/a.json)", "material unobtainium (scenes/a.json)", "mesh spaceship (scenes/a.json)",
        "sprite challenge_mystery (scenes/a.json)", "sprite no_such_icon (scenes/a.json)"};
    EXPECT_EQ(lines, expected);
    // One unreadable scene fails the whole scan instead of being skipped, and so does a folder
    // that does not exist.
    std::ofstream(dir / "scenes" / "broken.json") << "{ not json";
    EXPECT_THROW(desktop::MissingLooks(dir), std::runtime_error);
    EXPECT_THROW(desktop::MissingLooks(dir / "nowhere"), std::runtime_error);
    std::filesystem::remove_all(dir);
}

TEST(DesktopLooks, LettersDriversAndExtrasAreModelsOfTheirOwn) {
    // The four letters are four shapes; numbered families differ by number and end where the
    // garage's items end.
    const desktop::Model* f = desktop::ModelOf("letter_f");
    const desktop::Model* o = desktop::ModelOf("letter_o");
    // ASSERT ends the test here on a null model, because f and o are dereferenced below.
    ASSERT_TRUE(f && o && desktop::ModelOf("letter_r") && desktop::ModelOf("letter_k"));
    EXPECT_NE(f->parts.size(), o->parts.size());
    EXPECT_EQ(o->parts.front().shape, desktop::Primitive::Ring);
    EXPECT_EQ(desktop::ModelOf("letter_x"), nullptr);
    for (const char* name : {"driver_0", "driver_49", "exhaust_3", "extra_15", "forklift_body", "plane"})
        EXPECT_TRUE(desktop::HasMeshLook(name)) << name;
    // exhaust_4 and extra_16 are one past the last accepted numbers, 3 and 15. driver_x has the
    // family's prefix but no number.
    for (const char* name : {"exhaust_4", "extra_16", "driver_x", "spaceship"}) EXPECT_FALSE(desktop::HasMeshLook(name)) << name;
    EXPECT_NE(desktop::ModelOf("driver_1")->parts.size(), desktop::ModelOf("driver_0")->parts.size()) << "a beard";
    const desktop::DriverLook a = desktop::DriverLookOf(0), b = desktop::DriverLookOf(5);
    // Two drivers may share a skin or a hat, but not both.
    EXPECT_TRUE(a.skin != b.skin || a.hat != b.hat);
    // A primitive has a model only for the materials that make it a marking.
    EXPECT_NE(desktop::ModelOf("plane", "delivery_marking"), nullptr);
    EXPECT_EQ(desktop::ModelOf("plane", "warehouse_floor"), nullptr);
}

}  // namespace trovanix::testing
