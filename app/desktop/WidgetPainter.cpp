/*
 * Paints the interface's widgets with ImGui's draw lists and sends the result to OpenGL. For a
 * frame, draw() rebuilds the glyph atlas if needed, gathers the visible widgets, sorts them by
 * depth and hands each to a paint method; those append triangles to one list, which render() then
 * plays back. Two shader programs share one vertex layout: flat shapes carry the marker texture
 * kFlat, text and camera pictures a real texture, and render() picks the program from that. Labels
 * meet characters the atlas lacks while painting and note them, so the rebuild happens at the
 * start of the next frame. Construction, drawing and destruction need a current OpenGL context.
 */
#include "WidgetPainter.h"

#include <imgui.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ItemPictures.h"
#include "SceneRenderer.h"
#include "SpriteLooks.h"
#include "TextMetrics.h"
#include "platform/ui/Localization.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/Widget.h"

namespace trovanix::desktop {

namespace {

constexpr float kPi = 3.14159265358979f;

// Shared by both programs, so one vertex array serves both. Positions arrive in window pixels with
// y downwards, and uProjection turns them into clip space. The attribute locations 0, 1 and 2 must
// match the pointers set up in the constructor.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Shapes: the vertex colour alone. Sampling a texture costs a software renderer more than anything
// else it does for a pixel of the interface, so the shapes (most of its pixels) are drawn without:
// level 1's interface fell from 3.6 to 2.4 ms of a frame at 1280x720 on one llvmpipe thread.
const char* kFlatFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Text (the font atlas holds coverage only, one channel) and the pictures cameras drew.
const char* kFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uRgba;  // a camera's picture, not the font atlas
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUV);
    fragColor = uRgba != 0 ? vColor * vec4(t.rgb, 1.0) : vec4(vColor.rgb, vColor.a * t.r);
}
)";

// The texture id of shapes drawn by the flat program (no OpenGL texture has this name).
const ImTextureID kFlat = reinterpret_cast<ImTextureID>(~std::uintptr_t{0});

// Splits 0xAARRGGBB into channels, multiplies each by its tint and packs them in ImGui's own byte
// order. With fill 0xB0222A33 and a tint alpha of 0.5, the alpha goes from 176 to 88. ImGui's
// conversion also limits every channel to 0..1, so a tint above 1 cannot spill into a neighbouring
// channel.
ImU32 argbToIm(std::uint32_t argb, float tintR = 1, float tintG = 1, float tintB = 1, float tintA = 1) {
    const float a = ((argb >> 24) & 255) / 255.0f * tintA;
    const float r = ((argb >> 16) & 255) / 255.0f * tintR;
    const float g = ((argb >> 8) & 255) / 255.0f * tintG;
    const float b = (argb & 255) / 255.0f * tintB;
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, std::clamp(a, 0.0f, 1.0f)));
}

// Scales the alpha the colour already has and does not replace it: 110 with a factor of 0.5 gives
// 55. The clamp keeps the result within eight bits, as a larger value would be shifted out of the
// alpha field.
ImU32 withAlpha(ImU32 c, float alpha) {
    const auto a = static_cast<unsigned>(std::clamp(((c >> IM_COL32_A_SHIFT) & 255) * alpha, 0.0f, 255.0f));
    return (c & ~IM_COL32_A_MASK) | (a << IM_COL32_A_SHIFT);
}

