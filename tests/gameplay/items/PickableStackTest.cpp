/*
 * Exercises the stack that carries items: how a slot index becomes a local position, how items are
 * added, flown in, shrunk or despawned, and how removal closes the gap. Items come from the pool
 * through Spawn and go to AddPickable, whose first three flags turn on the move, the shrink and
 * the despawn. Expected places are mostly taken from CalculatePosition, which one test checks
 * against plain numbers. The timed tests sample just before and just after a step is due, so a
 * changed duration shows up here.
 */
#include "ItemsTestSupport.h"

#include "framework/constants/Const.h"

namespace itemstest {
namespace {

class PickableStackTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // A plain progress curve, so that the flights below do not hang on the authored shape.
        Orvane::Constants::Const::Curves()->woodFlyToBackpack = AnimationCurve::Linear(0, 0, 1, 1);
        // Spawn takes its items from this pool, so the pool has to exist before a test lends one.
        MakePool();
        root_ = LoadFixture("stack");
        stack_ = Find<PickableStack>(root_, "Stack");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use stack_
        // without checking it.
        ASSERT_NE(stack_, nullptr);
    }
    // Items of the kinds placed onto the stack at once, as the starting pile does.
    std::vector<Pickable*> Fill(std::initializer_list<PickableType> kinds) {
        // Returned in the order of adding: on an empty stack, items[i] lies in slot i. Each has
        // the weight 1 that Spawn gives it.
        std::vector<Pickable*> items;
        for (PickableType k : kinds) {
            Pickable* p = Spawn(k, Vector3(0, 5, 0));
            stack_->AddPickable(p, false, false, false, false, 0, 1);
            items.push_back(p);
        }
        return items;
    }
    GameObject* root_ = nullptr;
    PickableStack* stack_ = nullptr;
};

// The column, row and layer count along x, z and y, in that order. A limit of 0 means no limit.
struct SlotCase {
    int maxX, maxZ, index;
    int column, row, layer;
};

TEST_F(PickableStackTest, SlotsFillColumnsThenRowsThenLayers) {
    // Distinct spacings and offsets so that every axis shows which count it took.
    stack_->X_SPACING = 1;
    stack_->Y_SPACING = 0.5f;
    stack_->Z_SPACING = 2;
    stack_->X_OFFSET = 0.25f;
    stack_->Y_OFFSET = -1;
    stack_->Z_OFFSET = 3;
    // The column is index % maxX, the row is (index / maxX) % maxZ, and the layer is index / (maxX
    // * maxZ). With limits 3 and 10 a layer holds 30 items, so index 31 is column 1, row 0, layer
    // 1, at (1.25, -0.5, 3).
    const SlotCase cases[] = {
        {3, 10, 0, 0, 0, 0},
        {3, 10, 2, 2, 0, 0},
        {3, 10, 3, 0, 1, 0},
        {3, 10, 29, 2, 9, 0},
        {3, 10, 30, 0, 0, 1},
        {3, 10, 31, 1, 0, 1},
        {1, 6, 5, 0, 5, 0},
        {1, 6, 6, 0, 0, 1},
        // No limits: one line along x.
        {0, 0, 7, 7, 0, 0},
        // No column limit: one line along x whatever the row limit.
        {0, 5, 7, 7, 0, 0},
        // Columns but no row limit: the rows run on along z and never start a layer.
        {2, 0, 9, 1, 4, 0},
        {2, 0, 40, 0, 20, 0},
    };
    // All cases share one stack: CalculatePosition works from the current limits, so changing the
    // fields is enough.
    for (const SlotCase& c : cases) {
        stack_->MAX_X_ROWS = c.maxX;
        stack_->MAX_Z_ROWS = c.maxZ;
        SCOPED_TRACE("MAX_X_ROWS " + std::to_string(c.maxX) + ", MAX_Z_ROWS " + std::to_string(c.maxZ) +
                     ", slot " + std::to_string(c.index));
        ExpectVec(stack_->CalculatePosition(c.index),
                  Vector3(0.25f + 1.0f * c.column, -1 + 0.5f * c.layer, 3 + 2.0f * c.row));
    }
}

TEST_F(PickableStackTest, ItemAddedWithoutAnimationLiesOnTheNextSlotUnderTheStack) {
    auto items = Fill({PickableType::WOOD, PickableType::WOOD, PickableType::STONE});
    ASSERT_EQ(stack_->PickableCount(), 3);
    for (int i = 0; i < 3; ++i) {
        Transform* t = items[static_cast<size_t>(i)]->transform();
        EXPECT_EQ(t->parent(), stack_->transform());
        ExpectVec(t->localPosition(), stack_->CalculatePosition(i));
        // The angles come from the item's own bagpackRotation, not from the slot.
        ExpectVec(t->localEulerAngles(), items[static_cast<size_t>(i)]->bagpackRotation, 1e-3f);
    }
}

