// Feeding, corn and hay: the corn and oil zones from the player's totals and from stacks, the
// corn field's picking and refill, and the hay ground's driving.
#include "BuildingsTestSupport.h"

#include <fstream>
#include <set>

#include "gameplay/buildings/Cornfield.h"
#include "gameplay/buildings/FactoryMiner.h"
#include "gameplay/buildings/Feeders.h"
#include "gameplay/buildings/LumbermanFactory.h"
#include "gameplay/buildings/ResourceMover.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/player/Vehicle.h"
#include "gameplay/workers/Lumberman.h"

namespace buildingstest {
namespace {

using Orvane::Corn;
using Orvane::Cornfield;
using Orvane::Factory_Miner;
using Orvane::Lumberman;
using Orvane::LumbermanFactory;
using Orvane::LumbermanFeeder;
using Orvane::MinerFeeder;

// Each test builds its own zones and the objects they feed, on top of a running game, a pool, the
// player's totals and a player. MakeMill fills workers, MakeFeeder adds a zone, and CountSoundsOf
// reads the sounds requested so far.
class FeedingTest : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        // Static, so it outlives a test; a time left by an earlier one could keep this one's
        // splash silent.
        Orvane::MinerFeeder::nextSound = 0;
        game = MakeGameManager(/*running=*/true, 4);
        MakePool();
        totals = MakeTotals();
        MakePlayer();
    }
    // The workers' mill at level counter 4, all three workers shown and the mill full, so that
    // nobody swings and only feeding changes their energy.
    void MakeMill() {
        Storage::LevelTotal.SetValue(4);
        mill = LoadFixtureFrom(SourceDir() / "tests/gameplay/workers/data", "mill");
        Find(mill, "MillB/W2")->SetActive(true);
        auto* factory = mill->GetComponent<LumbermanFactory>();
        factory->Initialize();
        while (factory->HasProductionCapacity())
            factory->Produce();
        for (const char* path : {"MillA/W0", "MillA/W1", "MillB/W2"})
            workers.push_back(FindComponent<Lumberman>(mill, path));
        // Half a second of physics steps, so that the zones' queries find the workers where they
        // stand (the trees beside them settle meanwhile).
        Frames(30);
    }
    // The feeder types name their mask field differently, so the caller passes the name. Each zone
    // gets a child stack and a reference to it, even a player zone, which draws on the totals and
    // whose stack stays empty here.
    template <typename F>
    F* MakeFeeder(const char* typeName, Vector3 at, bool isPlayer, int feederId, const std::string& maskField,
                  int stackItems = 0, PickableType kind = PickableType::CORN) {
        GameObject* g = Build(
            {{"name", "Feeder"},
             {"transform", {{"position", {at.x, at.y, at.z}}}},
             {"components", json::array({{{"type", typeName},
                                          {"IsPlayer", isPlayer},
                                          {"FeederId", feederId},
                                          {maskField, 1},
                                          {"nonPlayerStack", "@Stack:PickableStack"}}})},
             {"children", json::array({{{"name", "Stack"},
                                        {"components", json::array({{{"type", "PickableStack"}}})}}})}});
        F* feeder = g->template GetComponent<F>();
        // Items are added bottom to top, so the last one added is the top, at the back of the
        // stack's vector.
        for (int i = 0; i < stackItems; ++i)
            feeder->nonPlayerStack->AddPickable(Orvane::Items::SpawnPickable(kind, at, false), false, false,
                                                false, false, 0, 1);
        return feeder;
    }
    // Counts lines that begin with the sound's name; the blank after it keeps a name from also
    // matching longer names that start with it.
    size_t CountSoundsOf(const std::string& fx) const {
        return static_cast<size_t>(
            std::count_if(requests.begin(), requests.end(),
                          [&](const std::string& line) { return line.rfind("sound " + fx + " ", 0) == 0; }));
    }

    GMgr* game = nullptr;
    ResourceMgr* totals = nullptr;
    GameObject* mill = nullptr;
    std::vector<Lumberman*> workers;
};

