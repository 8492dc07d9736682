// One writer per data folder: a process that may write holds the folder's lock for its whole life,
// others wait a bounded time and then give up naming the folder; commands that only look take no
// lock and create nothing; temporaries of killed runs are removed at start; and eight games played
// at once on one folder each either keep their progress or say the folder is in use.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/FileSystem.h"
#include "platform/storage/FolderLock.h"
#include "support/RunProgram.h"
#include "support/TestEngine.h"

using namespace trovanix;
using trovanix::testing::runProgram;
using trovanix::testing::runProgramWithInput;
using trovanix::testing::TempDir;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program started without waiting for it; its output goes to files in `dir`.
pid_t startProgram(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    std::vector<std::string> argv{TROVANIX_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The program run with every file it writes limited to `maxFileBytes` (a write past it fails, as on
// a full disk); what it printed, both streams, goes through a pipe, which the limit leaves alone.
trovanix::testing::ProgramResult runWithFileLimit(const std::vector<std::string>& args, rlim_t maxFileBytes) {
    std::vector<std::string> argv{TROVANIX_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with an error instead of killing the program
        const rlimit limit{maxFileBytes, maxFileBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    trovanix::testing::ProgramResult r;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) r.err.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    r.status = waitFor(pid);
    return r;
}

int savedPalletsDelivered(const fs::path& data) {
    auto r = runProgram({"save", "show", (data / "trovanix.dat").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.status == 0 ? nlohmann::json::parse(r.out)["t_p_d"].get<int>() : -1;
}

}  // namespace

TEST(DataFolder, WhileAnotherProcessWritesWritersWaitAndGiveUpAndLookersGoOn) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    ASSERT_EQ(runProgram({"--data-dir", data.string()}).status, 0);
    const std::string before = slurp(data / "trovanix.dat");
    const FolderLock held = FolderLock::acquire(data, std::chrono::milliseconds(0));

    const std::string inUse = "trovanix: data folder '" + data.string() + "' is in use by another trovanix process (waited 0.3 s)\n";
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"play", "1"}, {}, {"cloud", "sync"}, {"cloud", "upload"}, {"cloud", "download"}}) {
        std::vector<std::string> args{"--data-dir", data.string(), "--lock-wait", "0.3"};
        args.insert(args.end(), command.begin(), command.end());
        SCOPED_TRACE(command.empty() ? "boot" : command[0] + " " + command.back());
        auto r = runProgram(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, inUse);
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_EQ(slurp(data / "trovanix.dat"), before);

    // Commands that only look need no lock.
    auto profile = runProgram({"--data-dir", data.string(), "--lock-wait", "0", "profile"});
    EXPECT_EQ(profile.status, 0) << profile.err;
    EXPECT_NE(profile.out.find("Levels completed: 0"), std::string::npos) << profile.out;
    auto status = runProgram({"--data-dir", data.string(), "--lock-wait", "0", "cloud", "status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find("Next sync: Case "), std::string::npos) << status.out;
    auto levels = runProgram({"--data-dir", data.string(), "--lock-wait", "0", "levels"});
    EXPECT_EQ(levels.status, 0) << levels.err;
    EXPECT_EQ(runProgram({"save", "check", (data / "trovanix.dat").string()}).status, 0);
    EXPECT_EQ(slurp(data / "trovanix.dat"), before);

    auto bad = runProgram({"--data-dir", data.string(), "--lock-wait", "-1"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--lock-wait"), std::string::npos) << bad.err;
}

TEST(DataFolder, LookingCreatesNothingAndAWriterClearsTheTemporariesOfKilledRuns) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    EXPECT_EQ(runProgram({"--data-dir", data.string(), "profile"}).status, 0);
    EXPECT_EQ(runProgram({"--data-dir", data.string(), "cloud", "status"}).status, 0);
    EXPECT_EQ(runProgram({"--data-dir", data.string(), "levels"}).status, 0);
    EXPECT_FALSE(fs::exists(data)) << "a look at a folder that is not there leaves it so";
    EXPECT_FALSE(fs::exists(dir.path() / "data-cloud"));

    ASSERT_EQ(runProgram({"--data-dir", data.string()}).status, 0);
    const std::string hex = ".tmp-00000000deadbeef";
    LocalFileSystem files;
    for (const fs::path& stale : {data / ("trovanix.dat" + hex), data / ("prefs.json" + hex), data / ("notifications.json" + hex),
                                  dir.path() / ("data.dat" + hex), data / "trovanix.dat.tmp", data / "game_services.json.tmp"})
        files.writeAllBytes(stale, Bytes{1, 2});
    files.writeAllBytes(dir.path() / ("data2.dat" + hex), Bytes{1});  // another folder's
    const fs::path outside = dir.path() / "outside.txt";
    files.writeAllBytes(outside, Bytes{3});
    fs::create_symlink(outside, data / ("trovanix.dat.bak" + hex));

    // A look leaves them; the next writer removes them before it writes anything.
    EXPECT_EQ(runProgram({"--data-dir", data.string(), "profile"}).status, 0);
    EXPECT_TRUE(fs::exists(data / ("trovanix.dat" + hex)));
    ASSERT_EQ(runProgram({"--data-dir", data.string()}).status, 0);
    for (const auto& e : fs::directory_iterator(data)) {
        const std::string name = e.path().filename().string();
        EXPECT_FALSE(FileSystem::isTemporaryName(name) || name.ends_with(".tmp")) << name << " left behind";
    }
    EXPECT_TRUE(fs::is_regular_file(data / "trovanix.dat"));
    EXPECT_TRUE(fs::is_regular_file(data / "trovanix.dat.bak"));
    EXPECT_FALSE(fs::exists(dir.path() / ("data.dat" + hex)));
    EXPECT_TRUE(fs::exists(dir.path() / ("data2.dat" + hex)));
    EXPECT_EQ(files.readAllBytes(outside), Bytes{3});
}

// A preferences file cut short (pending rewards in it) is reported by every command; a look keeps
// it as it is, a writer keeps a broken copy before its save replaces it.
TEST(DataFolder, ACutShortPreferencesFileIsReportedAndKeptAsABrokenCopyByAWriter) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    ASSERT_EQ(runProgram({"--data-dir", data.string()}).status, 0);
    const std::string cut = R"({"pending_cash": {"type": "float", "value": 12)";
    LocalFileSystem().writeAllBytes(data / "prefs.json", Bytes(cut.begin(), cut.end()));
    const std::string unreadable = "[error] Preferences file '" + (data / "prefs.json").string() + "' is unreadable";
    auto look = runProgram({"--data-dir", data.string(), "profile"});
    EXPECT_EQ(look.status, 0) << look.err;
    EXPECT_NE(look.err.find(unreadable), std::string::npos) << look.err;
    EXPECT_FALSE(fs::exists(data / "prefs.json.broken_1")) << "a look changes nothing";
    auto boot = runProgram({"--data-dir", data.string()});
    EXPECT_EQ(boot.status, 0) << boot.err;
    EXPECT_NE(boot.err.find(unreadable), std::string::npos) << boot.err;
    EXPECT_NE(boot.err.find("[warning] Backed up broken preferences file to: " + (data / "prefs.json.broken_1").string()),
              std::string::npos)
        << boot.err;
    const Bytes kept = LocalFileSystem().readAllBytes(data / "prefs.json.broken_1");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), cut);
}

// A folder named relative to the working directory has its legacy save, and that save's
// temporaries, beside it in that directory.
TEST(DataFolder, AWriterOnARelativeFolderClearsTheTemporariesBesideIt) {
    TempDir dir;
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    LocalFileSystem files;
    const std::string hex = ".tmp-00000000deadbeef";
    files.writeAllBytes(dir.path() / ("data.dat" + hex), Bytes{1});
    files.writeAllBytes(dir.path() / "data.dat.tmp", Bytes{1});
    const auto r = runProgram({"--data-dir", "data"});
    fs::current_path(before);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "data.dat"));
    EXPECT_FALSE(fs::exists(dir.path() / ("data.dat" + hex)));
    EXPECT_FALSE(fs::exists(dir.path() / "data.dat.tmp"));
}