TEST_F(PickableStackTest, CountsWeightsAndKinds) {
    auto items = Fill({PickableType::WOOD, PickableType::STONE, PickableType::WOOD});
    // Weights are changed after adding, so the sum has to use the current ones: 1 + 5 + 10 = 16.
    items[1]->SetWeight(5);
    items[2]->SetWeight(10);
    EXPECT_TRUE(stack_->HasPickable());
    EXPECT_EQ(stack_->PickableCount(), 3);
    EXPECT_EQ(stack_->WeightedPickableCount(), 16);
    EXPECT_TRUE(stack_->HasPickableType(PickableType::STONE));
    EXPECT_FALSE(stack_->HasPickableType(PickableType::CORN));
    // NONE is a kind of its own here, not "any".
    EXPECT_FALSE(stack_->HasPickableType(PickableType::NONE));
}

TEST_F(PickableStackTest, RemovingAnyKindTakesTheTopItemAndLeavesTheRest) {
    auto items = Fill({PickableType::WOOD, PickableType::WOOD, PickableType::WOOD});
    // For removal NONE does mean any kind, unlike in HasPickableType, and the last item added goes
    // first.
    EXPECT_EQ(stack_->RemovePickable(PickableType::NONE), items[2]);
    EXPECT_EQ(items[2]->transform()->parent(), nullptr);
    ASSERT_EQ(stack_->PickableCount(), 2);
    ExpectVec(items[0]->transform()->localPosition(), stack_->CalculatePosition(0));
    ExpectVec(items[1]->transform()->localPosition(), stack_->CalculatePosition(1));
}

TEST_F(PickableStackTest, RemovingAKindTakesItsFirstItemAndMovesTheOthersUpASlot) {
    auto items = Fill({PickableType::WOOD, PickableType::STONE, PickableType::WOOD, PickableType::STONE});
    // The world place is noted before the removal, because local coordinates change their meaning
    // once the parent is gone.
    const Vector3 worldBefore = items[1]->transform()->position();
    // The stones are at 1 and 3. The lower one is taken, not the top one, and the items from 2 and
    // 3 close up to 1 and 2.
    EXPECT_EQ(stack_->RemovePickable(PickableType::STONE), items[1]);
    // Detached where it stood.
    EXPECT_EQ(items[1]->transform()->parent(), nullptr);
    ExpectVec(items[1]->transform()->position(), worldBefore);
    ASSERT_EQ(stack_->PickableCount(), 3);
    EXPECT_EQ(stack_->stack[1].Get(), items[2]);
    EXPECT_EQ(stack_->stack[2].Get(), items[3]);
    // No frame has run since the removal, so the others are moved at once, without a flight.
    ExpectVec(items[2]->transform()->localPosition(), stack_->CalculatePosition(1));
    ExpectVec(items[3]->transform()->localPosition(), stack_->CalculatePosition(2));
}

TEST_F(PickableStackTest, RemovingWhatIsNotThereGivesNothingAndChangesNothing) {
    // An empty stack gives null both for any kind and for a named one.
    EXPECT_EQ(stack_->RemovePickable(PickableType::NONE), nullptr);
    EXPECT_EQ(stack_->RemovePickable(PickableType::WOOD), nullptr);
    auto items = Fill({PickableType::WOOD, PickableType::WOOD});
    EXPECT_EQ(stack_->RemovePickable(PickableType::CORN), nullptr);
    EXPECT_EQ(stack_->PickableCount(), 2);
    EXPECT_EQ(items[1]->transform()->parent(), stack_->transform());
}

TEST_F(PickableStackTest, ItemsAddedWithDespawnAreNeverKeptAndAllAimAtTheSameSlot) {
    Fill({PickableType::WOOD});
    Pickable* a = Spawn(PickableType::WOOD, Vector3(4, 0, 0));
    Pickable* b = Spawn(PickableType::WOOD, Vector3(-4, 0, 2));
    stack_->AddPickable(a, true, false, true, false, 0, 1);
    stack_->AddPickable(b, true, false, true, false, 0, 1);
    // Items to be despawned are not counted, so after one kept item the next free slot stays 1 for
    // both a and b.
    EXPECT_EQ(stack_->PickableCount(), 1);
    // At 0.55 s the flights are over but the items are still lent; by 0.65 s both are back in the
    // pool.
    Seconds(0.55);
    ExpectVec(a->transform()->localPosition(), stack_->CalculatePosition(1));
    ExpectVec(b->transform()->localPosition(), stack_->CalculatePosition(1));
    EXPECT_FALSE(InPool(a));
    Seconds(0.1);
    EXPECT_TRUE(InPool(a));
    EXPECT_TRUE(InPool(b));
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_EQ(stack_->PickableCount(), 1);
}

