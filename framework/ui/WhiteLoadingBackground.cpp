/*
 * Fades a full-screen cover in and out through its canvas group. Show, ShowImmediately and Hide
 * first record the request in shown_, then stop any fade on the group before changing it, so the
 * latest call wins. The object must be active while it is visible, and only the end of a Hide
 * fade, or a missing group, switches it off.
 */
#include "framework/ui/WhiteLoadingBackground.h"

#include "framework/ui/HudSupport.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"
#include "platform/ui/Canvas.h"

namespace Orvane {

using namespace engine;

void WhiteLoadingBackground::Awake() {
    // A group set by the scene takes precedence; the lookup on the own object is only a fallback,
    // and Require throws if both give none.
    if (!canvasGroup.Get()) canvasGroup = gameObject()->GetComponent<CanvasGroup>();
    Hud::Require(*this, canvasGroup.Get(), "canvasGroup");
}

CanvasGroup* WhiteLoadingBackground::Group() {
    return canvasGroup.Get();
}

void WhiteLoadingBackground::ShowImmediately() {
    shown_ = true;
    gameObject()->SetActive(true);
    CanvasGroup* g = Group();
    if (!g) return;
    // A Hide fade left running would pull the alpha back down and deactivate the object at its
    // end.
    Tweens::Kill(g);
    g->blocksRaycasts = true;
    g->alpha = 1;
    g->interactable = true;
}

void WhiteLoadingBackground::Show() {
    shown_ = true;
    gameObject()->SetActive(true);
    transform()->SetAsLastSibling();
    CanvasGroup* g = Group();
    if (!g) return;
    Tweens::Kill(g);
    // Input is blocked from the start of the fade, while the group's own controls wait for its
    // end.
    g->blocksRaycasts = true;
    Ref<CanvasGroup> group(g);
    // The fade starts from the current alpha, so a Hide interrupted at 0.4 goes from 0.4 up to 1.
    DO::Fade(
        g, [group] { return group ? group->alpha : 0.0f; },
        [group](float a) {
            if (CanvasGroup* c = group.Get()) c->alpha = a;
        },
        1.0f, 0.2f)
        .OnComplete([group] {
            if (CanvasGroup* c = group.Get()) c->interactable = true;
        });
}

void WhiteLoadingBackground::Hide() {
    shown_ = false;
    CanvasGroup* g = Group();
    // With no group there is nothing to fade, so the object goes inactive at once.
    if (!g) {
        gameObject()->SetActive(false);
        return;
    }
    Tweens::Kill(g);
    g->interactable = false;
    Ref<CanvasGroup> group(g);
    Ref<GameObject> self(gameObject());
    DO::Fade(
        g, [group] { return group ? group->alpha : 0.0f; },
        [group](float a) {
            if (CanvasGroup* c = group.Get()) c->alpha = a;
        },
        0.0f, 0.15f)
        .OnComplete([group, self] {
            if (CanvasGroup* c = group.Get()) c->blocksRaycasts = false;
            if (GameObject* o = self.Get()) o->SetActive(false);
        });
}

void WhiteLoadingBackground::Describe(TypeBuilder<WhiteLoadingBackground>& t) {
    t.Field("canvasGroup", &WhiteLoadingBackground::canvasGroup);
    t.Method("Show", &WhiteLoadingBackground::Show)
        .Method("Hide", &WhiteLoadingBackground::Hide)
        .Method("ShowImmediately", &WhiteLoadingBackground::ShowImmediately);
}

} // namespace Orvane