// Filled shapes cut into triangles that a software renderer draws quickly. ImGui fans a convex
// shape out from its first point, so every triangle is a sliver across the whole shape; llvmpipe
// shades each 4x4 block once for every triangle that touches it, and the blocks near that first
// point are shaded once per triangle. Here the inside is a few large triangles between "hub"
// points (an octagon in a circle, the ends of a rounded rectangle's straight edges), the small caps
// between them and the rim are fanned from a hub, and the soft edge is a ring of short quads one
// pixel wide, as ImGui's own. On level 1 (1280x720, one llvmpipe thread) the interface's pass fell
// by another 0.7 ms (3.2 to 2.5 ms with the screen's clear), for the same pixels.
void fillConvex(ImDrawList& dl, const ImVec2* p, int n, const int* hubs, int hubCount, ImU32 col) {
    // Takes a convex outline in either direction. The hubs must be rising indices into p, and
    // fewer than three of them, or of the points, enclose nothing.
    if (n < 3 || hubCount < 3) return;
    // Twice the signed area. With y downwards it is positive for points that run clockwise on
    // screen, and its sign tells which side of an edge is outside, so the soft edge grows outwards
    // for both directions.
    float area = 0;
    for (int i = 0; i < n; ++i) {
        const ImVec2 a = p[i], b = p[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    const float outward = area > 0 ? 1.0f : -1.0f;
    // The rim fades to the same colour with zero alpha. Fading to a different colour would tint
    // the soft edge.
    const ImU32 clear = col & ~IM_COL32_A_MASK;
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    // Any cutting of an n-sided polygon gives n - 2 triangles, and the rim adds two per side. A
    // circle of 16 points with 8 hubs has 6 triangles between hubs and 8 in the caps, 14 in all,
    // plus 32 for the rim. PrimReserve needs the exact count, since the writes below fill
    // precisely what it set aside.
    const int interior = n - 2, indices = interior * 3 + n * 6;
    dl.PrimReserve(indices, n * 2);
    // Read after PrimReserve, which may start a new vertex offset and set the current index back
    // to 0 when 16-bit indices would run out, and before PrimWriteVtx moves it on.
    const auto base = static_cast<ImDrawIdx>(dl._VtxCurrentIdx);
    for (int i = 0; i < n; ++i) {
        // The normal at a point: the mean of its two edges' normals, lengthened at corners as
        // ImGui does so the soft edge keeps its width.
        auto edgeNormal = [&](ImVec2 a, ImVec2 b) {
            float dx = b.x - a.x, dy = b.y - a.y;
            const float len = std::sqrt(dx * dx + dy * dy);
            // Two equal points give a zero normal here in place of a division by zero.
            if (len > 0) dx /= len, dy /= len;
            return ImVec2(dy * outward, -dx * outward);
        };
        const ImVec2 n0 = edgeNormal(p[(i + n - 1) % n], p[i]), n1 = edgeNormal(p[i], p[(i + 1) % n]);
        float mx = (n0.x + n1.x) * 0.5f, my = (n0.y + n1.y) * 0.5f;
        const float d2 = mx * mx + my * my;
        if (d2 > 1e-6f) {
            // Dividing by the squared length makes the offset reach both edges at full distance.
            // At a right angle the mean of (1, 0) and (0, 1) is (0.5, 0.5) with d2 = 0.5, so it
            // becomes (1, 1). The cap of 100 stops a very sharp corner from shooting far out.
            const float scale = std::min(1.0f / d2, 100.0f);
            mx *= scale, my *= scale;
        }
        // Half the pixel goes inwards and half outwards, so the soft edge straddles the true
        // outline and the shape does not look larger.
        mx *= 0.5f, my *= 0.5f;
        // Every point writes two vertices, the solid inner one and then the clear outer one. The
        // index arithmetic below relies on this: inner vertices sit at even offsets from base, and
        // each outer one directly follows its inner one.
        dl.PrimWriteVtx(ImVec2(p[i].x - mx, p[i].y - my), uv, col);
        dl.PrimWriteVtx(ImVec2(p[i].x + mx, p[i].y + my), uv, clear);
    }
    // The remainder lets callers pass index n or beyond for points past the end, which wrap round
    // to the start.
    auto inner = [&](int i) { return static_cast<ImDrawIdx>(base + 2 * (i % n)); };
    auto tri = [&](int a, int b, int c) {
        dl.PrimWriteIdx(inner(a));
        dl.PrimWriteIdx(inner(b));
        dl.PrimWriteIdx(inner(c));
    };
    // Fans the polygon formed by the hubs alone, which covers the large middle part.
    for (int k = 1; k + 1 < hubCount; ++k) tri(hubs[0], hubs[k], hubs[k + 1]);
    for (int k = 0; k < hubCount; ++k) {
        // The last gap runs from the final hub round to the first, written as hubs[0] + n so that
        // b stays greater than a; inner() wraps it back.
        const int a = hubs[k], b = k + 1 < hubCount ? hubs[k + 1] : hubs[0] + n;
        // Fans the outline points lying between two hubs. With hubs 0 and 3 this gives (0, 1, 2)
        // and (0, 2, 3). Neighbouring hubs have nothing between them, so the loop does not run and
        // the straight edge belongs to the hub polygon.
        for (int j = a + 1; j < b; ++j) tri(a, j, j + 1);
    }
    for (int i = 0; i < n; ++i) {
        const auto i0 = inner(i), i1 = inner(i + 1);
        const auto o0 = static_cast<ImDrawIdx>(i0 + 1), o1 = static_cast<ImDrawIdx>(i1 + 1);
        // Two triangles make each rim quad: inner, next inner, next outer, then inner, next outer,
        // outer.
        for (ImDrawIdx v : {i0, i1, o1, i0, o1, o0}) dl.PrimWriteIdx(v);
    }
}

// Points on a quarter or whole circle: as many as keep the rim within a third of a pixel.
int circlePoints(float r) {
    // At such a size extra points cannot be seen. Eight is still a multiple of four, as
    // fillRoundRect needs for its quarters.
    if (r <= 1) return 8;
    // A chord spanning an angle of 2a leaves the circle by r(1 - cos a), and solving that for 0.3
    // pixels gives the count. For r = 20, acos(0.985) is about 0.173, so n is 19.
    const int n = static_cast<int>(std::ceil(kPi / std::acos(1 - std::min(0.3f, r) / r)));
    // Rounds up to a multiple of 8, so 19 becomes 24 and the eight hubs of a circle fall on whole
    // indices. The upper limit of 96 is also the size of the point arrays in the two callers'
    // reckoning, so raise them together.
    return std::clamp((n + 7) / 8 * 8, 16, 96);
}

void fillCircle(ImDrawList& dl, ImVec2 c, float r, ImU32 col) {
    // At half a pixel the inward half of the soft edge would already reach the centre. A fully
    // clear colour would add triangles that show nothing.
    if (r <= 0.5f || (col & IM_COL32_A_MASK) == 0) return;
    const int n = circlePoints(r);
    ImVec2 p[96];
    for (int i = 0; i < n; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        p[i] = ImVec2(c.x + r * std::cos(a), c.y + r * std::sin(a));
    }
    int hubs[8];
    // Spreads the hubs evenly: with n = 24 they are 0, 3, 6 and so on up to 21. This division is
    // exact because n is a multiple of 8.
    for (int k = 0; k < 8; ++k) hubs[k] = k * n / 8;
    fillConvex(dl, p, n, hubs, 8, col);
}

void fillRoundRect(ImDrawList& dl, ImVec2 lo, ImVec2 hi, float r, ImU32 col) {
    if ((col & IM_COL32_A_MASK) == 0 || hi.x <= lo.x || hi.y <= lo.y) return;
    // A radius above half the smaller side would make the arcs overlap, so it is cut to that. At
    // that limit the short ends become half circles, which is the Pill shape.
    r = std::min({r, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f});
    // Corners this small cannot be seen, so a plain rectangle of two triangles without a soft edge
    // does.
    if (r < 0.5f) {
        dl.AddRectFilled(lo, hi, col);
        return;
    }
    const int quarter = std::max(2, circlePoints(r) / 4);
    // Room for the largest case: 96 points make a quarter of 24 steps, hence 25 points per corner
    // and 100 in all. Each corner adds at most two hubs, so eight suffice.
    ImVec2 p[4 * 25 + 4];
    int hubs[8], n = 0, hubCount = 0;
    const ImVec2 centres[4] = {{lo.x + r, lo.y + r}, {hi.x - r, lo.y + r}, {hi.x - r, hi.y - r}, {lo.x + r, hi.y - r}};
    for (int corner = 0; corner < 4; ++corner) {
        // Clockwise on screen from the left end of the top-left arc.
        const float start = kPi * (1.0f + 0.5f * static_cast<float>(corner));
        for (int i = 0; i <= quarter; ++i) {
            const float a = start + 0.5f * kPi * static_cast<float>(i) / static_cast<float>(quarter);
            const ImVec2 q(centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a));
            // On a pill, the end of one arc is the start of the next, as there is no straight edge
            // between them. Such a repeated point is dropped, since a zero-length edge has no
            // normal.
            const bool same = n > 0 && std::fabs(q.x - p[n - 1].x) < 0.01f && std::fabs(q.y - p[n - 1].y) < 0.01f;
            if (!same) p[n++] = q;
            // Both ends of each arc become hubs. n - 1 is the last point kept, so when the arc's
            // start was dropped as a repeat it names the hub already stored, and the comparison
            // keeps it from being entered twice.
            if ((i == 0 || i == quarter) && (hubCount == 0 || hubs[hubCount - 1] != n - 1)) hubs[hubCount++] = n - 1;
        }
    }
    // The same repeat can occur between the last arc's end and the very first point. The last
    // point then goes, together with a hub that referred to it. A wide pill ends with six hubs
    // this way.
    if (std::fabs(p[n - 1].x - p[0].x) < 0.01f && std::fabs(p[n - 1].y - p[0].y) < 0.01f) {
        --n;
        if (hubs[hubCount - 1] == n) --hubCount;
    }
    fillConvex(dl, p, n, hubs, hubCount, col);
}

// A widget's rectangle in window pixels with y downwards, and its turn on screen (radians,
// counter-clockwise as seen).
struct Box {
    ImVec2 min, max;
    float angle = 0;
    ImVec2 centre() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    float w() const { return max.x - min.x; }
    float h() const { return max.y - min.y; }
};

// The interface counts y upwards and ImGui downwards, so the edges swap: in a window 720 high,
// yMin 100 and yMax 150 become a top of 570 and a bottom of 620.
Box boxOf(const Widget& w, float height) {
    const UIRect r = w.screenRect();
    Box b{{r.xMin, height - r.yMax}, {r.xMax, height - r.yMin}, 0};
    const Quaternion q = w.transform().rotation();
    // Without a turn x, y and z of the quaternion are all zero, so the common case skips the
    // matrix and angle work and leaves the angle at exactly 0. The paint methods compare with 0 to
    // choose the unturned path.
    if (q.z != 0 || q.x != 0 || q.y != 0) {
        const UIRoot* root = w.root();
        // The root's own rotation is taken out first, so only the turn of the widget within its
        // interface remains.
        const Quaternion local = root ? root->transform().rotation().inverse() * q : q;
        b.angle = local.eulerAngles().z * kPi / 180.0f;
    }
    return b;
}

// Points of a symbol in a square frame centred on the widget: (-1..1, -1..1), y up, turned
// with the widget.
struct Frame {
    ImVec2 c;
    float s;  // half the smaller side
    float cs, sn;
    // Turns the point first and scales it afterwards, then subtracts y because the screen's y runs
    // down. With centre (100, 100), s = 40 and no turn, (0, 0.55) lands at (100, 78), above the
    // centre.
    ImVec2 operator()(float x, float y) const {
        const float rx = x * cs - y * sn, ry = x * sn + y * cs;
        return {c.x + rx * s, c.y - ry * s};
    }
};

// Draws one symbol from filled shapes and strokes in the frame's own coordinates, so size and turn
// come from f alone. Adding a SpriteSymbol value means adding a case here, as the switch has no
// default and an unhandled value draws nothing.
void drawSymbol(ImDrawList& dl, SpriteSymbol sym, const Frame& f, ImU32 col) {
    // Strokes grow with the symbol but do not get thinner than 1.5 pixels, or they would fade away
    // on small icons. A half side of 40 gives 5.6 pixels; below about 10.7 the minimum applies.
    const float t = std::max(1.5f, f.s * 0.14f);  // stroke
    auto tri = [&](ImVec2 a, ImVec2 b, ImVec2 c) { dl.AddTriangleFilled(a, b, c, col); };
    auto line = [&](ImVec2 a, ImVec2 b, float th) { dl.AddLine(a, b, col, th); };
    switch (sym) {
        case SpriteSymbol::None: break;
        case SpriteSymbol::ArrowUp: tri(f(0, 0.55f), f(-0.5f, -0.25f), f(0.5f, -0.25f)); break;
        case SpriteSymbol::ArrowDown: tri(f(0, -0.55f), f(0.5f, 0.25f), f(-0.5f, 0.25f)); break;
        case SpriteSymbol::ArrowLeft: tri(f(-0.55f, 0), f(0.25f, 0.5f), f(0.25f, -0.5f)); break;
        case SpriteSymbol::ArrowRight: tri(f(0.55f, 0), f(-0.25f, -0.5f), f(-0.25f, 0.5f)); break;
        case SpriteSymbol::Pause:
            dl.AddQuadFilled(f(-0.4f, 0.45f), f(-0.12f, 0.45f), f(-0.12f, -0.45f), f(-0.4f, -0.45f), col);
            dl.AddQuadFilled(f(0.12f, 0.45f), f(0.4f, 0.45f), f(0.4f, -0.45f), f(0.12f, -0.45f), col);
            break;
        // Rim, hub and three spokes at even 120 degree steps, the first pointing up. The rim's
        // radius of 0.86 plus half its thickness ends at 0.94, so it stays inside the widget.
        case SpriteSymbol::Wheel: {
            dl.AddCircle(f(0, 0), f.s * 0.86f, col, 40, f.s * 0.16f);
            fillCircle(dl, f(0, 0), f.s * 0.2f, col);
            for (float a : {90.0f, 210.0f, 330.0f}) {
                const float r = a * kPi / 180;
                line(f(0, 0), f(0.8f * std::cos(r), 0.8f * std::sin(r)), f.s * 0.13f);
            }
            break;
        }
        case SpriteSymbol::Check: {
            const ImVec2 pts[3] = {f(-0.5f, 0.0f), f(-0.12f, -0.4f), f(0.55f, 0.45f)};
            dl.AddPolyline(pts, 3, col, 0, t * 1.3f);
            break;
        }
        case SpriteSymbol::Cross:
            line(f(-0.4f, -0.4f), f(0.4f, 0.4f), t * 1.3f);
            line(f(-0.4f, 0.4f), f(0.4f, -0.4f), t * 1.3f);
            break;
        case SpriteSymbol::Camera:
            dl.AddQuadFilled(f(-0.6f, 0.35f), f(0.6f, 0.35f), f(0.6f, -0.4f), f(-0.6f, -0.4f), col);
            dl.AddQuadFilled(f(-0.2f, 0.5f), f(0.2f, 0.5f), f(0.2f, 0.35f), f(-0.2f, 0.35f), col);
            // The lens has a fixed dark colour because it lies on a body filled with col, where
            // the same colour would not be seen.
            fillCircle(dl, f(0, -0.02f), f.s * 0.25f, IM_COL32(30, 36, 44, 230));
            break;
        case SpriteSymbol::Clock:
            dl.AddCircle(f(0, 0), f.s * 0.5f, col, 24, t);
            line(f(0, 0), f(0, 0.35f), t);
            line(f(0, 0), f(0.25f, 0), t);
            break;
        // The three strokes form a capital F.
        case SpriteSymbol::Letter: {
            line(f(-0.2f, -0.5f), f(-0.2f, 0.5f), t * 1.2f);
            line(f(-0.2f, 0.45f), f(0.35f, 0.45f), t * 1.2f);
            line(f(-0.2f, 0.05f), f(0.25f, 0.05f), t * 1.2f);
            break;
        }
        case SpriteSymbol::Box:
            dl.AddQuad(f(-0.45f, 0.4f), f(0.45f, 0.4f), f(0.45f, -0.4f), f(-0.45f, -0.4f), col, t);
            line(f(-0.45f, 0.05f), f(0.45f, 0.05f), t);
            break;
        // Ten points alternate between the tips (0.6) and the notches (0.26), starting at the top.
        // A star is not convex, so it cannot go through fillConvex; instead each tip gives two
        // triangles with the centre, one to the notch on either side. (i + 9) % 10 is the notch
        // before, without a negative index for i = 0.
        case SpriteSymbol::Star: {
            ImVec2 p[10];
            for (int i = 0; i < 10; ++i) {
                const float a = kPi / 2 + i * kPi / 5;
                const float r = i % 2 == 0 ? 0.6f : 0.26f;
                p[i] = f(r * std::cos(a), r * std::sin(a));
            }
            for (int i = 0; i < 10; i += 2) tri(f(0, 0), p[i], p[(i + 9) % 10]), tri(f(0, 0), p[i], p[(i + 1) % 10]);
            break;
        }
        case SpriteSymbol::Pedal:
            for (float y : {-0.5f, -0.2f, 0.1f, 0.4f}) line(f(-0.45f, y), f(0.45f, y), t * 0.8f);
            break;
        case SpriteSymbol::Lever:
            line(f(0, -0.8f), f(0, 0.8f), t * 0.7f);
            fillCircle(dl, f(0, 0), f.s * 0.35f, col);
            break;
        // Two strokes leaving the same lower corner, so they show an angle. Both tilt sprites use
        // this one symbol.
        case SpriteSymbol::Tilt: {
            line(f(-0.2f, -0.5f), f(0.1f, 0.5f), t * 1.2f);
            line(f(-0.2f, -0.5f), f(0.5f, -0.5f), t * 1.2f);
            break;
        }
        case SpriteSymbol::Gamepad:
            dl.AddQuadFilled(f(-0.6f, 0.3f), f(0.6f, 0.3f), f(0.6f, -0.25f), f(-0.6f, -0.25f), col);
            fillCircle(dl, f(-0.45f, -0.3f), f.s * 0.25f, col);
            fillCircle(dl, f(0.45f, -0.3f), f.s * 0.25f, col);
            break;
        case SpriteSymbol::Question:
            dl.AddCircle(f(0, 0.15f), f.s * 0.3f, col, 20, t);
            line(f(0, -0.15f), f(0, -0.3f), t);
            fillCircle(dl, f(0, -0.5f), t * 0.7f, col);
            break;
        case SpriteSymbol::Triangle:
            dl.AddTriangle(f(0, 0.5f), f(-0.5f, -0.4f), f(0.5f, -0.4f), col, t);
            line(f(0, 0.2f), f(0, -0.1f), t);
            break;
        case SpriteSymbol::Dot: fillCircle(dl, f(0, 0), f.s * 0.3f, col); break;
        case SpriteSymbol::Slider:
            line(f(-0.8f, 0), f(0.8f, 0), t);
            fillCircle(dl, f(0, 0), f.s * 0.3f, col);
            break;
        case SpriteSymbol::Person:
            fillCircle(dl, f(0, 0.3f), f.s * 0.22f, col);
            dl.AddQuadFilled(f(-0.4f, -0.05f), f(0.4f, -0.05f), f(0.45f, -0.6f), f(-0.45f, -0.6f), col);
            break;
        case SpriteSymbol::Forklift:
            dl.AddQuadFilled(f(-0.55f, 0.2f), f(0.15f, 0.2f), f(0.15f, -0.35f), f(-0.55f, -0.35f), col);
            line(f(0.3f, -0.45f), f(0.3f, 0.55f), t);
            line(f(0.3f, -0.45f), f(0.7f, -0.45f), t);
            fillCircle(dl, f(-0.4f, -0.45f), f.s * 0.14f, col);
            fillCircle(dl, f(0.05f, -0.45f), f.s * 0.14f, col);
            break;
        case SpriteSymbol::Coin:
            dl.AddCircle(f(0, 0), f.s * 0.45f, col, 24, t);
            line(f(0, -0.25f), f(0, 0.25f), t);
            break;
        // Eight rays at 45 degree steps that start away from the centre, leaving the middle free.
        case SpriteSymbol::Glow:
            for (int i = 0; i < 8; ++i) {
                const float a = i * kPi / 4;
                line(f(0.35f * std::cos(a), 0.35f * std::sin(a)), f(0.8f * std::cos(a), 0.8f * std::sin(a)), t * 0.6f);
            }
            break;
        case SpriteSymbol::Tag:
            dl.AddQuadFilled(f(-0.5f, 0.3f), f(0.3f, 0.3f), f(0.3f, -0.3f), f(-0.5f, -0.3f), col);
            tri(f(0.3f, 0.3f), f(0.6f, 0.0f), f(0.3f, -0.3f));
            break;
        // The ring reaches down to -0.05 while the body's top is at 0.05, so its lowest part
        // merges with the body and the rest reads as the shackle.
        case SpriteSymbol::Lock:
            dl.AddQuadFilled(f(-0.4f, 0.05f), f(0.4f, 0.05f), f(0.4f, -0.5f), f(-0.4f, -0.5f), col);
            dl.AddCircle(f(0, 0.2f), f.s * 0.25f, col, 16, t);
            break;
    }
}

}  // namespace

