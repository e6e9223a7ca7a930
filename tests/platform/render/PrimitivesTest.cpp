#include "platform/render/Primitives.h"
#include "platform/render/DrawLists.h"

#include <cmath>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

using engine::PrimitiveMesh;
using engine::Vector3;
using engine::render::BuildPrimitive;
using engine::render::MeshData;

namespace {

constexpr float kPi = 3.14159265f;

// Signed volume by the divergence theorem: positive only when every triangle winds
// counter-clockwise about its outward side.
float SignedVolume(const MeshData& m) {
    // Each triangle forms a tetrahedron with the origin, of volume dot(a, cross(b, c)) / 6. On a
    // closed mesh the parts outside the solid cancel, so the origin's place does not matter. The
    // sum is a double to limit rounding over many small terms.
    double v = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                      c = m.vertices[m.indices[i + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return float(v);
}

// One solid with the volume and extents it should have. The volume is approximate, the extents
// nearly exact, so tessellation must still place vertices at the extremes of each axis.
struct SolidCase {
    PrimitiveMesh mesh;
    float volume; // of the ideal shape; tessellation loses a few percent
    Vector3 min, max;
};

void PrintTo(const SolidCase& c, std::ostream* os) {
    *os << "mesh " << static_cast<int>(c.mesh);
}

class SolidPrimitive : public ::testing::TestWithParam<SolidCase> {};

TEST_P(SolidPrimitive, IsClosedOutwardAndOfItsDocumentedSize) {
    const SolidCase& c = GetParam();
    const MeshData m = BuildPrimitive(c.mesh);
    ASSERT_FALSE(m.indices.empty());
    // The sign matters as much as the size: a box wound inside out would give -1 and fail against
    // 1.
    EXPECT_NEAR(SignedVolume(m), c.volume, c.volume * 0.05f);
    // Starts with the limits reversed, so the first vertex replaces both.
    Vector3 lo(1e9f), hi(-1e9f);
    for (const auto& v : m.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], c.min[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(hi[k], c.max[k], 1e-4f) << "axis " << k;
    }
    // The stored bounds are compared exactly, without the slack the measured vertices get.
    EXPECT_EQ(m.boundsMin, c.min);
    EXPECT_EQ(m.boundsMax, c.max);
}

// Radius is 0.5 throughout. The cylinder is 2 high, about 1.571; the cone 1 high, about 0.262. The
// capsule is 2 high in all: a middle part of length 1 (0.785) and two half spheres (0.524),
// together about 1.309.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SolidPrimitive,
    ::testing::Values(
        SolidCase{PrimitiveMesh::Box, 1.0f, Vector3(-0.5f), Vector3(0.5f)},
        SolidCase{PrimitiveMesh::Sphere, kPi / 6, Vector3(-0.5f), Vector3(0.5f)},
        SolidCase{PrimitiveMesh::Cylinder, kPi * 0.25f * 2, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        SolidCase{PrimitiveMesh::Cone, kPi * 0.25f / 3, Vector3(-0.5f), Vector3(0.5f)},
        SolidCase{PrimitiveMesh::Capsule, kPi * 0.25f + kPi / 6, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}}));

// Every triangle faces the way its vertex normals say, so back-face culling keeps the outside.
TEST(Primitives, TrianglesFaceAlongTheirNormals) {
    // Runs through the shapes twice: below kPrimitiveCount as the plain form, from there on as the
    // fine form, with the remainder choosing the shape. Were the count 9, i = 10 would be shape 1
    // again, cut finely.
    for (int i = 1; i < engine::render::kPrimitiveCount * 2; ++i) {
        const auto mesh = PrimitiveMesh(i % engine::render::kPrimitiveCount);
        if (mesh == PrimitiveMesh::None) continue;
        // Every primitive, then the fine forms.
        const MeshData m = i < engine::render::kPrimitiveCount ? BuildPrimitive(mesh)
                                                               : engine::render::BuildFinePrimitive(mesh, 3);
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const auto &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]],
                       &c = m.vertices[m.indices[t + 2]];
            const Vector3 face = glm::cross(b.position - a.position, c.position - a.position);
            // Strictly greater than zero, so a triangle of no area fails too. Summing the three
            // normals judges the face by their overall direction, as a smooth-shaded corner may
            // lean away from it.
            ASSERT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0)
                << "primitive " << i << " triangle " << t / 3;
        }
    }
}