TEST_F(FeedingTest, AWorkerIsFedOnlyBelowFourFifthsOfHisEnergy) {
    MakeMill();
    totals->SetResource(PickableType::CORN, 10);
    Lumberman* w = workers[1];
    // Id 9 matches no zone here. The loop covers the tested worker as well, so his own id is set
    // after it.
    for (Lumberman* other : workers)
        other->FeederId = 9;
    w->FeederId = 1;
    w->AddEnergy(-30); // 120 of 150
    MakeFeeder<LumbermanFeeder>("LumbermanFeeder", w->transform()->position(), true, 1, "lumbermanMask");
    // Exactly four fifths, 0.8 * 150 = 120, does not count as hungry.
    Seconds(1);
    EXPECT_EQ(w->Energy(), 120);
    EXPECT_EQ(totals->GetResourceCount(PickableType::CORN), 10);
    // One unit less makes him hungry: a corn gives 25, so 119 becomes 144, which is above 120, and
    // the second corn stays unspent.
    w->AddEnergy(-1); // 119
    Seconds(1);
    EXPECT_EQ(w->Energy(), 144) << "one corn, then no longer hungry";
    EXPECT_EQ(totals->GetResourceCount(PickableType::CORN), 9);
    EXPECT_EQ(CountSoundsOf("APPLE"), 1u);
    EXPECT_EQ(json::parse(SavedRecord("player_data"))["resourceCorn"], 9) << "the corn left in one write";
    EXPECT_EQ(json::parse(SavedRecord(w->SaveKey()))["energy"], 144);
}

TEST_F(FeedingTest, APlayerZoneFeedsEveryHungryWorkerInReachUntilTheCornRunsOut) {
    MakeMill();
    totals->SetResource(PickableType::CORN, 2);
    // Leaves each worker 50, so a single corn brings him to 75 and exactly two of the three can
    // have one. Which two is left open.
    for (Lumberman* w : workers)
        w->AddEnergy(-100);
    MakeFeeder<LumbermanFeeder>("LumbermanFeeder", Vector3(3, 0, 0), true, 1, "lumbermanMask");
    Seconds(0.35);
    int fed = 0;
    for (Lumberman* w : workers)
        fed += w->Energy() == 75 ? 1 : 0;
    EXPECT_EQ(fed, 2);
    EXPECT_EQ(totals->GetResourceCount(PickableType::CORN), 0);
}

TEST_F(FeedingTest, AStackZoneFeedsAWorkerAtMostEveryTwoSecondsFromTheTopOfItsStack) {
    MakeMill();
    Lumberman* w = workers[0];
    for (Lumberman* other : workers)
        other->FeederId = 9;
    w->FeederId = 1;
    // Down to 10, so that he is still hungry after several meals and only the pause between meals
    // sets the pace.
    w->AddEnergy(-140);
    auto* zone = MakeFeeder<LumbermanFeeder>("LumbermanFeeder", w->transform()->position(), false, 1,
                                             "lumbermanMask", 10);
    Orvane::Pickable* top = zone->nonPlayerStack->stack.back().Get();
    std::vector<float> meals;
    int energy = w->Energy();
    // A meal shows as a change of energy, so the energy is compared after every frame and the time
    // of each change is kept.
    while (Time::time() < 9.0f) {
        Frames();
        if (w->Energy() != energy) {
            energy = w->Energy();
            meals.push_back(Time::time());
        }
    }
    ASSERT_GE(meals.size(), 3u);
    for (size_t i = 1; i < meals.size(); ++i) {
        EXPECT_GT(meals[i] - meals[i - 1], 2.0f);
        EXPECT_LT(meals[i] - meals[i - 1], 2.45f);
    }
    EXPECT_EQ(zone->nonPlayerStack->PickableCount(), 10 - static_cast<int>(meals.size()));
    EXPECT_FALSE(top->gameObject()->activeSelf()) << "the top item went first";
    EXPECT_EQ(CountSoundsOf("APPLE"), 0u) << "stack zones are silent";
}

