#pragma once
// Small text helpers of the cloud save's log lines and messages.

#include <exception>
#include <string>
#include <string_view>

namespace trovanix {

// "True" or "False", as the cloud log lines print flags.
inline std::string_view BoolText(bool value) { return value ? "True" : "False"; }

// A failure's full description: its type, then its message.
std::string DescribeException(const std::exception& e);

}  // namespace trovanix
