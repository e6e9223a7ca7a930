// The uniform grid broadphase: square cells over the ground plane (x, z), hashed so the world
// needs no fixed extent. Each cell lists the ids of the entries whose bounds touch it. An entry
// that would span too many cells (the ground, a long wall) sits in one "large" list that every
// query visits instead.
//
// A query's walk reads only compact arrays: while the populated part of the grid is small (a level)
// a dense table over it gives each cell's place at once, without probing the hash table, and each
// cell keeps its first few ids in its own cache line beside its coordinates.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/physics/Geometry.h"

namespace engine::geom {

// The ids of one cell, in the order a vector with swap-and-pop removal keeps them: up to kInline in
// the list itself, more in one block on the heap.
class IdList {
public:
    static constexpr uint32_t kInline = 10;
    IdList() = default;
    IdList(IdList&&) noexcept = default;
    IdList& operator=(IdList&&) noexcept = default;

    const uint32_t* data() const { return heap_ ? heap_.get() : inline_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint32_t* begin() const { return data(); }
    const uint32_t* end() const { return data() + size_; }
    uint32_t operator[](size_t i) const { return data()[i]; }
    operator std::span<const uint32_t>() const { return {data(), size_}; }

    void push_back(uint32_t id) {
        if (size_ == capacity_) Grow();
        (heap_ ? heap_.get() : inline_)[size_++] = id;
    }
    // Takes out the first entry equal to id, the last entry moving into its place.
    void Erase(uint32_t id) {
        uint32_t* const ids = heap_ ? heap_.get() : inline_;
        for (uint32_t i = 0; i < size_; ++i)
            if (ids[i] == id) {
                ids[i] = ids[size_ - 1];
                --size_;
                return;
            }
    }

private:
    void Grow() {
        auto bigger = std::make_unique<uint32_t[]>(2 * size_t{capacity_});
        std::copy(data(), data() + size_, bigger.get());
        heap_ = std::move(bigger);
        capacity_ *= 2;
    }
    uint32_t size_ = 0;
    uint32_t capacity_ = kInline;
    std::unique_ptr<uint32_t[]> heap_;
    uint32_t inline_[kInline] = {};
};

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
    // Rises with every insert and remove: a caller that kept what a search found may reuse it for
    // the same cells while the version stays, or while ChangedWithin says no change touched them.
    uint64_t version() const { return version_; }
    // Whether an insert, remove or clear since version `since` touched the cells of `r` (true
    // when that is too long ago to tell).
    bool ChangedWithin(uint64_t since, const Range& r) const {
        if (since == version_) return false;
        if (since > version_ || version_ - since > kChangeLog) return true;
        for (uint64_t v = since + 1; v <= version_; ++v) {
            const Change& c = changes_[v % kChangeLog];
            if (c.cells.large ||
                (c.cells.x0 <= r.x1 && c.cells.x1 >= r.x0 && c.cells.z0 <= r.z1 && c.cells.z1 >= r.z0))
                return true;
        }
        return false;
    }
    // Whether ForEachCandidate would visit the cells of `box` by their coordinates (rather than in
    // the order the cells were made in, as it does for a box wider than the populated world).
    bool WalksByCoordinates(const Aabb& box) const {
        const Range r = ClampToOccupied(RangeOf(box));
        if (r.x1 < r.x0 || r.z1 < r.z0) return true;
        const int64_t area =
            (static_cast<int64_t>(r.x1) - r.x0 + 1) * (static_cast<int64_t>(r.z1) - r.z0 + 1);
        return area <= static_cast<int64_t>(cellCount_);
    }
    Range RangeOf(const Aabb& box) const {
#if defined(__SSE2__)
        // The four CellOf at once, lane by lane the same steps and the same results.
        const __m128 c =
            _mm_mul_ps(_mm_setr_ps(box.lo.x, box.lo.z, box.hi.x, box.hi.z), _mm_set1_ps(invCellSize_));
        const __m128i whole = _mm_cvttps_epi32(c);
        const __m128i down = _mm_castps_si128(_mm_cmplt_ps(c, _mm_cvtepi32_ps(whole)));
        const __m128i cell = _mm_add_epi32(whole, down); // adding -1 where the fraction was negative
        const __m128i aboveLow = _mm_castps_si128(_mm_cmpgt_ps(c, _mm_set1_ps(-kCellLimit)));
        const __m128i belowHigh = _mm_castps_si128(_mm_cmplt_ps(c, _mm_set1_ps(kCellLimit)));
        const __m128i inRange = _mm_or_si128(_mm_and_si128(belowHigh, cell),
                                             _mm_andnot_si128(belowHigh, _mm_set1_epi32(kOutermostCell)));
        const __m128i cells = _mm_or_si128(_mm_and_si128(aboveLow, inRange),
                                           _mm_andnot_si128(aboveLow, _mm_set1_epi32(-kOutermostCell)));
        alignas(16) int32_t at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), cells);
        Range r{at[0], at[1], at[2], at[3], false};
#else
        Range r{CellOf(box.lo.x), CellOf(box.lo.z), CellOf(box.hi.x), CellOf(box.hi.z), false};
#endif
        const int64_t nx = static_cast<int64_t>(r.x1) - r.x0 + 1, nz = static_cast<int64_t>(r.z1) - r.z0 + 1;
        if (nx * nz > kMaxCellsPerEntry) r.large = true;
        return r;
    }
    // Whether RangeOf(box) is `r`, for a range that is not the large list: the box's four cell
    // coordinates checked against r's at once, without working them out (false also where unsure:
    // cells too far out to be told apart as floats).
    bool Keeps(const Range& r, const Aabb& box) const {
#if defined(__SSE2__)
        if (r.large) return false;
        // RangeOf's products; each lies in [cell, cell + 1) exactly when its floor is that cell.
        const __m128 c =
            _mm_mul_ps(_mm_setr_ps(box.lo.x, box.lo.z, box.hi.x, box.hi.z), _mm_set1_ps(invCellSize_));
        static_assert(offsetof(Range, z1) == 3 * sizeof(int));
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&r.x0));
        const __m128i exact = _mm_and_si128(_mm_cmpgt_epi32(cells, _mm_set1_epi32(-kExactCell)),
                                            _mm_cmplt_epi32(cells, _mm_set1_epi32(kExactCell)));
        const __m128 low = _mm_cvtepi32_ps(cells), high = _mm_add_ps(low, _mm_set1_ps(1.0f));
        const __m128 within = _mm_and_ps(_mm_cmpge_ps(c, low), _mm_cmplt_ps(c, high));
        return _mm_movemask_ps(_mm_and_ps(within, _mm_castsi128_ps(exact))) == 0xF;
