#include <gtest/gtest.h>

#include <sstream>

#include "bot/ControlState.h"

using namespace trovanix::bot;

namespace {

ControlScript sample() {
    ControlScript s;
    s.level = "t_3";
    s.difficulty = "extreme";
    s.seed = 18446744073709551615ull;
    s.fixedDeltaTime = 0.02;
    ControlState a;
    a.forward = true;
    a.pedal = 100;
    a.wheel = -100;
    ControlState b;
    b.brake = b.left = b.up = true;
    b.reverse = 7;
    b.wheel = 35;
    ControlState c;
    c.right = c.down = true;
    s.steps = {a, b, c, ControlState{}};
    s.nextRoundAfter = {1, 3};
    return s;
}

ControlScript read(const std::string& text) {
    std::istringstream in(text);
    return ReadControlScript(in, "run.txt");
}

}  // namespace

TEST(ControlScript, WritesAndReadsBackEveryField) {
    const ControlScript s = sample();
    std::ostringstream out;
    WriteControlScript(out, s);
    const ControlScript back = read(out.str());
    EXPECT_EQ(back.level, s.level);
    EXPECT_EQ(back.difficulty, s.difficulty);
    EXPECT_EQ(back.seed, s.seed);
    EXPECT_EQ(back.fixedDeltaTime, s.fixedDeltaTime);
    EXPECT_EQ(back.steps, s.steps);
    EXPECT_EQ(back.nextRoundAfter, s.nextRoundAfter);
    // One line per step after the header, each with nine whole numbers.
    EXPECT_NE(out.str().find("\n1 0 0 0 0 0 100 0 -100\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\n0 1 1 0 1 0 0 7 35\nnext-round\n0 0 0 1 0 1 0 0 0\n"), std::string::npos) << out.str();
}

TEST(ControlScript, ToleratesCommentsBlankLinesAndWindowsLineEnds) {
    const ControlScript s = read("trovanix-controls 1\r\n# made by hand\r\nlevel 1\r\n\r\nsteps 1\r\n0 0 0 0 0 0 0 0 5\r\n");
    ASSERT_EQ(s.steps.size(), 1u);
    EXPECT_EQ(s.steps[0].wheel, 5);
    EXPECT_EQ(s.level, "1");
    // Stray carriage returns part fields like blanks: the value is the same when written and read again.
    const ControlScript stray = read("trovanix-controls 1\nlevel ar\r\r\ndifficulty\rhard \r\n\r\r\n");
    EXPECT_EQ(stray.level, "ar");
    EXPECT_EQ(stray.difficulty, "hard");
    std::ostringstream out;
    WriteControlScript(out, stray);
    EXPECT_EQ(read(out.str()).level, "ar") << out.str();
}

TEST(ControlScript, AScriptWithoutADifficultyReadsBackAfterWriting) {
    ControlScript s = read("trovanix-controls 1\nlevel 3\nsteps 0\n");
    ASSERT_TRUE(s.difficulty.empty());
    std::ostringstream out;
    WriteControlScript(out, s);
    const ControlScript back = read(out.str());
    EXPECT_TRUE(back.difficulty.empty()) << out.str();
    EXPECT_EQ(back.level, "3");
}

TEST(ControlScript, RejectsBadFilesNamingTheLine) {
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"", "not a control script"},
        {"trovanix-controls 2\nlevel 1\n", "not a control script"},
        {"trovanix-controls 1\n0 0 0 0 0 0 0 0 0\n", "no 'level' line"},
        {"trovanix-controls 1\nlevel 1\n0 0 0 0 0 0 0 0\n", "run.txt:3: a step has 9 values, this line has 8"},
        {"trovanix-controls 1\nlevel 1\n0 0 2 0 0 0 0 0 0\n", "run.txt:3: value 3 is not 0 or 1"},
        {"trovanix-controls 1\nlevel 1\n1 0 0 0 0 0 101 0 0\n", "pedal travel is outside 0..100"},
        {"trovanix-controls 1\nlevel 1\n0 1 0 0 0 0 0 -1 0\n", "pedal travel is outside 0..100"},
        {"trovanix-controls 1\nlevel 1\n0 0 0 0 0 0 0 0 -101\n", "wheel is outside -100..100"},
        {"trovanix-controls 1\nlevel 1\n0 0 0 0 0 0 0 0 x\n", "value 9 is not a whole number"},
        {"trovanix-controls 1\nlevel 1\nseed -4\n", "seed is not a whole number"},
        {"trovanix-controls 1\nlevel 1\ndt 0\n", "dt is not a positive number"},
        {"trovanix-controls 1\nlevel\n", "'level' takes one value"},
        {"trovanix-controls 1\nlevel 1\nsteps 3\n0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0 0\n", "declares 3 steps but holds 2"},
        {"trovanix-controls 1\nlevel 1\n0 0 0 0 0 0 0 0 0\nseed 2\n", "run.txt:4: header line after the first step"},
        {"trovanix-controls 1\nlevel 1\nnext-round\n0 0 0 0 0 0 0 0 0\n", "run.txt:3: 'next-round' before the first step"},
        {"trovanix-controls 1\nlevel 1\n# " + std::string(4096, 'x') + "\n",
         "run.txt:3: the line is longer than 4096 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}
