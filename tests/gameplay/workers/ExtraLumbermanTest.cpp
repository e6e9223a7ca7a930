// The extra workers and their manager: yield and factory capacity by level counter, the slots
// that show workers and offer pads, the reward that fills the next slot, and the strikes.
#include "WorkersTestSupport.h"

#include "gameplay/buildings/Factory.h"
#include "gameplay/core/LevelEvents.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/workers/ExtraLumberman.h"

namespace workerstest {
namespace {

using Orvane::ExtraLumberman;
using Orvane::ExtraLumbermansMgr;
using Orvane::Factory;

class ExtraLumbermanTest : public WorkersTest {
protected:
    // The earned count goes into storage before the load, because the manager chooses the slots to
    // show from it.
    GameObject* MakeExtras(int levelCounter, int earned) {
        Storage::ExtraLumbermans.SetValue(earned);
        root = LoadAt("extras", levelCounter);
        return root;
    }
    // Reads the slot's own active flag. The index must name a slot of the fixture (0 to 2), as
    // Find returns null for a missing path.
    bool WorkerShown(int i) const { return Find(root, "Mgr/Extra" + std::to_string(i))->activeSelf(); }
    bool PadShown(int i) const { return Find(root, "Mgr/Pad" + std::to_string(i))->activeSelf(); }
    // What a reward does: the event, then one more earned worker.
    static void Reward() {
        // The event comes before the count goes up, so a handler still reads the old count, which
        // is the index of the next free slot: with 1 earned, slot 1 is filled.
        Orvane::LevelEvents::OnExtraLumbermanAdded.Raise();
        Storage::ExtraLumbermans.SetValue(Storage::ExtraLumbermans.Value() + 1);
    }
    GameObject* root = nullptr;
};

// The caps in the table fit (level counter + 1) times 10, 12 or 15 as the yield goes from 1 to 2
// to 3: 3 x 10 = 30 at 2, 4 x 12 = 48 at 3, 6 x 15 = 90 at 5.
TEST_F(ExtraLumbermanTest, YieldAndFactoryCapacityFollowTheLevelCounter) {
    struct Case {
        int LT, wood, cap;
    };
    for (const Case c :
         {Case{0, 1, 10}, Case{2, 1, 30}, Case{3, 2, 48}, Case{4, 2, 60}, Case{5, 3, 90}, Case{15, 3, 240}}) {
        EXPECT_EQ(ExtraLumberman::WoodToAddFor(c.LT), c.wood) << c.LT;
        EXPECT_EQ(ExtraLumberman::FactoryCapFor(c.LT), c.cap) << c.LT;
    }
}

// Earned workers fill the slots from the first one on, whatever the level. A pad needs a free slot
// that the level has opened: the third slot has no pad at level 3 but has one at level 4.
TEST_F(ExtraLumbermanTest, TheManagerShowsTheEarnedWorkersAndTheFreeSlotsPads) {
    struct Case {
        int LT, earned;
        bool workers[3], pads[3];
    };
    const Case cases[] = {
        {1, 0, {false, false, false}, {true, false, false}},
        {2, 0, {false, false, false}, {true, true, false}},
        {3, 1, {true, false, false}, {false, true, false}},
        {4, 1, {true, false, false}, {false, true, true}},
        {4, 3, {true, true, true}, {false, false, false}},
        {1, 2, {true, true, false}, {false, false, false}},
    };
    for (const Case& c : cases) {
        MakeExtras(c.LT, c.earned);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(WorkerShown(i), c.workers[i])
                << "level " << c.LT << " earned " << c.earned << " slot " << i;
            EXPECT_EQ(PadShown(i), c.pads[i]) << "level " << c.LT << " earned " << c.earned << " slot " << i;
        }
        NextCase();
    }
}

TEST_F(ExtraLumbermanTest, ARewardFillsTheNextSlotWhicheverPadPaidIt) {
    // Slot 0 is filled, and slots 1 and 2 offer their pads.
    MakeExtras(4, 1);
    Find(root, "Mgr/Pad2")->SetActive(false); // the video was watched at pad 2
    Reward();
    // The worker appears in slot 1, the first free one, although the video was watched at pad 2.
    EXPECT_TRUE(WorkerShown(1));
    EXPECT_FALSE(PadShown(1));
    EXPECT_FALSE(WorkerShown(2));
    Reward();
    Reward();
    Reward(); // beyond the third slot: nothing
    EXPECT_TRUE(WorkerShown(2));
    // Reward raises the count itself: 1 + 4 rewards = 5. The count may therefore exceed the three
    // slots, and the manager has to cope with that.
    EXPECT_EQ(Storage::ExtraLumbermans.Value(), 5);
}

TEST_F(ExtraLumbermanTest, AShownWorkerSetsHisFactorysCapWithoutRefreshingItsCounters) {
    MakeExtras(5, 1);
    auto* works = FindComponent<Factory>(root, "Works");
    EXPECT_EQ(works->ProductionCap, 90);
    auto* e0 = FindComponent<ExtraLumberman>(root, "Mgr/Extra0");
    EXPECT_EQ(e0->WoodToAdd(), 3);
    // Calls the strike directly instead of waiting for a swing, so exactly one yield of 3 lands on
    // the stack.
    e0->OnMidAttack();
    EXPECT_EQ(works->productionStack->PickableCount(), 3);
}

TEST_F(ExtraLumbermanTest, FromLevelNumberTenAStrikeYieldsTheLevelNumberMinusSix) {
    MakeExtras(12, 1);
    auto* works = FindComponent<Factory>(root, "Works");
    auto* e0 = FindComponent<ExtraLumberman>(root, "Mgr/Extra0");
    e0->OnMidAttack();
    // 12 - 6 = 6 from a single strike.
    EXPECT_EQ(works->productionStack->PickableCount(), 6);
    // Fills the factory to its cap, so that the next strike finds no room.
    while (works->HasProductionCapacity())
        works->Produce();
    const int full = works->productionStack->PickableCount();
    e0->OnMidAttack();
    EXPECT_EQ(works->productionStack->PickableCount(), full) << "no room, no wood";
}

TEST_F(ExtraLumbermanTest, TheWorkersStartHalfASecondApartAndStrikeEveryOneAndAHalfSeconds) {
    MakeExtras(4, 3);
    auto* e0 = FindComponent<ExtraLumberman>(root, "Mgr/Extra0");
    auto* e2 = FindComponent<ExtraLumberman>(root, "Mgr/Extra2");
    // Slots 0 and 2 are two places apart, hence 2 x 0.5 s = 1.0 s.
    EXPECT_NEAR(e2->nextHit - e0->nextHit, 1.0f, 1e-4f);
    // The first worker strikes at once, which moves his next hit to about 1.5 s from now.
    Frames(2);
    const float first = e0->nextHit;
    EXPECT_NEAR(first - Time::time(), 1.5f, 0.05f);
    // Runs just past that next hit, so the timer has moved on exactly once.
    Seconds(1.52);
    EXPECT_NEAR(e0->nextHit - first, 1.5f, 0.05f);
}

} // namespace
} // namespace workerstest
