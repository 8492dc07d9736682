/*
 * Plans drivable paths over a floor grid in three stages. Footprints first mark cells as occupied,
 * a distance pass then turns those marks into metres of room per cell, and an A* search over the
 * cells weighs length against room before its corners are pulled straight. A grid needs reset,
 * then its obstacles, then finishObstacles; plan runs that last step itself when obstacles have
 * changed. The clearance queries read the stored distances without that check, so they must come
 * after one of the two.
 */
#include "bot/PathPlanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace trovanix::bot {

namespace {
constexpr float kInf = std::numeric_limits<float>::max();
constexpr float kSqrt2 = 1.41421356237f;
}  // namespace

void PathPlanner::reset(float minX, float minZ, float maxX, float maxZ, float cellSize) {
    cell_ = cellSize;
    minX_ = minX;
    minZ_ = minZ;
    // Rounding up covers a floor that is not a whole number of cells: 1.1 m at 0.2 m cells gives 6
    // columns, the last reaching past maxX. The minimum of 1 keeps the grid from being empty.
    cols_ = std::max(1, static_cast<int>(std::ceil((maxX - minX) / cellSize)));
    rows_ = std::max(1, static_cast<int>(std::ceil((maxZ - minZ) / cellSize)));
    const std::size_t n = static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_);
    occupied_.assign(n, 0);
    clearance_.assign(n, kInf);
    clearanceReady_ = false;
}

bool PathPlanner::cellOf(P2 p, int& c, int& r) const {
    // A plain cast would round -0.3 up to 0 and take a point outside the grid for one in column 0;
    // floor gives -1. Both indices are written even when the result is false, which addObstacle
    // relies on.
    c = static_cast<int>(std::floor((p.x - minX_) / cell_));
    r = static_cast<int>(std::floor((p.z - minZ_) / cell_));
    return c >= 0 && r >= 0 && c < cols_ && r < rows_;
}

P2 PathPlanner::centerOf(int c, int r) const {
    return {minX_ + (static_cast<float>(c) + 0.5f) * cell_, minZ_ + (static_cast<float>(r) + 0.5f) * cell_};
}

void PathPlanner::addObstacle(const Footprint& f, float margin) {
    // Bounding range of the rectangle, then a test per cell centre.
    const float ex = std::fabs(f.axisX.x) * (f.halfX + margin) + std::fabs(f.axisZ.x) * (f.halfZ + margin);
    // ex and ez are the half extents of the axis-aligned box around the turned rectangle.
    const float ez = std::fabs(f.axisX.z) * (f.halfX + margin) + std::fabs(f.axisZ.z) * (f.halfZ + margin);
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    cellOf({f.center.x - ex, f.center.z - ez}, c0, r0);
    cellOf({f.center.x + ex, f.center.z + ez}, c1, r1);
    // Clamping keeps the part of a footprint that overhangs the grid from indexing outside it. A
    // footprint wholly outside collapses onto border cells, where the contains test below still
    // decides.
    c0 = std::clamp(c0, 0, cols_ - 1), c1 = std::clamp(c1, 0, cols_ - 1);
    r0 = std::clamp(r0, 0, rows_ - 1), r1 = std::clamp(r1, 0, rows_ - 1);
    // A thin obstacle between cell centres still blocks: grow by half a cell.
    const float grow = margin + cell_ * 0.5f;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (f.contains(centerOf(c, r), grow)) occupied_[static_cast<std::size_t>(index(c, r))] = 1;
    clearanceReady_ = false;
}

