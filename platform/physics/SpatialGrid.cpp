/*
 * Stores entry ids by ground cell in an open-addressing hash table, with one separate list for
 * large entries. Insert and Remove log the change and then visit the cells of the given range. The
 * grid doesn't remember where an id went, so Remove needs the range used for Insert. Emptied cells
 * stay in the table until Clear, which keeps probe chains unbroken.
 */
#include "platform/physics/SpatialGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::geom {

namespace {
void EraseId(std::vector<uint32_t>& list, uint32_t id) {
    auto it = std::find(list.begin(), list.end(), id);
    // An absent id is ignored; otherwise the last id fills the gap, so list order isn't kept.
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}
} // namespace

SpatialGrid::SpatialGrid(float cellSize) : cellSize_(cellSize), invCellSize_(1.0f / cellSize) {
    // The size must stay a power of two, as probes wrap with size - 1 as a mask.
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
        // Emptiness is read from the slot, since key 0 is the valid cell (0, 0).
        if (oldSlots[j] == 0) continue;
        size_t i = Hash(oldKeys[j]) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        keys_[i] = oldKeys[j];
        slots_[i] = oldSlots[j];
    }
}

SpatialGrid::Cell& SpatialGrid::FindOrAdd(int x, int z) {
    const uint64_t key = Key(x, z);
    size_t mask = keys_.size() - 1;
    size_t i = Hash(key) & mask;
    for (;; i = (i + 1) & mask) {
        if (slots_[i] == 0) break;
        if (keys_[i] == key) return cells_[slots_[i] - 1];
    }
    // Keep the table at most half full so probes stay short.
    if ((cellCount_ + 1) * 2 > keys_.size()) {
        // With 256 places, the 129th cell triggers this (258 > 256). Growing moves the entries, so
        // the free place must be searched again.
        Grow();
        mask = keys_.size() - 1;
        i = Hash(key) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
    }
    cells_.push_back(Cell{x, z, {}});
    keys_[i] = key;
    slots_[i] = static_cast<uint32_t>(cells_.size());
    // The first cell sets the bounds outright: merging (5, 5) into the empty default range would
    // wrongly stretch them to 0.
    if (cellCount_ == 0) {
        occupied_ = {x, z, x, z, false};
    } else {
        occupied_.x0 = std::min(occupied_.x0, x);
        occupied_.z0 = std::min(occupied_.z0, z);
        occupied_.x1 = std::max(occupied_.x1, x);
        occupied_.z1 = std::max(occupied_.z1, z);
    }
    ++cellCount_;
    return cells_.back();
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

void SpatialGrid::Remove(uint32_t id, const Range& r) {
    Changed(r);
    if (r.large) {
        EraseId(large_, id);
        return;
    }
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z)
            if (auto* cell = const_cast<std::vector<uint32_t>*>(Find(x, z))) EraseId(*cell, id);
}

void SpatialGrid::Clear() {
    // The version rises rather than restarting, so results kept from before the clear can't pass
    // as current.
    Changed(Range{0, 0, -1, -1, /*large=*/true});
    std::fill(keys_.begin(), keys_.end(), 0);
    std::fill(slots_.begin(), slots_.end(), 0);
    cells_.clear();
    cellCount_ = 0;
    large_.clear();
    occupied_ = {};
}

} // namespace engine::geom
