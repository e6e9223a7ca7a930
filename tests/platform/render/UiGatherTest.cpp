/*
 * Checks how canvases become the vertices, batches and passes that the renderer draws for the UI.
 * Small helpers assemble JSON trees of canvases and panels, the fixture gathers them for a 1280 x
 * 720 screen, and the tests read the vertices back. Each image is two triangles, six vertices, so
 * a step of six visits one vertex per image. Panels are given different red values, which serve as
 * their names when the drawing order is read from the vertices.
 */
#include "platform/render/UiGather.h"

#include "RenderTestSupport.h"
#include "platform/engine/Types.h"
#include "platform/ui/Canvas.h"

using engine::render::GatherCanvases;
using engine::render::GlyphAtlas;
using engine::render::kAtlasTexture;
using engine::render::UiDrawList;

namespace {

using engine::json;

// Makes a 100 x 50 element. Unlike in Placed, extra is a list of further components and not of
// members for the object; the default empty object simply adds none. Children are set on the
// result by the caller.
json Panel(const std::string& name, json image, json extra = json::object()) {
    json components = json::array({{{"type", "RectTransform"}, {"sizeDelta", {100, 50}}}, image});
    for (auto& c : extra)
        components.push_back(c);
    return {{"name", name}, {"components", components}};
}

json ImageOf(engine::Color c) {
    return {{"type", "Image"}, {"color", {c.r, c.g, c.b, c.a}}};
}

// Members of canvas go into the Canvas component, such as the sorting order or render mode, and
// those of extra into the object itself, such as its transform. A canvas given no render mode is
// gathered as an overlay.
json CanvasOf(const std::string& name, json children, json canvas = json::object(),
              json extra = json::object()) {
    json c = {{"type", "Canvas"}};
    for (auto& [k, v] : canvas.items())
        c[k] = v;
    json j = {{"name", name}, {"components", json::array({c})}, {"children", children}};
    for (auto& [k, v] : extra.items())
        j[k] = v;
    return j;
}

// Gathers with or without a camera, so that overlays can be tested alone.
class UiGatherTest : public rendertest::RenderTest {
protected:
    // Camera and view are passed together or both as null, so the view is never handed over
    // unfilled. It only has to live until the call returns. The size matches the screen chosen in
    // the shared set-up.
    UiDrawList Gather(bool withCamera = true) {
        UiDrawList ui;
        engine::Camera* cam = withCamera ? engine::Camera::main() : nullptr;
        engine::render::ViewInfo view;
        if (cam) view = engine::render::CameraView(*cam);
        GatherCanvases(cam, cam ? &view : nullptr, 1280, 720, atlas, ui);
        return ui;
    }
    // The colour of the first vertex of each batch, in drawing order.
    static std::vector<float> Reds(const UiDrawList& ui) {
        std::vector<float> out;
        for (const auto& b : ui.batches)
            out.push_back(ui.vertices[b.first].color.r);
        return out;
    }
    // Kept in the fixture so that repeated gathers within a test share one atlas, while each test
    // starts with a new one.
    GlyphAtlas atlas;
};

// Top is built first but has the highest order, so build order alone would fail. The two middle
// canvases have equal orders and fall back to the order in which they were enabled.
TEST_F(UiGatherTest, OverlaysDrawBySortingOrderThenByEnablingOrder) {
    Build(CanvasOf("Top", json::array({Panel("P", ImageOf({0.9f, 0, 0, 1}))}), {{"sortingOrder", 5}}));
    Build(CanvasOf("Bottom", json::array({Panel("P", ImageOf({0.1f, 0, 0, 1}))}), {{"sortingOrder", -1}}));
    Build(CanvasOf("MiddleA", json::array({Panel("P", ImageOf({0.4f, 0, 0, 1}))})));
    Build(CanvasOf("MiddleB", json::array({Panel("P", ImageOf({0.5f, 0, 0, 1}))})));
    const UiDrawList ui = Gather(false);
    ASSERT_EQ(ui.passes.size(), 1u);
    EXPECT_FALSE(ui.passes[0].depthTest);
    // Plain images share the white texture, so they join one batch: read the vertices instead.
    std::vector<float> reds;
    // Four images of six vertices each; the first vertex of each is enough, as an image has a
    // single colour.
    for (size_t i = 0; i < ui.vertices.size(); i += 6)
        reds.push_back(ui.vertices[i].color.r);
    EXPECT_EQ(reds, (std::vector<float>{0.1f, 0.4f, 0.5f, 0.9f}));
    EXPECT_EQ(ui.batches.size(), 1u);
}

// A parent is drawn before its children, and they before its next sibling: First, Faded, Inner,
// Last. A group's alpha multiplies everything below it, and one of 0 removes its subtree.
TEST_F(UiGatherTest, InsideACanvasLaterInTheTreeDrawsLaterAndGroupsFadeTheirSubtree) {
    json faded =
        Panel("Faded", ImageOf({0.3f, 0, 0, 0.8f}), json::array({{{"type", "CanvasGroup"}, {"alpha", 0.5}}}));
    faded["children"] = json::array({Panel("Inner", ImageOf({0.6f, 0, 0, 1}))});
    json hidden =
        Panel("Hidden", ImageOf({0.7f, 0, 0, 1}), json::array({{{"type", "CanvasGroup"}, {"alpha", 0}}}));
    hidden["children"] = json::array({Panel("UnderHidden", ImageOf({0.75f, 0, 0, 1}))});
    json inactive = Panel("Inactive", ImageOf({0.8f, 0, 0, 1}));
    inactive["active"] = false;
    json disabledImage = ImageOf({0.85f, 0, 0, 1});
    disabledImage["enabled"] = false;
    Build(CanvasOf("HUD",
                   json::array({Panel("First", ImageOf({0.2f, 0, 0, 1})), faded, hidden, inactive,
                                Panel("Disabled", disabledImage), Panel("Last", ImageOf({0.9f, 0, 0, 1}))})));
    const UiDrawList ui = Gather(false);
    std::vector<std::pair<float, float>> drawn; // red, alpha
    for (size_t i = 0; i < ui.vertices.size(); i += 6)
        drawn.emplace_back(ui.vertices[i].color.r, ui.vertices[i].color.a);
    // Faded has 0.8 x 0.5 = 0.4. Inner has 1 x 0.5 = 0.5, since it takes on the group's alpha but
    // not that of its parent's image.
    const std::vector<std::pair<float, float>> expected{{0.2f, 1}, {0.3f, 0.4f}, {0.6f, 0.5f}, {0.9f, 1}};
    ASSERT_EQ(drawn.size(), expected.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_FLOAT_EQ(drawn[i].first, expected[i].first);
        EXPECT_FLOAT_EQ(drawn[i].second, expected[i].second);
    }
}

TEST_F(UiGatherTest, OverlayImagesLandOnTheirScreenPixels) {
    // With anchors and pivot all at (0, 0), the position is the rectangle's lowest corner: x runs
    // from 10 to 10 + 30 = 40 and y from 20 to 20 + 40 = 60.
    json corner = {{"name", "Corner"},
                   {"components", json::array({{{"type", "RectTransform"},
                                                {"anchorMin", {0, 0}},
                                                {"anchorMax", {0, 0}},
                                                {"pivot", {0, 0}},
                                                {"anchoredPosition", {10, 20}},
                                                {"sizeDelta", {30, 40}}},
                                               ImageOf({1, 1, 1, 1})})}};
    Build(CanvasOf("HUD", json::array({corner})));
    const UiDrawList ui = Gather(false);
    ASSERT_EQ(ui.vertices.size(), 6u);
    // The bounds start inside out, so the first vertex replaces all four.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& v : ui.vertices) {
        x0 = std::min(x0, v.position.x), x1 = std::max(x1, v.position.x);
        y0 = std::min(y0, v.position.y), y1 = std::max(y1, v.position.y);
    }
    EXPECT_FLOAT_EQ(x0, 10);
    EXPECT_FLOAT_EQ(y0, 20);
    EXPECT_FLOAT_EQ(x1, 40);
    EXPECT_FLOAT_EQ(y1, 60);
}

