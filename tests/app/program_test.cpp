#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/TestEngine.h"

using trovanix::testing::runProgram;
using trovanix::testing::TempDir;

TEST(Program, BootsToTheMainMenu) {
    TempDir dir;
    // A folder inside the temporary one: the legacy save file is written beside the data folder.
    auto r = runProgram({"--data-dir", (dir.path() / "data").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Reached mainMenu"), std::string::npos) << r.out;
}

TEST(Program, BadInputGivesOneLineAndNonZeroStatus) {
    TempDir dir;
    const std::string file = (dir.path() / "file").string();
    { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
    struct Case { std::vector<std::string> args; const char* expected; };
    const Case cases[] = {
        {{"--log-level", "loud", "--data-dir", dir.path().string()}, "--log-level"},
        {{"--data-dir", file + "/sub"}, "data folder"},
        {{"--no-such-option"}, "no-such-option"},
    };
    for (const auto& c : cases) {
        auto r = runProgram(c.args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    }
}

TEST(Program, HelpDescribesTheGlobalOptions) {
    auto r = runProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--data-dir", "--log-level", "--seed"}) EXPECT_NE(r.out.find(option), std::string::npos);
}