void PathPlanner::finishObstacles() {
    // Exact distances to the nearest occupied cell centre would need a full Euclidean transform;
    // a two-pass chamfer (1, sqrt 2) is within a few per cent and plenty for keeping room.
    const std::size_t n = occupied_.size();
    // Until the last loop, distances are counted in cells, not metres, to match the weights 1 and
    // sqrt 2.
    for (std::size_t i = 0; i < n; ++i) clearance_[i] = occupied_[i] ? 0.0f : kInf;
    // The floor's edge is an obstacle just outside the grid.
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            // A border cell gets 1 and a cell in column 3 at most 4, so each cell has a finite
            // value before the passes, even on an empty floor.
            const int edge = std::min(std::min(c, cols_ - 1 - c), std::min(r, rows_ - 1 - r)) + 1;
            float& v = clearance_[static_cast<std::size_t>(index(c, r))];
            v = std::min(v, static_cast<float>(edge));
        }
    auto relax = [&](int c, int r, int dc, int dr, float w) {
        const int nc = c + dc, nr = r + dr;
        if (nc < 0 || nr < 0 || nc >= cols_ || nr >= rows_) return;
        float& v = clearance_[static_cast<std::size_t>(index(c, r))];
        v = std::min(v, clearance_[static_cast<std::size_t>(index(nc, nr))] + w);
    };
    // The first pass reads only the left neighbour and the three in the row before, which this
    // scan order has already settled; the second mirrors it. Together they carry distances in all
    // directions. A cell two columns and one row from an obstacle gets 1 + 1.41 = 2.41 cells,
    // against a true 2.24.
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < cols_; ++c) {
            relax(c, r, -1, 0, 1), relax(c, r, 0, -1, 1), relax(c, r, -1, -1, kSqrt2), relax(c, r, 1, -1, kSqrt2);
        }
    for (int r = rows_ - 1; r >= 0; --r)
        for (int c = cols_ - 1; c >= 0; --c) {
            relax(c, r, 1, 0, 1), relax(c, r, 0, 1, 1), relax(c, r, 1, 1, kSqrt2), relax(c, r, -1, 1, kSqrt2);
        }
    for (float& v : clearance_) v *= cell_;
    clearanceReady_ = true;
}

float PathPlanner::clearance(P2 p) const {
    int c = 0, r = 0;
    // No room outside the grid, so a straight line that leaves the floor has a clearance of 0.
    if (!cellOf(p, c, r)) return 0;
    return clearance_[static_cast<std::size_t>(index(c, r))];
}

float PathPlanner::clearanceAlong(P2 a, P2 b) const {
    const float len = distance(a, b);
    // Samples lie at most half a cell apart, so 0.95 m at 0.2 m cells takes 10 steps. At least one
    // step keeps the division below valid when a and b coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(len / (cell_ * 0.5f))));
    float least = kInf;
    for (int i = 0; i <= steps; ++i) least = std::min(least, clearance(a + (b - a) * (static_cast<float>(i) / steps)));
    return least;
}

float PathPlanner::stepCost(int cell, float length, const PlanLimits& limits) const {
    const float room = clearance_[static_cast<std::size_t>(cell)];
    float cost = length;
    if (room < limits.preferredClearance) {
        const float span = std::max(1e-3f, limits.preferredClearance - limits.blockedWithin);
        // With the default limits, a room of 1.4 m gives t = 0.6 / 1.2 = 0.5, so each metre costs
        // 1 + 4 * 0.5 = 3. The cost never falls below the length, which the search's heuristic
        // depends on.
        const float t = std::clamp((limits.preferredClearance - room) / span, 0.0f, 1.0f);
        cost += length * limits.crowdingCost * t;
    }
    return cost;
}

