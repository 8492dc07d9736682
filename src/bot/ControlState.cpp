/*
 * Turns a control script into lines of text and back: a header, optional start files as base64,
 * then one line of nine numbers per step. Writer and reader share the first-line marker, the
 * blank-separated fields and the base64 alphabet, so a change to one side needs the matching
 * change in the other. The reader goes line by line, checks a value before storing it, and throws
 * a ScriptError naming the source at the first problem. Declared counts of files and steps are
 * compared with what was read once the input ends.
 */
#include "bot/ControlState.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <string_view>

namespace trovanix::bot {

namespace {

// The reader compares the whole first line with this, less one trailing carriage return, so even
// an extra blank at its end is refused.
constexpr std::string_view kMagic = "trovanix-controls 1";

// Fields are parted by blanks; a carriage return left over from a line end is one too, so that a
// value never holds one (it would not read back after writing).
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The views point into the caller's line and are valid only until that string changes, which in
// the reader is the next getline. "level  7 " gives "level" and "7": runs of blanks count as one,
// and blanks at the end add no empty field.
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
    // from_chars stops at the first character it can't use, so success alone isn't enough: "12x"
    // would yield 12. Requiring the end of the text refuses that; leading blanks, a plus sign and
    // values too big for T are refused by from_chars itself.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The shortest text that reads back as the same number.
std::string shortest(double v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string toBase64(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Three bytes are packed into 24 bits, with zeros standing in for absent ones, and cut
        // into four 6-bit indexes. The bytes 0x4D 0x61 make 0x4D6100, so the indexes are 19, 22
        // and 4, and the missing third byte becomes '=': "TWE=".
        const std::uint32_t n = (std::uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? std::uint32_t(bytes[i + 1]) << 8 : 0) |
                                (i + 2 < bytes.size() ? std::uint32_t(bytes[i + 2]) : 0);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
    }
    return out;
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Appends the bytes of one line of base64. Strict: whole groups of four, no other characters, and
// padding only at the end of the line (`padded` then says no line may follow).
bool appendBase64(std::string_view text, std::vector<std::uint8_t>& out, bool& padded) {
    if (text.empty() || text.size() % 4 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // Padding can stand only in the third or fourth place of the line's final group. The
            // test after this block refuses a character that follows it, as in "TW=E".
            if (c == '=' && last && k >= 2) {
                ++pad;
                v[k] = 0;
                continue;
            }
            if (pad > 0) return false;
            v[k] = base64Value(c);
            if (v[k] < 0) return false;
        }
        const std::uint32_t n = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) | (std::uint32_t(v[2]) << 6) |
                                std::uint32_t(v[3]);
        // One '=' means the group carries two bytes, two mean one. Bytes from earlier groups are
        // already in `out` when a later group fails, so on false the caller must discard it.
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
        if (pad > 0) padded = true;
    }
    return true;
}

// A multiple of four, so cutting the text here keeps whole groups on each line, as appendBase64
// demands, and padding falls on a file's last line. A full line carries 57 bytes.
constexpr std::size_t kBase64Line = 76;

}  // namespace

// Slashes and blanks are outside the allowed set and a leading dot is refused, so "..", "a/b" and
// "my file" all fail. A name that passes is also a single field on its 'file' line.
bool IsStartFileName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name.front() == '.') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

