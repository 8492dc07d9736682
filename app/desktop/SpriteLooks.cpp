/*
 * Turns a sprite name into a flat look through three steps, tried in order: an exact lookup in a
 * hash table, then the numbered and prefixed families, then a fallback. LookOf is the entry point,
 * and the rest is private to this unit. The order matters, because names such as "button_green"
 * share a prefix with a family and must be settled by the table first. The table is built once on
 * first use and is constant afterwards, so a lookup changes no shared state and hands back a copy.
 */
#include "SpriteLooks.h"

#include <string>
#include <unordered_map>

namespace trovanix::desktop {

namespace {

using S = SpriteShape;
using Y = SpriteSymbol;

// Colours are 0xAARRGGBB, so the first byte is opacity. FF is solid, while kControl's B0 is 176 of
// 255, about 69%, which lets the scene show through the driving controls.
constexpr std::uint32_t kGreen = 0xFF2FA55A, kRed = 0xFFD0453A, kBlue = 0xFF2F72C4, kOrange = 0xFFE98A1E;
constexpr std::uint32_t kDark = 0xE6202830, kPanel = 0xF0303A46, kControl = 0xB0222A33, kGold = 0xFFF2C230;
constexpr std::uint32_t kGrey = 0xFF8A9098, kWhite = 0xFFFFFFFF;

// Looked up by the sprite's name as it is, without making a string of it (a name longer than a
// string's inline buffer would be an allocation per sprite per frame).
struct NameHash {
    using is_transparent = void;
    // Both this hash and the std::equal_to<> below must be transparent for find() to take a
    // string_view. It works because the standard gives a string and a string_view with the same
    // characters the same hash, so keys stored as std::string are found without a copy.
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Table = std::unordered_map<std::string, SpriteLook, NameHash, std::equal_to<>>;

// The static inside is built on the first call and lives until the program ends, so references and
// iterators into it stay valid for every caller.
const Table& table() {
    // Each row fills SpriteLook by position: shape, fill, symbol colour, symbol, rounding, border.
    // Reordering the struct's fields, or adding one in the middle, would silently shift these
    // values. The key must match the sprite's name exactly, including case.
    static const Table t = {
        // Buttons and panels
        {"button_green", {S::Rounded, kGreen, kWhite, Y::None, 0.25f, true}},
        {"button_red", {S::Rounded, kRed, kWhite, Y::None, 0.25f, true}},
        {"button_blue", {S::Rounded, kBlue, kWhite, Y::None, 0.25f, true}},
        {"button_orange", {S::Rounded, kOrange, kWhite, Y::None, 0.25f, true}},
        {"popup_background", {S::Rounded, kPanel, kWhite, Y::None, 0.04f, true}},
        {"panel_background", {S::Rounded, 0xF0262E38, kWhite, Y::None, 0.05f, false}},
        {"summary_background", {S::Rect, 0xF21B232C, kWhite, Y::None, 0, false}},
        {"loading_background", {S::Rect, 0xFF151B22, kWhite, Y::None, 0, false}},
        {"blocker", {S::Rect, kWhite, kWhite, Y::None, 0, false}},
        {"banner_background", {S::Pill, 0xF0203040, kWhite, Y::None, 0.5f, true}},
        {"banner_red", {S::Pill, 0xF0B83228, kWhite, Y::None, 0.5f, true}},
        {"bar_fill", {S::Rounded, kGold, kWhite, Y::None, 0.5f, false}},
        // Driving controls
        {"pedal_forward", {S::Rounded, 0xC02F8F4E, kWhite, Y::Pedal, 0.15f, true}},
        {"pedal_reverse", {S::Rounded, 0xC0B23A32, kWhite, Y::Pedal, 0.15f, true}},
        {"forks_up", {S::Circle, kControl, kWhite, Y::ArrowUp, 0.5f, true}},
        {"forks_down", {S::Circle, kControl, kWhite, Y::ArrowDown, 0.5f, true}},
        {"fork_lever", {S::Pill, kControl, kWhite, Y::Lever, 0.5f, true}},
        {"tilt_back", {S::Circle, kControl, kWhite, Y::Tilt, 0.5f, true}},
        {"tilt_front", {S::Circle, kControl, kWhite, Y::Tilt, 0.5f, true}},
        {"camera_view", {S::Circle, kControl, kWhite, Y::Camera, 0.5f, true}},
        {"forks_camera", {S::Circle, kControl, kGold, Y::Camera, 0.5f, true}},
        {"forks_camera_on", {S::Circle, kGold, 0xFF202830, Y::Camera, 0.5f, true}},  // the forks camera is on
        {"arrow_left", {S::Circle, kControl, kWhite, Y::ArrowLeft, 0.5f, true}},
        {"arrow_right", {S::Circle, kControl, kWhite, Y::ArrowRight, 0.5f, true}},
        {"steering_wheel", {S::None, 0, kWhite, Y::Wheel, 0.5f, false}},
        {"steering_slider", {S::Pill, kControl, kWhite, Y::Slider, 0.5f, true}},
        {"pause", {S::Circle, kControl, kWhite, Y::Pause, 0.5f, true}},
        {"gamepad_triggers", {S::Rounded, kControl, kWhite, Y::Gamepad, 0.3f, false}},
        {"gamepad_right_stick", {S::Circle, kControl, kWhite, Y::Dot, 0.5f, false}},
        {"gamepad_dpad", {S::Rounded, kControl, kWhite, Y::ArrowUp, 0.3f, false}},
        {"gamepad_help", {S::Circle, kControl, kWhite, Y::Question, 0.5f, true}},
        {"hand_drag", {S::Circle, kControl, kWhite, Y::ArrowRight, 0.5f, false}},  // the first-person look hint
        // Steering options and icons
        {"icon_wheel", {S::Circle, 0xFF3A4654, kWhite, Y::Wheel, 0.5f, false}},
        {"icon_buttons", {S::Rounded, 0xFF3A4654, kWhite, Y::ArrowRight, 0.2f, false}},
        {"icon_slider", {S::Rounded, 0xFF3A4654, kWhite, Y::Slider, 0.2f, false}},
        {"icon_gamepad", {S::Rounded, 0xFF3A4654, kWhite, Y::Gamepad, 0.2f, false}},
        {"icon_sensitivity_normal", {S::None, 0, kWhite, Y::Dot, 0.5f, false}},
        {"icon_sensitivity_high", {S::None, 0, kGold, Y::Star, 0.5f, false}},
        // HUD
        {"hud_timer", {S::Pill, 0xB0141A20, kWhite, Y::None, 0.5f, false}},
        {"hud_pallets", {S::Pill, 0xB0141A20, kGold, Y::Box, 0.5f, false}},
        {"hud_crashes", {S::Pill, 0xB0141A20, kRed, Y::Triangle, 0.5f, false}},
        {"crash_marker", {S::Circle, 0xC0D0453A, kWhite, Y::Cross, 0.5f, false}},
        {"tick", {S::Circle, 0xE02FA55A, kWhite, Y::Check, 0.5f, false}},
        // Challenges and rewards
        {"challenge_letters", {S::Circle, 0xFF6A4FB0, kWhite, Y::Letter, 0.5f, false}},
        {"challenge_time", {S::Circle, 0xFF2F72C4, kWhite, Y::Clock, 0.5f, false}},
        {"challenge_poster", {S::Circle, 0xFFB0509A, kWhite, Y::Box, 0.5f, false}},
        {"challenge_crashes", {S::Circle, 0xFFD0453A, kWhite, Y::Triangle, 0.5f, false}},
        {"challenge_extreme", {S::Circle, 0xFF8E1E1E, kGold, Y::Star, 0.5f, false}},
        {"challenge_badge", {S::Circle, kGreen, kWhite, Y::Check, 0.5f, false}},
        {"challenge_easy", {S::Circle, kGreen, kWhite, Y::Star, 0.5f, false}},
        {"challenge_hard", {S::Circle, kOrange, kWhite, Y::Star, 0.5f, false}},
        {"challenge_locked", {S::Circle, kGrey, kWhite, Y::Lock, 0.5f, false}},
        // The winter levels' challenges: their pictures are drawn over the circle (ItemPictures).
        {"challenge_snowball", {S::Circle, 0xFF3C7FC0, kWhite, Y::None, 0.5f, false}},
        {"challenge_nutcracker", {S::Circle, 0xFFB3262E, kWhite, Y::None, 0.5f, false}},
        {"challenge_xmas_letters", {S::Circle, 0xFF1F7A3F, kWhite, Y::None, 0.5f, false}},
        {"coin_grey", {S::Circle, 0xFF5E646C, 0xFF8A9098, Y::Star, 0.5f, true}},
        {"coin_red", {S::Circle, 0xFFC23B30, 0xFFFFD0C8, Y::Star, 0.5f, true}},
        {"coin_violet", {S::Circle, 0xFF7A4FC0, 0xFFE6D8FF, Y::Star, 0.5f, true}},
        {"coin_survival", {S::Circle, 0xFF2FA5B0, 0xFFD8FAFF, Y::Star, 0.5f, true}},
        {"box_survival", {S::Rounded, 0xFF2FA5B0, 0xFFD8FAFF, Y::Box, 0.15f, true}},
        {"coin_gold", {S::Circle, kGold, 0xFFFFF3C4, Y::Star, 0.5f, true}},
        {"box_grey", {S::Rounded, 0xFF5E646C, 0xFF8A9098, Y::Box, 0.15f, true}},
        {"box_gold", {S::Rounded, kGold, 0xFFFFF3C4, Y::Box, 0.15f, true}},
        {"tree_grey", {S::Circle, 0xFF5E646C, 0xFF8A9098, Y::Triangle, 0.5f, false}},
        {"tree_gold", {S::Circle, kGold, 0xFFFFF3C4, Y::Triangle, 0.5f, false}},
        {"mark_completed", {S::Circle, kGreen, kWhite, Y::Check, 0.5f, false}},
        {"mark_failed", {S::Circle, kRed, kWhite, Y::Cross, 0.5f, false}},
        {"ad_available", {S::Circle, kOrange, kWhite, Y::ArrowRight, 0.5f, false}},
        // Menus and the garage
        // The icons beside the menu buttons' labels (no shape of their own: the button is the shape).
        {"icon_play", {S::None, 0, kWhite, Y::ArrowRight, 0.5f, false}},
        {"icon_career", {S::None, 0, kGold, Y::Star, 0.5f, false}},
        {"icon_garage", {S::None, 0, kWhite, Y::Forklift, 0.5f, false}},
        {"icon_trials", {S::None, 0, kWhite, Y::Clock, 0.5f, false}},
        {"icon_license", {S::None, 0, kWhite, Y::Person, 0.5f, false}},
        {"icon_settings", {S::None, 0, kWhite, Y::Slider, 0.5f, false}},
        {"icon_more", {S::None, 0, kWhite, Y::Dot, 0.5f, false}},
        {"icon_reward", {S::None, 0, kGold, Y::Box, 0.5f, false}},
        {"icon_quit", {S::None, 0, kWhite, Y::Cross, 0.5f, false}},
        {"icon_back", {S::None, 0, kWhite, Y::ArrowLeft, 0.5f, false}},
        {"icon_yes", {S::None, 0, kWhite, Y::Check, 0.5f, false}},
        {"icon_no", {S::None, 0, kWhite, Y::Cross, 0.5f, false}},
        {"icon_help", {S::None, 0, kWhite, Y::Question, 0.5f, false}},
        {"dim_background", {S::Rect, 0xB0000000, kWhite, Y::None, 0, false}},
        {"currency_yellow", {S::Circle, kGold, 0xFFFFF3C4, Y::Coin, 0.5f, true}},
        {"currency_grey", {S::Circle, 0xFF5E646C, 0xFF8A9098, Y::Coin, 0.5f, true}},  // a price the player cannot pay
        {"new_item", {S::Pill, kRed, kWhite, Y::Star, 0.5f, false}},
        {"price_can_buy", {S::Pill, kGreen, kWhite, Y::None, 0.5f, false}},
        {"price_cant_buy", {S::Pill, kGrey, kWhite, Y::None, 0.5f, false}},
        {"reward_box_closed", {S::Rounded, kGold, 0xFF8E5A10, Y::Box, 0.12f, true}},
        {"reward_glow", {S::Circle, 0x60FFE080, kWhite, Y::Glow, 0.5f, false}},
        {"button_selected", {S::Rounded, kGreen, kWhite, Y::None, 0.25f, true}},
        {"button_not_selected", {S::Rounded, 0xFF3A4654, kWhite, Y::None, 0.25f, true}},
        {"tile_locked", {S::Rounded, 0xFF2A3038, 0xFF8A9098, Y::Lock, 0.1f, true}},
        {"tile_unlocked", {S::Rounded, 0xFF3A4654, kWhite, Y::None, 0.1f, true}},
        {"tile_purchased", {S::Rounded, 0xFF2F5A8A, kWhite, Y::None, 0.1f, true}},
        {"tile_used", {S::Rounded, 0xFF2F7A4A, kWhite, Y::Check, 0.1f, true}},
        {"tile_selection", {S::None, 0, kGold, Y::None, 0.1f, true}},
        {"tile_selection_locked", {S::None, 0, kGrey, Y::None, 0.1f, true}},
    };
    return t;
}


// The number after a family's prefix ("paints_12" -> 12); -1 when the rest is not a number.
int numberAfter(std::string_view name, std::string_view prefix) {
    // At least one character must follow the prefix, so "paints_" alone gives -1. The length test
    // comes first, and a name shorter than the prefix is turned away by it too.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) return -1;
    // Starts at 0, so leading zeros do no harm: "007" gives 7.
    int n = 0;
    for (char c : name.substr(prefix.size())) {
        // The size test runs before the next digit is added, which keeps n far from overflow. At
        // 100000 one more digit is still taken, so the largest result is 1000009; at 100001 or
        // more a further digit makes the whole name fail. A sign, a space or a letter anywhere in
        // the rest fails as well, so "paints_3b" is no number.
        if (c < '0' || c > '9' || n > 100000) return -1;
        n = n * 10 + (c - '0');
    }
    // Zero is a valid number, so callers must test for >= 0 and not for a true value.
    return n;
}

// Numbered item pictures, by family.
bool familyLook(std::string_view n, SpriteLook& out) {
    // Twelve colours, picked by the item's number. Changing their order or their count recolours
    // existing items, since the number is reduced by the array's length.
    static constexpr std::uint32_t paints[] = {0xFFE8B21E, 0xFFD0453A, 0xFF2F72C4, 0xFF2FA55A, 0xFFE98A1E, 0xFF6A4FB0,
                                               0xFF1F9FA0, 0xFFB0509A, 0xFF8A9098, 0xFF3C4146, 0xFFF2F2F2, 0xFF8E5A2A};
    if (const int k = numberAfter(n, "paints_"); k >= 0) {
        // The remainder makes the palette repeat: "paints_1" takes the second colour, and
        // "paints_12" gives 12 % 12 = 0 and takes the first. The index cannot be negative because
        // k >= 0 was tested just above.
        out = {S::Rounded, paints[static_cast<std::size_t>(k) % std::size(paints)], kWhite, Y::None, 0.5f, true};
        return true;
    }
    // From here on the number only proves that the name belongs to the family. Its value is
    // dropped, so "drivers_1" and "drivers_12" get the same look.
    if (numberAfter(n, "drivers_") >= 0) {
        out = {S::Rounded, 0xFF3A4654, kWhite, Y::Person, 0.15f, true};
        return true;
    }
    // The family goes by two spellings, with and without the underscore between the words, and
    // both lead to the same look.
    if (numberAfter(n, "forklift_types_") >= 0 || numberAfter(n, "forklifttypes_") >= 0) {
        out = {S::Rounded, 0xFF3A4654, kGold, Y::Forklift, 0.15f, true};
        return true;
    }
    if (numberAfter(n, "others_") >= 0) {
        out = {S::Rounded, 0xFF3A4654, kWhite, Y::Box, 0.15f, true};
        return true;
    }
    // Posters are the one family with square corners: a Rect shape and a rounding of 0.
    if (numberAfter(n, "poster_") >= 0) {
        out = {S::Rect, 0xFFF2E8D0, 0xFFB0509A, Y::Triangle, 0, true};
        return true;
    }
    if (numberAfter(n, "cash_reward_") >= 0) {
        out = {S::Circle, kGold, 0xFFFFF3C4, Y::Coin, 0.5f, true};
        return true;
    }
    // Matches digits only, such as "button_3". A name like "button_buy" fails here at its first
    // letter and goes on to the prefix tests below, while "button_green" has already been found in
    // the table.
    if (numberAfter(n, "button_") >= 0) {
        out = {S::Rounded, kBlue, kWhite, Y::None, 0.25f, true};
        return true;
    }
    // Shop buttons: buying, paying a fee or watching an advert for an item.
    if (n.substr(0, 10) == "button_buy") {
        // Only the first ten characters were compared, so whatever follows "button_buy" is
        // accepted. A shorter name is no problem, because substr stops at its end and the
        // comparison then fails.
        out = {S::Rounded, kGreen, kWhite, Y::Coin, 0.25f, true};
        return true;
    }
    if (n.substr(0, 10) == "button_fee") {
        out = {S::Rounded, kOrange, kWhite, Y::Lock, 0.25f, true};
        return true;
    }
    // This prefix has nine characters, one fewer than the two before it. The count must equal the
    // literal's length, or the comparison could never succeed.
    if (n.substr(0, 9) == "button_ad") {
        out = {S::Rounded, kOrange, kWhite, Y::ArrowRight, 0.25f, true};
        return true;
    }
    // The name is in no family, and out has not been touched on this path.
    return false;
}

}  // namespace

// Finds the look and reports through known whether the name was recognised. A caller that does not
// care may pass null, which is also the default.
SpriteLook LookOf(std::string_view spriteName, bool* known) {
    // The fallback for a name that is neither in the table nor in a family. Its fill has alpha D0,
    // so it is slightly see-through.
    static const SpriteLook neutral{S::Rounded, 0xD04A5562, kWhite, Y::None, 0.12f, false};
    // The look for an empty name: no shape, no symbol and a fully clear fill, so a widget without
    // a sprite does not get the neutral panel.
    static const SpriteLook none{S::None, 0, kWhite, Y::None, 0, false};
    const auto& t = table();
    const auto it = t.find(spriteName);
    SpriteLook family;
    // The families are tried only after the table missed. Because && stops early, a table hit also
    // costs no prefix tests, and family keeps its default values then.
    const bool inFamily = it == t.end() && familyLook(spriteName, family);
    // Both fallbacks report false here, including the one for an empty name.
    if (known) *known = it != t.end() || inFamily;
    // The entry is copied out, so a caller may change its look without touching the shared table.
    if (it != t.end()) return it->second;
    if (inFamily) return family;
    return spriteName.empty() ? none : neutral;
}

}  // namespace trovanix::desktop
