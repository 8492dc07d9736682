/*
 * Draws pictures of game items (drivers, forklifts, paints, extras and three winter challenges)
 * out of plain ImGui shapes, with the sprite's name choosing what is drawn. PaintItemPicture
 * matches the name against a few prefixes, reads the number behind the prefix and passes it to one
 * drawing function, which picks its variant from that number. The drawing functions work in a unit
 * square that At maps to pixels, so a picture scales to whatever size is asked for. Shapes are
 * laid back to front, so the order of calls within a picture decides what covers what.
 * HasItemPicture answers for the same names without drawing, and the two must change together.
 */
#include "ItemPictures.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "MaterialLooks.h"
#include "MeshLooks.h"

namespace trovanix::desktop {

namespace {

constexpr float kPi = 3.14159265358979f;

// A point of the picture: (-1..1, -1..1) about the centre, y up.
struct At {
    ImVec2 c;
    float s;
    // Minus on y because screen y grows downwards. With c at (100, 100) and s 46, the point (0.5,
    // 0.5) lands at (123, 77).
    ImVec2 operator()(float x, float y) const { return {c.x + x * s, c.y - y * s}; }
};

// Scales each channel by shade and cuts it off at 255, since a larger value would spill into the
// neighbouring channel's bits once packed. 0xF2C230 at shade 0.85 becomes 205, 164, 40. Alpha is
// not clamped, so callers must keep it within 0..1.
ImU32 im(std::uint32_t rgb, float alpha, float shade = 1.0f) {
    auto ch = [&](int shift) { return static_cast<int>(std::min(255.0f, static_cast<float>((rgb >> shift) & 255) * shade)); };
    return IM_COL32(ch(16), ch(8), ch(0), static_cast<int>(alpha * 255));
}

// The same for a Color with channels in 0..1. Shade is applied before the clamp, so a brightening
// shade such as 1.2 saturates at full.
ImU32 im(Color c, float alpha, float shade = 1.0f) {
    auto ch = [&](float v) { return static_cast<int>(std::clamp(v * shade, 0.0f, 1.0f) * 255); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), static_cast<int>(alpha * 255));
}

// True when name is the prefix followed by nothing but decimal digits, with a value below 1000.
// The bare prefix, a sign, trailing letters and a number too big for unsigned all fail. Use n only
// after true: "drivers_12x" writes 12 into it and still returns false.
bool numbered(std::string_view name, std::string_view prefix, unsigned& n) {
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = name.substr(prefix.size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return ec == std::errc() && end == digits.data() + digits.size() && n < 1000;
}

void rect(ImDrawList& dl, const At& a, float x0, float y0, float x1, float y1, ImU32 col, float round = 0) {
    // Callers give the lower left and upper right corners with y up. ImGui wants the upper left
    // first, so the y values swap places here.
    dl.AddRectFilled(a(x0, y1), a(x1, y0), col, round * a.s);
}

// ImGui of this age has no ellipse of its own.
void oval(ImDrawList& dl, ImVec2 c, float rx, float ry, ImU32 col) {
    // Centre and radii are already in pixels here, unlike rect and disc, so callers multiply by
    // a.s themselves. The 24 points lie 15 degrees apart and run clockwise on screen, the order
    // ImGui's smoothed convex fill needs. The fill joins the last point to the first and empties
    // the path for the next shape.
    for (int i = 0; i < 24; ++i) {
        const float t = 2 * kPi * static_cast<float>(i) / 24;
        dl.PathLineTo(ImVec2(c.x + rx * std::cos(t), c.y + ry * std::sin(t)));
    }
    dl.PathFillConvex(col);
}

void disc(ImDrawList& dl, const At& a, float x, float y, float r, ImU32 col) { dl.AddCircleFilled(a(x, y), r * a.s, col, 24); }

// A driver's face as the driver model wears it: skin, hair or hat, beard, glasses, collar.
void face(ImDrawList& dl, const At& a, unsigned n, float alpha) {
    const DriverLook d = DriverLookOf(n);
    // The material is "driver_" and the number, singular, while the sprite's own prefix is
    // "drivers_".
    const Color clothes = MaterialColor("driver_" + std::to_string(n));
    rect(dl, a, -0.62f, -0.9f, 0.62f, -0.45f, im(clothes, alpha), 0.25f);  // shoulders
    rect(dl, a, -0.14f, -0.55f, 0.14f, -0.3f, im(d.skin, alpha, 0.9f));     // neck
    // Every fourth driver, from number 2 on (2, 6, 10), has a wider face: 0.42 instead of 0.38.
    // The beard takes its width from the same value.
    const float w = 0.38f + 0.04f * static_cast<float>(n % 4 == 2);
    oval(dl, a(0, 0.08f), w * a.s, 0.46f * a.s, im(d.skin, alpha));
    for (float x : {-0.15f, 0.15f}) disc(dl, a, x, 0.16f, 0.055f, im(0x202020, alpha));
    // The control point lies below both ends, so the mouth curves into a smile.
    dl.AddBezierQuadratic(a(-0.14f, -0.12f), a(0, -0.22f), a(0.14f, -0.12f), im(0x8A3A30, alpha), 0.05f * a.s);
    // Reaches from -0.40 up to -0.04 and so covers the mouth, which must be drawn before it.
    if (d.beard) oval(dl, a(0, -0.22f), w * 0.85f * a.s, 0.18f * a.s, im(d.beardColour, alpha));
    if (d.glasses) {
        for (float x : {-0.15f, 0.15f}) dl.AddCircle(a(x, 0.16f), 0.11f * a.s, im(0x202020, alpha), 16, 0.04f * a.s);
        dl.AddLine(a(-0.04f, 0.16f), a(0.04f, 0.16f), im(0x202020, alpha), 0.04f * a.s);
    }
    switch (d.hat) {
        case DriverLook::HardHat:
            // Angles from pi to 2 pi make the upper half of the circle, because screen y points
            // down. The other domes and the hair use the same arc.
            dl.PathArcTo(a(0, 0.3f), 0.44f * a.s, kPi, 2 * kPi, 20);
            dl.PathFillConvex(im(0xF2C230, alpha));
            rect(dl, a, -0.52f, 0.27f, 0.52f, 0.34f, im(0xF2C230, alpha, 0.85f));
            break;
        case DriverLook::Cap:
            dl.PathArcTo(a(0, 0.34f), 0.38f * a.s, kPi, 2 * kPi, 20);
            dl.PathFillConvex(im(d.hatColour, alpha));
            rect(dl, a, -0.55f, 0.31f, 0.0f, 0.37f, im(d.hatColour, alpha, 0.75f));  // peak to the back
            break;
        case DriverLook::Beanie:
            dl.PathArcTo(a(0, 0.3f), 0.41f * a.s, kPi, 2 * kPi, 20);
            dl.PathFillConvex(im(d.hatColour, alpha));
            disc(dl, a, 0, 0.76f, 0.09f, im(d.hatColour, alpha, 1.2f));
            break;
        case DriverLook::TopHat:
            rect(dl, a, -0.52f, 0.34f, 0.52f, 0.42f, im(0x202020, alpha));
            rect(dl, a, -0.32f, 0.42f, 0.32f, 0.92f, im(0x202020, alpha));
            rect(dl, a, -0.32f, 0.44f, 0.32f, 0.54f, im(d.hatColour, alpha));
            break;
        // No hat: the hair takes the place of the dome, set lower on the head.
        default:
            dl.PathArcTo(a(0, 0.24f), 0.4f * a.s, kPi, 2 * kPi, 20);
            dl.PathFillConvex(im(d.hairColour, alpha));
            break;
    }
}

// A forklift type from the side: a longer, taller machine as the types go up, each with its
// exhaust; the last type gilded.
void forkliftSide(ImDrawList& dl, const At& a, unsigned type, float alpha) {
    // Growth stops at type 8, because the number in a name may go up to 999. The rear edge moves
    // from -0.75 to -0.91 and the mast top from 0.42 to 0.90, which still fits the unit square.
    const float k = static_cast<float>(std::min(type, 8u));
    const ImU32 body = type >= 8 ? im(0xF2C230, alpha) : im(0xECEFF1, alpha);
    const ImU32 dark = im(0x1C1F22, alpha);
    const float back = -0.75f - 0.02f * k, mast = 0.42f + 0.06f * k;
    rect(dl, a, back, -0.45f, 0.35f, -0.05f, body, 0.08f);                    // body
    rect(dl, a, back, -0.45f, back + 0.3f, 0.12f, body, 0.1f);                // counterweight
    for (float x : {back + 0.12f, 0.22f}) dl.AddLine(a(x, -0.05f), a(x, 0.55f), body, 0.07f * a.s);  // guard posts
    dl.AddLine(a(back + 0.1f, 0.55f), a(0.26f, 0.55f), body, 0.08f * a.s);
    rect(dl, a, 0.42f, -0.55f, 0.5f, mast, body);                              // mast
    rect(dl, a, 0.5f, -0.6f, 0.92f, -0.53f, body);                            // forks
    const float r = 0.17f + 0.01f * k;
    // Wheels come after the body so that the dark tyres cover its lower edge, then each gets a hub
    // in the body colour.
    for (float x : {back + 0.3f, 0.15f}) {
        disc(dl, a, x, -0.5f, r, dark);
        disc(dl, a, x, -0.5f, r * 0.45f, body);
    }
    // The exhaust its type wears.
    const int exhaust = type < 8 ? static_cast<int>((type / 2 + 3) % 4) : -1;
    const float ex = back + 0.18f;
    if (exhaust == 0) dl.AddLine(a(ex, 0.12f), a(ex, 0.5f), body, 0.06f * a.s);
    else if (exhaust == 1) {
        dl.AddLine(a(ex, 0.12f), a(ex, 0.38f), body, 0.06f * a.s);
        dl.AddLine(a(ex, 0.38f), a(ex - 0.12f, 0.38f), body, 0.06f * a.s);
    } else if (exhaust == 2) {
        for (float d : {-0.05f, 0.05f}) dl.AddLine(a(ex + d, 0.12f), a(ex + d, 0.45f), body, 0.04f * a.s);
    } else if (exhaust == 3) {
        dl.AddLine(a(ex, 0.12f), a(ex, 0.24f), body, 0.07f * a.s);
    }
    // Stars for the bigger machines.
    for (unsigned i = 0; i < type / 2 && i < 4; ++i) disc(dl, a, -0.7f + 0.2f * static_cast<float>(i), 0.82f, 0.06f, im(0xF2C230, alpha));
}

// A paint: a glossy drop of the colour the forklift wears with it.
void paintSwatch(ImDrawList& dl, const At& a, unsigned n, float alpha) {
    const Color c = MaterialColor("paint_" + std::to_string(n));
    rect(dl, a, -0.8f, -0.8f, 0.8f, 0.8f, im(c, alpha), 0.25f);
    rect(dl, a, -0.8f, -0.8f, 0.8f, -0.3f, im(c, alpha, 0.8f), 0.25f);
    // White at 110 of 255, multiplied by alpha so that the gloss fades along with the rest of the
    // picture.
    oval(dl, a(-0.35f, 0.45f), 0.25f * a.s, 0.12f * a.s, IM_COL32(255, 255, 255, static_cast<int>(alpha * 110)));
    dl.AddRect(a(-0.8f, 0.8f), a(0.8f, -0.8f), IM_COL32(255, 255, 255, static_cast<int>(alpha * 140)), 0.25f * a.s, 0, 0.04f * a.s);
}

// The sixteen extras, as the forklift carries them.
void extraPicture(ImDrawList& dl, const At& a, unsigned n, float alpha) {
    const ImU32 white = im(0xECEFF1, alpha), dark = im(0x1C1F22, alpha), red = im(0xD0302A, alpha), orange = im(0xF27A1A, alpha),
                blue = im(0x2F72C4, alpha), lamp = im(0xFFF0B0, alpha), gold = im(0xE8C040, alpha);
    // Numbers wrap round, so 17 draws the same picture as 1. The default branch is the picture for
    // 15.
    switch (n % 16) {
        case 0: rect(dl, a, -0.4f, -0.5f, 0.4f, -0.3f, dark); dl.PathArcTo(a(0, -0.3f), 0.36f * a.s, kPi, 2 * kPi, 16);
            dl.PathFillConvex(orange);
            for (float x : {-0.6f, 0.6f}) dl.AddLine(a(x * 0.8f, 0.2f), a(x, 0.45f), orange, 0.06f * a.s);
            break;
        case 1: rect(dl, a, -0.8f, -0.15f, 0.8f, 0.15f, dark, 0.1f); rect(dl, a, -0.7f, -0.08f, -0.05f, 0.08f, red);
            rect(dl, a, 0.05f, -0.08f, 0.7f, 0.08f, blue);
            break;
        case 2: rect(dl, a, -0.7f, -0.35f, 0.7f, 0.35f, gold, 0.1f); rect(dl, a, -0.55f, -0.2f, 0.55f, 0.2f, white); break;
        case 3: dl.AddLine(a(-0.3f, -0.8f), a(-0.3f, 0.8f), white, 0.06f * a.s);
            dl.AddTriangleFilled(a(-0.3f, 0.8f), a(0.5f, 0.55f), a(-0.3f, 0.3f), red);
            break;
        case 4: rect(dl, a, -0.22f, -0.75f, 0.22f, 0.45f, red, 0.2f); rect(dl, a, -0.1f, 0.45f, 0.1f, 0.65f, dark);
            dl.AddLine(a(0.1f, 0.6f), a(0.4f, 0.4f), dark, 0.06f * a.s);
            break;
        case 5: rect(dl, a, -0.7f, -0.5f, 0.7f, 0.2f, red, 0.08f); dl.AddRect(a(-0.25f, 0.45f), a(0.25f, 0.2f), dark, 0, 0, 0.07f * a.s);
            break;
        // The rod ends at (0, 0), inside the oval, so drawing the oval second hides the joint.
        case 6: dl.AddLine(a(-0.5f, -0.7f), a(0.0f, 0.0f), dark, 0.07f * a.s); oval(dl, a(0.2f, 0.3f), 0.35f * a.s, 0.45f * a.s, im(0x7FA7BF, alpha));
            break;
        case 7: disc(dl, a, 0, 0, 0.75f, dark); disc(dl, a, 0, 0, 0.38f, im(0xB8BEC4, alpha)); break;
        case 8: rect(dl, a, -0.85f, 0.2f, 0.85f, 0.35f, white, 0.05f);
            for (float x : {-0.55f, 0.55f}) rect(dl, a, x - 0.06f, -0.5f, x + 0.06f, 0.2f, dark);
            break;
        case 9: rect(dl, a, -0.75f, -0.3f, 0.75f, 0.3f, white, 0.08f); rect(dl, a, -0.55f, -0.06f, 0.55f, 0.06f, dark); break;
        case 10: rect(dl, a, -0.12f, 0.0f, 0.12f, 0.7f, im(0x8A9098, alpha)); dl.AddCircle(a(0, -0.25f), 0.3f * a.s, im(0x8A9098, alpha), 20, 0.12f * a.s);
            break;
        // Four blocks 0.32 wide, one every 0.42, which leaves gaps of 0.10. The last one ends at
        // 0.78.
        case 11: for (int i = 0; i < 4; ++i) rect(dl, a, -0.8f + 0.42f * static_cast<float>(i), -0.15f, -0.48f + 0.42f * static_cast<float>(i), 0.15f, orange, 0.05f);
            break;
        case 12: for (float x : {-0.45f, 0.45f}) {
                rect(dl, a, x - 0.3f, -0.25f, x + 0.3f, 0.25f, dark, 0.1f);
                disc(dl, a, x, 0, 0.18f, lamp);
            }
            break;
        case 13: for (float y : {-0.25f, 0.25f}) dl.AddTriangleFilled(a(-0.7f, y - 0.08f), a(0.7f, y - 0.25f), a(0.7f, y + 0.25f), gold);
            break;
        case 14: disc(dl, a, 0, -0.25f, 0.5f, im(0xF2D21A, alpha)); disc(dl, a, 0.05f, 0.35f, 0.3f, im(0xF2D21A, alpha));
            dl.AddTriangleFilled(a(0.3f, 0.4f), a(0.65f, 0.3f), a(0.3f, 0.25f), orange); disc(dl, a, 0.12f, 0.42f, 0.05f, dark);
            break;
        default: for (float x : {-0.5f, 0.3f}) {
                dl.AddLine(a(x, -0.8f), a(x, 0.7f), white, 0.05f * a.s);
                rect(dl, a, x, 0.25f, x + 0.4f, 0.7f, x < 0 ? red : blue);
            }
            break;
    }
}

// The winter challenges: a snowball, a nutcracker, a festive letter.
bool winterChallenge(ImDrawList& dl, const At& a, std::string_view sprite, float alpha) {
    // Returns false with nothing drawn for a name it does not know, and PaintItemPicture passes
    // that on as its own answer.
    const ImU32 white = im(0xF5F8FA, alpha), dark = im(0x1C1F22, alpha), gold = im(0xF2C230, alpha), red = im(0xD0302A, alpha);
    if (sprite == "challenge_snowball") {
        disc(dl, a, 0, -0.05f, 0.55f, white);
        disc(dl, a, -0.18f, 0.12f, 0.14f, im(0xD8E6F0, alpha));
        // Three strokes through one centre at 0, 60 and 120 degrees make a six-armed flake.
        for (int i = 0; i < 3; ++i) {
            const float t = kPi * static_cast<float>(i) / 3;
            dl.AddLine(a(0.55f + 0.18f * std::cos(t), 0.5f + 0.18f * std::sin(t)), a(0.55f - 0.18f * std::cos(t), 0.5f - 0.18f * std::sin(t)), white,
                       0.05f * a.s);
        }
        return true;
    }
    if (sprite == "challenge_nutcracker") {
        rect(dl, a, -0.22f, 0.35f, 0.22f, 0.75f, dark);            // tall hat
        rect(dl, a, -0.24f, 0.33f, 0.24f, 0.4f, gold);
        disc(dl, a, 0, 0.18f, 0.22f, im(0xF1C7A5, alpha));          // face
        rect(dl, a, -0.18f, -0.02f, 0.18f, 0.1f, white);             // beard
        // A pale block slightly larger than the jacket painted over it, so a thin edge shows all
        // round.
        rect(dl, a, -0.3f, -0.6f, 0.3f, -0.02f, im(0xF0F0F0, alpha, 0.95f));
        rect(dl, a, -0.28f, -0.55f, 0.28f, -0.05f, red);             // jacket
        for (float y : {-0.15f, -0.3f, -0.45f}) disc(dl, a, 0, y, 0.04f, gold);
        return true;
    }
    if (sprite == "challenge_xmas_letters") {
        rect(dl, a, -0.32f, -0.6f, -0.12f, 0.6f, gold);              // an F in gold
        rect(dl, a, -0.32f, 0.4f, 0.3f, 0.6f, gold);
        rect(dl, a, -0.32f, -0.05f, 0.18f, 0.13f, gold);
        dl.AddTriangleFilled(a(0.42f, 0.82f), a(0.22f, 0.42f), a(0.62f, 0.42f), im(0x2FA55A, alpha, 1.3f));  // and a little tree
        return true;
    }
    return false;
}

}  // namespace

// Must accept exactly the names PaintItemPicture can draw: a new prefix or challenge has to be
// added in both. The number is parsed just to check it and then dropped.
bool HasItemPicture(std::string_view sprite) {
    unsigned n = 0;
    if (sprite == "challenge_snowball" || sprite == "challenge_nutcracker" || sprite == "challenge_xmas_letters") return true;
    return numbered(sprite, "drivers_", n) || numbered(sprite, "forklift_types_", n) || numbered(sprite, "forklifttypes_", n) ||
           numbered(sprite, "paints_", n) || numbered(sprite, "others_", n);
}

// Centre and half are in pixels, half being half the side of the square to fill. Returns false,
// leaving the draw list as it was, when the name has no picture, so the caller can show something
// else.
bool PaintItemPicture(ImDrawList& dl, std::string_view sprite, ImVec2 centre, float half, float alpha) {
    // Leaves a margin of 8 percent: with half 50, one picture unit is 46 pixels.
    const At a{centre, half * 0.92f};
    unsigned n = 0;
    if (numbered(sprite, "drivers_", n)) face(dl, a, n, alpha);
    else if (numbered(sprite, "forklift_types_", n) || numbered(sprite, "forklifttypes_", n)) forkliftSide(dl, a, n, alpha);
    else if (numbered(sprite, "paints_", n)) paintSwatch(dl, a, n, alpha);
    else if (numbered(sprite, "others_", n)) extraPicture(dl, a, n, alpha);
    else return winterChallenge(dl, a, sprite, alpha);
    return true;
}

}  // namespace trovanix::desktop
