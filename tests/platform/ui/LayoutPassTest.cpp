// The frame's layout pass keeps what it walks from frame to frame: these tests change the trees,
// the components, the activity and the canvases' switches between frames and check that the
// next pass lays out exactly what is there now. What a pass reaches shows in a new screen size:
// an element anchored to the canvas's upper-right corner follows the corner only when the pass
// lays it out.
#include "platform/ui/RectTransform.h"

#include <functional>

#include "tests/platform/ui/UiTestSupport.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Transform;
using engine::Vector3;
using uitest::json;
using uitest::Node;

// 10 px in from the upper-right corner of the rect around it.
json Corner(const std::string& name) {
    return Node(name, {{"anchorMin", {1, 1}},
                       {"anchorMax", {1, 1}},
                       {"sizeDelta", {20, 20}},
                       {"anchoredPosition", {-10, -10}}});
}

// Over a screen-sized canvas the corner sits at half the screen, less 10 px.
Vector3 CornerOf(int width, int height) {
    return {width * 0.5f - 10, height * 0.5f - 10, 0};
}

class LayoutPassTest : public uitest::UiTest {
protected:
    // Lays out at 1280 x 720, then at 1000 x 600.
    static void FramesThenNewScreen() {
        Frame();
        engine::Screen::SetSize(1000, 600);
        Frame();
    }
};

TEST_F(LayoutPassTest, ThePassLaysOutWhatIsThereNow) {
    struct Case {
        const char* name;
        json tree;                               // built before the first frame
        std::function<void(GameObject*)> change; // made after it
        const char* element;                     // path from the root canvas
        bool follows;                            // laid out in the second frame
    };
    const Case cases[] = {
        {"an element put into the canvas", uitest::OverlayCanvas("Canvas", json::array()),
         [this](GameObject* canvas) {
             Build(Corner("New"))->transform()->SetParent(canvas->transform(), false);
         },
         "New", true},
        {"an element switched on", uitest::OverlayCanvas("Canvas", json::array({[] {
                                                             json j = Corner("Late");
                                                             j["active"] = false;
                                                             return j;
                                                         }()})),
         [](GameObject* canvas) { Find(canvas, "Late")->SetActive(true); }, "Late", true},
        {"an element switched off", uitest::OverlayCanvas("Canvas", json::array({Corner("Gone")})),
         [](GameObject* canvas) { Find(canvas, "Gone")->SetActive(false); }, "Gone", false},
        {"a rect transform given to the plain object around an element",
         uitest::OverlayCanvas("Canvas", json::array({{{"name", "Plain"}, {"children", {Corner("Inner")}}}})),
         [](GameObject* canvas) {
             auto* rt = Find(canvas, "Plain")->AddComponent<RectTransform>();
             rt->anchorMin = {0, 0};
             rt->anchorMax = {1, 1};
             rt->sizeDelta = {0, 0};
         },
         "Plain/Inner", true},
        {"a canvas switched on",
         [] {
             json j = uitest::OverlayCanvas("Canvas", json::array({Corner("Row")}));
             j["components"][0]["enabled"] = false;
             return j;
         }(),
         [](GameObject* canvas) { canvas->GetComponent<engine::Canvas>()->SetEnabled(true); }, "Row", true},
        {"a canvas switched off", uitest::OverlayCanvas("Canvas", json::array({Corner("Row")})),
         [](GameObject* canvas) { canvas->GetComponent<engine::Canvas>()->SetEnabled(false); }, "Row", false},
        {"a sibling destroyed",
         uitest::OverlayCanvas("Canvas", json::array({Corner("Doomed"), Corner("Kept")})),
         [](GameObject* canvas) { engine::Destroy(Find(canvas, "Doomed")); }, "Kept", true},
        {"an element moved out of the canvas",
         uitest::OverlayCanvas("Canvas", json::array({Corner("Leaving")})),
         [](GameObject* canvas) { Find(canvas, "Leaving")->transform()->SetParent(nullptr, true); },
         "Leaving", false},
    };
    for (const Case& c : cases) {
        GameObject* canvas = Build(c.tree);
        Frame();
        GameObject* element = Find(canvas, c.element);
        c.change(canvas);
        if (!element) element = Find(canvas, c.element);
        ASSERT_NE(element, nullptr) << c.name;
        const Vector3 before = element->transform()->localPosition();
        FramesThenNewScreen();
        if (c.follows)
            EXPECT_EQ(element->transform()->localPosition(), CornerOf(1000, 600)) << c.name;
        else
            EXPECT_EQ(element->transform()->localPosition(), before) << c.name << ": left where it was";
        engine::Destroy(canvas);
        engine::Destroy(element->transform()->root()->gameObject());
        engine::Screen::SetSize(1280, 720);
        Frame();
    }
}

