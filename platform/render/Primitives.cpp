#include "platform/render/Primitives.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;
struct Builder {
    MeshData m;
    int around = kDetailedMesh.around;
    int rings = kDetailedMesh.rings;
    uint32_t Add(Vector3 p, Vector3 n) {
        m.vertices.push_back({p, n});
        return static_cast<uint32_t>(m.vertices.size() - 1);
    }
    // Adds a triangle and turns it so that it winds counter-clockwise about `outward`.
    void Tri(uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
        const Vector3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
        if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // A flat quad given in order around its edge.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
        uint32_t i0 = Add(a, n), i1 = Add(b, n), i2 = Add(c, n), i3 = Add(d, n);
        Tri(i0, i1, i2, n);
        Tri(i0, i2, i3, n);
    }
    // A flat quad given by a corner and its two edges, cut into cellsU x cellsV cells; the
    // vertices of neighbouring cells are shared.
    void Grid(Vector3 corner, Vector3 edgeU, Vector3 edgeV, Vector3 n, int cellsU, int cellsV) {
        const uint32_t base = static_cast<uint32_t>(m.vertices.size()), stride = uint32_t(cellsU) + 1;
        for (int j = 0; j <= cellsV; ++j)
            for (int i = 0; i <= cellsU; ++i)
                Add(corner + edgeU * (float(i) / float(cellsU)) + edgeV * (float(j) / float(cellsV)), n);
        for (uint32_t j = 0; j < uint32_t(cellsV); ++j)
            for (uint32_t i = 0; i < uint32_t(cellsU); ++i) {
                const uint32_t a = base + j * stride + i, b = a + 1, c = a + stride, d = c + 1;
                Tri(a, b, d, n);
                Tri(a, d, c, n);
            }
    }
    // A flat disc at height y facing `n` (up or down).
    void Disc(float y, float r, Vector3 n) {
        uint32_t centre = Add({0, y, 0}, n);
        uint32_t first = static_cast<uint32_t>(m.vertices.size());
        for (int i = 0; i < around; ++i) {
            float a = 2 * kPi * float(i) / around;
            Add({r * std::cos(a), y, r * std::sin(a)}, n);
        }
        for (int i = 0; i < around; ++i)
            Tri(centre, first + uint32_t(i), first + uint32_t((i + 1) % around), n);
    }
    // A band of rings, joined row to row. Each row's last vertex is its first (the seam), and a
    // row of no radius whose normals all point along the axis (a sphere's pole) is one vertex:
    // the vertex shader runs once per vertex, so the copies only cost.
    void Band(const std::vector<Vector3>& rowPoints, const std::vector<Vector3>& rowNormals,
              const std::vector<float>& rowRadius) {
        // rowPoints[k] is (0, y, 0) of row k; vertices sit on a circle of rowRadius[k].
        const size_t rows = rowPoints.size();
        const uint32_t stride = uint32_t(around) + 1;
        std::vector<uint32_t> at(rows * stride);
        for (size_t k = 0; k < rows; ++k) {
            const bool pole = rowRadius[k] <= 0 && std::fabs(rowNormals[k].x) < 1e-5f;
            for (int i = 0; i <= around; ++i) {
                uint32_t& index = at[k * stride + uint32_t(i)];
                if (i == around || (pole && i > 0)) {
                    index = at[k * stride];
                    continue;
                }
                float a = 2 * kPi * float(i) / around;
                Vector3 dir{std::cos(a), 0, std::sin(a)};
                Vector3 n = Normalized(dir * rowNormals[k].x + Vector3(0, rowNormals[k].y, 0));
                index = Add(rowPoints[k] + dir * rowRadius[k], n);
            }
        }
        for (size_t k = 0; k + 1 < rows; ++k)
            for (uint32_t i = 0; i < uint32_t(around); ++i) {
                const uint32_t a = at[k * stride + i], b = at[k * stride + i + 1],
                               c = at[(k + 1) * stride + i], d = at[(k + 1) * stride + i + 1];
                Vector3 out = m.vertices[a].normal + m.vertices[d].normal;
                if (SqrMagnitude(out) < 1e-8f) out = m.vertices[a].position;
                // Skip the slivers at a pole, where a row has no radius.
                if (rowRadius[k] > 0) Tri(a, b, c, out);
                if (rowRadius[k + 1] > 0) Tri(b, d, c, out);
            }
    }
};

// The corners run around each face, as Quad needs to split it along a diagonal; a crossed order
// would leave part of the face uncovered.
void Box(Builder& b) {
    const float h = 0.5f;
    b.Quad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    b.Quad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
    b.Quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
    b.Quad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    b.Quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
    b.Quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
}

// Rows of a sphere segment from latitude lat0 to lat1 (radians, -pi/2 south pole) with its
// centre at height yc.
void SphereRows(float r, float yc, float lat0, float lat1, int rings, std::vector<Vector3>& pts,
                std::vector<Vector3>& nrm, std::vector<float>& rad) {
    for (int k = 0; k <= rings; ++k) {
        float lat = lat0 + (lat1 - lat0) * float(k) / float(rings);
        float c = std::cos(lat), s = std::sin(lat);
        // At the poles rounding leaves the cosine slightly off zero. Band recognises a pole by a
        // radius that is not above zero, so a tiny positive rest would let slivers through.
        if (std::fabs(c) < 1e-6f) c = 0;
        pts.push_back({0, yc + r * s, 0});
        nrm.push_back({c, s, 0});
        rad.push_back(r * c);
    }
}

// With n rings there are n + 1 rows, pole to pole. An even n puts a row on the equator, where the
// full radius of 0.5 is reached.
void Sphere(Builder& b) {
    std::vector<Vector3> pts, nrm;
    std::vector<float> rad;
    SphereRows(0.5f, 0, -kPi / 2, kPi / 2, b.rings, pts, nrm, rad);
    b.Band(pts, nrm, rad);
}

