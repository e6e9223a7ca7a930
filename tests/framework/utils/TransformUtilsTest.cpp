/*
 * Checks the conversions between percents of the view and world positions or sizes, and the
 * operations that apply them to transforms, sprites and rects. World conversions read the static
 * view values in ScreenUtils, which the fixture sets to a view 5 wide and 10 high and clears
 * again. Rects are measured against the current Screen size instead. The two fake types offer the
 * members the sprite and rect operations use, and the last test covers how ScreenUtils fills its
 * static values.
 */
#include "framework/utils/TransformUtils.h"

#include "platform/engine/Types.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace frameworktest {
namespace {

using Orvane::ScreenUtils;
using Orvane::TransformUtils;

// A sprite renderer as the sprite operations read it.
class FakeSpriteRenderer : public Behaviour {
public:
    struct Bounds {
        Vector3 size{0};
    };
    Vector2 spriteSize{1, 1}; // the sprite's own size, local units
    // The size in the world: the sprite's own size times the scale, with the parents' scales
    // included. spriteBounds leaves the scale out.
    Bounds bounds() const {
        Vector3 s = transform()->lossyScale();
        return {Vector3(spriteSize.x * s.x, spriteSize.y * s.y, 0)};
    }
    Bounds spriteBounds() const { return {Vector3(spriteSize, 0)}; }
};

// A rect transform as the UI operations read and write it.
struct FakeRect {
    Vector2 sizeDelta{100, 100};
    // Counts the setter calls, so a test can tell that sizes are changed through SetSizeDelta and
    // how often.
    int writes = 0;
    void SetSizeDelta(Vector2 v) {
        sizeDelta = v;
        ++writes;
    }
};

class TransformUtilsTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        RegisterType<FakeSpriteRenderer, Behaviour>("FakeSpriteRenderer");
        // W = 5, H = 10.
        ScreenUtils::orthographicSize = 5;
        // The orthographic size is half the view's height, so H = 2 * 5 = 10 and W = 10 * 0.5 = 5.
        // The expected numbers in this suite rest on these two values.
        ScreenUtils::aspect = 0.5f;
    }
    // These are statics shared by all tests in the program. The camera reference is dropped too,
    // since one test here makes ScreenUtils cache a camera.
    void TearDown() override {
        ScreenUtils::orthographicSize = 0;
        ScreenUtils::aspect = 0;
        ScreenUtils::MainCamera = nullptr;
        Screen::SetSize(1280, 720);
        FrameworkTest::TearDown();
    }
};

TEST_F(TransformUtilsTest, PercentsOfTheViewMapOntoTheWorldAroundTheOrigin) {
    EXPECT_FLOAT_EQ(TransformUtils::ScreenWidth(), 5);
    EXPECT_FLOAT_EQ(TransformUtils::ScreenHeight(), 10);
    // A position is (percent / 100 - 0.5) times the view's size, so 0 is the left or bottom edge
    // and 50 the origin. There is no clamp: 150 gives (1.5 - 0.5) * 5 = 5, outside the view.
    EXPECT_FLOAT_EQ(TransformUtils::PercentToX(0), -2.5f);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToX(50), 0);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToX(100), 2.5f);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToX(150), 5);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToY(-50), -10);
    EXPECT_EQ(TransformUtils::PercentToXY(100, 0), Vector2(2.5f, -5));
    EXPECT_FLOAT_EQ(TransformUtils::XToPercent(-2.5f), 0);
    EXPECT_FLOAT_EQ(TransformUtils::YToPercent(5), 100);
    // Sizes have no half-view offset, unlike positions: a width of 1 is 1 / 5 of the view, or 20
    // %.
    EXPECT_FLOAT_EQ(TransformUtils::WidthToPercent(1), 20);
    EXPECT_FLOAT_EQ(TransformUtils::HeightToPercent(2.5f), 25);
    EXPECT_EQ(TransformUtils::PercentToScale(20, 50), Vector2(1, 5));
    EXPECT_FLOAT_EQ(TransformUtils::PercentToScaleX(40), 2);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToScaleY(10), 1);
}

TEST_F(TransformUtilsTest, PercentAndWorldConversionsAreInverses) {
    // The values reach beyond 0 and 100 on purpose: a clamp in either direction would break the
    // round trip.
    for (float p : {-50.0f, 0.0f, 12.5f, 50.0f, 99.0f, 150.0f}) {
        EXPECT_NEAR(TransformUtils::XToPercent(TransformUtils::PercentToX(p)), p, 1e-4f);
        EXPECT_NEAR(TransformUtils::YToPercent(TransformUtils::PercentToY(p)), p, 1e-4f);
    }
    for (float x : {-7.0f, -2.5f, 0.0f, 1.25f, 4.0f}) {
        EXPECT_NEAR(TransformUtils::PercentToX(TransformUtils::XToPercent(x)), x, 1e-5f);
        EXPECT_NEAR(TransformUtils::PercentToY(TransformUtils::YToPercent(x)), x, 1e-5f);
    }
}

