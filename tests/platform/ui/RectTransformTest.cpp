/*
 * Checks how a rect transform turns anchors, pivot, size delta and anchored position into a local
 * rect, a rect in canvas pixels and a local position. A test describes a small tree in JSON, has
 * the fixture build and activate it, finds an element by its path and compares what it reports
 * with numbers worked out by hand. Canvas rects are measured from the lower-left corner with y
 * upwards, while local positions of a canvas's children are measured from its centre. The numbers
 * rest on the 1280 x 720 screen that the fixture sets before each test.
 */
#include "platform/ui/RectTransform.h"

#include "tests/platform/ui/UiTestSupport.h"

namespace {

using engine::Rect;
using engine::RectTransform;
using engine::Vector2;
using uitest::json;
using uitest::Node;

// The tolerance of a thousandth of a pixel absorbs float rounding. `what` names the case in a
// failure, which matters where one test loops over a table. The checks are EXPECT, so a wrong x
// does not hide a wrong width.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 1e-3f) << what;
    EXPECT_NEAR(r.y, y, 1e-3f) << what;
    EXPECT_NEAR(r.width, w, 1e-3f) << what;
    EXPECT_NEAR(r.height, h, 1e-3f) << what;
}

class RectTransformTest : public uitest::UiTest {};

TEST_F(RectTransformTest, RectComesFromAnchorsPivotAndSizeDelta) {
    struct Case {
        const char* name;
        // Fields left out take the component's defaults: the centred case gives a size only, and
        // its expected rects fit anchors and pivot at 0.5.
        json rect;
        // The pivot is the origin here, so x is minus pivot.x times the width, and y likewise: a
        // pivot of (0, 1) on 100 x 50 gives (0, -50).
        Rect local;    // in its own space
        // For the top-left case the parent's corner is (440, 460); adding (10, -10) puts the pivot
        // at (450, 450), and the rect hangs 50 below it, so its lower-left is (450, 400).
        Rect inCanvas; // pixels from the canvas's lower-left corner
    };
    // The parent is 400 x 200, centred on a 1280 x 720 overlay canvas: its lower-left is (440, 260).
    const Case cases[] = {
        {"centred", {{"sizeDelta", {100, 50}}}, {-50, -25, 100, 50}, {590, 335, 100, 50}},
        {"stretched with a margin",
         {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {-20, -20}}},
         {-190, -90, 380, 180},
         {450, 270, 380, 180}},
        {"pivot at the lower-left",
         {{"pivot", {0, 0}}, {"sizeDelta", {100, 50}}},
         {0, 0, 100, 50},
         {640, 360, 100, 50}},
        {"top-left corner, 10 px in",
         {{"anchorMin", {0, 1}},
          {"anchorMax", {0, 1}},
          {"pivot", {0, 1}},
          {"sizeDelta", {100, 50}},
          {"anchoredPosition", {10, -10}}},
         {0, -50, 100, 50},
         {450, 400, 100, 50}},
        {"stretched across, 40 px high at the bottom",
         {{"anchorMin", {0, 0}}, {"anchorMax", {1, 0}}, {"pivot", {0.5, 0}}, {"sizeDelta", {0, 40}}},
         {-200, 0, 400, 40},
         {440, 260, 400, 40}},
    };
    for (const Case& c : cases) {
        engine::GameObject* canvas =
            Build(uitest::OverlayCanvas("Canvas", json::array({Node("Parent", {{"sizeDelta", {400, 200}}},
                                                                    json::array({Node("Child", c.rect)}))})));
        auto* rt = Find(canvas, "Parent/Child")->GetComponent<RectTransform>();
        // The size is the parent's size times the anchor span, plus the size delta: stretched with
        // a margin gives 400 - 20 = 380 by 200 - 20 = 180. Where both anchors meet, the span is 0
        // and the size delta is the size itself.
        ExpectRect(rt->rect(), c.local.x, c.local.y, c.local.width, c.local.height, c.name);
        ExpectRect(rt->GetRectInCanvas(), c.inCanvas.x, c.inCanvas.y, c.inCanvas.width, c.inCanvas.height,
                   c.name);
        // Each case builds its own canvas, so the old one is destroyed and a frame run before the
        // next is built.
        engine::Destroy(canvas);
        Frame();
    }
}