// A canvas inside another is laid out as one of its elements while the outer canvas is on, and
// placed over the screen as a root of its own while it is off or absent.
TEST_F(LayoutPassTest, ACanvasIsARootOnlyWhileNoCanvasAboveItIsOn) {
    struct Case {
        const char* name;
        bool outerOnAtFirst;
        std::function<void(GameObject* outer)> change;
        bool innerIsRoot; // afterwards
    };
    const Case cases[] = {
        {"the outer canvas switched on", false,
         [](GameObject* outer) { outer->GetComponent<engine::Canvas>()->SetEnabled(true); }, false},
        {"the outer canvas switched off", true,
         [](GameObject* outer) { outer->GetComponent<engine::Canvas>()->SetEnabled(false); }, true},
        {"a canvas given to a plain object above", false,
         [](GameObject* outer) { Find(outer, "Middle")->AddComponent<engine::Canvas>(); }, false},
        {"the inner canvas taken out", true,
         [](GameObject* outer) { Find(outer, "Middle/Inner")->transform()->SetParent(nullptr, true); }, true},
    };
    for (const Case& c : cases) {
        json inner = uitest::OverlayCanvas("Inner", json::array({Corner("Row")}));
        inner["components"].push_back({{"type", "RectTransform"}, {"sizeDelta", {300, 200}}});
        json outer =
            uitest::OverlayCanvas("Outer", json::array({{{"name", "Middle"}, {"children", {inner}}}}));
        outer["components"][0]["enabled"] = c.outerOnAtFirst;
        GameObject* root = Build(outer);
        auto* innerCanvas = Find(root, "Middle/Inner")->GetComponent<engine::Canvas>();
        Frame();
        EXPECT_EQ(innerCanvas->isRootCanvas(), !c.outerOnAtFirst) << c.name << ": before";
        c.change(root);
        // The answer holds at once, before any frame.
        EXPECT_EQ(innerCanvas->isRootCanvas(), c.innerIsRoot) << c.name;
        EXPECT_EQ(innerCanvas->rootCanvas() == innerCanvas, c.innerIsRoot) << c.name;
        auto* innerRect = innerCanvas->GetComponent<RectTransform>();
        const engine::Vector2 sizeBefore = innerRect->sizeDelta;
        FramesThenNewScreen();
        // A root is sized to the screen; an element keeps its own size.
        EXPECT_EQ(innerRect->sizeDelta, c.innerIsRoot ? engine::Vector2(1000, 600) : sizeBefore) << c.name;
        engine::Destroy(innerCanvas->transform()->root()->gameObject());
        engine::Destroy(root);
        engine::Screen::SetSize(1280, 720);
        Frame();
    }
}

// A root canvas on an object with a rect transform is laid out in that rect, as it is now.
TEST_F(LayoutPassTest, ARootCanvasFollowsTheRectItSitsOn) {
    json canvas = Corner("Canvas");
    canvas["components"].push_back({{"type", "Canvas"}, {"renderMode", "WorldSpace"}});
    GameObject* holder = Build(Node("Holder", {{"sizeDelta", {200, 100}}}, json::array({canvas})));
    Transform* placed = Find(holder, "Canvas")->transform();
    Frame();
    EXPECT_EQ(placed->localPosition(), Vector3(90, 40, 0)) << "10 px in from the holder's corner";
    holder->GetComponent<RectTransform>()->sizeDelta = {400, 300};
    Frame();
    EXPECT_EQ(placed->localPosition(), Vector3(190, 140, 0)) << "the holder grown";
    engine::Destroy(holder->GetComponent<RectTransform>());
    Frame();
    Frame();
    EXPECT_EQ(placed->localPosition(), Vector3(-10, -10, 0)) << "no rect around it: an empty one";
}

// What the updates of a frame see of the UI: the pass of the input phase has laid out what
// changed since the last frame's late pass, before any Update runs, even where no transform
// moved (a new screen size, a size set through its setter).
class PositionProbe : public engine::Behaviour {
public:
    engine::Ref<Transform> watched;
    Vector3 seen{-1};

protected:
    void Update() override {
        if (Transform* t = watched.Get()) seen = t->localPosition();
    }
};

TEST_F(LayoutPassTest, UpdatesSeeWhatChangedSinceTheLastFrameLaidOut) {
    struct Case {
        const char* name;
        std::function<void(GameObject* canvas)> change; // after a frame, before the next
        Vector3 seen;                                   // by the next frame's updates
    };
    // The panel fills the canvas; the corner sits 10 px in from the panel's upper-right corner.
    const Case cases[] = {
        {"nothing", [](GameObject*) {}, CornerOf(1280, 720)},
        {"a new screen size", [](GameObject*) { engine::Screen::SetSize(1000, 600); }, CornerOf(1000, 600)},
        {"the panel's size through its setter",
         [](GameObject* canvas) {
             Find(canvas, "Panel")->GetComponent<RectTransform>()->SetSizeDelta({-200, -100});
         },
         CornerOf(1080, 620)},
        {"the panel's anchors through their setter",
         [](GameObject* canvas) {
             Find(canvas, "Panel")->GetComponent<RectTransform>()->SetAnchorMax({0.5f, 1});
         },
         {310, 350, 0}},
    };
    for (const Case& c : cases) {
        GameObject* canvas = Build(uitest::OverlayCanvas(
            "Canvas",
            json::array({Node("Panel", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}},
                              json::array({Corner("Corner")}))})));
        auto* probe = GameObject::Create("Probe")->AddComponent<PositionProbe>();
        probe->watched = Find(canvas, "Panel/Corner")->transform();
        Frame();
        Frame();
        c.change(canvas);
        Frame();
        EXPECT_EQ(probe->seen, c.seen) << c.name;
        engine::Destroy(canvas);
        engine::Destroy(probe->gameObject());
        engine::Screen::SetSize(1280, 720);
        Frame();
    }
}

} // namespace
