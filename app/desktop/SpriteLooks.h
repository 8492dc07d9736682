#pragma once
// The game's sprites have names but no pictures here: each name gets a flat look from this table
// (a shape, a fill and a symbol drawn over it). Numbered families of item pictures ("paints_3",
// "drivers_12", "poster_160", ...) share their family's look, paints taking their colour from a
// fixed palette by number. Names the table does not know get one plain, neutral panel, so an
// unknown sprite is visible and never a random colour.

#include <cstdint>
#include <string_view>

namespace trovanix::desktop {

enum class SpriteShape : std::uint8_t { Rect, Rounded, Pill, Circle, None };

enum class SpriteSymbol : std::uint8_t {
    None, ArrowUp, ArrowDown, ArrowLeft, ArrowRight, Pause, Wheel, Check, Cross, Camera, Clock,
    Letter, Box, Star, Pedal, Lever, Tilt, Gamepad, Question, Triangle, Dot, Slider, Lock,
    Person, Forklift, Coin, Glow, Tag
};

struct SpriteLook {
    SpriteShape shape = SpriteShape::Rounded;
    std::uint32_t fill = 0xFF5A6470;    // 0xAARRGGBB
    std::uint32_t symbolColor = 0xFFFFFFFF;
    SpriteSymbol symbol = SpriteSymbol::None;
    float rounding = 0.18f;  // of the smaller side
    bool border = false;     // a thin lighter edge
    bool operator==(const SpriteLook&) const = default;
};

// The look of a sprite name; `known` (when given) tells whether the table has the name.
SpriteLook LookOf(std::string_view spriteName, bool* known = nullptr);

}  // namespace trovanix::desktop
