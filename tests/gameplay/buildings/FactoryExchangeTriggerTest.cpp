// The factory pads: the chunk tables, the player's and the carriers' sides with their arming and
// throttles, payments that leave the totals in the same write as they reach the factory, and a
// pad without a factory failing its load.
#include "BuildingsTestSupport.h"

#include <fstream>

#include "gameplay/buildings/Factory.h"
#include "gameplay/buildings/FactoryExchangeTrigger.h"
#include "gameplay/buildings/ResourceMover.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "platform/engine/Engine.h"

namespace buildingstest {
namespace {

using Orvane::Factory;
using Orvane::FactoryExchangeTrigger;
using Orvane::PickableStack;
using Orvane::ResourceMover;
using Chunk = FactoryExchangeTrigger::Chunk;

// Checks how many units or items a factory pad moves at a time, first as plain functions of
// holding and room, then in a running world. There the avatar or a carrier is placed on a pad,
// time is stepped, and the factory's amounts, the player's totals, the carrier's stack and the
// saved records are compared. The world cases share one factory, already past its start-up wait,
// whose own production is off, so the exact counts depend only on the pads and on what each case
// sets up.
TEST(FactoryChunkTableTest, ThePlayerDeliversByTheFirstRowWhoseHoldingAndRoomBothHold) {
    struct Case {
        int have, room;
        Chunk expected;
    };
    // The holding alone picks the row, and a room too small for that row's chunk drops straight to
    // one unit, not to the next smaller row: 300 held with room 35 gives 1, although 100 to 249
    // held would move 20 into the same room.
    const Case cases[] = {
        {300, 35, {1, 1}}, {300, 40, {40, 4}}, {250, 40, {40, 4}}, {249, 40, {20, 4}}, {100, 20, {20, 4}},
        {100, 19, {1, 1}}, {99, 8, {8, 2}},    {60, 100, {8, 2}},  {59, 4, {4, 2}},    {30, 3, {1, 1}},
        {29, 2, {2, 2}},   {15, 2, {2, 2}},    {15, 1, {1, 1}},    {14, 100, {1, 1}},  {1, 1, {1, 1}},
    };
    for (const Case& c : cases) {
        const Chunk got = FactoryExchangeTrigger::PlayerDeliverChunk(c.have, c.room);
        EXPECT_EQ(got, c.expected) << "have " << c.have << " room " << c.room;
        // The smallest room in the table is 1, so the one-unit fallback meets this bound too; a
        // room of 0 is not asked here.
        EXPECT_LE(got.taken, c.room) << "never more than the room";
    }
}

TEST(FactoryChunkTableTest, CarriersDeliverAndPickupPadsGiveByTheStackSizes) {
    struct DeliverCase {
        int count, room, moved;
    };
    // Carriers follow the same pattern with their own sizes: 2 from 15 items, 3 from 30, 7 from 60
    // and 20 from 100, or a single item when the room is smaller than that. So 59 items with room
    // 2 move 1, not 2.
    for (const DeliverCase& c : {DeliverCase{20, 1, 1}, DeliverCase{20, 2, 2}, DeliverCase{14, 50, 1},
                                 DeliverCase{30, 3, 3}, DeliverCase{59, 2, 1}, DeliverCase{60, 7, 7},
                                 DeliverCase{99, 6, 1}, DeliverCase{100, 20, 20}, DeliverCase{500, 19, 1}})
        EXPECT_EQ(FactoryExchangeTrigger::CarrierDeliverCount(c.count, c.room), c.moved)
            << "count " << c.count << " room " << c.room;
    struct PickupCase {
        int held, player, carrier;
    };
    // The steps lie at 5 and 25 items held; each is tested on both sides.
    for (const PickupCase& c : {PickupCase{0, 1, 1}, PickupCase{4, 1, 1}, PickupCase{5, 5, 2},
                                PickupCase{24, 5, 2}, PickupCase{25, 10, 3}, PickupCase{300, 10, 3}}) {
        EXPECT_EQ(FactoryExchangeTrigger::PlayerPickupCount(c.held), c.player) << c.held;
        EXPECT_EQ(FactoryExchangeTrigger::CarrierPickupCount(c.held), c.carrier) << c.held;
    }
}

class FactoryPadTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        MakeGameManager(/*running=*/true);
        MakePool();
        totals = MakeTotals();
        player = MakePlayer();
        works = Build(json::parse(std::ifstream(SourceDir() / "tests/gameplay/buildings/data/factory.json")),
                      "factory.json");
        factory = FindComponent<Factory>(works, "Brickworks");
        // With production on, the factory could change the delivery and stack counts between two
        // checks; bricks come from explicit Produce calls instead.
        factory->ProductionEnabled = false;
        deliverPad = FindComponent<FactoryExchangeTrigger>(works, "Brickworks/DeliverPad");
        pickupPad = FindComponent<FactoryExchangeTrigger>(works, "Brickworks/PickupPad");
        Seconds(0.6); // past the factory's own 0.5 s
    }
    void StandAt(const FactoryExchangeTrigger* pad) {
        const Vector3 p = pad->transform()->position();
        AvatarTransform()->SetPosition(Vector3(p.x, 0, p.z));
    }
    void StepOff() { AvatarTransform()->SetPosition(Vector3(0, 0, -20)); }
    // A carrier standing at `at` with `items` of the kind on its stack; its loop is a single
    // point, so it stays there. The test names its pads.
    ResourceMover* MakeCarrier(Vector3 at, int items = 0, PickableType kind = PickableType::WOOD,
                               int weight = 1) {
        // The stack reference names the child object Load built below, so the two names must stay
        // the same.
        json mover = {{"type", "ResourceMover"},
                      {"stack", "@Load:PickableStack"},
                      {"waypoints", json::array({{{"targetPos", {at.x, 0, at.z}}}})}};
        GameObject* g = Build(
            {{"name", "Carrier"},
             {"transform", {{"position", {at.x, 0, at.z}}}},
             {"components",
              json::array({mover,
                           {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                           {{"type", "CapsuleCollider"},
                            {"radius", 0.4},
                            {"height", 1.8},
                            {"center", {0, 0.9, 0}}}})},
             {"children", json::array({{{"name", "Load"},
                                        {"components", json::array({{{"type", "PickableStack"}}})}}})}});
        auto* carrier = g->GetComponent<ResourceMover>();
        for (int i = 0; i < items; ++i) {
            Orvane::Pickable* p = Orvane::Items::SpawnPickable(kind, at, false);
            // An item's weight is the number of units it is worth on delivery, so one item of
            // weight 4 adds 4 to the factory.
            p->SetWeight(weight);
            carrier->stack->AddPickable(p, false, false, false, false, 0, 1);
        }
        return carrier;
    }
    ResourceMgr* totals = nullptr;
    PlayerController* player = nullptr;
    GameObject* works = nullptr;
    Factory* factory = nullptr;
    FactoryExchangeTrigger* deliverPad = nullptr;
    FactoryExchangeTrigger* pickupPad = nullptr;
};

TEST_F(FactoryPadTest, FindsItsFactoryAbove) {
    EXPECT_EQ(deliverPad->factory.Get(), factory);
    EXPECT_EQ(pickupPad->factory.Get(), factory);
}

TEST_F(FactoryPadTest, TheDeliverPadArmsAfterFiveHundredthsAndTakesTheChunkFromTheTotals) {
    totals->SetResource(PickableType::WOOD, 30); // 30-59 held, room 40: 4 units in 2 flights
    StandAt(deliverPad);
    Frames(2);
    EXPECT_FALSE(deliverPad->playerExchangeEnabled) << "disarmed on entry";
    // Stops at the first payment. Running on would let the next one in, and with 26 wood left that
    // would be a chunk of 2, which would spoil the exact amounts below.
    while (factory->CurrentDeliveryAmount == 0)
        Frames();
    EXPECT_GE(Time::time(), deliverPad->playerExchangeStartTime);
    EXPECT_EQ(factory->CurrentDeliveryAmount, 4);
    EXPECT_EQ(totals->GetResourceCount(PickableType::WOOD), 26);
    EXPECT_EQ(CountRequests("deliver sound"), 1u);
    int flying = 0;
    for (GameObject* g : Engine::LiveObjects())
        if (auto* p = g->GetComponent<Orvane::Pickable>();
            p && g->activeSelf() && p->Type == PickableType::WOOD)
            ++flying;
    EXPECT_EQ(flying, 2) << "two flights";
    // What left the totals reached the factory in the same write.
    EXPECT_EQ(json::parse(SavedRecord(factory->SaveKey()))["deliveryAmount"], 4);
    // 26 left and 4 delivered make the 30 held at the start, so a game restored from these two
    // records neither loses nor doubles wood.
    EXPECT_EQ(json::parse(SavedRecord("player_data"))["resourceWood"], 26);
}

TEST_F(FactoryPadTest, AFullInputTakesNothingAndOneUnitOfRoomTakesOneUnit) {
    totals->SetResource(PickableType::WOOD, 300);
    // The input holds 40, so the room is 1. A holding of 300 asks for 40 units but falls back to
    // one; after that the room is 0, and the rest of the half second must take nothing.
    factory->CurrentDeliveryAmount = 39;
    StandAt(deliverPad);
    Seconds(0.5);
    EXPECT_EQ(factory->CurrentDeliveryAmount, 40);
    EXPECT_EQ(totals->GetResourceCount(PickableType::WOOD), 299);
}

TEST_F(FactoryPadTest, ThePickupPadGivesTenItemsATickFromABigStackAndCreditsTheirWeight) {
    for (int i = 0; i < 30; ++i)
        factory->Produce();
    StandAt(pickupPad);
    while (factory->productionStack->PickableCount() == 30)
        Frames();
    EXPECT_EQ(factory->productionStack->PickableCount(), 20);
    EXPECT_EQ(totals->GetResourceCount(PickableType::BRICK), 10);
    EXPECT_EQ(json::parse(SavedRecord(factory->SaveKey()))["productionAmount"], 20);
    EXPECT_EQ(json::parse(SavedRecord("player_data"))["resourceBrick"], 10);
    // The remaining 20 bricks are in the 5 to 24 step, so they go five at a time: 15, 10, 5, 0.
    // Four more ticks have to fit into this half second.
    Seconds(0.5);
    EXPECT_EQ(factory->productionStack->PickableCount(), 0);
    EXPECT_EQ(totals->GetResourceCount(PickableType::BRICK), 30);
}

TEST_F(FactoryPadTest, PadsWaitForTheFactoryToBeReady) {
    // The shared factory has already finished its 0.5 s wait, so a new one is built. The checks at
    // 0.4 s and 0.6 s lie on either side of that moment.
    GameObject* fresh =
        Build(json::parse(std::ifstream(SourceDir() / "tests/gameplay/buildings/data/factory.json")),
              "factory.json");
    fresh->transform()->SetPosition(Vector3(0, 0, 30));
    auto* f = FindComponent<Factory>(fresh, "Brickworks");
    totals->SetResource(PickableType::WOOD, 10);
    AvatarTransform()->SetPosition(Vector3(-4, 0, 30));
    Seconds(0.4);
    EXPECT_EQ(f->CurrentDeliveryAmount, 0);
    Seconds(0.2);
    EXPECT_GT(f->CurrentDeliveryAmount, 0);
}

TEST_F(FactoryPadTest, LeavingAPadSavesTheFactoryAndAsksForTheRating) {
    totals->SetResource(PickableType::WOOD, 3);
    StandAt(deliverPad);
    Seconds(0.3);
    // Payments save the factory as well, so the record is deleted after them; finding it again
    // shows that leaving the pad writes it.
    storage::SaveFile::Instance().DeleteKey(factory->SaveKey());
    LogCapture log;
    StepOff();
    Frames(2);
    EXPECT_TRUE(storage::SaveFile::Instance().KeyExists(factory->SaveKey()));
    EXPECT_TRUE(log.Contains("Checking rateus from trigger"));
}

TEST_F(FactoryPadTest, ACarrierUnloadsItsWholeItemsAndHeavyOnesMayPassTheCap) {
    factory->CurrentDeliveryAmount = 39; // room 1
    // The pad counts whole items, not units. With 20 items and room 1 it takes one item, whose
    // weight of 4 brings the input from 39 to 43, past the cap of 40. No room is left after that,
    // so 19 items stay on the stack.
    ResourceMover* carrier = MakeCarrier(Vector3(-4, 0, 0), 20, PickableType::WOOD, 4);
    carrier->deliveryTargetTrigger = deliverPad;
    Seconds(1.4);
    EXPECT_EQ(factory->CurrentDeliveryAmount, 39) << "no exchange before the carrier's loop is built";
    Seconds(0.3);
    ASSERT_TRUE(carrier->ExchangeEnabled());
    Seconds(0.5);
    EXPECT_EQ(factory->CurrentDeliveryAmount, 43) << "one item of weight 4 into a room of 1";
    EXPECT_EQ(carrier->stack->PickableCount(), 19);
    EXPECT_EQ(CountRequests("deliver sound"), 0u);
}

TEST_F(FactoryPadTest, ACarrierIsLoadedOnlyAtItsOwnPickupPadAndOnlyUpToItsCap) {
    for (int i = 0; i < 30; ++i)
        factory->Produce();
    ResourceMover* stranger = MakeCarrier(Vector3(4, 0, 0));
    stranger->deliveryTargetTrigger = deliverPad;
    // A large cap rules out a full stack as the reason why nothing is loaded; only the wrong
    // target pad remains.
    stranger->Cap = 100;
    Seconds(2.5);
    EXPECT_EQ(stranger->stack->PickableCount(), 0) << "not its pad";
    Engine::Destroy(stranger->gameObject());
    // From a stack of 30 a carrier would get 3 items a tick, but 18 carried under a cap of 20
    // leave two places, so the production stack ends at 28.
    ResourceMover* carrier = MakeCarrier(Vector3(4, 0, 0), 18);
    carrier->pickupTargetTrigger2 = pickupPad;
    Seconds(2.5);
    EXPECT_EQ(carrier->stack->PickableCount(), 20) << "two places left";
    EXPECT_EQ(carrier->CapLeft(), 0);
    EXPECT_EQ(factory->productionStack->PickableCount(), 28);
    EXPECT_EQ(totals->GetResourceCount(PickableType::BRICK), 0) << "a carrier's load is not the player's";
}

TEST_F(FactoryPadTest, APadWithNoFactoryAboveFailsItsLoad) {
    try {
        Build({{"name", "Stray"},
               {"components", json::array({{{"type", "BoxCollider"}, {"isTrigger", true}},
                                           {{"type", "FactoryExchangeTrigger"}}})}});
        // FAIL records the failure and returns from the test, so the handler below sees only the
        // load's own error, which must name the field.
        FAIL() << "the load should fail";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("field \"FactoryExchangeTrigger.factory\""), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace buildingstest
