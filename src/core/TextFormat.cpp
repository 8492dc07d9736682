/*
 * Turns numbers, times and labels into screen text without keeping any state. The double form of
 * formatN0 rounds through roundHalfEven and hands the integer to the grouping form, while timer
 * seconds are cut down to whole ones and pass through formatTime. withValue uses
 * formatPlaceholders when a label carries its own place for the value, and otherwise joins the two
 * with a space.
 */
#include "core/TextFormat.h"

#include <cmath>
#include <limits>

namespace trovanix {

std::int64_t roundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    // A little below 2^63 (about 9.22e18), so the cast at the end never meets a double that int64
    // cannot hold, which would be undefined behaviour.
    constexpr double kMax = 9.2e18;
    if (value >= kMax) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kMax) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(value));  // default rounding mode: to even
}

static std::string twoDigits(int value) {
    std::string s = std::to_string(value < 0 ? -value : value);
    if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
    return value < 0 ? "-" + s : s;
}

std::string formatTime(int minutes, int seconds) {
    return twoDigits(minutes) + ":" + twoDigits(seconds);
}

std::string formatTimerSeconds(double seconds) {
    // The negated test also catches NaN, which fails the comparison and becomes 0 just as negative
    // times do.
    if (!(seconds > 0)) seconds = 0;
    const auto whole = static_cast<std::int64_t>(std::floor(seconds));
    return formatTime(static_cast<int>(whole / 60), static_cast<int>(whole % 60));
}

std::string formatN0(std::int64_t value) {
    const bool negative = value < 0;
    // Work on the unsigned magnitude so that the minimum value has no overflow.
    std::uint64_t magnitude = negative ? (~static_cast<std::uint64_t>(value) + 1u)
                                       : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    // Length of the first group: 1234567 has 7 digits, so lead is 1 and commas go in before
    // indices 1 and 4, giving "1,234,567". For 123456 lead is 3, so no comma opens the text.
    const std::size_t lead = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - lead) % 3 == 0 && i >= lead) out.push_back(',');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::string formatN0(double value) { return formatN0(roundHalfEven(value)); }

std::string formatCount(int count, int maximum) {
    return std::to_string(count) + "/" + std::to_string(maximum);
}

std::string strikeThrough(std::string_view text) {
    return "[s]" + std::string(text) + "[/s]";
}

std::string formatPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            std::size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view inner = pattern.substr(i + 1, close - i - 1);
                bool digitsOnly = !inner.empty();
                std::size_t index = 0;
                for (char c : inner) {
                    if (c < '0' || c > '9') { digitsOnly = false; break; }
                    index = index * 10 + static_cast<std::size_t>(c - '0');
                }
                // An index past the arguments, such as {2} when two are given, falls through and
                // its text is copied unchanged, as is a name that is not a number.
                if (digitsOnly && index < args.size()) {
                    out.append(*(args.begin() + index));
                    // The loop's own step then moves past the brace. The inserted argument is not
                    // scanned again, so braces inside it stay as text.
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(pattern[i]);
    }
    return out;
}

std::string withValue(std::string_view label, std::string_view value) {
    if (label.find("{0}") != std::string_view::npos) return formatPlaceholders(label, {value});
    std::string out;
    out.reserve(label.size() + 1 + value.size());
    out.append(label);
    out.push_back(' ');
    out.append(value);
    return out;
}

}  // namespace trovanix
