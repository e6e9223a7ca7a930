#include "platform/render/Renderer.h"

#include <chrono>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Threads.h"
#include "platform/render/GlState.h"
#include "platform/render/ProgramCache.h"
#include "platform/render/SceneGather.h"
#include "platform/render/Shaders.h"
#include "platform/render/UiGather.h"

namespace engine::render {

namespace {

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

// The largest centred rectangle with the source's proportions that fits the target. For 1600 x 900
// into 800 x 800 the scale is min(0.5, 0.89) = 0.5, giving 800 x 450 at y 175. If any size is zero
// or negative there are no proportions to keep, and the result is the whole target with negative
// sizes raised to 0.
FitRect FitInto(int sw, int sh, int tw, int th) {
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0) return {0, 0, std::max(tw, 0), std::max(th, 0)};
    const double scale = std::min(double(tw) / sw, double(th) / sh);
    FitRect r;
    // A very thin source could round to nothing: 1000 x 1 into 100 x 100 has a scaled height of
    // 0.1, which is raised to 1.
    r.width = std::max(1, int(std::lround(sw * scale)));
    r.height = std::max(1, int(std::lround(sh * scale)));
    r.x = (tw - r.width) / 2;
    r.y = (th - r.height) / 2;
    return r;
}

Renderer::Gl::Mesh Renderer::Gl::MakeMesh(const MeshData& data) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          Offset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
    // The primitives are small: 16-bit indices.
    const std::vector<uint16_t> indices(data.indices.begin(), data.indices.end());
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    m.indexCount = GLsizei(indices.size());
    for (GLuint a = 2; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return m;
}

const Renderer::Gl::Mesh& Renderer::Gl::FineMesh(PrimitiveMesh kind, const std::array<int, 3>& cells) {
    const std::array<int, 4> key{int(kind), cells[0], cells[1], cells[2]};
    auto it = fineMeshes.find(key);
    if (it == fineMeshes.end()) it = fineMeshes.emplace(key, MakeMesh(BuildFinePrimitive(kind, cells))).first;
    return it->second;
}

Renderer::Renderer() = default;

// Leaves current_ alone if another renderer has taken over, and otherwise clears it so that nobody
// is handed a destroyed renderer. The GL objects go afterwards, with the gl_ member.
Renderer::~Renderer() {
    if (current_ == this) current_ = nullptr;
}

std::string Renderer::Init(const std::string& programCacheFile) {
    gl_ = std::make_unique<Gl>();
    Gl& g = *gl_;
    g.flushInParts = engine::UsableCpus() != 1;
    const std::vector<ProgramSource> sources = {
        {shaders::kMeshVs, shaders::kMeshFs},         {shaders::kStoneVs, shaders::kStoneFs},
        {shaders::kBlobVs, shaders::kBlobFs},         {shaders::kBlobApplyVs, shaders::kBlobApplyFs},
        {shaders::kParticleVs, shaders::kParticleFs}, {shaders::kUiVs, shaders::kUiFs}};
    programCache_ = std::make_unique<ProgramCache>(programCacheFile);
    std::vector<unsigned> programs;
    const std::string error = programCache_->Build(sources, programs);
    g.meshProgram = programs[0];
    g.stoneProgram = programs[1];
    g.blobProgram = programs[2];
    g.blobApplyProgram = programs[3];
    g.particleProgram = programs[4];
    g.uiProgram = programs[5];
    if (!error.empty()) return error;
    auto loc = [](GLuint p, const char* name) { return glGetUniformLocation(p, name); };
    auto light = [&](GLuint p) {
        return Gl::LightUniforms{loc(p, "uViewProj"), loc(p, "uToSun"),  loc(p, "uSun"),
                                 loc(p, "uSky"),      loc(p, "uGround"), loc(p, "uEye"),
                                 loc(p, "uFogColor"), loc(p, "uFog"),    loc(p, "uOpaque")};
    };
    g.meshU = light(g.meshProgram);
    g.stoneU = light(g.stoneProgram);
    g.stoneInvViewProj = loc(g.stoneProgram, "uInvViewProj");
    g.stoneHalfPixel = loc(g.stoneProgram, "uHalfPixel");
    g.stoneDepthK = loc(g.stoneProgram, "uDepthK");
    g.blobViewProj = loc(g.blobProgram, "uViewProj");
    g.blobShadow = loc(g.blobProgram, "uShadow");
    g.particleViewProj = loc(g.particleProgram, "uViewProj");
    g.particleRight = loc(g.particleProgram, "uRight");
    g.particleUp = loc(g.particleProgram, "uUp");
    g.uiViewProj = loc(g.uiProgram, "uViewProj");
    g.uiTexture = loc(g.uiProgram, "uTexture");
    glUseProgram(g.uiProgram);
    glUniform1i(g.uiTexture, 0);
    glUseProgram(0);

    glGenBuffers(Gl::kStreamBuffers, g.stream);
    for (int kind = 1; kind < kPrimitiveCount; ++kind) {
        const auto mesh = PrimitiveMesh(kind);
        g.meshes[kind][0] = Gl::MakeMesh(BuildPrimitive(mesh, kDetailedMesh));
        // A sphere's coarse form is a square that casts rays (DrawnAsStones): it has no mesh.
        if (HasCoarseForm(mesh) && mesh != PrimitiveMesh::Sphere)
            g.meshes[kind][1] = Gl::MakeMesh(BuildPrimitive(mesh, kCoarseMesh));
    }
    // The ground's usual cuts, ready before the first frame.
    g.FineMesh(PrimitiveMesh::Box, {kFineCells, 1, kFineCells});
    g.FineMesh(PrimitiveMesh::Plane, {kFineCells, 1, kFineCells});

    // Blobs and particles are round and fade to nothing at their circle (a blob adds no
    // darkness there, a particle is discarded), so the square around the circle draws the same
    // pixels as any outline closer to it. Two triangles: llvmpipe works out and bins every
    // triangle on the drawing thread, and a level has hundreds of blobs, which an octagon
    // (six triangles) made cost more there than the corners' empty pixels cost its threads.
    const float corners[2 * kCorners] = {-1, -1, 1, -1, 1, 1, -1, 1};
    glGenBuffers(1, &g.cornerVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.cornerVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    // A square's vertex array: the corners, then per-instance attributes first..last.
    auto cornerVao = [&g](GLuint* vao, GLuint first, GLuint last) {
        glGenVertexArrays(1, vao);
        glBindVertexArray(*vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.cornerVbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        for (GLuint a = first; a <= last; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    };
    // Blobs and particles: two instance attributes from the frame's buffer.
    cornerVao(&g.blobVao, 1, 2);
    cornerVao(&g.particleVao, 1, 2);
    // The stones' squares: the mesh instances' attributes (2..9).
    cornerVao(&g.stoneVao, 2, 9);
    glGenVertexArrays(1, &g.screenVao);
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

// Gives the offscreen target the wanted size, and returns at once when it already has it. On a
// change the same GL names get new storage, so the old picture is lost.
void Renderer::EnsureTarget(int w, int h) {
    Gl& g = *gl_;
    if (g.fbo && g.targetW == w && g.targetH == h) return;
    if (!g.fbo) {
        glGenFramebuffers(1, &g.fbo);
        glGenRenderbuffers(1, &g.colorRb);
        glGenRenderbuffers(1, &g.depthRb);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, g.colorRb);
    // The alpha channel is needed even though the window never shows it: DrawShadows collects its
    // darkness there.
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

void Renderer::RenderFrame(int width, int height) {
    if (!gl_ || width <= 0 || height <= 0) return;
    Gl& g = *gl_;
    const auto t0 = std::chrono::steady_clock::now();
    width_ = width;
    height_ = height;
    g.drawCalls = 0;
    WaitForLastFrame();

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
        const Lighting& L = lighting;
        // Haze from well beyond the play area to the far plane's side of it.
        const float fogStart = std::max(60.0f, cam->farClipPlane * 0.15f), fogEnd = fogStart * 3.0f;
        auto setLight = [&](GLuint program, const Gl::LightUniforms& u) {
            glUseProgram(program);
            glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, &view.viewProjection[0][0]);
            glUniform3f(u.toSun, L.toSun.x, L.toSun.y, L.toSun.z);
            glUniform3f(u.sun, L.sun.r, L.sun.g, L.sun.b);
            glUniform3f(u.sky, L.sky.r, L.sky.g, L.sky.b);
            glUniform3f(u.ground, L.ground.r, L.ground.g, L.ground.b);
            glUniform3f(u.eye, view.eye.x, view.eye.y, view.eye.z);
            glUniform3f(u.fogColor, bg.r, bg.g, bg.b);
            glUniform2f(u.fog, fogStart, 1.0f / std::max(fogEnd - fogStart, 1e-3f));
            glUniform1f(u.opaque, 1);
        };
        setLight(g.stoneProgram, g.stoneU);
        // The stones' rays: the near and far planes' points under each pixel, and those points'
        // clip w (the same all over the screen for a perspective or an orthographic camera).
        const Matrix4x4 inv = glm::inverse(view.viewProjection);
        glUniformMatrix4fv(g.stoneInvViewProj, 1, GL_FALSE, &inv[0][0]);
        glUniform2f(g.stoneHalfPixel, 1.0f / float(width), 1.0f / float(height));
        glUniform2f(g.stoneDepthK, 1.0f / (inv * Vector4(0, 0, -1, 1)).w,
                    1.0f / (inv * Vector4(0, 0, 1, 1)).w);
        setLight(g.meshProgram, g.meshU);

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_BLEND);
        DrawMeshes(false);
        DrawShadows(view.viewProjection);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUseProgram(g.stoneProgram);
        glUniform1f(g.stoneU.opaque, 0);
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
    // The first frame is shown as soon as it can be; the quiet ones after it load what is to come.
    if (++framesDrawn_ > 1) PrepareNextSprite();
    MarkFrameSent();
}

bool Renderer::SaveProgramCache() {
    if (!gl_ || !programCache_) return false;
    const Gl& g = *gl_;
    return programCache_->Save(
        {g.meshProgram, g.stoneProgram, g.blobProgram, g.blobApplyProgram, g.particleProgram, g.uiProgram});
}

void Renderer::MarkFrameSent() {
    Gl& g = *gl_;
    if (g.frameDone) glDeleteSync(g.frameDone);
    g.frameDone = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Started now, the drawing overlaps the next frame's game code.
    glFlush();
}

void Renderer::WaitForLastFrame() {
    Gl& g = *gl_;
    if (!g.frameDone) return;
    // A driver that loses its device answers with an error rather than a timeout.
    GLenum r = glClientWaitSync(g.frameDone, 0, 1'000'000'000);
    while (r == GL_TIMEOUT_EXPIRED)
        r = glClientWaitSync(g.frameDone, 0, 1'000'000'000);
    glDeleteSync(g.frameDone);
    g.frameDone = nullptr;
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
    MarkFrameSent();
}

// Returns the last frame as tightly packed RGBA, bottom row first as GL delivers it. If no target
// exists yet, the bytes stay 0. The alpha bytes carry no opacity, since every pass leaves that
// channel at 0.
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

// Registers the render step once, however often it is called. The step asks for the current
// renderer each frame, so renderers can be replaced, and frames without one are skipped.
void Renderer::InstallFrameSystem() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    Engine::AddSystem(Phase::Render, "render", [] {
        if (Renderer* r = Current()) r->RenderFrame(Screen::width(), Screen::height());
    });
}

} // namespace engine::render
