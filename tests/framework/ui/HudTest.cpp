// The HUD feedback: the toast, the level cover's fades and the HUD's keyboard shortcuts.
#include <string>
#include <vector>

#include "framework/base/Logs.h"
#include "framework/ui/ScreenTextAnimation.h"
#include "framework/ui/UIMgr.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"
#include "platform/input/Input.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Ui.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace {

using namespace frameworktest;
using Orvane::ScreenTextAnimation;
using Orvane::UIMgr;
using Orvane::WhiteLoadingBackground;

// Checks the on-screen feedback against frame counts: the toast, the level cover, the keyboard
// shortcuts, the decorative loops and the single floating text. Each test builds the objects it
// needs from JSON, makes a call or pushes a key, then runs 1/60 s frames and reads scale,
// position, alpha or text at known times. SetUp registers the UI and tween types before anything
// is built, because the JSON names components by type, and fixes the screen at 800 x 600 so that
// positions come out in whole pixels.
class HudTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        engine::RegisterUiTypes();
        engine::RegisterTweenSystem();
        InputSource::Reset();
        Screen::SetSize(800, 600);
    }
    void TearDown() override {
        // The callbacks are static and outlive a test, while the lambdas put in them capture the
        // test's local variables by reference. Left in place, a key press in a later test would
        // reach variables that no longer exist.
        UIMgr::onTreasureChestKey = nullptr;
        UIMgr::onRateUsKey = nullptr;
        FrameworkTest::TearDown();
    }
    // "Other" comes after "Message", so the toast starts at sibling index 0 and has to move to be
    // drawn above it.
    GameObject* Toast() {
        GameObject* canvas = Build(
            {{"name", "Toasts"},
             {"components", json::array({{{"type", "Canvas"}}})},
             {"children", json::array({{{"name", "Message"},
                                        {"components", json::array({{{"type", "RectTransform"}},
                                                                    {{"type", "Text"}},
                                                                    {{"type", "ScreenTextAnimation"},
                                                                     {"messageText", "@Message:Text"}}})}},
                                       {{"name", "Other"}}})}});
        return canvas->transform()->Find("Message")->gameObject();
    }
    // The JSON does not name a canvas group for the cover; the component takes the one on its own
    // object.
    WhiteLoadingBackground* Cover() {
        GameObject* g = Build(
            {{"name", "Cover"},
             {"components", json::array({{{"type", "CanvasGroup"}}, {{"type", "WhiteLoadingBackground"}}})}});
        return g->GetComponent<WhiteLoadingBackground>();
    }
};

