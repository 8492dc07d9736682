#pragma once
// Text formats used on screens, and rounding of displayed figures.

#include <cstdint>
#include <string>
#include <string_view>
#include <initializer_list>

namespace trovanix {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// Values beyond the int64 range saturate; NaN gives 0.
std::int64_t roundHalfEven(double value);

// "{0:00}:{1:00}": two-digit minutes and seconds (minutes grow past 99 as needed).
std::string formatTime(int minutes, int seconds);
// Time of a level timer in seconds as minutes and whole seconds (75.9 -> "01:15").
std::string formatTimerSeconds(double seconds);

// "{0:n0}": the number rounded half to even, with "," between groups of three digits.
std::string formatN0(double value);
std::string formatN0(std::int64_t value);

// Counts as "12/30".
std::string formatCount(int count, int maximum);

// A completed challenge line: "[s]" + text + "[/s]".
std::string strikeThrough(std::string_view text);

// Replaces "{0}", "{1}", ... with the given arguments; other text is kept as it stands.
std::string formatPlaceholders(std::string_view pattern, std::initializer_list<std::string_view> args);

// A label completed by a value ("Round" and "3/10"): the label, a space, the value; or, when the
// label holds "{0}" (a language that puts the value first or inside, "{0}以内にゴール"), the value
// in its place.
std::string withValue(std::string_view label, std::string_view value);

}  // namespace trovanix