// A font file read whole on first use, and which characters it has.
struct WidgetPainter::FontFile {
    std::filesystem::path path;
    // stb_truetype keeps a pointer to this data in info, and the ImGui atlas borrows it too. It
    // must therefore not be changed or released once the font is loaded.
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    // tried remembers a failure as well as a success, so a missing or broken file is opened once
    // and not again for each character asked about.
    bool tried = false, ok = false;
    bool read() {
        if (tried) return ok;
        tried = true;
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Index 0 picks the first font of a collection file and also fits a plain font file. An
        // empty file is sorted out beforehand, because the parser reads the header without knowing
        // the length.
        const int offset = bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(bytes.data(), 0);
        ok = offset >= 0 && stbtt_InitFont(&info, bytes.data(), offset) != 0;
        return ok;
    }
    // Glyph 0 is a font's own "missing character" picture, so it counts as not having one. Before
    // a successful read() the answer is false for everything, which is why callers read the CJK
    // file first.
    bool has(unsigned c) const { return ok && stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0; }
};

struct WidgetPainter::FontFiles {
    FontFile latin, cjk;
};

// Sets up an ImGui context of its own, the fonts and the OpenGL objects. The order inside matters:
// the font files and the texture must exist before rebuildAtlas uses them.
WidgetPainter::WidgetPainter(Engine& engine)
    : program_(kVertex, kFragment, "interface"), flat_(kVertex, kFlatFragment, "interface shapes") {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // With null names ImGui writes neither its settings file nor a log file into the working
    // directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Promises that render() honours each command's VtxOffset. ImGui can then put more vertices in
    // one list than 16-bit indices reach, and in return the draw call must pass that offset.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.BackendRendererName = "trovanix-desktop";
    // Thick lines from geometry with soft edges, not from the atlas's baked lines: shapes are drawn
    // without the atlas.
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;

    // The glyphs: the font files are read once here (the CJK font only when a text needs it); the
    // atlas holds the characters of the current language's texts and is rebuilt when it changes.
    const auto fontFiles = app::TextMetrics::InterfaceFontFiles();
    files_ = std::make_unique<FontFiles>();
    // A first font path is required, since at(0) throws on an empty list; the second one, for CJK,
    // is optional.
    files_->latin.path = fontFiles.at(0);
    if (fontFiles.size() > 1) files_->cjk.path = fontFiles[1];
    fontLoaded_ = files_->latin.read();
    std::error_code ec;
    // Despite its name this flag says only that the file exists. It is read when a character turns
    // up that the Latin font lacks. The error_code form of exists() returns false on trouble and
    // does not throw.
    cjkLoaded_ = fontLoaded_ && !files_->cjk.path.empty() && std::filesystem::exists(files_->cjk.path, ec);
    if (!fontLoaded_)
        engine.log().warning("trovanix-desktop: the font " + files_->latin.path.string() +
                             " is missing (package fonts-dejavu-core); texts are drawn in a plain ASCII font");
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // OpenGL's default minifying filter expects mipmaps, and without them the texture would count
    // as incomplete. Linear filtering also smooths glyphs drawn at a size other than the baked
    // one.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    rebuildAtlas(engine);

    projection_ = program_.uniform("uProjection");
    texture_ = program_.uniform("uTexture");
    rgba_ = program_.uniform("uRgba");
    flatProjection_ = flat_.uniform("uProjection");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The element buffer's binding is stored in the vertex array, so it has to happen while vao_
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // The colour is four bytes, and GL_TRUE scales them from 0..255 to 0..1 for the shader.
    // Offsets and stride come from ImDrawVert, so the layout follows ImGui's.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    items_.reserve(512);
    text_.reserve(256);
}

