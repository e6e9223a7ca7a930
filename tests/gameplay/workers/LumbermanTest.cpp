// The mill workers with their mill: energy by level counter, swings and exhaustion, the yield of a
// strike, the saved record, the mill's stagger and capacity, and its tiers.
#include "WorkersTestSupport.h"

#include "gameplay/buildings/FactoryCanvas.h"
#include "gameplay/buildings/LumbermanFactory.h"
#include "gameplay/harvest/Tree.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/workers/EnergyCanvas.h"
#include "gameplay/workers/Lumberman.h"

namespace workerstest {
namespace {

using Orvane::Lumberman;
using Orvane::LumbermanFactory;
using Orvane::SingleMill;

class LumbermanTest : public WorkersTest {
protected:
    // Loads a new mill and points the fields into it, so pointers kept from an earlier call must
    // not be used. Tests that loop call NextCase between loads.
    LumbermanFactory* MakeMill(int levelCounter) {
        root = LoadAt("mill", levelCounter);
        mill = FindComponent<LumbermanFactory>(root, "");
        w0 = FindComponent<Lumberman>(root, "MillA/W0");
        w1 = FindComponent<Lumberman>(root, "MillA/W1");
        // Save indexes as a level gives them.
        int index = 0;
        // The `true` includes inactive workers, so a worker who is switched on later already has
        // his own save index.
        for (Lumberman* w : root->GetComponentsInChildren<Lumberman>(true))
            w->SetLumbermanIndex(index++);
        return mill;
    }
    int Output() const { return mill->productionStack->PickableCount(); }
    GameObject* root = nullptr;
    LumbermanFactory* mill = nullptr;
    Lumberman* w0 = nullptr;
    Lumberman* w1 = nullptr;
};

// Below level 3 a swing costs nothing. Level 3 alone in this table starts with 500 units; the
// others start with 150.
TEST_F(LumbermanTest, EnergyStartsAndIsSpentAsTheLevelCounterSays) {
    struct Case {
        int LT;
        int energy;
        bool spends;
    };
    for (const Case c : {Case{0, 150, false}, Case{2, 150, false}, Case{3, 500, true}, Case{4, 150, true},
                         Case{11, 150, true}}) {
        MakeMill(c.LT);
        EXPECT_EQ(w0->MaxEnergy(), c.energy) << "level " << c.LT;
        EXPECT_EQ(w0->energyCanvas->gameObject()->activeSelf(), c.spends) << "the bar shows from level 3";
        Frames(2); // the first worker swings at once
        // Two frames hold one swing of the first worker, so one unit is gone where swings cost
        // energy.
        EXPECT_EQ(w0->Energy(), c.spends ? c.energy - 1 : c.energy) << "level " << c.LT;
        NextCase();
    }
}

TEST_F(LumbermanTest, TheLastUnitExhaustsHimAndOneCornMakesHimSwingAgain) {
    MakeMill(4);
    // Leaves him a single unit, 150 - 149 = 1, far below the 45 units that make 30 %.
    w0->AddEnergy(-(w0->MaxEnergy() - 1));
    EXPECT_TRUE(FindComponent<Lumberman>(root, "MillA/W0")->hungryCanvas->activeSelf()) << "below 30 %";
    Frames(2);
    EXPECT_EQ(w0->Energy(), 0);
    EXPECT_TRUE(w0->IsExhausted());
    // Spans two attack intervals of 2 s, so a worker who was not exhausted would have swung again.
    Seconds(4.1);
    EXPECT_EQ(w0->Energy(), 0) << "no swings while exhausted";
    w0->AddEnergy(25);
    EXPECT_FALSE(w0->IsExhausted());
    // One interval holds one swing: 25 - 1 = 24, and the bar shows 24 / 150 = 0.16.
    Seconds(2.1);
    EXPECT_EQ(w0->Energy(), 24) << "he swings at his next timer";
    EXPECT_FLOAT_EQ(w0->energyCanvas->fillImage->fillAmount, 24.0f / 150.0f);
}

TEST_F(LumbermanTest, AFullMillStartsNoSwingAndSpendsNoEnergy) {
    MakeMill(4);
    // Fills the stack to its cap before the first frame, so neither worker gets a swing in first.
    while (mill->HasProductionCapacity())
        mill->Produce();
    const int before = w0->Energy();
    // More than two attack intervals, long enough for both workers to have swung if the mill had
    // room.
    Seconds(5);
    EXPECT_EQ(w0->Energy(), before);
    EXPECT_EQ(w1->Energy(), before);
}

// Below level 10 a strike yields the tier plus one: tier 2 gives 3. From level 10 the tier no
// longer matters: level 12 gives 12 - 6 = 6 even at tier 2.
TEST_F(LumbermanTest, AStrikeYieldsByTierBelowLevelNumberTenAndLevelNumberMinusSixFromThere) {
    struct Case {
        int level, tier, yield;
    };
    for (const Case c : {Case{0, 0, 1}, Case{5, 1, 2}, Case{9, 2, 3}, Case{10, 0, 4}, Case{12, 2, 6}}) {
        MakeMill(c.level);
        // Leaves ample room, so the cap can't cut the yield that is being measured.
        mill->SetProductionCap(1000);
        w0->SetLumbermanLevel(c.tier);
        const int before = Output();
        w0->OnMidAttack();
        EXPECT_EQ(Output() - before, c.yield) << "level " << c.level << " tier " << c.tier;
        NextCase();
    }
}

TEST_F(LumbermanTest, AStrikeOnAFullMillYieldsNothing) {
    MakeMill(0);
    while (mill->HasProductionCapacity())
        mill->Produce();
    const int before = Output();
    w0->OnMidAttack();
    EXPECT_EQ(Output(), before);
}

TEST_F(LumbermanTest, SavesEveryTenSecondsWhateverTheGameStateAndRestoresAsStored) {
    MakeMill(4);
    // The index selects the record, here lumberman_2, so it has to be set before the first save.
    w0->SetLumbermanIndex(2);
    Frames(2);
    EXPECT_EQ(SavedRecord("lumberman_2"), R"({"energy":150,"exhausted":false})")
        << "saved on his first frame";
    // The first save holds 150, but his swing has since taken one unit, so removing 149 brings him
    // to exactly 0 and exhausts him.
    w0->AddEnergy(-149);
    Seconds(10.1);
    EXPECT_EQ(SavedRecord("lumberman_2"), R"({"energy":0,"exhausted":true})");

    NextCase();
    storage::SaveFile::Instance().Save("lumberman_0", R"({"energy":0,"exhausted":true})");
    MakeMill(4);
    // Loading is called by hand, after MakeMill has given him index 0 and with it the record
    // stored above.
    w0->Load();
    EXPECT_EQ(w0->Energy(), 0);
    EXPECT_TRUE(w0->IsExhausted());
    Seconds(4.1);
    EXPECT_EQ(Output(), 0) << "restored exhausted: no swing until fed";
    storage::SaveFile::Instance().Save("lumberman_0", R"({"energy":400,"exhausted":false})");
    // 400 is more than the 150 he can hold at this level, so a clamp on loading would show.
    w0->Load();
    EXPECT_EQ(w0->Energy(), 400) << "taken as stored, without a clamp";
}

// Each text breaks the format in its own way: cut short, a missing field, a number as a string, a
// fraction, a value beyond 32 bits, and a number in place of a boolean. A failed load keeps his
// starting 150 units.
TEST_F(LumbermanTest, ARecordThatDoesNotParseIsLoggedOnceAndLeftAloneUntilHisEnergyChanges) {
    for (const char* text :
         {"{", R"({"energy":12})", R"({"energy":"12","exhausted":false})",
          R"({"energy":12.5,"exhausted":false})", R"({"energy":9999999999,"exhausted":false})",
          R"({"energy":12,"exhausted":1})"}) {
        storage::SaveFile::Instance().Save("lumberman_0", text);
        MakeMill(2); // no spending at level 2, so the energy changes only by hand
        {
            // The capture covers this one load, so a message from setting up the mill can't be
            // counted.
            LogCapture log;
            w0->Load();
            EXPECT_EQ(log.Count("does not parse"), 1u) << text;
        }
        EXPECT_EQ(w0->Energy(), 150) << text;
        // Goes past the 10 s save interval, so a save that ignored the failed load would have
        // replaced the text by now.
        Seconds(10.5);
        EXPECT_EQ(SavedRecord("lumberman_0"), text) << "the periodic save keeps off the record";
        // A change of energy lifts the hold on the record, and the next periodic save writes 150 -
        // 10 = 140 over the bad text.
        w0->AddEnergy(-10);
        Seconds(10.1);
        EXPECT_EQ(SavedRecord("lumberman_0"), R"({"energy":140,"exhausted":false})") << text;
        NextCase();
    }
}

TEST_F(LumbermanTest, TheMillStaggersItsActiveWorkersAndSizesItsCapFromThem) {
    // Two of three workers active at level counter 5: base 20, cap 20 + 5 * 4 = 40.
    MakeMill(5);
    EXPECT_EQ(mill->ProductionCap, 40);
    // The 2 s attack interval is shared among the active workers: 2 / 2 = 1 s between neighbours.
    EXPECT_NEAR(w1->nextHit - w0->nextHit, 1.0f, 1e-4f) << "half the attack interval apart";
    EXPECT_EQ(mill->factoryCanvas2->amountText->text, "0/40");
    EXPECT_FLOAT_EQ(mill->factoryCanvas2->transform()->localPosition().y, 4.2f);
    Find(root, "MillB/W2")->SetActive(true);
    // Switching a worker on changes nothing by itself here; the mill counts its active workers
    // again when it is initialised.
    mill->Initialize();
    EXPECT_EQ(mill->ProductionCap, 30 + 5 * 6);
    auto* w2 = FindComponent<Lumberman>(root, "MillB/W2");
    // With three workers the gap is 2 / 3 s, and the third worker is two gaps behind the first,
    // about 1.33 s.
    EXPECT_NEAR(w2->nextHit - w0->nextHit, 2.0f * 2.0f / 3.0f, 1e-4f);
}

TEST_F(LumbermanTest, MillCapacityByActiveWorkersAndLevelCounter) {
    struct Case {
        int workers, LT, cap;
    };
    // No workers count like two: 20 + 3 x 4 = 32 at level 3. One gives 5 + 7 x 1 = 12 at level 7,
    // and three give 30 + 2 x 6 = 42 at level 2.
    for (const Case c : {Case{0, 0, 20}, Case{0, 3, 32}, Case{1, 0, 5}, Case{1, 7, 12}, Case{2, 5, 40},
                         Case{3, 2, 42}, Case{4, 10, 150}, Case{5, 1, 84}, Case{6, 0, 80}})
        EXPECT_EQ(LumbermanFactory::CapFor(c.workers, c.LT), c.cap)
            << c.workers << " workers, level " << c.LT;
}

// 299 and 300 sit on either side of the step: the counter rises by one unit, from 4.2 to 5.2,
// exactly at 300.
TEST_F(LumbermanTest, ALumberMillLiftsItsOutputCounterFromACapOfThreeHundred) {
    MakeMill(0);
    mill->SetProductionCap(299);
    EXPECT_FLOAT_EQ(mill->factoryCanvas2->transform()->localPosition().y, 4.2f);
    mill->SetProductionCap(300);
    EXPECT_FLOAT_EQ(mill->factoryCanvas2->transform()->localPosition().y, 5.2f);
    EXPECT_EQ(mill->factoryCanvas2->amountText->text, "0/300");
}

TEST_F(LumbermanTest, AMillWithoutWorkersReportsItAndKeepsItsAuthoredCap) {
    Storage::LevelTotal.SetValue(0);
    // Must be in place before Build, because the mill reports the missing workers while the tree
    // wakes.
    LogCapture log;
    GameObject* g = Build(
        {{"name", "Empty"},
         {"components", json::array({{{"type", "LumbermanFactory"},
                                      {"ProductionCap", 7},
                                      {"productionStack", "@Out:PickableStack"}}})},
         {"children",
          json::array({{{"name", "Out"}, {"components", json::array({{{"type", "PickableStack"}}})}}})}});
    EXPECT_TRUE(log.Contains("Workers array is empty"));
    // CapFor(0, 0) would give 20, so the 7 shows that no cap was computed.
    EXPECT_EQ(g->GetComponent<LumbermanFactory>()->ProductionCap, 7);
}

TEST_F(LumbermanTest, UpgradesRaiseTheTierToTwoAndPopTheTreesOneAfterAnother) {
    MakeMill(0);
    auto* millA = FindComponent<SingleMill>(root, "MillA");
    auto* t0 = FindComponent<Orvane::Tree>(root, "MillA/T0");
    auto* t1 = FindComponent<Orvane::Tree>(root, "MillA/T1");
    // One upgrade more than there are tiers left, to show that the tier stops at 2. The mill
    // passes its tier on to both workers.
    for (int i = 0; i < 3; ++i)
        millA->UnlockUpgrade();
    EXPECT_EQ(millA->CurrentLevel(), 2);
    EXPECT_EQ(w0->LumbermanLevel(), 2);
    EXPECT_EQ(w1->LumbermanLevel(), 2);
    EXPECT_TRUE(t0->IsScalingUp());
    // The second tree is already shrunk to zero while it waits for its turn, so it doesn't stand
    // at full size beside the growing one.
    EXPECT_FLOAT_EQ(t1->shakeTransform->localScale().x, 0.0f);
    Seconds(0.1);
    EXPECT_GT(t0->shakeTransform->localScale().x, 0.0f);
    EXPECT_FLOAT_EQ(t1->shakeTransform->localScale().x, 0.0f) << "the second tree waits 0.2 s";
    // The sound belongs to each tree's own start: one so far, and a second once the other tree has
    // begun.
    EXPECT_EQ(CountRequests("sound LUMBERMAN_SPAWN 0.2 1"), 1u);
    Seconds(1.1);
    EXPECT_FALSE(t0->IsScalingUp());
    EXPECT_FALSE(t1->IsScalingUp());
    EXPECT_FLOAT_EQ(t1->shakeTransform->localScale().x, 1.0f);
    EXPECT_EQ(CountRequests("sound LUMBERMAN_SPAWN 0.2 1"), 2u);
}

} // namespace
} // namespace workerstest
