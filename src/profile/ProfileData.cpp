#include "profile/ProfileData.h"

#include <charconv>
#include <string_view>

namespace trovanix {

std::string CreateStringFromTable(const IntTable& table) {
    std::string out;
    out.reserve(table.size() * 2);
    char buffer[16];
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i != 0) out.push_back(',');
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, table[i]);
        (void)ec;
        out.append(buffer, end);
    }
    return out;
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
        if (part.empty() || part.front() == '-' || part.front() == '+') return 0;
    }
    std::int32_t value = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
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