WidgetPainter::~WidgetPainter() {
    glDeleteTextures(1, &fontTexture_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ebo_);
    glDeleteVertexArrays(1, &vao_);
    // The atlas goes with the context. It was told not to own the font bytes, which belong to
    // files_ and are released after this body has run.
    ImGui::DestroyContext(context_);
}

// Returns, as UTF-8 and in text order, the characters that neither font file can show; a character
// that occurs twice is listed twice. It asks the files and not the atlas, so a character that
// simply has not been baked yet is not reported.
std::string WidgetPainter::missingGlyphs(std::string_view text) const {
    std::string missing;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        const unsigned c = app::NextCodePoint(text, i);
        // Control characters such as line breaks need no glyph. The order of the tests means the
        // CJK file is read only once the Latin font has failed.
        if (c >= 0x20 && !files_->latin.has(c) && !(cjkLoaded_ && files_->cjk.read() && files_->cjk.has(c)))
            missing.append(text.substr(at, i - at));
    }
    return missing;
}

// Tells whether the text can be drawn right now without a rebuild. Asking large_ answers for
// small_ as well, because both are loaded with the same character ranges.
bool WidgetPainter::inAtlas(std::string_view text) const {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned c = app::NextCodePoint(text, i);
        if (c >= 0x20 && (c > 0xFFFF || !large_->FindGlyphNoFallback(static_cast<ImWchar>(c)))) return false;
    }
    return true;
}

