#pragma once
// Shortest round-trip text of a float ("0.6", "1", "-0.25") in a buffer of its own, so that log
// lines and labels on per-step paths are built without the heap.

#include <charconv>
#include <cstddef>
#include <string_view>

namespace trovanix {

struct FloatText {
    char buffer[32];
    std::size_t length = 0;
    std::string_view view() const { return {buffer, length}; }
};

inline FloatText floatText(float value) {
    FloatText t;
    auto result = std::to_chars(t.buffer, t.buffer + sizeof(t.buffer), value);
    t.length = static_cast<std::size_t>(result.ptr - t.buffer);
    return t;
}

// "prefix" followed by the value, in a fixed buffer.
struct PrefixedFloat {
    char buffer[96];
    std::size_t length = 0;
    std::string_view view() const { return {buffer, length}; }
};

inline PrefixedFloat prefixedFloat(std::string_view prefix, float value) {
    PrefixedFloat t;
    std::size_t n = prefix.size() < 48 ? prefix.size() : 48;
    for (std::size_t i = 0; i < n; ++i) t.buffer[i] = prefix[i];
    auto result = std::to_chars(t.buffer + n, t.buffer + sizeof(t.buffer), value);
    t.length = static_cast<std::size_t>(result.ptr - t.buffer);
    return t;
}

}  // namespace trovanix