TEST_F(TransformUtilsTest, SourceSizeOverloadsIgnoreTheCache) {
    // The second argument takes the place of the view's size: 0 is the middle of any width, and
    // 960 / 1920 + 0.5 is 100 %. With the cached height of 10, the second call would give 9650.
    EXPECT_FLOAT_EQ(TransformUtils::XToPercent(0, 1080), 50);
    EXPECT_FLOAT_EQ(TransformUtils::YToPercent(960, 1920), 100);
}

TEST_F(TransformUtilsTest, ComponentOperationsReadAndMoveTheWorldPosition) {
    // Placed far outside the view, so a getter that used the object's own position would give a
    // different number.
    GameObject* far = GameObject::Create("Far");
    far->transform()->SetPosition({100, -40, 3});
    // The component is not consulted.
    EXPECT_FLOAT_EQ(TransformUtils::GetPercentX(*far->transform(), 100), TransformUtils::PercentToX(100));
    EXPECT_FLOAT_EQ(TransformUtils::GetPercentY(*far->transform(), 0), TransformUtils::PercentToY(0));
    EXPECT_EQ(TransformUtils::GetPercentXY(*far->transform(), 0, 100), TransformUtils::PercentToXY(0, 100));

    GameObject* g = GameObject::Create("Mover");
    g->transform()->SetPosition({3, 4, 7});
    // Only the named axis changes; the other one and z keep their values, here 3 and 7.
    TransformUtils::SetPercentY(*g->transform(), 0);
    EXPECT_EQ(g->transform()->position(), Vector3(3, -5, 7));
    TransformUtils::SetPercentX(*g->transform(), 100);
    EXPECT_EQ(g->transform()->position(), Vector3(2.5f, -5, 7));
    TransformUtils::SetPercentXY(*g->transform(), 50, 50);
    EXPECT_EQ(g->transform()->position(), Vector3(0, 0, 7));

    // Under a moved parent the world position is what counts.
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({1, 1, 0});
    // With true the object keeps its world position, so its local position becomes (-1, -1, 7).
    g->transform()->SetParent(parent->transform(), true);
    // The left edge is x = -2.5 in the world, which is -3.5 locally under a parent at x = 1.
    // Writing the percent as a local position would miss the edge by 1.
    TransformUtils::SetPercentX(*g->transform(), 0);
    EXPECT_FLOAT_EQ(g->transform()->position().x, -2.5f);
    EXPECT_FLOAT_EQ(TransformUtils::XInPercent(*g->transform()), 0);
    EXPECT_FLOAT_EQ(TransformUtils::YInPercent(*g->transform()), 50);
}

TEST_F(TransformUtilsTest, SpriteSizesAreLocalScalesAndPercentsUseTheSpritesOwnSize) {
    GameObject* g = GameObject::Create("Sprite");
    auto* sprite = g->AddComponent<FakeSpriteRenderer>();
    sprite->spriteSize = {2, 4};
    g->transform()->SetLocalScale({1, 1, 7});

    TransformUtils::SetPercentWidth(*sprite, 40); // 40 % of W = 2 units = a 2-unit sprite at scale 1
    EXPECT_FLOAT_EQ(g->transform()->localScale().x, 1);
    TransformUtils::SetPercentHeight(*sprite, 20); // 20 % of H = 2 units of a 4-unit sprite
    EXPECT_EQ(g->transform()->localScale(), Vector3(1, 0.5f, 7));
    // 80 % of W is 4 units, or scale 2 for a sprite 2 wide; 40 % of H is 4 units, or scale 1 for
    // one 4 high. The z scale of 7 must survive each of these calls.
    TransformUtils::SetPercentSize(*sprite, 80, 40);
    EXPECT_EQ(g->transform()->localScale(), Vector3(2, 1, 7));
    EXPECT_EQ(TransformUtils::GetPercentSize(*sprite, 80, 40), Vector2(2, 1));
    EXPECT_FLOAT_EQ(TransformUtils::WidthInPercent(*sprite), 80);  // 4 world units of 5
    EXPECT_FLOAT_EQ(TransformUtils::HeightInPercent(*sprite), 40); // 4 of 10

    // Without Percent in the name the value is the local scale itself: after this call the 2-unit
    // sprite is 6 units wide, and GetWidth still returns 3.
    TransformUtils::SetWidth(*sprite, 3);
    TransformUtils::SetHeight(*sprite, 6);
    EXPECT_FLOAT_EQ(TransformUtils::GetWidth(*sprite), 3);
    EXPECT_FLOAT_EQ(TransformUtils::GetHeight(*sprite), 6);
    TransformUtils::SetSize(*sprite, 0.5f, 0.25f);
    EXPECT_EQ(g->transform()->localScale(), Vector3(0.5f, 0.25f, 7));
}

