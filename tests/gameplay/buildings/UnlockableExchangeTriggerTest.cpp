// The build-site pad: the chunk tables, arming, paying from the player's totals with flying
// items, the shared on-pad flag, and the save when the player leaves.
#include "BuildingsTestSupport.h"

#include "gameplay/items/Pickable.h"

namespace buildingstest {
namespace {

using Chunk = UnlockableExchangeTrigger::Chunk;

// Both the units held and the units still owed decide the row, and the held amount falls in a band
// with an upper end. So 650 held with 40 owed does not drop down to the row for 20 owed; it falls
// through to single units.
TEST(ChunkTableTest, LargeAndSmallLinesTakeTheFirstRowWhoseHoldingAndRemainingBothHold) {
    struct Case {
        int have, rem, max;
        Chunk expected;
    };
    // The rows sit in pairs on either side of a limit: 500 and 499 held, 20 and 19 owed, 15 and 14
    // held. Moving a limit in the table by one breaks a row here. Each expected chunk reads as
    // units taken, flights, units per flight, so {50, 5, 10} is 50 units in 5 flights of 10.
    const Case cases[] = {
        // Large lines (110 units or more).
        {650, 500, 110, {50, 5, 10}},
        {650, 40, 500, {1, 1, 1}}, // 500 or more held, but under 50 remaining: no row fits
        {500, 50, 200, {50, 5, 10}},
        {499, 500, 200, {20, 4, 5}},
        {100, 20, 200, {20, 4, 5}},
        {100, 19, 200, {1, 1, 1}},
        {60, 8, 200, {8, 4, 2}},
        {99, 100, 200, {8, 4, 2}},
        {30, 4, 200, {4, 4, 1}},
        {59, 3, 200, {1, 1, 1}},
        {15, 2, 200, {2, 2, 1}},
        {29, 1, 200, {1, 1, 1}},
        {14, 500, 200, {1, 1, 1}},
        // Small lines (109 units or fewer).
        {50, 5, 109, {1, 1, 1}},
        {50, 6, 109, {6, 6, 1}},
        {1000, 100, 100, {6, 6, 1}},
        {49, 4, 60, {4, 4, 1}},
        {30, 3, 60, {1, 1, 1}},
        {15, 2, 20, {2, 2, 1}},
        {14, 20, 20, {1, 1, 1}},
        {1, 1, 1, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const Chunk got = UnlockableExchangeTrigger::ChooseChunk(c.have, c.rem, c.max);
        EXPECT_EQ(got, c.expected) << "have " << c.have << " rem " << c.rem << " max " << c.max;
        // The items in the air must add up to what leaves the totals, or the player would see a
        // different amount fly than was paid.
        EXPECT_EQ(got.taken, got.flights * got.unitsPerFlight);
        // Single units are the fallback for every line, so the bound never goes below 1.
        EXPECT_LE(got.taken, std::max(c.rem, 1)) << "a chunk never overpays";
    }
}

// A running game with a player, his totals, the item pool and the chain fixture, whose first site
// owns the pad under test. The pointers are found by path and borrowed from the loaded objects.
class PadTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        MakeGameManager(/*running=*/true);
        MakePool();
        totals = MakeTotals();
        player = MakePlayer();
        chain = LoadFixture("chain");
        site = FindComponent<Unlockable>(chain, "Site");
        pad = FindComponent<UnlockableExchangeTrigger>(chain, "Site/Pad");
        // With the site's own wait over, only the pad's 0.3 s delay is left for the tests to time.
        Seconds(0.6); // past the site's own 0.5 s
    }
    // Moving the avatar only places it; the pad notices on a later frame, so every test runs time
    // after a step.
    void StepOn() { AvatarTransform()->SetPosition(Vector3(0, 0, 0)); }
    void StepOff() { AvatarTransform()->SetPosition(Vector3(0, 0, -20)); }

