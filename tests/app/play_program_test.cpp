// `trovanix play`: career level 1 played to its summary on a fresh data folder, the profile saved,
// the same run again from its recording, and bad arguments.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "core/LevelIds.h"
#include "platform/scene/ContentDir.h"
#include "support/RunProgram.h"
#include "support/TestEngine.h"

using trovanix::testing::runProgram;
using trovanix::testing::TempDir;

// Follows one bot run through every place it leaves a trace: the JSON on standard output, the
// progress lines on standard error, the saved file, the profile listing and the recorded script.
// The star count in the JSON is the reference the saved value is compared with, so the test holds
// whether the bot earns one star or three.
TEST(PlayProgram, TheBotFinishesLevel1AndTheProfileKeepsItsStars) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    const std::string script = (dir.path() / "level1.txt").string();
    auto r = runProgram({"--data-dir", data, "play", "1", "--json", "--record", script});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    for (const char* key : {"level", "difficulty", "time", "delivered", "to_deliver", "crashes", "stars", "score",
                            "experience", "cash", "letters"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_EQ(j["level"], "1");
    EXPECT_EQ(j["difficulty"], "normal");
    EXPECT_EQ(j["to_deliver"], 2);
    EXPECT_EQ(j["delivered"], 2);
    EXPECT_GE(j["stars"].get<int>(), 1);
    EXPECT_GT(j["experience"].get<double>(), 0);
    // Progress went to standard error, in order.
    const auto picked = r.err.find("picked up"), shown = r.err.find("finish shown"), summary = r.err.find("summary:");
    // The offsets within standard error stand for time: a message found at a smaller offset was
    // printed earlier.
    EXPECT_NE(picked, std::string::npos) << r.err;
    EXPECT_LT(picked, shown);
    EXPECT_LT(shown, summary);

    // The level's stars are in the saved profile.
    auto save = runProgram({"save", "show", data + "/trovanix.dat"});
    ASSERT_EQ(save.status, 0) << save.err;
    const auto record = nlohmann::json::parse(save.out);
    const std::string levels = record["l_s_d"];
    EXPECT_EQ(levels.substr(0, 2), "0,");
    // The text after "0," starts with level 1's stars, and std::stoi stops at the first character
    // that is not a digit. With three stars the string begins "0,3" and the call gives 3, whatever
    // entries follow.
    EXPECT_EQ(std::stoi(levels.substr(2)), j["stars"].get<int>()) << levels.substr(0, 20);
    auto profile = runProgram({"--data-dir", data, "profile"});
    EXPECT_NE(profile.out.find("Levels completed: 1"), std::string::npos) << profile.out;

    // The recording replays to the same summary on another fresh folder.
    auto again = runProgram({"--data-dir", (dir.path() / "other").string(), "play", "1", "--json", "--driver",
                             "script:" + script});
    ASSERT_EQ(again.status, 0) << again.err;
    // The whole output is compared, so time, score, cash and every other figure must match to the
    // last digit, not just the stars.
    EXPECT_EQ(again.out, r.out);
}

// The steps depend on their order: boot, record, copy the save's bytes, replay, compare. The copy
// has to be taken between the recording and the replay, because the recorded run itself changes
// the save.
TEST(PlayProgram, TheRecordedRunReplaysOnTheFolderItChangedAndLeavesTheFolderAlone) {
    // As the README has it: record a run, then replay it on the same data folder, which the run
    // has changed (the letters and the poster are found, the level pays less).
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    const std::string script = (dir.path() / "run1.txt").string();
    ASSERT_EQ(runProgram({"--data-dir", data}).status, 0) << "a profile that has been booted once";
    auto recorded = runProgram({"--data-dir", data, "play", "1", "--difficulty", "hard", "--json", "--record", script});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const std::filesystem::path save = std::filesystem::path(data) / "trovanix.dat";
    std::ifstream before(save, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(before), {}};

    // No --difficulty is given here although the run was recorded on hard. The JSON names the
    // difficulty, so equal outputs also show that the replay took it from the script.
    auto replayed = runProgram({"--data-dir", data, "play", "1", "--json", "--driver", "script:" + script});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_NE(replayed.err.find("the data folder is left as it is"), std::string::npos) << replayed.err;
    std::ifstream after(save, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), saved) << "a replay earns nothing twice";
}

