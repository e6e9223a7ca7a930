// The layer regions of a flat tile's compact field (at most one span per cell), worked out on the
// plain grid of cells with the very ids Recast's layer partitioning gives: the border strips are
// painted first, each row is swept into runs that continue the run below when they are its only
// continuation, and the runs that touch are merged into one region, whatever their areas (as
// Recast's pass merges them). The tile tests compare the tiles byte for byte with Recast's own.
#include <algorithm>
#include <vector>

#include <Recast.h>

#include "platform/nav/NavTileBuild.h"

namespace nav::build {
namespace {

constexpr unsigned short kNoNeighbour = 0xffff; // a run that touches more than one run below

// One run of a row: the run below it, how many of its cells touch that run, and its final id.
struct Run {
    unsigned short id = 0;
    unsigned short samples = 0;
    unsigned short below = 0;
};

// One run's region while the runs are merged.
struct Region {
    int spanCount = 0;
    unsigned short id = 0;
    bool toBorder = false;
    std::vector<unsigned short> touches; // the regions it shares a cell side with
};

} // namespace

void LayerRegionsFlat(const FlatGrid& grid, rcCompactHeightfield& chf, int borderSize, int minRegionArea) {
    const int w = grid.w;
    const int h = grid.h;
    const int W = grid.W;
    const std::vector<int>& span = grid.span;
    const std::vector<unsigned char>& area = grid.area;
    const std::vector<unsigned char>& links = grid.links;
    std::vector<unsigned short> reg(span.size(), 0);
    const std::ptrdiff_t step[4] = {-1, W, 1, -W};
    auto at = [&grid](int x, int z) { return grid.At(x, z); };

    // The border strips, left, right, bottom and top, each a region of its own; later strips
    // take the corners.
    unsigned short id = 1;
    if (borderSize > 0) {
        const int bw = std::min(w, borderSize);
        const int bh = std::min(h, borderSize);
        auto paint = [&](int x0, int x1, int z0, int z1, unsigned short r) {
            for (int z = z0; z < z1; ++z)
                for (int x = x0; x < x1; ++x) {
                    const std::size_t g = at(x, z);
                    if (span[g] >= 0 && area[g] != RC_NULL_AREA) reg[g] = r;
                }
        };
        paint(0, bw, 0, h, id++ | RC_BORDER_REG);
        paint(w - bw, w, 0, h, id++ | RC_BORDER_REG);
        paint(0, w, 0, bh, id++ | RC_BORDER_REG);
        paint(0, w, h - bh, h, id++ | RC_BORDER_REG);
    }
    chf.borderSize = borderSize;

    // Rows from the bottom up: a run continues the region below it when every cell of that
    // region's row that touches this row belongs to this run.
    std::vector<Run> runs(static_cast<std::size_t>(std::max(w, h)) + 1);
    std::vector<int> belowSamples;
    for (int z = borderSize; z < h - borderSize; ++z) {
        belowSamples.assign(static_cast<std::size_t>(id) + 1, 0);
        unsigned short rid = 1;
        // A run continued from the left is the run of the cell just done: it and the count of
        // the region below are kept here while they last, and stored when they change.
        unsigned short cur = 0;
        Run curRun;
        unsigned short countedBelow = 0;
        int belowCount = 0;
        auto countBelow = [&] {
            if (countedBelow) belowSamples[countedBelow] += belowCount;
        };
        for (int x = borderSize; x < w - borderSize; ++x) {
            const std::size_t g = at(x, z);
            if (span[g] < 0 || area[g] == RC_NULL_AREA) continue;
            bool continued = false;
            if (links[g] & 1) {
                const std::size_t n = g - 1;
                continued = reg[n] != 0 && (reg[n] & RC_BORDER_REG) == 0 && area[g] == area[n];
            }
            if (!continued) {
                if (cur) runs[cur] = curRun;
                cur = rid++;
                curRun = Run{};
            }
            if (links[g] & 8) {
                const std::size_t n = g - W;
                const unsigned short nr = reg[n];
                if (nr && (nr & RC_BORDER_REG) == 0 && area[g] == area[n]) {
                    if (!curRun.below || curRun.below == nr) {
                        curRun.below = nr;
                        ++curRun.samples;
                        if (nr != countedBelow) {
                            countBelow();
                            countedBelow = nr;
                            belowCount = 0;
                        }
                        ++belowCount;
                    } else {
                        curRun.below = kNoNeighbour;
                    }
                }
            }
            reg[g] = cur;
        }
        if (cur) runs[cur] = curRun;
        countBelow();
        for (int i = 1; i < rid; ++i) {
            Run& r = runs[i];
            const bool continues = r.below != kNoNeighbour && r.below != 0 &&
                                   belowSamples[r.below] == static_cast<int>(r.samples);
            r.id = continues ? r.below : id++;
        }
        for (int x = borderSize; x < w - borderSize; ++x) {
            const std::size_t g = at(x, z);
            if (span[g] >= 0 && reg[g] > 0 && reg[g] < rid) reg[g] = runs[reg[g]].id;
        }
    }

    // Which regions touch which, their sizes and whether they reach a border strip.
    const int nreg = id + 1;
    std::vector<Region> regions(static_cast<std::size_t>(nreg));
    const unsigned short* const regs = reg.data();
    const unsigned char* const linked = links.data();
    unsigned short counted = 0;
    int spans = 0;
    auto countSpans = [&] {
        if (counted) regions[counted].spanCount += spans;
    };
    for (int z = 0; z < h; ++z) {
        for (std::size_t g = at(0, z), end = g + static_cast<std::size_t>(w); g < end; ++g) {
            const unsigned short ri = regs[g];
            if (ri == 0 || ri >= nreg) continue; // no span, no region, or a border strip
            // The cells of a region come in stretches along the row: counted while they last.
            if (ri != counted) {
                countSpans();
                counted = ri;
                spans = 0;
            }
            ++spans;
            const unsigned int bits = linked[g];
            // Inside a region (linked all round to its own cells) there is nothing to note.
            if (bits == 0xf && regs[g - 1] == ri && regs[g + 1] == ri && regs[g - W] == ri &&
                regs[g + W] == ri)
                continue;
            Region& r = regions[ri];
            for (int d = 0; d < 4; ++d) {
                if (!(bits >> d & 1)) continue;
                const unsigned short rn =
                    regs[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(g) + step[d])];
                if (rn == ri) continue;
                if (rn > 0 && rn < nreg &&
                    std::find(r.touches.begin(), r.touches.end(), rn) == r.touches.end())
                    r.touches.push_back(rn);
                if (rn & RC_BORDER_REG) r.toBorder = true;
            }
        }
    }

