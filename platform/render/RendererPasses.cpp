// The frame's draws: meshes, the two blob-shadow passes, particles and the UI runs.
#include "platform/render/GlState.h"

namespace engine::render {

void Renderer::DrawMeshes(bool transparent) {
    Gl& g = *gl_;
    size_t unsent = 0;   // triangles drawn since the last flush
    bool stones = false; // whether the stones' program is in use (else the meshes')
    for (size_t i = 0; i < scene_.batches.size(); ++i) {
        const MeshBatch& b = scene_.batches[i];
        if (b.transparent != transparent || b.instances.empty()) continue;
        // Small spheres are squares that cast rays (see kStoneVs): they face the screen, so no
        // face is culled and their winding does not matter.
        const bool asStones = DrawnAsStones(b);
        if (asStones != stones) {
            stones = asStones;
            glUseProgram(stones ? g.stoneProgram : g.meshProgram);
            if (stones)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
        }
        const Gl::Mesh* m = nullptr;
        if (stones) {
            glBindVertexArray(g.stoneVao);
        } else {
            m = b.fine ? &g.FineMesh(b.mesh, b.cells) : &g.meshes[int(b.mesh)][b.coarse ? 1 : 0];
            glBindVertexArray(m->vao);
        }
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
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  Offset(base + offsetof(GpuInstance, normal) + c * 12));
        size_t triangles = 2;
        if (stones) {
            glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, kCorners, GLsizei(b.instances.size()));
        } else {
            // The camera's view flips handedness (it looks down +z), so outward faces wind
            // clockwise on screen; a mirroring placement flips them back.
            glFrontFace(b.mirrored ? GL_CCW : GL_CW);
            glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    GLsizei(b.instances.size()));
            triangles = size_t(m->indexCount / 3);
        }
        ++g.drawCalls;
        // llvmpipe's threads rasterise only what has been flushed: until then they wait while
        // this thread shades and bins the rest. Sent as soon as an opaque batch brings enough
        // triangles, the ground and the buildings are filled in while the stones are shaded.
        unsent += triangles * b.instances.size();
        if (!transparent && g.flushInParts && unsent >= kTrianglesPerFlush) {
            glFlush();
            unsent = 0;
        }
    }
    if (stones) {
        glUseProgram(g.meshProgram);
        glEnable(GL_CULL_FACE);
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

    // Pass 2, once over the whole target (alpha is 0 wherever no blob darkened): darken the
    // colour by that alpha and set alpha back to 0. Each pixel is blended once, however many
    // blobs overlap there (a stack's stones each cast one), and the blobs' corners are not
    // worked out and binned a second time.
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_ZERO, GL_ONE_MINUS_DST_ALPHA, GL_ZERO, GL_ZERO);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(g.blobApplyProgram);
    glBindVertexArray(g.screenVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++g.drawCalls;
    // The target is blended all over: rasterised while the rest of the frame is sent.
    if (g.flushInParts) glFlush();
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

} // namespace engine::render
