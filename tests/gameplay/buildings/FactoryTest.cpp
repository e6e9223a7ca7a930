// The factory: level scaling, the production tick with its stall check, item weights, the
// counters, the saved record and its restore, and the data errors that fail a load.
#include "BuildingsTestSupport.h"

#include <fstream>

#include "gameplay/buildings/Factory.h"
#include "gameplay/buildings/FactoryCanvas.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"

namespace buildingstest {
namespace {

using Orvane::Factory;
using Orvane::PickableStack;

// SetUp leaves a pool but no factory. A test calls MakeFactory for its level, and one that runs
// through several cases calls NextCase between them, after which works and earlier Factory
// pointers must not be used.
class FactoryTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        MakePool();
    }
    // The brickworks of the fixture at a level counter, with authored overrides.
    Factory* MakeFactory(int levelCounter, const json& overrides = json::object()) {
        // The counter has to be set before Build, because the caps and the interval are already
        // scaled when Build returns; the level tests read them without running a frame.
        Storage::LevelTotal.SetValue(levelCounter);
        json fixture = json::parse(std::ifstream(SourceDir() / "tests/gameplay/buildings/data/factory.json"));
        for (auto& [k, v] : overrides.items())
            fixture["children"][0]["components"][0][k] = v;
        works = Build(fixture, "factory.json");
        return FindComponent<Factory>(works, "Brickworks");
    }
    // Ends the world's objects and empties the save file for the next case, keeping a pool.
    static void NextCase() {
        ClearWorld();
        MakePool();
    }
    static PickableStack* Output(Factory* f) { return f->productionStack.Get(); }
    static std::string CounterText(GameObject* root, const std::string& path) {
        return FindComponent<Text>(root, path)->text;
    }
    GameObject* works = nullptr;
};

TEST_F(FactoryTest, LevelScalingAddsToCapsAndShortensTheIntervalAsTheLevelCounterSays) {
    struct Case {
        int LT;
        int deliveryPlus, productionPlus;
        float interval; // from an authored 4.0 s, after the 0.3 s floor
    };
    // Up to level 3 each level adds 20 and 10 to the caps; levels 4 to 7 add 40 and 20 per level
    // on a higher base. The sums start again from 0 at level 8 and take new bases at 12 and 16, so
    // the caps do not only grow: level 16 adds 240 where level 15 added 350. From 8 on the
    // interval loses 0.3 s per level, except that 12 keeps the 2.8 s of 11.
    const Case cases[] = {
        {0, 0, 0, 4.0f},      {1, 20, 10, 4.0f},    {3, 60, 30, 4.0f},    {4, 140, 70, 0.6f},
        {5, 180, 90, 0.3f},   {6, 220, 110, 0.3f},  {7, 260, 130, 0.3f},  {8, 0, 0, 3.7f},
        {9, 40, 20, 3.4f},    {10, 80, 40, 3.1f},   {11, 120, 60, 2.8f},  {12, 200, 80, 2.8f},
        {13, 250, 100, 2.5f}, {14, 300, 120, 2.2f}, {15, 350, 140, 1.9f}, {16, 240, 80, 1.6f},
        {17, 290, 100, 1.3f},
    };
    for (const Case& c : cases) {
        Factory* f = MakeFactory(c.LT);
        EXPECT_EQ(f->DeliveryCap, 40 + c.deliveryPlus) << "level " << c.LT;
        EXPECT_EQ(f->ProductionCap, 30 + c.productionPlus) << "level " << c.LT;
        EXPECT_NEAR(f->ProductionInterval, c.interval, 1e-4f) << "level " << c.LT;
        NextCase();
    }
}

TEST_F(FactoryTest, AnIntervalNeverFallsBelowThreeTenthsOfASecond) {
    // Level 17 takes 2.7 s off an interval, 4.0 to 1.3 in the table above; from 1.0 s that would
    // end at -1.7 s, so the floor decides.
    Factory* f = MakeFactory(17, {{"ProductionInterval", 1.0}});
    EXPECT_FLOAT_EQ(f->ProductionInterval, 0.3f);
}

