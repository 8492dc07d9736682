/*
 * Measures UTF-8 text with stb_truetype and fits it into a box. The constructor reads the font
 * files into an ordered list that does not change afterwards, and width() and covers() both step
 * through a text with NextCodePoint and ask those fonts in that order. fit() builds on width(),
 * trying the text as given and then versions that wrapWords breaks at spaces. CleanLabelText
 * stands apart: it only strips markup and uses no font.
 */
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

// stb_truetype does not copy the font: `info` points into `bytes`, so the bytes must stay
// unchanged and in place as long as the font is used. Holding each Font by unique_ptr keeps it in
// place when the vector grows.
struct TextMetrics::Font {
    std::string bytes;
    stbtt_fontinfo info{};
};

// `i` must be below s.size(). Each call moves it by at least one byte, which is what ends the
// loops in width() and covers().
unsigned NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 0xE4 >> 4 is 14, so three bytes. A stray
    // continuation byte such as 0x80 matches no pattern and counts as one.
    const std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 1;
    // A sequence cut off by the end of the text yields its lead byte alone, so nothing is read
    // past the end.
    if (i + n > s.size()) {
        ++i;
        return b0;
    }
    // The mask drops the length bits: for E4 B8 AD it is 0x0F, leaving 4; the next two bytes add
    // six bits each, giving 0x138 and then 0x4E2D.
    unsigned c = n == 1 ? b0 : (b0 & (0x7Fu >> n));
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
    i += n;
    return c;
}

TextMetrics::TextMetrics(const std::vector<std::filesystem::path>& fonts) {
    for (const auto& file : fonts) {
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        auto font = std::make_unique<Font>();
        font->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const auto* data = reinterpret_cast<const unsigned char*>(font->bytes.data());
        const int offset = stbtt_GetFontOffsetForIndex(data, 0);
        if (offset < 0 || !stbtt_InitFont(&font->info, data, offset)) continue;
        // Both lists grow together, and only for a font that loaded, so files_[k] is the file of
        // fonts_[k].
        fonts_.push_back(std::move(font));
        files_.push_back(file);
    }
}

// Defined here because Font is complete only in this file, and unique_ptr needs the complete type
// to delete it.
TextMetrics::~TextMetrics() = default;

std::vector<std::filesystem::path> TextMetrics::InterfaceFontFiles() {
    return {TROVANIX_FONT_FILE, TROVANIX_CJK_FONT_FILE};
}

const TextMetrics& TextMetrics::Interface() {
    static const TextMetrics metrics(InterfaceFontFiles());
    return metrics;
}

float TextMetrics::width(std::string_view s, float size) const {
    // With no font the width is a guess of half the size per byte: 10 bytes at size 20 give 100.
    if (fonts_.empty()) return static_cast<float>(s.size()) * size * 0.5f;
    float widest = 0, line = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned c = NextCodePoint(s, i);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        if (c == '\r') continue;
        // The first font with the glyph; none has it: the first font's stand-in glyph.
        const Font* use = fonts_.front().get();
        // Chosen anew for each character, so one line can mix fonts; the scale below therefore
        // comes from the chosen font too.
        for (const auto& f : fonts_)
            if (stbtt_FindGlyphIndex(&f->info, static_cast<int>(c)) != 0) {
                use = f.get();
                break;
            }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&use->info, static_cast<int>(c), &advance, &bearing);
        // Font units become pixels so that ascent minus descent equals `size`: an advance of 1000
        // in a font 2000 units tall is 10 pixels at size 20.
        line += static_cast<float>(advance) * stbtt_ScaleForPixelHeight(&use->info, size);
    }
    // The last line has no '\n' to close it, so it is compared here.
    return std::max(widest, line);
}

