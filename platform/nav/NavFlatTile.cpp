// The heightfield passes of a tile whose ground is one flat floor: every column holds at most one
// span and all of them share one floor height, as on our levels away from ramps and stacked
// floors. There the rasterization (when every triangle lies flat at that height), the ledge,
// low-overhang and headroom filters, the compact heightfield and the erosion reduce to work on a
// plain grid of cells, done here without the span lists, with the very result Recast's general
// passes give (the tile tests compare the tiles byte for byte).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <Recast.h>
#include <RecastAlloc.h>

#include "platform/nav/NavTileBuild.h"

namespace nav::build {
namespace {

constexpr int kMaxHeight = 0xffff;  // the open sky over a column's top span, in the compact passes
constexpr int kMaxCutVerts = 12;    // corners of a triangle's piece while it is cut into cells
constexpr float kClearance = 1e-3f; // m a corner keeps from a cut line to count as clear of it
constexpr float kFarCells = 1e6f;   // cells away from the field beyond which a corner is clear of all

// The columns of a flat tile: which hold a span (on a grid with one empty cell all around, so that
// neighbours need no bounds checks), the area of each span and the one floor height.
struct FlatColumns {
    int w = 0;
    int h = 0;
    int floor = -1;                     // vx; -1 while no column holds a span
    std::vector<unsigned char> present; // (w + 2) x (h + 2)
    std::vector<unsigned char> area;    // w x h

    void Reset(int width, int height) {
        w = width;
        h = height;
        floor = -1;
        present.assign(static_cast<std::size_t>(w + 2) * (h + 2), 0);
        area.assign(static_cast<std::size_t>(w) * h, RC_NULL_AREA);
    }
};

// The part of a convex polygon on each side of the line z = at, as the rasterizer cuts a triangle
// into rows: the same arithmetic step by step, on x and z only (a flat polygon's height is the
// same everywhere). `a` gets the side at or below the line, `b` the rest.
void CutRow(const float* xs, const float* zs, int n, float at, float* ax, float* az, int& na, float* bx,
            float* bz, int& nb) {
    float d[kMaxCutVerts];
    for (int i = 0; i < n; ++i)
        d[i] = at - zs[i];
    int m = 0;
    int k = 0;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        const bool ina = d[j] >= 0;
        const bool inb = d[i] >= 0;
        if (ina != inb) {
            const float t = d[j] / (d[j] - d[i]);
            ax[m] = bx[k] = xs[j] + (xs[i] - xs[j]) * t;
            az[m] = bz[k] = zs[j] + (zs[i] - zs[j]) * t;
            ++m;
            ++k;
            // The corner itself goes to its side; one on the line was just added to both.
            if (d[i] > 0) {
                ax[m] = xs[i];
                az[m++] = zs[i];
            } else if (d[i] < 0) {
                bx[k] = xs[i];
                bz[k++] = zs[i];
            }
        } else {
            // Same side; a corner on the line goes to both.
            if (d[i] >= 0) {
                ax[m] = xs[i];
                az[m++] = zs[i];
                if (d[i] != 0) continue;
            }
            bx[k] = xs[i];
            bz[k++] = zs[i];
        }
    }
    na = m;
    nb = k;
}

// The cut of a row's piece at the far line of a cell: how many corners the cell's piece gets, and
// the rest of the row in `bx`. Only the side of the line each corner lies on decides that count,
// and a corner made by an earlier cut lies left of every later line (a whole cell left of it), so
// such corners are kept as minus infinity rather than worked out.
void CutCell(const float* xs, int n, float at, int& na, float* bx, int& nb) {
    constexpr float kLeftOfAll = -std::numeric_limits<float>::infinity();
    float d[kMaxCutVerts];
    for (int i = 0; i < n; ++i)
        d[i] = at - xs[i];
    int m = 0;
    int k = 0;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        const bool ina = d[j] >= 0;
        const bool inb = d[i] >= 0;
        if (ina != inb) {
            ++m;
            bx[k++] = kLeftOfAll;
            if (d[i] > 0)
                ++m;
            else if (d[i] < 0)
                bx[k++] = xs[i];
        } else {
            if (d[i] >= 0) {
                ++m;
                if (d[i] != 0) continue;
            }
            bx[k++] = xs[i];
        }
    }
    na = m;
    nb = k;
}