TEST_F(FactoryTest, TheAmountPerTickIsMultipliedFromItsLevelOn) {
    // The threshold is inclusive: level 4 keeps the authored 2, and level 5 gives 2 * 3 = 6.
    const json scaling = {{"ScaleProductionAmountPerTick", true},
                          {"ScaleProductionAmountPerTickMultiplier", 3},
                          {"ScaleProductionAmountPerTickLevel", 5},
                          {"ProductionAmountPerTick", 2}};
    EXPECT_EQ(MakeFactory(4, scaling)->ProductionAmountPerTick, 2);
    NextCase();
    EXPECT_EQ(MakeFactory(5, scaling)->ProductionAmountPerTick, 6);
}

TEST_F(FactoryTest, FromLevelEightABigOutputMovesItsProductionCounterBack) {
    // Level 12 adds 80 to the authored 30 (at least 80): the output counter moves 2 back.
    Factory* far = MakeFactory(12);
    EXPECT_FLOAT_EQ(far->factoryCanvas2->transform()->localPosition().z, 1.0f);
    EXPECT_FLOAT_EQ(far->factoryCanvas->transform()->localPosition().z, 0.0f) << "the input counter stays";
    NextCase();
    // A cap of 100 is scaled to 230 at level 7, well over 80, so only the level can keep the
    // counter in place.
    Factory* near = MakeFactory(7, {{"ProductionCap", 100}});
    EXPECT_FLOAT_EQ(near->factoryCanvas2->transform()->localPosition().z, 3.0f) << "forest levels never";
}

TEST_F(FactoryTest, EachTickConsumesInputAndPutsItsItemsOnTheStack) {
    Factory* f = MakeFactory(0, {{"ProductionInterval", 1.0}, {"ProductionAmountPerTick", 2}});
    // Three units of input pay for three ticks of two items each, so 6 items are the most this
    // test can see.
    f->CurrentDeliveryAmount = 3;
    Frames(2);
    EXPECT_EQ(Output(f)->PickableCount(), 2) << "the first tick comes at once";
    EXPECT_EQ(f->CurrentDeliveryAmount, 2);
    EXPECT_TRUE(f->ProductionRunning());
    Seconds(1.05);
    EXPECT_EQ(Output(f)->PickableCount(), 4);
    // Two intervals pass here but only one unit of input is left, so the count rises by 2, not by
    // 4.
    Seconds(2.1);
    EXPECT_EQ(Output(f)->PickableCount(), 6);
    EXPECT_EQ(f->CurrentDeliveryAmount, 0);
    Seconds(3);
    EXPECT_EQ(Output(f)->PickableCount(), 6) << "without input nothing more comes";
    EXPECT_EQ(CounterText(works, "Brickworks/OutCounter/Text"), "6/30");
    EXPECT_EQ(CounterText(works, "Brickworks/InCounter/Text"), "0/40");
}

TEST_F(FactoryTest, WithoutInputItProducesOnlyWhenATickConsumesNothing) {
    struct Case {
        int consume;
        int expectedItems;
    };
    // No input is put in. Consuming 0 needs none, so 2.5 s at a 1 s interval hold the ticks at
    // about 0, 1 and 2 s and give 3 items; consuming 1 cannot be paid and gives none.
    for (const Case c : {Case{0, 3}, Case{1, 0}}) {
        Factory* f = MakeFactory(0, {{"DeliveryEnabled", false},
                                     {"DeliveryConsumeAmountOnProduction", c.consume},
                                     {"ProductionInterval", 1.0}});
        Seconds(2.5);
        EXPECT_EQ(Output(f)->PickableCount(), c.expectedItems) << "consume " << c.consume;
        NextCase();
    }
}