bool TextMetrics::covers(std::string_view s) const {
    for (std::size_t i = 0; i < s.size();) {
        const unsigned c = NextCodePoint(s, i);
        // Control characters such as line breaks need no glyph. An empty text is therefore covered
        // even when no font is loaded.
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

namespace {

// Words of a text laid greedily into lines no wider than `room` at `size` (explicit line breaks kept).
std::string wrapWords(const TextMetrics& m, std::string_view text, float room, float size) {
    std::string out, line;
    auto flush = [&] {
        if (!out.empty()) out += '\n';
        out += line;
        line.clear();
    };
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view paragraph = text.substr(start, end - start);
        std::size_t at = 0;
        // Running up to and including the end lets an empty paragraph pass once. Two spaces in a
        // row give an empty word, which keeps both spaces in the line.
        while (at <= paragraph.size()) {
            std::size_t space = paragraph.find(' ', at);
            if (space == std::string_view::npos) space = paragraph.size();
            const std::string_view word = paragraph.substr(at, space - at);
            std::string tried = line.empty() ? std::string(word) : line + " " + std::string(word);
            // A word wider than `room` on its own still gets a line, uncut; fit() then shrinks the
            // size for it.
            if (!line.empty() && m.width(tried, size) > room) {
                flush();
                line = std::string(word);
            } else {
                line = std::move(tried);
            }
            at = space + 1;
        }
        flush();
        start = end + 1;
    }
    return out;
}

}  // namespace

TextFit TextMetrics::fit(std::string_view text, float boxWidth, float boxHeight, float minimumSize) const {
    const float room = boxWidth * 0.96f;
    const int given = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    // In a box 100 high, one line gets size 62 and two lines get 31 each.
    auto natural = [&](int lines) { return std::min(boxHeight / static_cast<float>(lines) * 0.62f, boxHeight * 0.9f); };
    // The text as it is, made smaller until its widest line fits.
    auto settle = [&](std::string lines) {
        TextFit f;
        f.lines = 1 + static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
        const float size = natural(f.lines);
        f.size = size;
        f.width = width(lines, f.size);
        if (f.width > room && f.width > 0) {
            // Width grows in proportion to size, so one step is enough: 400 wide at size 62 with
            // room for 192 gives 29.76. Taking the smaller of `size` and `minimumSize` as the
            // floor keeps the minimum from enlarging text beyond what the box's height gives.
            f.size = std::max(f.size * room / f.width, std::min(size, minimumSize));
            f.width = width(lines, f.size);
        }
        f.height = f.size * static_cast<float>(f.lines);
        f.text = std::move(lines);
        return f;
    };
    TextFit best = settle(std::string(text));
    // Broken into more lines where that lets the text be larger.
    if (best.width > 0 && text.find(' ') != std::string_view::npos) {
        // For a box 200 by 100 and a text 400 wide at size 62, one line settles at 29.76. Two
        // lines start at 31, where the whole text is 200 wide, over the 192 allowed, so it breaks
        // and can keep 31.
        for (int lines = given + 1; lines <= given + 6; ++lines) {
            TextFit f = settle(wrapWords(*this, text, room, natural(lines)));
            // The margin keeps the version with fewer lines when sizes are practically equal.
            // `f.lines` is still valid after the move, being a plain int.
            if (f.size > best.size + 0.01f) best = std::move(f);
            if (f.lines < lines) break;  // more lines were not needed: larger counts only shrink it
        }
    }
    return best;
}

// `in` must not view `out`, which is cleared before anything is read.
void CleanLabelText(std::string_view in, std::string& out, bool& strike) {
    out.clear();
    strike = false;
    for (std::size_t i = 0; i < in.size();) {
        if (in[i] == '[') {
            const std::size_t close = in.find(']', i);
            // The limit leaves room for a slash and eight hex digits between the brackets; a
            // longer bracketed text stays as written.
            if (close != std::string_view::npos && close - i <= 10) {
                std::string_view tag = in.substr(i + 1, close - i - 1);
                if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
                const bool hex = (tag.size() == 6 || tag.size() == 8) &&
                                 std::all_of(tag.begin(), tag.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
                // The flag holds for the whole label: a closing tag does not clear it.
                if (tag == "s") strike = true;
                if (hex || tag == "-" || tag == "s" || tag == "b" || tag == "i" || tag == "u" || tag == "c") {
                    i = close + 1;
                    continue;
                }
            }
        }
        // A bracket that opens no known tag is copied like any other character, so "[1]" comes out
        // whole.
        out.push_back(in[i++]);
    }
}

}  // namespace trovanix::app
