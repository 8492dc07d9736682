#pragma once
// Draws the interface from the widgets' state, over the 3D scene: every visible Sprite (its flat
// look from SpriteLooks, tinted and faded by the widget's colour, turned with its object, a bar's
// fill), Button without a sprite (a rounded button in its colour), Label (its text as the localisation table gives it, in a font covering the table's
// languages, fitted to the widget's rectangle), the value of sliders and bars, and outlines.
// Widgets are drawn in rising depth, and in the order they joined the interface within a depth.
// Shapes are built in Dear ImGui's draw lists and drawn by our own small OpenGL pass.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "GlProgram.h"
#include "TextMetrics.h"

struct ImFont;
struct ImDrawList;
struct ImDrawData;
struct ImGuiContext;

namespace trovanix {
class Engine;
class Widget;
}  // namespace trovanix

namespace trovanix::desktop {

class SceneRenderer;

class WidgetPainter {
public:
    // Reads the interface font (DejaVu Sans; a CJK font when a text needs it) and builds the glyph
    // atlas of the current language. Throws std::runtime_error when the OpenGL side cannot be built.
    explicit WidgetPainter(Engine& engine);
    ~WidgetPainter();
    WidgetPainter(const WidgetPainter&) = delete;
    WidgetPainter& operator=(const WidgetPainter&) = delete;

    // Draws the interface into the current framebuffer of this size; `focused` gets the keyboard
    // focus ring; `scene` gives the pictures cameras drew for RawImage widgets.
    void draw(Engine& engine, int width, int height, const Widget* focused, const SceneRenderer* scene = nullptr);
    // Whether the font file was found (otherwise a built-in ASCII font stands in).
    bool hasFont() const { return fontLoaded_; }
    // Characters of a UTF-8 text that no interface font file has a glyph for, as a UTF-8 text.
    std::string missingGlyphs(std::string_view utf8) const;
    // Whether a CJK font is installed (it is read when the first text needs it).
    bool hasCjkFont() const { return cjkLoaded_; }
    // Whether every character of a UTF-8 text is in the glyph atlas now.
    bool inAtlas(std::string_view utf8) const;
    // The atlas: the characters it holds and its size in pixels. It holds the current language's
    // texts (rebuilt at the first frame after the language or the table changes) and any other
    // character a label showed (added at the next frame).
    std::size_t atlasGlyphs() const { return atlasGlyphs_; }
    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    // Widgets drawn last frame.
    std::size_t drawnWidgets() const { return drawn_; }

private:
    struct Item {
        const Widget* widget;
        int depth;
        std::size_t order;
    };
    void paintSprite(ImDrawList& dl, const Widget& w, float height);
    void paintLabel(ImDrawList& dl, const Widget& w, float height);
    void paintBar(ImDrawList& dl, const Widget& w, float height);
    void paintButton(ImDrawList& dl, const Widget& w, float height);
    void render(const ImDrawData& data, int width, int height);
    void rebuildAtlas(Engine& engine);
    // Characters of a label's text the atlas lacks go into wanted_ for the next rebuild.
    void noteGlyphs(std::string_view text);
    struct FontFile;
    struct FontFiles;

    ImGuiContext* context_ = nullptr;
    ImFont* large_ = nullptr;
    ImFont* small_ = nullptr;
    bool fontLoaded_ = false;
    bool cjkLoaded_ = false;
    std::unique_ptr<FontFiles> files_;  // the font files' bytes, which the atlas borrows
    // The glyph ranges the fonts were made from (the atlas keeps pointing at them).
    std::vector<unsigned short> latinRanges_, cjkRanges_;
    std::vector<unsigned short> wanted_;       // characters labels showed that the atlas lacks
    std::vector<unsigned short> extras_;       // such characters added so far (kept across rebuilds)
    std::vector<unsigned short> unavailable_;  // sorted: characters no font file has
    std::uint64_t atlasRevision_ = 0;          // the localisation's revision the atlas was built for
    std::size_t atlasGlyphs_ = 0;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    GlProgram program_;  // text and pictures
    GlProgram flat_;     // shapes
    GLint projection_ = -1, texture_ = -1, rgba_ = -1, flatProjection_ = -1;
    GLuint fontTexture_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
    std::vector<Item> items_;
    std::string text_;  // scratch for a label's text
    // Each label's text as last laid out in its box.
    struct FittedLabel {
        std::string source;
        float width = -1, height = -1, minimum = -1;
        app::TextFit fit;
    };
    std::unordered_map<const Widget*, FittedLabel> fits_;
    std::size_t drawn_ = 0;
};

}  // namespace trovanix::desktop