TEST_F(FactoryTest, AFullStackStopsTicksWithoutMovingTheNextTickAndReportsTheStall) {
    Factory* f = MakeFactory(0, {{"ProductionInterval", 1.0}, {"ProductionCap", 2}});
    int paused = 0, resumed = 0;
    f->OnProductionPaused.AddListener([&] { ++paused; });
    f->OnProductionResumed.AddListener([&] { ++resumed; });
    f->CurrentDeliveryAmount = 10;
    Frames(2);
    // Starting counts as a change of the running state, so the first tick raises the resumed list
    // once.
    EXPECT_EQ(resumed, 1);
    Seconds(1.05);
    ASSERT_EQ(Output(f)->PickableCount(), 2);
    // Both values are taken right after the tick that filled the stack. The pause is due 1.0 + 0.5
    // = 1.5 s after that tick.
    const float nextTick = f->NextProductionTime();
    const float lastTick = Time::time();
    // 1.3 s stays short of the 1.5 s limit even with the few frames since the tick; the next 0.3 s
    // carries it past.
    Seconds(1.3);
    EXPECT_EQ(paused, 0) << "not before the interval plus 0.5 s";
    Seconds(0.3);
    EXPECT_EQ(paused, 1);
    EXPECT_FALSE(f->ProductionRunning());
    EXPECT_FLOAT_EQ(f->NextProductionTime(), nextTick) << "a full stack leaves the next tick alone";
    EXPECT_GT(Time::time() - lastTick, 1.5f);
    // Room opens: the tick comes at once, and production runs again.
    f->Pickup(1, false)[0]->DespawnImmediately();
    // One frame is enough because the unchanged next tick time already lies in the past.
    Frames(1);
    EXPECT_EQ(Output(f)->PickableCount(), 2);
    EXPECT_EQ(resumed, 2);
    Seconds(3);
    EXPECT_EQ(paused, 2) << "each list is raised only when the running state changes";
}

TEST_F(FactoryTest, ItemWeightsFollowTheCapThroughTheStandardAndLumberMillTables) {
    struct Case {
        int cap;
        int standard, lumbermill;
    };
    // Each threshold is tested at the last cap below it and at the cap itself, which shows the
    // limits to be inclusive. Standard weights step up at 140, 240 and 320; the lumber mill
    // reaches 4, 8 and 20 later, at 240, 440 and 880.
    const Case cases[] = {{0, 2, 2},    {139, 2, 2},  {140, 4, 2},   {239, 4, 2},
                          {240, 8, 4},  {319, 8, 4},  {320, 20, 4},  {439, 20, 4},
                          {440, 20, 8}, {879, 20, 8}, {880, 20, 20}, {5000, 20, 20}};
    for (const Case& c : cases) {
        EXPECT_EQ(Factory::WeightForCap(c.cap, false), c.standard) << "cap " << c.cap;
        EXPECT_EQ(Factory::WeightForCap(c.cap, true), c.lumbermill) << "cap " << c.cap;
    }
}

TEST_F(FactoryTest, ProducedItemsWeighMoreOnlyWhenWeightingIsOnAndTheCapReachesItsThreshold) {
    struct Case {
        bool enabled;
        int required;
        int expectedWeight;
    };
    // The first case meets its threshold with weighting off, the second misses 200 with a cap of
    // 150, and the third meets 150 exactly; 150 lies in the 140 to 239 band of the standard table,
    // hence 4.
    for (const Case c : {Case{false, 0, 1}, Case{true, 200, 1}, Case{true, 150, 4}}) {
        Factory* f = MakeFactory(0, {{"ProductionCap", 150},
                                     {"WeightedProductionEnabled", c.enabled},
                                     {"WeightedProductionRequiredProductionCap", c.required}});
        // Called directly, Produce makes an item at once, without a tick or any input.
        f->Produce();
        ASSERT_EQ(Output(f)->PickableCount(), 1);
        EXPECT_EQ(Output(f)->stack[0]->Weight(), c.expectedWeight);
        EXPECT_FALSE(Output(f)->stack[0]->pickupTrigger->enabled()) << "stacked output is not loose";
        NextCase();
    }
}

TEST_F(FactoryTest, PickupTakesUpToTheAmountAndCreditsWeightsOnlyToThePlayer) {
    ResourceMgr* totals = MakeTotals();
    Factory* f = MakeFactory(0, {{"ProductionCap", 150},
                                 {"WeightedProductionEnabled", true},
                                 {"WeightedProductionRequiredProductionCap", 0}});
    for (int i = 0; i < 3; ++i)
        f->Produce();
    EXPECT_EQ(f->Pickup(2, true).size(), 2u);
    EXPECT_EQ(totals->GetResourceCount(PickableType::BRICK), 8) << "two items of weight 4";
    EXPECT_EQ(f->Pickup(5, false).size(), 1u) << "stops short when the stack runs out";
    EXPECT_EQ(totals->GetResourceCount(PickableType::BRICK), 8);
}

