#include "ItemsTestSupport.h"

#include "gameplay/game/GMgr.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/items/ResourcePickup.h"
#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"

#include <algorithm>

namespace itemstest {
namespace {

using Orvane::ResourceMgr;
using Orvane::ResourcePickup;

class ResourcePickupTest : public ItemsTest {
protected:
    // The totals singleton is read after the hud fixture is loaded, and the zone and backpack come
    // from the pickup fixture. A failed ASSERT here keeps the test body from running, so the tests
    // use the pointers without checking them again.
    void SetUp() override {
        ItemsTest::SetUp();
        MakePool();
        // A game manager that does not run its level flow.
        game_ = GameObject::Create("GMgr")->AddComponent<Orvane::GMgr>();
        game_->SetEnabled(false);
        // Set by hand, because the disabled component does not run the flow that would start the
        // game.
        game_->GameRunning = true;
        LoadFixture("hud");
        totals_ = ResourceMgr::Instance().Get();
        GameObject* world = LoadFixture("pickup");
        zone_ = Find<ResourcePickup>(world, "Player");
        backpack_ = Find<PickableStack>(world, "Player/Backpack");
        ASSERT_NE(zone_, nullptr);
        ASSERT_NE(backpack_, nullptr);
        // Kept on the backpack, so that the test can see what was collected.
        zone_->despawn = false;
    }
    // Items lying in reach of the zone, placed at once (collectable 0.2 s later).
    std::vector<Pickable*> Lay(std::initializer_list<PickableType> kinds) {
        std::vector<Pickable*> items;
        float x = -1;
        for (PickableType k : kinds) {
            items.push_back(Spawn(k, Vector3(x, 0, 0.5f)));
            // Items stand a quarter unit apart, so three kinds land at x = -1, -0.75 and -0.5.
            x += 0.25f;
        }
        return items;
    }
    // Looks at the direct parent only, so it turns true as soon as the item is handed to the
    // backpack, even while it is still flying to its slot.
    bool Collected(const Pickable* p) const { return p->transform()->parent() == backpack_->transform(); }

