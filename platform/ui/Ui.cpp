#include "platform/ui/Ui.h"

#include "platform/engine/Engine.h"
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

void SyncTree(GameObject& g) {
    if (!g.activeInHierarchy()) return;
    if (auto* rt = g.GetComponent<RectTransform>()) rt->Sync();
    for (Transform* c : g.transform()->children())
        SyncTree(*c->gameObject());
}

// Root canvases over the screen, and every rect transform's local position in step, parents
// before children.
void LayoutCanvases() {
    const std::vector<Canvas*> canvases = Canvas::All();
    for (Canvas* c : canvases) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        c->UpdatePlacement();
        SyncTree(*c->gameObject());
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
