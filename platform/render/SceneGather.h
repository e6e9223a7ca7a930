// Gathers the frame's mesh instances, blob shadows, particles and trails from the live scenes.
#pragma once

#include "platform/engine/Camera.h"
#include "platform/render/DrawLists.h"

namespace engine::render {

// The view the scene is gathered for: placement of the eye and the view-projection used for
// culling and depth sorting.
struct ViewInfo {
    Vector3 eye{0};
    Vector3 forward{0, 0, 1};
    Matrix4x4 viewProjection{1};
    bool cull = true;
    // Screen pixels one world unit covers at distance 1 (perspective) or anywhere (orthographic).
    float pixelsPerUnit = 0;
    bool orthographic = false;
};

// Round objects less than this many pixels across are drawn in their coarse form.
inline constexpr float kCoarseBelowPixels = 32;
// Boxes, planes and quads more than this many world units across are drawn in their fine form.
inline constexpr float kFineAboveUnits = 8;

// The view of a camera at the screen's aspect.
ViewInfo CameraView(const Camera& camera);

// Every enabled mesh renderer on an active object of a live scene (objects and renderers
// waiting to be destroyed skipped), culled to the view, batched by primitive; a blob under each
// shadow caster that stands over a ground surface; the particles of every particle system.
void GatherScene(const ViewInfo& view, const Lighting& light, SceneDrawList& out);

// Ribbons along every trail, facing the eye, into the current pass of `ui`.
void GatherTrails(const ViewInfo& view, UiDrawList& ui);

} // namespace engine::render
