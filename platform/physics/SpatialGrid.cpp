/*
 * Keeps the grid's cells up to date as entries come and go. Insert and Remove log the change, then
 * edit either the large list or the id list of each cell in the range. FindOrAdd creates cells on
 * first use and enters them in the hash table, the occupied bounds and the dense table. Cells
 * emptied by Remove stay in place until Clear, so the bounds do not shrink before then.
 */
#include "platform/physics/SpatialGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::geom {

namespace {
void EraseId(std::vector<uint32_t>& list, uint32_t id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}
} // namespace

SpatialGrid::SpatialGrid(float cellSize) : cellSize_(cellSize), invCellSize_(1.0f / cellSize) {
    // The table size must stay a power of two, as probes wrap with size - 1 as a mask. A zero slot
    // marks a free place; a zero key cannot, being the key of cell (0, 0).
    keys_.assign(256, 0);
    slots_.assign(256, 0);
}

void SpatialGrid::Grow() {
    std::vector<uint64_t> oldKeys = std::move(keys_);
    std::vector<uint32_t> oldSlots = std::move(slots_);
    keys_.assign(oldKeys.size() * 2, 0);
    slots_.assign(oldSlots.size() * 2, 0);
    const size_t mask = keys_.size() - 1;
    for (size_t j = 0; j < oldKeys.size(); ++j) {
        if (oldSlots[j] == 0) continue;
        size_t i = Hash(oldKeys[j]) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        keys_[i] = oldKeys[j];
        slots_[i] = oldSlots[j];
    }
}

// The reference holds only until the next cell is added, which may move cells_.
SpatialGrid::Cell& SpatialGrid::FindOrAdd(int x, int z) {
    // Within the dense table's window every populated cell is in the table.
    if (!dense_.empty())
        if (const uint32_t slot = DenseSlot(x, z)) return cells_[slot - 1];
    const uint64_t key = Key(x, z);
    size_t mask = keys_.size() - 1;
    size_t i = Hash(key) & mask;
    for (;; i = (i + 1) & mask) {
        if (slots_[i] == 0) break;
        if (keys_[i] == key) return cells_[slots_[i] - 1];
    }
    // Keep the table at most half full so probes stay short.
    if ((cellCount_ + 1) * 2 > keys_.size()) {
        // With 256 places, the 129th cell gets here (258 > 256). Growing moves the entries, so the
        // free place found above is stale and must be looked for again.
        Grow();
        mask = keys_.size() - 1;
        i = Hash(key) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
    }
    cells_.emplace_back();
    cells_.back().x = x;
    cells_.back().z = z;
    keys_[i] = key;
    slots_[i] = static_cast<uint32_t>(cells_.size());
    if (cellCount_ == 0) {
        occupied_ = {x, z, x, z, false};
    } else {
        occupied_.x0 = std::min(occupied_.x0, x);
        occupied_.z0 = std::min(occupied_.z0, z);
        occupied_.x1 = std::max(occupied_.x1, x);
        occupied_.z1 = std::max(occupied_.z1, z);
    }
    ++cellCount_;
    const int64_t dx = static_cast<int64_t>(x) - dense_x0_, dz = static_cast<int64_t>(z) - dense_z0_;
    if (!dense_.empty() && dx >= 0 && dz >= 0 && dx < dense_w_ && dz < dense_h_)
        dense_[static_cast<size_t>(dx * dense_h_ + dz)] = slots_[i];
    else
        Redense();
    return cells_.back();
}

// One populated cell gets 8 cells of room each way, a 17 by 17 table. A 200 by 200 area would need
// 300 by 300 = 90000 places, over the limit of 65536, so the table stays empty.
void SpatialGrid::Redense() {
    dense_.clear();
    const Range& r = occupied_;
    const int64_t w = static_cast<int64_t>(r.x1) - r.x0 + 1, h = static_cast<int64_t>(r.z1) - r.z0 + 1;
    // Room for the populated part to grow by a quarter (and at least 8 cells) each way before the
    // table is laid again.
    const int64_t padX = std::max<int64_t>(8, w / 4), padZ = std::max<int64_t>(8, h / 4);
    if ((w + 2 * padX) * (h + 2 * padZ) > kDenseCells) {
        dense_w_ = dense_h_ = 0;
        return;
    }
    dense_x0_ = r.x0 - padX;
    dense_z0_ = r.z0 - padZ;
    dense_w_ = w + 2 * padX;
    dense_h_ = h + 2 * padZ;
    dense_.assign(static_cast<size_t>(dense_w_ * dense_h_), 0);
    for (size_t c = 0; c < cells_.size(); ++c)
        dense_[static_cast<size_t>((cells_[c].x - dense_x0_) * dense_h_ + (cells_[c].z - dense_z0_))] =
            static_cast<uint32_t>(c + 1);
}

void SpatialGrid::Insert(uint32_t id, const Range& r) {
    Changed(r);
    if (r.large) {
        large_.push_back(id);
        return;
    }
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z)
            FindOrAdd(x, z).ids.push_back(id);
}

// The range must be the one given to Insert, or the id stays behind in the cells left out.
void SpatialGrid::Remove(uint32_t id, const Range& r) {
    Changed(r);
    if (r.large) {
        EraseId(large_, id);
        return;
    }
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z)
            if (auto* cell = const_cast<IdList*>(Find(x, z))) cell->Erase(id);
}

void SpatialGrid::Clear() {
    // Logged as large so that ChangedWithin reports a change for whatever cells it is asked about.
    // The version keeps rising through a clear.
    Changed(Range{0, 0, -1, -1, /*large=*/true});
    std::fill(keys_.begin(), keys_.end(), 0);
    std::fill(slots_.begin(), slots_.end(), 0);
    cells_.clear();
    cellCount_ = 0;
    dense_.clear();
    dense_w_ = dense_h_ = 0;
    large_.clear();
    occupied_ = {};
}

} // namespace engine::geom