TEST_F(FactoryTest, SavesItsInputAndItemCountEveryFiveSecondsOnlyWhileTheGameRuns) {
    GMgr* game = MakeGameManager(/*running=*/false);
    // An interval of 100 s leaves room for a single tick, which turns 7 units of input into 6 and
    // one item: the numbers expected in the record.
    Factory* f = MakeFactory(0, {{"ProductionInterval", 100.0}});
    f->SetFactoryIndex(3);
    f->CurrentDeliveryAmount = 7;
    Frames(3);
    EXPECT_FALSE(storage::SaveFile::Instance().KeyExists("factory_3")) << "no writes while not running";
    game->GameRunning = true;
    Seconds(5.1);
    EXPECT_EQ(SavedRecord("factory_3"), R"({"deliveryAmount":6,"productionAmount":1})");
}

TEST_F(FactoryTest, LoadProducesTheSavedItemsAgainAndSetsTheInput) {
    MakeGameManager(/*running=*/true);
    storage::SaveFile::Instance().Save("factory_0", R"({"deliveryAmount":12,"productionAmount":5})");
    // With production off, no tick can change the restored amounts before they are compared.
    Factory* f = MakeFactory(0, {{"ProductionEnabled", false}});
    f->Load();
    EXPECT_EQ(Output(f)->PickableCount(), 5);
    // The restored items are not paid for from the input, which stays at the saved 12.
    EXPECT_EQ(f->CurrentDeliveryAmount, 12);
    EXPECT_EQ(CounterText(works, "Brickworks/InCounter/Text"), "12/40");
    EXPECT_EQ(CounterText(works, "Brickworks/OutCounter/Text"), "5/30");
}

TEST_F(FactoryTest, ARecordThatDoesNotParseIsLoggedOnceAndLeftAloneUntilPlayChangesTheFactory) {
    MakeGameManager(/*running=*/true);
    // One text per way to fail: no JSON, not an object, a missing field, a string for a number, a
    // negative count, a fraction, and two numbers beyond a 32-bit int, whose largest value is
    // 2147483647.
    const char* bad[] = {
        "not json",
        R"([1, 2])",
        R"({"deliveryAmount":3})",
        R"({"deliveryAmount":"3","productionAmount":1})",
        R"({"deliveryAmount":3,"productionAmount":-1})",
        R"({"deliveryAmount":3.5,"productionAmount":1})",
        R"({"deliveryAmount":3,"productionAmount":4000000000})",
        R"({"deliveryAmount":1e300,"productionAmount":1})",
    };
    for (const char* text : bad) {
        storage::SaveFile::Instance().Save("factory_0", text);
        Factory* f = MakeFactory(0, {{"ProductionEnabled", false}});
        {
            LogCapture log;
            f->Load();
            EXPECT_EQ(log.Count("does not parse"), 1u) << text;
        }
        // A rejected record is not applied in part: the 3 that several texts hold for the input
        // does not arrive either.
        EXPECT_EQ(Output(f)->PickableCount(), 0) << text;
        EXPECT_EQ(f->CurrentDeliveryAmount, 0) << text;
        // Six seconds exceed the five-second save period, so a save was due and must have been
        // held back.
        Seconds(6);
        EXPECT_EQ(SavedRecord("factory_0"), text) << "the periodic save keeps off the record";
        // A delivery lifts the hold; with production off, the 2 units are still there when the
        // record is written.
        f->Deliver(2);
        Seconds(5.1);
        EXPECT_EQ(SavedRecord("factory_0"), R"({"deliveryAmount":2,"productionAmount":0})") << text;
        NextCase();
        // Clearing the world ends the game manager too, and without a running game the next case
        // would save nothing.
        MakeGameManager(/*running=*/true);
    }
}

TEST_F(FactoryTest, AFactoryWithoutAProductionStackFailsItsLoadNamingTheField) {
    Storage::LevelTotal.SetValue(0);
    json fixture = json::parse(std::ifstream(SourceDir() / "tests/gameplay/buildings/data/factory.json"));
    fixture["children"][0]["components"][0]["productionStack"] = nullptr;
    try {
        Build(fixture, "factory.json");
        FAIL() << "the load should fail";
    } catch (const LoadError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("object \"Works/Brickworks\""), std::string::npos) << what;
        EXPECT_NE(what.find("field \"Factory.productionStack\""), std::string::npos) << what;
    }
}

} // namespace
} // namespace buildingstest