// The element starts with an uneven pivot, a size delta and a shift, so its offsets start far from
// zero: along x they are 77 + 0.3 * 500 = 227 and 77 - 0.7 * 500 = -273. The two setters together
// have to cancel all of it.
TEST_F(RectTransformTest, ZeroOffsetsStretchOverTheParent) {
    engine::GameObject* canvas = Build(
        uitest::OverlayCanvas("Canvas", json::array({Node("Dialog", {{"anchorMin", {0, 0}},
                                                                     {"anchorMax", {1, 1}},
                                                                     {"pivot", {0.3, 0.8}},
                                                                     {"sizeDelta", {-500, 120}},
                                                                     {"anchoredPosition", {77, -31}}})})));
    auto* rt = Find(canvas, "Dialog")->GetComponent<RectTransform>();
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    // The size delta is the upper offset minus the lower one, so it reaches zero with them,
    // whatever the pivot.
    for (Vector2 v : {rt->sizeDelta, rt->offsetMin(), rt->offsetMax()}) {
        EXPECT_NEAR(v.x, 0, 1e-4f);
        EXPECT_NEAR(v.y, 0, 1e-4f);
    }
    ExpectRect(rt->GetRectInCanvas(), 0, 0, 1280, 720, "stretched");
    rt->SetOffsetMax({-100, 0}); // the right edge moves in; the left stays
    ExpectRect(rt->GetRectInCanvas(), 0, 0, 1180, 720, "right edge in");
}

// The local position is the anchor point plus the anchored position, and each setter must update
// the other view. The lower-right anchor lies at (640, -360) from the canvas centre. Moving to
// (600, -300) therefore reads back as (-40, 60), and setting (-25, 25) gives (615, -335).
TEST_F(RectTransformTest, AnchoredPositionFollowsTheTransformAndTheOtherWayRound) {
    engine::GameObject* canvas = Build(uitest::OverlayCanvas(
        "Canvas", json::array({Node(
                      "Corner", {{"anchorMin", {1, 0}}, {"anchorMax", {1, 0}}, {"sizeDelta", {50, 50}}})})));
    auto* rt = Find(canvas, "Corner")->GetComponent<RectTransform>();
    // This is where the pivot sits, not an edge: with a centred pivot half of the 50 x 50 rect
    // lies beyond the corner on each axis.
    EXPECT_EQ(rt->transform()->localPosition(), engine::Vector3(640, -360, 0)) << "the lower-right corner";
    rt->transform()->SetLocalPosition({600, -300, 2});
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-40, 60));
    rt->SetAnchoredPosition({-25, 25});
    EXPECT_EQ(rt->transform()->localPosition(), engine::Vector3(615, -335, 2)) << "depth kept";
}

TEST_F(RectTransformTest, NewScreenSizeKeepsTheAnchoredPosition) {
    engine::GameObject* canvas = Build(
        uitest::OverlayCanvas("Canvas", json::array({Node("Corner", {{"anchorMin", {1, 0}},
                                                                     {"anchorMax", {1, 0}},
                                                                     {"sizeDelta", {50, 50}},
                                                                     {"anchoredPosition", {-50, 50}}})})));
    auto* rt = Find(canvas, "Corner")->GetComponent<RectTransform>();
    // The pivot is 50 px in from the right at 1230, and half the width brings the left edge to
    // 1205. In portrait the same sum is 720 - 50 - 25 = 645.
    ExpectRect(rt->GetRectInCanvas(), 1205, 25, 50, 50, "landscape");
    engine::Screen::SetSize(720, 1280);
    // The rect is read only after a frame has run with the new size, so the test does not ask
    // SetSize itself to lay anything out.
    Frame();
    ExpectRect(rt->GetRectInCanvas(), 645, 25, 50, 50, "portrait: still 50 px from the corner");
    EXPECT_EQ(rt->anchoredPosition(), Vector2(-50, 50));
}

TEST_F(RectTransformTest, ScaledParentScalesTheRectInTheCanvas) {
    json parent =
        Node("Parent", {{"sizeDelta", {100, 100}}}, json::array({Node("Child", {{"sizeDelta", {10, 10}}})}));
    // Node writes only a name, components and children, so the scale is added to the finished
    // JSON.
    parent["transform"] = {{"scale", {2, 2, 1}}};
    engine::GameObject* canvas = Build(uitest::OverlayCanvas("Canvas", json::array({parent})));
    // The child's centre stays at (640, 360) and its 10 px sides become 20, so the lower-left is
    // 10 px away from the centre on each axis.
    ExpectRect(Find(canvas, "Parent/Child")->GetComponent<RectTransform>()->GetRectInCanvas(), 630, 350, 20,
               20, "doubled");
}

TEST_F(RectTransformTest, CopyUnderAnotherParentKeepsItsAnchoredPosition) {
    engine::GameObject* canvas =
        Build(uitest::OverlayCanvas("Canvas", json::array({Node("Small", {{"sizeDelta", {200, 200}}}),
                                                           Node("Item", {{"anchorMin", {0, 0}},
                                                                         {"anchorMax", {0, 0}},
                                                                         {"pivot", {0, 0}},
                                                                         {"sizeDelta", {20, 20}},
                                                                         {"anchoredPosition", {5, 5}}})})));
    // The original sits 5 px from the canvas's own corner. The small panel's corner is at (640 -
    // 100, 360 - 100) = (540, 260), so the copy must land at (545, 265): the anchored position is
    // carried over, not the place on screen.
    engine::GameObject* copy = engine::Instantiate(*Find(canvas, "Item"), Find(canvas, "Small")->transform());
    auto* rt = copy->GetComponent<RectTransform>();
    EXPECT_EQ(rt->anchoredPosition(), Vector2(5, 5));
    ExpectRect(rt->GetRectInCanvas(), 545, 265, 20, 20, "5 px into the small panel");
}

} // namespace

