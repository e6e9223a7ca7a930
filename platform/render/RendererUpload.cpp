// What a frame sends before it draws: textures on first use, the glyph atlas's changed rows and
// the frame's packed instances, blobs, particles and UI vertices.
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/render/GlState.h"
#include "platform/render/ImageFile.h"

namespace engine::render {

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
    ImageRgba level{img.width, img.height, std::vector<unsigned char>(img.pixels.size())};
    const size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height; ++y)
        std::copy_n(img.pixels.begin() + ptrdiff_t(size_t(y) * row), row,
                    level.pixels.begin() + ptrdiff_t(size_t(img.height - 1 - y) * row));
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Every mip level goes up from here (see HalveImage), down to 1 x 1.
    for (int mip = 0;; ++mip) {
        glTexImage2D(GL_TEXTURE_2D, mip, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.pixels.data());
        if (level.width == 1 && level.height == 1) break;
        level = HalveImage(level);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g.textures[path] = id;
    return id;
}

// Loads one sprite that no frame has drawn yet and draws it once, with the UI pass's state, into
// a small target of the frame target's formats: its upload and the driver's first build of the
// code that samples that kind of texture then happen in a quiet frame (the start-up's held
// frames), not in the frame that first shows it, such as a dialog's first opening.
void Renderer::PrepareNextSprite() {
    Gl& g = *gl_;
    if (!g.spritesListed) {
        g.spritesListed = true;
        for (std::string& file : Assets::SpriteTextures())
            if (!g.textures.count(file)) g.spritesAhead.push_back(std::move(file));
        std::reverse(g.spritesAhead.begin(), g.spritesAhead.end());
    }
    while (!g.spritesAhead.empty() && g.textures.count(g.spritesAhead.back()))
        g.spritesAhead.pop_back();
    if (g.spritesAhead.empty()) return;
    const std::string file = std::move(g.spritesAhead.back());
    g.spritesAhead.pop_back();
    const GLuint tex = Texture(file);
    if (tex == g.white) return;
    if (!g.warmFbo) {
        glGenFramebuffers(1, &g.warmFbo);
        glGenRenderbuffers(1, &g.warmColorRb);
        glGenRenderbuffers(1, &g.warmDepthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, g.warmColorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
        glBindRenderbuffer(GL_RENDERBUFFER, g.warmDepthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, 4, 4);
        glBindFramebuffer(GL_FRAMEBUFFER, g.warmFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g.warmColorRb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  g.warmDepthRb);
        // One triangle over the whole target, laid out as the frame's UI vertices are.
        GpuUiVertex tri[3] = {{{-1, -1, 0}, {0, 0}, {255, 255, 255, 255}},
                              {{3, -1, 0}, {2, 0}, {255, 255, 255, 255}},
                              {{-1, 3, 0}, {0, 2}, {255, 255, 255, 255}}};
        glGenVertexArrays(1, &g.warmVao);
        glBindVertexArray(g.warmVao);
        glGenBuffers(1, &g.warmVbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.warmVbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
        const GLsizei stride = sizeof(GpuUiVertex);
        for (GLuint a = 0; a <= 2; ++a)
            glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(GpuUiVertex, position)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(GpuUiVertex, uv)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, Offset(offsetof(GpuUiVertex, color)));
    }
    // The overlay canvases' state (see RenderFrame and DrawUi).
    glBindFramebuffer(GL_FRAMEBUFFER, g.warmFbo);
    glViewport(0, 0, 4, 4);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(g.uiProgram);
    const Matrix4x4 identity(1.0f);
    glUniformMatrix4fv(g.uiViewProj, 1, GL_FALSE, &identity[0][0]);
    glBindVertexArray(g.warmVao);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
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
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    d.normal[c * 3 + r] = s.normalMatrix[size_t(c)][r];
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

} // namespace engine::render
