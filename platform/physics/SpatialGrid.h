// The uniform grid broadphase: square cells over the ground plane (x, z), hashed so the world
// needs no fixed extent. Each cell lists the ids of the entries whose bounds touch it. An entry
// that would span too many cells (the ground, a long wall) sits in one "large" list that every
// query visits instead.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Geometry.h"

namespace engine::geom {

class SpatialGrid {
public:
    // The cells an entry occupies: an inclusive range of cell coordinates, or the large list.
    struct Range {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool large = false;
        bool operator==(const Range&) const = default;
    };

    // `cellSize` in metres.
    explicit SpatialGrid(float cellSize = 2.0f);

    float cellSize() const { return cellSize_; }
    Range RangeOf(const Aabb& box) const;
    void Insert(uint32_t id, const Range& r);
    void Remove(uint32_t id, const Range& r);
    void Clear();

    // Calls fn(id) for every entry in the cells that the box touches and for every large entry.
    // An entry spanning several of those cells is reported once per cell: callers de-duplicate.
    template <typename F>
    void ForEachCandidate(const Aabb& box, F&& fn) const {
        for (uint32_t id : large_)
            fn(id);
        if (cellCount_ == 0) return;
        Range r = ClampToOccupied(RangeOf(box));
        if (r.x1 < r.x0 || r.z1 < r.z0) return;
        const int64_t area =
            (static_cast<int64_t>(r.x1) - r.x0 + 1) * (static_cast<int64_t>(r.z1) - r.z0 + 1);
        if (area > static_cast<int64_t>(cellCount_)) {
            // A box wider than the populated world: walk the cells that exist instead.
            for (const Cell& cell : cells_)
                if (cell.x >= r.x0 && cell.x <= r.x1 && cell.z >= r.z0 && cell.z <= r.z1)
                    for (uint32_t id : cell.ids)
                        fn(id);
            return;
        }
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z)
                if (const std::vector<uint32_t>* cell = Find(x, z))
                    for (uint32_t id : *cell)
                        fn(id);
    }

    // The entries of one cell (null when it holds none), for walking a ray through the grid.
    const std::vector<uint32_t>* Find(int x, int z) const;
    const std::vector<uint32_t>& Large() const { return large_; }
    // Cell coordinate of a world coordinate.
    int CellOf(float v) const;
    // Range of cells that ever held an entry (empty when none did).
    Range Occupied() const { return occupied_; }
    // Most cells a non-large entry may span.
    static constexpr int kMaxCellsPerEntry = 64;

private:
    struct Cell {
        int x = 0, z = 0;
        std::vector<uint32_t> ids;
    };
    static uint64_t Key(int x, int z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(z);
    }
    static size_t Hash(uint64_t key) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<size_t>(key);
    }
    Range ClampToOccupied(Range r) const;
    Cell& FindOrAdd(int x, int z);
    void Grow();

    float cellSize_;
    float invCellSize_;
    // Open addressing: slots_ holds cell index + 1 (0 = empty), keys_ the packed coordinates.
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> slots_;
    std::vector<Cell> cells_;
    size_t cellCount_ = 0;
    std::vector<uint32_t> large_;
    Range occupied_{};
};

} // namespace engine::geom
