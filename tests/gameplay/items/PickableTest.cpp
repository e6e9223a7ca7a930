#include "ItemsTestSupport.h"

#include "gameplay/items/ResourceMgr.h"
#include "gameplay/items/ResourcePanelEntry.h"
#include "platform/engine/Types.h"

namespace itemstest {
namespace {

class PickableTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        MakePool();
    }
};

TEST_F(PickableTest, PlacedItemHoldsStillAndBecomesCollectableAfterAFifthOfASecond) {
    Pickable* p = Spawn(PickableType::WOOD, Vector3(1, 2, 3));
    ExpectVec(p->transform()->position(), Vector3(1, 2, 3));
    EXPECT_TRUE(p->rb->isKinematic());
    EXPECT_TRUE(p->collisionCollider->enabled());
    EXPECT_TRUE(p->pickupTrigger->enabled());
    EXPECT_FALSE(p->CanBePickedUp());
    Frames(11); // 0.183 s
    EXPECT_FALSE(p->CanBePickedUp());
    // 13 frames in all, 0.217 s, which is past the 0.2 s wait.
    Frames(2);
    EXPECT_TRUE(p->CanBePickedUp());
    ExpectVec(p->transform()->position(), Vector3(1, 2, 3));
}

TEST_F(PickableTest, ThrownItemIsDynamicAndPushedAndSpun) {
    Pickable* p = Spawn(PickableType::STONE, Vector3(0, 5, 0), true);
    EXPECT_FALSE(p->rb->isKinematic());
    // This test runs no frames before the throw, so the gravity gained over fixedTime can be taken
    // off the velocity as a whole.
    Frames(2);
    // 100 N over a 0.02 s step gives a 1 kg item 2 m/s in a random direction, plus gravity.
    Vector3 push = p->rb->velocity() - Physics::gravity * Time::fixedTime();
    EXPECT_GT(glm::length(push), 1.0f);
    EXPECT_GT(glm::length(p->rb->angularVelocity()), 0.0f);
}

TEST_F(PickableTest, LendingAgainRestoresTheScaleAndThePickupTrigger) {
    Pickable* p = Spawn(PickableType::WOOD, Vector3(0));
    const Vector3 scale = p->defaultScale;
    // A fifth of the scale is what the stack's shrink leaves behind, and PickUp leaves the trigger
    // off.
    p->transform()->SetLocalScale(scale * 0.2f);
    p->PickUp(false);
    p->DespawnImmediately();
    ASSERT_TRUE(InPool(p));
    Pickable* again = Spawn(PickableType::WOOD, Vector3(0));
    // Another copy would have its scale and trigger untouched, so the checks below need this very
    // object.
    ASSERT_EQ(again, p);
    ExpectVec(p->transform()->localScale(), scale);
    EXPECT_TRUE(p->pickupTrigger->enabled());
}

TEST_F(PickableTest, CollectingSwitchesCollidersOffAndCountsOnlyForThePlayer) {
    GameObject* hud = LoadFixture("hud");
    auto* totals = Find<Orvane::ResourceMgr>(hud, "");
    ASSERT_NE(totals, nullptr);
    Pickable* p = Spawn(PickableType::WOOD, Vector3(0), true);
    p->SetWeight(3);
    Frames(13);
    ASSERT_TRUE(p->CanBePickedUp());

    p->PickUp(false);
    EXPECT_EQ(totals->GetResourceCount(PickableType::WOOD), 0);
    EXPECT_FALSE(p->collisionCollider->enabled());
    EXPECT_FALSE(p->pickupTrigger->enabled());
    EXPECT_TRUE(p->rb->isKinematic());
    // PickUp leaves this state as it was, so it does not tell whether an item has already been
    // taken.
    EXPECT_TRUE(p->CanBePickedUp());

    Pickable* q = Spawn(PickableType::WOOD, Vector3(0));
    q->SetWeight(3);
    // Called with no wait after the spawn: PickUp does not check CanBePickedUp itself. The weight
    // of 3 is what reaches the total.
    q->PickUp(true);
    EXPECT_EQ(totals->GetResourceCount(PickableType::WOOD), 3);
}

TEST_F(PickableTest, DeliveryFlightVanishesJustBeforeItArrives) {
    Pickable* p = Spawn(PickableType::BRICK, Vector3(0, 1, 0));
    p->MoveToAndDespawn(Vector3(10, 1, 0));
    Seconds(0.43);
    EXPECT_FALSE(InPool(p));
    // The return falls between 0.43 and 0.48 s, while x is still short of 10.
    Seconds(0.05);
    EXPECT_TRUE(InPool(p));
    EXPECT_LT(p->transform()->position().x, 10.0f);
}

TEST_F(PickableTest, DeliveryFlightHoldsWhileGameTimeStands) {
    Pickable* p = Spawn(PickableType::BRICK, Vector3(0, 1, 0));
    p->MoveToAndDespawn(Vector3(10, 1, 0));
    Time::SetTimeScale(0);
    // Far longer than the flight needs. Its return waits for game time, unlike the stack's despawn
    // after adding.
    Seconds(2.0);
    EXPECT_FALSE(InPool(p));
    ExpectVec(p->transform()->position(), Vector3(0, 1, 0));
    Time::SetTimeScale(1);
    Seconds(0.5);
    EXPECT_TRUE(InPool(p));
}

TEST_F(PickableTest, ItemThatFallsOffTheLevelGoesBackToThePool) {
    Pickable* p = Spawn(PickableType::CORN, Vector3(0, -29, 0));
    Frames(1);
    EXPECT_FALSE(InPool(p));
    // The item was placed, not thrown, so it is kinematic and does not fall by itself. The limit
    // lies between -29 and -30.5.
    p->transform()->SetPosition(Vector3(0, -30.5f, 0));
    Frames(1);
    EXPECT_TRUE(InPool(p));
}

TEST_F(PickableTest, DespawningDetachesKeepingTheWorldPlace) {
    GameObject* holder = Build({{"name", "Holder"}, {"transform", {{"position", {5, 0, 0}}}}});
    Pickable* p = Spawn(PickableType::OIL, Vector3(6, 1, 0));
    // Under the holder its local place is (1, 1, 0), where it would end up if detaching kept local
    // coordinates.
    p->transform()->SetParent(holder->transform(), true);
    p->DespawnImmediately();
    EXPECT_TRUE(InPool(p));
    EXPECT_EQ(p->transform()->parent(), nullptr);
    ExpectVec(p->transform()->position(), Vector3(6, 1, 0));
}

TEST_F(PickableTest, EveryKindHasATemplateOfItsKind) {
    // Starts at WOOD because the entry before it in TemplateName's table repeats the wood
    // template.
    for (int k = static_cast<int>(PickableType::WOOD); k <= static_cast<int>(PickableType::IRIDIUM); ++k) {
        const auto type = static_cast<PickableType>(k);
        Pickable* p = Spawn(type, Vector3(0));
        EXPECT_EQ(p->Type, type) << TemplateName(type);
        EXPECT_EQ(p->pickupTrigger->gameObject()->layer, kPickupLayer);
        // A layer belongs to a whole object, so the trigger sits on a child and leaves the item's
        // own layer alone.
        EXPECT_EQ(p->pickupTrigger->transform()->parent(), p->transform());
        EXPECT_TRUE(p->pickupTrigger->isTrigger());
        EXPECT_FALSE(p->collisionCollider->isTrigger());
    }
}

} // namespace
} // namespace itemstest
