/*
 * Turns the frame's mouse or touch input into pointer events on the objects under it. Process
 * hands the pointers to ProcessPointer one by one, which casts against the canvases with
 * RaycastAll, settles enter and exit first, and then sends press, drag, release and click through
 * ExecutePointerEvent. What must last between frames, such as the hovered chain and the object
 * that took the press, sits in pointers_ under the pointer's id. EventTrigger and Button are
 * receivers that run configured callbacks. Enabled systems share one list, whose front is the
 * current one.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/engine/Fault.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

// The hook name of a pointer event, for fault lines.
const char* HookName(EventTriggerType type) {
    switch (type) {
    case EventTriggerType::PointerEnter:
        return "OnPointerEnter";
    case EventTriggerType::PointerExit:
        return "OnPointerExit";
    case EventTriggerType::PointerDown:
        return "OnPointerDown";
    case EventTriggerType::PointerUp:
        return "OnPointerUp";
    case EventTriggerType::PointerClick:
        return "OnPointerClick";
    case EventTriggerType::Drag:
        return "OnDrag";
    }
    return "OnPointerEvent";
}

// The enabled systems in the order they were enabled. A function-local static is built on first
// use, so static initialisation order in other files does not matter.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> s;
    return s;
}
// Removing a system that is not in the list does nothing, so disabling and then destroying one is
// fine.
void Unregister(EventSystem* e) {
    auto& s = Systems();
    s.erase(std::remove(s.begin(), s.end(), e), s.end());
}

template <typename T>
bool HasEnabled(const GameObject& g) {
    for (auto& c : g.components())
        if (auto* t = ComponentCast<T>::From(c.get()); t && t->enabled()) return true;
    return false;
}

// Looks at this object's own groups only. An object without a group returns true, which leaves the
// state passed down from its ancestors as it was.
bool GroupsBlock(const GameObject& g) {
    for (auto& c : g.components())
        if (auto* grp = ComponentCast<CanvasGroup>::From(c.get());
            grp && grp->enabled() && !grp->blocksRaycasts)
            return false;
    return true;
}

// The hits of one root canvas with the keys that rank it against the others. The hits stay in walk
// order, bottom first, until RaycastAll reads them backwards.
struct CanvasHits {
    Canvas* canvas;
    bool overlay;
    int order;
    float distance;
    size_t index; // place in the enabled order
    std::vector<RaycastResult> hits;
};

// Pre-order walk of one root canvas: parents draw before children, siblings in order, so a
// larger depth lies on top. `blocks` and `raycaster` carry the state of the ancestors down, and
// `parentRect` the rect of the parent (empty when it has no rect transform), from which each
// rect is worked out once on the way down.
void Walk(GameObject& g, const Vector3& world, bool blocks, bool raycaster, int& depth, CanvasHits& out,
          const Rect& parentRect) {
    if (!g.activeInHierarchy()) return;
    blocks = blocks && GroupsBlock(g);
    if (!blocks) return; // nothing below a non-blocking group is hit
    // An enabled canvas replaces the inherited raycaster state with that of its own object. A
    // nested canvas without an enabled GraphicRaycaster therefore takes its subtree out of the
    // cast, even when the root has one.
    for (auto& c : g.components())
        if (auto* cv = ComponentCast<Canvas>::From(c.get()); cv && cv->enabled()) {
            raycaster = HasEnabled<GraphicRaycaster>(g);
            break;
        }
    // The counter is shared by the whole walk and also advances for objects that are no target. A
    // root with children A and B, where A has a child C, gets root 0, A 1, C 2, B 3.
    const int myDepth = depth++;
    const RectTransform* rt = g.GetComponent<RectTransform>();
    const Rect rect = rt ? rt->RectIn(parentRect) : Rect{};
    if (raycaster) {
        for (auto& c : g.components()) {
            auto* target = ComponentCast<RaycastTarget>::From(c.get());
            if (!target || !target->IsRaycastTarget()) continue;
            if (!rt) break;
            // The point is taken into the object's local space, where its rect lies, so rotation
            // and scale need no handling of their own.
            const Vector3 local = g.transform()->InverseTransformPoint(world);
            if (rect.Contains({local.x, local.y}))
                out.hits.push_back(
                    RaycastResult{Ref<GameObject>(g), out.canvas, world, out.distance, myDepth});
            // The first active target settles the matter, so an object with two targets is still
            // hit at most once.
            break;
        }
    }
    for (Transform* ch : g.transform()->children())
        Walk(*ch->gameObject(), world, blocks, raycaster, depth, out, rect);
}

} // namespace

// ---------------------------------------------------------------- raycasts

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) {
    std::vector<CanvasHits> canvases;
    const auto& all = Canvas::All();
    for (size_t i = 0; i < all.size(); ++i) {
        Canvas* c = all[i];
        // Nested canvases are left to the walk of their root; casting them here as well would
        // report their targets twice.
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        // Most world-space canvases (labels, bars) take no pointer: skip them unsearched.
        const auto& raycasters = GraphicRaycaster::All();
        if (std::none_of(raycasters.begin(), raycasters.end(),
                         [&](GraphicRaycaster* r) { return r->transform()->IsChildOf(c->transform()); }))
            continue;
        c->UpdatePlacement();
        float distance = 0;
        auto world = c->ScreenToPlane(screen, &distance);
        if (!world) continue;
        CanvasHits ch{c, c->renderMode == RenderMode::ScreenSpaceOverlay, c->sortingOrder, distance, i, {}};
        Transform* parent = c->transform()->parent();
        // The walk starts at the canvas object and sees nothing above it, so the groups and the
        // rect of its parent are fetched here.
        bool blocks = !parent || CanvasGroup::BlocksRaycasts(*parent->gameObject());
        const RectTransform* above = parent ? parent->gameObject()->GetComponent<RectTransform>() : nullptr;
        int depth = 0;
        // The raycaster state starts as false; the walk sets it when it meets the root's own
        // enabled canvas.
        Walk(*c->gameObject(), *world, blocks, false, depth, ch, above ? above->rect() : Rect{});
        if (!ch.hits.empty()) canvases.push_back(std::move(ch));
    }
    // An overlay of order 0 comes before a world canvas of order 5. Two world canvases of order 2
    // at distances 3 and 8 come nearest first. The index differs for each canvas, so no two
    // compare equal and the result does not depend on the sort being stable.
    std::sort(canvases.begin(), canvases.end(), [](const CanvasHits& a, const CanvasHits& b) {
        if (a.overlay != b.overlay) return a.overlay;
        if (a.order != b.order) return a.order > b.order;
        if (!a.overlay && a.distance != b.distance) return a.distance < b.distance;
        return a.index > b.index; // the later canvas draws over the earlier one
    });
    std::vector<RaycastResult> out;
    for (auto& ch : canvases)
        for (auto it = ch.hits.rbegin(); it != ch.hits.rend(); ++it)
            out.push_back(*it);
    return out;
}

// ---------------------------------------------------------------- dispatch

void ExecutePointerEvent(GameObject* target, EventTriggerType type, PointerEventData& data) {
    if (!IsLive(target) || !target->activeInHierarchy() || !CanvasGroup::IsInteractable(*target)) return;
    // The handlers are collected before the first one runs, because a handler may change the
    // component list. One added during the event does not receive it.
    std::vector<Ref<Component>> handlers;
    for (auto& c : target->components()) {
        auto* h = ComponentCast<PointerHandler>::From(c.get());
        auto* b = EngineAccess::AsBehaviour(c.get());
        // A handler that is not a Behaviour has no enabled flag and counts as switched on.
        if (h && (!b || b->enabled()) && h->HandlesPointerEvent(type)) handlers.emplace_back(c.get());
    }
    // A handler may switch off or destroy the others: look each one up again.
    for (auto& ref : handlers) {
        Component* c = ref.Get();
        if (!IsLive(c) || !target->activeInHierarchy()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->enabled()) continue;
        // A handler that throws is logged; the handlers after it still get the event.
        Guarded(c, HookName(type), [&] { dynamic_cast<PointerHandler*>(c)->OnPointerEvent(type, data); });
    }
}

// Inactive objects are passed over without ending the search. Interactability is not looked at
// here: an object under a non-interactable group can still be found, which keeps the event from
// its ancestors, and ExecutePointerEvent then sends it nothing.
GameObject* FindPointerHandler(GameObject* start, EventTriggerType type) {
    for (Transform* t = start ? start->transform() : nullptr; t; t = t->parent()) {
        GameObject* g = t->gameObject();
        if (!g->activeInHierarchy()) continue;
        for (auto& c : g->components()) {
            auto* h = ComponentCast<PointerHandler>::From(c.get());
            auto* b = EngineAccess::AsBehaviour(c.get());
            if (h && (!b || b->enabled()) && h->HandlesPointerEvent(type)) return g;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- EventSystem

EventSystem* EventSystem::current() {
    auto& s = Systems();
    return s.empty() ? nullptr : s.front();
}

EventSystem::~EventSystem() {
    Unregister(this);
}
void EventSystem::OnEnable() {
    // Removing first keeps the system in the list once and puts it last. With A and B enabled,
    // switching A off and on gives B, A, and B becomes current.
    Unregister(this);
    Systems().push_back(this);
}
void EventSystem::OnDisable() {
    Unregister(this);
    // A handler may switch the system off while it runs; its pointer states go after the frame's events.
    if (!processing_) pointers_.clear();
}

// Answers from the state left by the last processing, without a new cast. An unknown pointer id
// gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.data.pointerEnter.Get() != nullptr;
}

// An empty list stands too, so a resting pointer over nothing is not cast again.
bool EventSystem::HoverStands(const PointerState& s) {
    for (const Ref<GameObject>& r : s.hovered) {
        const GameObject* g = r.Get();
        if (!g || !g->activeInHierarchy()) return false;
    }
    return true;
}

void EventSystem::HandleEnterExit(PointerState& s, GameObject* target) {
    // Forget objects that are gone.
    s.hovered.erase(std::remove_if(s.hovered.begin(), s.hovered.end(), [](auto& r) { return !r.Get(); }),
                    s.hovered.end());
    GameObject* old = s.data.pointerEnter.Get();
    // With no old and no new object there may still be hovered ancestors, left over when the
    // entered object was destroyed. They are due an exit, so only an empty list returns early.
    if (old == target && (target || s.hovered.empty())) return;
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = target ? target->transform() : nullptr; t; t = t->parent())
        chain.emplace_back(t->gameObject());
    // The deepest object on both chains, which stays hovered and gets neither event. Moving from C
    // in A/B/C to D in A/D finds A, sends exit to C and B, and then enter to D.
    GameObject* common = nullptr;
    for (auto& r : chain)
        if (std::find(s.hovered.begin(), s.hovered.end(), r) != s.hovered.end()) {
            common = r.Get();
            break;
        }
    // The new state is stored before any event goes out, so a handler that asks about the pointer
    // sees where it is now. The loops run over local copies, not over the stored list.
    auto leaving = s.hovered;
    s.hovered = chain;
    s.data.pointerEnter = target;
    for (auto& r : leaving) {
        if (r.Get() == common) break;
        ExecutePointerEvent(r.Get(), EventTriggerType::PointerExit, s.data);
    }
    for (auto& r : chain) {
        if (r.Get() == common) break;
        ExecutePointerEvent(r.Get(), EventTriggerType::PointerEnter, s.data);
    }
}

void EventSystem::ProcessPointer(PointerState& s, Vector2 position, bool press, bool release, bool cancel,
                                 bool touch) {
    PointerEventData& d = s.data;
    // A press restarts the delta, so the jump to the pressed place does not count as movement.
    d.delta = press ? Vector2(0) : position - d.position;
    d.position = position;
    // A pointer that does not move, press or release sends nothing (a held one drags only when it
    // moves), so it is not cast again, unless something it hovers has gone or been switched off
    // (its exit is due now).
    const bool first = !s.seen;
    s.seen = true;
    if (!first && !press && !release && d.delta == Vector2(0) && HoverStands(s)) return;
    auto hits = RaycastAll(position);
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject.Get();

    HandleEnterExit(s, hit);

    if (press) {
        s.pressed = true;
        d.pressPosition = position;
        d.eligibleForClick = true;
        GameObject* down = FindPointerHandler(hit, EventTriggerType::PointerDown);
        // Without a down handler the click handler takes the press, so that the release has an
        // object to compare with.
        GameObject* pressTarget = down ? down : FindPointerHandler(hit, EventTriggerType::PointerClick);
        d.pointerPress = pressTarget;
        d.rawPointerPress = hit;
        // The drag target is searched for on its own and may be another object than the press
        // target: a button inside a draggable panel takes the press while the panel gets the
        // drags. It is kept until the release, even when the pointer leaves it.
        d.pointerDrag = FindPointerHandler(hit, EventTriggerType::Drag);
        if (down) ExecutePointerEvent(down, EventTriggerType::PointerDown, d);
    } else if (s.pressed && !release && d.delta != Vector2(0)) {
        if (GameObject* drag = d.pointerDrag.Get()) ExecutePointerEvent(drag, EventTriggerType::Drag, d);
    }

    // A release counts only after a press this state has seen. Press and release may both fall in
    // one call, which then sends down, up and click together.
    if (release && s.pressed) {
        s.pressed = false;
        // The movement of the release frame is sent as a last drag before the up, since the branch
        // above leaves release frames out.
        if (!press && d.delta != Vector2(0))
            if (GameObject* drag = d.pointerDrag.Get()) ExecutePointerEvent(drag, EventTriggerType::Drag, d);
        GameObject* pressed = d.pointerPress.Get();
        if (pressed) ExecutePointerEvent(pressed, EventTriggerType::PointerUp, d);
        // The click needs the same object at both ends. Pressing a button's label and releasing on
        // its edge leads up to the same button and clicks. A child that handles only the down
        // takes the press itself, so the button above it gets no click.
        GameObject* clickTarget = FindPointerHandler(hit, EventTriggerType::PointerClick);
        if (!cancel && pressed && pressed == clickTarget && d.eligibleForClick)
            ExecutePointerEvent(pressed, EventTriggerType::PointerClick, d);
        // Cleared after the events, because the up and click handlers may still read these fields.
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.rawPointerPress = nullptr;
        d.pointerDrag = nullptr;
        if (touch) HandleEnterExit(s, nullptr); // a lifted finger leaves everything
    }
}

void EventSystem::Process() {
    // While this is set, OnDisable leaves pointers_ alone, as ProcessPointer holds a reference
    // into the map. A system switched off by a handler is cleared below instead.
    processing_ = true;
    ProcessPointers();
    processing_ = false;
    if (!isActiveAndEnabled()) pointers_.clear();
}

void EventSystem::ProcessPointers() {
    const auto& touches = Input::touches();
    // Touch and mouse exclude each other: with a touch, or on a phone, the mouse state is dropped
    // and the mouse is not read.
    if (!touches.empty() || IsPhonePlatform()) {
        pointers_.erase(-1);
        std::vector<int> present;
        for (const Touch& t : touches) {
            PointerState& s = pointers_[t.fingerId];
            s.data.pointerId = t.fingerId;
            const bool release = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            ProcessPointer(s, t.position, t.phase == TouchPhase::Began, release,
                           t.phase == TouchPhase::Canceled, true);
            if (!release) present.push_back(t.fingerId);
        }
        // Drops fingers that ended and fingers that vanished from the input without an end phase,
        // so a reused finger id starts with a fresh state.
        for (auto it = pointers_.begin(); it != pointers_.end();)
            it = std::find(present.begin(), present.end(), it->first) == present.end() ? pointers_.erase(it)
                                                                                       : std::next(it);
        return;
    }
    for (auto it = pointers_.begin(); it != pointers_.end();)
        it = it->first != -1 ? pointers_.erase(it) : std::next(it);
    PointerState& s = pointers_[-1];
    s.data.pointerId = -1;
    const Vector3 m = Input::mousePosition();
    ProcessPointer(s, {m.x, m.y}, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0), false, false);
}

// ---------------------------------------------------------------- EventTrigger

void EventTrigger::Entry::Describe(TypeBuilder<Entry>& t) {
    t.Field("eventID", &Entry::eventID).Field("callback", &Entry::callback);
}

void EventTrigger::Describe(TypeBuilder<EventTrigger>& t) {
    t.Field("triggers", &EventTrigger::triggers);
}

// Goes through the virtual hooks so that a derived trigger can replace a single one. An enabled
// trigger claims all event types, so the upward search stops at its object even when no entry
// matches.
void EventTrigger::OnPointerEvent(EventTriggerType type, PointerEventData& data) {
    switch (type) {
    case EventTriggerType::PointerEnter:
        OnPointerEnter(data);
        break;
    case EventTriggerType::PointerExit:
        OnPointerExit(data);
        break;
    case EventTriggerType::PointerDown:
        OnPointerDown(data);
        break;
    case EventTriggerType::PointerUp:
        OnPointerUp(data);
        break;
    case EventTriggerType::PointerClick:
        OnPointerClick(data);
        break;
    case EventTriggerType::Drag:
        OnDrag(data);
        break;
    }
}

void EventTrigger::RunEntries(EventTriggerType type) {
    // Entries added while these run wait for the next event.
    const size_t count = triggers.size();
    // The second bound covers a call that removes entries: if three shrink to two, the loop ends
    // at index 2.
    for (size_t i = 0; i < count && i < triggers.size(); ++i) {
        if (triggers[i].eventID != type) continue;
        // A copy: a call may add entries and move the list. An entry that throws is logged and
        // the entries after it still run.
        SceneEvent callback = triggers[i].callback;
        Guarded(this, HookName(type), [&] { callback.Invoke(); });
    }
}

// ---------------------------------------------------------------- Button

bool Button::HandlesPointerEvent(EventTriggerType type) const {
    // Down and up are claimed though OnPointerEvent ignores them: this makes the button the press
    // target rather than an ancestor that handles the down.
    return type == EventTriggerType::PointerDown || type == EventTriggerType::PointerUp ||
           type == EventTriggerType::PointerClick;
}

void Button::OnPointerEvent(EventTriggerType type, PointerEventData&) {
    if (type != EventTriggerType::PointerClick || !interactable || !isActiveAndEnabled()) return;
    onClick.Invoke();
}

void Button::Describe(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick).Field("interactable", &Button::interactable);
}

} // namespace engine
