#pragma once
// How wide a label's text is drawn: the font files the window draws the interface with, measured
// the way the window lays a label out. The window (app/desktop/WidgetPainter) and the layout
// checker (`trovanix ui check`) both size text here, so what the checker reports is what the
// window shows. Another language's font goes into InterfaceFontFiles() and both follow.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trovanix::app {

// The code point of a UTF-8 text at byte `i`, moving `i` past it (a broken byte counts as itself).
unsigned NextCodePoint(std::string_view text, std::size_t& i);

// A label's text as drawn in a box: the size in pixels, the ink's width and height.
struct TextFit {
    float size = 0;
    float width = 0;
    float height = 0;
    int lines = 1;
    std::string text;  // the lines as drawn ('\n' between them)
};

class TextMetrics {
public:
    // The fonts in order of preference: a character is measured in the first that has it. Files
    // that are missing or unreadable are skipped (loaded() tells whether any was read).
    explicit TextMetrics(const std::vector<std::filesystem::path>& fonts);
    ~TextMetrics();
    TextMetrics(const TextMetrics&) = delete;
    TextMetrics& operator=(const TextMetrics&) = delete;

    // The fonts the window draws the interface with (DejaVu Sans, then a CJK font when installed).
    static std::vector<std::filesystem::path> InterfaceFontFiles();
    // Those fonts, read once per process.
    static const TextMetrics& Interface();

    bool loaded() const { return !fonts_.empty(); }
    const std::vector<std::filesystem::path>& files() const { return files_; }

    // The width of the widest line of a UTF-8 text at a pixel size (a line's height is the size).
    float width(std::string_view utf8, float pixelSize) const;
    // Whether some font has a glyph for every character of the text.
    bool covers(std::string_view utf8) const;

    // A label's text fitted to its box (pixels): the size the box's height gives (0.62 of a line's
    // share, at most 0.9 of the box), made smaller so the widest line keeps within 0.96 of the
    // box's width, but never below `minimumSize` (a text that would need less is drawn at it and
    // runs over its box: what the checker reports). A text too long for one line is broken at its
    // spaces into as many lines as give it the largest size (a box's lines share its height).
    TextFit fit(std::string_view text, float boxWidth, float boxHeight, float minimumSize) const;

private:
    struct Font;
    std::vector<std::unique_ptr<Font>> fonts_;
    std::vector<std::filesystem::path> files_;
};

// The smallest text size worth reading on a screen of this height in pixels.
inline float MinimumTextSize(float screenHeight) { return screenHeight * 0.016f; }

// A label's text without the interface's markup: "[s]" strikes the text through, colour codes
// ("[FF0000]", "[-]") and styles ("[b]", "[i]", "[u]", "[c]") are dropped.
void CleanLabelText(std::string_view in, std::string& out, bool& strike);

}  // namespace trovanix::app