#else
        return RangeOf(box) == r;
#endif
    }
    void Insert(uint32_t id, const Range& r);
    void Remove(uint32_t id, const Range& r);
    void Clear();

    // Calls fn(id) for every entry in the cells that the box touches and for every large entry.
    // An entry spanning several of those cells is reported once per cell: callers de-duplicate.
    template <typename F>
    void ForEachCandidate(const Aabb& box, F&& fn) const {
        ForEachList(box, [&](std::span<const uint32_t> ids) {
            for (uint32_t id : ids)
                fn(id);
        });
    }
    // The same candidates a list at a time: fn(ids) for the large list, then for each cell the box
    // touches, in the order ForEachCandidate reports them.
    template <typename F>
    void ForEachList(const Aabb& box, F&& fn) const {
        if (!large_.empty()) fn(std::span<const uint32_t>(large_));
        if (cellCount_ == 0) return;
        Range r = ClampToOccupied(RangeOf(box));
        if (r.x1 < r.x0 || r.z1 < r.z0) return;
        const int64_t area =
            (static_cast<int64_t>(r.x1) - r.x0 + 1) * (static_cast<int64_t>(r.z1) - r.z0 + 1);
        if (area > static_cast<int64_t>(cellCount_)) {
            // A box wider than the populated world: walk the cells that exist instead.
            for (const Cell& cell : cells_)
                if (cell.x >= r.x0 && cell.x <= r.x1 && cell.z >= r.z0 && cell.z <= r.z1)
                    fn(std::span<const uint32_t>(cell.ids));
            return;
        }
        for (int x = r.x0; x <= r.x1; ++x)
            for (int z = r.z0; z <= r.z1; ++z)
                if (const IdList* cell = Find(x, z)) fn(std::span<const uint32_t>(*cell));
    }

    // Room Gather needs: the large list's few entries and four cells' lists of a few dozen each.
    static constexpr size_t kGatherLarge = 8;
    static constexpr size_t kGatherRoom = 128;
    // ForEachList's candidates of a box that spans at most two cells each way, copied into `out` (room
    // for kGatherRoom) in the same order: their count. -1 when the box spans more, the lists would not
    // fit, or the dense table is not in use: ForEachList then walks them. The box's few cells are looked
    // up without a loop and a list held in its own place is copied whole by that place, so that a
    // caller sifts one run of candidates instead of a run per cell.
    int Gather(const Aabb& box, uint32_t* out) const {
        return Gather(RangeOf(box), out);
    }
    // The same for a box whose cells are known: `range` is RangeOf(box).
    int Gather(const Range& range, uint32_t* out) const {
        if (dense_.empty() || large_.size() > kGatherLarge) return -1;
        size_t n = large_.size();
        if (n == 1)
            out[0] = large_[0]; // (the ground, most often: no call to copy one id)
        else
            std::copy(large_.begin(), large_.end(), out);
        const Range r = ClampToOccupied(range);
        if (r.x1 < r.x0 || r.z1 < r.z0) return static_cast<int>(n);
        const int64_t wide = static_cast<int64_t>(r.x1) - r.x0, deep = static_cast<int64_t>(r.z1) - r.z0;
        if (wide > 1 || deep > 1 || (wide + 1) * (deep + 1) > static_cast<int64_t>(cellCount_)) return -1;
        // (Clamped to the populated cells, which the dense table covers, the four places lie in it.)
        const size_t at = static_cast<size_t>((r.x0 - dense_x0_) * dense_h_ + (r.z0 - dense_z0_));
        const size_t dz = static_cast<size_t>(deep), dx = static_cast<size_t>(wide * dense_h_);
        // The cells in ForEachList's order, x by x; one the box does not span, or that holds nothing,
        // reads as the empty list.
        const uint32_t slots[4] = {dense_[at], dense_[at + dz] & (0u - static_cast<uint32_t>(dz)),
                                   dense_[at + dx] & (0u - static_cast<uint32_t>(wide)),
                                   dense_[at + dx + dz] & (0u - static_cast<uint32_t>(wide & deep))};
        const Cell* const cells = cells_.data();
        for (const uint32_t slot : slots) {
            const IdList& list = slot ? cells[slot - 1].ids : none_;
            const size_t size = list.size();
            if (size <= IdList::kInline) {
                // (A list's place holds kInline ids at least, so the whole place is read.)
                std::copy_n(list.data(), IdList::kInline, out + n);
            } else {
                if (n + size + 3 * IdList::kInline > kGatherRoom) return -1;
                std::copy_n(list.data(), size, out + n);
            }
            n += size;
        }
        return static_cast<int>(n);
    }
    // The entries of one cell (null when it holds none), for walking a ray through the grid.
    const IdList* Find(int x, int z) const {
        if (!dense_.empty()) {
            const uint32_t slot = DenseSlot(x, z);
            return slot ? &cells_[slot - 1].ids : nullptr;
        }
        const uint64_t key = Key(x, z);
        const size_t mask = keys_.size() - 1;
        for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == 0) return nullptr;
            if (keys_[i] == key) return &cells_[slots_[i] - 1].ids;
        }
    }
    std::span<const uint32_t> Large() const {
        return large_;
    }
    // Cell coordinate of a world coordinate.
    int CellOf(float v) const {
        const float c = v * invCellSize_;
        // Far-away or broken coordinates share the outermost cells rather than overflow.
        if (!(c > -kCellLimit)) return -kOutermostCell;
        if (!(c < kCellLimit)) return kOutermostCell;
        // Rounds towards zero: step down for negative fractions (without a branch, which the
        // signs of moving items would keep mispredicting).
        const int i = static_cast<int>(c);
        return i - static_cast<int>(c < static_cast<float>(i));
    }
    // Range of cells that ever held an entry (empty when none did).
    Range Occupied() const {
        return occupied_;
    }
    // Most cells a non-large entry may span.
    static constexpr int kMaxCellsPerEntry = 64;
    // Cell coordinates go no further out than this, either way.
    static constexpr int kOutermostCell = 1 << 28;
    static constexpr float kCellLimit = 1 << 28;
    // Cell coordinates below this, either way, and the next ones up are whole floats.
    static constexpr int kExactCell = 1 << 24;

