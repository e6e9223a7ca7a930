/*
 * Keeps lists of the enabled canvases and raycasters, fits screen-space canvases to the screen,
 * and converts points between screen and canvas plane. Enabling a canvas registers it and places
 * it at once; later placements follow changes of screen, camera or scale. Placement applies to
 * root canvases only, so it first asks for the cached root. The point conversions read the
 * transform that placement wrote, so a screen-space canvas must be placed before they are used.
 * Group queries keep no state and walk up the tree on each call.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Types.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {
// The list holds plain pointers and owns nothing, so a canvas must take itself out before it goes
// away.
std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> r;
    return r;
}
void Unregister(Canvas* c) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), c), r.end());
}
} // namespace

const std::vector<Canvas*>& Canvas::All() {
    return Registry();
}

Canvas::~Canvas() {
    Unregister(this);
}

void Canvas::Awake() {
    if (!GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    // Removing first keeps a canvas from being listed twice and puts it at the end, which keeps
    // the list in enabling order.
    Unregister(this);
    Registry().push_back(this);
    UpdatePlacement();
}

void Canvas::OnDisable() {
    Unregister(this);
}

Canvas* Canvas::rootCanvas() {
    // The answer holds until an object moves in a tree, a component comes or goes, or a
    // behaviour is switched on or off.
    const uint64_t hierarchy = GameObject::HierarchyStamp(), components = GameObject::ComponentsStamp(),
                   switches = Behaviour::EnabledStamp();
    if (root_ && rootHierarchy_ == hierarchy && rootComponents_ == components && rootSwitches_ == switches)
        return root_;
    // The walk goes on to the top and each enabled canvas found replaces the last, so the
    // outermost wins. Disabled ones are passed over, but this canvas is the answer even when
    // disabled itself if none is above.
    Canvas* root = this;
    for (Transform* t = transform()->parent(); t; t = t->parent())
        for (const auto& comp : t->gameObject()->components())
            if (Canvas* c = ComponentCast<Canvas>::From(comp.get()); c && c->enabled()) root = c;
    root_ = root;
    rootHierarchy_ = hierarchy;
    rootComponents_ = components;
    rootSwitches_ = switches;
    return root;
}

Camera* Canvas::EventCamera() const {
    if (Camera* c = worldCamera.Get()) return c;
    return Camera::main();
}

void Canvas::UpdatePlacement() {
    if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    UpdatePlacement(GetComponent<RectTransform>());
}

void Canvas::UpdatePlacement(RectTransform* rt) {
    if (renderMode == RenderMode::WorldSpace || !isRootCanvas()) return;
    // A zero or negative factor counts as 1, since the sizes below are divided by it.
    const float s = scaleFactor > 0 ? scaleFactor : 1.0f;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    Transform* t = transform();
    // Without any camera, a camera canvas is placed like an overlay.
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? EventCamera() : nullptr;
    // Overlay world units are pixels: a 1920x1080 screen at factor 2 gives position (960, 540),
    // scale 2 and a rect of 960x540 units.
    Vector3 position{w * 0.5f, h * 0.5f, 0.0f};
    Quaternion rotation = Quat::identity;
    float scale = s;
    if (cam) {
        // A plane that fills the camera's view at planeDistance: one canvas unit covers
        // scaleFactor pixels.
        Transform* ct = cam->transform();
        position = ct->position() + ct->forward() * planeDistance;
        rotation = ct->rotation();
        // Height of the view at the plane. With a 60 degree field of view and distance 100 it is
        // about 115.5, so on a 1080 pixel screen at factor 1 a canvas unit is about 0.107 world
        // units.
        const float viewHeight =
            cam->orthographic ? 2.0f * cam->orthographicSize
                              : 2.0f * planeDistance * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
        scale = h > 0 ? viewHeight * s / h : 1.0f;
    }
    if (t->position() != position) t->SetPosition(position);
    if (t->rotation() != rotation) t->SetRotation(rotation);
    if (t->localScale() != Vector3(scale)) t->SetLocalScale(Vector3(scale));
    // The rect is written, and the stamp raised, only when a value differs, so repeated calls on
    // an unchanged screen leave the stamp alone.
    if (rt && (rt->pivot != Vector2(0.5f, 0.5f) || rt->sizeDelta != Vector2(w / s, h / s))) {
        rt->pivot = {0.5f, 0.5f};
        rt->sizeDelta = {w / s, h / s};
        ++RectTransform::setterStamp_;
    }
}

std::optional<Vector3> Canvas::ScreenToPlane(Vector2 screen, float* distance) const {
    const Transform* t = transform();
    Camera* cam = renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : EventCamera();
    // Also taken by a world-space canvas when no camera exists. On a 1920x1080 screen at factor 2,
    // screen point (1160, 540) becomes local (100, 0).
    if (!cam) {
        if (distance) *distance = 0;
        const float s = scaleFactor > 0 ? scaleFactor : 1.0f;
        const Vector2 centre(static_cast<float>(Screen::width()) * 0.5f,
                             static_cast<float>(Screen::height()) * 0.5f);
        const Vector2 local = (screen - centre) / s;
        return t->TransformPoint({local.x, local.y, 0});
    }
    const Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    const Vector3 n = t->forward();
    const float denom = glm::dot(ray.direction, n);
    // A ray almost parallel to the plane would make the division below blow up.
    if (std::fabs(denom) < 1e-6f) return std::nullopt;
    const float d = glm::dot(t->position() - ray.origin, n) / denom;
    // The plane lies behind the ray's origin. On a miss `distance` is left unwritten.
    if (d < 0) return std::nullopt;
    if (distance) *distance = d;
    return ray.GetPoint(d);
}

Vector2 Canvas::WorldToScreen(const Vector3& world) const {
    Camera* cam = renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : EventCamera();
    if (!cam) {
        const float s = scaleFactor > 0 ? scaleFactor : 1.0f;
        const Vector3 local = transform()->InverseTransformPoint(world);
        return Vector2(static_cast<float>(Screen::width()) * 0.5f,
                       static_cast<float>(Screen::height()) * 0.5f) +
               Vector2(local.x, local.y) * s;
    }
    const Vector3 p = cam->WorldToScreenPoint(world);
    return {p.x, p.y};
}

void Canvas::Describe(TypeBuilder<Canvas>& t) {
    t.Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("planeDistance", &Canvas::planeDistance)
        .Field("scaleFactor", &Canvas::scaleFactor);
}

// ---------------------------------------------------------------- GraphicRaycaster

namespace {
std::vector<GraphicRaycaster*>& Raycasters() {
    static std::vector<GraphicRaycaster*> r;
    return r;
}
void UnregisterRaycaster(GraphicRaycaster* g) {
    auto& r = Raycasters();
    r.erase(std::remove(r.begin(), r.end(), g), r.end());
}
} // namespace

const std::vector<GraphicRaycaster*>& GraphicRaycaster::All() {
    return Raycasters();
}
GraphicRaycaster::~GraphicRaycaster() {
    UnregisterRaycaster(this);
}
void GraphicRaycaster::OnEnable() {
    UnregisterRaycaster(this);
    Raycasters().push_back(this);
}
void GraphicRaycaster::OnDisable() {
    UnregisterRaycaster(this);
}

// ---------------------------------------------------------------- CanvasGroup

namespace {
// Starts at `obj` itself and goes up to the root, calling `fn` for each enabled group, several on
// one object included.
template <typename F>
void ForEachGroup(const GameObject& obj, F&& fn) {
    for (const Transform* t = obj.transform(); t; t = t->parent()) {
        std::vector<CanvasGroup*> groups;
        t->gameObject()->GetComponents(groups);
        for (CanvasGroup* g : groups)
            if (g->enabled()) fn(*g);
    }
}
} // namespace

// Two nested groups at 0.5 give 0.25; with no group the result is 1.
float CanvasGroup::EffectiveAlpha(const GameObject& obj) {
    float a = 1;
    ForEachGroup(obj, [&](CanvasGroup& g) { a *= g.alpha; });
    return a;
}
// One enabled group that says false decides for everything below it; a group further down cannot
// switch it back on.
bool CanvasGroup::IsInteractable(const GameObject& obj) {
    bool v = true;
    ForEachGroup(obj, [&](CanvasGroup& g) { v = v && g.interactable; });
    return v;
}
bool CanvasGroup::BlocksRaycasts(const GameObject& obj) {
    bool v = true;
    ForEachGroup(obj, [&](CanvasGroup& g) { v = v && g.blocksRaycasts; });
    return v;
}

void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

} // namespace engine
