// Canvases (the roots of UI trees), their raycaster switch, and canvas groups.
#pragma once

#include <optional>
#include <vector>

#include "platform/engine/Camera.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

class RectTransform;

enum class RenderMode {
    ScreenSpaceOverlay, // drawn over everything, one canvas unit per screen pixel (at scale 1)
    ScreenSpaceCamera,  // a screen-sized plane `planeDistance` in front of `worldCamera`
    WorldSpace,         // placed in the world like any object
};

class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    // Among canvases of one kind, higher orders draw on top and take the pointer first.
    int sortingOrder = 0;
    // The camera of a screen-space camera canvas, and the one that casts pointer rays into a
    // world-space canvas; the main camera when unset.
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    // Pixels per canvas unit of a screen-space canvas.
    float scaleFactor = 1;

    // The outermost enabled canvas above this one (itself at the top).
    Canvas* rootCanvas();
    bool isRootCanvas() { return rootCanvas() == this; }
    Camera* EventCamera() const;
    // Where the screen point `screen` meets this canvas's plane, in world space; none when the
    // ray misses it. `distance` gets the distance along the camera ray (0 for overlays).
    std::optional<Vector3> ScreenToPlane(Vector2 screen, float* distance = nullptr) const;
    // World position on the canvas plane to screen pixels.
    Vector2 WorldToScreen(const Vector3& world) const;
    // Places a screen-space canvas over the screen (the UI passes call it every frame).
    void UpdatePlacement();
    // The same, with the canvas's own rect transform at hand (the layout pass keeps it).
    void UpdatePlacement(RectTransform* ownRect);

    // Enabled canvases in the order they were enabled.
    static const std::vector<Canvas*>& All();

    static void Describe(TypeBuilder<Canvas>& t);
    ~Canvas() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // rootCanvas() as it was at these stamps of the engine.
    Canvas* root_ = nullptr;
    uint64_t rootHierarchy_ = 0, rootComponents_ = 0, rootSwitches_ = 0;
};

// A canvas's UI raycaster: the pointer reaches the canvas's graphics only while it is enabled.
class GraphicRaycaster : public Behaviour {
public:
    // Enabled raycasters, so canvases without one are not searched.
    static const std::vector<GraphicRaycaster*>& All();
    static void Describe(TypeBuilder<GraphicRaycaster>&) {}
    ~GraphicRaycaster() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Alpha, interactivity and raycast blocking for a UI subtree; groups multiply down the tree.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1;
    // False: the pointer events of the subtree are not delivered (it still blocks the pointer
    // while it blocks raycasts).
    bool interactable = true;
    // False: the subtree's graphics are not hit by the pointer; what lies beneath gets it.
    bool blocksRaycasts = true;

    // The product of the alphas of the enabled groups on `obj` and above it.
    static float EffectiveAlpha(const GameObject& obj);
    static bool IsInteractable(const GameObject& obj);
    static bool BlocksRaycasts(const GameObject& obj);

    static void Describe(TypeBuilder<CanvasGroup>& t);
};

} // namespace engine

WC_ENUM_NAMES(engine::RenderMode, engine::RenderMode::ScreenSpaceOverlay,
              engine::RenderMode::ScreenSpaceCamera, engine::RenderMode::WorldSpace)
