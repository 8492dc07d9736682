#pragma once
// Draws the interface from the widgets' state, over the 3D scene: every visible Sprite (its flat
// look from SpriteLooks, tinted and faded by the widget's colour, turned with its object, a bar's
// fill), Button without a sprite (a rounded button in its colour), Label (its text as the localisation table gives it, in a font covering the table's
// languages, fitted to the widget's rectangle), the value of sliders and bars, and outlines.
// Widgets are drawn in rising depth, and in the order they joined the interface within a depth.
// Shapes are built in Dear ImGui's draw lists and drawn by our own small OpenGL pass.

#include <epoxy/gl.h>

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
    // Loads the interface font (DejaVu Sans, with a CJK font merged in when one is installed for
    // the languages' own names). Throws std::runtime_error when the OpenGL side cannot be built.
    explicit WidgetPainter(Engine& engine);
    ~WidgetPainter();
    WidgetPainter(const WidgetPainter&) = delete;
    WidgetPainter& operator=(const WidgetPainter&) = delete;

    // Draws the interface into the current framebuffer of this size; `focused` gets the keyboard
    // focus ring; `scene` gives the pictures cameras drew for RawImage widgets.
    void draw(Engine& engine, int width, int height, const Widget* focused, const SceneRenderer* scene = nullptr);
    // Whether the font file was found (otherwise a built-in ASCII font stands in).
    bool hasFont() const { return fontLoaded_; }
    // Characters of a UTF-8 text that the interface font has no glyph for, as a UTF-8 text.
    std::string missingGlyphs(std::string_view utf8) const;
    // Whether a CJK font was found and merged in.
    bool hasCjkFont() const { return cjkLoaded_; }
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

    ImGuiContext* context_ = nullptr;
    ImFont* large_ = nullptr;
    ImFont* small_ = nullptr;
    bool fontLoaded_ = false;
    bool cjkLoaded_ = false;
    // The glyph ranges the fonts were made from (the atlas keeps pointing at them).
    std::vector<unsigned short> latinRanges_, cjkRanges_;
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
