/*
 * Merges nearly equal positions in one pass over the vertices, using a hash grid that holds only
 * the positions kept so far. Each vertex looks through the 27 cells around it for a kept one to
 * move onto, or else enters the grid itself. The corners are rewritten at the end from the
 * finished target table.
 */
#include "VertexMerge.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace stlmesh {

namespace {

struct Cell {
    int64_t x, y, z;
    bool operator==(const Cell& other) const {
        return x == other.x && y == other.y && z == other.z;
    }
};

struct CellHash {
    size_t operator()(const Cell& c) const {
        uint64_t h = uint64_t(c.x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(c.y) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
        h ^= uint64_t(c.z) * 0x165667B19E3779F9ull + (h >> 31);
        return size_t(h);
    }
};

bool isFinite(const Float3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double distanceSquared(const Float3& a, const Float3& b) {
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Cells of the tolerance's size: every position within the tolerance of a
// point lies in the point's cell or one of its 26 neighbours. Coordinates so
// far out that their cell numbers leave 64 bits are clamped, which only puts
// far positions into one cell.
int64_t cellNumber(float coordinate, double cellSize) {
    // Floor, not a plain cast: with cells of 0.5, -0.2 falls in cell -1 and 0.2 in cell 0, while a
    // cast would put both in 0.
    const double cell = std::floor(double(coordinate) / cellSize);
    // The clamp stays well inside the 64-bit range, so the step of one to a neighbouring cell
    // cannot overflow.
    if (cell > 4e18) return int64_t(4e18);
    if (cell < -4e18) return int64_t(-4e18);
    return int64_t(cell);
}

}  // namespace

uint32_t mergeCloseVertices(RepairMesh& mesh, float tolerance) {
    const double cellSize = tolerance;
    const double limit = double(tolerance) * tolerance;
    std::unordered_map<Cell, std::vector<uint32_t>, CellHash> keptInCell;
    std::vector<uint32_t> target(mesh.positions.size());
    uint32_t merged = 0;
    for (uint32_t v = 0; v < mesh.positions.size(); ++v) {
        target[v] = v;
        const Float3& p = mesh.positions[v];
        // Such a position stays its own target and never enters the grid, and no NaN reaches the
        // integer conversion in cellNumber.
        if (!isFinite(p)) continue;
        const Cell home{cellNumber(p.x, cellSize), cellNumber(p.y, cellSize),
                        cellNumber(p.z, cellSize)};
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    const auto found = keptInCell.find(Cell{home.x + dx, home.y + dy, home.z + dz});
                    if (found == keptInCell.end()) continue;
                    // target[v] starts at v, above every kept number, so the first match is taken
                    // and later ones only if lower; the order of the cells does not matter.
                    for (uint32_t kept : found->second)
                        if (kept < target[v] && distanceSquared(p, mesh.positions[kept]) <= limit)
                            target[v] = kept;
                }
        if (target[v] == v) {
            // Only unmoved positions enter. With tolerance 1 and x at 0, 0.8 and 1.6, the second
            // moves onto the first, and the third stays because the second is not in the grid.
            keptInCell[home].push_back(v);
        } else {
            ++merged;
        }
    }
    // Targets are kept positions, so one lookup is enough. The positions array keeps its length,
    // and a triangle may now name one position twice.
    for (uint32_t& corner : mesh.corners) corner = target[corner];
    return merged;
}

}  // namespace stlmesh