// Collects characters for the next rebuild and does not start one, because the atlas is locked
// while a frame is being built. A new character therefore shows as ImGui's fallback for one frame.
void WidgetPainter::noteGlyphs(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned c = app::NextCodePoint(text, i);
        if (c < 0x20 || c > 0xFFFF || large_->FindGlyphNoFallback(static_cast<ImWchar>(c))) continue;
        const auto w = static_cast<ImWchar>(c);
        // A character that neither font has would otherwise be requested again on every frame and
        // force a rebuild each time. unavailable_ is filled from a sorted list, so binary search
        // holds; wanted_ is short and unsorted, so it is scanned.
        if (!std::binary_search(unavailable_.begin(), unavailable_.end(), w) &&
            std::find(wanted_.begin(), wanted_.end(), w) == wanted_.end())
            wanted_.push_back(w);
    }
}

// Chooses the characters, splits them between the two fonts, bakes both sizes and uploads the
// picture. It must run outside NewFrame and Render, as ImGui refuses changes to its atlas in
// between.
void WidgetPainter::rebuildAtlas(Engine& engine) {
    const Localization& loc = Localization::of(engine);
    // Printable ASCII and Latin-1, every character of the current language's texts and name, and
    // those other texts brought (kept for the rest of the run).
    std::vector<ImWchar> chars;
    for (unsigned c = 0x20; c < 0x7F; ++c) chars.push_back(static_cast<ImWchar>(c));
    for (unsigned c = 0xA0; c <= 0xFF; ++c) chars.push_back(static_cast<ImWchar>(c));
    auto add = [&](std::string_view text) {
        for (std::size_t i = 0; i < text.size();) {
            const unsigned c = app::NextCodePoint(text, i);
            if (c >= 0x20 && c <= 0xFFFF) chars.push_back(static_cast<ImWchar>(c));
        }
    };
    for (const std::string& key : loc.keys()) add(loc.Get(key));
    add(loc.language());
    // Characters met in earlier texts move into extras_, so a later rebuild for another language
    // still includes them. Clearing wanted_ is what stops draw() from rebuilding again on the next
    // frame.
    extras_.insert(extras_.end(), wanted_.begin(), wanted_.end());
    wanted_.clear();
    chars.insert(chars.end(), extras_.begin(), extras_.end());
    // Sorting comes first for two reasons: unique() removes only neighbouring repeats, and extend
    // below can join characters into ranges only if they arrive in rising order.
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());

    // Each character from the first font that has it; ranges as ImGui takes them (pairs, then 0).
    latinRanges_.clear();
    cjkRanges_.clear();
    unavailable_.clear();
    auto extend = [](std::vector<ImWchar>& ranges, ImWchar c) {
        // Lengthens the last pair when c follows it directly, else opens a new one. The characters
        // 0x41, 0x42, 0x43 and 0x61 become the pairs 0x41-0x43 and 0x61-0x61.
        if (ranges.size() >= 2 && ranges.back() + 1 == c) ranges.back() = c;
        else ranges.insert(ranges.end(), {c, c});
    };
    std::size_t fromCjk = 0;
    for (const ImWchar c : chars) {
        // Without a font file everything lands in the Latin list, and the CJK file is not
        // consulted.
        if (!fontLoaded_ || files_->latin.has(c)) extend(latinRanges_, c);
        else if (cjkLoaded_ && files_->cjk.read() && files_->cjk.has(c)) {
            extend(cjkRanges_, c);
            ++fromCjk;
        } else {
            // Remembered so that noteGlyphs does not ask for it again.
            unavailable_.push_back(c);
        }
    }
    // The 0 ends the list for ImGui, which stores only the pointer until the atlas is built. The
    // vectors must not change between load() and GetTexDataAsAlpha8 below.
    latinRanges_.push_back(0);
    cjkRanges_.push_back(0);

    ImGuiIO& io = ImGui::GetIO();
    // Drops the old fonts, so large_ and small_ point at nothing valid until they are set again
    // further down.
    io.Fonts->Clear();
    auto load = [&](float px) -> ImFont* {
        if (!fontLoaded_) {
            ImFontConfig cfg;
            cfg.SizePixels = px;
            return io.Fonts->AddFontDefault(&cfg);
        }
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.FontDataOwnedByAtlas = false;  // the bytes stay in files_ for the next rebuild
        auto& latin = files_->latin.bytes;
        ImFont* f = io.Fonts->AddFontFromMemoryTTF(latin.data(), static_cast<int>(latin.size()), px, &cfg,
                                                   latinRanges_.data());
        // One entry is just the closing 0, meaning that no character comes from the CJK font.
        // MergeMode adds to the font loaded last, so this call has to follow the Latin one of the
        // same size directly.
        if (cjkRanges_.size() > 1) {
            ImFontConfig merge;
            merge.MergeMode = true;
            // CJK glyphs are baked without horizontal oversampling, so a large set takes up less
            // of the atlas.
            merge.OversampleH = 1;
            merge.FontDataOwnedByAtlas = false;
            auto& cjk = files_->cjk.bytes;
            io.Fonts->AddFontFromMemoryTTF(cjk.data(), static_cast<int>(cjk.size()), px, &merge, cjkRanges_.data());
        }
        return f;
    };
    // Two baked sizes keep scaling moderate: paintLabel takes this one above 30 pixels and the 22
    // pixel one otherwise.
    large_ = load(44);
    small_ = load(22);
    unsigned char* pixels = nullptr;
    // This call builds the atlas and returns one byte of coverage per pixel. The pointer belongs
    // to ImGui and is valid until ClearTexData, so the upload has to come in between.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &atlasWidth_, &atlasHeight_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // OpenGL assumes rows aligned to four bytes by default. Rows of single bytes need not be, and
    // the picture would come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth_, atlasHeight_, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    // Text commands carry this id, and render() compares it with fontTexture_ to tell glyph
    // coverage from a camera's colour picture.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture_)));
    io.Fonts->ClearTexData();
    atlasGlyphs_ = chars.size() - unavailable_.size();
    // draw() compares this with the current revision, so a change of language leads to a rebuild
    // at the next frame.
    atlasRevision_ = loc.revision();
    engine.log().info("trovanix-desktop: interface font for " + loc.language() + ": " + std::to_string(atlasGlyphs_) +
                      " characters (" + std::to_string(fromCjk) + " from the CJK font) in a " +
                      std::to_string(atlasWidth_) + "x" + std::to_string(atlasHeight_) + " atlas");
}

