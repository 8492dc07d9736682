#pragma once
// A top-down picture of a level for the people who design levels: the floor, walls and racks, the
// pallets with a line to their delivery points, props, hazards and zones, the letters and the
// poster, the finish and the checkpoints, the forklift's start, and optionally the route a run
// drove. Drawn from the level's running objects (after its first frames), headless, into RGB rows.

#include <cstdint>
#include <string>
#include <vector>

#include "bot/Geometry.h"

namespace trovanix {
class Engine;
}

namespace trovanix::app {

struct LevelPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, top row first (north up)
    // The floor point at the top left pixel's corner, and the rows the map takes (the legend is below).
    float westX = 0, northZ = 0;
    int mapHeight = 0;
};

// Pixels per metre of floor.
inline constexpr int kMapPixelsPerMetre = 16;

// Draws the level now loaded in `engine` as it stands. Throws std::runtime_error when the level has
// no floor to draw.
LevelPicture DrawLevelPicture(Engine& engine);

// Draws a route (floor points in driving order) over the picture, from its first point (a ring)
// to its last (a dot).
void DrawRoute(LevelPicture& picture, const std::vector<bot::P2>& route);

// Writes the picture as a PNG; throws std::runtime_error naming the file when it cannot.
void WriteLevelPicture(const LevelPicture& picture, const std::string& file);

}  // namespace trovanix::app