    ResourceMgr* totals = nullptr;
    PlayerController* player = nullptr;
    GameObject* chain = nullptr;
    Unlockable* site = nullptr;
    UnlockableExchangeTrigger* pad = nullptr;
};

// The ready time is a moment on the game clock, not a countdown, so it is compared with the
// current time plus 0.5. The two waits, 0.45 s and then 0.1 s, fall on either side of it.
TEST_F(PadTest, FindsItsSiteAndTheSiteArmsHalfASecondAfterWaking) {
    EXPECT_EQ(pad->unlockable.Get(), site);
    GameObject* fresh = FromTemplate("templates/BuildSite");
    auto* other = fresh->GetComponent<Unlockable>();
    EXPECT_NEAR(other->ExchangeReadyIn, Time::time() + 0.5f, 1e-4f);
    Seconds(0.45);
    EXPECT_FALSE(other->ExchangeReady());
    Seconds(0.1);
    EXPECT_TRUE(other->ExchangeReady());
}

TEST_F(PadTest, ArmsThreeTenthsOfASecondAfterThePlayerStepsOn) {
    totals->SetResource(PickableType::WOOD, 5);
    StepOn();
    Frames(2);
    EXPECT_TRUE(UnlockableExchangeTrigger::IsPlayerOnTrigger());
    EXPECT_FALSE(pad->exchangeEnabled);
    Seconds(0.2);
    EXPECT_EQ(totals->GetResourceCount(PickableType::WOOD), 5) << "nothing moves before the pad arms";
    Seconds(0.2);
    EXPECT_TRUE(pad->exchangeEnabled);
    EXPECT_LT(totals->GetResourceCount(PickableType::WOOD), 5);
}

TEST_F(PadTest, PaysEachLineInItsOwnChunkWithOneDeliverSoundPerLineAndTick) {
    totals->SetResource(PickableType::WOOD, 16); // 15-29 held, 20 remaining: 2 in 2 flights
    totals->SetResource(PickableType::BRICK, 3); // under 15 held: 1 a tick
    StepOn();
    Seconds(0.3);
    // Run fixed steps until the first transfer, then look at that one tick.
    while (totals->GetResourceCount(PickableType::WOOD) == 16)
        Frames();
    // One tick serves both lines: wood goes from 16 to 14 and brick from 3 to 2. The site is
    // credited in the same tick that charges the totals.
    EXPECT_EQ(totals->GetResourceCount(PickableType::WOOD), 14);
    EXPECT_EQ(totals->GetResourceCount(PickableType::BRICK), 2);
    EXPECT_EQ(site->requiredResources[0].collectedAmount, 2);
    EXPECT_EQ(site->requiredResources[1].collectedAmount, 1);
    // Three items take off, two wood and one brick, yet there are two sounds: the count follows
    // the lines paid, not the flights.
    EXPECT_EQ(CountRequests("deliver sound"), 2u);
}

// Holding 14 keeps wood below the 15 needed for a bigger chunk, so units paid equal ticks run.
TEST_F(PadTest, TransfersAtMostOnceEveryFourHundredthsOfASecond) {
    totals->SetResource(PickableType::WOOD, 14); // one unit a tick
    StepOn();
    Seconds(0.3);
    while (totals->GetResourceCount(PickableType::WOOD) == 14)
        Frames();
    const float start = Time::time();
    Seconds(0.2);
    // Counted from 13 because the first unit left before the clock was read.
    const int paid = 13 - totals->GetResourceCount(PickableType::WOOD);
    const float elapsed = Time::time() - start;
    // A tick on every fixed step of 0.02 s would pay 10 here.
    EXPECT_LE(paid, static_cast<int>(elapsed / 0.04f) + 1);
    // The lower bound lets a tick come as late as every third fixed step. Over 0.2 s that means at
    // least 3 ticks, against an upper bound of about 6.
    EXPECT_GE(paid, static_cast<int>(elapsed / 0.06f));
}

TEST_F(PadTest, ItemsFlyFromThePlayerToTheSiteAndCannotBePickedUp) {
    totals->SetResource(PickableType::WOOD, 1);
    StepOn();
    Seconds(0.3);
    while (totals->GetResourceCount(PickableType::WOOD) == 1)
        Frames();
    std::vector<Orvane::Pickable*> flying;
    // The pool's resting items are live objects too, so only active ones count as flying.
    for (GameObject* g : Engine::LiveObjects())
        if (auto* p = g->GetComponent<Orvane::Pickable>(); p && g->activeSelf()) flying.push_back(p);
    ASSERT_EQ(flying.size(), 1u);
    EXPECT_FALSE(flying[0]->pickupTrigger->enabled());
    Seconds(0.6);
    EXPECT_FALSE(flying[0]->gameObject()->activeSelf()) << "back in the pool after its flight";
}

// Wood stands at 19 of 20 and brick is full, so one more unit completes the site. Holding 40 would
// allow four at a time, but with 1 owed the chunk falls back to a single unit, leaving 39.
TEST_F(PadTest, TheFlightThatCompletesThePriceUnlocksSwitchesThePadOffAndClearsTheFlag) {
    site->requiredResources[0].collectedAmount = 19;
    site->requiredResources[1].collectedAmount = 10;
    // Writing the amount directly bypasses Deliver, which would have set this mark, so it is set
    // by hand.
    site->requiredResources[1].AllCollected = true;
    totals->SetResource(PickableType::WOOD, 40);
    StepOn();
    Seconds(0.5);
    EXPECT_TRUE(site->Unlocked());
    EXPECT_FALSE(pad->gameObject()->activeSelf());
    // The player still stands there when the pad goes off, so the flag has to be cleared by the
    // unlock and not by his stepping away.
    EXPECT_FALSE(UnlockableExchangeTrigger::IsPlayerOnTrigger());
    EXPECT_EQ(totals->GetResourceCount(PickableType::WOOD), 39) << "only the unit the line still needed";
    EXPECT_TRUE(Find(chain, "Next")->activeSelf()) << "the completion event revealed the next site";
}

// The record carries no lines, so the wood line is still open at its full price. The site-wide
// mark alone must stop the pad from charging.
TEST_F(PadTest, ASiteMarkedAllCollectedTakesNothing) {
    storage::SaveFile::Instance().Save(site->SaveKey(), R"({"IsUnlocked":false,"requiredResources":[],
        "AllCollected":true,"GameobjectActive":true})");
    site->Load();
    ASSERT_TRUE(site->AllCollected());
    totals->SetResource(PickableType::WOOD, 40);
    StepOn();
    Seconds(0.6);
    EXPECT_EQ(totals->GetResourceCount(PickableType::WOOD), 40);
}