// Draws the look's shape, its border and then an item picture or the symbol. The widget's colour
// works as a tint on the fill.
void WidgetPainter::paintSprite(ImDrawList& dl, const Widget& w, float height) {
    const auto& sprite = static_cast<const Sprite&>(w);
    const SpriteLook look = LookOf(sprite.spriteName);
    Box b = boxOf(w, height);
    if (b.w() <= 0 || b.h() <= 0) return;
    Color tint = w.color;
    if (tint.a <= 0.003f) return;
    // A button held down shows it.
    if (const Button* button = w.gameObject().GetComponent<Button>(); button && button->pressed())
        tint = Color(tint.r * 0.78f, tint.g * 0.78f, tint.b * 0.78f, tint.a);
    const ImU32 fill = argbToIm(look.fill, tint.r, tint.g, tint.b, tint.a);
    // A sprite filled part way (a bar) shows the filled part from the left.
    const float fillAmount = std::clamp(sprite.fillAmount, 0.0f, 1.0f);
    if (fillAmount <= 0) return;
    // Shortening the box here affects everything after it: rounding, frame and symbol are worked
    // out from the visible part. A bar 200 pixels wide at 0.25 is drawn as one 50 pixels wide.
    if (fillAmount < 1) b.max.x = b.min.x + b.w() * fillAmount;
    const float rounding = look.rounding * std::min(b.w(), b.h());
    // The frame is square and uses the smaller side, so a symbol in a wide button keeps its
    // proportions and sits in the middle.
    const Frame f{b.centre(), std::min(b.w(), b.h()) * 0.5f, std::cos(b.angle), std::sin(b.angle)};
    switch (look.shape) {
        case SpriteShape::None: break;
        case SpriteShape::Circle:
            // f.s is half the smaller side, so in a box that is not square the circle is centred
            // and does not fill the long side.
            fillCircle(dl, b.centre(), f.s, fill);
            if (look.border) dl.AddCircle(b.centre(), f.s - 1, withAlpha(IM_COL32(255, 255, 255, 110), tint.a), 40, 2.0f);
            break;
        case SpriteShape::Rect:
        case SpriteShape::Rounded:
        case SpriteShape::Pill:
            // fillRoundRect handles upright boxes only. A turned one is drawn as a plain quad,
            // without rounded corners or border.
            if (b.angle != 0) {
                const float hw = b.w() * 0.5f, hh = b.h() * 0.5f;
                const float c = std::cos(b.angle), s = std::sin(b.angle);
                // Turns an offset from the centre, with y upwards, into a screen point by the same
                // rule as Frame, but in pixels and with separate half width and half height.
                auto at = [&](float x, float y) { return ImVec2(f.c.x + x * c - y * s, f.c.y - (x * s + y * c)); };
                dl.AddQuadFilled(at(-hw, hh), at(hw, hh), at(hw, -hh), at(-hw, -hh), fill);
            } else {
                const float r = look.shape == SpriteShape::Rect ? 0.0f
                                : look.shape == SpriteShape::Pill ? std::min(b.w(), b.h()) * 0.5f
                                                                  : rounding;
                fillRoundRect(dl, b.min, b.max, r, fill);
                if (look.border)
                    dl.AddRect(b.min, b.max, withAlpha(IM_COL32(255, 255, 255, 90), tint.a), r, 0, 2.0f);
            }
            break;
    }
    // The garage's items have pictures of their own; every other sprite its symbol.
    if (b.angle == 0 && PaintItemPicture(dl, sprite.spriteName, f.c, f.s, tint.a)) return;
    // The symbol takes only the tint's alpha. It fades with the widget but keeps its own colour
    // when the fill is tinted or darkened.
    if (look.symbol != SpriteSymbol::None)
        drawSymbol(dl, look.symbol, f, argbToIm(look.symbolColor, 1, 1, 1, tint.a));
}

// Draws a button that has no sprite, with a shadow, a face and a rim, in that order so that each
// covers the one before.
void WidgetPainter::paintButton(ImDrawList& dl, const Widget& w, float height) {
    const auto& button = static_cast<const Button&>(w);
    const Box b = boxOf(w, height);
    if (b.w() <= 0 || b.h() <= 0 || w.color.a <= 0.003f) return;
    // The button's own colour when it has one, else the interface's button blue; darker while
    // held, grey while it cannot be pressed.
    const Color c = w.color;
    // White counts as "no colour of its own". The blue used in that case, 0.184, 0.447 and 0.768,
    // is 47, 114 and 196 of 255, the same as kBlue in SpriteLooks.cpp.
    const bool plain = c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f;
    float r = plain ? 0.184f : c.r, g = plain ? 0.447f : c.g, bl = plain ? 0.768f : c.b;
    // Grey replaces whatever colour was chosen, and the darkening for a held button is applied
    // after it.
    if (!button.isEnabled) r = g = bl = 0.42f;
    if (button.pressed()) r *= 0.78f, g *= 0.78f, bl *= 0.78f;
    const float a = std::clamp(c.a, 0.0f, 1.0f);
    const float radius = std::min(b.w(), b.h()) * 0.22f;
    // A soft shadow below, the face, a lighter rim.
    fillRoundRect(dl, ImVec2(b.min.x, b.min.y + 4), ImVec2(b.max.x, b.max.y + 4), radius, IM_COL32(0, 0, 0, static_cast<int>(70 * a)));
    fillRoundRect(dl, b.min, b.max, radius, ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, bl, a)));
    dl.AddRect(ImVec2(b.min.x + 1, b.min.y + 1), ImVec2(b.max.x - 1, b.max.y - 1), IM_COL32(255, 255, 255, static_cast<int>(80 * a)),
               radius, 0, 2.0f);
}

