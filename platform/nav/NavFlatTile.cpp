// The heightfield passes of a tile whose ground is one flat floor: every column holds at most one
// span and all of them share one floor height, as on our levels away from ramps and stacked
// floors. There the ledge, low-overhang and headroom filters, the compact heightfield and the
// erosion reduce to work on a plain grid of cells, done here without the span lists, with the very
// result Recast's general passes give (the tile tests compare the tiles byte for byte).
#include <algorithm>
#include <cstring>
#include <vector>

#include <Recast.h>
#include <RecastAlloc.h>

#include "platform/nav/NavTileBuild.h"

namespace nav::build {
namespace {

constexpr int kMaxHeight = 0xffff; // the open sky over a column's top span, in the compact passes

} // namespace

bool BuildFlatCompact(const rcHeightfield& hf, int walkableHeight, int walkableClimb,
                      rcCompactHeightfield& chf) {
    const int w = hf.width;
    const int h = hf.height;
    const int cells = w * h;
    // The grid is kept with one empty cell all around, so that neighbours need no bounds checks.
    const int W = w + 2;
    std::vector<unsigned char> present(static_cast<std::size_t>(W) * (h + 2), 0);
    std::vector<unsigned char> area(static_cast<std::size_t>(cells), RC_NULL_AREA);
    // One pass over the columns: the single span of each, or none; any second span or another
    // floor height sends the tile down the general passes.
    int floor = -1;
    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            const int i = x + z * w;
            const rcSpan* s = hf.spans[i];
            if (!s) continue;
            const int top = static_cast<int>(s->smax);
            if (s->next || (floor >= 0 && top != floor)) return false;
            floor = top;
            present[(x + 1) + (z + 1) * W] = 1;
            area[i] = static_cast<unsigned char>(s->area);
        }
    }
    // Headroom under the open sky is never short unless the agent is taller than the field.
    const bool headroom = floor < 0 || kMaxHeight - floor >= walkableHeight;

    // A walkable span with a missing neighbour column (or the field's edge) is at a ledge: the
    // drop beside it is bottomless. Neighbours at the same floor are all an agent can step to.
    std::vector<unsigned char> walk(static_cast<std::size_t>(W) * (h + 2), 0);
    int spanCount = 0;
    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            const int i = x + z * w;
            const unsigned char* p = &present[(x + 1) + (z + 1) * W];
            const bool keep = headroom && area[i] != RC_NULL_AREA && (p[-1] & p[1] & p[-W] & p[W]);
            if (!keep) area[i] = RC_NULL_AREA;
            walk[(x + 1) + (z + 1) * W] = keep;
            spanCount += keep;
        }
    }

    chf.width = w;
    chf.height = h;
    chf.spanCount = spanCount;
    chf.walkableHeight = walkableHeight;
    chf.walkableClimb = walkableClimb;
    chf.maxRegions = 0;
    rcVcopy(chf.bmin, hf.bmin);
    rcVcopy(chf.bmax, hf.bmax);
    chf.bmax[1] += walkableHeight * hf.ch;
    chf.cs = hf.cs;
    chf.ch = hf.ch;
    chf.cells = static_cast<rcCompactCell*>(rcAlloc(sizeof(rcCompactCell) * cells, RC_ALLOC_PERM));
    chf.spans = static_cast<rcCompactSpan*>(rcAlloc(sizeof(rcCompactSpan) * spanCount, RC_ALLOC_PERM));
    chf.areas = static_cast<unsigned char*>(rcAlloc(sizeof(unsigned char) * spanCount, RC_ALLOC_PERM));
    if (!chf.cells || !chf.spans || !chf.areas) return false;
    std::memset(chf.cells, 0, sizeof(rcCompactCell) * cells);
    std::memset(chf.spans, 0, sizeof(rcCompactSpan) * spanCount);
    std::memset(chf.areas, RC_NULL_AREA, sizeof(unsigned char) * spanCount);

    // Cells keep the running span index even when their one span is not walkable, as the compact
    // build leaves them. A span links to each walkable neighbour (its only span, layer 0) when the
    // open sky above both leaves the agent's height.
    const unsigned short y = static_cast<unsigned short>(std::clamp(floor, 0, 0xffff));
    const unsigned int spanHeight = static_cast<unsigned int>(std::clamp(kMaxHeight - floor, 0, 0xff));
    const bool linked = static_cast<int>(spanHeight) >= walkableHeight && walkableClimb >= 0;
    const unsigned int none = static_cast<unsigned int>(RC_NOT_CONNECTED);
    unsigned int idx = 0;
    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            const int i = x + z * w;
            const int g = (x + 1) + (z + 1) * W;
            if (!present[g]) continue;
            rcCompactCell& c = chf.cells[i];
            c.index = idx;
            if (!walk[g]) continue;
            c.count = 1;
            rcCompactSpan& s = chf.spans[idx];
            s.y = y;
            s.h = spanHeight;
            auto link = [&](int n) { return linked && walk[n] ? 0u : none; };
            s.con = link(g - 1) | link(g + W) << 6 | link(g + 1) << 12 | link(g - W) << 18;
            chf.areas[idx] = area[i];
            ++idx;
        }
    }
    return true;
}

