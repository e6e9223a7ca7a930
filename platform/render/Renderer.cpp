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

const char* const kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec3 iEmission;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vEmission;
void main() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vColor = iColor;
    vEmission = iEmission;
    gl_Position = uViewProj * world;
}
)";

// Soft light for a bright, readable look from above: a wrapped (half-Lambert) sun, a
// hemisphere of sky and ground light, a faint rim, and a gentle haze far away.
const char* const kMeshFs = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uToSun;
uniform vec3 uSun;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float wrap = dot(n, uToSun) * 0.5 + 0.5;
    vec3 hemi = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    float rim = pow(1.0 - clamp(dot(n, toEye / max(dist, 1e-4)), 0.0, 1.0), 3.0);
    vec3 lit = vColor.rgb * (hemi * 0.50 + uSun * (wrap * wrap) * 0.62) + uSky * rim * 0.10 + vEmission;
    float haze = clamp((dist - uFog.x) / max(uFog.y - uFog.x, 1e-3), 0.0, 1.0) * 0.6;
    fragColor = vec4(mix(lit, uFogColor, haze), vColor.a);
}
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

const char* const kFullscreenVs = R"(#version 330 core
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kFullscreenFs = R"(#version 330 core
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

const char* const kUiVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aGlyph;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out float vGlyph;
void main() {
    vUv = aUv;
    vColor = aColor;
    vGlyph = aGlyph;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vGlyph;
uniform sampler2D uTexture;
uniform vec2 uAtlasSize;
out vec4 fragColor;
void main() {
    if (vGlyph > 0.5) {
        float coverage = texture(uTexture, vUv / uAtlasSize).r;
        fragColor = vec4(vColor.rgb, vColor.a * coverage);
    } else {
        fragColor = texture(uTexture, vUv) * vColor;
    }
}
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

// Instance data as the mesh shader reads it.
struct GpuInstance {
    float model[16];
    float normal[9];
    float color[4];
    float emission[3];
};
static_assert(sizeof(GpuInstance) == 32 * sizeof(float));

struct GpuBlob {
    float centreRadius[4];
    float strength;
};

struct GpuParticle {
    float positionSize[4];
    float color[4];
};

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
    Mesh meshes[kPrimitiveCount][2]; // detailed, coarse
    GLuint meshProgram = 0, blobProgram = 0, fullscreenProgram = 0, particleProgram = 0, uiProgram = 0;
    GLuint instanceVbo = 0;
    GLuint cornerVbo = 0, blobVao = 0, blobVbo = 0, particleVao = 0, particleVbo = 0;
    GLuint emptyVao = 0, uiVao = 0, uiVbo = 0;
    GLuint fbo = 0, colorRb = 0, depthRb = 0;
    int targetW = 0, targetH = 0;
    GLuint white = 0, atlas = 0;
    int atlasSize = 0;
    uint64_t atlasVersion = ~0ull;
    std::map<std::string, GLuint> textures;
    std::set<std::string> missing;
    std::vector<GpuInstance> instanceData;
    int drawCalls = 0;

    ~Gl() {
        for (auto& forms : meshes)
            for (Mesh& m : forms) {
                glDeleteVertexArrays(1, &m.vao);
                glDeleteBuffers(1, &m.vbo);
                glDeleteBuffers(1, &m.ibo);
            }
        for (GLuint p : {meshProgram, blobProgram, fullscreenProgram, particleProgram, uiProgram})
            glDeleteProgram(p);
        GLuint buffers[] = {instanceVbo, cornerVbo, blobVbo, particleVbo, uiVbo};
        glDeleteBuffers(5, buffers);
        GLuint vaos[] = {blobVao, particleVao, emptyVao, uiVao};
        glDeleteVertexArrays(4, vaos);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colorRb);
        glDeleteRenderbuffers(1, &depthRb);
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &atlas);
        for (auto& [path, id] : textures)
            glDeleteTextures(1, &id);
    }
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
    g.fullscreenProgram = Program(kFullscreenVs, kFullscreenFs, error);
    g.particleProgram = Program(kParticleVs, kParticleFs, error);
    g.uiProgram = Program(kUiVs, kUiFs, error);
    if (!error.empty()) return error;

    glGenBuffers(1, &g.instanceVbo);
    for (int i = 1; i < kPrimitiveCount * 2; ++i) {
        const int kind = i % kPrimitiveCount, form = i / kPrimitiveCount;
        if (kind == 0) continue;
        const MeshData data = BuildPrimitive(PrimitiveMesh(kind), form ? kCoarseMesh : kDetailedMesh);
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
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = GLsizei(data.indices.size());
        // Per-instance attributes 2..10, pointed at the instance buffer before each draw.
        for (GLuint a = 2; a <= 10; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenBuffers(1, &g.cornerVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.cornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);

    glGenVertexArrays(1, &g.blobVao);
    glBindVertexArray(g.blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.cornerVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &g.blobVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.blobVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(GpuBlob), Offset(0));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(GpuBlob), Offset(offsetof(GpuBlob, strength)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &g.particleVao);
    glBindVertexArray(g.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.cornerVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &g.particleVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(GpuParticle), Offset(0));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(GpuParticle),
                          Offset(offsetof(GpuParticle, color)));
    glVertexAttribDivisor(2, 1);

    glGenVertexArrays(1, &g.emptyVao);

    glGenVertexArrays(1, &g.uiVao);
    glBindVertexArray(g.uiVao);
    glGenBuffers(1, &g.uiVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, glyph)));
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

    EnsureTarget(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, width, height);
    const Color bg = cam ? cam->backgroundColor : Color{0.5f, 0.75f, 0.95f, 1};
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // Alpha starts at 0: the shadow pass gathers its darkness there.
    glClearColor(bg.r, bg.g, bg.b, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (cam) {
        glUseProgram(g.meshProgram);
        glUniformMatrix4fv(glGetUniformLocation(g.meshProgram, "uViewProj"), 1, GL_FALSE,
                           &view.viewProjection[0][0]);
        const Lighting& L = lighting;
        glUniform3f(glGetUniformLocation(g.meshProgram, "uToSun"), L.toSun.x, L.toSun.y, L.toSun.z);
        glUniform3f(glGetUniformLocation(g.meshProgram, "uSun"), L.sun.r, L.sun.g, L.sun.b);
        glUniform3f(glGetUniformLocation(g.meshProgram, "uSky"), L.sky.r, L.sky.g, L.sky.b);
        glUniform3f(glGetUniformLocation(g.meshProgram, "uGround"), L.ground.r, L.ground.g, L.ground.b);
        glUniform3f(glGetUniformLocation(g.meshProgram, "uEye"), view.eye.x, view.eye.y, view.eye.z);
        glUniform3f(glGetUniformLocation(g.meshProgram, "uFogColor"), bg.r, bg.g, bg.b);
        // Haze from well beyond the play area to the far plane's side of it.
        const float fogStart = std::max(60.0f, cam->farClipPlane * 0.15f), fogEnd = fogStart * 3.0f;
        glUniform2f(glGetUniformLocation(g.meshProgram, "uFog"), fogStart, fogEnd);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        DrawMeshes(false);
        DrawShadows();

        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUseProgram(g.meshProgram);
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        DrawMeshes(true);
        glDisable(GL_CULL_FACE);
        const Matrix4x4 camWorld = cam->transform()->localToWorldMatrix();
        DrawParticles(view.viewProjection, Normalized(Vector3(camWorld[0])),
                      Normalized(Vector3(camWorld[1])));
    }
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glDepthMask(GL_FALSE);
    DrawUi();
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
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
    for (const MeshBatch& b : scene_.batches) {
        if (b.transparent != transparent || b.instances.empty()) continue;
        g.instanceData.resize(b.instances.size());
        for (size_t i = 0; i < b.instances.size(); ++i) {
            const MeshInstance& s = b.instances[i];
            GpuInstance& d = g.instanceData[i];
            std::copy_n(&s.model[0][0], 16, d.model);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    d.normal[c * 3 + r] = s.normalMatrix[size_t(c)][r];
            d.color[0] = s.color.r, d.color[1] = s.color.g, d.color[2] = s.color.b, d.color[3] = s.color.a;
            d.emission[0] = s.emission.x, d.emission[1] = s.emission.y, d.emission[2] = s.emission.z;
        }
        const Gl::Mesh& m = g.meshes[int(b.mesh)][b.coarse ? 1 : 0];
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.instanceData.size() * sizeof(GpuInstance)),
                     g.instanceData.data(), GL_STREAM_DRAW);
        const GLsizei stride = sizeof(GpuInstance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  Offset(offsetof(GpuInstance, model) + c * 16));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  Offset(offsetof(GpuInstance, normal) + c * 12));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(GpuInstance, color)));
        glVertexAttribPointer(10, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(GpuInstance, emission)));
        // The camera's view flips handedness (it looks down +z), so outward faces wind
        // clockwise on screen; a mirroring placement flips them back.
        glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(b.instances.size()));
        ++g.drawCalls;
    }
}

