// The agent's session on a content folder of its own: its `play` finds levels where the session's
// engines load them from.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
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

}  // namespace
}  // namespace trovanix::app