    Orvane::GMgr* game_ = nullptr;
    ResourceMgr* totals_ = nullptr;
    ResourcePickup* zone_ = nullptr;
    PickableStack* backpack_ = nullptr;
};

TEST_F(ResourcePickupTest, NewItemsWaitAFifthOfASecondEvenForAZoneThatChecksEveryFrame) {
    auto items = Lay({PickableType::WOOD});
    // Eleven frames fall just short of the 0.2 s wait and thirteen lie just past it, so the two
    // checks bracket the moment of collection.
    Frames(11);
    EXPECT_FALSE(Collected(items[0]));
    Frames(2);
    EXPECT_TRUE(Collected(items[0]));
    EXPECT_FALSE(items[0]->pickupTrigger->enabled());
    EXPECT_EQ(backpack_->PickableCount(), 1);
}

TEST_F(ResourcePickupTest, PlayerZoneCountsWeightsIntoTheTotalsAtOnce) {
    auto items = Lay({PickableType::WOOD, PickableType::WOOD, PickableType::STONE});
    // The weight is changed before the 0.2 s wait is over, so the zone counts the new value: 1 + 4
    // = 5 wood from two items.
    items[1]->SetWeight(4);
    Seconds(0.25);
    EXPECT_EQ(totals_->GetResourceCount(PickableType::WOOD), 5);
    EXPECT_EQ(totals_->GetResourceCount(PickableType::STONE), 1);
}

TEST_F(ResourcePickupTest, OtherZonesCollectWithoutTouchingTheTotals) {
    // The items must still be collected; only the counting into the totals depends on this flag.
    zone_->IsPlayer = false;
    auto items = Lay({PickableType::WOOD, PickableType::CORN});
    Seconds(0.25);
    EXPECT_TRUE(Collected(items[0]));
    EXPECT_TRUE(Collected(items[1]));
    EXPECT_EQ(totals_->GetResourceCount(PickableType::WOOD), 0);
    EXPECT_EQ(totals_->GetResourceCount(PickableType::CORN), 0);
}

TEST_F(ResourcePickupTest, FilterLeavesOtherKindsLying) {
    zone_->pickableFilter = PickableType::CORN;
    auto items = Lay({PickableType::WOOD, PickableType::CORN, PickableType::WOOD});
    Seconds(0.5);
    EXPECT_FALSE(Collected(items[0]));
    EXPECT_TRUE(Collected(items[1]));
    EXPECT_FALSE(Collected(items[2]));
    EXPECT_EQ(totals_->GetResourceCount(PickableType::WOOD), 0);
}

TEST_F(ResourcePickupTest, ItemsOutOfReachOrOnOtherLayersStay) {
    Pickable* far = Spawn(PickableType::WOOD, Vector3(5, 0, 0));
    Pickable* near = Spawn(PickableType::WOOD, Vector3(1, 0, 0));
    // Each item fails one condition only: the far one has the right layer but lies 5 units away,
    // the near one is in reach but its trigger sits on layer 0.
    near->pickupTrigger->gameObject()->layer = 0;
    Seconds(0.5);
    EXPECT_FALSE(Collected(far));
    EXPECT_FALSE(Collected(near));
}

TEST_F(ResourcePickupTest, ChecksOnlyOncePerInterval) {
    zone_->pickupCheckInterval = 0.5f;
    // This frame uses up the first check, so the next is due about 0.5 s later. The item is
    // collectable after 0.2 s, is still lying at 0.4 s, and is taken by 0.55 s.
    Frames(1); // the first check: nothing in reach
    auto items = Lay({PickableType::WOOD});
    Seconds(0.4); // collectable, but the next check is not due yet
    EXPECT_FALSE(Collected(items[0]));
    Seconds(0.15);
    EXPECT_TRUE(Collected(items[0]));
}

TEST_F(ResourcePickupTest, NothingIsCollectedWithoutALiveGameManager) {
    // Half a second is well past the 0.2 s wait, so the missing manager is what keeps the item on
    // the ground.
    Engine::Destroy(game_->gameObject());
    auto items = Lay({PickableType::WOOD});
    Seconds(0.5);
    EXPECT_FALSE(Collected(items[0]));
}

// The post has a parent that is no item and the loose trigger has no parent at all. The zone has
// to pass over both and still collect the real item, which is why the count ends at 1.
TEST_F(ResourcePickupTest, TriggersThatAreNoItemsPickupTriggerAreSkipped) {
    // One trigger under a plain parent, one at the root, both on the items' layer.
    Build({{"name", "Fence"},
           {"children",
            json::array(
                {{{"name", "Post"},
                  {"layer", kPickupLayer},
                  {"components", json::array({{{"type", "SphereCollider"}, {"isTrigger", true}}})}}})}});
    Build({{"name", "Loose"},
           {"layer", kPickupLayer},
           {"components", json::array({{{"type", "SphereCollider"}, {"isTrigger", true}}})}});
    auto items = Lay({PickableType::WOOD});
    Seconds(0.25);
    EXPECT_TRUE(Collected(items[0]));
    EXPECT_EQ(backpack_->PickableCount(), 1);
}

TEST_F(ResourcePickupTest, OneCheckTakesAtMostThirtyItems) {
    // A long interval keeps the two checks apart. The 35 items span x = 0 to 0.68, all in reach;
    // the check at about 1 s takes 30 and the one at about 2 s takes the other 5.
    zone_->pickupCheckInterval = 1.0f;
    Frames(1);
    std::vector<Pickable*> items;
    for (int i = 0; i < 35; ++i)
        items.push_back(Spawn(PickableType::WOOD, Vector3(0.02f * static_cast<float>(i), 0, 0)));
    Seconds(1.1);
    EXPECT_EQ(backpack_->PickableCount(), 30);
    Seconds(1.0);
    EXPECT_EQ(backpack_->PickableCount(), 35);
    EXPECT_EQ(totals_->GetResourceCount(PickableType::WOOD), 35);
}

TEST_F(ResourcePickupTest, CollectedItemsFlyEachIntoItsOwnSlot) {
    auto items = Lay({PickableType::WOOD, PickableType::BRICK, PickableType::CORN});
    Seconds(1.0);
    ASSERT_EQ(backpack_->PickableCount(), 3);
    for (int i = 0; i < 3; ++i) {
        Pickable* p = backpack_->stack[static_cast<size_t>(i)].Get();
        // Which item gets which slot is left open; the slot only has to hold one of the laid
        // items, resting exactly at the position computed for its index.
        EXPECT_NE(std::find(items.begin(), items.end(), p), items.end());
        EXPECT_EQ(p->transform()->localPosition(), backpack_->CalculatePosition(i));
    }
}

TEST_F(ResourcePickupTest, ThePlayersBackpackLetsItemsGoBackToThePool) {
    // Undoes the fixture's setting. The items count into the totals but do not stay on the stack,
    // and by 0.9 s they are back in the pool.
    zone_->despawn = true;
    auto items = Lay({PickableType::WOOD, PickableType::WOOD});
    Seconds(0.25);
    EXPECT_EQ(backpack_->PickableCount(), 0);
    EXPECT_EQ(totals_->GetResourceCount(PickableType::WOOD), 2);
    Seconds(0.65);
    EXPECT_TRUE(InPool(items[0]));
    EXPECT_TRUE(InPool(items[1]));
}

} // namespace
} // namespace itemstest