// No two vertices of a primitive carry the same position and normal (a round one's seam and
// poles are shared): the vertex shader runs once for each, so a copy is only cost.
TEST(Primitives, NoVertexIsRepeated) {
    for (int i = 1; i < engine::render::kPrimitiveCount * 2; ++i) {
        const auto mesh = PrimitiveMesh(i % engine::render::kPrimitiveCount);
        if (mesh == PrimitiveMesh::None) continue;
        const MeshData m =
            BuildPrimitive(mesh, i < engine::render::kPrimitiveCount ? engine::render::kDetailedMesh
                                                                     : engine::render::kCoarseMesh);
        for (size_t a = 0; a < m.vertices.size(); ++a)
            for (size_t b = a + 1; b < m.vertices.size(); ++b)
                ASSERT_FALSE(glm::length(m.vertices[a].position - m.vertices[b].position) < 1e-5f &&
                             glm::length(m.vertices[a].normal - m.vertices[b].normal) < 1e-5f)
                    << "primitive " << i << " vertices " << a << " and " << b;
    }
}

TEST(Primitives, FlatOnesFaceUpAndTowardsTheCamera) {
    const MeshData plane = BuildPrimitive(PrimitiveMesh::Plane);
    const MeshData quad = BuildPrimitive(PrimitiveMesh::Quad);
    for (const auto& v : plane.vertices)
        EXPECT_EQ(v.normal, Vector3(0, 1, 0));
    for (const auto& v : quad.vertices)
        EXPECT_EQ(v.normal, Vector3(0, 0, -1));
    // Two triangles each, so these are one-sided and have no back face.
    EXPECT_EQ(plane.indices.size(), 6u);
    EXPECT_EQ(quad.indices.size(), 6u);
}

// The coarse forms drawn for far-away round objects stay closed and outward, with far fewer
// triangles.
TEST(Primitives, CoarseFormsAreClosedAndLighter) {
    for (PrimitiveMesh mesh :
         {PrimitiveMesh::Sphere, PrimitiveMesh::Cylinder, PrimitiveMesh::Cone, PrimitiveMesh::Capsule}) {
        ASSERT_TRUE(engine::render::HasCoarseForm(mesh));
        const MeshData fine = BuildPrimitive(mesh),
                       coarse = BuildPrimitive(mesh, engine::render::kCoarseMesh);
        // Coarse must have at most half the triangles, yet keep over 80 % of the volume; the
        // second check also catches flipped faces, as their volume would be negative.
        EXPECT_LE(coarse.indices.size() * 2, fine.indices.size()) << int(mesh);
        EXPECT_GT(SignedVolume(coarse), SignedVolume(fine) * 0.8f) << int(mesh);
    }
    EXPECT_FALSE(engine::render::HasCoarseForm(PrimitiveMesh::Box));
}