// Runs a table of command lines against one data folder. Status 2 is for arguments refused with a
// message, status 1 for a run that was started and ended before its summary. Each case also names
// a piece of the text that must appear on standard error.
TEST(PlayProgram, BadArgumentsAndRunsThatStopEarly) {
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    const std::string notScript = (dir.path() / "notes.txt").string();
    std::ofstream(notScript) << "shopping list\n";
    // Hand-written scripts: an unknown difficulty, and 10 s of standing still with 2 s of it played.
    auto script = [&](const std::string& name, const std::string& difficulty, int steps) {
        const std::string file = (dir.path() / name).string();
        std::ofstream out(file);
        // The header gives 0.02 s a step, so 500 lines of zeros last 10 s. A limit of 3 s, or 150
        // steps, cuts such a script short, while a limit of 12 s lets it run out first; the two
        // cases expect different messages.
        out << "trovanix-controls 1\nlevel 1\ndifficulty " << difficulty << "\nseed 1\ndt 0.02\n";
        for (int i = 0; i < steps; ++i) out << "0 0 0 0 0 0 0 0 0\n";
        // The "script:" prefix is already included, so these results go straight after --driver.
        // The plain paths made elsewhere in this test get the prefix in the table.
        return "script:" + file;
    };
    const std::string brutal = script("brutal.txt", "brutal", 3), idle = script("idle.txt", "normal", 500);
    const std::string fifo = (dir.path() / "pipe.txt").string(), longLine = (dir.path() / "long.txt").string();
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. The program has to look at the file's type first, or this case would hang instead
    // of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The third line is "# " and 5000 characters, 5002 in all and over the limit of 4096, which is
    // why the expected message points at long.txt:3.
    std::ofstream(longLine) << "trovanix-controls 1\nlevel 1\n# " << std::string(5000, 'x') << "\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string expected;
    };
    const Case cases[] = {
        {{"play", "999"}, 2, "level 999 is not a level id of the game"},
        {{"play", "nosuchlevel"}, 2, "'nosuchlevel' is neither a level id nor the scene name of a level"},
        {{"play", "1", "--difficulty", "brutal"}, 2, "--difficulty: 'brutal'"},
        {{"play", "1", "--driver", "joystick"}, 2, "--driver: 'joystick'"},
        {{"play", "1", "--driver", "script:" + (dir.path() / "missing.txt").string()}, 2, "cannot be read"},
        {{"play", "1", "--driver", "script:" + notScript}, 2, "not a control script"},
        {{"play", "1", "--max-seconds", "0"}, 2, "--max-seconds"},
        {{"play", "1", "--record", (dir.path() / "no" / "such" / "folder.txt").string()}, 2, "--record:"},
        {{"play", "1", "--max-seconds", "3"}, 1, "stopped after 3 s of game time"},
        {{"play", "1", "--driver", brutal}, 2, "--driver: the script's difficulty 'brutal' is not one of normal"},
        {{"play", "1", "--driver", brutal, "--difficulty", "hard"}, 2, "the script's difficulty 'brutal'"},
        {{"play", "1", "--driver", idle, "--max-seconds", "3"}, 1, "(the time limit cut the script at step "},
        {{"play", "1", "--driver", idle, "--max-seconds", "12"}, 1, "(the script ran out)"},
        {{"play", "1", "--driver", idle, "--difficulty", "hard"}, 2,
         "--driver: the script was recorded at difficulty normal, not hard"},
        {{"play", "1", "--driver", idle, "--difficulty", "normal", "--max-seconds", "3"}, 1, "the time limit cut"},
        {{"play", "1", "--driver", "script:" + fifo}, 2, "'" + fifo + "': it is a FIFO, not a regular file"},
        {{"play", "1", "--driver", "script:/dev/zero"}, 2, "'/dev/zero': it is a device, not a regular file"},
        {{"play", "1", "--driver", "script:" + longLine}, 2, "long.txt:3: the line is longer than 4096 characters"},
    };
    // Copied into a vector because one more case, known only at run time, may be added to the
    // fixed ones.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // A level id whose scene the content does not hold (while there is one).
    std::string missingId, missingMessage;
    // Stops at the first id that has a scene name but no scene file; ids without a scene name are
    // passed over. If every scene is present, missingId stays empty and no case is added.
    for (int id = 1; id < 250 && missingId.empty(); ++id)
        if (const auto scene = trovanix::SceneNameForLevelId(id);
            scene && !std::filesystem::exists(trovanix::DefaultContentDir() / "scenes" / (*scene + ".json"))) {
            missingId = std::to_string(id);
            missingMessage = "no scene '" + *scene + "'";
        }
    if (!missingId.empty()) all.push_back({{"play", missingId}, 2, missingMessage});
    for (const Case& c : all) {
        std::vector<std::string> args = {"--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.back());
        auto r = runProgram(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        // A refusal must be exactly one line. Runs that end with status 1 are exempt, since they
        // may print progress before they stop.
        if (c.status == 2) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

namespace {
// Gives an empty string when the file cannot be opened, so a caller comparing two readings should
// first check that the earlier one is not empty.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(PlayProgram, ALevelWhoseSceneIsNotInTheContentYetFailsInOneLine) {
    TempDir dir;
    // The scenes folder exists but is empty, so what fails is the lookup of a single scene and not
    // the content folder as a whole.
    std::filesystem::create_directories(dir.path() / "content" / "scenes");
    const std::vector<std::pair<std::string, std::string>> env = {{"TROVANIX_CONTENT_DIR", (dir.path() / "content").string()}};
    for (const char* level : {"117", "t_17", "Daily_1", "pp_10"}) {
        auto r = runProgram({"--data-dir", (dir.path() / "data").string(), "play", level}, env);
        EXPECT_EQ(r.status, 2) << level;
        EXPECT_NE(r.err.find("the game's content has no scene"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(PlayProgram, ASceneFileThatIsAFolderOrAFifoSaysWhatItIs) {
    TempDir dir;
    const auto scenes = dir.path() / "content" / "scenes";
    // Makes a folder named 1.json and, on the way, the scenes folder that the mkfifo below needs.
    std::filesystem::create_directories(scenes / "1.json");
    ASSERT_EQ(::mkfifo((scenes / "2.json").c_str(), 0600), 0);
    const std::vector<std::pair<std::string, std::string>> env = {{"TROVANIX_CONTENT_DIR", (dir.path() / "content").string()}};
    for (const auto& [level, what] : {std::pair{"1", "a folder"}, std::pair{"2", "a FIFO"}}) {
        auto r = runProgram({"--data-dir", (dir.path() / "data").string(), "play", level}, env);
        EXPECT_EQ(r.status, 2) << level;
        const std::string file = (scenes / (std::string(level) + ".json")).string();
        // Compares all of standard error, so any extra line or changed wording fails the test.
        EXPECT_EQ(r.err, std::string("trovanix: level ") + level + ": the scene file " + file + " is " + what +
                             ", not a regular file\n");
    }
}

TEST(PlayProgram, ARunWhoseSaveFailsEndsNonZeroAndTheSaveBeforeStays) {
    TempDir dir;
    const std::filesystem::path data = dir.path() / "data";
    ASSERT_EQ(runProgram({"--data-dir", data.string()}).status, 0) << "a first boot writes the save";
    const std::string before = fileText(data / "trovanix.dat");
    ASSERT_FALSE(before.empty());
    // Every save from now on fails: the backup it copies the main file to is a folder.
    std::filesystem::remove(data / "trovanix.dat.bak");
    // The regular file has to be removed first, because a directory cannot be created where a file
    // of that name exists.
    std::filesystem::create_directories(data / "trovanix.dat.bak");

    auto r = runProgram({"--data-dir", data.string(), "play", "1", "--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << "no summary of progress that was not kept: " << r.out;
    const std::string line = "trovanix: play: the progress was not saved: ";
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("trovanix.dat.bak"), std::string::npos) << r.err;
    EXPECT_EQ(fileText(data / "trovanix.dat"), before) << "the previous save is intact";

    // A boot fails the same way (the quit saves); once the folder is mended it boots again.
    auto boot = runProgram({"--data-dir", data.string()});
    EXPECT_EQ(boot.status, 1);
    EXPECT_NE(boot.err.find("trovanix: the progress was not saved: "), std::string::npos) << boot.err;
    // std::filesystem::remove deletes a directory only when it is empty and throws otherwise, so
    // this step also relies on the failed saves having left nothing inside.
    std::filesystem::remove(data / "trovanix.dat.bak");
    EXPECT_EQ(runProgram({"--data-dir", data.string()}).status, 0);
}

TEST(PlayProgram, HelpNamesItsOptions) {
    // Help is a success: status 0, with the text on standard output and not on standard error.
    auto r = runProgram({"play", "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"LEVEL", "--difficulty", "--driver", "--record", "--json", "--max-seconds", "--trace"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}