bool ColumnsOf(const rcHeightfield& hf, FlatColumns& out) {
    const int w = hf.width;
    const int h = hf.height;
    out.Reset(w, h);
    const int W = w + 2;
    // One pass over the columns: the single span of each, or none; any second span or another
    // floor height sends the tile down the general passes.
    for (int z = 0; z < h; ++z) {
        for (int x = 0; x < w; ++x) {
            const int i = x + z * w;
            const rcSpan* s = hf.spans[i];
            if (!s) continue;
            const int top = static_cast<int>(s->smax);
            if (s->next || (out.floor >= 0 && top != out.floor)) return false;
            out.floor = top;
            out.present[(x + 1) + (z + 1) * W] = 1;
            out.area[i] = static_cast<unsigned char>(s->area);
        }
    }
    return true;
}

// Marks the cells that flat triangles at one height cover, as the rasterizer covers them: the
// triangle is cut into rows, each row into cells, and a cell whose piece keeps three corners holds
// the span. Every span of such a tile is the same, so where triangles overlap they merge into
// one span of the highest area.
bool RasterizeFlat(const float* verts, const unsigned char* areas, int triCount, const float* bmin,
                   const float* bmax, float cs, float ch, int size, FlatColumns& out) {
    if (triCount <= 0) return false;
    const float y = verts[1];
    for (int k = 0; k < triCount * 3; ++k)
        if (verts[k * 3 + 1] != y) return false;
    out.Reset(size, size);
    const int w = size;
    const int h = size;
    const int W = w + 2;
    const float ics = 1.0f / cs;
    const float ich = 1.0f / ch;
    const float by = bmax[1] - bmin[1];
    float smin = y - bmin[1];
    float smax = smin;
    if (smax < 0.0f || smin > by) return true; // above or below the field: no spans at all
    if (smin < 0.0f) smin = 0;
    if (smax > by) smax = by;
    const int ismin = std::clamp(static_cast<int>(std::floor(smin * ich)), 0, RC_SPAN_MAX_HEIGHT);
    out.floor = std::clamp(static_cast<int>(std::ceil(smax * ich)), ismin + 1, RC_SPAN_MAX_HEIGHT);

    // Ping-pong buffers for the pieces as they are cut, as the rasterizer keeps them.
    float bufX[4][kMaxCutVerts];
    float bufZ[2][kMaxCutVerts];
    float rowZ[kMaxCutVerts];
    // The cut line on the far side of cell x along the row.
    auto lineAfter = [&](int x) { return bmin[0] + x * cs + cs; };
    // The cut lines that pass within the clearance of a corner (at most the two on either side
    // of it): only there does the exact side of a corner decide what a cut keeps.
    auto linesNear = [&](float vx, int* lines, int& n) {
        const float cell = (vx - bmin[0]) * ics;
        if (!(std::abs(cell) < kFarCells)) return;
        const int k = static_cast<int>(std::floor(cell));
        for (int j = k - 1; j <= k; ++j)
            if (!(std::abs(vx - lineAfter(j)) > kClearance)) lines[n++] = j;
    };
    for (int t = 0; t < triCount; ++t) {
        const float* v = &verts[t * 9];
        float tmin[3], tmax[3];
        rcVcopy(tmin, v);
        rcVcopy(tmax, v);
        rcVmin(tmin, v + 3);
        rcVmin(tmin, v + 6);
        rcVmax(tmax, v + 3);
        rcVmax(tmax, v + 6);
        bool overlap = true;
        for (int a = 0; a < 3; ++a)
            overlap = (bmin[a] > tmax[a] || bmax[a] < tmin[a]) ? false : overlap;
        if (!overlap) continue;
        int y0 = static_cast<int>((tmin[2] - bmin[2]) * ics);
        int y1 = static_cast<int>((tmax[2] - bmin[2]) * ics);
        y0 = std::clamp(y0, 0, h - 1);
        y1 = std::clamp(y1, 0, h - 1);
        float* inX = bufX[0];
        float* inZ = bufZ[0];
        float* restX = bufX[1];
        float* restZ = bufZ[1];
        float* rowX = bufX[2];
        int nIn = 3;
        for (int k = 0; k < 3; ++k) {
            inX[k] = v[k * 3 + 0];
            inZ[k] = v[k * 3 + 2];
        }
        const unsigned char triArea = areas[t];
        auto mark = [&](int x, int row) {
            const int i = x + row * w;
            out.present[(x + 1) + (row + 1) * W] = 1;
            out.area[i] = std::max(out.area[i], triArea);
        };
        for (int row = y0; row <= y1; ++row) {
            const float cz = bmin[2] + row * cs;
            int nRow = 0;
            int nRest = 0;
            CutRow(inX, inZ, nIn, cz + cs, rowX, rowZ, nRow, restX, restZ, nRest);
            std::swap(inX, restX);
            std::swap(inZ, restZ);
            nIn = nRest;
            if (nRow < 3) continue;
            float minX = rowX[0];
            float maxX = rowX[0];
            int near[2 * kMaxCutVerts];
            int nNear = 0;
            for (int k = 0; k < nRow; ++k) {
                minX = std::min(minX, rowX[k]);
                maxX = std::max(maxX, rowX[k]);
                linesNear(rowX[k], near, nNear);
            }
            int x0 = static_cast<int>((minX - bmin[0]) * ics);
            int x1 = static_cast<int>((maxX - bmin[0]) * ics);
            x0 = std::clamp(x0, 0, w - 1);
            x1 = std::clamp(x1, 0, w - 1);
            // The row is cut at the far line of each cell in turn. Where that line and the one
            // before it are clear of every corner, the cell holds a piece exactly when the row
            // reaches past the line before it and left of its own (the first cell: left of its
            // own), and the cut itself need not be made. Near a corner it is made, on the sides
            // of the corners alone: `left` holds the row right of the last cut. The cells next to
            // a line near a corner are found first, in order; the stretches between them are clear.
            int special[2 * 2 * kMaxCutVerts];
            int nSpecial = 0;
            auto addSpecial = [&](int x) {
                if (x < x0 || x > x1) return;
                int k = nSpecial;
                for (; k > 0 && special[k - 1] >= x; --k)
                    if (special[k - 1] == x) return;
                std::copy_backward(special + k, special + nSpecial, special + nSpecial + 1);
                special[k] = x;
                ++nSpecial;
            };
            for (int k = 0; k < nNear; ++k) {
                addSpecial(near[k]);
                if (near[k] + 1 > x0) addSpecial(near[k] + 1);
            }
            float* left = bufX[3];
            float* next = restX;
            int nLeft = 0;
            auto cut = [&](float at) {
                int nCell = 0;
                int nNext = 0;
                CutCell(left, nLeft, at, nCell, next, nNext);
                std::swap(left, next);
                nLeft = nNext;
                return nCell;
            };
            unsigned char* const rowPresent = &out.present[static_cast<std::size_t>(row + 1) * W + 1];
            unsigned char* const rowArea = &out.area[static_cast<std::size_t>(row) * w];
            const float originX = bmin[0];
            // The far line of cell x, worked out as lineAfter works it out.
            auto line = [&](int x) { return originX + static_cast<float>(x) * cs + cs; };
            auto markCell = [&](int x) {
                rowPresent[x] = 1;
                rowArea[x] = std::max(rowArea[x], triArea);
            };
            // The clear cells a..b. Past the first cell of the row a cell holds a piece when the
            // row reaches past its near line and starts left of its far line; the lines only rise
            // along the row, so those cells make one stretch, found from its two ends.
            auto markClear = [&](int a, int b) {
                if (a > b) return;
                if (a == x0) {
                    if (minX < line(x0)) markCell(x0);
                    if (++a > b) return;
                }
                int lo = a;
                while (lo <= b && !(minX < line(lo)))
                    ++lo;
                int hi = b;
                while (hi >= lo && !(maxX > line(hi - 1)))
                    --hi;
                if (lo > hi) return;
                std::memset(rowPresent + lo, 1, static_cast<std::size_t>(hi - lo + 1));
                for (unsigned char *cell = rowArea + lo, *end = rowArea + hi + 1; cell != end; ++cell)
                    *cell = std::max(*cell, triArea);
            };
            int from = x0;
            for (int k = 0; k < nSpecial; ++k) {
                const int x = special[k];
                markClear(from, x - 1);
                if (k == 0 || special[k - 1] != x - 1) {
                    // The row right of line x - 1, cut again from the whole row: after a clear line
                    // the cut keeps the same corners whichever cuts came before it.
                    std::copy(rowX, rowX + nRow, left);
                    nLeft = nRow;
                    if (x - 1 > x0) cut(lineAfter(x - 2));
                    if (x > x0) cut(lineAfter(x - 1));
                }
                if (cut(lineAfter(x)) >= 3) mark(x, row);
                from = x + 1;
            }
            markClear(from, x1);
        }
    }
    return true;
}

