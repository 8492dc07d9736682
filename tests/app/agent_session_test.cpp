// The agent's session on a content folder of its own: its `play` finds levels where the session's
// engines load them from.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "AppContext.h"
#include "agent/AgentSession.h"
#include "support/TestEngine.h"

namespace trovanix::app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

TEST(AgentSession, PlayFindsLevelsInTheSessionsContentFolder) {
    // The game's content without level 2's scene.
    testing::TempDir dir;
    const fs::path content = dir.path() / "content", data = TROVANIX_DATA_DIR;
    fs::create_directories(content / "scenes");
    for (const char* part : {"config", "localisation", "templates"})
        fs::create_directory_symlink(data / part, content / part);
    for (const auto& scene : fs::directory_iterator(data / "scenes"))
        if (scene.path().filename() != "2.json") fs::create_symlink(scene.path(), content / "scenes" / scene.path().filename());

    AppContext context;
    context.options.logLevel = "error";
    context.options.contentDir = content.string();
    AgentSession session(context);
    bool quit = false;
    const Json one = Json::parse(session.handle(R"({"op":"play","level":"1"})", quit));
    ASSERT_FALSE(one.contains("error")) << one.dump();
    EXPECT_EQ(one["observation"]["scene"], "1");
    // Refused before anything is reset: the game in play goes on.
    const Json two = Json::parse(session.handle(R"({"op":"play","level":"2"})", quit));
    const std::string why = two.value("error", "");
    EXPECT_NE(why.find("has no scene '2'"), std::string::npos) << why;
    EXPECT_NE(why.find((content / "scenes" / "2.json").string()), std::string::npos) << why;
    const Json still = Json::parse(session.handle(R"({"op":"observe"})", quit));
    ASSERT_TRUE(still.contains("observation")) << still.dump();
    EXPECT_EQ(still["observation"]["scene"], "1");
    EXPECT_EQ(still["observation"]["level"]["id"], 1);
}

// The session starts from copies of the game's own files only: whatever else lies in the data or
// cloud folder (a huge junk file, a folder) stays where it is; nothing is left once it ends.
TEST(AgentSession, CopiesOnlyTheGamesOwnFilesAndLeavesNothingBehind) {
    testing::TempDir dir;
    const fs::path data = dir.path() / "data", cloud = dir.path() / "cloud", temp = dir.path() / "tmp";
    for (const fs::path& p : {data / "old", cloud, temp}) fs::create_directories(p);
    for (const fs::path& p : {data / "trovanix.dat", data / "prefs.json", data / "junk.bin", data / "trovanix.dat.broken_1",
                              cloud / "main_save.slot", cloud / "notes.txt", cloud / "main_save.slot.tmp-0123456789abcdef"})
        std::ofstream(p) << "x";
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", temp.c_str(), 1);
    auto names = [](const fs::path& folder) {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
        return out;
    };
    {
        AppContext context;
        context.options.logLevel = "error";
        context.options.dataDir = data.string();
        context.options.cloudDir = cloud.string();
        AgentSession session(context);
        const std::set<std::string> sessions = names(temp);
        ASSERT_EQ(sessions.size(), 1u);
        const fs::path folder = temp / *sessions.begin();
        EXPECT_EQ(names(folder / "start"), (std::set<std::string>{"trovanix.dat", "prefs.json"}));
        EXPECT_EQ(names(folder / "start-cloud"), (std::set<std::string>{"main_save.slot"}));
    }
    if (before) ::setenv("TMPDIR", saved.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_TRUE(names(temp).empty());
}

// An error answer quotes a field of the request by its first bytes, however long the field is.
TEST(AgentSession, AnErrorQuotesAtMostTheFirstBytesOfAHugeField) {
    AppContext context;
    context.options.logLevel = "error";
    AgentSession session(context);
    const std::string huge(60'000, 'z');  // within the longest request line
    struct Case {
        std::string request, start;
    };
    const Case cases[] = {
        {R"({"op":")" + huge + R"("})", "unknown op 'zzzz"},
        {R"({"op":"play","level":")" + huge + R"("})", "'level': 'zzzz"},
        {R"({"op":"play","level":"1","reward":{")" + huge + R"(":1}})", "'reward': unknown entry 'zzzz"},
        {R"({"op":"step","controls":{")" + huge + R"(":1}})", "unknown control 'zzzz"},
        {R"({"op":"play","level":")" + huge, "not a JSON request: "},
    };
    bool quit = false;
    ASSERT_FALSE(Json::parse(session.handle(R"({"op":"play","level":"1"})", quit)).contains("error"));
    for (const Case& c : cases) {
        const Json answer = Json::parse(session.handle(c.request, quit));
        const std::string why = answer.value("error", "");
        EXPECT_EQ(why.rfind(c.start, 0), 0u) << why.substr(0, 200);
        EXPECT_LT(why.size(), 400u) << why.substr(0, 200);
        if (c.start.ends_with("zzzz")) {
            EXPECT_NE(why.find("... (60000 bytes)"), std::string::npos) << why.substr(0, 200);
        }
    }
}

}  // namespace
}  // namespace trovanix::app