TEST_F(FeedingTest, NothingIsFedWhileTheGameDoesNotRunOrToAnotherFeedersWorkers) {
    MakeMill();
    totals->SetResource(PickableType::CORN, 10);
    for (Lumberman* w : workers)
        w->AddEnergy(-100);
    // Stopped before the zones exist, so that no frame can feed early.
    game->GameRunning = false;
    MakeFeeder<LumbermanFeeder>("LumbermanFeeder", Vector3(3, 0, 0), true, 1, "lumbermanMask");
    // Same place, other id: the workers are still hungry at 75, so if this zone fed them too, the
    // total would fall below 7.
    MakeFeeder<LumbermanFeeder>("LumbermanFeeder", Vector3(3, 0, 0), true, 7, "lumbermanMask");
    Seconds(1);
    EXPECT_EQ(totals->GetResourceCount(PickableType::CORN), 10);
    game->GameRunning = true;
    Frames(1);
    EXPECT_EQ(totals->GetResourceCount(PickableType::CORN), 7) << "only the zone of id 1 feeds its three";
}

TEST_F(FeedingTest, TwoOilZonesFeedingAtOnceMakeOneSplash) {
    Storage::LevelTotal.SetValue(12);
    GameObject* trucks = LoadFixture("trucks");
    auto* truck = FindComponent<Factory_Miner>(trucks, "Truck");
    // A producing truck spends energy at level 12, which would blur the sum below.
    truck->ProductionEnabled = false;
    truck->AddEnergy(-300);
    Frames(3);
    totals->SetResource(PickableType::OIL, 10);
    MakeFeeder<MinerFeeder>("MinerFeeder", Vector3(0, 0, 0), true, 2, "mask");
    // Each zone takes one oil and gives 65, so 150 becomes 280. Both share the static sound time,
    // which lets the first splash hold back the second.
    MakeFeeder<MinerFeeder>("MinerFeeder", Vector3(0, 0, 0), true, 2, "mask");
    Frames(2);
    EXPECT_EQ(truck->Energy(), 150 + 130);
    EXPECT_EQ(totals->GetResourceCount(PickableType::OIL), 8);
    EXPECT_EQ(CountSoundsOf("OIL_SPLASH"), 1u);
    EXPECT_GT(truck->previousOilConsumeTime, 0.0f);
}

TEST_F(FeedingTest, TheFieldGrowsBackItsIntervalAfterTheFirstPickHoweverManyWerePicked) {
    GameObject* farm = LoadFixture("farm");
    auto* field = FindComponent<Cornfield>(farm, "Field");
    auto plant = [&](int i) { return Find(farm, "Field/Corn" + std::to_string(i)); };
    // The corn items seen so far (a thrown item with no ground below falls away in time).
    std::set<uint64_t> cornSeen;
    // Stands the player on one plant long enough to be noticed, then takes him far off, so that
    // each call picks a single plant.
    auto walkThrough = [&](int i) {
        const Vector3 p = plant(i)->transform()->position();
        AvatarTransform()->SetPosition(Vector3(p.x, 0, p.z));
        Frames(3);
        AvatarTransform()->SetPosition(Vector3(0, 0, -20));
        Frames(1);
        // Items are collected after every walk because earlier ones may be gone by the next. The
        // key holds the loan count in the upper 32 bits and the instance id in the lower ones, so
        // a pooled object lent out again counts as a new item; the cast to uint32_t keeps a
        // negative id from spilling into the upper half.
        for (GameObject* g : Engine::LiveObjects())
            if (auto* item = g->GetComponent<Orvane::Pickable>();
                item && g->activeInHierarchy() && item->Type == PickableType::CORN)
                cornSeen.insert(static_cast<uint64_t>(item->LoanCount()) << 32 |
                                static_cast<uint32_t>(g->GetInstanceID()));
    };
    walkThrough(0);
    EXPECT_FALSE(plant(0)->activeSelf());
    EXPECT_EQ(field->PickedUpAmount, 1);
    const float firstPick = Time::time();
    // The later picks come about 5 and 10 s after the first, to show that they do not restart the
    // interval.
    Seconds(5);
    walkThrough(1);
    Seconds(5);
    walkThrough(2);
    EXPECT_EQ(field->PickedUpAmount, 3);
    EXPECT_FALSE(field->respawnFillCanvas->activeSelf()) << "the ring shows only once every plant is picked";
    EXPECT_EQ(cornSeen.size(), 3u) << "one corn per plant";
    // The interval is 20 s. Plant 1 is still bare at 19.9 s, and 0.2 s later every plant is back,
    // though the third was picked only about 10 s before.
    while (Time::time() < firstPick + 19.9f)
        Frames();
    EXPECT_FALSE(plant(1)->activeSelf());
    Seconds(0.2);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(plant(i)->activeSelf()) << i;
    EXPECT_EQ(field->PickedUpAmount, 0);
}

