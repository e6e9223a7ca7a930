// The carrier: the start delay, the endless loop with its legs, stops and offset, the animator
// bools, its capacity in items, and the pads it matches.
#include "BuildingsTestSupport.h"

#include <array>
#include <vector>

#include "gameplay/buildings/FactoryExchangeTrigger.h"
#include "gameplay/buildings/ResourceMover.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"

namespace buildingstest {
namespace {

using Orvane::ResourceMover;

// Builds a small carrier in code and follows its position along the x axis while the clock moves.
// MakeCarrier turns a list of points into waypoints and wires up a load stack and an animated
// figure. After a start delay the carrier is placed at the last point and exchanging is enabled,
// then it walks from point to point without end. The later tests leave the walk aside and ask the
// carrier directly about its capacity and its pads.
class ResourceMoverTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        // The pool is made here because the capacity test spawns items.
        MakePool();
    }
    // A carrier at the origin walking the given points (x, z, stopTime) with an offset.
    ResourceMover* MakeCarrier(const std::vector<std::array<float, 3>>& points, Vector3 offset = Vector3(0)) {
        // The middle number of a point is z, not y; the height is fixed at zero. The third is the
        // stop time.
        json waypoints = json::array();
        for (const auto& p : points)
            waypoints.push_back({{"targetPos", {p[0], 0, p[1]}}, {"stopTime", p[2]}});
        // The "@Load" and "@Figure" references name the two children below, so those names must
        // change together.
        GameObject* g = Build(
            {{"name", "Carrier"},
             {"components", json::array({{{"type", "ResourceMover"},
                                          {"stack", "@Load:PickableStack"},
                                          {"animator", "@Figure:Animator"},
                                          {"waypoints", waypoints},
                                          {"moveOffset", {offset.x, offset.y, offset.z}}}})},
             {"children",
              json::array({{{"name", "Load"}, {"components", json::array({{{"type", "PickableStack"}}})}},
                           {{"name", "Figure"},
                            {"components", json::array({{{"type", "Animator"},
                                                         {"controller", "animators/Character"}}})}}})}});
        return g->GetComponent<ResourceMover>();
    }
    // The points used in these tests differ in x alone, so one coordinate is enough to tell where
    // the carrier is.
    static float X(const ResourceMover* m) { return m->transform()->position().x; }
};

TEST_F(ResourceMoverTest, StandsAtTheLastPointAfterItsStartThenWalksTheLoopForEver) {
    // A at x = 0, B at x = 6: each leg takes 6 / 3 = 2 s.
    ResourceMover* m = MakeCarrier({{0, 0, 0}, {6, 0, 0}});
    // Far off the route, so that the jump to the last point after the delay cannot be missed.
    m->transform()->SetPosition(Vector3(-20, 0, 0));
    Seconds(1.4);
    EXPECT_FLOAT_EQ(X(m), -20.0f) << "nothing happens for 1.5 s";
    EXPECT_FALSE(m->ExchangeEnabled());
    Seconds(0.15);
    EXPECT_TRUE(m->ExchangeEnabled());
    // The wide tolerance allows for the first steps: at 3 units a second, 0.05 s already covers
    // 0.15.
    EXPECT_NEAR(X(m), 6.0f, 0.25f) << "placed at the last point (and a step on)";
    // The leg's time is worked out from its length and written into the waypoint.
    EXPECT_FLOAT_EQ(m->waypoints[0].moveTime, 2.0f);
    Seconds(1.0);
    EXPECT_NEAR(X(m), 3.0f, 0.15f) << "half way from B to A";
    Seconds(1.0);
    EXPECT_NEAR(X(m), 0.0f, 0.15f);
    Seconds(2.0);
    EXPECT_NEAR(X(m), 6.0f, 0.15f) << "back at B";
    // A full pass is two legs of 2 s, so after 4 s more the carrier is at B again.
    Seconds(4.0);
    EXPECT_NEAR(X(m), 6.0f, 0.15f) << "and again, one pass after another";
}

TEST_F(ResourceMoverTest, AStopTimeHoldsTheCarrierIdleBeforeItsLeg) {
    // The stop time stands on point A but is spent at B: it delays the leg that leads to its
    // point.
    ResourceMover* m = MakeCarrier({{0, 0, 2}, {6, 0, 0}});
    Seconds(1.55);
    ASSERT_TRUE(m->ExchangeEnabled());
    // Now at 3.05 s. The start delay of 1.5 s and the stop of 2 s end at 3.5 s, so the carrier
    // still stands.
    Seconds(1.5);
    EXPECT_NEAR(X(m), 6.0f, 0.05f) << "stands 2 s at B before the leg to A";
    EXPECT_TRUE(m->animator->GetBool("isIdle"));
    EXPECT_FALSE(m->animator->GetBool("isRunning"));
    // At 4.05 s the stop is over and the leg to A is under way, with both animator bools swapped.
    Seconds(1.0);
    EXPECT_LT(X(m), 6.0f);
    EXPECT_TRUE(m->animator->GetBool("isRunning"));
    EXPECT_FALSE(m->animator->GetBool("isIdle"));
}