// Neighbours with different textures cannot share a batch, so the three elements give three
// batches in tree order.
TEST_F(UiGatherTest, SpritesTextsAndPlainImagesGoToTheirTextures) {
    json text = {{"name", "Label"},
                 {"components", json::array({{{"type", "RectTransform"}, {"sizeDelta", {300, 60}}},
                                             {{"type", "Text"}, {"text", "木 wood"}, {"fontSize", 30}}})}};
    json sprite = {{"type", "Image"}, {"sprite", "sprite:corners"}};
    Build(CanvasOf("HUD", json::array({Panel("Plain", ImageOf({1, 1, 1, 1})), Panel("Pic", sprite), text})));
    const UiDrawList ui = Gather(false);
    ASSERT_EQ(ui.batches.size(), 3u);
    EXPECT_EQ(ui.batches[0].texture, "");
    EXPECT_EQ(ui.batches[1].texture, "sprites/corners.png");
    EXPECT_EQ(ui.batches[2].texture, kAtlasTexture);
    // The first character takes several bytes in UTF-8 but is a single glyph, so it and the four
    // letters make five quads, 30 vertices.
    EXPECT_EQ(ui.batches[2].count, 5u * 6u); // five inked glyphs; the space draws nothing
    for (uint32_t i = 0; i < ui.batches[2].count; ++i)
        EXPECT_EQ(ui.vertices[ui.batches[2].first + i].glyph, 1);
}

