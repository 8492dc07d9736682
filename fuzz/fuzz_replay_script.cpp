// Feeds arbitrary text to the recorded control script reader. Besides crashes and sanitizer reports
// it checks that a script it accepts is written back and read again unchanged, and that a refusal
// says why.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "bot/ControlState.h"

using namespace trovanix::bot;

namespace {
bool same(const ControlScript& a, const ControlScript& b) {
    if (a.level != b.level || a.difficulty != b.difficulty || a.seed != b.seed ||
        a.fixedDeltaTime != b.fixedDeltaTime || a.startFiles != b.startFiles || a.steps.size() != b.steps.size())
        return false;
    for (std::size_t i = 0; i < a.steps.size(); ++i)
        if (!(a.steps[i] == b.steps[i])) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ControlScript script;
    try {
        script = ReadControlScript(in, "fuzz.txt");
    } catch (const ScriptError& e) {
        if (std::string(e.what()).empty()) __builtin_trap();
        return 0;
    }
    std::stringstream again;
    WriteControlScript(again, script);
    ControlScript second;
    try {
        second = ReadControlScript(again, "again.txt");
    } catch (const ScriptError&) {
        __builtin_trap();  // what it wrote it must read
    }
    if (!same(script, second)) __builtin_trap();
    return 0;
}
