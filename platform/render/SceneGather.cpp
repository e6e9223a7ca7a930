/*
 * Turns live scene objects into flat draw lists: mesh instances grouped into batches, blob
 * shadows, particles and camera-facing trail ribbons. GatherScene walks each object tree once,
 * recording shadow casters and receivers before culling, then sorts the surviving instances into
 * batches and pairs casters with ground. Its working lists are thread-local and trade storage with
 * the output batches, so the same SceneDrawList should come back each frame for reuse to pay off.
 * CameraView supplies the view that both gather functions use. Trails go into a UiDrawList, whose
 * vertices are world positions and so need a pass opened with the scene's view-projection.
 */
#include "platform/render/SceneGather.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/anim/ParticleSystem.h"
#include "platform/anim/TrailRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/render/Primitives.h"

namespace engine::render {

// Destroying the batches also frees their instance lists, which is why GatherScene moves those
// lists out before calling this.
void SceneDrawList::Clear() {
    for (MeshBatch& b : batches)
        b.instances.clear();
    batches.clear();
    blobs.clear();
    particles.clear();
    rendererCount = culledCount = 0;
}

// Batches refer to passes and vertices by index, so the three lists must be emptied together.
void UiDrawList::Clear() {
    passes.clear();
    batches.clear();
    vertices.clear();
}

// Later Add calls belong to this pass. A batch never spans two passes, even when the texture stays
// the same.
void UiDrawList::BeginPass(const Matrix4x4& viewProjection, bool depthTest) {
    passes.push_back({viewProjection, depthTest});
}

// Extends the last batch when pass and texture both match, otherwise starts one at the current end
// of the vertices. Only the last batch can grow, which keeps each batch's range contiguous and
// preserves drawing order. The input must not point into this list's own vertices, since the
// insertion may move them.
void UiDrawList::Add(const std::string& texture, const UiVertex* v, size_t count) {
    if (count == 0) return;
    // Without an open pass the positions are taken as clip coordinates, through an identity matrix
    // and with no depth test.
    if (passes.empty()) BeginPass(Matrix4x4(1), false);
    const int pass = int(passes.size()) - 1;
    if (batches.empty() || batches.back().pass != pass || batches.back().texture != texture)
        batches.push_back({pass, texture, uint32_t(vertices.size()), 0});
    vertices.insert(vertices.end(), v, v + count);
    batches.back().count += uint32_t(count);
}

ViewInfo CameraView(const Camera& camera) {
    ViewInfo v;
    const Transform* t = camera.transform();
    v.eye = t->position();
    v.forward = t->forward();
    v.viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    v.orthographic = camera.orthographic;
    const float h = float(std::max(1, Screen::height()));
    // Half the screen height divided by half the view height at distance 1. A height of 1080 gives
    // 108 pixels per unit at orthographic size 5, and about 935 with a 60 degree field of view.
    v.pixelsPerUnit = camera.orthographic ? h / (2 * std::max(1e-4f, camera.orthographicSize))
                                          : h / (2 * std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad));
    return v;
}

namespace {

struct Aabb {
    Vector3 centre{0}, extent{0}; // extent: half sizes
    Vector3 min() const { return centre - extent; }
    Vector3 max() const { return centre + extent; }
};

// Encloses the transformed box in an axis-aligned one without visiting its eight corners: absolute
// matrix entries add up each local axis's reach. A box with half sides of 1 turned 45 degrees
// about y gets x and z extents of about 1.41.
Aabb WorldBounds(const Matrix4x4& m, Vector3 lo, Vector3 hi) {
    const Vector3 c = (lo + hi) * 0.5f, e = (hi - lo) * 0.5f;
    Aabb out;
    out.centre = Vector3(m * Vector4(c, 1));
    for (int row = 0; row < 3; ++row)
        out.extent[row] =
            std::fabs(m[0][row]) * e.x + std::fabs(m[1][row]) * e.y + std::fabs(m[2][row]) * e.z;
    return out;
}

// Holds the six clip planes, taken from sums and differences of the matrix rows: x >= -w becomes
// row 3 plus row 0, for instance. Normals point inwards. They are not unit length, which is
// harmless because Visible only looks at the sign.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& vp) {
        // Matrices are indexed column first, so a row has to be collected across the four columns.
        auto row = [&](int i) { return Vector4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
        planes[0] = row(3) + row(0);
        planes[1] = row(3) - row(0);
        planes[2] = row(3) + row(1);
        planes[3] = row(3) - row(1);
        planes[4] = row(3) + row(2);
        planes[5] = row(3) - row(2);
    }
    // Rejects a box only when it lies wholly outside one plane. A box near a frustum corner may
    // pass though it is out of sight, but nothing visible is rejected.
    bool Visible(const Aabb& b) const {
        for (const Vector4& p : planes) {
            const Vector3 n(p);
            const float r =
                std::fabs(n.x) * b.extent.x + std::fabs(n.y) * b.extent.y + std::fabs(n.z) * b.extent.z;
            if (glm::dot(n, b.centre) + p.w + r < 0) return false;
        }
        return true;
    }
};

