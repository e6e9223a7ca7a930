/*
 * Rich text is split into runs of one size each, first through the free function SplitRichText and
 * then through a Text component loaded from JSON. The base size passed in, or the component's
 * fontSize, applies wherever no size tag is open. An Image's fill settings are loaded and checked
 * the same way.
 */
#include "platform/ui/Graphic.h"

#include <ostream>

#include "tests/platform/ui/UiTestSupport.h"

namespace engine {
// GoogleTest finds this by argument-dependent lookup, so it has to be in TextRun's own namespace.
// It makes failed comparisons show text and size.
void PrintTo(const TextRun& r, std::ostream* os) {
    *os << "{\"" << r.text << "\", " << r.size << "}";
}
} // namespace engine

namespace {

using engine::SplitRichText;
using engine::TextRun;
using Runs = std::vector<TextRun>;

TEST(TextTest, RichTextSplitsIntoSizedRuns) {
    struct Case {
        const char* text;
        Runs runs;
    };
    // Tags nest like a stack. In the fourth row the base is 14, the first tag sets 20, "50%" takes
    // half of that for 10, and each closing tag returns to the size before it. Empty text gives no
    // runs, and neighbours of equal size merge into one. Tags that are unmatched, unknown or
    // without a positive number stay in the text as written.
    const Case cases[] = {
        {"plain", {{"plain", 14}}},
        {"", {}},
        {"<size=0.5>Forest</size>\nLevel 3 / 8", {{"Forest", 0.5f}, {"\nLevel 3 / 8", 14}}},
        {"a<size=20>b<size=50%>c</size>d</size>e", {{"a", 14}, {"b", 20}, {"c", 10}, {"d", 20}, {"e", 14}}},
        {"<size=30>open to the end", {{"open to the end", 30}}},
        {"stray</size> close", {{"stray</size> close", 14}}},
        {"<size=big>x</size>", {{"<size=big>x</size>", 14}}},
        {"<size=>x", {{"<size=>x", 14}}},
        {"<size=-3>x", {{"<size=-3>x", 14}}},
        {"<size=14>same</size> size", {{"same size", 14}}},
        {"<b>kept</b>", {{"<b>kept</b>", 14}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitRichText(c.text, 14), c.runs) << c.text;
}

TEST(TextTest, ChineseTextPassesThroughWhole) {
    // Multi-byte characters must come through uncut, and the newline after the tag starts the next
    // run.
    EXPECT_EQ(SplitRichText("<size=0.2>矿石</size>\n+100%", 1), (Runs{{"矿石", 0.2f}, {"\n+100%", 1}}));
}

// Components need the engine and a scene, which the plain splitting tests above do without.
class TextComponentTest : public uitest::UiTest {};

TEST_F(TextComponentTest, TextKeepsItsTagsAsWritten) {
    engine::GameObject* g =
        Build({{"name", "Label"},
               {"components", uitest::json::array({{{"type", "RectTransform"}},
                                                   {{"type", "Text"},
                                                    {"text", "<size=0.5>Forest</size>\nLevel 1 / 8"},
                                                    {"fontSize", 1.0},
                                                    {"alignment", "MiddleCenter"},
                                                    {"color", "#FF8000"}}})}});
    auto* t = g->GetComponent<engine::Text>();
    EXPECT_EQ(t->text, "<size=0.5>Forest</size>\nLevel 1 / 8");
    EXPECT_EQ(t->alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(t->Runs(), (Runs{{"Forest", 0.5f}, {"\nLevel 1 / 8", 1}}));
    // Runs is asked again with no frame in between, so it must follow the field at once. With rich
    // text off, the whole string is one run at the font size.
    t->richText = false;
    EXPECT_EQ(t->Runs(), (Runs{{"<size=0.5>Forest</size>\nLevel 1 / 8", 1}}));
}

TEST_F(TextComponentTest, ImageLoadsItsFillSettings) {
    engine::GameObject* g = Build({{"name", "Ring"},
                                   {"components", uitest::json::array({{{"type", "RectTransform"}},
                                                                       {{"type", "Image"},
                                                                        {"imageType", "Filled"},
                                                                        {"fillMethod", "Horizontal"},
                                                                        {"fillAmount", 1.5},
                                                                        {"raycastTarget", false}}})}});
    auto* img = g->GetComponent<engine::Image>();
    EXPECT_EQ(img->type, engine::ImageType::Filled);
    EXPECT_EQ(img->fillMethod, engine::FillMethod::Horizontal);
    // The loaded amount of 1.5 is limited to a full 1.
    EXPECT_FLOAT_EQ(img->EffectiveFill(), 1.0f);
    EXPECT_FALSE(img->IsRaycastTarget());
}

} // namespace
