#include "bot/ControlState.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <string_view>

namespace trovanix::bot {

namespace {

constexpr std::string_view kMagic = "trovanix-controls 1";

// Fields are parted by blanks; a carriage return left over from a line end is one too, so that a
// value never holds one (it would not read back after writing).
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

template <class T>
bool parse(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The shortest text that reads back as the same number.
std::string shortest(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

}  // namespace

void WriteControlScript(std::ostream& out, const ControlScript& script) {
    out << kMagic << '\n' << "level " << script.level << '\n';
    // A script without a difficulty plays on the level's default; a blank value would not read back.
    if (!script.difficulty.empty()) out << "difficulty " << script.difficulty << '\n';
    out << "seed " << script.seed << '\n'
        << "dt " << shortest(script.fixedDeltaTime) << '\n'
        << "steps " << script.steps.size() << '\n'
        << "# forward brake left right up down pedal reverse wheel\n";
    std::size_t mark = 0;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const ControlState& s = script.steps[i];
        out << int(s.forward) << ' ' << int(s.brake) << ' ' << int(s.left) << ' ' << int(s.right) << ' '
            << int(s.up) << ' ' << int(s.down) << ' ' << int(s.pedal) << ' ' << int(s.reverse) << ' '
            << int(s.wheel) << '\n';
        for (; mark < script.nextRoundAfter.size() && script.nextRoundAfter[mark] == i; ++mark) out << "next-round\n";
    }
}

ControlScript ReadControlScript(std::istream& in, const std::string& sourceName) {
    ControlScript script;
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) -> ScriptError {
        return ScriptError(sourceName + ":" + std::to_string(number) + ": " + why);
    };
    const auto tooLong = [&] {
        return fail("the line is longer than " + std::to_string(kMaxScriptLineLength) + " characters");
    };
    const bool haveFirst = static_cast<bool>(std::getline(in, line));
    number = 1;
    if (line.size() > kMaxScriptLineLength) throw tooLong();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!haveFirst || line != kMagic)
        throw ScriptError(sourceName + ": not a control script (the first line is not \"" + std::string(kMagic) + "\")");
    bool haveLevel = false, haveCount = false;
    std::size_t declared = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.size() > kMaxScriptLineLength) throw tooLong();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> f = fields(line);
        if (f.empty()) continue;
        if (f.size() == 1 && f[0] == "next-round") {
            if (script.steps.empty()) throw fail("'next-round' before the first step");
            script.nextRoundAfter.push_back(script.steps.size() - 1);
            continue;
        }
        if (f[0] == "level" || f[0] == "difficulty" || f[0] == "seed" || f[0] == "dt" || f[0] == "steps") {
            if (!script.steps.empty()) throw fail("header line after the first step");
            if (f.size() != 2) throw fail("'" + std::string(f[0]) + "' takes one value");
            if (f[0] == "level") {
                script.level = std::string(f[1]);
                haveLevel = true;
            } else if (f[0] == "difficulty") {
                script.difficulty = std::string(f[1]);
            } else if (f[0] == "seed") {
                if (!parse(f[1], script.seed)) throw fail("seed is not a whole number");
            } else if (f[0] == "dt") {
                if (!parse(f[1], script.fixedDeltaTime) || !(script.fixedDeltaTime > 0))
                    throw fail("dt is not a positive number");
            } else {
                if (!parse(f[1], declared)) throw fail("steps is not a whole number");
                haveCount = true;
            }
            continue;
        }
        if (f.size() != 9) throw fail("a step has 9 values, this line has " + std::to_string(f.size()));
        int v[9];
        for (int i = 0; i < 9; ++i)
            if (!parse(f[static_cast<std::size_t>(i)], v[i])) throw fail("value " + std::to_string(i + 1) + " is not a whole number");
        for (int i = 0; i < 6; ++i)
            if (v[i] != 0 && v[i] != 1) throw fail("value " + std::to_string(i + 1) + " is not 0 or 1");
        if (v[6] < 0 || v[6] > 100 || v[7] < 0 || v[7] > 100) throw fail("pedal travel is outside 0..100");
        if (v[8] < -100 || v[8] > 100) throw fail("wheel is outside -100..100");
        ControlState s;
        s.forward = v[0];
        s.brake = v[1];
        s.left = v[2];
        s.right = v[3];
        s.up = v[4];
        s.down = v[5];
        s.pedal = static_cast<std::int8_t>(v[6]);
        s.reverse = static_cast<std::int8_t>(v[7]);
        s.wheel = static_cast<std::int8_t>(v[8]);
        script.steps.push_back(s);
    }
    if (!haveLevel) throw ScriptError(sourceName + ": no 'level' line");
    if (haveCount && declared != script.steps.size())
        throw ScriptError(sourceName + ": declares " + std::to_string(declared) + " steps but holds " +
                          std::to_string(script.steps.size()) + " (cut short?)");
    return script;
}

}  // namespace trovanix::bot
