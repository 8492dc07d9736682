/*
 * Runs the program with whole command lines and checks its exit status and its two output streams.
 * It covers a boot to the main menu, refused command lines and the global help. Each test gives
 * runProgram an argument list and reads back status, out and err; the tests that need a data
 * folder place it in their own TempDir.
 */
#include <gtest/gtest.h>

#include <algorithm>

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
    // A plain file stands where a parent folder is needed, so file/sub cannot be created as the
    // data folder.
    const std::string file = (dir.path() / "file").string();
    { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
    const std::string data = (dir.path() / "data").string();
    struct Case { std::vector<std::string> args; int status; const char* expected; };
    const Case cases[] = {
        {{"--log-level", "loud", "--data-dir", dir.path().string()}, 2, "--log-level"},
        {{"--data-dir", file + "/sub"}, 2, "data folder"},
        {{"--no-such-option"}, 2, "no-such-option"},
        {{"profile", "extra", "--data-dir", data}, 2, "not expected: extra"},
        {{"cloud", "--data-dir", data}, 2, "A subcommand is required"},
        {{"save", "show"}, 2, "FILE is required"},
        {{"--seed", "-1", "profile", "--data-dir", data}, 2, "--seed: '-1' is not a whole number from 0 to 18446744073709551615"},
        {{"--seed", "18446744073709551616", "profile", "--data-dir", data}, 2, "--seed: '18446744073709551616'"},
        {{"--seed", "1.5", "profile", "--data-dir", data}, 2, "--seed: '1.5'"},
        {{"--seed", "+3", "profile", "--data-dir", data}, 2, "--seed: '+3'"},
        {{"--seed", "", "profile", "--data-dir", data}, 2, "--seed"},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const auto& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        auto r = runProgram(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // rfind with position 0 can match at the very start alone, so this is a starts-with test.
        EXPECT_EQ(r.err.rfind("trovanix: ", 0), 0u) << r.err;
    }
    // Both ends of the seed range are accepted: 18446744073709551615 is 2^64 - 1, the largest
    // 64-bit unsigned value, and the refused 18446744073709551616 above is one more.
    for (const char* seed : {"0", "18446744073709551615"}) {
        auto r = runProgram({"--seed", seed, "profile", "--data-dir", data});
        EXPECT_EQ(r.status, 0) << seed << r.err;
    }
}

TEST(Program, HelpDescribesTheGlobalOptions) {
    auto r = runProgram({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--data-dir", "--log-level", "--seed"}) EXPECT_NE(r.out.find(option), std::string::npos);
}
