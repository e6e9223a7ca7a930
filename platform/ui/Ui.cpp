#include "platform/ui/Ui.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/LogConsole.h"
#include "platform/ui/NativeAlert.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

// What the layout pass walks: the root canvases to place, in the order they were enabled, and
// below each one its active objects in tree order (parents first), each with its rect transform
// and the place of its parent's rect. Each rect is worked out once, from its parent's, on the way
// down; an object without a rect transform gives its children an empty parent rect, as
// RectTransform::rect() does. Which canvases are roots and which objects are active and hold a
// rect transform changes only with the trees, the components, the activity of objects or a
// behaviour's switch, so the walk is kept as long as none of those has changed.
struct LayoutWalk {
    struct Node {
        RectTransform* rect;  // null: no rect transform
        Transform* transform; // the object's own
        int parent;           // index of the parent's node; -1: the rect above the canvas
    };
    struct Root {
        Canvas* canvas;
        RectTransform* above; // the rect transform of the object the canvas sits on, if any
        size_t begin, end;    // its nodes, the canvas's own object first
    };
    std::vector<Root> roots;
    std::vector<Node> nodes;
    uint64_t hierarchy = 0, components = 0, activity = 0, switches = 0;
    bool built = false;

    bool Current() const {
        return built && hierarchy == GameObject::HierarchyStamp() &&
               components == GameObject::ComponentsStamp() && activity == GameObject::ActivityStamp() &&
               switches == Behaviour::EnabledStamp();
    }
    void Add(GameObject& g, int parent) {
        if (!g.activeInHierarchy()) return;
        const int self = static_cast<int>(nodes.size());
        nodes.push_back({g.GetComponent<RectTransform>(), g.transform(), parent});
        for (Transform* c : g.transform()->children())
            Add(*c->gameObject(), self);
    }
    void Build() {
        roots.clear();
        nodes.clear();
        for (Canvas* c : Canvas::All()) {
            if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
            RectTransform* above = nullptr;
            if (Transform* p = c->transform()->parent())
                above = p->gameObject()->GetComponent<RectTransform>();
            const size_t begin = nodes.size();
            Add(*c->gameObject(), -1);
            roots.push_back({c, above, begin, nodes.size()});
        }
        hierarchy = GameObject::HierarchyStamp();
        components = GameObject::ComponentsStamp();
        activity = GameObject::ActivityStamp();
        switches = Behaviour::EnabledStamp();
        built = true;
    }
};

// Root canvases over the screen, and every rect transform's local position in step, parents
// before children. Placing canvases and rect transforms only moves transforms, so the walk
// stays current through the pass.
void LayoutCanvases(bool inputPhase) {
    static LayoutWalk walk;
    static std::vector<Rect> rects; // by node
    // The latest transform change when the last pass ended (its own moves included). While no
    // transform has changed since and the walk is the same, every rect transform's local
    // position is still the one that pass left, so only the rects are worked out again; and
    // when no setter has changed a rect transform and the screen has kept its size either, the
    // pass of the input phase (which mostly finds the world as the late pass left it) has
    // nothing to do.
    static uint64_t placedAt = 0, placedSetters = 0;
    static int placedWidth = 0, placedHeight = 0;
    static bool placed = false;
    const bool still = placed && walk.Current() && Transform::LastChangeStamp() == placedAt;
    if (inputPhase && still && RectTransform::SetterStamp() == placedSetters &&
        Screen::width() == placedWidth && Screen::height() == placedHeight)
        return;
    if (!walk.Current()) walk.Build();
    rects.resize(walk.nodes.size());
    // The rect transforms and transforms are read in turn below; asked for together first, they
    // come from memory side by side rather than one after the other.
    for (const LayoutWalk::Node& n : walk.nodes)
        if (n.rect) __builtin_prefetch(&n.rect->anchorMin);
    for (const LayoutWalk::Root& r : walk.roots) {
        Canvas* c = r.canvas;
        const uint64_t before = Transform::LastChangeStamp();
        c->UpdatePlacement(walk.nodes[r.begin].rect);
        // A canvas put over a new screen or camera has a new local position of its own.
        const bool rootStill = still && Transform::LastChangeStamp() == before;
        const Rect above = r.above ? r.above->rect() : Rect{};
        for (size_t i = r.begin; i < r.end; ++i) {
            const LayoutWalk::Node& n = walk.nodes[i];
            const Rect& parentRect = n.parent < 0 ? above : rects[static_cast<size_t>(n.parent)];
            if (!n.rect)
                rects[i] = Rect{};
            else
                rects[i] = rootStill ? n.rect->SyncWithinStill(parentRect, *n.transform)
                                     : n.rect->SyncWithin(parentRect, *n.transform);
        }
    }
    placedAt = Transform::LastChangeStamp();
    placedSetters = RectTransform::SetterStamp();
    placedWidth = Screen::width();
    placedHeight = Screen::height();
    placed = true;
}

} // namespace

void RegisterUiTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterInputSystem();
    RegisterType<RectTransform>("RectTransform");
    RegisterType<Canvas, Behaviour>("Canvas");
    RegisterType<GraphicRaycaster, Behaviour>("GraphicRaycaster");
    RegisterType<CanvasGroup, Behaviour>("CanvasGroup");
    RegisterType<Graphic, Behaviour>("Graphic");
    RegisterType<Image, Graphic>("Image");
    RegisterType<Text, Graphic>("Text");
    RegisterType<EventSystem, Behaviour>("EventSystem");
    RegisterType<EventTrigger, Behaviour>("EventTrigger");
    RegisterType<Button, Behaviour>("Button");
    RegisterType<Joystick, Behaviour>("Joystick");
    RegisterType<LogConsole, Behaviour>("LogConsole");

    Engine::AddSystem(Phase::Input, "ui.events", [] {
        LayoutCanvases(true);
        if (EventSystem* es = EventSystem::current()) es->Process();
    });
    Engine::AddSystem(Phase::AfterLate, "ui.layout", [] { LayoutCanvases(false); });
    Engine::AddResetListener([] { NativeAlert::Reset(); });
}

} // namespace engine
