#include "ItemsTestSupport.h"

#include "framework/constants/Const.h"
#include "gameplay/items/PickupAnimation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Types.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace itemstest {
namespace {

using Orvane::PickupAnimation;

class PickupAnimationTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        MakePool();
    }
    PickupAnimation* Label(Vector3 position) {
        GameObject* g = GamePool::Instance()->Spawn("PickupAnimation");
        EXPECT_NE(g, nullptr);
        g->transform()->SetPosition(position);
        return g->GetComponent<PickupAnimation>();
    }
};

TEST_F(PickupAnimationTest, ShowsPlusTheAmountWithTheKindsIcon) {
    PickupAnimation* label = Label(Vector3(0, 3, 0));
    label->Initialize(PickableType::WOOD, 3);
    EXPECT_EQ(label->text->text, "+3");
    EXPECT_EQ(label->icon->sprite.Get(),
              Orvane::Constants::Const::Sprites()->GetPickableSprite(PickableType::WOOD).Get());
    EXPECT_NE(label->icon->sprite.Get(), nullptr);
    // No frame has run yet: the label starts at scale zero and fully opaque, and the pop makes it
    // visible.
    ExpectVec(label->transform()->localScale(), Vector3(0));
    EXPECT_FLOAT_EQ(label->cg->alpha, 1.0f);
}

TEST_F(PickupAnimationTest, FacesTheWayTheMainCameraLooks) {
    GameObject* cam = Build({{"name", "Main Camera"},
                             {"tag", "MainCamera"},
                             {"transform", {{"position", {0, 10, -8}}, {"rotation", {50, 20, 0}}}},
                             {"components", json::array({{{"type", "Camera"}}})}});
    PickupAnimation* label = Label(Vector3(2, 3, 0));
    label->Initialize(PickableType::STONE, 1);
    // The label takes the camera's own rotation. It stands to one side, so turning it toward the
    // camera's position would give another angle.
    const Quaternion expected = cam->transform()->rotation();
    EXPECT_LT(Quat::Angle(label->transform()->rotation(), expected), 0.01f);
}

TEST_F(PickupAnimationTest, RisesPopsFadesAndGoesBackToThePoolWithinItsTime) {
    // The start delay is random: several labels cover its range.
    std::vector<PickupAnimation*> labels;
    for (int i = 0; i < 6; ++i) {
        labels.push_back(Label(Vector3(static_cast<float>(i), 3, 0)));
        labels.back()->Initialize(PickableType::CORN, i + 1);
    }
    // By 0.75 s each label has full size and has risen by 4, from y = 3 to 7, even with the
    // longest delay.
    Seconds(0.75);
    for (PickupAnimation* l : labels) {
        ExpectVec(l->transform()->localScale(), Vector3(1));
        EXPECT_NEAR(l->transform()->localPosition().y, 7.0f, 1e-3f);
    }
    Seconds(0.7); // 1.45 s: every fade is over, no label has gone yet
    for (PickupAnimation* l : labels) {
        EXPECT_NEAR(l->cg->alpha, 0.0f, 1e-4f);
        EXPECT_TRUE(l->gameObject()->activeSelf());
    }
    // 1.72 s in all, when the last label must be back in the pool.
    Seconds(0.27);
    for (PickupAnimation* l : labels)
        EXPECT_FALSE(l->gameObject()->activeSelf());
}

TEST_F(PickupAnimationTest, ANewStartDropsTheRunningLabelSequence) {
    PickupAnimation* label = Label(Vector3(0, 3, 0));
    label->Initialize(PickableType::WOOD, 1);
    Seconds(1.0);
    // The first rise has already lifted the label, so it is put back for the second start.
    label->transform()->SetLocalPosition(Vector3(0, 3, 0));
    label->Initialize(PickableType::WOOD, 2);
    Seconds(0.7); // past the first sequence's return time
    EXPECT_TRUE(label->gameObject()->activeSelf());
    EXPECT_EQ(label->text->text, "+2");
    // 1.8 s after the second start, so its own sequence has returned the label.
    Seconds(1.1);
    EXPECT_FALSE(label->gameObject()->activeSelf());
}

} // namespace
} // namespace itemstest