TEST_F(FeedingTest, AnEmptyFieldShowsItsCountdownRing) {
    GameObject* farm = LoadFixture("farm");
    auto* field = FindComponent<Cornfield>(farm, "Field");
    for (int i = 0; i < 6; ++i) {
        const Vector3 p = Find(farm, "Field/Corn" + std::to_string(i))->transform()->position();
        AvatarTransform()->SetPosition(Vector3(p.x, 0, p.z));
        Frames(2);
    }
    EXPECT_TRUE(field->respawnFillCanvas->activeSelf());
    Seconds(5);
    // After 5 of 20 s, 1 - 5/20 = 0.75 is left; the tolerance of 0.05 is one second of the
    // interval and covers the time spent walking.
    EXPECT_NEAR(field->respawnFillImage->fillAmount, 0.75f - 0.0f, 0.05f);
}

TEST_F(FeedingTest, AFullCarrierPicksPlantsWithoutMakingCorn) {
    GameObject* farm = LoadFixture("farm");
    // A capacity of 1 is used up by the one wood item added below. The kinematic body and the
    // capsule let the field notice the carrier.
    GameObject* g = Build(
        {{"name", "Carrier"},
         {"transform", {{"position", {0, 0, 10}}}},
         {"components",
          json::array(
              {{{"type", "ResourceMover"}, {"stack", "@Load:PickableStack"}, {"Cap", 1}},
               {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
               {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}}})},
         {"children",
          json::array({{{"name", "Load"}, {"components", json::array({{{"type", "PickableStack"}}})}}})}});
    auto* carrier = g->GetComponent<Orvane::ResourceMover>();
    carrier->stack->AddPickable(Orvane::Items::SpawnPickable(PickableType::WOOD, Vector3(0), false), false,
                                false, false, false, 0, 1);
    Frames(3);
    EXPECT_FALSE(Find(farm, "Field/Corn0")->activeSelf());
    // Thrown corn could lie anywhere, so the whole world is searched, not just the carrier's
    // stack.
    for (GameObject* o : Engine::LiveObjects()) {
        if (auto* p = o->GetComponent<Orvane::Pickable>(); p && o->activeSelf()) {
            EXPECT_NE(p->Type, PickableType::CORN);
        }
    }
}

TEST_F(FeedingTest, TheHayGroundPutsACarrierIntoItsVehicleAndTakesItOut) {
    LoadFixture("farm");
    // Starts 20 units away from the spot it is moved to below, so that going in and coming out are
    // both seen as crossings.
    GameObject* g = Build(
        {{"name", "Carrier"},
         {"transform", {{"position", {30, 0, -20}}}},
         {"components",
          json::array(
              {{{"type", "ResourceMover"}, {"stack", "@Load:PickableStack"}, {"vehicle", "@Car:Vehicle"}},
               {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
               {{"type", "CapsuleCollider"}, {"radius", 0.4}, {"height", 1.8}, {"center", {0, 0.9, 0}}}})},
         {"children",
          json::array({{{"name", "Load"}, {"components", json::array({{{"type", "PickableStack"}}})}},
                       {{"name", "Car"}, {"components", json::array({{{"type", "Vehicle"}}})}}})}});
    auto* car = Find(g, "Car")->GetComponent<Orvane::Vehicle>();
    Frames(2);
    EXPECT_FALSE(car->IsInCar());
    // SetPosition moves the carrier in one jump; the frames after it give physics time to report
    // the contact.
    g->transform()->SetPosition(Vector3(30, 0, 0));
    Frames(3);
    EXPECT_TRUE(car->IsInCar());
    g->transform()->SetPosition(Vector3(30, 0, -20));
    Frames(3);
    EXPECT_FALSE(car->IsInCar());
}

} // namespace
} // namespace buildingstest
