#include "platform/render/Renderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <map>
#include <set>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Primitives.h"
#include "platform/render/SceneGather.h"
#include "platform/render/UiGather.h"

namespace engine::render {

namespace {

// ---------------------------------------------------------------- shaders

// Instance placement comes as the model matrix's three rows; the normal matrix (inverse
// transpose of the model's 3 x 3) is its cofactor matrix over the determinant, and since the
// normal is normalised only the determinant's sign is needed.
//
// The light is worked out per vertex: llvmpipe is bound by its fill rate, and every value a
// fragment shader reads costs an interpolation per pixel. The look: a wrapped (half-Lambert)
// sun, a hemisphere of sky and ground light, a faint sky-coloured rim on silhouettes, emission,
// and a gentle haze far away. Large flat faces come finely cut (see BuildFinePrimitive), so the
// rim and the haze, which change across them, are still sampled often enough.
const char* const kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iRow0;
layout(location = 3) in vec4 iRow1;
layout(location = 4) in vec4 iRow2;
layout(location = 5) in vec4 iColor;
layout(location = 6) in vec3 iEmission;
uniform mat4 uViewProj;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog; // start, 1 / (end - start)
uniform float uOpaque; // 1: alpha 0 (the shadow pass gathers its darkness there)
out vec4 vColor;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 x01 = cross(c0, c1);
    mat3 cofactor = mat3(cross(c1, c2), cross(c2, c0), x01);
    vec3 n = normalize(cofactor * aNormal) * sign(dot(x01, c2));
    vec3 toEye = uEye - world;
    float dist = length(toEye);
    float wrap = dot(n, uToSun) * 0.5 + 0.5;
    vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float edge = 1.0 - clamp(dot(n, toEye / max(dist, 1e-4)), 0.0, 1.0);
    vec3 lit = iColor.rgb * (hemi * 0.50 + uSun * (wrap * wrap) * 0.62) + uSky * (edge * edge * edge * 0.10) +
               iEmission;
    float haze = clamp((dist - uFog.x) * uFog.y, 0.0, 1.0) * 0.6;
    vColor = vec4(mix(lit, uFogColor, haze), iColor.a * (1.0 - uOpaque));
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* const kMeshFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* const kBlobVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iBlob;
layout(location = 2) in float iStrength;
uniform mat4 uViewProj;
out vec2 vCorner;
out float vStrength;
void main() {
    vCorner = aCorner;
    vStrength = iStrength;
    gl_Position = uViewProj * vec4(iBlob.xyz + vec3(aCorner.x, 0.0, aCorner.y) * iBlob.w, 1.0);
}
)";

// The blob's darkness goes to the alpha channel, keeping the darkest where blobs overlap.
const char* const kBlobFs = R"(#version 330 core
in vec2 vCorner;
in float vStrength;
uniform float uShadow;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = 1.0 - smoothstep(0.35, 1.0, d);
    fragColor = vec4(0.0, 0.0, 0.0, a * vStrength * uShadow);
}
)";

// The second pass over the same quads only blends (the colour by the gathered alpha, and alpha
// back to 0); what it outputs does not matter.
const char* const kBlobApplyFs = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

const char* const kParticleVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iParticle;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aCorner;
    vColor = iColor;
    vec3 p = iParticle.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (iParticle.w * 0.5);
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
    float d = length(vCorner);
    float a = 1.0 - smoothstep(0.55, 1.0, d);
    if (a <= 0.0) discard;
    fragColor = vec4(vColor.rgb * (1.08 - 0.15 * d), vColor.a * a);
}
)";

// Every UI texture samples as RGBA: the glyph atlas is swizzled to (1, 1, 1, coverage), and
// plain triangles sample its solid block.
const char* const kUiVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

GLuint Compile(GLenum kind, const char* src, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error += std::string("shader: ") + log;
    }
    return s;
}

GLuint Program(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error), f = Compile(GL_FRAGMENT_SHADER, fs, error);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error += std::string("program: ") + log;
    }
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

const void* Offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// What the GPU reads, packed small: the frame's instances, blobs, particles and UI vertices go
// up in one buffer, one section after the other.
struct GpuInstance {
    float rows[12];    // the model matrix's first three rows
    uint8_t color[4];  // RGBA, 0..255
    float emission[3]; // may exceed 1
};
static_assert(sizeof(GpuInstance) == 64);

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

