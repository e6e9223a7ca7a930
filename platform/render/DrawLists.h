// What one frame draws, gathered from the live scenes before any GL call: mesh instances
// batched by primitive, the blob shadows under them, particles, and the UI triangles (trails
// and canvases) in drawing order. The renderer uploads and draws these lists as they are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Assets.h"
#include "platform/engine/Math.h"

namespace engine::render {

inline constexpr int kPrimitiveCount = 8; // PrimitiveMesh values, None included

// The sun: direction towards it, and the colours of the sky and ground light.
struct Lighting {
    Vector3 toSun = Normalized(Vector3(-0.45f, 0.85f, -0.35f));
    Color sun{1.0f, 0.96f, 0.86f, 1};
    Color sky{0.78f, 0.86f, 1.0f, 1};
    Color ground{0.55f, 0.50f, 0.42f, 1};
    float shadowStrength = 0.45f; // darkening at a blob's centre
};

struct MeshInstance {
    Matrix4x4 model{1};
    std::array<Vector3, 3> normalMatrix{}; // columns of the inverse transpose of the model's 3 × 3
    Color color = Color::White();
    Vector3 emission{0};
    float depth = 0; // distance along the camera's view, for sorting
};

// Instances of one primitive drawn with one call: opaque or see-through, whether their
// placement mirrors (which turns their triangles' winding), and in which detail.
struct MeshBatch {
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    bool transparent = false;
    bool mirrored = false;
    bool coarse = false; // the round primitive's coarse form, for objects small on the screen
    bool fine = false;   // a flat-faced primitive's finely cut form, for objects many units across
    std::array<int, 3> cells{1, 1, 1}; // the fine form's cuts along each local axis (see FineCellsFor)
    std::vector<MeshInstance> instances;
};

// A soft dark disc on the ground under a shadow caster.
struct ShadowBlob {
    Vector3 centre{0};
    float radius = 1;
    float strength = 1; // 0..1, times Lighting::shadowStrength
};

struct ParticleInstance {
    Vector3 position{0};
    float size = 1;
    Color color = Color::White();
    float depth = 0;
};

struct SceneDrawList {
    std::vector<MeshBatch> batches; // only non-empty batches, opaque ones first
    std::vector<ShadowBlob> blobs;
    std::vector<ParticleInstance> particles; // far to near
    size_t rendererCount = 0;                // renderers seen (before culling)
    size_t culledCount = 0;                  // renderers outside the view
    void Clear();
};

// A UI vertex: a world (or overlay pixel) position, texture coordinates and a colour. Glyph
// vertices take their alpha from the atlas's one channel.
struct UiVertex {
    Vector3 position{0};
    Vector2 uv{0};
    Color color = Color::White();
    float glyph = 0; // 1: coverage from the glyph atlas
};

// A run of triangles drawn with one texture in one pass.
struct UiBatch {
    int pass = 0;
    std::string texture; // a texture below the data root; empty: plain white; kAtlasTexture: glyphs
    uint32_t first = 0, count = 0;
};
inline const std::string kAtlasTexture = "#glyphs";

// A view the UI is drawn in: the camera's (world canvases, trails) or the screen's pixels
// (overlays), with or without testing depth against the scene.
struct UiPass {
    Matrix4x4 viewProjection{1};
    bool depthTest = false;
};

struct UiDrawList {
    std::vector<UiPass> passes;
    std::vector<UiBatch> batches;
    std::vector<UiVertex> vertices;
    void Clear();
    void BeginPass(const Matrix4x4& viewProjection, bool depthTest);
    // Adds triangles (three vertices each) to the current pass, joining the last batch when the
    // texture matches.
    void Add(const std::string& texture, const UiVertex* v, size_t count);
};

} // namespace engine::render