// An object on its way out, or under one that is: drawn no more.
bool Leaving(const GameObject& g) {
    for (const Transform* t = g.transform(); t; t = t->parent())
        if (t->gameObject()->IsDestroyPending()) return true;
    return false;
}

// Visits parents before children. Stopping at an inactive or dying object leaves out its whole
// subtree.
template <typename F>
void Walk(GameObject& g, F& fn) {
    if (!g.activeInHierarchy() || g.IsDestroyPending()) return;
    fn(g);
    for (Transform* c : g.transform()->children())
        Walk(*c->gameObject(), fn);
}

struct Receiver {
    Aabb box;
    float top = 0;
};

struct Caster {
    Aabb box;
};

} // namespace

void GatherScene(const ViewInfo& view, const Lighting& light, SceneDrawList& out) {
    // The instance lists of the last frame's batches are kept, emptied, for this frame's slots:
    // a frame fills them without growing them again from nothing.
    static thread_local std::vector<std::vector<MeshInstance>> spare;
    constexpr size_t slotsKept = kPrimitiveCount * 8;
    // Must run before out.Clear(), which would free these lists.
    for (MeshBatch& b : out.batches) {
        b.instances.clear();
        spare.push_back(std::move(b.instances));
    }
    out.Clear();
    // The number of fine batches varies with the scene, so the cap keeps the pool from growing
    // without limit.
    if (spare.size() > slotsKept) spare.resize(slotsKept);
    // Lists that still own storage are left alone; only those handed over by emit in an earlier
    // frame take a spare.
    auto refill = [&](std::vector<MeshInstance>& list) {
        if (list.capacity() > 0 || spare.empty()) return;
        list.swap(spare.back());
        spare.pop_back();
    };
    // Slots by primitive, transparency and mirroring; compacted at the end.
    static thread_local std::vector<MeshBatch> slots(kPrimitiveCount * 8);
    for (MeshBatch& b : slots) {
        b.instances.clear();
        refill(b.instances);
    }
    // Fine forms by primitive, transparency, mirroring and cuts: few, searched in turn.
    static thread_local std::vector<MeshBatch> fineSlots;
    fineSlots.clear();
    static thread_local std::vector<Receiver> receivers;
    static thread_local std::vector<Caster> casters;
    receivers.clear();
    casters.clear();
    const Frustum frustum(view.viewProjection);
    static const std::string kEmission = "_EmissionColor";

    auto visit = [&](GameObject& g) {
        for (const auto& c : g.components()) {
            auto* r = ComponentCast<MeshRenderer>::From(c.get());
            if (!r || !r->enabled() || r->IsDestroyPending() || r->mesh == PrimitiveMesh::None) continue;
            ++out.rendererCount;
            const Matrix4x4& m = g.transform()->localToWorldMatrix();
            const glm::mat3 m3(m);
            const float det = glm::determinant(m3);
            if (std::fabs(det) < 1e-12f) continue; // squashed flat: nothing to see
            Vector3 lo, hi;
            PrimitiveBounds(r->mesh, lo, hi);
            const Aabb box = WorldBounds(m, lo, hi);

            // Flat, wide surfaces take the shadows; the rest cast them.
            const bool flatShape =
                r->mesh == PrimitiveMesh::Plane ||
                (r->mesh == PrimitiveMesh::Quad && std::fabs(m3[2].y) > 0.7f * glm::length(m3[2])) ||
                (r->mesh == PrimitiveMesh::Box &&
                 box.extent.y < 0.25f * std::min(box.extent.x, box.extent.z));
            // Extents are half sizes, so this asks for at least one unit along both x and z.
            const bool wide = box.extent.x >= 0.5f && box.extent.z >= 0.5f;
            // Both lists are filled before culling, because an off-screen object can still cast or
            // receive a blob that is in view. A flat box that is too narrow to receive may still
            // cast; planes and quads never do.
            if (flatShape && wide)
                receivers.push_back({box, box.max().y});
            else if (r->castShadows && r->mesh != PrimitiveMesh::Plane && r->mesh != PrimitiveMesh::Quad)
                casters.push_back({box});

            if (view.cull && !frustum.Visible(box)) {
                ++out.culledCount;
                continue;
            }
            MeshInstance inst;
            inst.model = m;
            // The inverse transpose keeps normals perpendicular to surfaces under uneven scaling.
            // The determinant test above guarantees that the inverse exists.
            const glm::mat3 nm = glm::transpose(glm::inverse(m3));
            inst.normalMatrix = {nm[0], nm[1], nm[2]};
            const Material* mat = r->sharedMaterial().Get();
            if (mat) {
                inst.color = mat->color;
                if (auto it = mat->colors.find(kEmission); it != mat->colors.end())
                    inst.emission = {it->second.r, it->second.g, it->second.b};
            }
            // Distance along the view direction, not straight-line distance; it is negative behind
            // the eye.
            inst.depth = glm::dot(box.centre - view.eye, view.forward);
            const bool transparent = inst.color.a < 0.999f;
            // A negative determinant reverses triangle winding, so mirrored instances need batches
            // of their own.
            const bool mirrored = det < 0;
            bool coarse = false;
            if (HasCoarseForm(r->mesh) && view.pixelsPerUnit > 0) {
                // Estimates the size on screen from the bounding box's diagonal. With half sides
                // of 0.5 and 600 pixels per unit, depth 40 gives about 26 pixels and the coarse
                // form, depth 30 about 35 and the normal one. The depth floor makes anything at or
                // behind the eye count as large.
                const float across = 2 * glm::length(box.extent) * view.pixelsPerUnit /
                                     (view.orthographic ? 1.0f : std::max(inst.depth, 1e-3f));
                coarse = across < kCoarseBelowPixels;
            }
            const bool fine = HasFineForm(r->mesh) &&
                              2 * std::max({box.extent.x, box.extent.y, box.extent.z}) > kFineAboveUnits;
            if (fine) {
                // Cut as finely as the object's own sides need: a long thin rail only along its
                // length.
                const Vector3 local = hi - lo;
                // Column lengths are the scale along each local axis, so the cuts follow the
                // object's true sides however it is turned, unlike the world box.
                const FineCells cells =
                    FineCellsFor({glm::length(m3[0]) * local.x, glm::length(m3[1]) * local.y,
                                  glm::length(m3[2]) * local.z});
                auto same = [&](const MeshBatch& f) {
                    return f.mesh == r->mesh && f.transparent == transparent && f.mirrored == mirrored &&
                           f.cells == cells;
                };
                auto it = std::find_if(fineSlots.begin(), fineSlots.end(), same);
                if (it == fineSlots.end()) {
                    MeshBatch f;
                    f.mesh = r->mesh;
                    f.transparent = transparent;
                    f.mirrored = mirrored;
                    f.fine = true;
                    f.cells = cells;
                    refill(f.instances);
                    fineSlots.push_back(std::move(f));
                    it = fineSlots.end() - 1;
                }
                it->instances.push_back(inst);
                continue;
            }
            // The low three bits of the index hold coarse (4), transparent (2) and mirrored (1).
            // Primitive value 3, transparent and mirrored but not coarse, lands in slot 27. The
            // emission loop below decodes the same layout, so the two must change together.
            MeshBatch& b = slots[size_t(int(r->mesh) * 8 + (coarse ? 4 : 0) + (transparent ? 2 : 0) +
                                        (mirrored ? 1 : 0))];
            b.mesh = r->mesh;
            b.transparent = transparent;
            b.mirrored = mirrored;
            b.coarse = coarse;
            b.instances.push_back(inst);
        }
    };
    for (const auto& s : Engine::Scenes()) {
        if (s->isAssetScene()) continue;
        for (GameObject* root : s->roots())
            Walk(*root, visit);
    }

    // Opaque batches near to far (the depth test then skips hidden pixels early), see-through
    // ones far to near. A primitive's fine forms stand where its coarse form would, each cut
    // as a batch of its own, nearest (farthest when see-through) first.
    auto nearFirst = [](const MeshInstance& a, const MeshInstance& c) { return a.depth < c.depth; };
    auto farFirst = [](const MeshInstance& a, const MeshInstance& c) { return a.depth > c.depth; };
    for (MeshBatch& f : fineSlots) {
        if (f.transparent)
            std::sort(f.instances.begin(), f.instances.end(), farFirst);
        else
            std::sort(f.instances.begin(), f.instances.end(), nearFirst);
    }
    std::sort(fineSlots.begin(), fineSlots.end(), [](const MeshBatch& a, const MeshBatch& b) {
        return a.transparent ? a.instances.front().depth > b.instances.front().depth
                             : a.instances.front().depth < b.instances.front().depth;
    });
    // Swapping hands the instances over without copying and leaves the source list without
    // storage, which refill makes good next frame.
    auto emit = [&](MeshBatch& b) {
        out.batches.push_back({b.mesh, b.transparent, b.mirrored, b.coarse, b.fine, b.cells, {}});
        out.batches.back().instances.swap(b.instances);
    };
    // The first pass emits opaque batches and the second transparent ones, so see-through surfaces
    // blend over finished opaque ones.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t slot = 0; slot < slots.size(); ++slot) {
            MeshBatch& b = slots[slot];
            const bool transparent = pass == 1;
            // This has to come before the empty-slot check: the coarse slot marking the place
            // often has no instances itself.
            if ((slot & 6) == (transparent ? 6 : 4)) // where this primitive's fine forms go
                for (MeshBatch& f : fineSlots)
                    if (int(f.mesh) == int(slot / 8) && f.transparent == transparent &&
                        f.mirrored == ((slot & 1) != 0))
                        emit(f);
            if (b.instances.empty() || b.transparent != transparent) continue;
            // The plus signs turn the two lambdas into function pointers, giving the conditional a
            // common type.
            std::sort(b.instances.begin(), b.instances.end(), transparent ? +farFirst : +nearFirst);
            emit(b);
        }

    // Blobs: on the highest ground surface below the caster's middle, under its centre, shifted
    // a little away from the sun; fainter and wider the higher the caster floats.
    Vector2 away(-light.toSun.x, -light.toSun.z);
    // With the sun straight overhead there is no horizontal direction to normalise, so the blob
    // stays centred.
    away = glm::length(away) > 1e-4f ? glm::normalize(away) : Vector2(0);
    for (const Caster& c : casters) {
        const Receiver* best = nullptr;
        for (const Receiver& r : receivers) {
            // Skips surfaces above the caster's middle, such as a ceiling; the small tolerance
            // admits one level with it.
            if (r.top > c.box.centre.y + 0.01f) continue;
            const Vector3 lo = r.box.min(), hi = r.box.max();
            if (c.box.centre.x < lo.x || c.box.centre.x > hi.x || c.box.centre.z < lo.z ||
                c.box.centre.z > hi.z)
                continue;
            if (!best || r.top > best->top) best = &r;
        }
        if (!best) continue;
        const float radius = std::max(c.box.extent.x, c.box.extent.z) * 1.15f + 0.05f;
        const float gap = std::max(0.0f, c.box.min().y - best->top);
        // A caster with half sides of 0.5 has radius 0.625. Floating 1 unit up, its strength is 1
        // - 1 / 4 = 0.75 and its blob widens to about 0.72; at 4 units the blob is gone. A caster
        // sunk into the ground has gap 0 and full strength.
        const float strength = std::clamp(1.0f - gap / (1.5f + 4.0f * radius), 0.0f, 1.0f);
        if (strength <= 0.01f) continue;
        const float lift = std::min(c.box.centre.y - best->top, 4.0f) * 0.25f;
        ShadowBlob blob;
        // Raised slightly so that the blob does not tie with the ground in the depth test.
        blob.centre = {c.box.centre.x + away.x * lift, best->top + 0.01f, c.box.centre.z + away.y * lift};
        blob.radius = radius * (1.0f + gap * 0.15f);
        blob.strength = strength;
        // The blob is tested by itself, since its caster may be out of view.
        if (view.cull && !frustum.Visible({blob.centre, Vector3(blob.radius, 0.01f, blob.radius)})) continue;
        out.blobs.push_back(blob);
    }

    for (ParticleSystem* ps : ParticleSystem::All()) {
        GameObject* g = ps->gameObject();
        if (!g || !g->activeInHierarchy() || ps->IsDestroyPending() || Leaving(*g)) continue;
        for (const Particle& p : ps->particles()) {
            ParticleInstance pi;
            pi.position = ps->WorldPosition(p);
            // A particle without a positive lifetime counts as finished: its fade is 0, so the
            // alpha test below drops it.
            const float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
            // Full until three quarters of the life, then fading and shrinking a little.
            const float fade = life < 0.75f ? 1.0f : 1.0f - (life - 0.75f) / 0.25f;
            // At nine tenths of its life a particle has fade 0.4, leaving 0.76 of its size and 0.4
            // of its alpha.
            pi.size = p.size * (0.6f + 0.4f * fade);
            pi.color = p.color;
            pi.color.a *= fade;
            if (pi.color.a <= 0.004f || pi.size <= 0) continue;
            pi.depth = glm::dot(pi.position - view.eye, view.forward);
            if (pi.depth < 0) continue;
            out.particles.push_back(pi);
        }
    }
    // Particles of all systems are sorted together, farthest first, so that overlapping systems
    // blend in the right order.
    std::sort(out.particles.begin(), out.particles.end(),
              [](const ParticleInstance& a, const ParticleInstance& b) { return a.depth > b.depth; });
}