    countSpans();

    // Regions that touch become one layer; the first region of each holds its size.
    unsigned short layers = 1;
    std::vector<int> queue;
    for (int i = 1; i < nreg; ++i) {
        Region& root = regions[i];
        if (root.id != 0) continue;
        root.id = layers;
        queue.assign(1, i);
        for (std::size_t q = 0; q < queue.size(); ++q) {
            const Region& r = regions[queue[q]];
            for (const unsigned short n : r.touches) {
                Region& next = regions[n];
                if (next.id != 0) continue;
                queue.push_back(n);
                next.id = layers;
                root.spanCount += next.spanCount;
                next.spanCount = 0;
                root.toBorder = root.toBorder || next.toBorder;
            }
        }
        ++layers;
    }

    // Small layers away from the borders are dropped; the rest are numbered again in order.
    std::vector<unsigned char> dropped(layers, 0);
    for (const Region& r : regions)
        if (r.spanCount > 0 && r.spanCount < minRegionArea && !r.toBorder) dropped[r.id] = 1;
    std::vector<unsigned short> renumbered(layers, 0);
    unsigned short kept = 0;
    for (Region& r : regions) {
        if (r.id == 0 || dropped[r.id]) {
            r.id = 0;
            continue;
        }
        if (!renumbered[r.id]) renumbered[r.id] = ++kept;
        r.id = renumbered[r.id];
    }
    chf.maxRegions = kept;

    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            const std::size_t g = at(x, z);
            if (span[g] < 0) continue;
            const unsigned short r = reg[g];
            chf.spans[span[g]].reg = (r & RC_BORDER_REG) ? r : regions[r].id;
        }
    }
}

} // namespace nav::build
