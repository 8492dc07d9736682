#pragma once
// Runs the trovanix program as a child process and captures what it printed.

#include <string>
#include <vector>

namespace trovanix::testing {

struct ProgramResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program with the arguments (no shell involved).
ProgramResult runProgram(const std::vector<std::string>& args);

}  // namespace trovanix::testing
