#pragma once
// Runs the trovanix program as a child process and captures what it printed.

#include <string>
#include <utility>
#include <vector>

namespace trovanix::testing {

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program with the arguments (no shell involved), with the environment variables
// `env` (name, value) set for it.
ProgramResult runProgram(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {});
// The same with `input` as its standard input.
ProgramResult runProgramWithInput(const std::vector<std::string>& args, const std::string& input);

}  // namespace trovanix::testing