uint8_t Unorm8(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void PackColor(const Color& c, uint8_t out[4]) {
    out[0] = Unorm8(c.r), out[1] = Unorm8(c.g), out[2] = Unorm8(c.b), out[3] = Unorm8(c.a);
}

constexpr int kCorners = 8; // of the round sprites' outline

// Sections of the frame's buffer start on 64-byte boundaries.
size_t AlignUp(size_t n) {
    return (n + 63) & ~size_t(63);
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

FitRect FitInto(int sw, int sh, int tw, int th) {
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return {0, 0, std::max(tw, 0), std::max(th, 0)};
    const double scale = std::min(double(tw) / sw, double(th) / sh);
    FitRect r;
    r.width = std::max(1, int(std::lround(sw * scale)));
    r.height = std::max(1, int(std::lround(sh * scale)));
    r.x = (tw - r.width) / 2;
    r.y = (th - r.height) / 2;
    return r;
}

// ---------------------------------------------------------------- GL state

struct Renderer::Gl {
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    Mesh meshes[kPrimitiveCount][3]; // detailed, coarse, fine
    GLuint meshProgram = 0, blobProgram = 0, blobApplyProgram = 0, particleProgram = 0, uiProgram = 0;
    // Uniform locations, looked up once.
    struct {
        GLint viewProj, toSun, sun, sky, ground, eye, fogColor, fog, opaque;
    } meshU{};
    GLint blobViewProj = -1, blobShadow = -1, blobApplyViewProj = -1;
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
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int targetW = 0, targetH = 0;
    GLuint white = 0, atlas = 0;
    int atlasSize = 0;
    std::map<std::string, GLuint> textures;
    std::set<std::string> missing;
    // Draws of the UI: runs of consecutive batches in one pass with one texture.
    struct UiRun {
        int pass = 0;
        GLuint texture = 0;
        uint32_t first = 0, count = 0;
    };
    std::vector<UiRun> uiRuns;
    int drawCalls = 0;

    ~Gl() {
        for (auto& forms : meshes)
            for (Mesh& m : forms) {
                glDeleteVertexArrays(1, &m.vao);
                glDeleteBuffers(1, &m.vbo);
                glDeleteBuffers(1, &m.ibo);
            }
        for (GLuint p : {meshProgram, blobProgram, blobApplyProgram, particleProgram, uiProgram})
            glDeleteProgram(p);
        glDeleteBuffers(kStreamBuffers, stream);
        glDeleteBuffers(1, &cornerVbo);
        GLuint vaos[] = {blobVao, particleVao, uiVao};
        glDeleteVertexArrays(3, vaos);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colorRb);
        glDeleteRenderbuffers(1, &depthRb);
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &atlas);
        for (auto& [path, id] : textures)
            if (id != white) glDeleteTextures(1, &id);
    }
    GLuint Stream() const { return stream[streamSlot]; }
};

Renderer::Renderer() = default;

Renderer::~Renderer() {
    if (current_ == this) current_ = nullptr;
}