// Serves two kinds of widget: for a slider it draws the travelled part, for anything else a dark
// rounded track.
void WidgetPainter::paintBar(ImDrawList& dl, const Widget& w, float height) {
    const Box b = boxOf(w, height);
    if (b.w() <= 0 || b.h() <= 0 || w.color.a <= 0.003f) return;
    if (const auto* slider = dynamic_cast<const Slider*>(&w)) {
        // The pointer's travel on a slider, drawn over its sprite.
        const float v = std::clamp(slider->value(), 0.0f, 1.0f);
        // At zero there is nothing to show, and a box without width would be left over.
        if (v <= 0) return;
        ImVec2 lo = b.min, hi = b.max;
        switch (slider->direction) {
            case SliderDirection::LeftToRight: hi.x = lo.x + b.w() * v; break;
            case SliderDirection::RightToLeft: lo.x = hi.x - b.w() * v; break;
            // With y downwards the bottom is hi.y, so growth from the bottom moves the top edge: a
            // box from 100 to 200 at 0.3 is filled from 170 to 200.
            case SliderDirection::BottomToTop: lo.y = hi.y - b.h() * v; break;
            case SliderDirection::TopToBottom: hi.y = lo.y + b.h() * v; break;
        }
        fillRoundRect(dl, lo, hi, std::min(b.w(), b.h()) * 0.15f, IM_COL32(255, 255, 255, static_cast<int>(70 * w.color.a)));
        return;
    }
    // A bar without a sprite of its own: its track.
    fillRoundRect(dl, b.min, b.max, b.h() * 0.5f, IM_COL32(12, 16, 20, static_cast<int>(170 * w.color.a)));
}

// Draws a label's cleaned text line by line with a shadow, and caches its layout. text_ is a
// shared buffer, reused from label to label to avoid allocations, so its content is good only
// within one call.
void WidgetPainter::paintLabel(ImDrawList& dl, const Widget& w, float height) {
    const auto& label = static_cast<const Label&>(w);
    if (label.text.empty() || w.color.a <= 0.003f) return;
    bool strike = false;
    app::CleanLabelText(label.text, text_, strike);
    if (text_.empty()) return;
    noteGlyphs(text_);
    const Box b = boxOf(w, height);
    if (b.w() <= 0 || b.h() <= 0) return;
    // Sized as the layout check sizes it: a text too long for its box keeps a readable size.
    // Laid out again only when the text or its box changed (the layout measures every glyph).
    const float minimum = app::MinimumTextSize(height);
    // The key is the widget's address. Should a new widget get the address of an old one, the
    // comparison of text, box and minimum size still finds out. A fresh entry has an empty source
    // and never matches, since text_ is not empty here.
    FittedLabel& fitted = fits_[&w];
    if (fitted.source != text_ || fitted.width != b.w() || fitted.height != b.h() || fitted.minimum != minimum) {
        // Bounds the cache, as entries of vanished widgets are not removed one by one. clear()
        // destroys the entry behind fitted, so fitted must not be used from here on and the entry
        // is looked up anew, here and again below.
        if (fits_.size() > 4096) fits_.clear();
        FittedLabel& f = fits_[&w];
        f.source = text_;
        f.width = b.w();
        f.height = b.h();
        f.minimum = minimum;
        f.fit = app::TextMetrics::Interface().fit(text_, b.w(), b.h(), minimum);
    }
    const app::TextFit& fit = fits_[&w].fit;
    const std::string& lines = fit.text;
    const float size = fit.size;
    if (size < 4) return;
    // Picks the nearer baked size: 30 pixels enlarges the 22 pixel font by about 1.4, while 31
    // shrinks the 44 pixel font to about 0.7.
    ImFont* font = size > 30 ? large_ : small_;
    const ImVec2 c = b.centre();
    // Rounding to whole pixels keeps glyph edges sharp. Only y is used below, as x is worked out
    // for each line.
    const ImVec2 at{std::round(c.x - fit.width * 0.5f), std::round(c.y - fit.height * 0.5f)};
    const Color col = w.color;
    const ImU32 ink = ImGui::ColorConvertFloat4ToU32(ImVec4(col.r, col.g, col.b, std::clamp(col.a, 0.0f, 1.0f)));
    const ImU32 shadow = IM_COL32(0, 0, 0, static_cast<int>(150 * std::clamp(col.a, 0.0f, 1.0f)));
    // The shadow's offset is 5% of the text size, at least one pixel: 2 pixels for a size of 40.
    const float off = std::max(1.0f, size * 0.05f);
    // Lines are centred one by one.
    std::size_t start = 0;
    float y = at.y;
    // "<=" lets an empty last line take part. For "A\nB" start goes 0, 2, 4 and the loop ends at
    // 4, past the length of 3.
    while (start <= lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        const char* a = lines.c_str() + start;
        const char* e = lines.c_str() + end;
        // The huge width turns off ImGui's wrapping, because the fitted text already contains its
        // line breaks.
        const ImVec2 lineSize = font->CalcTextSizeA(size, 1e9f, 0, a, e);
        const float x = std::round(c.x - lineSize.x * 0.5f);
        // Switches from the flat marker to the atlas, which sends these commands to the textured
        // program. The pop comes before the strike line, so that line is drawn flat again.
        dl.PushTextureID(font->ContainerAtlas->TexID);
        dl.AddText(font, size, ImVec2(x + off, y + off), shadow, a, e);
        dl.AddText(font, size, ImVec2(x, y), ink, a, e);
        dl.PopTextureID();
        if (strike) dl.AddLine(ImVec2(x, y + lineSize.y * 0.55f), ImVec2(x + lineSize.x, y + lineSize.y * 0.55f), ink, std::max(1.5f, size * 0.08f));
        y += size;
        start = end + 1;
    }
}