bool PathPlanner::plan(P2 start, P2 goal, const PlanLimits& limits, std::vector<P2>& path, float* cost) {
    path.clear();
    if (!clearanceReady_) finishObstacles();
    int sc = 0, sr = 0, gc = 0, gr = 0;
    if (!cellOf(start, sc, sr) || !cellOf(goal, gc, gr)) return false;
    const std::size_t n = occupied_.size();
    g_.assign(n, kInf);
    parent_.assign(n, -1);
    closed_.assign(n, 0);
    open_.clear();
    const int startCell = index(sc, sr), goalCell = index(gc, gr);
    const float startRoom = clearance_[static_cast<std::size_t>(startCell)];
    const float goalRoom = clearance_[static_cast<std::size_t>(goalCell)];
    // A search that starts (or ends) closer to an obstacle than allowed may leave (or reach) it
    // through cells with no less room than its own end has.
    const float leaveWithin = std::min(limits.blockedWithin, startRoom);
    const float reachWithin = std::min(limits.blockedWithin, goalRoom);
    // The occupied test comes first, so the relaxed limits never open an obstacle's own cell. The
    // start cell is not tested, so a search may begin on an occupied one. With 0.4 m of room at
    // the start and a limit of 0.8, cells with 0.4 m or more can be entered.
    auto passable = [&](int cell, float fromRoom) {
        const float room = clearance_[static_cast<std::size_t>(cell)];
        if (occupied_[static_cast<std::size_t>(cell)]) return false;
        if (room >= limits.blockedWithin) return true;
        return room >= std::min(leaveWithin, fromRoom) - 1e-4f || room >= reachWithin - 1e-4f;
    };
    // The length of the shortest eight-way route on an empty grid: 3 columns and 1 row make 3.41
    // cells. It must not exceed the real cost, or the first arrival at the goal might not be the
    // cheapest.
    auto heuristic = [&](int c, int r) {
        const float dx = std::fabs(static_cast<float>(c - gc)), dz = std::fabs(static_cast<float>(r - gr));
        return cell_ * (std::max(dx, dz) + (kSqrt2 - 1) * std::min(dx, dz));
    };
    // The standard heap puts its largest element in front, so the comparison is reversed to bring
    // up the lowest f. Equal f goes by insertion order, which makes the choice between equal
    // routes repeatable.
    auto later = [](const Node& a, const Node& b) { return a.f > b.f || (a.f == b.f && a.order > b.order); };
    std::uint32_t order = 0;
    g_[static_cast<std::size_t>(startCell)] = 0;
    open_.push_back({heuristic(sc, sr), order++, startCell});
    bool found = false;
    while (!open_.empty()) {
        std::pop_heap(open_.begin(), open_.end(), later);
        const Node node = open_.back();
        open_.pop_back();
        // A cell is pushed again whenever a cheaper way to it turns up, so outdated entries stay
        // in the heap and are dropped here.
        if (closed_[static_cast<std::size_t>(node.cell)]) continue;
        closed_[static_cast<std::size_t>(node.cell)] = 1;
        if (node.cell == goalCell) {
            found = true;
            break;
        }
        const int c = node.cell % cols_, r = node.cell / cols_;
        const float room = clearance_[static_cast<std::size_t>(node.cell)];
        // The four straight steps must come before the four diagonals: the corner test and the
        // step length below tell them apart by k.
        static constexpr int kDc[8] = {1, -1, 0, 0, 1, 1, -1, -1};
        static constexpr int kDr[8] = {0, 0, 1, -1, 1, -1, 1, -1};
        for (int k = 0; k < 8; ++k) {
            const int nc = c + kDc[k], nr = r + kDr[k];
            if (nc < 0 || nr < 0 || nc >= cols_ || nr >= rows_) continue;
            const int next = index(nc, nr);
            if (closed_[static_cast<std::size_t>(next)] || !passable(next, room)) continue;
            // No corner cutting past an occupied cell.
            if (k >= 4 && (occupied_[static_cast<std::size_t>(index(nc, r))] || occupied_[static_cast<std::size_t>(index(c, nr))]))
                continue;
            const float g = g_[static_cast<std::size_t>(node.cell)] + stepCost(next, k < 4 ? cell_ : cell_ * kSqrt2, limits);
            if (g < g_[static_cast<std::size_t>(next)]) {
                g_[static_cast<std::size_t>(next)] = g;
                parent_[static_cast<std::size_t>(next)] = node.cell;
                open_.push_back({g + heuristic(nc, nr), order++, next});
                std::push_heap(open_.begin(), open_.end(), later);
            }
        }
    }
    if (!found) return false;
    // This is the cost of the cell path, before the shortcuts; it stays untouched when no path is
    // found.
    if (cost) *cost = g_[static_cast<std::size_t>(goalCell)];

    cells_.clear();
    for (int cell = goalCell; cell != -1; cell = parent_[static_cast<std::size_t>(cell)]) cells_.push_back(cell);
    std::reverse(cells_.begin(), cells_.end());
    raw_.clear();
    raw_.push_back(start);
    // The end cells' centres are left out in favour of the exact start and goal. When both share a
    // cell, the path is just those two points.
    for (std::size_t i = 1; i + 1 < cells_.size(); ++i) raw_.push_back(centerOf(cells_[i] % cols_, cells_[i] / cols_));
    raw_.push_back(goal);

    // Shortcuts: from each kept point, jump to the furthest later point whose straight line keeps
    // as much room as the cells it replaces (and never less than the blocked distance).
    std::size_t i = 0;
    path.push_back(raw_[0]);
    while (i + 1 < raw_.size()) {
        float least = kInf;
        // The next point is the fallback even if no line passes the test, so the loop always
        // advances.
        std::size_t best = i + 1;
        for (std::size_t j = i + 1; j < raw_.size(); ++j) {
            least = std::min(least, clearance(raw_[j]));
            const float need = std::min(least, limits.preferredClearance);
            // The second comparison allows 5 per cent less room than the replaced points had; the
            // first keeps that allowance from going below blockedWithin. With need 0.82 and a
            // limit of 0.8, the line must keep 0.8, not 0.779.
            if (clearanceAlong(raw_[i], raw_[j]) + 1e-4f >= std::min(need, std::max(limits.blockedWithin, 0.0f)) &&
                clearanceAlong(raw_[i], raw_[j]) + 1e-4f >= need * 0.95f)
                best = j;
        }
        path.push_back(raw_[best]);
        i = best;
    }
    return true;
}

}  // namespace trovanix::bot