// What the filters and the compact build make of flat columns.
bool CompactOf(FlatColumns& cols, const float* bmin, const float* bmax, float cs, float ch,
               int walkableHeight, int walkableClimb, rcCompactHeightfield& chf, FlatGrid& grid) {
    const int w = cols.w;
    const int h = cols.h;
    const int cells = w * h;
    const int W = w + 2;
    const int floor = cols.floor;
    // Plain pointers: the byte stores below could otherwise alias the vectors' own pointers.
    const unsigned char* const present = cols.present.data();
    unsigned char* const area = cols.area.data();
    // Headroom under the open sky is never short unless the agent is taller than the field.
    const bool headroom = floor < 0 || kMaxHeight - floor >= walkableHeight;

    // A walkable span with a missing neighbour column (or the field's edge) is at a ledge: the
    // drop beside it is bottomless. Neighbours at the same floor are all an agent can step to.
    std::vector<unsigned char> walkable(static_cast<std::size_t>(W) * (h + 2), 0);
    unsigned char* const walk = walkable.data();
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
    rcVcopy(chf.bmin, bmin);
    rcVcopy(chf.bmax, bmax);
    chf.bmax[1] += walkableHeight * ch;
    chf.cs = cs;
    chf.ch = ch;
    chf.cells = static_cast<rcCompactCell*>(rcAlloc(sizeof(rcCompactCell) * cells, RC_ALLOC_PERM));
    chf.spans = static_cast<rcCompactSpan*>(rcAlloc(sizeof(rcCompactSpan) * spanCount, RC_ALLOC_PERM));
    chf.areas = static_cast<unsigned char*>(rcAlloc(sizeof(unsigned char) * spanCount, RC_ALLOC_PERM));
    if (!chf.cells || !chf.spans || !chf.areas) return false;
    // Every span and its area are written below, one per walkable cell.
    std::memset(chf.cells, 0, sizeof(rcCompactCell) * cells);
    grid.w = w;
    grid.h = h;
    grid.W = W;
    const std::size_t gridCells = static_cast<std::size_t>(W) * (h + 2);
    grid.span.assign(gridCells, -1);
    grid.links.assign(gridCells, 0);
    grid.area.assign(gridCells, RC_NULL_AREA);
    int* const gridSpan = grid.span.data();
    unsigned char* const gridLinks = grid.links.data();
    unsigned char* const gridArea = grid.area.data();
    rcCompactCell* const chfCells = chf.cells;
    rcCompactSpan* const chfSpans = chf.spans;
    unsigned char* const chfAreas = chf.areas;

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
            rcCompactCell& c = chfCells[i];
            c.index = idx;
            if (!walk[g]) continue;
            c.count = 1;
            // Made whole in a register and stored at once.
            rcCompactSpan s{};
            s.y = y;
            s.h = spanHeight;
            const unsigned int bits = linked ? static_cast<unsigned int>(walk[g - 1]) | walk[g + W] << 1 |
                                                   walk[g + 1] << 2 | walk[g - W] << 3
                                             : 0u;
            auto link = [&](int d) { return bits >> d & 1 ? 0u : none; };
            s.con = link(0) | link(1) << 6 | link(2) << 12 | link(3) << 18;
            chfSpans[idx] = s;
            chfAreas[idx] = area[i];
            gridSpan[g] = static_cast<int>(idx);
            gridLinks[g] = static_cast<unsigned char>(bits);
            gridArea[g] = area[i];
            ++idx;
        }
    }
    return true;
}

} // namespace