// The canvases are built in the reverse of the expected order. World canvases share a depth-tested
// pass, farthest first: z 6 is about 18.4 deep and z -2 about 12.7. The scale of 0.01 turns a 100
// x 50 panel into 1 x 0.5 units.
TEST_F(UiGatherTest, WorldCanvasesComeFirstInTheCamerasViewWithDepth) {
    BuildCamera();
    Build(CanvasOf("HUD", json::array({Panel("P", ImageOf({0.9f, 0, 0, 1}))})));
    Build(CanvasOf("Near", json::array({Panel("P", ImageOf({0.2f, 0, 0, 1}))}),
                   {{"renderMode", "WorldSpace"}},
                   {{"transform", {{"position", {0, 0, -2}}, {"scale", 0.01}}}}));
    Build(CanvasOf("Far", json::array({Panel("P", ImageOf({0.1f, 0, 0, 1}))}), {{"renderMode", "WorldSpace"}},
                   {{"transform", {{"position", {0, 0, 6}}, {"scale", 0.01}}}}));
    UiDrawList ui = Gather();
    ASSERT_EQ(ui.passes.size(), 2u);
    EXPECT_TRUE(ui.passes[0].depthTest);
    EXPECT_FALSE(ui.passes[1].depthTest);
    std::vector<std::pair<int, float>> drawn;
    // Goes through the batches and not straight through the vertices, because only a batch knows
    // its pass.
    for (const auto& b : ui.batches)
        for (uint32_t i = b.first; i < b.first + b.count; i += 6)
            drawn.emplace_back(b.pass, ui.vertices[i].color.r);
    EXPECT_EQ(drawn, (std::vector<std::pair<int, float>>{{0, 0.1f}, {0, 0.2f}, {1, 0.9f}}));

    // Without a camera only the overlay is drawn.
    ui = Gather(false);
    ASSERT_EQ(ui.passes.size(), 1u);
    // Six vertices are the single overlay panel; both world canvases are left out.
    EXPECT_EQ(ui.vertices.size(), 6u);
}

// The leaving canvas holds an opaque image that would otherwise give six vertices. The staying
// canvas is live, so its two images must drop out by themselves, one for a fill of 0 and one for
// an alpha of 0.
TEST_F(UiGatherTest, LeavingCanvasesAndEmptyFillsDrawNothing) {
    engine::GameObject* leaving =
        Build(CanvasOf("Leaving", json::array({Panel("P", ImageOf({1, 1, 1, 1}))})));
    json empty = {{"type", "Image"}, {"imageType", "Filled"}, {"fillAmount", 0}};
    json clear = ImageOf({1, 1, 1, 0});
    Build(CanvasOf("Stays", json::array({Panel("Empty", empty), Panel("Clear", clear)})));
    engine::Destroy(leaving);
    EXPECT_TRUE(Gather(false).vertices.empty());
}

} // namespace
