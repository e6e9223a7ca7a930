// The primitive meshes the game's objects are built from, as vertex and index lists (no GL).
// Sizes in local units: box 1 × 1 × 1; sphere 1 across; cylinder and capsule 1 across and 2
// tall (y from -1 to 1); cone 1 across and 1 tall (base at y -0.5, tip at 0.5); plane 1 × 1 in
// x-z facing +y; quad 1 × 1 in x-y facing -z (towards a camera that looks along +z).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Math.h"

namespace engine::render {

struct MeshVertex {
    Vector3 position{0};
    Vector3 normal{0, 1, 0};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    // Triangles, counter-clockwise about their outward normal (right-hand rule in local space).
    std::vector<uint32_t> indices;
    Vector3 boundsMin{0}, boundsMax{0};
};

// Segments around and rings over the round primitives (sphere, cylinder, cone, capsule): the
// detailed mesh for objects near the camera, the coarse one for those a few pixels across.
struct MeshDetail {
    int around = 20;
    int rings = 12;
};
inline constexpr MeshDetail kDetailedMesh{20, 12};
inline constexpr MeshDetail kCoarseMesh{10, 6};

// The mesh of a primitive; None gives an empty mesh.
MeshData BuildPrimitive(PrimitiveMesh mesh, MeshDetail detail = kDetailedMesh);
// Whether the primitive is round (and so has a coarse form).
bool HasCoarseForm(PrimitiveMesh mesh);

// The flat-faced primitives (box, plane, quad) with their faces cut into squares: the renderer
// lights per vertex, and the light's rim and the haze change across a face many units wide, so
// large objects take this form. `cells` counts the cuts along each local axis (x, y, z), so a
// face is cut as finely as its own two sides need. Other primitives give their detailed mesh.
using FineCells = std::array<int, 3>;
MeshData BuildFinePrimitive(PrimitiveMesh mesh, FineCells cells);
inline MeshData BuildFinePrimitive(PrimitiveMesh mesh, int cells) {
    return BuildFinePrimitive(mesh, FineCells{cells, cells, cells});
}
// A fine form's faces are cut kFineCells times along every side longer than kUncutUpToUnits
// world units and not at all along shorter ones: a long rail or a thin slab is cut along its
// length only (a few dozen triangles instead of thousands), while every wide face is cut as
// finely as any other, so surfaces lying in one plane still meet the same way.
inline constexpr int kFineCells = 16;
inline constexpr float kUncutUpToUnits = 1;
// The cuts along each local axis for an object `size` world units long along them.
FineCells FineCellsFor(const Vector3& size);
// Whether the primitive has a fine form.
bool HasFineForm(PrimitiveMesh mesh);

// The local bounds of a primitive without building it.
void PrimitiveBounds(PrimitiveMesh mesh, Vector3& min, Vector3& max);

} // namespace engine::render