// Builds a strip of quads for each trail, with two edge points per trail point. Positions stay in
// world space, so the current pass must carry the view-projection.
void GatherTrails(const ViewInfo& view, UiDrawList& ui) {
    const float now = Time::time();
    std::vector<Vector3> pts;
    std::vector<float> ages;
    std::vector<UiVertex> tris;
    for (TrailRenderer* tr : TrailRenderer::All()) {
        GameObject* g = tr->gameObject();
        if (!g || !g->activeInHierarchy() || !tr->enabled() || tr->IsDestroyPending() || Leaving(*g))
            continue;
        if (tr->time <= 0) continue;
        pts.clear();
        ages.clear();
        for (const TrailRenderer::Point& p : tr->points()) {
            pts.push_back(p.position);
            ages.push_back(std::clamp((now - p.birthTime) / tr->time, 0.0f, 1.0f));
        }
        // The trail ends at the object itself.
        const Vector3 head = g->transform()->position();
        // The distance check avoids a repeated last point, which would give a segment of no
        // length.
        if (tr->emitting && (pts.empty() || Distance(pts.back(), head) > 1e-4f)) {
            pts.push_back(head);
            ages.push_back(0);
        }
        if (pts.size() < 2) continue;
        tris.clear();
        UiVertex prevL, prevR;
        for (size_t i = 0; i < pts.size(); ++i) {
            // The direction runs from the previous point to the next, which smooths bends; the two
            // ends use their single neighbour.
            const Vector3 dir = pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0];
            Vector3 side = glm::cross(dir, view.eye - pts[i]);
            // Where the trail points straight at the eye the cross product vanishes, and the
            // ribbon narrows to nothing there instead of yielding invalid numbers.
            side = SqrMagnitude(side) > 1e-12f ? glm::normalize(side) : Vector3(0);
            // Age 0 gives the start width and age 1 the end width: from 0.4 to 0, a point of age
            // 0.5 is 0.2 wide.
            const float w = tr->startWidth + (tr->endWidth - tr->startWidth) * ages[i];
            const Color c = Lerp(tr->startColor, tr->endColor, ages[i]);
            UiVertex l{pts[i] - side * (w * 0.5f), {0, 0}, c, 0}, r{pts[i] + side * (w * 0.5f), {1, 0}, c, 0};
            // Two triangles join this edge pair to the previous one, so n points give 6 * (n - 1)
            // vertices. The first point only sets the starting edge.
            if (i > 0) tris.insert(tris.end(), {prevL, prevR, r, prevL, r, l});
            prevL = l;
            prevR = r;
        }
        ui.Add("", tris.data(), tris.size());
    }
}

} // namespace engine::render