namespace {

// A price row over a pad: a world-space canvas placed by its Transform (no rect above it), one
// row centred in it and one anchored to its top edge.
TEST_F(RectTransformTest, WorldSpaceCanvasRootKeepsItsAuthoredPosition) {
    struct Case {
        const char* name;
        json canvasRect;          // the root's rect transform (absent: the canvas adds one)
        bool underPlainParent;    // under a plain 3D object at (0, 0.5, 0)
        engine::Vector3 position; // the root's authored local position
    };
    const Case cases[] = {
        {"at the scene root", {{"sizeDelta", {400, 100}}}, false, {0, 3, -0.5f}},
        {"under a pad", {{"sizeDelta", {400, 100}}}, true, {0, -0.47f, 0}},
        {"an authored anchored position does not move it",
         {{"sizeDelta", {400, 100}}, {"anchoredPosition", {7, 9}}},
         false,
         {2, 3.5f, 0.5f}},
        {"the rect transform the canvas adds", nullptr, true, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        json components = json::array();
        // A null rect leaves the component out of the JSON, which makes the canvas supply its own.
        if (!c.canvasRect.is_null()) {
            json rect = c.canvasRect;
            rect["type"] = "RectTransform";
            components.push_back(rect);
        }
        components.push_back({{"type", "Canvas"}, {"renderMode", "WorldSpace"}});
        json canvas = {{"name", "Canvas"},
                       {"transform",
                        {{"position", {c.position.x, c.position.y, c.position.z}},
                         {"rotation", {45, 0, 0}},
                         {"scale", 0.01}}},
                       {"components", components},
                       {"children", json::array({Node("Row", {{"sizeDelta", {150, 60}}}),
                                                 Node("Top", {{"anchorMin", {0.5, 1}},
                                                              {"anchorMax", {0.5, 1}},
                                                              {"pivot", {0.5, 1}},
                                                              {"sizeDelta", {100, 20}}})})}};
        engine::GameObject* root =
            c.underPlainParent
                ? Build({{"name", "Pad"}, {"transform", {{"position", {0, 0.5, 0}}}}, {"children", {canvas}}})
                : Build(canvas);
        // Find takes a path below the object it is given, so a canvas that is itself the root
        // cannot be looked up by name.
        engine::GameObject* canvasObj = c.underPlainParent ? Find(root, "Canvas") : root;
        Frame();
        // This is relative to the parent: under the pad the authored -0.47 is expected, not the
        // -0.47 + 0.5 = 0.03 of world space. The children's positions below are in the canvas's
        // own units, so its 0.01 scale and its rotation do not enter them.
        const engine::Vector3 local = canvasObj->transform()->localPosition();
        EXPECT_NEAR(local.x, c.position.x, 1e-5f) << c.name;
        EXPECT_NEAR(local.y, c.position.y, 1e-5f) << c.name;
        EXPECT_NEAR(local.z, c.position.z, 1e-5f) << c.name;
        // The children still lay out from their anchors inside it.
        EXPECT_EQ(Find(canvasObj, "Row")->transform()->localPosition(), engine::Vector3(0, 0, 0)) << c.name;
        // Every root here is 100 high (the added rect's default size too): the top edge is at 50.
        EXPECT_EQ(Find(canvasObj, "Top")->transform()->localPosition(), engine::Vector3(0, 50, 0)) << c.name;
        // Moved by code later, it stays where it was put.
        canvasObj->transform()->SetLocalPosition({4, 5, 6});
        // The next tick must not bring the authored position back.
        Frame();
        EXPECT_EQ(canvasObj->transform()->localPosition(), engine::Vector3(4, 5, 6)) << c.name;
        engine::Destroy(root);
        Frame();
    }
}

// A screen canvas's elements are still placed by their anchored positions, whatever their
// Transform said in the file.
TEST_F(RectTransformTest, ElementsInsideACanvasTakeTheirAnchoredPositionOverTheTransform) {
    // With the default centred anchors the anchor point is the canvas centre, so the local
    // position equals the anchored position (30, 40) and nothing of (500, 500) remains. No frame
    // is run: building and activating must already have placed it.
    json item = Node("Item", {{"sizeDelta", {20, 20}}, {"anchoredPosition", {30, 40}}});
    item["transform"] = {{"position", {500, 500, 0}}};
    engine::GameObject* canvas = Build(uitest::OverlayCanvas("Canvas", json::array({item})));
    EXPECT_EQ(Find(canvas, "Item")->transform()->localPosition(), engine::Vector3(30, 40, 0));
}

} // namespace
