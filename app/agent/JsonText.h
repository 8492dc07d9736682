#pragma once
// A JSON text written straight into a string, without building a document first: the agent's
// answers are written with it, so an answer allocates nothing once its string has grown to size.
//
// Separators are placed by the writer (a key or value after another gets its comma). Numbers are
// the shortest text that reads back to the same value (a float as a float, so 0.02f is "0.02"); a
// whole floating-point number keeps its ".0", so a reader sees the same kind of number every time;
// NaN and the infinities, which JSON has no words for, are null. Text is escaped as JSON needs and
// bytes that are not UTF-8 become U+FFFD, so the answer is always valid UTF-8.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace trovanix::app {

class JsonText {
public:
    explicit JsonText(std::string& out) : out_(out) {}

    JsonText& beginObject() { return open('{'); }
    JsonText& endObject() { return close('}'); }
    JsonText& beginArray() { return open('['); }
    JsonText& endArray() { return close(']'); }

    JsonText& key(std::string_view name) {
        separate();
        string(name);
        out_ += ':';
        comma_ = false;
        return *this;
    }

    JsonText& null() {
        separate();
        out_ += "null";
        comma_ = true;
        return *this;
    }

    JsonText& value(std::string_view text) {
        separate();
        string(text);
        comma_ = true;
        return *this;
    }
    JsonText& value(const char* text) { return value(std::string_view(text)); }
    JsonText& value(const std::string& text) { return value(std::string_view(text)); }

    template <class T>
        requires std::is_arithmetic_v<T>
    JsonText& value(T number) {
        separate();
        if constexpr (std::is_same_v<T, bool>) {
            out_ += number ? "true" : "false";
        } else if constexpr (std::is_floating_point_v<T>) {
            floating(number);
        } else {
            char buffer[24];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
            out_.append(buffer, end);
        }
        comma_ = true;
        return *this;
    }

    // key(name).value(v) in one call.
    template <class T>
    JsonText& field(std::string_view name, const T& v) {
        key(name);
        return value(v);
    }

    // An array of three numbers (a position, a rotation).
    template <class V>
    JsonText& triple(const V& v) {
        beginArray();
        value(v.x).value(v.y).value(v.z);
        return endArray();
    }

    // Bytes as a base64 text (the standard alphabet, padded).
    JsonText& base64(std::span<const std::uint8_t> bytes) {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        separate();
        out_.reserve(out_.size() + (bytes.size() + 2) / 3 * 4 + 2);
        out_ += '"';
        std::size_t i = 0;
        for (; i + 3 <= bytes.size(); i += 3) {
            const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
            out_ += kAlphabet[(n >> 18) & 63];
            out_ += kAlphabet[(n >> 12) & 63];
            out_ += kAlphabet[(n >> 6) & 63];
            out_ += kAlphabet[n & 63];
        }
        if (const std::size_t rest = bytes.size() - i; rest > 0) {
            std::uint32_t n = std::uint32_t{bytes[i]} << 16;
            if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
            out_ += kAlphabet[(n >> 18) & 63];
            out_ += kAlphabet[(n >> 12) & 63];
            out_ += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
            out_ += '=';
        }
        out_ += '"';
        comma_ = true;
        return *this;
    }

private:
    JsonText& open(char c) {
        separate();
        out_ += c;
        comma_ = false;
        return *this;
    }
    JsonText& close(char c) {
        out_ += c;
        comma_ = true;
        return *this;
    }
    void separate() {
        if (comma_) out_ += ',';
    }

    template <class F>
    void floating(F number) {
        if (!std::isfinite(number)) {
            out_ += "null";
            return;
        }
        char buffer[40];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
        const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
        out_ += text;
        if (text.find_first_of(".e") == std::string_view::npos) out_ += ".0";
    }

    // The length of the UTF-8 sequence at `s[i]`, or 0 when it is not a well-formed one.
    static std::size_t utf8Length(std::string_view s, std::size_t i) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t min;
        if (b < 0x80) return 1;
        if ((b & 0xE0) == 0xC0) n = 2, min = 0x80;
        else if ((b & 0xF0) == 0xE0) n = 3, min = 0x800;
        else if ((b & 0xF8) == 0xF0) n = 4, min = 0x10000;
        else return 0;
        if (i + n > s.size()) return 0;
        std::uint32_t code = b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return 0;
            code = (code << 6) | (c & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
        return n;
    }

    void string(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        for (std::size_t i = 0; i < s.size();) {
            const char c = s[i];
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
                ++i;
            } else if (u < 0x20) {
                switch (c) {
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                default:
                    out_ += "\\u00";
                    out_ += kHex[u >> 4];
                    out_ += kHex[u & 15];
                }
                ++i;
            } else if (u < 0x80) {
                out_ += c;
                ++i;
            } else if (const std::size_t n = utf8Length(s, i)) {
                out_.append(s.data() + i, n);
                i += n;
            } else {
                out_ += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no UTF-8 sequence
                ++i;
            }
        }
        out_ += '"';
    }

    std::string& out_;
    bool comma_ = false;
};

}  // namespace trovanix::app
