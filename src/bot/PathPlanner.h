#pragma once
// Paths over the floor: an occupancy grid of the obstacles' footprints, the clearance of every
// cell (distance to the nearest obstacle), and an A* search that keeps the forklift's width away
// from obstacles and prefers more room. Buffers are kept between searches, so planning again
// allocates nothing once they have grown.

#include <cstdint>
#include <vector>

#include "bot/Geometry.h"

namespace trovanix::bot {

struct PlanLimits {
    // Cells closer than this to an obstacle are not entered (unless the search starts there).
    float blockedWithin = 0.8f;
    // Cells closer than this cost more, the more the closer.
    float preferredClearance = 2.0f;
    // Extra cost per metre at zero extra room (falls linearly to 0 at preferredClearance).
    float crowdingCost = 4.0f;
};

class PathPlanner {
public:
    // A fresh grid over the rectangle, every cell free.
    void reset(float minX, float minZ, float maxX, float maxZ, float cellSize);
    // Marks the cells under a footprint (grown by `margin`) as occupied.
    void addObstacle(const Footprint& f, float margin = 0);
    // Everything outside the grid counts as an obstacle too (the floor's edge).
    void finishObstacles();

    // Shortest path from `start` to `goal` under the limits; the result starts at `start` and
    // ends at `goal`, corners smoothed where the straight line keeps the same room. False when
    // the goal cannot be reached. `cost` receives the path's cost (metres plus crowding).
    bool plan(P2 start, P2 goal, const PlanLimits& limits, std::vector<P2>& path, float* cost = nullptr);

    // Room (metres to the nearest obstacle) at a point.
    float clearance(P2 p) const;
    // The least room along a straight line.
    float clearanceAlong(P2 a, P2 b) const;

    int columns() const { return cols_; }
    int rows() const { return rows_; }
    float cellSize() const { return cell_; }

private:
    int index(int c, int r) const { return r * cols_ + c; }
    bool cellOf(P2 p, int& c, int& r) const;
    P2 centerOf(int c, int r) const;
    float stepCost(int cell, float length, const PlanLimits& limits) const;

    float minX_ = 0, minZ_ = 0, cell_ = 0.2f;
    int cols_ = 0, rows_ = 0;
    std::vector<std::uint8_t> occupied_;
    std::vector<float> clearance_;  // metres
    bool clearanceReady_ = false;

    // Search buffers.
    struct Node {
        float f;
        std::uint32_t order;
        int cell;
    };
    std::vector<float> g_;
    std::vector<int> parent_;
    std::vector<std::uint8_t> closed_;
    std::vector<Node> open_;
    std::vector<int> cells_;
    std::vector<P2> raw_;
};

}  // namespace trovanix::bot