void Renderer::DrawShadows() {
    Gl& g = *gl_;
    if (scene_.blobs.empty()) return;
    std::vector<GpuBlob> data(scene_.blobs.size());
    for (size_t i = 0; i < data.size(); ++i) {
        const ShadowBlob& b = scene_.blobs[i];
        data[i] = {{b.centre.x, b.centre.y, b.centre.z, b.radius}, b.strength};
    }
    // Pass 1: the darkest blob per pixel into alpha (blobs of one object's parts overlap
    // without stacking up), hidden where objects stand in front of the ground.
    glUseProgram(g.blobProgram);
    Camera* cam = Camera::main();
    const Matrix4x4 vp = CameraView(*cam).viewProjection;
    glUniformMatrix4fv(glGetUniformLocation(g.blobProgram, "uViewProj"), 1, GL_FALSE, &vp[0][0]);
    glUniform1f(glGetUniformLocation(g.blobProgram, "uShadow"), lighting.shadowStrength);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_MAX);
    glBindVertexArray(g.blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.blobVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GpuBlob)), data.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(data.size()));
    ++g.drawCalls;
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Pass 2: darken the colour by that alpha over the whole frame, then reset alpha.
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_DST_ALPHA);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(g.fullscreenProgram);
    glBindVertexArray(g.emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++g.drawCalls;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void Renderer::DrawParticles(const Matrix4x4& vp, const Vector3& right, const Vector3& up) {
    Gl& g = *gl_;
    if (scene_.particles.empty()) return;
    std::vector<GpuParticle> data(scene_.particles.size());
    for (size_t i = 0; i < data.size(); ++i) {
        const ParticleInstance& p = scene_.particles[i];
        data[i] = {{p.position.x, p.position.y, p.position.z, p.size},
                   {p.color.r, p.color.g, p.color.b, p.color.a}};
    }
    glUseProgram(g.particleProgram);
    glUniformMatrix4fv(glGetUniformLocation(g.particleProgram, "uViewProj"), 1, GL_FALSE, &vp[0][0]);
    glUniform3f(glGetUniformLocation(g.particleProgram, "uRight"), right.x, right.y, right.z);
    glUniform3f(glGetUniformLocation(g.particleProgram, "uUp"), up.x, up.y, up.z);
    glBindVertexArray(g.particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.particleVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GpuParticle)), data.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(data.size()));
    ++g.drawCalls;
}