void ErodeFlat(int radius, rcCompactHeightfield& chf) {
    const int w = chf.width;
    const int h = chf.height;
    const int W = w + 2;
    const std::size_t grid = static_cast<std::size_t>(W) * (h + 2);
    // On a grid with one empty cell all around: the directions each span connects in (bit per
    // direction), whether it is walkable, and its distance to the boundary.
    std::vector<unsigned char> con(grid, 0);
    std::vector<unsigned char> open(grid, 0);
    std::vector<unsigned char> dist(grid, 0xff);
    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            const rcCompactCell& c = chf.cells[x + z * w];
            if (c.count == 0) continue;
            const int g = (x + 1) + (z + 1) * W;
            const rcCompactSpan& s = chf.spans[c.index];
            unsigned char bits = 0;
            for (int d = 0; d < 4; ++d)
                bits |= static_cast<unsigned char>((rcGetCon(s, d) != RC_NOT_CONNECTED) << d);
            con[g] = bits;
            open[g] = chf.areas[c.index] != RC_NULL_AREA;
        }
    }
    // Distance 0 on the boundary: a blocked span, or one with a neighbour missing or blocked.
    for (int z = 1; z <= h; ++z) {
        for (int x = 1; x <= w; ++x) {
            const std::size_t g = static_cast<std::size_t>(x + z * W);
            const bool inner =
                open[g] & (con[g] == 0xf) & open[g - 1] & open[g + 1] & open[g - W] & open[g + W];
            if (!inner) dist[g] = 0;
        }
    }
    // Two sweeps of the chamfer distance: straight steps cost 2, diagonal ones 3. A cell without
    // a span is never read: it connects nowhere and nothing connects to it. The neighbour along
    // the row is the cell just done, carried over in `last`.
    auto from = [&](std::size_t a, int cost) { return static_cast<int>(dist[a]) + cost; };
    for (int z = 1; z <= h; ++z) {
        int last = 0;
        for (int x = 1; x <= w; ++x) {
            const std::size_t g = static_cast<std::size_t>(x + z * W);
            const unsigned int bits = con[g];
            int d = dist[g];
            if (bits & 1) {
                d = std::min(d, last + 2);
                if (con[g - 1] & 8) d = std::min(d, from(g - 1 - W, 3));
            }
            if (bits & 8) {
                const std::size_t a = g - W;
                d = std::min(d, from(a, 2));
                if (con[a] & 4) d = std::min(d, from(a + 1, 3));
            }
            dist[g] = static_cast<unsigned char>(d);
            last = d;
        }
    }
    for (int z = h; z >= 1; --z) {
        int last = 0;
        for (int x = w; x >= 1; --x) {
            const std::size_t g = static_cast<std::size_t>(x + z * W);
            const unsigned int bits = con[g];
            int d = dist[g];
            if (bits & 4) {
                d = std::min(d, last + 2);
                if (con[g + 1] & 2) d = std::min(d, from(g + 1 + W, 3));
            }
            if (bits & 2) {
                const std::size_t a = g + W;
                d = std::min(d, from(a, 2));
                if (con[a] & 1) d = std::min(d, from(a - 1, 3));
            }
            dist[g] = static_cast<unsigned char>(d);
            last = d;
        }
    }
    const int threshold = static_cast<unsigned char>(radius * 2);
    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            const rcCompactCell& c = chf.cells[x + z * w];
            if (c.count != 0 && dist[(x + 1) + (z + 1) * W] < threshold) chf.areas[c.index] = RC_NULL_AREA;
        }
    }
}

} // namespace nav::build
