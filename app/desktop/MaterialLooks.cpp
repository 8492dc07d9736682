/*
 * Gives each material name a flat colour, for drawing without textures. MaterialColor() looks in a
 * fixed table first, then tries the two numbered families, forklift paints and drivers' clothes,
 * whose colours come from short palettes that repeat in darker shades. A name that matches nothing
 * gets a light grey, and the caller can ask to be told.
 */
#include "MaterialLooks.h"

#include <charconv>
#include <map>
#include <string>

namespace trovanix::desktop {

namespace {

// Splits 0xRRGGBB into parts from 0 to 1 and darkens them by shade; alpha stays 1. For example
// 0xFF8000 with shade 0.8 gives about (0.8, 0.4, 0).
Color rgb(unsigned hex, float shade = 1.0f) {
    return Color(static_cast<float>((hex >> 16) & 255) / 255.0f * shade, static_cast<float>((hex >> 8) & 255) / 255.0f * shade,
                 static_cast<float>(hex & 255) / 255.0f * shade, 1);
}

// Built at the first call and kept. The std::less<> comparison lets find() take a string_view
// without making a std::string for each lookup.
const std::map<std::string, unsigned, std::less<>>& table() {
    static const std::map<std::string, unsigned, std::less<>> t = {
        // Floors, walls and racks, by the levels' looks.
        {"warehouse_floor", 0x8C8F91}, {"warehouse_wall", 0xC9C3B6}, {"rack_steel", 0x2F6FB3},
        {"floor_epoxy_white", 0xD9DEE1}, {"wall_insulated", 0xE6EBEE}, {"rack_white", 0xF0F0EC},
        {"floor_asphalt", 0x4A4D50}, {"wall_corrugated", 0x8E9AA3}, {"rack_orange", 0xE37A1F},
        {"floor_concrete_light", 0xB5B1A8}, {"wall_brick", 0xA24F38}, {"rack_green", 0x3C9A4A},
        {"floor_steel_plate", 0x6F767C}, {"wall_concrete_dark", 0x5C5D5E}, {"rack_red", 0xC23B30},
        {"floor_tiles", 0xCFC7B8}, {"wall_glass", 0x9CC4D6}, {"rack_wood", 0xA87A48},
        {"floor_concrete_stained", 0x8F8676}, {"wall_panel_grey", 0x9A9EA2}, {"rack_yellow", 0xE6C229},
        {"floor_polished", 0xB9BEC2}, {"wall_panel_blue", 0x4E79A8}, {"rack_blue", 0x2E5FA8},
        {"floor_snow", 0xEEF3F7}, {"wall_timber", 0x8A5E3B}, {"rack_frosted", 0xBFD8E6},
        {"floor_grass_mat", 0x6DAA4C}, {"wall_pastel", 0xF2C6D8}, {"rack_pastel", 0xB8E0C8},
        {"floor_sand", 0xE2CC96}, {"wall_beach_hut", 0x5BB5D5}, {"rack_bamboo", 0xC9B271},
        {"floor_straw", 0xD6B860}, {"wall_barn", 0x8E2F25}, {"rack_rotten_wood", 0x5E4B36},
        {"floor_red_carpet", 0xA3202A}, {"wall_gold", 0xD4AF37}, {"rack_festive", 0x1F7A3F},
        // Loads, props and markings.
        {"concrete", 0xA7A39B}, {"crate", 0xA86F3A}, {"barrier_striped", 0xE0B020},
        {"pallet_wood", 0xC9A46B}, {"cardboard_boxes", 0xB9874F}, {"cardboard", 0xC19A6B},
        {"delivery_marking", 0x3FB45A}, {"finish_zone", 0x2F8FD8}, {"zone_red", 0xD0453A},
        {"marker_yellow", 0xF5D10F}, {"letter_gold", 0xF2C230}, {"poster_frame", 0x2A2A2A},
        {"door_metal", 0x7D858C}, {"belt", 0x2E3134}, {"roller_steel", 0x9AA2A8},
        {"scales_plate", 0x8D959B}, {"scales_digits", 0x40E060}, {"scales_off", 0x303538},
        {"monitor_idle", 0x2B3A4A}, {"monitor_processing", 0x2F9FD8}, {"monitor_error", 0xD8352A},
        {"lamp_green", 0x4CE07A}, {"cone_orange", 0xF26B1D}, {"basketball", 0xE0702A},
        {"pin_white", 0xF4F4F0}, {"nutcracker", 0xB3262E}, {"snow", 0xF5F8FA},
        {"truck_white", 0xE9ECEE}, {"tyre", 0x1C1C1C}, {"worker_vest", 0xF28C1A},
        {"plate_yellow", 0xE8C22A},
        // Training courses and the tutorial.
        {"checkpoint_active", 0x2FD0E0}, {"checkpoint_collected", 0x5A6A70}, {"tutorial_sign", 0x3D7FD6},
        // An item the player has not unlocked yet: a dark silhouette.
        {"locked", 0x3A3F45},
        // The forklift's own parts.
        {"forklift", 0xE8B21E}, {"steel", 0x3C4146}, {"rubber", 0x1C1C1C}, {"glass", 0x8FB8D0},
    };
    return t;
}

// Forklift paints: paint_0 is the maker's yellow; past the palette's end the colours come round
// again, darker.
constexpr unsigned kPaints[] = {0xE8B21E, 0xD0453A, 0x2F72C4, 0x2FA55A, 0xE98A1E, 0x7A4FC0,
                                0x2A2D30, 0xEDEDED, 0x8A9098, 0x2FB5B0, 0xE05A9A, 0x6B4A2A};
// Drivers' work clothes.
constexpr unsigned kClothes[] = {0x2F4F7F, 0xF28C1A, 0xD9E021, 0x4A5A3A, 0x7F2F2F,
                                 0x3C6E8F, 0x5A5A5A, 0x2F7F5F, 0x8F6F3F, 0x6F3F8F};

// The number after a family's prefix ("paint_12" -> 12), if the whole rest is digits.
bool numbered(std::string_view name, std::string_view prefix, unsigned& n) {
    // A bare prefix such as "paint_" is refused here, so at least one character follows it.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view digits = name.substr(prefix.size());
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The whole rest must have been read, so "paint_12x" fails, and numbers from 1000 up are
    // refused. n may have been written even when the result is false, so use it only after true.
    return ec == std::errc() && end == digits.data() + digits.size() && n < 1000;
}

template <std::size_t N>
Color fromPalette(const unsigned (&palette)[N], unsigned n) {
    // Each full round through the palette is a fifth darker, for three rounds. With the 12 paints,
    // paint_12 is colour 0 at 0.8 and paint_25 is colour 1 at 0.6; paint_36 is back to colour 0 at
    // full brightness.
    const float shade = 1.0f - 0.2f * static_cast<float>((n / N) % 3);
    return rgb(palette[n % N], shade);
}

}  // namespace

// The table comes first, so an entry added there under a name like "paint_3" would override the
// palette. known may be null when the caller does not care.
Color MaterialColor(std::string_view material, bool* known) {
    if (known) *known = true;
    if (const auto it = table().find(material); it != table().end()) return rgb(it->second);
    unsigned n = 0;
    if (numbered(material, "paint_", n)) return fromPalette(kPaints, n);
    if (numbered(material, "driver_", n)) return fromPalette(kClothes, n);
    if (known) *known = false;
    // Unknown names still get a usable colour, so a missing entry shows as plain grey and does not
    // stop the drawing.
    return rgb(0xD8D8D8);
}

}  // namespace trovanix::desktop
