/*
 * Converts the profile's int tables to comma-separated decimal text and back. Reading fills a
 * table that already has its length, so the table's size, not the text, decides how many entries
 * come out. Text written from a table therefore reads back to the same values in a table of the
 * same length.
 */
#include "profile/ProfileData.h"

#include <charconv>
#include <string_view>
#include <vector>

namespace trovanix {

std::string CreateStringFromTable(const IntTable& table) {
    if (table.empty()) return {};
    // Written into a reused scratch buffer first, so the result is allocated once at its exact size.
    thread_local std::vector<char> scratch;
    const std::size_t worst = table.size() * 12;  // "-2147483648," is the longest entry
    if (scratch.size() < worst) scratch.resize(worst);
    char* const begin = scratch.data();
    char* p = begin;
    for (const std::int32_t v : table) {
        // The unsigned cast makes negatives huge, so -3 becomes 4294967293 and takes the to_chars
        // path.
        if (static_cast<std::uint32_t>(v) < 10) *p++ = static_cast<char>('0' + v);
        else p = std::to_chars(p, p + 11, v).ptr;
        *p++ = ',';
    }
    // Leaves out the final comma: {1, 0, 25} gives "1,0,25".
    return std::string(begin, p - 1);
}

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A 32-bit integer with optional surrounding white space and one leading sign; 0 otherwise.
std::int32_t parseEntry(std::string_view part) {
    while (!part.empty() && isSpace(part.front())) part.remove_prefix(1);
    while (!part.empty() && isSpace(part.back())) part.remove_suffix(1);
    if (part.empty()) return 0;
    if (part.front() == '+') {
        part.remove_prefix(1);
        // from_chars accepts a minus but no plus, and without this check "+-5" would read as -5.
        if (part.empty() || part.front() == '-' || part.front() == '+') return 0;
    }
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // Overflow and trailing characters both give 0, so "12x" is not read as 12.
    if (ec != std::errc() || ptr != part.data() + part.size()) return 0;
    return value;
}
}  // namespace

void CreateTableFromString(const std::optional<std::string>& text, IntTable& table) {
    if (!text) return;
    std::string_view rest(*text);
    std::size_t index = 0;
    bool more = true;
    while (more && index < table.size()) {
        std::size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        table[index++] = parseEntry(part);
        if (comma == std::string_view::npos) more = false; else rest.remove_prefix(comma + 1);
    }
    for (; index < table.size(); ++index) table[index] = 0;
}

}  // namespace trovanix