void WidgetPainter::draw(Engine& engine, int width, int height, const Widget* focused, const SceneRenderer* scene) {
    ImGui::SetCurrentContext(context_);
    // Has to happen before NewFrame, both for the atlas lock and so that this frame already uses
    // the new fonts.
    if (!wanted_.empty() || Localization::of(engine).revision() != atlasRevision_) rebuildAtlas(engine);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // A fixed step will do, since nothing here is animated by ImGui; it only insists on a positive
    // value.
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    // The background list covers the whole display and needs no ImGui window.
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    // Makes flat drawing the default for the shapes below; text and camera pictures put their own
    // texture on top for a moment.
    dl.PushTextureID(kFlat);

    items_.clear();
    const auto& widgets = UISystem::of(engine).widgets();
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const Widget* w = widgets[i];
        if (!w->visible()) continue;
        items_.push_back({w, w->depth, i});
    }
    // Stable, so widgets of equal depth keep the order in which UISystem lists them and do not
    // flicker over one another.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
    const float h = static_cast<float>(height);
    drawn_ = 0;
    for (const Item& it : items_) {
        const Widget& w = *it.widget;
        // What lies in a scroll view shows only inside it.
        bool clipped = false;
        for (const GameObject* p = w.gameObject().parent(); p; p = p->parent())
            if (const ScrollView* view = p->GetComponent<ScrollView>(); view && view->visible()) {
                const Box c = boxOf(*view, h);
                // The last argument intersects this rectangle with the current one, so the clip
                // can only become smaller.
                dl.PushClipRect(c.min, c.max, true);
                clipped = true;
                break;
            }
        // Takes the clip off when the loop body is left, including by the continue statements
        // below. Otherwise one widget's clip would stay in force for those after it.
        struct PopClip {
            ImDrawList& dl;
            bool on;
            ~PopClip() {
                if (on) dl.PopClipRect();
            }
        } popClip{dl, clipped};
        if (dynamic_cast<const Sprite*>(&w)) {
            paintSprite(dl, w, h);
            // A slider's travel goes over the sprite on its object.
            if (const auto* s = w.gameObject().GetComponent<Slider>(); s && s->visible()) paintBar(dl, *s, h);
        } else if (dynamic_cast<const Label*>(&w)) {
            paintLabel(dl, w, h);
        } else if (const auto* raw = dynamic_cast<const RawImage*>(&w)) {
            // The picture a camera drew (OpenGL's rows run bottom up).
            const GLuint tex = scene && raw->texture ? scene->textureOf(raw->texture) : 0;
            // No picture is available for this camera, or it is all but clear. Such a widget is
            // neither counted nor outlined.
            if (tex == 0 || w.color.a <= 0.003f) continue;
            const Box b = boxOf(w, h);
            const Color c = w.color;
            dl.AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex)), b.min, b.max, ImVec2(0, 1),
                        ImVec2(1, 0), ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)));
        } else if (dynamic_cast<const ProgressBar*>(&w)) {
            // When the object has a Sprite, the bar's look is left to the sprite branch; only a
            // bare bar gets the dark track.
            if (!w.gameObject().GetComponent<Sprite>()) paintBar(dl, w, h);
        } else if (dynamic_cast<const Button*>(&w)) {
            // A button with no picture of its own is drawn as a button; one with a sprite is its sprite.
            if (!w.gameObject().GetComponent<Sprite>()) paintButton(dl, w, h);
        } else {
            // Other kinds of widget have no picture, so they skip the outline and the count.
            continue;
        }
        if (const auto* o = w.gameObject().GetComponent<Outline>(); o && o->width > 0 && o->isActiveAndEnabled()) {
            const Box b = boxOf(w, h);
            const UIRoot* root = w.root();
            const float px = o->width * (root ? root->pixelsPerUnit() : 1.0f);
            const Color c = o->color;
            // The frame is widened by half the line's width on each side, so the line lies around
            // the widget and not over its edge.
            dl.AddRect(ImVec2(b.min.x - px * 0.5f, b.min.y - px * 0.5f), ImVec2(b.max.x + px * 0.5f, b.max.y + px * 0.5f),
                       ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)), std::min(b.w(), b.h()) * 0.2f, 0, px);
        }
        // Counts widgets that reached a paint branch. One that its paint method then left out, for
        // instance for an empty box, is included.
        ++drawn_;
    }
    // Drawn after the loop, so the focus frame lies above all widgets and is not cut by a scroll
    // view.
    if (focused && focused->visible()) {
        const Box b = boxOf(*focused, h);
        dl.AddRect(ImVec2(b.min.x - 5, b.min.y - 5), ImVec2(b.max.x + 5, b.max.y + 5), IM_COL32(255, 214, 64, 255),
                   std::min(b.w(), b.h()) * 0.25f, 0, 4.0f);
    }
    dl.PopTextureID();
    // Ends the frame and makes the draw data, which stay valid until the next NewFrame; they are
    // played back at once.
    ImGui::Render();
    render(*ImGui::GetDrawData(), width, height);
}

// Plays back ImGui's commands with as few state changes as possible. It sets the OpenGL state it
// depends on and leaves blending on and depth testing and culling off, so whatever draws next must
// set those for itself.
void WidgetPainter::render(const ImDrawData& data, int width, int height) {
    glViewport(0, 0, width, height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Colour is mixed by alpha as usual. The alpha channel has factors of its own, so that it
    // builds up coverage and is not multiplied by alpha twice.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
    const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
    // Maps the display to -1..1 with y turned over. At 1280x720, x = 0 gives -1 and x = 1280 gives
    // 1, while y = 0 gives 1 and y = 720 gives -1.
    const float ortho[16] = {2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0,
                             (r + l) / (l - r), (t + b) / (b - t), 0, 1};
    // A uniform belongs to its program, so both need the matrix. program_ comes last and stays in
    // use, which is what the tracking variable below starts from.
    glUseProgram(flat_.id());
    glUniformMatrix4fv(flatProjection_, 1, GL_FALSE, ortho);
    glUseProgram(program_.id());
    glUniformMatrix4fv(projection_, 1, GL_FALSE, ortho);
    glUniform1i(texture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
    // State is set only where it changes between commands: the program (flat shapes or textured),
    // the texture, the kind of texture, the clip rectangle.
    GLuint program = program_.id(), texture = 0;
    // Impossible starting values, so the first command sets the uniform and the clip rectangle
    // whatever was left from before.
    int rgba = -1;
    GLint scissor[4] = {-1, -1, -1, -1};
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        // Each list replaces the buffers' content whole. The offsets in its commands count from
        // the start of that list, so its draws must come before the next upload.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            const float x0 = cmd.ClipRect.x - l, y0 = cmd.ClipRect.y - t, x1 = cmd.ClipRect.z - l, y1 = cmd.ClipRect.w - t;
            if (x1 <= x0 || y1 <= y0) continue;
            // OpenGL measures the clip rectangle from the bottom: with a height of 720, a clip
            // from y 100 to 300 starts at 420 and is 200 high.
            const GLint clip[4] = {static_cast<GLint>(x0), static_cast<GLint>(height - y1), static_cast<GLint>(x1 - x0),
                                   static_cast<GLint>(y1 - y0)};
            if (!std::equal(clip, clip + 4, scissor)) {
                std::copy(clip, clip + 4, scissor);
                glScissor(clip[0], clip[1], clip[2], clip[3]);
            }
            // kFlat is only a marker and no texture name. It must be recognised here and never
            // reach glBindTexture.
            const bool flat = cmd.GetTexID() == kFlat;
            const GLuint want = flat ? flat_.id() : program_.id();
            if (want != program) glUseProgram(program = want);
            if (!flat) {
                const auto tex = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID()));
                if (tex != texture) glBindTexture(GL_TEXTURE_2D, texture = tex);
                // Any texture other than the font atlas is a camera's picture, whose colours are
                // used as they are; the atlas gives only coverage.
                const int isRgba = tex != fontTexture_ ? 1 : 0;
                if (isRgba != rgba) glUniform1i(rgba_, rgba = isRgba);
            }
            // The index offset is turned into bytes, and VtxOffset is added to every index. This
            // fulfils the promise made by RendererHasVtxOffset: without it, commands beyond the
            // reach of 16-bit indices would draw the wrong vertices.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(cmd.IdxOffset * sizeof(ImDrawIdx)),
                                     static_cast<GLint>(cmd.VtxOffset));
        }
    }
    // A scissor left on would also limit later drawing and even glClear to the last widget's clip.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace trovanix::desktop
