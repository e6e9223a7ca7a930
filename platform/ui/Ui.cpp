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

// Each rect is worked out once, from its parent's, on the way down (an object without a rect
// transform gives its children an empty parent rect, as RectTransform::rect() does).
void SyncTree(GameObject& g, const Rect& parentRect) {
    if (!g.activeInHierarchy()) return;
    Rect own{};
    if (auto* rt = g.GetComponent<RectTransform>()) own = rt->SyncWithin(parentRect);
    for (Transform* c : g.transform()->children())
        SyncTree(*c->gameObject(), own);
}

// Root canvases over the screen, and every rect transform's local position in step, parents
// before children.
void LayoutCanvases() {
    // A copy, in a list kept from pass to pass: the list of canvases may change under the pass.
    static std::vector<Canvas*> canvases;
    canvases.assign(Canvas::All().begin(), Canvas::All().end());
    for (Canvas* c : canvases) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        c->UpdatePlacement();
        Rect above{};
        if (Transform* p = c->transform()->parent())
            if (auto* prt = p->gameObject()->GetComponent<RectTransform>()) above = prt->rect();
        SyncTree(*c->gameObject(), above);
    }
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
        LayoutCanvases();
        if (EventSystem* es = EventSystem::current()) es->Process();
    });
    Engine::AddSystem(Phase::AfterLate, "ui.layout", [] { LayoutCanvases(); });
    Engine::AddResetListener([] { NativeAlert::Reset(); });
}

} // namespace engine
