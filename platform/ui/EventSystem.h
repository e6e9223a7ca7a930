// The UI event system: turns this frame's pointer (the mouse, or each finger) into pointer
// enter, exit, down, up, click and drag events for the components under it.
//
// The pointer hits the topmost raycast target under it: overlay canvases above the others,
// higher sorting orders first, then (within a canvas) what is drawn last, that is later in the
// tree. A target counts only while its canvas has an enabled GraphicRaycaster and no canvas
// group above it has blocksRaycasts off. An event goes to the first object from the hit upward
// that handles it; enter and exit go to every object whose subtree the pointer enters or
// leaves. Objects under a non-interactable canvas group still take the pointer but are sent
// nothing. A release sends up to the object that took the press, and a click when the release
// lands on that same object. The event system of the frame is the first one enabled; it runs
// in the input phase, after the input state is made, so Update sees what it did.
//
// The search for the hit runs only when a pointer needs it: when it is pressed, released, held
// or moved, in its first frame, or when an object it hovers has gone or been switched off. A
// pointer that rests unpressed (the desktop's mouse, idle) costs nothing, and what comes or
// goes under it is entered or left when it next moves.
#pragma once

#include <map>
#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

class Canvas;

enum class EventTriggerType { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Drag };

struct RaycastResult {
    Ref<GameObject> gameObject;
    Canvas* canvas = nullptr; // the root canvas it was found in
    Vector3 worldPosition{0}; // the pointer on the canvas plane
    float distance = 0;       // along the camera ray (0 for overlays)
    int depth = 0;            // draw order inside the canvas
};

struct PointerEventData {
    int pointerId = -1; // -1 the mouse, otherwise the finger
    Vector2 position{0};
    Vector2 delta{0}; // pixels since the previous frame
    Vector2 pressPosition{0};
    RaycastResult pointerCurrentRaycast;
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;    // the object that took the press
    Ref<GameObject> rawPointerPress; // the object hit by the press
    Ref<GameObject> pointerDrag;
    bool eligibleForClick = false;
};

// A component that takes pointer events.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual bool HandlesPointerEvent(EventTriggerType type) const = 0;
    virtual void OnPointerEvent(EventTriggerType type, PointerEventData& data) = 0;
};

class EventSystem : public Behaviour {
public:
    // The event system that handles this frame's pointer: the first enabled one, or null.
    static EventSystem* current();
    // Every raycast target under a screen point, topmost first.
    static std::vector<RaycastResult> RaycastAll(Vector2 screenPosition);
    // Sends this frame's pointer events (the input phase calls it on the current system).
    void Process();
    // The pointer (a finger, or -1 for the mouse) is over a raycast target.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    static void Describe(TypeBuilder<EventSystem>&) {}
    ~EventSystem() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct PointerState {
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered; // the entered object and its ancestors, deepest first
        bool pressed = false;
        bool seen = false; // processed in an earlier frame
    };
    // Every object the pointer hovers is still there and active.
    static bool HoverStands(const PointerState& s);
    void ProcessPointer(PointerState& s, Vector2 position, bool press, bool release, bool cancel, bool touch);
    void HandleEnterExit(PointerState& s, GameObject* target);
    void ProcessPointers();
    std::map<int, PointerState> pointers_;
    bool processing_ = false;
};

// Sends a pointer event to the handlers of one object (not its parents).
void ExecutePointerEvent(GameObject* target, EventTriggerType type, PointerEventData& data);
// The first object from `start` upward with a handler for `type`, or null.
GameObject* FindPointerHandler(GameObject* start, EventTriggerType type);

// Runs the entries configured for each pointer event. Derived triggers override the handler of
// an event and call the base handler to run its entries.
class EventTrigger : public Behaviour, public PointerHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        // Calls authored in data, then listeners added by code.
        SceneEvent callback;
        static void Describe(TypeBuilder<Entry>& t);
    };
    // In list order; an event runs every entry of its type in that order.
    std::vector<Entry> triggers;

    bool HandlesPointerEvent(EventTriggerType) const override { return true; }
    void OnPointerEvent(EventTriggerType type, PointerEventData& data) override;

    static void Describe(TypeBuilder<EventTrigger>& t);

protected:
    virtual void OnPointerEnter(PointerEventData&) { RunEntries(EventTriggerType::PointerEnter); }
    virtual void OnPointerExit(PointerEventData&) { RunEntries(EventTriggerType::PointerExit); }
    virtual void OnPointerDown(PointerEventData&) { RunEntries(EventTriggerType::PointerDown); }
    virtual void OnPointerUp(PointerEventData&) { RunEntries(EventTriggerType::PointerUp); }
    virtual void OnPointerClick(PointerEventData&) { RunEntries(EventTriggerType::PointerClick); }
    virtual void OnDrag(PointerEventData&) { RunEntries(EventTriggerType::Drag); }
    // Runs the entries of one type in list order.
    void RunEntries(EventTriggerType type);
};

// A clickable control: a click runs onClick while it is interactable.
class Button : public Behaviour, public PointerHandler {
public:
    SceneEvent onClick;
    bool interactable = true;

    bool HandlesPointerEvent(EventTriggerType type) const override;
    void OnPointerEvent(EventTriggerType type, PointerEventData& data) override;
    static void Describe(TypeBuilder<Button>& t);
};

} // namespace engine

WC_ENUM_NAMES(engine::EventTriggerType, engine::EventTriggerType::PointerEnter,
              engine::EventTriggerType::PointerExit, engine::EventTriggerType::PointerDown,
              engine::EventTriggerType::PointerUp, engine::EventTriggerType::PointerClick,
              engine::EventTriggerType::Drag)