TEST_F(HudTest, AToastPopsUpAtItsPointRisesAHundredPixelsAndHides) {
    GameObject* toast = Toast();
    EXPECT_FALSE(toast->activeSelf()); // hidden until asked
    Text* text = toast->GetComponent<Text>();
    ScreenTextAnimation::Animate("There is no internet connection!", Vector2(0.5f, 0.5f));
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(text->text, "There is no internet connection!");
    // The point is given as a fraction of the screen: 0.5 * 800 = 400 and 0.5 * 600 = 300.
    EXPECT_EQ(toast->transform()->position(), Vector3(400, 300, 0));
    EXPECT_EQ(toast->transform()->localScale(), Vector3(0));
    EXPECT_EQ(toast->transform()->GetSiblingIndex(), 1); // above its siblings
    Frames(12);                                          // 0.2 s
    EXPECT_NEAR(toast->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(toast->transform()->position().y, 300.0f, 1e-3f);
    Frames(90); // 1.7 s
    // 102 frames in all: the toast has risen from 300 to 400 and is still fully opaque.
    EXPECT_NEAR(toast->transform()->position().y, 400.0f, 1e-3f);
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    Frames(42); // 2.4 s: the fade starts
    // 159 frames, or 2.65 s, is halfway between the fade's start at 2.4 s and its end at 2.9 s, so
    // the alpha must lie strictly between its limits.
    Frames(15);
    EXPECT_LT(text->color.a, 1.0f);
    EXPECT_GT(text->color.a, 0.0f);
    EXPECT_TRUE(toast->activeSelf());
    Frames(16); // past 2.9 s
    EXPECT_FALSE(toast->activeSelf());
}

TEST_F(HudTest, ASecondToastReplacesTheFirstAndTheFirstsEndNeverHidesIt) {
    GameObject* toast = Toast();
    ScreenTextAnimation::Animate("Ad is loading. Please try again", Vector2(0.5f, 0.5f));
    Frames(120); // 2 s
    // The second call comes while the first toast is still up, so position, scale and alpha must
    // all go back to their start values: 0.25 * 800 = 200 and 0.75 * 600 = 450.
    ScreenTextAnimation::Animate("There is no internet connection!", Vector2(0.25f, 0.75f));
    EXPECT_EQ(toast->GetComponent<Text>()->text, "There is no internet connection!");
    EXPECT_EQ(toast->transform()->position(), Vector3(200, 450, 0));
    EXPECT_EQ(toast->transform()->localScale(), Vector3(0));
    EXPECT_FLOAT_EQ(toast->GetComponent<Text>()->color.a, 1.0f);
    Frames(60); // 3 s after the first: its end would have hidden the toast
    EXPECT_TRUE(toast->activeSelf());
    // 180 frames after the second call, past its own 2.9 s, so now it is the second toast that
    // hides the object.
    Frames(120);
    EXPECT_FALSE(toast->activeSelf());
}

TEST_F(HudTest, WithoutAToastObjectAToastDoesNothing) {
    // No toast has existed yet in this test; the call further down covers one that existed and was
    // destroyed. There is nothing to compare, so the test passes if both calls return normally.
    ScreenTextAnimation::Animate("There is no internet connection!", Vector2(0.5f, 0.5f));
    GameObject* toast = Toast();
    Destroy(toast);
    Frames(1);
    ScreenTextAnimation::Animate("There is no internet connection!", Vector2(0.5f, 0.5f));
    Frames(1);
}

TEST_F(HudTest, TheTimeSwitchGoesToFiveFromOneAndToOneFromAnythingElse) {
    Build({{"name", "UIMgr"}, {"components", json::array({{{"type", "UIMgr"}}})}});
    // The row with 1.005 shows that the comparison with 1 has a tolerance, and the row with 0 that
    // the key works while game time stands still.
    struct Case {
        float before, after;
    } cases[] = {{1, 5}, {5, 1}, {0, 1}, {1.005f, 5}, {2, 1}};
    for (const Case& c : cases) {
        Time::SetTimeScale(c.before);
        InputSource::PushKey(KeyCode::T, true);
        Frames(1);
        InputSource::PushKey(KeyCode::T, false);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.after) << c.before;
        // A further frame without a new press must leave the scale alone; a switch on every frame
        // would turn 5 back into 1.
        Frames(1);
        EXPECT_FLOAT_EQ(Time::timeScale(), c.after) << "held, not pressed again";
    }
}

TEST_F(HudTest, RBUAndTInOneFrameAllActInThatOrder) {
    GameObject* toast = Toast();
    Build({{"name", "UIMgr"}, {"components", json::array({{{"type", "UIMgr"}}})}});
    std::vector<std::string> order;
    UIMgr::onTreasureChestKey = [&] { order.push_back("R"); };
    UIMgr::onRateUsKey = [&] {
        order.push_back("B");
        EXPECT_FALSE(toast->activeSelf()); // U comes after B
    };
    // The keys are pushed in the reverse of the expected order, so the result can only come from
    // the order in which UIMgr looks at them.
    for (KeyCode k : {KeyCode::T, KeyCode::U, KeyCode::B, KeyCode::R})
        InputSource::PushKey(k, true);
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"R", "B"}));
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(toast->GetComponent<Text>()->text, "There is no internet connection!");
    EXPECT_FLOAT_EQ(Time::timeScale(), 5.0f);
}

TEST_F(HudTest, HidingRightAfterShowingFadesOutAndAShowMeanwhileFadesBackIn) {
    WhiteLoadingBackground* cover = Cover();
    CanvasGroup* group = cover->canvasGroup.Get();
    cover->ShowImmediately();
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_TRUE(group->interactable);
    cover->Hide();
    EXPECT_FALSE(group->interactable);
    // 6 of the 9 frames of the fade, so the alpha is caught between its ends.
    Frames(6); // 0.1 s of the 0.15 s fade
    const float mid = group->alpha;
    EXPECT_LT(mid, 1.0f);
    EXPECT_GT(mid, 0.0f);
    cover->Show(); // from where the fade-out stands
    Frames(1);
    EXPECT_GT(group->alpha, mid);
    // 13 frames since Show, enough for a full fade of 0.15 s from any starting alpha.
    Frames(12);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(cover->gameObject()->activeSelf()); // the killed fade-out never deactivated it
    cover->Hide();
    // One frame more than the 9 of the fade; only at its end is the object deactivated.
    Frames(10);
    EXPECT_FALSE(cover->gameObject()->activeSelf());
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
}

