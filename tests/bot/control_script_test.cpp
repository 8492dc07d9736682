/*
 * Checks that a control script survives its text form and that malformed text is refused. A
 * ControlScript goes through WriteControlScript into a string stream and back through
 * ReadControlScript, so neither the disk nor the engine is involved. The text opens with a version
 * line, then header lines, then one line per step; the start files travel in the header as base64.
 * The refusal tests feed tables of broken text to the same reader and look for a fragment of the
 * ScriptError message.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "bot/ControlState.h"

using namespace trovanix::bot;

namespace {

ControlScript sample() {
    ControlScript s;
    s.level = "t_3";
    s.difficulty = "extreme";
    // The largest unsigned 64-bit value: reading the seed through a signed or floating type would
    // lose it.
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
    // Zero-based step indices: 1 puts a round change between b and c, and 3 puts one after the
    // last of the four steps, where no step follows.
    s.nextRoundAfter = {1, 3};
    return s;
}

// The name given here prefixes error messages, which is why the refusal cases expect text such as
// "run.txt:3:".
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
    // Compared exactly, not within a tolerance, so the step time must be written with enough
    // digits to give back the same double.
    EXPECT_EQ(back.fixedDeltaTime, s.fixedDeltaTime);
    EXPECT_EQ(back.steps, s.steps);
    EXPECT_EQ(back.nextRoundAfter, s.nextRoundAfter);
    // One line per step after the header, each with nine whole numbers.
    EXPECT_NE(out.str().find("\n1 0 0 0 0 0 100 0 -100\n"), std::string::npos) << out.str();
    // Fields run forward, brake, left, right, up, down, pedal, reverse, wheel: b has brake, left
    // and up set, reverse 7 and wheel 35. The marker follows b because its index, 1, is in
    // nextRoundAfter.
    EXPECT_NE(out.str().find("\n0 1 1 0 1 0 0 7 35\nnext-round\n0 0 0 1 0 1 0 0 0\n"), std::string::npos) << out.str();
}

TEST(ControlScript, CarriesTheFilesARunStartedFrom) {
    ControlScript s = sample();
    std::vector<std::uint8_t> big(1000);
    // The cast wraps modulo 256, and as 7 is odd the first 256 entries take every byte value once,
    // zero and line ends among them.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7);
    // Sizes 0, 1, 2 and 3 modulo 3 cover each padding; the big one runs over many lines.
    s.startFiles = std::vector<StartFile>{{"empty", {}}, {"one", {0xff}}, {"prefs.json", {'{', '}'}}, {"three", {1, 2, 3}},
                                          {"trovanix.dat", big}};
    std::ostringstream out;
    WriteControlScript(out, s);
    EXPECT_EQ(read(out.str()).startFiles, s.startFiles);
    // 0xff gives six set bits, '/', then two set bits filled up with four zeros, 48 or 'w'; two
    // '=' complete the group of four.
    EXPECT_NE(out.str().find("\nfile one 1\ndata /w==\n"), std::string::npos) << out.str();
    std::istringstream lines(out.str());
    // 1000 bytes make 1336 base64 characters, so the writer has to split them over several data
    // lines to stay within 100.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u);
    // A script without them says so: it replays where it is told to.
    EXPECT_FALSE(read("trovanix-controls 1\nlevel 1\nsteps 0\n").startFiles);
    // "files 0" yields a list that is present but empty, distinct from the absent list of a script
    // with no 'files' line.
    EXPECT_TRUE(read("trovanix-controls 1\nlevel 1\nfiles 0\n").startFiles->empty());
}

TEST(ControlScript, RefusesFilesThatAreNotPlainNamesOrWholeBase64) {
    const std::string head = "trovanix-controls 1\nlevel 1\n";
    // AA== is one zero byte. A=== carries only six bits, AA=A goes on after padding, and AAA is
    // not a whole group of four. Two AA== lines for one file fail as well, since padding may only
    // end its data. AAAA decodes to three bytes where one was declared.
    const std::pair<std::string, const char*> cases[] = {
        {"files 1\nfile ../trovanix.dat 1\ndata AA==\n", "'../trovanix.dat' is not a plain file name"},
        {"files 1\nfile .hidden 1\ndata AA==\n", "'.hidden' is not a plain file name"},
        {"files 1\nfile a/b 1\ndata AA==\n", "'a/b' is not a plain file name"},
        {"files 1\nfile a 1\ndata A===\n", "the bytes of 'a' are not base64"},
        {"files 1\nfile a 1\ndata AA=A\n", "the bytes of 'a' are not base64"},
        {"files 1\nfile a 2\ndata AA==\ndata AA==\n", "the bytes of 'a' are not base64"},
        {"files 1\nfile a 1\ndata AAA\n", "the bytes of 'a' are not base64"},
        {"files 1\nfile a 3\ndata AA==\n", "the file 'a' holds 1 bytes, not 3"},
        {"files 1\nfile a 1\ndata AAAA\n", "holds more than its 1 bytes"},
        {"files 2\nfile a 0\nfile a 0\n", "the file 'a' is given twice"},
        {"files 1\nfile a 0\nfile b 0\n", "more files than 'files' declares"},
        {"files 2\nfile a 0\n", "declares 2 files but holds 1"},
        {"file a 0\n", "'file' before 'files'"},
        {"data AA==\n", "'data' outside a file"},
        {"files 65\n", "files is not a whole number up to 64"},
        {"files 1\nfile a 99999999999\n", "the size of 'a' is not a whole number"},
        {"0 0 0 0 0 0 0 0 0\nfiles 0\n", "header line after the first step"},
    };
    // Each text follows a valid version and level line, so the refusal comes from the part under
    // test.
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        try {
            read(head + text);
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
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

// Difficulty is optional, so what is written for an empty one must be accepted by the reader and
// come back empty.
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
            // A substring match: the file name and line are checked only in the cases that spell
            // them out.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}