std::string Renderer::Init() {
    gl_ = std::make_unique<Gl>();
    Gl& g = *gl_;
    std::string error;
    g.meshProgram = Program(kMeshVs, kMeshFs, error);
    g.blobProgram = Program(kBlobVs, kBlobFs, error);
    g.blobApplyProgram = Program(kBlobVs, kBlobApplyFs, error);
    g.particleProgram = Program(kParticleVs, kParticleFs, error);
    g.uiProgram = Program(kUiVs, kUiFs, error);
    if (!error.empty()) return error;
    auto loc = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    g.meshU = {loc(g.meshProgram, "uViewProj"), loc(g.meshProgram, "uToSun"),  loc(g.meshProgram, "uSun"),
               loc(g.meshProgram, "uSky"),      loc(g.meshProgram, "uGround"), loc(g.meshProgram, "uEye"),
               loc(g.meshProgram, "uFogColor"), loc(g.meshProgram, "uFog"),    loc(g.meshProgram, "uOpaque")};
    g.blobViewProj = loc(g.blobProgram, "uViewProj");
    g.blobShadow = loc(g.blobProgram, "uShadow");
    g.blobApplyViewProj = loc(g.blobApplyProgram, "uViewProj");
    g.particleViewProj = loc(g.particleProgram, "uViewProj");
    g.particleRight = loc(g.particleProgram, "uRight");
    g.particleUp = loc(g.particleProgram, "uUp");
    g.uiViewProj = loc(g.uiProgram, "uViewProj");
    g.uiTexture = loc(g.uiProgram, "uTexture");
    glUseProgram(g.uiProgram);
    glUniform1i(g.uiTexture, 0);
    glUseProgram(0);

    glGenBuffers(Gl::kStreamBuffers, g.stream);
    for (int i = 1; i < kPrimitiveCount * 3; ++i) {
        const int kind = i % kPrimitiveCount, form = i / kPrimitiveCount;
        if (kind == 0) continue;
        const MeshData data = form == 2   ? BuildFinePrimitive(PrimitiveMesh(kind), kFineCells)
                              : form == 1 ? BuildPrimitive(PrimitiveMesh(kind), kCoarseMesh)
                                          : BuildPrimitive(PrimitiveMesh(kind), kDetailedMesh);
        Gl::Mesh& m = g.meshes[kind][form];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              Offset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              Offset(offsetof(MeshVertex, normal)));
        // The primitives are small: 16-bit indices.
        const std::vector<uint16_t> indices(data.indices.begin(), data.indices.end());
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_STATIC_DRAW);
        m.indexCount = GLsizei(indices.size());
        // Per-instance attributes 2..6, pointed into the frame's buffer before each draw.
        for (GLuint a = 2; a <= 6; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    // Blobs and particles are round: an octagon around the unit circle leaves out the square's
    // corners, a sixth of its pixels, which would only shade to nothing.
    float corners[2 * kCorners];
    for (int k = 0; k < kCorners; ++k) {
        const float a = (float(k) + 0.5f) * 6.28318530718f / float(kCorners);
        const float r = 1.0f / std::cos(3.14159265359f / float(kCorners));
        corners[2 * k] = r * std::cos(a);
        corners[2 * k + 1] = r * std::sin(a);
    }
    glGenBuffers(1, &g.cornerVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.cornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    // Blobs and particles: the corners, then two instance attributes from the frame's buffer.
    for (GLuint* vao : {&g.blobVao, &g.particleVao}) {
        glGenVertexArrays(1, vao);
        glBindVertexArray(*vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.cornerVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        for (GLuint a = 1; a <= 2; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glGenVertexArrays(1, &g.uiVao);
    glBindVertexArray(g.uiVao);
    for (GLuint a = 0; a <= 2; ++a)
        glEnableVertexAttribArray(a);
    glBindVertexArray(0);

    const unsigned char whitePixel[4] = {255, 255, 255, 255};
    glGenTextures(1, &g.white);
    glBindTexture(GL_TEXTURE_2D, g.white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, whitePixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenTextures(1, &g.atlas);

    if (GLenum e = glGetError(); e != GL_NO_ERROR)
        return "GL error " + std::to_string(e) + " while setting up";
    return "";
}

void Renderer::EnsureTarget(int w, int h) {
    Gl& g = *gl_;
    if (g.fbo && g.targetW == w && g.targetH == h) return;
    if (!g.fbo) {
        glGenFramebuffers(1, &g.fbo);
        glGenRenderbuffers(1, &g.colorRb);
        glGenRenderbuffers(1, &g.depthRb);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, g.colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, g.depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g.depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Debug::LogError("The offscreen frame target is incomplete.");
    g.targetW = w;
    g.targetH = h;
}

unsigned Renderer::Texture(const std::string& path) {
    Gl& g = *gl_;
    if (path.empty()) return g.white;
    if (path == kAtlasTexture) return g.atlas;
    if (auto it = g.textures.find(path); it != g.textures.end()) return it->second;
    ImageRgba img;
    const std::string file = (Resources::DataRoot() / path).string();
    if (!ReadImage(file, img)) {
        // A missing picture draws as plain colour; said once.
        if (g.missing.insert(path).second) Debug::LogWarning("Sprite texture not found: " + file);
        g.textures[path] = g.white;
        return g.white;
    }
    // Rows go bottom first, so texture coordinate (0, 0) is the picture's lower-left corner.
    std::vector<unsigned char> flipped(img.pixels.size());
    const size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::copy_n(img.pixels.begin() + ptrdiff_t(size_t(y) * row), row,
                    flipped.begin() + ptrdiff_t(size_t(img.height - 1 - y) * row));
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.textures[path] = id;
    return id;
}

// Sends the glyph atlas's changed rows (all of it when its size changed): nothing at all once
// the frame's glyphs are warm.
void Renderer::UploadAtlas() {
    Gl& g = *gl_;
    const int size = atlas_.size();
    if (g.atlasSize == size && atlas_.dirtyFirstRow() == atlas_.dirtyEndRow()) return;
    glBindTexture(GL_TEXTURE_2D, g.atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (g.atlasSize != size) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas_.pixels().data());
        if (g.atlasSize == 0) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Sampled as (1, 1, 1, coverage): glyphs and the solid block draw like any texture.
            const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        g.atlasSize = size;
    } else {
        const int first = atlas_.dirtyFirstRow(), rows = atlas_.dirtyEndRow() - first;
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, size, rows, GL_RED, GL_UNSIGNED_BYTE,
                        atlas_.pixels().data() + size_t(first) * size_t(size));
    }
    atlas_.MarkUploaded();
}

// Packs the frame's instances, blobs, particles and UI vertices into one buffer and sends it
// with one call.
void Renderer::UploadFrame() {
    Gl& g = *gl_;
    g.batchOffsets.clear();
    size_t at = 0;
    for (const MeshBatch& b : scene_.batches) {
        g.batchOffsets.push_back(at);
        at += b.instances.size() * sizeof(GpuInstance);
    }
    g.blobOffset = AlignUp(at);
    g.particleOffset = AlignUp(g.blobOffset + scene_.blobs.size() * sizeof(GpuBlob));
    g.uiOffset = AlignUp(g.particleOffset + scene_.particles.size() * sizeof(GpuParticle));
    const size_t total = g.uiOffset + ui_.vertices.size() * sizeof(GpuUiVertex);
    if (g.staging.size() < total) g.staging.resize(total);
    unsigned char* base = g.staging.data();

    auto* inst = reinterpret_cast<GpuInstance*>(base);
    for (const MeshBatch& b : scene_.batches)
        for (const MeshInstance& s : b.instances) {
            GpuInstance& d = *inst++;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    d.rows[r * 4 + c] = s.model[c][r];
            PackColor(s.color, d.color);
            d.emission[0] = s.emission.x, d.emission[1] = s.emission.y, d.emission[2] = s.emission.z;
        }
    auto* blob = reinterpret_cast<GpuBlob*>(base + g.blobOffset);
    for (const ShadowBlob& b : scene_.blobs)
        *blob++ = {{b.centre.x, b.centre.y, b.centre.z, b.radius}, b.strength};
    auto* particle = reinterpret_cast<GpuParticle*>(base + g.particleOffset);
    for (const ParticleInstance& p : scene_.particles) {
        GpuParticle& d = *particle++;
        d = {{p.position.x, p.position.y, p.position.z, p.size}, {}};
        PackColor(p.color, d.color);
    }

    // UI: glyph texel coordinates over the atlas's final size; plain triangles (no texture, or
    // one that is missing) sample the atlas's solid block, so they join the text around them.
    g.uiRuns.clear();
    auto* ui = reinterpret_cast<GpuUiVertex*>(base + g.uiOffset);
    const float texel = 1.0f / float(std::max(1, atlas_.size()));
    const float white = GlyphAtlas::kWhiteTexel * texel;
    for (const UiBatch& b : ui_.batches) {
        GLuint tex = Texture(b.texture);
        const bool glyphs = tex == g.atlas, plain = tex == g.white;
        if (plain) tex = g.atlas;
        for (uint32_t i = b.first; i < b.first + b.count; ++i) {
            const UiVertex& v = ui_.vertices[i];
            GpuUiVertex& d = ui[i];
            d.position[0] = v.position.x, d.position[1] = v.position.y, d.position[2] = v.position.z;
            if (plain)
                d.uv[0] = d.uv[1] = white;
            else if (glyphs)
                d.uv[0] = v.uv.x * texel, d.uv[1] = v.uv.y * texel;
            else
                d.uv[0] = v.uv.x, d.uv[1] = v.uv.y;
            PackColor(v.color, d.color);
        }
        if (!g.uiRuns.empty() && g.uiRuns.back().pass == b.pass && g.uiRuns.back().texture == tex &&
            g.uiRuns.back().first + g.uiRuns.back().count == b.first)
            g.uiRuns.back().count += b.count;
        else
            g.uiRuns.push_back({b.pass, tex, b.first, b.count});
    }

    if (total == 0) return;
    g.streamSlot = (g.streamSlot + 1) % Gl::kStreamBuffers;
    glBindBuffer(GL_ARRAY_BUFFER, g.Stream());
    size_t& capacity = g.streamCapacity[g.streamSlot];
    if (capacity < total) {
        capacity = std::max(total, capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(total), base);
}

void Renderer::RenderFrame(int width, int height) {
    if (!gl_ || width <= 0 || height <= 0) return;
    Gl& g = *gl_;
    const auto t0 = std::chrono::steady_clock::now();
    width_ = width;
    height_ = height;
    g.drawCalls = 0;

    Camera* cam = Camera::main();
    ViewInfo view;
    if (cam) view = CameraView(*cam);
    scene_.Clear();
    ui_.Clear();
    if (cam) {
        GatherScene(view, lighting, scene_);
        ui_.BeginPass(view.viewProjection, true);
        GatherTrails(view, ui_);
    }
    // An atlas emptied while gathering leaves earlier glyphs pointing at stale texels: gather
    // the canvases once more.
    const size_t uiStart = ui_.vertices.size(), batchStart = ui_.batches.size(),
                 passStart = ui_.passes.size();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint64_t resets = atlas_.resets();
        GatherCanvases(cam, cam ? &view : nullptr, width, height, atlas_, ui_);
        if (atlas_.resets() == resets) break;
        ui_.vertices.resize(uiStart);
        ui_.batches.resize(batchStart);
        ui_.passes.resize(passStart);
    }
    const auto t1 = std::chrono::steady_clock::now();

    // Everything the frame reads goes up before its first draw.
    UploadAtlas();
    UploadFrame();

    EnsureTarget(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, width, height);
    const Color bg = cam ? cam->backgroundColor : Color{0.5f, 0.75f, 0.95f, 1};
    // Every pass writes all four channels (a masked write costs a read of the target on a
    // software rasteriser), except the blobs' first pass.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Alpha starts at 0: the shadow pass gathers its darkness there.
    glClearColor(bg.r, bg.g, bg.b, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (cam) {
        glUseProgram(g.meshProgram);
        glUniformMatrix4fv(g.meshU.viewProj, 1, GL_FALSE, &view.viewProjection[0][0]);
        const Lighting& L = lighting;
        glUniform3f(g.meshU.toSun, L.toSun.x, L.toSun.y, L.toSun.z);
        glUniform3f(g.meshU.sun, L.sun.r, L.sun.g, L.sun.b);
        glUniform3f(g.meshU.sky, L.sky.r, L.sky.g, L.sky.b);
        glUniform3f(g.meshU.ground, L.ground.r, L.ground.g, L.ground.b);
        glUniform3f(g.meshU.eye, view.eye.x, view.eye.y, view.eye.z);
        glUniform3f(g.meshU.fogColor, bg.r, bg.g, bg.b);
        // Haze from well beyond the play area to the far plane's side of it.
        const float fogStart = std::max(60.0f, cam->farClipPlane * 0.15f), fogEnd = fogStart * 3.0f;
        glUniform2f(g.meshU.fog, fogStart, 1.0f / std::max(fogEnd - fogStart, 1e-3f));
        glUniform1f(g.meshU.opaque, 1);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        DrawMeshes(false);
        DrawShadows(view.viewProjection);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUseProgram(g.meshProgram);
        glUniform1f(g.meshU.opaque, 0);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        DrawMeshes(true);
        glDisable(GL_CULL_FACE);
        const Matrix4x4 camWorld = cam->transform()->localToWorldMatrix();
        DrawParticles(view.viewProjection, Normalized(Vector3(camWorld[0])),
                      Normalized(Vector3(camWorld[1])));
    }
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    DrawUi();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);

    const auto t2 = std::chrono::steady_clock::now();
    stats_.drawCalls = g.drawCalls;
    stats_.meshInstances = 0;
    for (const MeshBatch& b : scene_.batches)
        stats_.meshInstances += b.instances.size();
    stats_.culled = scene_.culledCount;
    stats_.blobs = scene_.blobs.size();
    stats_.particles = scene_.particles.size();
    stats_.uiVertices = ui_.vertices.size();
    stats_.gatherMs = Ms(t1 - t0);
    stats_.submitMs = Ms(t2 - t1);
}

void Renderer::DrawMeshes(bool transparent) {
    Gl& g = *gl_;
    for (size_t i = 0; i < scene_.batches.size(); ++i) {
        const MeshBatch& b = scene_.batches[i];
        if (b.transparent != transparent || b.instances.empty()) continue;
        const Gl::Mesh& m = g.meshes[int(b.mesh)][b.fine ? 2 : b.coarse ? 1 : 0];
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.Stream());
        const size_t base = g.batchOffsets[i];
        const GLsizei stride = sizeof(GpuInstance);
        for (GLuint r = 0; r < 3; ++r)
            glVertexAttribPointer(2 + r, 4, GL_FLOAT, GL_FALSE, stride,
                                  Offset(base + offsetof(GpuInstance, rows) + r * 16));
        glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              Offset(base + offsetof(GpuInstance, color)));
        glVertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, stride,
                              Offset(base + offsetof(GpuInstance, emission)));
        // The camera's view flips handedness (it looks down +z), so outward faces wind
        // clockwise on screen; a mirroring placement flips them back.
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(b.instances.size()));
        ++g.drawCalls;
    }
}