// The level and difficulty must be single words, as the reader takes exactly one field after those
// keys. The header goes out before the steps because the reader refuses header lines after the
// first step.
void WriteControlScript(std::ostream& out, const ControlScript& script) {
    out << kMagic << '\n' << "level " << script.level << '\n';
    // A script without a difficulty plays on the level's default; a blank value would not read back.
    if (!script.difficulty.empty()) out << "difficulty " << script.difficulty << '\n';
    out << "seed " << script.seed << '\n' << "dt " << shortest(script.fixedDeltaTime) << '\n';
    // Having no list of files differs from having an empty one: the empty list is written as
    // "files 0" and reads back as an empty list. A file of no bytes gets its 'file' line and no
    // 'data' lines.
    if (script.startFiles) {
        out << "files " << script.startFiles->size() << '\n';
        for (const StartFile& f : *script.startFiles) {
            out << "file " << f.name << ' ' << f.bytes.size() << '\n';
            const std::string text = toBase64(f.bytes);
            for (std::size_t at = 0; at < text.size(); at += kBase64Line) out << "data " << text.substr(at, kBase64Line) << '\n';
        }
    }
    out << "steps " << script.steps.size() << '\n'
        << "# forward brake left right up down pedal reverse wheel\n";
    // Walks nextRoundAfter once alongside the steps, so its indexes must be in ascending order and
    // below the step count; an index out of order would hold back itself and those after it.
    // Repeats are fine: {1, 1} writes two 'next-round' lines after the second step.
    std::size_t mark = 0;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        const ControlState& s = script.steps[i];
        // The casts make the small integers print as numbers; a std::int8_t sent to a stream comes
        // out as a character.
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
    // Builds the error without throwing it, and reads `number` by reference, so the message
    // carries the line being read at that moment.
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
    std::size_t declared = 0, declaredFiles = 0;
    // The file whose 'data' lines are being read.
    bool fileOpen = false, filePadded = false;
    std::size_t fileDeclared = 0;
    // Runs at the next line that is neither data, blank nor a comment, and once more at the end of
    // input, since a file's size can't be judged until its data stops. With no file open it does
    // nothing.
    const auto endFile = [&] {
        if (!fileOpen) return;
        fileOpen = false;
        const StartFile& file = script.startFiles->back();
        if (file.bytes.size() != fileDeclared)
            throw fail("the file '" + file.name + "' holds " + std::to_string(file.bytes.size()) + " bytes, not " +
                       std::to_string(fileDeclared));
    };
    while (std::getline(in, line)) {
        ++number;
        if (line.size() > kMaxScriptLineLength) throw tooLong();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> f = fields(line);
        if (f.empty()) continue;
        if (f[0] == "data") {
            if (!fileOpen) throw fail("'data' outside a file");
            StartFile& file = script.startFiles->back();
            if (f.size() != 2) throw fail("'data' takes one line of base64");
            // `filePadded` is tested first, so data following a padded line is refused before it
            // is decoded.
            if (filePadded || !appendBase64(f[1], file.bytes, filePadded))
                throw fail("the bytes of '" + file.name + "' are not base64");
            // Checked after every data line, so a file can outgrow its declared size by no more
            // than one line's bytes before the read stops.
            if (file.bytes.size() > fileDeclared)
                throw fail("the file '" + file.name + "' holds more than its " + std::to_string(fileDeclared) + " bytes");
            continue;
        }
        endFile();
        if (f.size() == 1 && f[0] == "next-round") {
            if (script.steps.empty()) throw fail("'next-round' before the first step");
            // Stores the index of the step just read, the form the writer expects; the check above
            // keeps the subtraction from wrapping below zero.
            script.nextRoundAfter.push_back(script.steps.size() - 1);
            continue;
        }
        if (f[0] == "files" || f[0] == "file") {
            if (!script.steps.empty()) throw fail("header line after the first step");
            if (f[0] == "files") {
                if (f.size() != 2) throw fail("'files' takes one value");
                if (script.startFiles) throw fail("a second 'files' line");
                if (!parse(f[1], declaredFiles) || declaredFiles > kMaxStartFiles)
                    throw fail("files is not a whole number up to " + std::to_string(kMaxStartFiles));
                script.startFiles.emplace();
                continue;
            }
            if (!script.startFiles) throw fail("'file' before 'files'");
            if (f.size() != 3) throw fail("'file' takes a name and a byte count");
            if (!IsStartFileName(f[1])) throw fail("'" + std::string(f[1]) + "' is not a plain file name");
            if (script.startFiles->size() == declaredFiles) throw fail("more files than 'files' declares");
            for (const StartFile& other : *script.startFiles)
                if (other.name == f[1]) throw fail("the file '" + std::string(f[1]) + "' is given twice");
            if (!parse(f[2], fileDeclared) || fileDeclared > kMaxStartFileBytes)
                throw fail("the size of '" + std::string(f[1]) + "' is not a whole number up to " +
                           std::to_string(kMaxStartFileBytes));
            script.startFiles->push_back(StartFile{std::string(f[1]), {}});
            fileOpen = true;
            filePadded = false;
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
                // Written as a negated comparison so that NaN, which from_chars accepts, is
                // refused too.
                if (!parse(f[1], script.fixedDeltaTime) || !(script.fixedDeltaTime > 0))
                    throw fail("dt is not a positive number");
            } else {
                if (!parse(f[1], declared)) throw fail("steps is not a whole number");
                haveCount = true;
            }
            continue;
        }
        // Any line not recognised above is taken for a step, so a misspelt key is reported here or
        // as a value that isn't a whole number.
        if (f.size() != 9) throw fail("a step has 9 values, this line has " + std::to_string(f.size()));
        // Values are read as int and range-checked before being narrowed to std::int8_t; narrowing
        // first would turn a pedal of 300 into 44 and let it pass.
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
    endFile();
    if (!haveLevel) throw ScriptError(sourceName + ": no 'level' line");
    if (script.startFiles && script.startFiles->size() != declaredFiles)
        throw ScriptError(sourceName + ": declares " + std::to_string(declaredFiles) + " files but holds " +
                          std::to_string(script.startFiles->size()));
    // The 'steps' line is optional, but when present it catches a script that ends early on a line
    // boundary, where each remaining line is still valid.
    if (haveCount && declared != script.steps.size())
        throw ScriptError(sourceName + ": declares " + std::to_string(declared) + " steps but holds " +
                          std::to_string(script.steps.size()) + " (cut short?)");
    return script;
}

}  // namespace trovanix::bot