TEST_F(PickableStackTest, DespawnAfterAddingRunsOnRealTimeWhileGameTimeStands) {
    Pickable* p = Spawn(PickableType::WOOD, Vector3(4, 0, 0));
    stack_->AddPickable(p, true, false, true, false, 0, 1);
    // Seconds still advances real time at scale 0, so the despawn comes due between 0.5 and 0.65 s
    // while the flight stands still.
    Time::SetTimeScale(0);
    Seconds(0.5);
    EXPECT_FALSE(InPool(p));
    Seconds(0.15);
    EXPECT_TRUE(InPool(p));
    // The flight runs on game time: the item went back from where it was put.
    ExpectVec(p->transform()->position(), Vector3(4, 0, 0));
}

TEST_F(PickableStackTest, AnEarlierDespawnLeavesTheItemAloneOnceThePoolHasLentItAgain) {
    Pickable* p = Spawn(PickableType::WOOD, Vector3(4, 0, 0));
    stack_->AddPickable(p, false, false, true, false, 0, 1);
    // Back to the pool early (a level change) and lent again for a new use.
    p->DespawnImmediately();
    Pickable* again = Spawn(PickableType::WOOD, Vector3(0, 0, 0));
    // The new use has to get the same object, or the old despawn could not hit it and the test
    // would prove nothing.
    ASSERT_EQ(again, p);
    // Well past the 0.65 s by which a despawn after adding has run.
    Seconds(1.0);
    EXPECT_FALSE(InPool(p));
}

TEST_F(PickableStackTest, AxisMoveReachesTheSlotInHalfASecond) {
    Pickable* p = Spawn(PickableType::WOOD, Vector3(3, 2, -1));
    stack_->AddPickable(p, true, false, false, false, 0, 1);
    // Halfway through, the item must still be clearly off the slot, which rules out a jump to the
    // end.
    Seconds(0.25);
    EXPECT_GT(Distance(p->transform()->localPosition(), stack_->CalculatePosition(0)), 0.05f);
    Seconds(0.3);
    ExpectVec(p->transform()->localPosition(), stack_->CalculatePosition(0));
}

TEST_F(PickableStackTest, CurveFlightLandsExactlyOnTheSlot) {
    // Chooses the curve flight in place of the axis moves. It is set before AddPickable, which
    // starts the flight.
    stack_->SphericalMoveAnimation = true;
    Fill({PickableType::WOOD, PickableType::WOOD});
    Pickable* p = Spawn(PickableType::WOOD, Vector3(3, 2, -1));
    stack_->AddPickable(p, true, false, false, false, 0, 1);
    Seconds(0.35);
    EXPECT_GT(Distance(p->transform()->localPosition(), stack_->CalculatePosition(2)), 0.05f);
    Seconds(0.4);
    // Compared exactly, without a tolerance: the flight must end on the slot itself and not on a
    // curve value close to it.
    EXPECT_EQ(p->transform()->localPosition(), stack_->CalculatePosition(2));
}

TEST_F(PickableStackTest, ShrinkWaitsThenEndsAtAFifthAndStopsTheAxisMove) {
    Pickable* p = Spawn(PickableType::WOOD, Vector3(3, 2, -1));
    const Vector3 scale = p->transform()->localScale();
    stack_->AddPickable(p, true, true, false, false, 0, 1);
    // Read right after adding, when the item already has its place under the stack. A match at the
    // end therefore means that the axis move was stopped before its first step, not partway.
    const Vector3 start = p->transform()->localPosition();
    // The shrink has not begun at 0.25 s, and by 0.75 s it is complete.
    Seconds(0.25);
    ExpectVec(p->transform()->localScale(), scale);
    Seconds(0.5);
    ExpectVec(p->transform()->localScale(), scale * 0.2f);
    // The shrink killed the item's axis moves: it shrank where it stood.
    ExpectVec(p->transform()->localPosition(), start);
}

TEST_F(PickableStackTest, ShrinkLeavesTheCurveFlightGoing) {
    stack_->SphericalMoveAnimation = true;
    Pickable* p = Spawn(PickableType::WOOD, Vector3(3, 2, -1));
    stack_->AddPickable(p, true, true, false, false, 0, 1);
    // By now both the shrink and the flight are over. Unlike the axis moves, the curve flight is
    // not stopped by the shrink, so the item reaches slot 0 exactly.
    Seconds(0.8);
    EXPECT_EQ(p->transform()->localPosition(), stack_->CalculatePosition(0));
}

} // namespace
} // namespace itemstest