void Renderer::DrawShadows(const Matrix4x4& vp) {
    Gl& g = *gl_;
    if (scene_.blobs.empty()) return;
    glBindVertexArray(g.blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.Stream());
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(GpuBlob), Offset(g.blobOffset));
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(GpuBlob),
                          Offset(g.blobOffset + offsetof(GpuBlob, strength)));
    const GLsizei count = GLsizei(scene_.blobs.size());

    // Pass 1: the darkest blob per pixel into alpha (blobs of one object's parts overlap
    // without stacking up), hidden where objects stand in front of the ground.
    glUseProgram(g.blobProgram);
    glUniformMatrix4fv(g.blobViewProj, 1, GL_FALSE, &vp[0][0]);
    glUniform1f(g.blobShadow, lighting.shadowStrength);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_MAX);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, kCorners, count);
    ++g.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Pass 2, over the same quads only (alpha is 0 everywhere else): darken the colour by that
    // alpha and set alpha back to 0, so where quads overlap the first one darkens and the rest
    // find nothing left to apply.
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(g.blobApplyProgram);
    glUniformMatrix4fv(g.blobApplyViewProj, 1, GL_FALSE, &vp[0][0]);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, kCorners, count);
    ++g.drawCalls;
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void Renderer::DrawParticles(const Matrix4x4& vp, const Vector3& right, const Vector3& up) {
    Gl& g = *gl_;
    if (scene_.particles.empty()) return;
    glUseProgram(g.particleProgram);
    glUniformMatrix4fv(g.particleViewProj, 1, GL_FALSE, &vp[0][0]);
    glUniform3f(g.particleRight, right.x, right.y, right.z);
    glUniform3f(g.particleUp, up.x, up.y, up.z);
    glBindVertexArray(g.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.Stream());
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(GpuParticle), Offset(g.particleOffset));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuParticle),
                          Offset(g.particleOffset + offsetof(GpuParticle, color)));
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, kCorners, GLsizei(scene_.particles.size()));
    ++g.drawCalls;
}

