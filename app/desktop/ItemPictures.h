#pragma once
// Pictures of the garage's numbered items, drawn over their tiles: a face per driver (as the
// driver model wears it), a side view per forklift type (with the exhaust the type carries), a
// swatch per paint in the colour the forklift takes, a picture per extra; and the winter levels'
// challenge icons (a snowball, a nutcracker, a festive letter).

#include <imgui.h>

#include <string_view>

namespace trovanix::desktop {

// Whether the sprite name has a picture of its own here.
bool HasItemPicture(std::string_view sprite);
// Draws the picture in the square of half side `half` about `centre`; false when there is none.
bool PaintItemPicture(ImDrawList& dl, std::string_view sprite, ImVec2 centre, float half, float alpha);

}  // namespace trovanix::desktop