void Renderer::DrawUi() {
    Gl& g = *gl_;
    if (ui_.vertices.empty()) return;
    // The atlas goes up whole when glyphs were added (a few per frame at most once warm).
    if (atlas_.version() != g.atlasVersion) {
        glBindTexture(GL_TEXTURE_2D, g.atlas);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (g.atlasSize != atlas_.size()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas_.size(), atlas_.size(), 0, GL_RED, GL_UNSIGNED_BYTE,
                         atlas_.pixels().data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            g.atlasSize = atlas_.size();
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas_.size(), atlas_.size(), GL_RED, GL_UNSIGNED_BYTE,
                            atlas_.pixels().data());
        }
        g.atlasVersion = atlas_.version();
    }
    glUseProgram(g.uiProgram);
    glUniform1i(glGetUniformLocation(g.uiProgram, "uTexture"), 0);
    glUniform2f(glGetUniformLocation(g.uiProgram, "uAtlasSize"), float(atlas_.size()), float(atlas_.size()));
    const GLint vpLoc = glGetUniformLocation(g.uiProgram, "uViewProj");
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ui_.vertices.size() * sizeof(UiVertex)), ui_.vertices.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    int pass = -1;
    for (const UiBatch& b : ui_.batches) {
        if (b.pass != pass) {
            pass = b.pass;
            const UiPass& p = ui_.passes[size_t(pass)];
            glUniformMatrix4fv(vpLoc, 1, GL_FALSE, &p.viewProjection[0][0]);
            if (p.depthTest)
                glEnable(GL_DEPTH_TEST);
            else
                glDisable(GL_DEPTH_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, Texture(b.texture));
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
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
