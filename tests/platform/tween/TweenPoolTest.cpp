// The pool: capacity, growth past it, and the reset between runs.
#include "TweenTestSupport.h"

namespace tween_test {
namespace {

class TweenPoolTest : public TweenTest {
protected:
    // The capacity is set through static calls and outlives a test, so the small sizes used here
    // are replaced with 200 and 50 before the base fixture's own teardown.
    void TearDown() override {
        Tweens::SetCapacity(200, 50);
        TweenTest::TearDown();
    }
};

TEST_F(TweenPoolTest, CapacityIsReservedAndExceedingItGrowsThePoolWithOneLogLine) {
    Tweens::SetCapacity(500, 300);
    EXPECT_EQ(Tweens::TweenerCapacity(), 500);
    EXPECT_EQ(Tweens::SequenceCapacity(), 300);
    Transform* t = Make("A");
    LogCapture capture;
    std::vector<Tween> tweens;
    for (int i = 0; i < 500; ++i)
        tweens.push_back(DO::LocalMoveX(t, 1, 1));
    for (int i = 0; i < 300; ++i)
        DO::Sequence();
    // Exactly 500 tweeners and 300 sequences are alive: reaching the capacity is silent, and the
    // log speaks when one more is made.
    EXPECT_TRUE(capture.lines.empty());
    for (int i = 0; i < 50; ++i)
        tweens.push_back(DO::LocalMoveX(t, 1, 1));
    EXPECT_EQ(capture.Count("more than 500 tweeners"), 1u);
    for (int i = 0; i < 10; ++i)
        DO::Sequence();
    EXPECT_EQ(capture.Count("more than 300 sequences"), 1u);
    EXPECT_EQ(capture.lines.size(), 2u);
    // Tweeners and sequences are counted together: 550 + 310 = 860, the tweens past the capacity
    // included.
    EXPECT_EQ(Tweens::ActiveCount(), 550 + 310);
    for (const Tween& tw : tweens)
        EXPECT_TRUE(tw.IsActive());
    Step(1);
    EXPECT_EQ(t->localPosition().x, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0); // empty sequences end at their first step
}

TEST_F(TweenPoolTest, TheWarningSpeaksOfTheCapacitySetLast) {
    // Tweens made before the game's settings apply pass the default capacity; the capacity the
    // game then sets warns again only when it is really passed.
    Transform* t = Make("A");
    // Capturing starts before the capacity changes, so the final count of two lines also proves
    // that neither SetCapacity call logs anything.
    LogCapture capture;
    Tweens::SetCapacity(2, 1);
    for (int i = 0; i < 3; ++i)
        DO::LocalMoveX(t, 1, 1);
    EXPECT_EQ(capture.Count("more than 2 tweeners"), 1u);
    Tweens::SetCapacity(5, 1);
    EXPECT_EQ(Tweens::TweenerCapacity(), 5);
    for (int i = 0; i < 2; ++i)
        DO::LocalMoveX(t, 1, 1);
    EXPECT_EQ(capture.lines.size(), 1u) << "five alive: the capacity is not passed";
    // The sixth tween passes the capacity of 5 and logs; the seventh adds no further line.
    DO::LocalMoveX(t, 1, 1);
    DO::LocalMoveX(t, 1, 1);
    EXPECT_EQ(capture.Count("Tweens: more than 5 tweeners alive at once"), 1u);
    EXPECT_EQ(capture.lines.size(), 2u);
}

TEST_F(TweenPoolTest, NestedTweensCountAsTweeners) {
    Tweens::SetCapacity(2, 1);
    Transform* t = Make("A");
    LogCapture capture;
    engine::Sequence seq = DO::Sequence();
    // The sequence takes the one sequence place and its two children take both tweener places, so
    // the free-standing tween below is the third tweener and passes the capacity of 2.
    seq.Append(DO::LocalMoveX(t, 1, 1)).Append(DO::LocalMoveY(t, 1, 1));
    EXPECT_TRUE(capture.lines.empty());
    DO::LocalMoveZ(t, 1, 1);
    EXPECT_EQ(capture.Count("more than 2 tweeners"), 1u);
}

TEST_F(TweenPoolTest, ResetDropsEveryTweenWithoutCallbacksAndOldHandlesStayInert) {
    Transform* t = Make("A");
    int calls = 0;
    Tween tw = DO::LocalMoveX(t, 1, 1).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
    engine::Sequence seq = DO::Sequence();
    seq.InsertCallback(0.5f, [&] { ++calls; });
    Tweens::Reset();
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_FALSE(seq.IsActive());
    // Made after the reset and before the old handles are used: if a stale Kill reached a reused
    // slot, this tween would die.
    Tween fresh = DO::LocalMoveY(t, 1, 1);
    tw.Kill();
    seq.Kill();
    EXPECT_TRUE(fresh.IsActive());
    Step(1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(t->localPosition(), Vector3(0, 1, 0));
}

TEST_F(TweenPoolTest, KilledSlotsAreReusedInsteadOfGrowing) {
    Tweens::SetCapacity(4, 1);
    Transform* t = Make("A");
    LogCapture capture;
    // Fifty rounds of four send 200 tweens through a capacity of 4. The 0.01 s step ends all four
    // of a round, so their slots must be free again before the next round or a growth line would
    // appear.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 4; ++i)
            DO::LocalMoveX(t, static_cast<float>(i), 0.01f);
        Step(0.01f);
    }
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

} // namespace
} // namespace tween_test
