// The detail mesh of a flat tile's polygons. On one flat floor every height the detail pass
// samples, along the polygon edges and inside them, lies on the polygon itself, so it adds no
// point: each polygon's detail is its own corners, cut into triangles from the ear of shortest
// perimeter on, with the edge flags Detour reads. Made here without the height patches the
// general pass fills for every polygon, with the same arithmetic, so the tile data is the same
// byte for byte (the tile tests compare it with Recast's own pass).
#include <cfloat>
#include <cmath>

#include <Recast.h>

#include "platform/nav/NavTileBuild.h"

namespace nav::build {
namespace {

float Dist2d(const float* p, const float* q) {
    const float dx = q[0] - p[0];
    const float dz = q[2] - p[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Squared distance on x-z from pt to the segment p-q.
float DistPtSeg2dSq(const float* pt, const float* p, const float* q) {
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    float t = pqx * dx + pqz * dz;
    if (d > 0) t /= d;
    if (t < 0)
        t = 0;
    else if (t > 1)
        t = 1;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

// 1 when both ends of the edge a-b lie on one side of the polygon (the boundary flag Detour
// reads), else 0.
unsigned char EdgeFlag(const float* a, const float* b, const float* poly, int n) {
    constexpr float kOnEdgeSq = 0.001f * 0.001f;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        if (DistPtSeg2dSq(a, &poly[j * 3], &poly[i * 3]) < kOnEdgeSq &&
            DistPtSeg2dSq(b, &poly[j * 3], &poly[i * 3]) < kOnEdgeSq)
            return 1;
    }
    return 0;
}

int Prev(int i, int n) {
    return i - 1 >= 0 ? i - 1 : n - 1;
}
int Next(int i, int n) {
    return i + 1 < n ? i + 1 : 0;
}

} // namespace

void FlatDetailMesh(const rcPolyMesh& mesh, float ch, FlatDetail& out) {
    const int nvp = mesh.nvp;
    const float cs = mesh.cs;
    const float* orig = mesh.bmin;
    out.meshes.assign(static_cast<std::size_t>(mesh.npolys) * 4, 0);
    out.verts.clear();
    out.tris.clear();
    float local[kMaxFlatPolyVerts * 3];
    float world[kMaxFlatPolyVerts * 3];
    float poly[kMaxFlatPolyVerts * 3];
    int hull[kMaxFlatPolyVerts];
    for (int i = 0; i < mesh.npolys; ++i) {
        const unsigned short* p = &mesh.polys[static_cast<std::size_t>(i) * nvp * 2];
        int n = 0;
        for (int j = 0; j < nvp && j < kMaxFlatPolyVerts; ++j) {
            if (p[j] == RC_MESH_NULL_IDX) break;
            const unsigned short* v = &mesh.verts[p[j] * 3];
            local[j * 3 + 0] = v[0] * cs;
            local[j * 3 + 1] = v[1] * ch;
            local[j * 3 + 2] = v[2] * cs;
            ++n;
        }
        // The outline as the edge pass walks it: from the last corner round to the one before it.
        for (int j = 0; j < n; ++j)
            hull[j] = j == 0 ? n - 1 : j - 1;

        // The ear of shortest perimeter first, then the side whose next triangle is shorter.
        const std::size_t firstTri = out.tris.size() / 4;
        auto push = [&out](int a, int b, int c) {
            out.tris.insert(out.tris.end(), {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                             static_cast<unsigned char>(c), 0});
        };
        int start = 0;
        int left = 1;
        int right = n - 1;
        float dmin = FLT_MAX;
        for (int k = 0; k < n; ++k) {
            const int pk = Prev(k, n);
            const int nk = Next(k, n);
            const float* pv = &local[hull[pk] * 3];
            const float* cv = &local[hull[k] * 3];
            const float* nv = &local[hull[nk] * 3];
            const float d = Dist2d(pv, cv) + Dist2d(cv, nv) + Dist2d(nv, pv);
            if (d < dmin) {
                start = k;
                left = nk;
                right = pk;
                dmin = d;
            }
        }
        push(hull[start], hull[left], hull[right]);
        while (Next(left, n) != right) {
            const int nleft = Next(left, n);
            const int nright = Prev(right, n);
            const float* cvleft = &local[hull[left] * 3];
            const float* nvleft = &local[hull[nleft] * 3];
            const float* cvright = &local[hull[right] * 3];
            const float* nvright = &local[hull[nright] * 3];
            const float dleft = Dist2d(cvleft, nvleft) + Dist2d(nvleft, cvright);
            const float dright = Dist2d(cvright, nvright) + Dist2d(cvleft, nvright);
            if (dleft < dright) {
                push(hull[left], hull[nleft], hull[right]);
                left = nleft;
            } else {
                push(hull[left], hull[nright], hull[right]);
                right = nright;
            }
        }

        // Into world space: the detail points stand one cell height above the polygon's own.
        for (int j = 0; j < n; ++j) {
            world[j * 3 + 0] = local[j * 3 + 0] + orig[0];
            world[j * 3 + 1] = local[j * 3 + 1] + (orig[1] + ch);
            world[j * 3 + 2] = local[j * 3 + 2] + orig[2];
            poly[j * 3 + 0] = local[j * 3 + 0] + orig[0];
            poly[j * 3 + 1] = local[j * 3 + 1] + orig[1];
            poly[j * 3 + 2] = local[j * 3 + 2] + orig[2];
        }
        const std::size_t ntris = out.tris.size() / 4 - firstTri;
        for (std::size_t t = firstTri; t < firstTri + ntris; ++t) {
            unsigned char* tri = &out.tris[t * 4];
            const float* a = &world[tri[0] * 3];
            const float* b = &world[tri[1] * 3];
            const float* c = &world[tri[2] * 3];
            tri[3] = static_cast<unsigned char>(EdgeFlag(a, b, poly, n) | EdgeFlag(b, c, poly, n) << 2 |
                                                EdgeFlag(c, a, poly, n) << 4);
        }
        unsigned int* m = &out.meshes[static_cast<std::size_t>(i) * 4];
        m[0] = static_cast<unsigned int>(out.verts.size() / 3);
        m[1] = static_cast<unsigned int>(n);
        m[2] = static_cast<unsigned int>(firstTri);
        m[3] = static_cast<unsigned int>(ntris);
        out.verts.insert(out.verts.end(), world, world + n * 3);
    }
}

} // namespace nav::build
