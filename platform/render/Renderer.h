// The OpenGL 3.3 core renderer of the desktop host. Each frame it draws, into an offscreen
// target at the screen's size: the lit primitive meshes of the live scenes (instanced, one draw
// per primitive), blob shadows under them, see-through meshes, particles, trails, then the
// world-space and camera canvases, then the overlay canvases. The host shows the target in its
// window (fitted, keeping its aspect) or reads it back for a screenshot.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/DrawLists.h"
#include "platform/render/GlyphAtlas.h"

namespace engine::render {

class ProgramCache;

struct RenderStats {
    int drawCalls = 0;
    size_t meshInstances = 0;
    size_t culled = 0;
    size_t blobs = 0;
    size_t particles = 0;
    size_t uiVertices = 0;
    double gatherMs = 0; // walking the scenes and canvases
    double submitMs = 0; // GL calls (drawing itself may finish later)
};

// Where a picture of one size lands inside a window of another, keeping its aspect (centred,
// with bars on two sides).
struct FitRect {
    int x = 0, y = 0, width = 0, height = 0;
};
FitRect FitInto(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Creates the GL objects; needs a current OpenGL 3.3 core context. Empty on success. With a
    // `programCacheFile` the programs come from that file where it holds this driver's build
    // of today's shaders (see ProgramCache.h).
    std::string Init(const std::string& programCacheFile = {});
    // Writes the program cache when Init had to compile (a first start, another driver, other
    // shaders, a damaged file); true when it wrote one. Call it once the data folder exists.
    bool SaveProgramCache();
    // The cache Init built the programs with (null before Init).
    const ProgramCache* programCache() const { return programCache_.get(); }
    // Draws the live scenes as seen by Camera::main() into the offscreen target of the given
    // pixel size (the screen's), background colour from the camera. It first waits until the
    // frame before (and its Present) is done, so frames never pile up in the driver.
    void RenderFrame(int width, int height);
    // Shows the last frame in the window's framebuffer of the given drawable size.
    void Present(int drawableWidth, int drawableHeight);
    // The last frame's pixels, RGBA, bottom row first.
    std::vector<unsigned char> ReadPixels() const;
    // Waits until the GPU has finished the frame (benchmarks).
    void Finish() const;

    int width() const { return width_; }
    int height() const { return height_; }
    const RenderStats& stats() const { return stats_; }
    GlyphAtlas& atlas() { return atlas_; }
    Lighting lighting;

    // The renderer the frame's render phase draws with (null: nothing is drawn).
    static Renderer* Current() { return current_; }
    static void SetCurrent(Renderer* r) { current_ = r; }
    // Adds the render phase's system once: RenderFrame of the current renderer at the screen's size.
    static void InstallFrameSystem();

private:
    struct Gl;
    void EnsureTarget(int w, int h);
    void MarkFrameSent();
    void WaitForLastFrame();
    unsigned Texture(const std::string& path);
    void PrepareNextSprite();
    void UploadAtlas();
    void UploadFrame();
    void DrawMeshes(bool transparent);
    void DrawShadows(const Matrix4x4& viewProjection);
    void DrawParticles(const Matrix4x4& viewProjection, const Vector3& right, const Vector3& up);
    void DrawUi();

    std::unique_ptr<Gl> gl_;
    std::unique_ptr<ProgramCache> programCache_;
    GlyphAtlas atlas_;
    SceneDrawList scene_;
    UiDrawList ui_;
    RenderStats stats_;
    int width_ = 0, height_ = 0;
    int framesDrawn_ = 0;
    static inline Renderer* current_ = nullptr;
};

} // namespace engine::render