TEST_F(PadTest, LeavingSavesTheSiteAndClearsTheFlag) {
    totals->SetResource(PickableType::WOOD, 3);
    StepOn();
    Seconds(0.5);
    // Removing the record written earlier proves that the one read below comes from leaving the
    // pad.
    storage::SaveFile::Instance().DeleteKey(site->SaveKey());
    StepOff();
    Frames(2);
    EXPECT_FALSE(UnlockableExchangeTrigger::IsPlayerOnTrigger());
    const json record = json::parse(SavedRecord(site->SaveKey()));
    EXPECT_EQ(record["requiredResources"][0]["collectedAmount"], 3);
}

// The crate has a body and a collider and rests where the player would stand, for longer than the
// pad takes to arm.
TEST_F(PadTest, OtherObjectsOnThePadAreIgnored) {
    totals->SetResource(PickableType::WOOD, 5);
    Build({{"name", "Crate"},
           {"transform", {{"position", {0, 0.5, 0}}}},
           {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                       {{"type", "BoxCollider"}}})}});
    Seconds(0.6);
    EXPECT_FALSE(UnlockableExchangeTrigger::IsPlayerOnTrigger());
    EXPECT_EQ(totals->GetResourceCount(PickableType::WOOD), 5);
}

} // namespace
} // namespace buildingstest