void Renderer::DrawUi() {
    Gl& g = *gl_;
    if (g.uiRuns.empty()) return;
    glUseProgram(g.uiProgram);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.Stream());
    const GLsizei stride = sizeof(GpuUiVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          Offset(g.uiOffset + offsetof(GpuUiVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(g.uiOffset + offsetof(GpuUiVertex, uv)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          Offset(g.uiOffset + offsetof(GpuUiVertex, color)));
    glActiveTexture(GL_TEXTURE0);
    int pass = -1;
    GLuint bound = 0;
    for (const Gl::UiRun& r : g.uiRuns) {
        if (r.pass != pass) {
            pass = r.pass;
            const UiPass& p = ui_.passes[size_t(pass)];
            glUniformMatrix4fv(g.uiViewProj, 1, GL_FALSE, &p.viewProjection[0][0]);
            if (p.depthTest)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
        }
        if (r.texture != bound) glBindTexture(GL_TEXTURE_2D, bound = r.texture);
        glDrawArrays(GL_TRIANGLES, GLint(r.first), GLsizei(r.count));
        ++g.drawCalls;
    }
}

void Renderer::Present(int dw, int dh) {
    if (!gl_ || !gl_->fbo) return;
    const FitRect r = FitInto(width_, height_, dw, dh);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->fbo);
    const bool same = r.width == width_ && r.height == height_;
    glBlitFramebuffer(0, 0, width_, height_, r.x, r.y, r.x + r.width, r.y + r.height, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<unsigned char> Renderer::ReadPixels() const {
    std::vector<unsigned char> px(size_t(width_) * size_t(height_) * 4);
    if (!gl_ || !gl_->fbo || px.empty()) return px;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return px;
}

void Renderer::Finish() const {
    glFinish();
}

void Renderer::InstallFrameSystem() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Engine::AddSystem(Phase::Render, "render", [] {
        if (Renderer* r = Current()) r->RenderFrame(Screen::width(), Screen::height());
    });
}

} // namespace engine::render