private:
    // The cell's place in cells_ plus one, by the dense table (which must be in use): 0 when the cell
    // holds nothing or lies outside the table's window.
    uint32_t DenseSlot(int x, int z) const {
        const int64_t dx = static_cast<int64_t>(x) - dense_x0_, dz = static_cast<int64_t>(z) - dense_z0_;
        if (dx < 0 || dz < 0 || dx >= dense_w_ || dz >= dense_h_) return 0;
        return dense_[static_cast<size_t>(dx * dense_h_ + dz)];
    }
    struct alignas(64) Cell {
        int x = 0, z = 0;
        IdList ids;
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
    Range ClampToOccupied(Range r) const {
        r.x0 = std::max(r.x0, occupied_.x0);
        r.z0 = std::max(r.z0, occupied_.z0);
        r.x1 = std::min(r.x1, occupied_.x1);
        r.z1 = std::min(r.z1, occupied_.z1);
        return r;
    }
    Cell& FindOrAdd(int x, int z);
    void Grow();
    // Lays the dense table anew over the populated cells and some room round them (or drops it
    // when that would be too big).
    void Redense();

    float cellSize_;
    float invCellSize_;
    // Open addressing: slots_ holds cell index + 1 (0 = empty), keys_ the packed coordinates.
    std::vector<uint64_t> keys_;
    std::vector<uint32_t> slots_;
    std::vector<Cell> cells_;
    size_t cellCount_ = 0;
    // Cell index + 1 (0 = none) by (x - dense_x0_) * dense_h_ + (z - dense_z0_): empty while the
    // populated cells span more than kDenseCells, when the hash table alone finds cells.
    std::vector<uint32_t> dense_;
    int64_t dense_x0_ = 0, dense_z0_ = 0, dense_w_ = 0, dense_h_ = 0;
    static constexpr int64_t kDenseCells = int64_t{1} << 16;
    std::vector<uint32_t> large_;
    IdList none_; // what Gather reads for a cell that holds nothing
    Range occupied_{};
    uint64_t version_ = 0;
    // The cells of the latest changes, by version (a clear counts as a change of every cell).
    struct Change {
        Range cells;
    };
    static constexpr uint64_t kChangeLog = 8;
    Change changes_[kChangeLog];
    void Changed(const Range& cells) {
        changes_[++version_ % kChangeLog] = {cells};
    }
};

} // namespace engine::geom
