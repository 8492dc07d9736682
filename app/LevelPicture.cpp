/*
 * Turns a loaded level into a top-down RGB picture with north up, adds a planned route on request
 * and saves the result as a PNG. Colliders are reduced to floor footprints, sorted into kinds and
 * painted in layers on a canvas, where later paint covers or tints earlier paint, so the drawing
 * order decides what stays visible. The map's bounds come from floors and walls and must be known
 * before the canvas exists. The finished picture carries its west edge, north edge and map height,
 * which lets a route be drawn later in the same coordinates.
 */
#include "LevelPicture.h"

// Static: the window program links an stb writer of its own, and this one stays private.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

#include "bot/LevelMap.h"
#include "level/Checkpoint.h"
#include "level/Collectibles.h"
#include "level/DeliveryTrigger.h"
#include "level/LevelManager.h"
#include "level/Mechanisms.h"
#include "level/Pallet.h"
#include "level/Props.h"
#include "level/RodeoLevelManager.h"
#include "level/Walkers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"

namespace trovanix::app {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// One colour per kind of thing, the same in the legend.
constexpr Rgb kBackground{40, 40, 46};
constexpr Rgb kFloor{222, 219, 208};
constexpr Rgb kSnow{236, 246, 255};
constexpr Rgb kWall{70, 70, 78};
constexpr Rgb kRack{110, 128, 160};
constexpr Rgb kPallet{150, 96, 48};
constexpr Rgb kPoint{40, 150, 70};
constexpr Rgb kProp{235, 140, 30};
constexpr Rgb kHazard{210, 40, 40};
constexpr Rgb kMechanism{140, 70, 170};
constexpr Rgb kConveyor{80, 150, 190};
constexpr Rgb kZone{175, 170, 200};
constexpr Rgb kFinish{120, 210, 120};
constexpr Rgb kCheckpoint{230, 200, 40};
constexpr Rgb kLetter{40, 90, 220};
constexpr Rgb kPoster{200, 40, 170};
constexpr Rgb kWalker{200, 60, 140};
constexpr Rgb kForklift{250, 200, 20};
constexpr Rgb kRoute{230, 30, 30};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kInk{20, 20, 24};

// A 3 x 5 font for labels: each glyph is five rows of three bits, top row first.
const std::map<char, std::array<std::uint8_t, 5>>& font() {
    static const std::map<char, std::array<std::uint8_t, 5>> f = {
        {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
        {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
        {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
        {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
        {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
        {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
        {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
        {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
        {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
        {'-', {0, 0, 7, 0, 0}}, {'/', {1, 1, 2, 4, 4}}, {'.', {0, 0, 0, 0, 2}}, {' ', {0, 0, 0, 0, 0}},
    };
    return f;
}

// Owns the picture while it is drawn on. Shapes come in as floor coordinates in metres and end in
// put(), which clips to the picture, so callers may pass things that lie partly or wholly outside
// it.
class Canvas {
public:
    Canvas(float minX, float minZ, float maxX, float maxZ, int legendRows)
        : minX_(minX - kMargin), maxZ_(maxZ + kMargin) {
        // The margin is added on both sides: a floor 20 metres wide takes 22 metres of picture.
        // Rounding up keeps the last partial pixel.
        mapW_ = static_cast<int>(std::ceil((maxX - minX + 2 * kMargin) * kMapPixelsPerMetre));
        mapH_ = static_cast<int>(std::ceil((maxZ - minZ + 2 * kMargin) * kMapPixelsPerMetre));
        // 640 pixels is enough for the legend's six columns even when the level is narrow; the map
        // then sits at the left and the rest stays background.
        pic_.width = std::max(mapW_, 640);
        pic_.height = mapH_ + legendRows * kLegendRow + 8;
        pic_.westX = minX_;
        pic_.northZ = maxZ_;
        pic_.mapHeight = mapH_;
        // The cast comes first so the whole product is computed in size_t and not in int.
        pic_.rgb.assign(static_cast<std::size_t>(pic_.width) * pic_.height * 3, 0);
        for (int y = 0; y < pic_.height; ++y)
            for (int x = 0; x < pic_.width; ++x) put(x, y, kBackground);
    }
    // Draws on a picture made before.
    explicit Canvas(LevelPicture&& picture)
        : minX_(picture.westX), maxZ_(picture.northZ), mapW_(picture.width), mapH_(picture.mapHeight),
          pic_(std::move(picture)) {}

    // Floor point to pixel (north up).
    float px(float x) const { return (x - minX_) * kMapPixelsPerMetre; }
    // Z grows northwards while pixel rows grow downwards, hence the subtraction: maxZ_ itself
    // lands on row 0.
    float py(float z) const { return (maxZ_ - z) * kMapPixelsPerMetre; }

    // Blends c over what is there. Hazard green 40 at alpha 0.45 over floor green 219 gives 219 *
    // 0.55 + 40 * 0.45 = 138. At alpha 1 the old colour is replaced.
    void put(int x, int y, Rgb c, float alpha = 1) {
        if (x < 0 || y < 0 || x >= pic_.width || y >= pic_.height) return;
        std::uint8_t* p = &pic_.rgb[(static_cast<std::size_t>(y) * pic_.width + x) * 3];
        for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(std::lround(p[i] * (1 - alpha) + c[i] * alpha));
    }

    // Tests the pixels of a square around the shape and paints those whose centre lies in it. A
    // pixel is painted once per call, so the alpha stays even inside one shape, while two
    // overlapping shapes tint twice.
    void fill(const bot::Footprint& f, Rgb c, float alpha = 1) {
        // The sum of both half sizes is at least the distance to a corner, so the square holds the
        // shape at whatever angle it is turned.
        const float r = (std::fabs(f.halfX) + std::fabs(f.halfZ)) * kMapPixelsPerMetre + 1;
        const float cx = px(f.center.x), cy = py(f.center.z);
        // Thin things still show: a pixel's centre within half a pixel of the shape counts.
        const float slack = 0.5f / kMapPixelsPerMetre;
        for (int y = static_cast<int>(cy - r); y <= static_cast<int>(cy + r); ++y)
            for (int x = static_cast<int>(cx - r); x <= static_cast<int>(cx + r); ++x)
                if (f.contains(floorAt(x + 0.5f, y + 0.5f), slack)) put(x, y, c, alpha);
    }

    // Lines run along the true edge, so half of the width falls outside the footprint.
    void outline(const bot::Footprint& f, Rgb c, float width = 2) {
        const bot::P2 a = f.axisX * f.halfX, b = f.axisZ * f.halfZ;
        // The corners must go round the rectangle in order; swapping two of them would draw
        // diagonals.
        const bot::P2 k[4] = {f.center - a - b, f.center + a - b, f.center + a + b, f.center - a + b};
        for (int i = 0; i < 4; ++i) line(k[i], k[(i + 1) % 4], c, width);
    }

    // The radius is in pixels, not metres, so markers keep their size if the map scale changes.
    void disc(bot::P2 at, float radiusPx, Rgb c) {
        const float cx = px(at.x), cy = py(at.z);
        for (int y = static_cast<int>(cy - radiusPx - 1); y <= static_cast<int>(cy + radiusPx + 1); ++y)
            for (int x = static_cast<int>(cx - radiusPx - 1); x <= static_cast<int>(cx + radiusPx + 1); ++x) {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                if (dx * dx + dy * dy <= radiusPx * radiusPx) put(x, y, c);
            }
    }

    // A line of `width` pixels; with dash > 0, dashes and gaps of that many pixels.
    void line(bot::P2 a, bot::P2 b, Rgb c, float width, float dash = 0) {
        const float x0 = px(a.x), y0 = py(a.z), x1 = px(b.x), y1 = py(b.z);
        const float len = std::hypot(x1 - x0, y1 - y0);
        // Two stamps per pixel of length leave no gaps. The minimum of 1 avoids dividing by zero
        // when both ends meet, which then gives a dot.
        const int steps = std::max(1, static_cast<int>(len * 2));
        for (int i = 0; i <= steps; ++i) {
            // The stamps overlap, which is why lines are opaque: a see-through colour would build
            // up along the way.
            const float t = static_cast<float>(i) / steps;
            // With dash 5, pixels 0 to 5 of each 10 are drawn and the rest skipped, counted from
            // point a.
            if (dash > 0 && std::fmod(t * len, 2 * dash) > dash) continue;
            stamp(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
        }
    }

    // Text in the 3 x 5 font, `scale` pixels a dot, centred on a floor point.
    void label(bot::P2 at, const std::string& text, Rgb c, int scale = 2) {
        // A letter takes three dots plus one of gap, and the last gap is dropped: "FINISH" at
        // scale 2 is 6 * 8 - 2 = 46 pixels wide.
        const int w = static_cast<int>(text.size()) * 4 * scale - scale;
        textAt(static_cast<int>(px(at.x)) - w / 2, static_cast<int>(py(at.z)) - 5 * scale / 2, text, c, scale);
    }

    // x and y are the top left pixel of the first letter. Bit value 4 of a glyph row is its left
    // dot and 1 its right dot.
    void textAt(int x, int y, const std::string& text, Rgb c, int scale = 2) {
        for (char ch : text) {
            // Lower case is drawn as capitals. The cast to unsigned char is needed because toupper
            // is undefined for negative values other than EOF.
            const auto g = font().find(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
            if (g != font().end())
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if (g->second[row] & (4 >> col))
                            for (int sy = 0; sy < scale; ++sy)
                                for (int sx = 0; sx < scale; ++sx) put(x + col * scale + sx, y + row * scale + sy, c);
            // This step is outside the glyph test, so a character the font lacks leaves a blank of
            // normal width.
            x += 4 * scale;
        }
    }

    void swatch(int x, int y, Rgb c) {
        for (int dy = 0; dy < 12; ++dy)
            for (int dx = 0; dx < 12; ++dx) put(x + dx, y + dy, c);
    }

    int mapHeight() const { return mapH_; }
    // Moves the picture out, so nothing may be drawn on this canvas afterwards.
    LevelPicture take() { return std::move(pic_); }

    // In metres, unlike kLegendRow, which is in pixels.
    static constexpr float kMargin = 1.0f;
    static constexpr int kLegendRow = 18;

private:
    // The inverse of px() and py(). fill() passes pixel centres, hence its added halves.
    bot::P2 floorAt(float x, float y) const {
        return {minX_ + x / kMapPixelsPerMetre, maxZ_ - y / kMapPixelsPerMetre};
    }
    void stamp(float cx, float cy, float r, Rgb c) {
        // A thinner stamp could slip between pixel centres and leave holes in the line.
        r = std::max(r, 0.5f);
        for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
            for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                if (dx * dx + dy * dy <= r * r) put(x, y, c);
            }
    }

    // The floor coordinates of the picture's top left corner, margin included. pic_ is declared
    // after these fields, so the second constructor reads the picture's numbers before moving it.
    float minX_, maxZ_;
    int mapW_ = 0, mapH_ = 0;
    LevelPicture pic_;
};

// True for the ancestor itself too. A null ancestor gives false, because the loop ends before null
// is compared.
bool under(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The search starts at the object itself, then goes up, so a collider on a child part is still
// recognised by a component on its root.
template <class T>
bool hasInParents(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->GetComponent<T>()) return true;
    return false;
}

// How a collider is drawn. Skip leaves it out of the shape list; the finish, letters, poster and
// forklift have no kind, since they are drawn from other sources.
enum class Kind { Skip, Floor, Snow, Wall, Rack, Pallet, Point, Prop, Hazard, Mechanism, Conveyor, Zone, Checkpoint, Walker };

// The first match wins, so the order of the tests matters. y0 and y1 are the collider's lowest and
// highest heights.
Kind kindOf(const Collider& c, const GameObject* forkliftRoot, float y0, float y1) {
    const GameObject& o = c.gameObject();
    // The forklift is painted separately at the end, over the level.
    if (under(&o, forkliftRoot)) return Kind::Skip;
    if (c.isTrigger) {
        if (o.CompareTag("Snow")) return Kind::Snow;
        if (o.GetComponent<DeliveryTrigger>()) return Kind::Point;
        if (o.GetComponent<checkpoint>()) return Kind::Checkpoint;
        if (o.GetComponent<DiscqualifyScript>() || hasInParents<RodeoHuman>(o)) return Kind::Hazard;
        if (o.GetComponent<ConveyorBelt>()) return Kind::Conveyor;
        if (o.GetComponent<PressurePlate>()) return Kind::Mechanism;
        // Letters, the poster, probes of pallets: drawn as themselves, or not at all.
        if (hasInParents<CollectibleObject>(o) || hasInParents<palletBase>(o) || o.GetComponent<FinishLine>())
            return Kind::Skip;
        return Kind::Zone;
    }
    // Solids that end at 0.06 or lower count as ground. This comes before the component tests, so
    // a flat part of a mechanism is drawn as floor.
    if (y1 <= 0.06f) return o.CompareTag("Snow") ? Kind::Snow : Kind::Floor;
    if (y0 >= 2.6f) return Kind::Skip;  // overhead: the forklift passes under it
    // Must come before the rigidbody test below, or a pallet with a movable body would be taken
    // for a prop.
    if (hasInParents<palletBase>(o) || o.CompareTag("Paleta")) return Kind::Pallet;
    if (hasInParents<HumanAnimatedBase>(o)) return Kind::Walker;
    if (hasInParents<CollectibleObject>(o)) return Kind::Skip;
    if (hasInParents<BigDoor>(o) || hasInParents<Mechanism>(o) || hasInParents<PressurePlate>(o) ||
        hasInParents<TransmissionRoller>(o) || hasInParents<SecurityCheckBase>(o))
        return Kind::Mechanism;
    // A conveyor's frame stands beside its belt, under one parent.
    if (o.parent() && o.parent()->GetComponentInChildren<ConveyorBelt>()) return Kind::Conveyor;
    if (o.CompareTag("WallColliders")) return Kind::Wall;
    const Rigidbody* rb = c.attachedRigidbody();
    // A body that physics can move is a loose prop; a kinematic one goes on to the next test.
    if (rb && !rb->isKinematic) return Kind::Prop;
    // Objects that cost a penalty count as props even when they are fixed in place.
    if (hasInParents<CrashPenaltyObject>(o) || hasInParents<TimePenaltyOnCollision>(o)) return Kind::Prop;
    return Kind::Rack;
}

}  // namespace

// Works without a readable map too, but then leaves out the finish, the pallet numbers and the
// forklift's own drawing. Throws std::runtime_error if floors and walls give no area.
LevelPicture DrawLevelPicture(Engine& engine) {
    bot::LevelMap map;
    const bool haveMap = map.read(engine);
    // With null here, kindOf() sorts the forklift's colliders like those of other objects.
    const GameObject* forkliftRoot = haveMap ? map.root : nullptr;

    struct Shape {
        Kind kind;
        bot::Footprint f;
    };
    std::vector<Shape> shapes;
    // The bounds start inside out, so a level without floor or wall still has minX above maxX and
    // fails the check below.
    float minX = 1e9f, minZ = 1e9f, maxX = -1e9f, maxZ = -1e9f;
    for (Collider* c : engine.FindObjectsOfType<Collider>()) {
        if (!c->isActiveAndEnabled()) continue;
        bot::Footprint f;
        float y0 = 0, y1 = 0;
        if (!bot::LevelMap::footprintOf(*c, f, y0, y1)) continue;
        const Kind k = kindOf(*c, forkliftRoot, y0, y1);
        if (k == Kind::Skip) continue;
        shapes.push_back({k, f});
        // Snow, zones and loose things do not widen the picture; parts of them beyond the bounds
        // are clipped.
        if (k == Kind::Floor || k == Kind::Wall) {
            // Half the extent of the turned rectangle along world x and z. With half sizes 2 and 1
            // at 45 degrees this is 0.707 * 2 + 0.707 * 1 = 2.12.
            const float rx = std::fabs(f.axisX.x) * f.halfX + std::fabs(f.axisZ.x) * f.halfZ;
            const float rz = std::fabs(f.axisX.z) * f.halfX + std::fabs(f.axisZ.z) * f.halfZ;
            minX = std::min(minX, f.center.x - rx), maxX = std::max(maxX, f.center.x + rx);
            minZ = std::min(minZ, f.center.z - rz), maxZ = std::max(maxZ, f.center.z + rz);
        }
    }
    if (haveMap) {
        // Large floors or far walls are cut to one metre beyond the map's own bounds: a floor
        // reaching x = 30 with map.maxX = 20 ends at 21, before the canvas margin.
        minX = std::max(minX, map.minX - 1), maxX = std::min(maxX, map.maxX + 1);
        minZ = std::max(minZ, map.minZ - 1), maxZ = std::min(maxZ, map.maxZ + 1);
    }
    if (!(minX < maxX && minZ < maxZ)) throw std::runtime_error("the level has no floor to draw");

    constexpr int kLegendRows = 3;
    Canvas cv(minX, minZ, maxX, maxZ, kLegendRows);
    // Floor and snow first, zones over them, solids on top.
    for (Kind layer : {Kind::Floor, Kind::Snow}) {
        // One full pass per layer keeps snow above floor, whatever order the engine lists the
        // colliders in.
        for (const Shape& s : shapes)
            if (s.kind == layer) cv.fill(s.f, layer == Kind::Floor ? kFloor : kSnow);
    }
    // kindOf() skips triggers that hold a FinishLine, so the finish is drawn here from the map's
    // volume. Solids painted later may cover its label.
    if (haveMap && map.finishVolume) {
        bot::Footprint f;
        float y0 = 0, y1 = 0;
        if (bot::LevelMap::footprintOf(*map.finishVolume, f, y0, y1)) {
            cv.fill(f, kFinish, 0.7f);
            cv.outline(f, kPoint, 2);
            cv.label(f.center, "FINISH", kInk);
        }
    }
    for (const Shape& s : shapes) {
        switch (s.kind) {
            case Kind::Zone: cv.fill(s.f, kZone, 0.35f), cv.outline(s.f, kZone, 1); break;
            case Kind::Hazard: cv.fill(s.f, kHazard, 0.45f), cv.outline(s.f, kHazard, 2); break;
            case Kind::Checkpoint: cv.fill(s.f, kCheckpoint, 0.5f), cv.outline(s.f, kCheckpoint, 2); break;
            // Outline alone, so the floor inside the delivery point stays readable.
            case Kind::Point: cv.outline(s.f, kPoint, 3); break;
            default: break;
        }
    }
    // Solids are opaque and share one pass; where two overlap, the later one in the list shows.
    for (const Shape& s : shapes) {
        switch (s.kind) {
            case Kind::Wall: cv.fill(s.f, kWall); break;
            case Kind::Rack: cv.fill(s.f, kRack); break;
            case Kind::Prop: cv.fill(s.f, kProp); break;
            case Kind::Mechanism: cv.fill(s.f, kMechanism); break;
            case Kind::Conveyor: cv.fill(s.f, kConveyor); break;
            case Kind::Walker: cv.fill(s.f, kWalker); break;
            case Kind::Pallet: cv.fill(s.f, kPallet); break;
            default: break;
        }
    }
    // Walkers' paths: their waypoints in order.
    for (HumanAnimatedBase* h : engine.FindObjectsOfType<HumanAnimatedBase>()) {
        std::vector<bot::P2> pts;
        // Empty waypoint slots are dropped, and the line then joins the neighbours on either side.
        for (GameObject* w : h->_waypoints)
            if (w) pts.push_back(bot::flat(w->transform().position()));
        for (std::size_t i = 1; i < pts.size(); ++i) cv.line(pts[i - 1], pts[i], kWalker, 2, 5);
        // With two points the way back is the same line, and its dashes, counted from the other
        // end, could fill the gaps.
        if (h->_loop && pts.size() > 2) cv.line(pts.back(), pts.front(), kWalker, 2, 5);
        for (bot::P2 p : pts) cv.disc(p, 3, kWalker);
    }
    // Each pallet with its number, a dashed line to its point and the same number there.
    if (haveMap) {
        for (const bot::PalletInfo& p : map.pallets) {
            // Pallets without an active body are left out, but the others keep their numbers,
            // which come from the index and not from a running count.
            if (!p.bodyObject || !p.bodyObject->activeInHierarchy()) continue;
            const std::string n = std::to_string(p.index + 1);
            const bot::P2 at = p.center();
            if (p.deliveryPoint) {
                const bot::P2 to = bot::flat(p.deliveryPoint->transform().position());
                // The line goes first so that it does not cross out this pallet's two numbers.
                cv.line(at, to, kPoint, 1.5f, 6);
                cv.label(to, n, kPoint, 3);
            }
            cv.label(at, n, kWhite, 3);
        }
    }
    // Snowballs and nutcrackers, letters and the poster.
    for (SnowBall* s : engine.FindObjectsOfType<SnowBall>()) {
        const bot::P2 at = bot::flat(s->transform().position());
        // The larger dark disc leaves a rim two pixels wide, without which white would be lost on
        // the pale floor and snow.
        cv.disc(at, 9, kInk), cv.disc(at, 7, kWhite);
    }
    for (Nutcracker* n : engine.FindObjectsOfType<Nutcracker>()) {
        const bot::P2 at = bot::flat(n->transform().position());
        cv.disc(at, 8, kHazard), cv.label(at, "N", kWhite);
    }
    for (CollectibleObject* c : engine.FindObjectsOfType<CollectibleObject>()) {
        const bot::P2 at = bot::flat(c->transform().position());
        cv.disc(at, 9, c->_thisIsSafetyPoster ? kPoster : kLetter);
        // The first letter of the name stands for the item; an empty name gives a disc without
        // text.
        cv.label(at, c->_thisIsSafetyPoster ? "P" : c->_collectibleName.substr(0, 1), kWhite);
    }
    // The forklift where it starts, with a nose mark pointing the way it faces.
    if (haveMap) {
        for (Collider* c : map.root->GetComponentsInChildren<Collider>()) {
            bot::Footprint f;
            float y0 = 0, y1 = 0;
            // Triggers and parts lying flat on the ground are left out, so the shape shows the
            // solid body.
            if (!c->isTrigger && bot::LevelMap::footprintOf(*c, f, y0, y1) && y1 > 0.06f) cv.fill(f, kForklift);
        }
    }
    if (haveMap) {
        const bot::P2 a = map.axlePoint();
        // Drawn after the body, which would otherwise hide the part of the mark that starts at the
        // axle.
        cv.line(a, a + map.forward() * 2.0f, kInk, 3);
    }

    // The legend under the map.
    struct Entry {
        Rgb c;
        const char* name;
    };
    // Uses the constants the drawing uses, so a changed colour stays in step. ROUTE is listed
    // although the route is added later by DrawRoute().
    const Entry legend[] = {
        {kWall, "WALL"},      {kRack, "RACK"},        {kPallet, "PALLET"},    {kPoint, "POINT"},
        {kProp, "PROP"},      {kMechanism, "MECHANISM"}, {kConveyor, "CONVEYOR"}, {kHazard, "HAZARD"},
        {kZone, "ZONE"},      {kCheckpoint, "CHECKPOINT"}, {kFinish, "FINISH"},  {kLetter, "LETTER"},
        {kPoster, "POSTER"},  {kWalker, "WALKER"},    {kSnow, "SNOW"},        {kRoute, "ROUTE"},
    };
    // Rounds up: 16 entries in 3 rows give (16 + 2) / 3 = 6 per row. From 19 entries on there
    // would be 7, and the seventh column would start at x = 630, past what the 640 pixel minimum
    // can hold.
    const int perRow = (static_cast<int>(std::size(legend)) + kLegendRows - 1) / kLegendRows;
    int i = 0;
    for (const Entry& e : legend) {
        // Entry 7 falls in column 1 of row 1, at x = 6 + 104 = 110 and 6 + 18 = 24 pixels below
        // the map.
        const int x = 6 + (i % perRow) * 104, y = cv.mapHeight() + 6 + (i / perRow) * Canvas::kLegendRow;
        cv.swatch(x, y, e.c);
        cv.textAt(x + 16, y + 1, e.name, kWhite);
        ++i;
    }
    return cv.take();
}

// Draws on the given picture in place, using the edges stored in it to place the points. An empty
// route returns before the picture is moved and leaves it as it was.
void DrawRoute(LevelPicture& picture, const std::vector<bot::P2>& route) {
    if (route.empty()) return;
    Canvas cv(std::move(picture));
    for (std::size_t i = 1; i < route.size(); ++i) cv.line(route[i - 1], route[i], kRoute, 2.5f);
    // The start is a ring and the end a full disc. For a route of one point the end disc covers
    // the ring's centre, leaving a solid dot.
    cv.disc(route.front(), 6, kRoute), cv.disc(route.front(), 3.5f, kFloor);
    cv.disc(route.back(), 5, kRoute);
    picture = cv.take();
}

void WriteLevelPicture(const LevelPicture& picture, const std::string& file) {
    if (picture.width <= 0 || picture.height <= 0) throw std::runtime_error(file + ": the picture is empty");
    // Three bytes per pixel and rows without padding, so the stride is width * 3. The writer
    // returns 0 on failure, which becomes an exception naming the file.
    if (!stbi_write_png(file.c_str(), picture.width, picture.height, 3, picture.rgb.data(), picture.width * 3))
        throw std::runtime_error(file + ": cannot write the picture");
}

}  // namespace trovanix::app