// The finely cut forms of large flat-faced objects: the same shape, outward, each face cut into
// cells x cells squares, with the light's normals of the plain form.
TEST(Primitives, FineFormsKeepTheShapeWithFinerFaces) {
    using engine::render::BuildFinePrimitive;
    const int cells = engine::render::kFineCells;
    const MeshData box = BuildFinePrimitive(PrimitiveMesh::Box, cells);
    EXPECT_NEAR(SignedVolume(box), 1.0f, 1e-4f);
    // Six faces of cells * cells squares, each square two triangles or six indices: 4 cells would
    // give 6 * 16 * 6 = 576.
    EXPECT_EQ(box.indices.size(), size_t(6 * cells * cells * 6));
    EXPECT_EQ(box.boundsMin, Vector3(-0.5f));
    EXPECT_EQ(box.boundsMax, Vector3(0.5f));
    struct FlatCase {
        PrimitiveMesh mesh;
        Vector3 normal;
    };
    for (const FlatCase& c :
         {FlatCase{PrimitiveMesh::Plane, {0, 1, 0}}, FlatCase{PrimitiveMesh::Quad, {0, 0, -1}}}) {
        const MeshData m = BuildFinePrimitive(c.mesh, cells);
        EXPECT_EQ(m.indices.size(), size_t(cells * cells * 6)) << int(c.mesh);
        double area = 0;
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const Vector3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                          d = m.vertices[m.indices[t + 2]].position;
            // Signed against the expected normal, so a triangle facing the wrong way subtracts:
            // one flipped half of the square would bring the total to 0, not 1. The cross product
            // is twice the area, hence the 0.5.
            area += glm::dot(glm::cross(b - a, d - a), c.normal) * 0.5;
        }
        EXPECT_NEAR(area, 1.0, 1e-4) << int(c.mesh); // one-sided, facing its normal
        for (const auto& v : m.vertices)
            EXPECT_EQ(v.normal, c.normal) << int(c.mesh);
    }
    // Only flat-faced shapes offer a fine form; the round ones listed below must refuse it.
    for (PrimitiveMesh mesh : {PrimitiveMesh::Box, PrimitiveMesh::Plane, PrimitiveMesh::Quad})
        EXPECT_TRUE(engine::render::HasFineForm(mesh));
    for (PrimitiveMesh mesh : {PrimitiveMesh::Sphere, PrimitiveMesh::Cylinder, PrimitiveMesh::Cone})
        EXPECT_FALSE(engine::render::HasFineForm(mesh));
}

// A fine form is cut along each axis as its object's own sides need: a long rail or a thin slab
// only along its length, so its narrow faces stay two triangles.
TEST(Primitives, FineFormsAreCutOnlyAlongLongSides) {
    using engine::render::FineCells;
    using engine::render::FineCellsFor;
    const int n = engine::render::kFineCells;
    struct Case {
        Vector3 size;
        FineCells cells;
    };
    for (const Case& c :
         {Case{{0.1f, 0.1f, 40}, {1, 1, n}}, Case{{44, 1, 40}, {n, 1, n}}, Case{{44, 0.2f, 1.4f}, {n, 1, n}},
          Case{{9, 9, 9}, {n, n, n}}, Case{{1, 1, 1}, {1, 1, 1}}, Case{{160, 0, 160}, {n, 1, n}}})
        EXPECT_EQ(FineCellsFor(c.size), c.cells) << c.size.x << " " << c.size.y << " " << c.size.z;

    const MeshData rail = engine::render::BuildFinePrimitive(PrimitiveMesh::Box, FineCells{1, 1, n});
    EXPECT_NEAR(SignedVolume(rail), 1.0f, 1e-4f);
    // The four long faces cut n times, the two ends whole.
    EXPECT_EQ(rail.indices.size(), size_t((4 * n + 2) * 6));
    const MeshData strip = engine::render::BuildFinePrimitive(PrimitiveMesh::Plane, FineCells{n, 1, 2});
    EXPECT_EQ(strip.indices.size(), size_t(n * 2 * 6));
    for (const auto& v : rail.vertices)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_LE(std::fabs(v.position[axis]), 0.5f + 1e-6f);
}

// None is a valid request that yields an empty mesh, so callers get nothing to draw.
TEST(Primitives, NoneIsEmpty) {
    const MeshData m = BuildPrimitive(PrimitiveMesh::None);
    EXPECT_TRUE(m.vertices.empty());
    EXPECT_TRUE(m.indices.empty());
}

} // namespace