TEST_F(TransformUtilsTest, RectSizesFollowTheDisplayOfTheMomentOfTheCall) {
    FakeRect rect;
    Screen::SetSize(1080, 1920);
    // Rect sizes are in screen units: 50 % of 1080 is 540 and 10 % of 1920 is 192. The cached 5 x
    // 10 view plays no part.
    EXPECT_EQ(TransformUtils::GetPercentSize(rect, 50, 10), Vector2(540, 192));
    EXPECT_FLOAT_EQ(TransformUtils::GetPercentWidth(rect, 100), 1080);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToHeight(rect, 25), 480);
    // Nothing is rebuilt after this change, so the next results show that the size is read at each
    // call.
    Screen::SetSize(720, 1280);
    EXPECT_FLOAT_EQ(TransformUtils::PercentToWidth(rect, 50), 360);
    EXPECT_FLOAT_EQ(TransformUtils::GetPercentHeight(rect, 50), 640);

    TransformUtils::SetPercentSize(rect, 50, 50);
    EXPECT_EQ(rect.sizeDelta, Vector2(360, 640));
    // Setting one side keeps the other: 10 % of 720 is 72, and the height stays 640.
    TransformUtils::SetPercentWidth(rect, 10);
    EXPECT_EQ(rect.sizeDelta, Vector2(72, 640));
    TransformUtils::SetPercentHeight(rect, 10);
    EXPECT_EQ(rect.sizeDelta, Vector2(72, 128));
    TransformUtils::SetWidth(rect, 5);
    TransformUtils::SetHeight(rect, 6);
    EXPECT_EQ(rect.sizeDelta, Vector2(5, 6));
    TransformUtils::SetSize(rect, 7, 8);
    EXPECT_EQ(rect.sizeDelta, Vector2(7, 8));
    // Six setters ran, so setting both sides at once is a single write and the getters above wrote
    // nothing.
    EXPECT_EQ(rect.writes, 6); // every change goes through the rect's own setter
}

TEST_F(TransformUtilsTest, ContainsComponentComparesTheObjectsNotTheComponents) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto* aSprite = a->AddComponent<FakeSpriteRenderer>();
    std::vector<Component*> list{b->transform(), aSprite};
    // The transform itself is not in the list, but the sprite in it sits on the same object, and
    // that is enough for a match.
    EXPECT_TRUE(TransformUtils::ContainsComponent<Component>(list, a->transform()));
    EXPECT_FALSE(TransformUtils::ContainsComponent<Component>({b->transform()}, a->transform()));
    EXPECT_FALSE(TransformUtils::ContainsComponent<Component>({}, a->transform()));
}

TEST_F(TransformUtilsTest, ScreenUtilsCachesTheMainCameraWhenItWakes) {
    // 540 / 1080 is an aspect of 0.5, which with an orthographic size of 5 gives the same 5 x 10
    // view as the fixture. The expected values can therefore be compared with those of the
    // TransformUtils tests.
    Screen::SetSize(540, 1080);
    GameObject* cam =
        Build({{"name", "Main Camera"},
               {"tag", "MainCamera"},
               {"components", {{{"type", "Camera"}, {"orthographic", true}, {"orthographicSize", 5}}}}});
    GameObject* g = Build({{"name", "ScreenUtils"}, {"components", {{{"type", "ScreenUtils"}}}}});
    auto* utils = g->GetComponent<ScreenUtils>();
    EXPECT_EQ(ScreenUtils::MainCamera.Get(), cam->GetComponent<Camera>());
    EXPECT_FLOAT_EQ(ScreenUtils::orthographicSize, 5);
    EXPECT_FLOAT_EQ(ScreenUtils::aspect, 0.5f);
    EXPECT_FLOAT_EQ(ScreenUtils::ScreenWidth(), 5);
    EXPECT_FLOAT_EQ(ScreenUtils::ScreenHeight(), 10);
    // The instance methods work on the same static values, so they agree with TransformUtils for
    // the same percents.
    EXPECT_FLOAT_EQ(utils->PercentToX(150), 5);
    EXPECT_FLOAT_EQ(utils->PercentToY(-50), -10);
    EXPECT_EQ(utils->PercentToXY(0, 100), Vector2(-2.5f, 5));
    EXPECT_FLOAT_EQ(utils->WidthToPercent(2.5f), 50);
    EXPECT_FLOAT_EQ(utils->HeightToPercent(2.5f), 25);

    // Cached once: a change of the camera does not reach the cache until another one wakes.
    cam->GetComponent<Camera>()->orthographicSize = 8;
    EXPECT_FLOAT_EQ(ScreenUtils::orthographicSize, 5);
    // The cache is shared by all ScreenUtils objects, so the one that wakes last replaces the
    // values for the first one as well.
    Build({{"name", "ScreenUtils2"}, {"components", {{{"type", "ScreenUtils"}}}}});
    EXPECT_FLOAT_EQ(ScreenUtils::orthographicSize, 8);
}

} // namespace
} // namespace frameworktest