TEST_F(HudTest, ACoverWithoutACanvasGroupFailsItsLoadNamingTheField) {
    try {
        Build({{"name", "Cover"}, {"components", json::array({{{"type", "WhiteLoadingBackground"}}})}});
        // Reached only if the load did not throw, which would otherwise let the test pass without
        // checking anything.
        ADD_FAILURE() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("field \"canvasGroup\""), std::string::npos) << e.what();
    }
}

TEST_F(HudTest, TheDecorativeLoopsRunFromTheirStartWithoutEnd) {
    GameObject* parent = Build({{"name", "Button"}});
    GameObject* glow = Build({{"name", "Glow"},
                              {"transform", {{"position", {-2, 0, 0}}}},
                              {"components", json::array({{{"type", "MaskButtonGlow"}}})}});
    // With false the local position is kept, so the glow still starts at x = -2 under its new
    // parent.
    glow->transform()->SetParent(parent->transform(), false);
    GameObject* arrow = Build({{"name", "Arrow"},
                               {"transform", {{"position", {0, 1, 0}}}},
                               {"components", json::array({{{"type", "TutorialTextArrow"}}})}});
    GameObject* warp = Build(
        {{"name", "Warp"},
         {"components", json::array({{{"type", "FloatingWarpAnimation"}, {"timeX", 1.0}, {"timeY", 2.0}}})}});
    Frames(1); // the start hooks
    auto* g = glow->GetComponent<Orvane::MaskButtonGlow>();
    // The left end is the start position and the right end its mirror image: -2 gives 2.
    EXPECT_FLOAT_EQ(g->leftX, -2.0f);
    EXPECT_FLOAT_EQ(g->rightX, 2.0f);
    Frames(45); // 0.75 s: the arrow three quarters up, linear
    // The arrow rises 0.5 in one second from y = 1, so after 0.75 s it stands at 1 + 0.75 * 0.5 =
    // 1.375.
    EXPECT_NEAR(arrow->transform()->localPosition().y, 1.375f, 0.02f);
    Frames(44); // just before 1.5 s: the glint near its mirror point
    EXPECT_GT(glow->transform()->localPosition().x, 1.9f);
    // 91 frames, or about 1.52 s: the glint has jumped back to -2 at 1.5 s. A loop that ran back
    // and forth would still be near 2.
    Frames(2); // it starts again from its start
    EXPECT_LT(glow->transform()->localPosition().x, -1.8f);
    // 119 frames, or 1.98 s: the arrow has gone up for one second and almost all the way down in
    // the next, about 0.008 above its start.
    Frames(28); // 2.0 s: the arrow back at its start, going up again
    EXPECT_NEAR(arrow->transform()->localPosition().y, 1.0f, 0.02f);
    // The warp's scale follows the curves around its start scale: back to the start + 1 at the
    // end of each loop, and other than 1 between.
    const float x = warp->transform()->localScale().x;
    EXPECT_GT(x, 1.0f);
    // Ten more seconds of loops: a scale that added up from one loop to the next would leave the
    // range below.
    Frames(600);
    EXPECT_GT(warp->transform()->localScale().x, 1.0f);
    EXPECT_LT(warp->transform()->localScale().x, 2.5f);
}

TEST_F(HudTest, ASecondFloatingTextRemovesItselfAndSaysSoInDebug) {
    Orvane::Logs::DEBUG = true;
    LogCapture log;
    json text = {
        {"name", "Floating"},
        {"components",
         json::array({{{"type", "Text"}}, {{"type", "FloatingTextAnimation"}, {"messageText", "@:Text"}}})}};
    // Index 1 is the FloatingTextAnimation entry, so both objects are built without an authored
    // messageText.
    text["components"][1].erase("messageText");
    GameObject* first = Build(text);
    // The second object is destroyed during the next frame, so it is held by a Ref, which then
    // reads as null, and not by a bare pointer.
    Ref<GameObject> second(Build(text));
    Frames(1);
    EXPECT_EQ(log.Count("Instance of this class already exists! CRITICAL"), 1u);
    EXPECT_EQ(second.Get(), nullptr);
    // The first object keeps the shared Instance; the second neither takes it over nor clears it
    // on its way out.
    EXPECT_EQ(Orvane::FloatingTextAnimation::Instance.Get(),
              first->GetComponent<Orvane::FloatingTextAnimation>());
    EXPECT_FALSE(first->activeSelf());
}

} // namespace