TEST_F(ResourceMoverTest, TheOffsetShiftsTheWholeLoopIncludingItsStart) {
    ResourceMover* m = MakeCarrier({{0, 0, 0}, {6, 0, 0}}, Vector3(1, 0, 0));
    Seconds(1.55);
    // The last point, 6, moved by 1 is 7, so the offset is already applied when the carrier is
    // first placed.
    EXPECT_NEAR(X(m), 7.0f, 0.25f);
    // The offset is written into the stored points, so code that reads them must not add it a
    // second time.
    EXPECT_FLOAT_EQ(m->waypoints[0].targetPos.x, 1.0f) << "the records keep the shifted points";
    // Both points move alike, so the leg is still 6 long and takes 2 s.
    Seconds(2.0);
    EXPECT_NEAR(X(m), 1.0f, 0.15f);
}

TEST_F(ResourceMoverTest, WithoutPointsItStaysAndNeverExchanges) {
    ResourceMover* m = MakeCarrier({});
    m->transform()->SetPosition(Vector3(2, 0, 2));
    // Twice the start delay, so exchanging would be on by now if the carrier had a route.
    Seconds(3);
    EXPECT_FALSE(m->ExchangeEnabled());
    EXPECT_FLOAT_EQ(X(m), 2.0f);
}

TEST_F(ResourceMoverTest, CapacityCountsItemsWhateverTheyWeigh) {
    ResourceMover* m = MakeCarrier({{0, 0, 0}});
    struct Case {
        int items, capLeft;
        bool reached;
    };
    // Carried over from case to case, so the cases must be listed in rising order: 0, then 19
    // more, then one, then five.
    int held = 0;
    // Past the limit of 20 the room left stays at 0: 25 items do not give -5.
    for (const Case c : {Case{0, 20, false}, Case{19, 1, false}, Case{20, 0, true}, Case{25, 0, true}}) {
        while (held < c.items) {
            Orvane::Pickable* p = Orvane::Items::SpawnPickable(PickableType::BRICK, Vector3(0), false);
            // With a weight of 4 the two ways of counting differ clearly: 20 items would weigh 80,
            // and a limit on weight would be reached after five.
            p->SetWeight(4);
            m->stack->AddPickable(p, false, false, false, false, 0, 1);
            ++held;
        }
        EXPECT_EQ(m->CapLeft(), c.capLeft) << c.items;
        EXPECT_EQ(m->CapReached(), c.reached) << c.items;
    }
}

TEST_F(ResourceMoverTest, MatchesOnlyItsOwnPadsAndEmptyPadsMatchNothing) {
    ResourceMover* m = MakeCarrier({{0, 0, 0}});
    // The pads sit under a factory because a pad with none above it fails to load.
    GameObject* pads = Build(
        {{"name", "Pads"},
         {"components",
          json::array({{{"type", "UnlockableFactory"}, {"productionStack", "@Out:PickableStack"}}})},
         {"children",
          json::array(
              {{{"name", "Out"}, {"components", json::array({{{"type", "PickableStack"}}})}},
               {{"name", "A"}, {"components", json::array({{{"type", "FactoryExchangeTrigger"}}})}},
               {{"name", "B"}, {"components", json::array({{{"type", "FactoryExchangeTrigger"}}})}},
               {{"name", "C"}, {"components", json::array({{{"type", "FactoryExchangeTrigger"}}})}}})}});
    GameObject* a = Find(pads, "A");
    GameObject* b = Find(pads, "B");
    GameObject* c = Find(pads, "C");
    // With no targets assigned, a real pad must not match.
    EXPECT_FALSE(m->MatchesPickupTrigger(a));
    EXPECT_FALSE(m->MatchesDeliveryTrigger(a));
    // One of the pickup fields is enough for a match; the other pickup target stays empty.
    m->pickupTargetTrigger2 = b->GetComponent<Orvane::FactoryExchangeTrigger>();
    m->deliveryTargetTrigger = c->GetComponent<Orvane::FactoryExchangeTrigger>();
    EXPECT_FALSE(m->MatchesPickupTrigger(a));
    EXPECT_TRUE(m->MatchesPickupTrigger(b));
    // Pickup and delivery are kept apart: the delivery pad is refused for pickup, and the pickup
    // pad for delivery.
    EXPECT_FALSE(m->MatchesPickupTrigger(c));
    EXPECT_TRUE(m->MatchesDeliveryTrigger(c));
    EXPECT_FALSE(m->MatchesDeliveryTrigger(b));
    // A null pad must not count as equal to a pickup target that was left empty.
    EXPECT_FALSE(m->MatchesPickupTrigger(nullptr));
}

} // namespace
} // namespace buildingstest