void Cylinder(Builder& b) {
    // Two rows are enough for a straight side, and their purely radial normals shade it as round.
    b.Band({{0, -1, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 0, 0}}, {0.5f, 0.5f});
    b.Disc(1, 0.5f, {0, 1, 0});
    b.Disc(-1, 0.5f, {0, -1, 0});
}

void Cone(Builder& b) {
    // Side normals lean up by the slope: radius 0.5 over height 1.
    const Vector3 n = Normalized(Vector3(1, 0.5f, 0));
    // The side runs from (0.5, -0.5) to (0, 0.5) in radius and height, so (1, 0.5) is
    // perpendicular to it; normalized it is about (0.894, 0.447). The apex row has radius 0, and
    // Band leaves out the empty triangles there.
    b.Band({{0, -0.5f, 0}, {0, 0.5f, 0}}, {n, n}, {0.5f, 0});
    b.Disc(-0.5f, 0.5f, {0, -1, 0});
}

void Capsule(Builder& b) {
    std::vector<Vector3> pts, nrm;
    std::vector<float> rad;
    // Both half spheres go into one list of rows. The lower one ends at y = -0.5 and the upper one
    // starts at y = 0.5, both with radius 0.5, so the band between these two rows forms the
    // straight middle part. With 8 rings that makes 5 + 5 rows.
    SphereRows(0.5f, -0.5f, -kPi / 2, 0, b.rings / 2, pts, nrm, rad);
    SphereRows(0.5f, 0.5f, 0, kPi / 2, b.rings / 2, pts, nrm, rad);
    b.Band(pts, nrm, rad);
}

} // namespace

void PrimitiveBounds(PrimitiveMesh mesh, Vector3& min, Vector3& max) {
    switch (mesh) {
    case PrimitiveMesh::None:
        min = max = Vector3(0);
        return;
    case PrimitiveMesh::Cylinder:
    case PrimitiveMesh::Capsule:
        min = {-0.5f, -1, -0.5f}, max = {0.5f, 1, 0.5f};
        return;
    case PrimitiveMesh::Plane:
        min = {-0.5f, 0, -0.5f}, max = {0.5f, 0, 0.5f};
        return;
    case PrimitiveMesh::Quad:
        min = {-0.5f, -0.5f, 0}, max = {0.5f, 0.5f, 0};
        return;
    // Box, sphere and cone all fill the unit cube around the origin.
    default:
        min = Vector3(-0.5f), max = Vector3(0.5f);
    }
}

// The shapes here are the ones whose vertex count follows MeshDetail; the flat-faced ones ignore
// it.
bool HasCoarseForm(PrimitiveMesh mesh) {
    return mesh == PrimitiveMesh::Sphere || mesh == PrimitiveMesh::Cylinder || mesh == PrimitiveMesh::Cone ||
           mesh == PrimitiveMesh::Capsule;
}

bool HasFineForm(PrimitiveMesh mesh) {
    return mesh == PrimitiveMesh::Box || mesh == PrimitiveMesh::Plane || mesh == PrimitiveMesh::Quad;
}

FineCells FineCellsFor(const Vector3& size) {
    FineCells cells{};
    for (int axis = 0; axis < 3; ++axis)
        cells[size_t(axis)] = size[axis] > kUncutUpToUnits ? kFineCells : 1;
    return cells;
}

MeshData BuildFinePrimitive(PrimitiveMesh mesh, FineCells cells) {
    Builder b;
    for (int& c : cells)
        c = std::max(1, c);
    const int cx = cells[0], cy = cells[1], cz = cells[2];
    const float h = 0.5f;
    switch (mesh) {
    case PrimitiveMesh::Box:
        // Each face: corner, then two edges (with their cuts), facing outward.
        b.Grid({-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, cx, cy);
        b.Grid({-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, cx, cy);
        b.Grid({h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, cz, cy);
        b.Grid({-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, cz, cy);
        b.Grid({-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, cx, cz);
        b.Grid({-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, cx, cz);
        break;
    case PrimitiveMesh::Plane:
        b.Grid({-h, 0, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, cx, cz);
        break;
    case PrimitiveMesh::Quad:
        b.Grid({-h, -h, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, cx, cy);
        break;
    default:
        return BuildPrimitive(mesh);
    }
    PrimitiveBounds(mesh, b.m.boundsMin, b.m.boundsMax);
    return std::move(b.m);
}

MeshData BuildPrimitive(PrimitiveMesh mesh, MeshDetail detail) {
    Builder b;
    b.around = std::max(3, detail.around);
    // The integer division rounds down to an even number, so 7 becomes 6, and 1 becomes 0 and is
    // then raised to 2. Three steps around are the fewest that enclose a volume.
    b.rings = std::max(2, detail.rings / 2 * 2); // even, so a capsule's halves meet at its middle
    switch (mesh) {
    // None yields a mesh without vertices or indices, with both bounds at the origin.
    case PrimitiveMesh::None:
        break;
    case PrimitiveMesh::Box:
        Box(b);
        break;
    case PrimitiveMesh::Sphere:
        Sphere(b);
        break;
    case PrimitiveMesh::Cylinder:
        Cylinder(b);
        break;
    case PrimitiveMesh::Cone:
        Cone(b);
        break;
    case PrimitiveMesh::Capsule:
        Capsule(b);
        break;
    case PrimitiveMesh::Plane:
        b.Quad({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {0, 1, 0});
        break;
    case PrimitiveMesh::Quad:
        b.Quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
        break;
    }
    PrimitiveBounds(mesh, b.m.boundsMin, b.m.boundsMax);
    return std::move(b.m);
}

} // namespace engine::render
