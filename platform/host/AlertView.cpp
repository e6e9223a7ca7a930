/*
 * Keeps one modal box on screen in step with the alert NativeAlert reports, and turns clicks and
 * keys into answers to it. Sync compares the current alert with what the shared View remembers
 * and, on a difference, clears the old box and has Build make a new one. Build leaves references
 * to the two buttons in the View, and ButtonAt hit-tests those. Answers go to NativeAlert and do
 * not touch the box, which stays until the next Sync.
 */
#include "platform/host/AlertView.h"

#include <algorithm>
#include <string>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {

namespace {

struct View {
    Ref<GameObject> root;
    Ref<RectTransform> positive, neutral;
    const NativeAlertOptions* shown = nullptr; // the alert drawn, to see a new one replace it
    size_t shownCount = 0;
};
View& V() {
    static View v;
    return v;
}

GameObject* Child(GameObject* parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 size,
                  Vector2 position) {
    GameObject* g = GameObject::Create(name, parent->scene());
    g->transform()->SetParent(parent->transform(), false);
    auto* rt = g->AddComponent<RectTransform>();
    rt->SetAnchorMin(anchorMin);
    rt->SetAnchorMax(anchorMax);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return g;
}

Image* AddImage(GameObject* g, Color c) {
    auto* i = g->AddComponent<Image>();
    i->color = c;
    return i;
}

void AddText(GameObject* g, const std::string& text, float size, Color c) {
    auto* t = g->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->color = c;
    t->alignment = TextAnchor::MiddleCenter;
    t->raycastTarget = false;
}

// Fills in the View's root and button references but not shown or shownCount, which Sync sets. It
// expects an empty View, so Clear has to come first. The root is marked DontDestroyOnLoad because
// an alert may outlast the scene it was raised in.
void Build(const NativeAlertOptions& a) {
    View& v = V();
    GameObject* root = GameObject::Create("PlatformAlert");
    DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 32000; // above the game's canvases
    v.root = Ref<GameObject>(root);
    // A shade over the game, then the box in the middle.
    AddImage(Child(root, "Shade", {0, 0}, {1, 1}, {0, 0}, {0, 0}), Color(0, 0, 0, 0.55f));
    // At most 620 wide, with 20 left free on each side of a narrow screen: a width of 400 gives a
    // box of 360.
    const float w = std::min(620.0f, static_cast<float>(Screen::width()) - 40.0f);
    GameObject* box = Child(root, "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {w, 300}, {0, 0});
    AddImage(box, Color(0.97f, 0.97f, 0.97f, 1));
    AddText(Child(box, "Title", {0, 1}, {1, 1}, {-40, 60}, {0, -45}), a.title, 34,
            Color(0.1f, 0.1f, 0.1f, 1));
    AddText(Child(box, "Message", {0, 0.5f}, {1, 0.5f}, {-48, 100}, {0, 20}), a.message, 24,
            Color(0.25f, 0.25f, 0.25f, 1));
    // The buttons along the bottom: the neutral one on the left, the positive one on the right.
    const bool both = !a.positive.label.empty() && !a.neutral.label.empty();
    auto button = [&](const NativeAlertButton& b, const char* name, float x,
                      bool preferred) -> RectTransform* {
        // A button without a label is not made; its reference stays null and ButtonAt passes over
        // it.
        if (b.label.empty()) return nullptr;
        GameObject* g = Child(box, name, {0.5f, 0}, {0.5f, 0}, {both ? w * 0.5f - 30 : w - 40, 64}, {x, 50});
        AddImage(g, preferred ? Color(0.2f, 0.45f, 0.85f, 1) : Color(0.82f, 0.84f, 0.88f, 1));
        AddText(Child(g, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0}), b.label, 26,
                preferred ? Color(1, 1, 1, 1) : Color(0.1f, 0.2f, 0.45f, 1));
        return g->GetComponent<RectTransform>();
    };
    // With both buttons and w = 620, each is 280 wide and centred 150 from the middle, leaving 20
    // between them and 20 at each edge. A lone button is centred and 580 wide.
    const float offset = both ? w * 0.25f - 5 : 0;
    v.neutral =
        Ref<RectTransform>(button(a.neutral, "Neutral", -offset, a.preferred == AlertButton::Neutral));
    v.positive =
        Ref<RectTransform>(button(a.positive, "Positive", offset, a.preferred == AlertButton::Positive));
}

} // namespace

void AlertView::Clear() {
    View& v = V();
    if (GameObject* r = v.root.Get()) Destroy(r);
    v = View{};
}

void AlertView::Sync() {
    View& v = V();
    const NativeAlertOptions* now = NativeAlert::Current();
    const size_t count = NativeAlert::Shown().size();
    // The count is compared as well as the pointer, since a new alert could sit at the same
    // address as the last. The third test catches a box that is missing while an alert is up, or
    // left over without one.
    if (now == v.shown && count == v.shownCount && (v.root.Get() != nullptr) == (now != nullptr)) return;
    Clear();
    // Stored after Clear, which resets the whole View.
    v.shown = now;
    v.shownCount = count;
    if (now) Build(*now);
}

bool AlertView::IsUp() {
    // Asks NativeAlert and not the View, so input is already held back before Sync has drawn the
    // box.
    return NativeAlert::IsShowing();
}

bool AlertView::Click(Vector2 screen) {
    if (auto b = ButtonAt(screen)) return NativeAlert::Answer(*b);
    return false;
}

bool AlertView::Key(KeyCode key) {
    if (key == KeyCode::Return) {
        const NativeAlertOptions* a = NativeAlert::Current();
        return a && NativeAlert::Answer(a->preferred);
    }
    if (key == KeyCode::Escape) return NativeAlert::Cancel();
    return false;
}

// Uses the rectangles of the box as last built; with no box both references are null and nothing
// is hit.
std::optional<AlertButton> AlertView::ButtonAt(Vector2 screen) {
    View& v = V();
    if (RectTransform* p = v.positive.Get(); p && p->GetRectInCanvas().Contains(screen))
        return AlertButton::Positive;
    if (RectTransform* n = v.neutral.Get(); n && n->GetRectInCanvas().Contains(screen))
        return AlertButton::Neutral;
    return std::nullopt;
}

} // namespace engine
