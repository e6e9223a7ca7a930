// The free-slot draw that both segments use to stand, add and bring back nodes.
#include <set>

#include "HarvestTestSupport.h"

namespace harvesttest {
namespace {

class TreeWaypointTest : public HarvestTest {
protected:
    // n slots of their own; the first `freeCount` are free, the others occupied.
    std::vector<Ref<TreeWaypoint>> MakeSlots(int n, int freeCount) {
        std::vector<Ref<TreeWaypoint>> slots;
        for (int i = 0; i < n; ++i) {
            TreeWaypoint* s = MakeSlot(Vector3(static_cast<float>(i), 0, 0));
            s->SetIsOccupied(i >= freeCount);
            slots.emplace_back(s);
        }
        return slots;
    }
};

TEST_F(TreeWaypointTest, AllFreeSlotsAreAlwaysFoundAndEachSlotCanBeDrawn) {
    auto slots = MakeSlots(4, 4);
    std::set<TreeWaypoint*> seen;
    for (int i = 0; i < 200; ++i) {
        TreeWaypoint* s = TreeWaypoint::GetRandomFreeWaypoint(slots);
        ASSERT_NE(s, nullptr);
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(TreeWaypointTest, NoFreeSlotOrNoSlotAtAllDrawsNothing) {
    EXPECT_EQ(TreeWaypoint::GetRandomFreeWaypoint(MakeSlots(5, 0)), nullptr);
    EXPECT_EQ(TreeWaypoint::GetRandomFreeWaypoint({}), nullptr);
}

TEST_F(TreeWaypointTest, OneFreeSlotInTenIsMissedAboutAThirdOfTheTime) {
    // Ten picks with replacement all land on the nine occupied slots with chance 0.9^10 = 0.35:
    // the draw gives up although a slot is free, and calls disagree.
    auto slots = MakeSlots(10, 1);
    int misses = 0;
    for (int i = 0; i < 400; ++i) {
        TreeWaypoint* s = TreeWaypoint::GetRandomFreeWaypoint(slots);
        if (!s)
            ++misses;
        else
            EXPECT_EQ(s, slots[0].Get());
    }
    EXPECT_GT(misses, 400 * 0.25);
    EXPECT_LT(misses, 400 * 0.45);
}

TEST_F(TreeWaypointTest, SegmentsAnswerHasFreeSlotWithOneDraw) {
    GameObject* trees = MakeSegment("TreeSegment", 10);
    GameObject* stones = MakeSegment("StoneSegment", 10);
    // No frame runs, so the segments stand no trees: the slots stay as marked here.
    auto* ts = trees->GetComponent<TreeSegment>();
    auto* ss = stones->GetComponent<StoneSegment>();
    for (auto* seg : {&ts->waypoints, &ss->waypoints})
        for (size_t i = 1; i < seg->size(); ++i)
            (*seg)[i]->SetIsOccupied(true);
    int treeYes = 0, stoneYes = 0;
    for (int i = 0; i < 200; ++i) {
        treeYes += ts->HasFreeSlot() ? 1 : 0;
        stoneYes += ss->HasFreeSlot() ? 1 : 0;
    }
    for (int yes : {treeYes, stoneYes}) {
        EXPECT_GT(yes, 0);
        EXPECT_LT(yes, 200);
    }
    for (auto* seg : {&ts->waypoints, &ss->waypoints})
        (*seg)[0]->SetIsOccupied(true);
    EXPECT_FALSE(ts->HasFreeSlot());
    EXPECT_FALSE(ss->HasFreeSlot());
}

TEST_F(TreeWaypointTest, AGoneSlotCountsAsOccupied) {
    // Two picks over one live free slot and one gone: both land on the gone one a quarter of the
    // time, and the draw then gives up.
    auto slots = MakeSlots(2, 2);
    Destroy(slots[1]->gameObject());
    Frames(1);
    int misses = 0;
    for (int i = 0; i < 200; ++i) {
        TreeWaypoint* s = TreeWaypoint::GetRandomFreeWaypoint(slots);
        if (!s)
            ++misses;
        else
            EXPECT_EQ(s, slots[0].Get());
    }
    EXPECT_GT(misses, 200 * 0.15);
    EXPECT_LT(misses, 200 * 0.35);
}

} // namespace
} // namespace harvesttest