// The agent plays in a copy of the data folder and each run of `levels check` in a folder of its
// own: both take their own folders' locks, so a writer on the data folder does not hold them up,
// and the data folder is left as it was; so are the cloud slots the agent's games sync with.
TEST(DataFolder, CommandsThatPlayInFoldersOfTheirOwnNeedNoLockOnTheDataFolder) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path cloud = dir.path() / "cloud";
    ASSERT_EQ(runProgram({"--data-dir", data.string(), "--cloud-dir", cloud.string()}).status, 0);
    const std::string before = slurp(data / "trovanix.dat");
    const auto cloudFiles = [&] {
        std::map<std::string, std::string> files;
        if (fs::exists(cloud))
            for (const auto& e : fs::directory_iterator(cloud)) files[e.path().filename().string()] = slurp(e.path());
        return files;
    };
    const auto cloudBefore = cloudFiles();
    const FolderLock held = FolderLock::acquire(data, std::chrono::milliseconds(0));

    auto agent = runProgramWithInput({"--data-dir", data.string(), "--cloud-dir", cloud.string(), "--lock-wait", "0", "agent"},
                            "{\"op\":\"boot\"}\n{\"op\":\"play\",\"level\":\"1\"}\n{\"op\":\"quit\"}\n");
    EXPECT_EQ(agent.status, 0) << agent.err;
    std::istringstream answers(agent.out);
    int answered = 0;
    for (std::string line; std::getline(answers, line); ++answered)
        EXPECT_TRUE(nlohmann::json::parse(line).value("ok", false)) << line;
    EXPECT_EQ(answered, 3) << agent.out;

    auto check = runProgram({"--data-dir", data.string(), "--lock-wait", "0", "levels", "check", "1", "--difficulty", "normal",
                             "--jobs", "1", "--json"});
    EXPECT_EQ(check.status, 0) << check.err << check.out;
    EXPECT_EQ(slurp(data / "trovanix.dat"), before);
    EXPECT_EQ(cloudFiles(), cloudBefore);
}

