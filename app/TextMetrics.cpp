#include "TextMetrics.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

// The implementation kept private to this file: the window's libraries carry their own copies.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace trovanix::app {

struct TextMetrics::Font {
    std::string bytes;
    stbtt_fontinfo info{};
};

namespace {

// The next code point of a UTF-8 text (a broken byte counts as itself).
unsigned decode(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    const std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 1;
    if (i + n > s.size()) {
        ++i;
        return b0;
    }
    unsigned c = n == 1 ? b0 : (b0 & (0x7Fu >> n));
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    i += n;
    return c;
}

}  // namespace

TextMetrics::TextMetrics(const std::vector<std::filesystem::path>& fonts) {
    for (const auto& file : fonts) {
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        auto font = std::make_unique<Font>();
        font->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const auto* data = reinterpret_cast<const unsigned char*>(font->bytes.data());
        const int offset = stbtt_GetFontOffsetForIndex(data, 0);
        if (offset < 0 || !stbtt_InitFont(&font->info, data, offset)) continue;
        fonts_.push_back(std::move(font));
        files_.push_back(file);
    }
}

TextMetrics::~TextMetrics() = default;

std::vector<std::filesystem::path> TextMetrics::InterfaceFontFiles() {
    return {TROVANIX_FONT_FILE, TROVANIX_CJK_FONT_FILE};
}

const TextMetrics& TextMetrics::Interface() {
    static const TextMetrics metrics(InterfaceFontFiles());
    return metrics;
}

float TextMetrics::width(std::string_view s, float size) const {
    if (fonts_.empty()) return static_cast<float>(s.size()) * size * 0.5f;
    float widest = 0, line = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned c = decode(s, i);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        if (c == '\r') continue;
        // The first font with the glyph; none has it: the first font's stand-in glyph.
        const Font* use = fonts_.front().get();
        for (const auto& f : fonts_)
            if (stbtt_FindGlyphIndex(&f->info, static_cast<int>(c)) != 0) {
                use = f.get();
                break;
            }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&use->info, static_cast<int>(c), &advance, &bearing);
        line += static_cast<float>(advance) * stbtt_ScaleForPixelHeight(&use->info, size);
    }
    return std::max(widest, line);
}

bool TextMetrics::covers(std::string_view s) const {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned c = decode(s, i);
        if (c < 0x20) continue;
        bool found = false;
        for (const auto& f : fonts_)
            if (stbtt_FindGlyphIndex(&f->info, static_cast<int>(c)) != 0) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

TextFit TextMetrics::fit(std::string_view text, float boxWidth, float boxHeight, float minimumSize) const {
    TextFit f;
    f.lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    const float natural = std::min(boxHeight / static_cast<float>(f.lines) * 0.62f, boxHeight * 0.9f);
    f.size = natural;
    f.width = width(text, f.size);
    const float room = boxWidth * 0.96f;
    if (f.width > room && f.width > 0) {
        f.size = std::max(f.size * room / f.width, std::min(natural, minimumSize));
        f.width = width(text, f.size);
    }
    f.height = f.size * static_cast<float>(f.lines);
    return f;
}

void CleanLabelText(std::string_view in, std::string& out, bool& strike) {
    out.clear();
    strike = false;
    for (std::size_t i = 0; i < in.size();) {
        if (in[i] == '[') {
            const std::size_t close = in.find(']', i);
            if (close != std::string_view::npos && close - i <= 10) {
                std::string_view tag = in.substr(i + 1, close - i - 1);
                if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
                const bool hex = (tag.size() == 6 || tag.size() == 8) &&
                                 std::all_of(tag.begin(), tag.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
                if (tag == "s") strike = true;
                if (hex || tag == "-" || tag == "s" || tag == "b" || tag == "i" || tag == "u" || tag == "c") {
                    i = close + 1;
                    continue;
                }
            }
        }
        out.push_back(in[i++]);
    }
}

}  // namespace trovanix::app
