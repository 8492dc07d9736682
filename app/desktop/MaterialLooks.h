#pragma once
// The scenes name materials but carry no pictures of them: each name gets a flat colour from a small
// table (floors, walls and racks of every level's look, props, markings), tinted by the renderer's
// own colour. Numbered families share a palette: "paint_N" (the forklift's paints, paint_0 its
// maker's yellow) and "driver_N" (the drivers' work clothes). Names the table does not know are
// drawn light grey, never a random colour.

#include <string_view>

#include "platform/math/Math.h"

namespace trovanix::desktop {

// The colour of a material name; `known` (when given) tells whether the table has the name.
Color MaterialColor(std::string_view material, bool* known = nullptr);

}  // namespace trovanix::desktop
