/*
 * Runs the program in a forked child whose output streams go to files in a temporary folder, and
 * reads them back once it has ended. Both public functions pass through run(), differing in
 * whether they supply an environment or an input. Using files instead of pipes means a child that
 * prints a lot cannot block on a full pipe. The folder lives until the result has been copied out
 * of it.
 */
#include "support/RunProgram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/TestEngine.h"

namespace trovanix::testing {

namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ProgramResult run(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
                  const std::string* input) {
    TempDir dir;
    const std::string outPath = (dir.path() / "out").string();
    const std::string errPath = (dir.path() / "err").string();
    const std::string inPath = (dir.path() / "in").string();
    // The temporary stream closes at the end of this statement, so the input is complete before
    // the child opens it.
    if (input) std::ofstream(inPath, std::ios::binary) << *input;
    std::vector<std::string> argv{TROVANIX_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = ::fork();
    if (pid == 0) {
        if (input) ::dup2(::open(inPath.c_str(), O_RDONLY), 0);
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> raw;
        for (auto& a : argv) raw.push_back(a.data());
        // execv needs a null pointer as end mark; the others point into `argv`, which must stay
        // unchanged meanwhile.
        raw.push_back(nullptr);
        ::execv(raw[0], raw.data());
        ::_exit(127);
    }
    ProgramResult result;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by signal 9 gives 137, as in a shell; 127 also results when execv fails.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}
}  // namespace

ProgramResult runProgram(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env) {
    return run(args, env, nullptr);
}

ProgramResult runProgramWithInput(const std::vector<std::string>& args, const std::string& input) {
    return run(args, {}, &input);
}

}  // namespace trovanix::testing