bool BuildFlatCompact(const rcHeightfield& hf, int walkableHeight, int walkableClimb,
                      rcCompactHeightfield& chf, FlatGrid& grid) {
    FlatColumns cols;
    return ColumnsOf(hf, cols) &&
           CompactOf(cols, hf.bmin, hf.bmax, hf.cs, hf.ch, walkableHeight, walkableClimb, chf, grid);
}

bool RasterizeFlatCompact(const float* verts, const unsigned char* areas, int triCount, const float* bmin,
                          const float* bmax, float cs, float ch, int size, int walkableHeight,
                          int walkableClimb, rcCompactHeightfield& chf, FlatGrid& grid) {
    FlatColumns cols;
    return RasterizeFlat(verts, areas, triCount, bmin, bmax, cs, ch, size, cols) &&
           CompactOf(cols, bmin, bmax, cs, ch, walkableHeight, walkableClimb, chf, grid);
}

void ReadFlatAreas(const rcCompactHeightfield& chf, FlatGrid& grid) {
    for (int z = 0; z < grid.h; ++z) {
        for (std::size_t g = grid.At(0, z), end = g + static_cast<std::size_t>(grid.w); g < end; ++g) {
            const int s = grid.span[g];
            if (s >= 0) grid.area[g] = chf.areas[s];
        }
    }
}

