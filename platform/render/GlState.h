// What the renderer keeps on the GL side (programs, meshes, the frame's buffers, the target and
// the textures) and the packed formats the GPU reads; shared by the renderer's files only.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/render/Primitives.h"
#include "platform/render/Renderer.h"

namespace engine::render {

inline const void* Offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// What the GPU reads, packed small: the frame's instances, blobs, particles and UI vertices go
// up in one buffer, one section after the other.
struct GpuInstance {
    float rows[12];    // the model matrix's first three rows
    uint8_t color[4];  // RGBA, 0..255
    float emission[3]; // may exceed 1
    float normal[9];   // the normal matrix's columns
};
static_assert(sizeof(GpuInstance) == 100);

struct GpuBlob {
    float centreRadius[4];
    float strength;
};

struct GpuParticle {
    float positionSize[4];
    uint8_t color[4];
};

struct GpuUiVertex {
    float position[3];
    float uv[2]; // 0..1 over the texture
    uint8_t color[4];
};
static_assert(sizeof(GpuUiVertex) == 24);

inline uint8_t Unorm8(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline void PackColor(const Color& c, uint8_t out[4]) {
    out[0] = Unorm8(c.r), out[1] = Unorm8(c.g), out[2] = Unorm8(c.b), out[3] = Unorm8(c.a);
}

constexpr int kCorners = 4; // of the round sprites' outline: the square around their circle

// The opaque meshes are flushed to the driver whenever this many triangles have been drawn since
// the last flush (see DrawMeshes), so a software rasteriser's threads fill in one part of the
// frame while the next is sent.
constexpr size_t kTrianglesPerFlush = 4000;

// Spheres in their coarse form (a few pixels across: a stack's stones) are drawn as squares
// that cast rays against them (see kStoneVs) rather than as meshes.
inline bool DrawnAsStones(const MeshBatch& b) {
    return b.mesh == PrimitiveMesh::Sphere && b.coarse;
}

// Sections of the frame's buffer start on 64-byte boundaries.
inline size_t AlignUp(size_t n) {
    return (n + 63) & ~size_t(63);
}

struct Renderer::Gl {
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    Mesh meshes[kPrimitiveCount][2]; // detailed, coarse
    // Fine forms by primitive and cuts along each axis, built when a frame first needs one.
    std::map<std::array<int, 4>, Mesh> fineMeshes;
    const Mesh& FineMesh(PrimitiveMesh kind, const std::array<int, 3>& cells);
    // A primitive's vertices and indices in their own buffers, with the per-instance attributes
    // (2..6) switched on; those are pointed into the frame's buffer before each draw.
    static Mesh MakeMesh(const MeshData& data);
    GLuint meshProgram = 0, stoneProgram = 0, blobProgram = 0, blobApplyProgram = 0, particleProgram = 0,
           uiProgram = 0;
    // Uniform locations, looked up once. The stones' program has the meshes' light and its own
    // few beside it.
    struct LightUniforms {
        GLint viewProj, toSun, sun, sky, ground, eye, fogColor, fog, opaque;
    };
    LightUniforms meshU{}, stoneU{};
    GLint stoneInvViewProj = -1, stoneHalfPixel = -1, stoneDepthK = -1;
    GLint blobViewProj = -1, blobShadow = -1;
    GLint particleViewProj = -1, particleRight = -1, particleUp = -1;
    GLint uiViewProj = -1, uiTexture = -1;

    // The frame's buffer: a few in turn, so a frame never writes into one the GPU may still be
    // reading for the frame before; each grows when a frame needs more and is never shrunk.
    static constexpr int kStreamBuffers = 3;
    GLuint stream[kStreamBuffers] = {};
    size_t streamCapacity[kStreamBuffers] = {};
    int streamSlot = 0;
    std::vector<unsigned char> staging;
    std::vector<size_t> batchOffsets; // per mesh batch, into the frame's buffer
    size_t blobOffset = 0, particleOffset = 0, uiOffset = 0;

    GLuint cornerVbo = 0, blobVao = 0, particleVao = 0, uiVao = 0;
    GLuint stoneVao = 0;  // the square's corners and the mesh instances' attributes
    GLuint screenVao = 0; // no attributes: the blobs' second pass makes its corners itself
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int targetW = 0, targetH = 0;
    GLuint white = 0, atlas = 0;
    int atlasSize = 0;
    std::map<std::string, GLuint> textures;
    // Sprites not yet loaded, one loaded after each frame from the second on, and the small
    // target (with the frame target's formats) where each is drawn once with the UI's state, so
    // the driver builds that drawing's code before a frame needs it.
    std::vector<std::string> spritesAhead;
    bool spritesListed = false;
    GLuint warmFbo = 0, warmColorRb = 0, warmDepthRb = 0, warmVao = 0, warmVbo = 0;
    std::set<std::string> missing;
    // Draws of the UI: runs of consecutive batches in one pass with one texture.
    struct UiRun {
        int pass = 0;
        GLuint texture = 0;
        uint32_t first = 0, count = 0;
    };
    std::vector<UiRun> uiRuns;
    int drawCalls = 0;
    // Whether the frame is flushed in parts (see kTrianglesPerFlush): only where the process may
    // run on more than one processor, else there is nothing for the parts to overlap with.
    bool flushInParts = true;
    // Set when the last frame's commands (its draws, or its showing in the window) were sent:
    // the next frame starts once they are done, so the driver never holds more than one
    // frame (llvmpipe would otherwise queue frames, and their memory, without limit).
    GLsync frameDone = nullptr;

    ~Gl() {
        if (frameDone) glDeleteSync(frameDone);
        auto drop = [](Mesh& m) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ibo);
        };
        for (auto& forms : meshes)
            for (Mesh& m : forms)
                drop(m);
        for (auto& entry : fineMeshes)
            drop(entry.second);
        for (GLuint p :
             {meshProgram, stoneProgram, blobProgram, blobApplyProgram, particleProgram, uiProgram})
            glDeleteProgram(p);
        glDeleteBuffers(kStreamBuffers, stream);
        glDeleteBuffers(1, &cornerVbo);
        GLuint vaos[] = {blobVao, particleVao, uiVao, screenVao, stoneVao};
        glDeleteVertexArrays(5, vaos);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colorRb);
        glDeleteRenderbuffers(1, &depthRb);
        glDeleteFramebuffers(1, &warmFbo);
        glDeleteRenderbuffers(1, &warmColorRb);
        glDeleteRenderbuffers(1, &warmDepthRb);
        glDeleteVertexArrays(1, &warmVao);
        glDeleteBuffers(1, &warmVbo);
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &atlas);
        for (auto& [path, id] : textures)
            if (id != white) glDeleteTextures(1, &id);
    }
    GLuint Stream() const { return stream[streamSlot]; }
};

} // namespace engine::render