TEST(DataFolder, EightGamesAtOnceEachKeepTheirProgressOrSayTheFolderIsInUse) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    constexpr int kRuns = 8;
    std::vector<pid_t> children;
    for (int i = 0; i < kRuns; ++i) {
        const std::string n = std::to_string(i);
        children.push_back(startProgram({"--data-dir", data.string(), "play", "1", "--json"},
                                        dir.path() / ("out" + n), dir.path() / ("err" + n)));
    }
    int finished = 0;
    for (int i = 0; i < kRuns; ++i) {
        const int status = waitFor(children[static_cast<std::size_t>(i)]);
        const std::string out = slurp(dir.path() / ("out" + std::to_string(i)));
        const std::string err = slurp(dir.path() / ("err" + std::to_string(i)));
        SCOPED_TRACE("run " + std::to_string(i) + ": " + err);
        if (status == 0) {
            ++finished;
            EXPECT_EQ(nlohmann::json::parse(out)["delivered"], 2);
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_NE(err.find("is in use by another trovanix process"), std::string::npos);
        }
    }
    EXPECT_GE(finished, 1);
    // Never a lost save behind an exit status of 0: every finished run's pallets are in the profile.
    EXPECT_EQ(savedPalletsDelivered(data), 2 * finished);
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_FALSE(FileSystem::isTemporaryName(e.path().filename().string())) << e.path();
}

// A disk that takes no more bytes: every save of the run fails part way through its file. The run
// ends non-zero saying so, and the save from before is whole, with no temporary left beside it.
TEST(DataFolder, APlayWhoseSavesCannotBeWrittenEndsNonZeroAndKeepsThePreviousSave) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    ASSERT_EQ(runProgram({"--data-dir", data.string(), "play", "1"}).status, 0);
    const std::string before = slurp(data / "trovanix.dat");
    ASSERT_GT(before.size(), 2048u);

    auto r = runWithFileLimit({"--data-dir", data.string(), "play", "1", "--json"}, 2048);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("trovanix: play: the progress was not saved: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\"delivered\""), std::string::npos) << "no summary of progress that was not kept";
    EXPECT_EQ(slurp(data / "trovanix.dat"), before);
    EXPECT_EQ(savedPalletsDelivered(data), 2);
    for (const auto& e : fs::directory_iterator(data))
        EXPECT_FALSE(FileSystem::isTemporaryName(e.path().filename().string())) << e.path();
}