void ErodeFlat(int radius, FlatGrid& grid, rcCompactHeightfield& chf) {
    const int w = grid.w;
    const int h = grid.h;
    const int W = grid.W;
    // Plain pointers: the byte stores below could otherwise alias the vectors' own pointers.
    const unsigned char* const con = grid.links.data();
    unsigned char* const area = grid.area.data();
    const int* const span = grid.span.data();
    unsigned char* const chfAreas = chf.areas;
    // Each span's distance to the boundary; 0 on it: a blocked span, or one with a neighbour
    // missing or blocked.
    std::vector<unsigned char> distances(grid.links.size(), 0xff);
    unsigned char* const dist = distances.data();
    for (int z = 1; z <= h; ++z) {
        for (int x = 1; x <= w; ++x) {
            const std::size_t g = static_cast<std::size_t>(x + z * W);
            const bool inner = (area[g] != RC_NULL_AREA) & (con[g] == 0xf) & (area[g - 1] != RC_NULL_AREA) &
                               (area[g + 1] != RC_NULL_AREA) & (area[g - W] != RC_NULL_AREA) &
                               (area[g + W] != RC_NULL_AREA);
            if (!inner) dist[g] = 0;
        }
    }
    const int threshold = static_cast<unsigned char>(radius * 2);
    if (threshold <= 4) {
        // Below 4 the sweeps can only give a span 0 (on the boundary), 2 (a linked straight
        // neighbour on it) or 3 (a diagonal one on it, reached as the sweeps reach it: a straight
        // step, then a step at right angles from that neighbour), so those are all that is looked
        // at, in one pass without the running distances.
        for (int z = 1; z <= h; ++z) {
            for (int x = 1; x <= w; ++x) {
                const std::size_t g = static_cast<std::size_t>(x + z * W);
                if (span[g] < 0) continue;
                const unsigned int bits = con[g];
                bool eroded = threshold > 0 && dist[g] == 0;
                if (threshold > 2) {
                    eroded = eroded || ((bits & 1) && dist[g - 1] == 0) || ((bits & 2) && dist[g + W] == 0) ||
                             ((bits & 4) && dist[g + 1] == 0) || ((bits & 8) && dist[g - W] == 0);
                }
                if (threshold > 3) {
                    eroded = eroded || ((bits & 1) && (con[g - 1] & 8) && dist[g - 1 - W] == 0) ||
                             ((bits & 8) && (con[g - W] & 4) && dist[g - W + 1] == 0) ||
                             ((bits & 4) && (con[g + 1] & 2) && dist[g + 1 + W] == 0) ||
                             ((bits & 2) && (con[g + W] & 1) && dist[g + W - 1] == 0);
                }
                if (eroded) {
                    area[g] = RC_NULL_AREA;
                    chfAreas[span[g]] = RC_NULL_AREA;
                }
            }
        }
        return;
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
    for (int z = 1; z <= h; ++z) {
        for (int x = 1; x <= w; ++x) {
            const std::size_t g = static_cast<std::size_t>(x + z * W);
            if (span[g] >= 0 && dist[g] < threshold) {
                area[g] = RC_NULL_AREA;
                chfAreas[span[g]] = RC_NULL_AREA;
            }
        }
    }
}

} // namespace nav::build
