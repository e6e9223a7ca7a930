// Tweeners: transform and value tweens, relative ends, delays, loops, callbacks and controls.
#include <functional>
#include <string>
#include <vector>

#include "TweenTestSupport.h"

namespace tween_test {
namespace {

using TweenerTest = TweenTest;

TEST_F(TweenerTest, LocalMoveTakesTheDefaultEaseAndLandsExactlyOnTheEnd) {
    Transform* t = Make("A");
    DO::LocalMove(t, Vector3(10, 0, -4), 1.0f);
    Step(0.5f);
    ExpectVec(t->localPosition(), Vector3(7.5f, 0, -3)); // out-quad at half time: 0.75
    Step(0.5f);
    // Compared without a tolerance: the last step must leave the given end itself, not a sum that
    // comes close to it.
    EXPECT_EQ(t->localPosition(), Vector3(10, 0, -4));
}

TEST_F(TweenerTest, WorldMoveUnderAMovedParentReachesTheWorldPoint) {
    Transform* parent = Make("Parent", Vector3(5, 1, 0));
    parent->SetLocalScale(Vector3(2));
    Transform* child = Make("Child");
    // The child stands at its parent's origin, which is (5, 1, 0) in the world. The parent's
    // offset and its scale of 2 make local and world values differ, so a tween that wrote the end
    // as a local position would miss.
    child->SetParent(parent, false);
    DO::Move(child, Vector3(1, 2, 3), 0.4f).SetEase(Ease::Linear);
    Step(0.2f);
    ExpectVec(child->position(), (Vector3(5, 1, 0) + Vector3(1, 2, 3)) * 0.5f);
    Step(0.2f);
    ExpectVec(child->position(), Vector3(1, 2, 3));
}

TEST_F(TweenerTest, AxisMovesOnOneTransformEachKeepToTheirOwnAxis) {
    // The treasure chest flies with three single-axis tweens side by side.
    Transform* t = Make("Chest", Vector3(0, 5, 0));
    DO::MoveX(t, 4, 1).SetEase(Ease::Linear);
    DO::MoveZ(t, -2, 1).SetEase(Ease::Linear);
    DO::MoveY(t, -1.6f, 1).SetEase(Ease::Linear);
    Step(0.5f);
    // Half of the way on each axis: y goes from 5 to -1.6, so 5 - 6.6 x 0.5 = 1.7. A tween that
    // wrote the whole position would undo what the other two had written.
    ExpectVec(t->position(), Vector3(2, 1.7f, -1));
    Step(0.5f);
    ExpectVec(t->position(), Vector3(4, -1.6f, -2));
}

TEST_F(TweenerTest, LocalAxisMoveAndScaleAxesLeaveTheOtherAxesAlone) {
    Transform* t = Make("Button");
    // The odd z scale of 3 is a marker: it shows whether an axis tween writes an axis that is not
    // its own.
    t->SetLocalScale(Vector3(1, 1, 3));
    DO::ScaleX(t, 0.9f, 0.1f);
    DO::ScaleY(t, 0.9f, 0.1f);
    DO::LocalMoveY(t, 2, 0.1f);
    Step(0.1f);
    ExpectVec(t->localScale(), Vector3(0.9f, 0.9f, 3));
    ExpectVec(t->localPosition(), Vector3(0, 2, 0));
}

TEST_F(TweenerTest, UniformAndVectorScale) {
    Transform* a = Make("A");
    Transform* b = Make("B");
    // A single number is the end for all three axes; the vector form below gives each axis its own
    // end.
    DO::Scale(a, 0.0f, 0.3f);
    DO::Scale(b, Vector3(1, 2, 3), 0.3f);
    Step(0.3f);
    EXPECT_EQ(a->localScale(), Vector3(0));
    EXPECT_EQ(b->localScale(), Vector3(1, 2, 3));
}

TEST_F(TweenerTest, RelativeEndIsStartPlusValueWithTheStartReadWhenTheTweenStarts) {
    Transform* t = Make("Label", Vector3(0, 1, 0));
    DO::LocalMoveY(t, 4, 1).SetRelative().SetDelay(0.5f).SetEase(Ease::Linear);
    // Moved during the delay: the tween starts from where it stands when the delay is over.
    t->SetLocalPosition(Vector3(0, 2, 0));
    Step(0.25f);
    t->SetLocalPosition(Vector3(0, 3, 0));
    Step(0.25f); // delay over, exactly at the start
    Step(0.5f);
    // The start is read as 3 when the delay ends, so the end is 3 + 4 = 7 and half time gives 5. A
    // start read when the tween was made (1) would give 3 here.
    EXPECT_NEAR(t->localPosition().y, 5.0f, 1e-5f);
    Step(0.5f);
    EXPECT_NEAR(t->localPosition().y, 7.0f, 1e-5f);
}

TEST_F(TweenerTest, RelativeVectorAndValueTweens) {
    Transform* t = Make("A", Vector3(1, 1, 1));
    float f = 10;
    DO::Move(t, Vector3(1, 0, -1), 1).SetRelative();
    DO::Float([&] { return f; }, [&](float v) { f = v; }, -4, 1).SetRelative();
    Step(1);
    // The offset is added per component: (1, 1, 1) + (1, 0, -1) = (2, 1, 0). The float ends at 10
    // - 4 = 6 in the same way.
    ExpectVec(t->position(), Vector3(2, 1, 0));
    EXPECT_FLOAT_EQ(f, 6);
}

TEST_F(TweenerTest, AnimationCurveShapesTheProgress) {
    // A curve that rises to 1 at half time and falls back to 0: a relative hop that lands home.
    AnimationCurve hop({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    Transform* t = Make("Chest", Vector3(0, -1.6f, 0));
    DO::MoveY(t, -1.6f, 1).SetRelative().SetEase(hop);
    Step(0.5f);
    EXPECT_NEAR(t->position().y, -3.2f, 1e-5f); // ground height + ground height x c(0.5)
    Step(0.25f);
    EXPECT_NEAR(t->position().y, -1.6f + -1.6f * hop.Evaluate(0.75f), 1e-5f);
    Step(0.25f);
    // The curve is 0 at its end, so the finished tween rests on its start value. Writing the plain
    // end value on completion would leave the chest at -3.2.
    EXPECT_NEAR(t->position().y, -1.6f, 1e-5f);
}

TEST_F(TweenerTest, DelayHoldsTheStartAndItsLeftoverTimeCarriesOn) {
    Transform* t = Make("A");
    int starts = 0;
    Tween tw = DO::LocalMoveX(t, 10, 1).SetEase(Ease::Linear).SetDelay(0.3f).OnStart([&] { ++starts; });
    Step(0.2f);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(t->localPosition().x, 0);
    EXPECT_EQ(tw.Elapsed(), 0);
    Step(0.2f); // 0.1 s past the delay
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-5f);
    // Elapsed time leaves the delay out: 0.4 s have passed since the tween was made, but it has
    // run for 0.1 s.
    EXPECT_NEAR(tw.Elapsed(), 0.1f, 1e-6f);
}

TEST_F(TweenerTest, RestartLoopsRunFromTheStartEachTimeAndCompleteOnce) {
    Transform* t = Make("A");
    int completes = 0;
    Tween tw = DO::LocalMoveX(t, 2, 1).SetEase(Ease::Linear).SetLoops(2).OnComplete([&] { ++completes; });
    Step(0.75f);
    EXPECT_NEAR(t->localPosition().x, 1.5f, 1e-5f);
    Step(0.75f); // half-way through the second loop
    EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-5f);
    // By default the elapsed time spans all loops; with false it is the time inside the current
    // loop, 1.5 - 1 = 0.5.
    EXPECT_NEAR(tw.Elapsed(), 1.5f, 1e-5f);
    EXPECT_NEAR(tw.Elapsed(false), 0.5f, 1e-5f);
    EXPECT_EQ(completes, 0);
    // Total time is now 2.25 s, past the 2 s of both loops: the surplus is dropped and x rests on
    // the end instead of wrapping into a third run.
    Step(0.75f);
    EXPECT_EQ(t->localPosition().x, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenerTest, YoyoLoopsRunBackToTheStart) {
    Transform* t = Make("A");
    DO::LocalMoveY(t, 0.5f, 1).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    // Out and back over 0.5 in 1 s per run: 0.25 s gives 0.125 and 0.75 s gives 0.375. At 1.25 s
    // the way back is a quarter done, so 0.375 comes again.
    const float expected[] = {0.125f, 0.375f, 0.375f, 0.125f, 0.125f};
    Step(0.25f);
    EXPECT_NEAR(t->localPosition().y, expected[0], 1e-5f);
    Step(0.5f);
    EXPECT_NEAR(t->localPosition().y, expected[1], 1e-5f);
    Step(0.5f); // 1.25 s: coming back
    EXPECT_NEAR(t->localPosition().y, expected[2], 1e-5f);
    Step(0.5f); // 1.75 s
    EXPECT_NEAR(t->localPosition().y, expected[3], 1e-5f);
    Step(0.5f); // 2.25 s: out again
    EXPECT_NEAR(t->localPosition().y, expected[4], 1e-5f);
}

TEST_F(TweenerTest, YoyoWithAnEasePlaysTheEaseBackwards) {
    Transform* t = Make("A");
    DO::LocalMoveX(t, 1, 1).SetEase(Ease::InQuad).SetLoops(2, LoopType::Yoyo);
    Step(1.25f); // a quarter of the way back: the value at 0.75 of the way out
    // The way back mirrors time, not the ease: in-quad at 0.75 is 0.75 x 0.75 = 0.5625. Easing the
    // return afresh would give 1 - 0.25 x 0.25 = 0.9375.
    EXPECT_NEAR(t->localPosition().x, 0.5625f, 1e-5f);
    Step(0.75f);
    // An even number of yoyo runs ends at the start, so completion must leave 0 here and not the
    // tween's end value of 1.
    EXPECT_EQ(t->localPosition().x, 0);
}

TEST_F(TweenerTest, EndlessLoopsNeverCompleteAndCannotBeCompleted) {
    Transform* t = Make("Glow");
    int completes = 0;
    Tween tw = DO::LocalRotate(t, Vector3(0, 0, -360), 5, RotateMode::Beyond360)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1, LoopType::Restart)
                   .OnComplete([&] { ++completes; });
    Step(1.0f / 60, 60 * 60); // a minute
    EXPECT_TRUE(tw.IsActive());
    // A duration of -1 stands for a tween that has no end.
    EXPECT_EQ(tw.Duration(), -1.0f);
    tw.Complete(true);
    EXPECT_TRUE(tw.IsActive());
    // The count covers tweens that were really completed, so an endless one on this target adds
    // nothing and stays alive.
    EXPECT_EQ(Tweens::Complete(t), 0);
    tw.Kill(true); // killing still kills; there is no end to run
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(completes, 0);
}

TEST_F(TweenerTest, ManyLoopsInOneLongStepKeepTheirPhase) {
    Transform* t = Make("Truck");
    DO::LocalMoveY(t, 0.02f, 0.07f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Step(1.0f / 3.0f); // 4.76 one-way runs: the fifth run, going out again, 0.76 of the way
    // Four runs (0.28 s) cancel out in pairs, which leaves 0.0533 s of an outward run: 0.02 x
    // 0.0533 / 0.07 is about 0.0152. A step that handled just one loop end would lose this phase.
    EXPECT_NEAR(t->localPosition().y, 0.02f * (1.0f / 3.0f - 4 * 0.07f) / 0.07f, 1e-5f);
}

TEST_F(TweenerTest, CallbacksRunInLifeOrder) {
    Transform* t = Make("A");
    std::vector<std::string> log;
    DO::Scale(t, 2.0f, 0.2f)
        .OnStart([&] { log.push_back("start"); })
        .OnUpdate([&] { log.push_back("update"); })
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("kill"); });
    // The first step starts the tween and updates it. The second reaches 0.2 s, where the update
    // still comes before completion and the kill comes last. The third finds the tween gone and
    // must add nothing to the log.
    Step(0.1f, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update", "complete", "kill"}));
}

TEST_F(TweenerTest, KillStopsWhereItStandsAndCompleteJumpsToTheEnd) {
    struct Case {
        const char* name;
        bool complete;
        float expectedX;
        int expectedCompletes;
    };
    for (const Case& c : {Case{"kill", false, 5.0f, 0}, Case{"kill and complete", true, 10.0f, 1}}) {
        SCOPED_TRACE(c.name);
        Transform* t = Make("A");
        int completes = 0, kills = 0;
        Tween tw =
            DO::LocalMoveX(t, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; }).OnKill([&] {
                ++kills;
            });
        Step(0.5f);
        tw.Kill(c.complete);
        EXPECT_FALSE(tw.IsActive());
        // A further half second is stepped after the kill: x must stay at 5 in the plain case, and
        // at 10 in the completed case.
        Step(0.5f);
        EXPECT_NEAR(t->localPosition().x, c.expectedX, 1e-5f);
        EXPECT_EQ(completes, c.expectedCompletes);
        // OnKill runs once in both cases; completing on the way out does not make it run a second
        // time.
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(TweenerTest, CompleteWithOrWithoutCallbacks) {
    for (bool withCallbacks : {false, true}) {
        SCOPED_TRACE(withCallbacks);
        Transform* t = Make("A");
        int starts = 0, completes = 0;
        Tween tw = DO::LocalMoveX(t, 3, 1).SetLoops(3, LoopType::Yoyo).SetDelay(5).OnStart([&] { ++starts; });
        // The handle still takes a callback after the chain that made the tween; OnComplete is set
        // in a statement of its own here.
        tw.OnComplete([&] { ++completes; });
        tw.Complete(withCallbacks);                     // before the delay is over, even
        EXPECT_NEAR(t->localPosition().x, 3.0f, 1e-6f); // three one-way runs end out there
        EXPECT_FALSE(tw.IsActive());
        // The flag governs OnStart as well as OnComplete: with it, a tween completed inside its
        // delay still reports its start first; without it, the value jumps in silence.
        EXPECT_EQ(starts, withCallbacks ? 1 : 0);
        EXPECT_EQ(completes, withCallbacks ? 1 : 0);
    }
}

TEST_F(TweenerTest, DeadHandlesAreInertEvenAfterTheirSlotIsReused) {
    Transform* t = Make("A");
    Tween old = DO::LocalMoveX(t, 1, 0.1f);
    Step(0.1f); // completes; the slot is recycled at the end of the step
    EXPECT_FALSE(old.IsActive());
    Tween fresh = DO::LocalMoveY(t, 1, 1);
    // The test depends on this: both handles name the same slot, so something besides the index
    // has to tell the old tween from the fresh one.
    EXPECT_EQ(fresh.handle().index, old.handle().index);
    old.Kill();
    old.Pause();
    // Endless loops on the fresh tween would keep it from ending, and the other ease would change
    // its path; the checks below would show either.
    old.SetLoops(-1).SetEase(Ease::InBack);
    EXPECT_TRUE(fresh.IsPlaying());
    Step(1);
    EXPECT_EQ(t->localPosition().y, 1); // the fresh tween kept its own settings and ran
    EXPECT_FALSE(Tween{}.IsActive());
}

TEST_F(TweenerTest, KillByTargetDropsEndCallbacksUnlessAskedToComplete) {
    Transform* a = Make("A");
    Transform* b = Make("B");
    std::vector<std::string> log;
    DO::Scale(a, 2.0f, 1).OnComplete([&] { log.push_back("a scale"); });
    DO::LocalMoveX(a, 5, 1).OnComplete([&] { log.push_back("a move"); });
    DO::Scale(b, 3.0f, 1).OnComplete([&] { log.push_back("b"); });
    Step(0.5f);
    // The return value is the number of tweens killed: the scale and the move both belong to this
    // transform, while the tween on b runs on.
    EXPECT_EQ(Tweens::Kill(a), 2);
    EXPECT_TRUE(log.empty());
    // The default out-quad ease is at 0.75 after half the time, so the scale is 1 + 0.75 = 1.75.
    EXPECT_NEAR(a->localScale().x, 1.75f, 1e-5f); // left where it stood
    EXPECT_EQ(Tweens::Kill(b, true), 1);
    EXPECT_EQ(log, std::vector<std::string>{"b"});
    EXPECT_EQ(b->localScale(), Vector3(3));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenerTest, SetTargetMakesATweenFindableByAnotherObject) {
    Transform* avatar = Make("Avatar");
    GameObject* character = GameObject::Create("Character");
    // The tween moves the avatar but belongs to the character, so killing by the character finds
    // it while the y move stays with the avatar.
    DO::LocalMoveX(avatar, 5, 1).SetTarget(character);
    DO::LocalMoveY(avatar, 5, 1);
    EXPECT_EQ(Tweens::Kill(character), 1);
    Step(1);
    // x is still 0 because its tween died before the first step; y ran its full second.
    EXPECT_EQ(avatar->localPosition(), Vector3(0, 5, 0));
}

TEST_F(TweenerTest, CompleteByTargetFinishesRunningTweensAtOnce) {
    // The button press: whatever runs on the scaled object jumps to its end first.
    Transform* t = Make("Button");
    DO::ScaleX(t, 0.9f, 0.1f);
    DO::ScaleY(t, 0.9f, 0.1f);
    // Half of the 0.1 s has passed, so both tweens are under way and Complete has to carry them
    // over the rest.
    Step(0.05f);
    EXPECT_EQ(Tweens::Complete(t), 2);
    EXPECT_EQ(t->localScale(), Vector3(0.9f, 0.9f, 1));
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenerTest, KillByIdAndKillAll) {
    Transform* t = Make("A");
    int kills = 0;
    DO::LocalMoveX(t, 1, 1).SetId("toast").OnKill([&] { ++kills; });
    DO::LocalMoveY(t, 1, 1).SetId("toast").OnKill([&] { ++kills; });
    DO::LocalMoveZ(t, 1, 1).OnKill([&] { ++kills; });
    EXPECT_EQ(Tweens::KillById("toast"), 2);
    // The id finds nothing the second time, because killed tweens no longer count; the z move has
    // no id and is left for KillAll.
    EXPECT_EQ(Tweens::KillById("toast"), 0);
    Tweens::KillAll();
    // OnKill runs for tweens killed by id and by KillAll alike: two and one.
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenerTest, TweenOnADestroyedTargetDiesQuietly) {
    GameObject* g = GameObject::Create("Tree");
    float volume = 0;
    int calls = 0;
    Tween move = DO::LocalMoveX(g->transform(), 5, 1).OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
    Tween fade = DO::Fade(
                     g, [&] { return volume; }, [&](float v) { volume = v; }, 1, 1)
                     .OnUpdate([&] { ++calls; });
    Step(0.5f);
    const float heldVolume = volume;
    // The fade's OnUpdate counted during the first step; clearing the counter leaves just the
    // calls made after the destruction.
    calls = 0;
    LogCapture capture;
    DestroyNow(g);
    Step(0.5f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(volume, heldVolume); // the setter was not called again
    // Not even OnKill runs when the target is gone, unlike an explicit kill, so a callback cannot
    // rely on it for cleaning up after a destroyed object.
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenerTest, DestructionPendingUntilTheEndOfTheFrameStillCountsAsAlive) {
    GameObject* g = GameObject::Create("Item");
    Tween tw = DO::LocalMoveX(g->transform(), 4, 1).SetEase(Ease::Linear);
    Engine::Destroy(g); // takes effect at the end of the frame
    Step(0.5f);
    // A tween must not treat a requested destruction as done: the object is still there and the
    // move goes on, half of 4 after half a second.
    EXPECT_TRUE(tw.IsActive());
    EXPECT_NEAR(g->transform()->localPosition().x, 2.0f, 1e-5f);
}

TEST_F(TweenerTest, ShortestRotationTakesTheShortWayRound) {
    Transform* t = Make("A");
    DO::LocalRotate(t, Vector3(0, 270, 0), 1).SetEase(Ease::Linear);
    Step(0.5f);
    // 270 degrees is the same turn as -90, and the default mode takes that shorter way, so the
    // half-way point is -45 and not 135.
    ExpectRotation(t->localRotation(), Quat::Euler(0, -45, 0));
    Step(0.5f);
    ExpectRotation(t->localRotation(), Quat::Euler(0, 270, 0));
}

TEST_F(TweenerTest, Beyond360TurnsThroughTheWholeAngle) {
    Transform* spun = Make("Spun");
    Transform* still = Make("Still");
    DO::LocalRotate(spun, Vector3(0, 0, -360), 1, RotateMode::Beyond360).SetEase(Ease::Linear);
    DO::LocalRotate(still, Vector3(0, 0, -360), 1).SetEase(Ease::Linear);
    Step(0.25f);
    // Beyond360 interpolates the angle itself, so a quarter of the time gives a quarter of -360.
    // Between the two end rotations alone there would be nothing to turn, as the other transform
    // shows.
    ExpectRotation(spun->localRotation(), Quat::Euler(0, 0, -90));
    ExpectRotation(still->localRotation(), Quat::identity); // -360 is where it already is
    Step(0.25f);
    ExpectRotation(spun->localRotation(), Quat::Euler(0, 0, -180));
    Step(0.5f);
    ExpectRotation(spun->localRotation(), Quat::identity);
}

TEST_F(TweenerTest, RockingBoatSwingsBetweenItsEulerAngles) {
    Transform* boat = Make("Boat");
    boat->SetLocalRotation(Quat::Euler(3, 90, 0));
    DO::LocalRotate(boat, Vector3(-3, 90, 0), 3, RotateMode::Beyond360)
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
    Step(1.5f);
    // The angles are interpolated axis by axis: x goes from 3 to -3 and in-out-sine is at one half
    // at half time, so x is 0 while y keeps its 90.
    ExpectRotation(boat->localRotation(), Quat::Euler(0, 90, 0));
    Step(1.5f);
    ExpectRotation(boat->localRotation(), Quat::Euler(-3, 90, 0));
    // One whole run back: the yoyo ends where the boat's rotation was when the tween started.
    Step(3.0f);
    ExpectRotation(boat->localRotation(), Quat::Euler(3, 90, 0));
}

TEST_F(TweenerTest, RelativeRotationAddsTheAnglesAndWorldRotationHonoursTheParent) {
    Transform* parent = Make("Parent");
    parent->SetRotation(Quat::Euler(0, 90, 0));
    Transform* t = Make("Child");
    t->SetParent(parent, false);
    DO::LocalRotate(t, Vector3(0, 720, 0), 1).SetRelative().SetEase(Ease::Linear);
    Step(0.125f);
    // A relative rotation turns through the added angle in full: 720 x 0.125 = 90. Two whole turns
    // would otherwise look like no rotation at all.
    ExpectRotation(t->localRotation(), Quat::Euler(0, 90, 0));
    Step(0.875f);
    DO::Rotate(t, Vector3(0, 45, 0), 0.1f);
    Step(0.1f);
    ExpectRotation(t->rotation(), Quat::Euler(0, 45, 0));
    // The parent is turned by 90, so a world angle of 45 needs a local angle of 45 - 90 = -45.
    ExpectRotation(t->localRotation(), Quat::Euler(0, -45, 0));
}

TEST_F(TweenerTest, ValueTweensOfEveryKind) {
    float f = 0;
    int n = 0;
    Vector2 v2(0);
    Vector3 v3(0);
    Color col(0, 0, 0, 0);
    DO::Float([&] { return f; }, [&](float v) { f = v; }, 2, 1).SetEase(Ease::Linear);
    DO::Int([&] { return n; }, [&](int v) { n = v; }, 10, 1).SetEase(Ease::Linear);
    DO::Vector2([&] { return v2; }, [&](engine::Vector2 v) { v2 = v; }, engine::Vector2(2, 4), 1)
        .SetEase(Ease::Linear);
    DO::Vector3([&] { return v3; }, [&](engine::Vector3 v) { v3 = v; }, engine::Vector3(1, 2, 3), 1)
        .SetEase(Ease::Linear);
    // The null first argument gives the colour tween no owner; it runs all the same, so an absent
    // owner must not be taken for a destroyed one.
    DO::Color(
        nullptr, [&] { return col; }, [&](engine::Color c) { col = c; }, engine::Color(1, 0.5f, 0, 1), 1)
        .SetEase(Ease::Linear);
    Step(0.26f);
    EXPECT_NEAR(f, 0.52f, 1e-5f);
    EXPECT_EQ(n, 3); // 2.6 rounds to 3
    EXPECT_NEAR(v2.y, 1.04f, 1e-5f);
    ExpectVec(v3, Vector3(0.26f, 0.52f, 0.78f));
    EXPECT_NEAR(col.g, 0.13f, 1e-5f);
    EXPECT_NEAR(col.a, 0.26f, 1e-5f);
    // This passes the end by 0.01 s. The exact comparisons below require the given ends, with no
    // overshoot and no rounding left over.
    Step(0.75f);
    EXPECT_EQ(f, 2);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(v2, engine::Vector2(2, 4));
    EXPECT_EQ(v3, engine::Vector3(1, 2, 3));
    EXPECT_EQ(col, engine::Color(1, 0.5f, 0, 1));
}

TEST_F(TweenerTest, FloatsWrittenInPlaceTweenLikeSetterFloatsAndDieWithTheirOwner) {
    GameObject* owner = GameObject::Create("Group");
    float inPlace = 1, viaSetter = 1, relative = 1, orphan = 0;
    DO::Float(&inPlace, 3, 1, owner).SetEase(Ease::InOutSine);
    DO::Float([&] { return viaSetter; }, [&](float v) { viaSetter = v; }, 3, 1).SetEase(Ease::InOutSine);
    // The relative end is 1 + 2 = 3, reached after 1 s; the second yoyo run brings the value back
    // to 1 at 2 s.
    DO::Float(&relative, 2, 1).SetRelative().SetLoops(2, LoopType::Yoyo);
    Step(0.3f);
    // Writing through the pointer and writing through a setter must give identical floats, hence
    // no tolerance.
    EXPECT_EQ(inPlace, viaSetter); // the same value, to the bit
    EXPECT_GT(inPlace, 1);
    Step(0.7f);
    EXPECT_EQ(inPlace, 3);
    EXPECT_EQ(relative, 3);
    Step(1.0f);
    EXPECT_EQ(relative, 1);
    // The tween writes to a bare pointer, so the owner is what tells it when to stop: after the
    // destruction the float keeps its 0.5.
    Tween dies = DO::Float(&orphan, 1, 1, owner).SetEase(Ease::Linear);
    Step(0.5f);
    LogCapture capture;
    DestroyNow(owner);
    Step(0.25f);
    EXPECT_FALSE(dies.IsActive());
    EXPECT_EQ(orphan, 0.5f) << "nothing written once its owner is gone";
    EXPECT_TRUE(capture.lines.empty());
    // A null pointer is refused when the tween is made: the handle is inert and there is nothing
    // to step.
    EXPECT_FALSE(DO::Float(static_cast<float*>(nullptr), 1, 1).IsActive());
}

// In-place floats side by side with tweens that each differ in one way (paused, with an OnUpdate,
// with an owner, on unscaled time, still in their delay, on a curve, at a loop's end, written
// through a setter): each in-place float matches, to the bit, its twin written through a setter,
// and an OnUpdate sees the floats after it still at their last step's value.
TEST_F(TweenerTest, RowsOfInPlaceFloatsStepInOrderBesideTweensThatDifferInOneWay) {
    // A row is one way in which a tween can differ; setUp is applied alike to the row's three
    // in-place floats and to their setter twin.
    struct Row {
        const char* name;
        std::function<void(Tween&)> setUp;
    };
    GameObject* owner = GameObject::Create("Owner");
    const AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    const std::vector<Row> rows = {
        {"plain", [](Tween&) {}},
        {"paused", [](Tween&) {}}, // paused once running, below
        {"owned", [&](Tween& t) { t.SetTarget(owner); }},
        {"unscaled time", [](Tween& t) { t.SetUpdate(true); }},
        {"delayed", [](Tween& t) { t.SetDelay(0.35f); }},
        {"curve", [&](Tween& t) { t.SetEase(curve); }},
        {"short yoyo", [](Tween& t) { t.SetLoops(-1, LoopType::Yoyo); }},
        {"linear", [](Tween& t) { t.SetEase(Ease::Linear); }},
        {"out back", [](Tween& t) { t.SetEase(Ease::OutBack); }},
    };
    const size_t n = rows.size();
    // Three in-place floats per row, then the row's setter twin: the middle one has an OnUpdate
    // that reads the third.
    std::vector<float> placed(3 * n, 1.0f), twins(n, 1.0f);
    std::vector<std::vector<float>> seenByUpdate(n);
    std::vector<int> updates(n, 0);
    std::vector<Tween> pausedLater;
    for (size_t r = 0; r < n; ++r) {
        // The yoyo's 0.25 s does not divide evenly into steps of 0.1 s, so its loop ends fall
        // inside steps. The other durations grow by 0.1 s a row, so those tweens end in different
        // steps. The names are compared as text, not as pointers.
        const float seconds = rows[r].name == std::string("short yoyo") ? 0.25f : 1.0f + 0.1f * r;
        const float end = 2.0f + static_cast<float>(r);
        for (size_t k = 0; k < 3; ++k) {
            // The tween keeps a raw pointer into the vector, as the twin's lambdas do below; both
            // vectors have their full size already and must not grow while the tweens live.
            Tween t = DO::Float(&placed[3 * r + k], end, seconds);
            rows[r].setUp(t);
            if (rows[r].name == std::string("paused")) pausedLater.push_back(t);
            if (k == 1) {
                // The third float's tween is made after this one, so it is stepped later; that is
                // why the callback must find its old value.
                float* third = &placed[3 * r + 2];
                t.OnUpdate([&seenByUpdate, &updates, r, third] {
                    seenByUpdate[r].push_back(*third);
                    ++updates[r];
                });
            }
        }
        float* twin = &twins[r];
        Tween t = DO::Float([twin] { return *twin; }, [twin](float v) { *twin = v; }, end, seconds);
        rows[r].setUp(t);
        if (rows[r].name == std::string("paused")) pausedLater.push_back(t);
    }

    std::vector<float> before(placed);
    for (int step = 0; step < 12; ++step) {
        // Three steps have run by now, so the paused row has left its start value. The twin is
        // paused along with the three floats, or the comparison would break.
        if (step == 3)
            for (const Tween& t : pausedLater)
                t.Pause();
        before = placed;
        for (auto& seen : seenByUpdate)
            seen.clear();
        // The game time and the real time differ on purpose: the row on unscaled time advances by
        // 0.15 and the others by 0.1, so a mix-up of the two would show.
        Tweens::Step(0.1f, 0.15f);
        for (size_t r = 0; r < n; ++r) {
            SCOPED_TRACE(std::string(rows[r].name) + ", step " + std::to_string(step));
            for (size_t k = 0; k < 3; ++k)
                EXPECT_EQ(placed[3 * r + k], twins[r]) << "float " << k;
            // A row that is paused, still in its delay or already finished has made no callback in
            // this step, so there is nothing to compare.
            if (!seenByUpdate[r].empty()) {
                // The callback saw the value from before this step: the float behind it had not
                // been written yet.
                EXPECT_EQ(seenByUpdate[r].back(), before[3 * r + 2]);
            }
        }
    }
    // Index 3 is the first float of the second row, the paused one. The copy was taken just before
    // the last step, long after the pause.
    EXPECT_EQ(placed[3], before[3]) << "a paused float stays";
    EXPECT_NE(placed[3], 1.0f);
    EXPECT_NE(placed[0], 1.0f);
    // The first row lasts 1 s, which is ten steps of 0.1 s; the last two of the twelve steps find
    // it finished.
    EXPECT_EQ(updates[0], 10) << "an OnUpdate among in-place floats runs on every step of its second";
    EXPECT_EQ(updates[1], 3) << "not while paused";
}

TEST_F(TweenerTest, FadeChangesOnlyTheAlphaOfAColour) {
    GameObject* image = GameObject::Create("Image");
    Color col(1, 1, 1, 1);
    DO::Fade(
        image, [&] { return col; }, [&](Color c) { col = c; }, 0, 1)
        .SetEase(Ease::Linear);
    Step(0.5f);
    col.r = 0.2f; // another system tints the image meanwhile
    Step(0.25f);
    // The fade has to read the colour again at each step and replace its alpha alone. Writing back
    // a colour kept from the start would set red to 1 again.
    EXPECT_EQ(col.r, 0.2f);
    EXPECT_NEAR(col.a, 0.25f, 1e-5f);
}

TEST_F(TweenerTest, FloatFadeAndFillAmountFindTheirTarget) {
    GameObject* ring = GameObject::Create("Ring");
    GameObject* group = GameObject::Create("Group");
    float fill = 0, alpha = 1;
    bool filled = false;
    DO::FillAmount(
        ring, [&] { return fill; }, [&](float v) { fill = v; }, 1, 1.5f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { filled = true; });
    DO::Fade(
        group, [&] { return alpha; }, [&](float v) { alpha = v; }, 0, 0.15f);
    Step(0.75f);
    EXPECT_NEAR(fill, 0.5f, 1e-5f);
    // The fade's 0.15 s are long over, so it rests on 0 while the 1.5 s fill stands at 0.75 / 1.5
    // = 0.5.
    EXPECT_EQ(alpha, 0);
    // The object passed first serves as the target, which is how a value tween with no transform
    // can be found. A plain kill leaves OnComplete out, so filled stays false.
    EXPECT_EQ(Tweens::Kill(ring), 1); // the player left the pad: no video is asked for
    Step(1);
    EXPECT_FALSE(filled);
}

TEST_F(TweenerTest, ZeroDurationSetsTheEndOnTheFirstStep) {
    Transform* t = Make("A");
    bool done = false;
    DO::Scale(t, 0.0f, 0).OnComplete([&] { done = true; });
    // Making the tween writes nothing, even with no duration: the end value and OnComplete wait
    // for the first step.
    EXPECT_EQ(t->localScale(), Vector3(1));
    Step(1.0f / 60);
    EXPECT_EQ(t->localScale(), Vector3(0));
    EXPECT_TRUE(done);
}

TEST_F(TweenerTest, ZeroTimeScaleHaltsScaledTweensButNotUnscaledOnes) {
    Transform* scaled = Make("Scaled");
    Transform* unscaled = Make("Unscaled");
    int gameTimeCalls = 0, realTimeCalls = 0;
    DO::LocalMoveX(scaled, 1, 1).SetEase(Ease::Linear);
    DO::LocalMoveX(unscaled, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    DO::DelayedCall(0.4f, [&] { ++realTimeCalls; }); // real time by default
    DO::DelayedCall(
        0.5f, [&] { ++gameTimeCalls; }, false);
    // Thirty steps add up to half a second of real time and no game time: the 0.4 s call on real
    // time fires, while the 0.5 s call on game time has not begun to count.
    for (int i = 0; i < 30; ++i)
        Tweens::Step(0.0f, 1.0f / 60); // time scale 0: no game time passes
    EXPECT_EQ(scaled->localPosition().x, 0);
    // The tolerance is wider than usual because thirty additions of 1/60 gather rounding error.
    EXPECT_NEAR(unscaled->localPosition().x, 0.5f, 1e-4f);
    EXPECT_EQ(realTimeCalls, 1);
    EXPECT_EQ(gameTimeCalls, 0);
    // Game time passes at last: the waiting call reaches its 0.5 s, and the scaled move gets half
    // of its way, having kept nothing from the halted steps.
    Step(0.5f);
    EXPECT_EQ(gameTimeCalls, 1);
    EXPECT_NEAR(scaled->localPosition().x, 0.5f, 1e-5f);
}

TEST_F(TweenerTest, PausePlayAndRestart) {
    Transform* t = Make("Truck");
    Tween tw = DO::LocalMoveY(t, 1, 1).SetEase(Ease::Linear);
    Step(0.25f);
    tw.Pause();
    EXPECT_TRUE(tw.IsActive());
    EXPECT_FALSE(tw.IsPlaying());
    // Time that passes during a pause is lost to the tween, not made up later: after Play the next
    // 0.5 s lead from 0.25 to 0.75, not to the end.
    Step(0.5f);
    EXPECT_NEAR(t->localPosition().y, 0.25f, 1e-5f);
    tw.Play();
    Step(0.5f);
    EXPECT_NEAR(t->localPosition().y, 0.75f, 1e-5f);
    tw.Restart();
    EXPECT_EQ(t->localPosition().y, 0); // back at its start at once
    EXPECT_EQ(tw.Elapsed(), 0);
    Step(0.5f);
    EXPECT_NEAR(t->localPosition().y, 0.5f, 1e-5f);
}

TEST_F(TweenerTest, RestartWaitsOutTheDelayAgain) {
    Transform* t = Make("A");
    int starts = 0;
    Tween tw = DO::LocalMoveX(t, 1, 1).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    Step(1.0f);
    EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-5f);
    tw.Restart();
    Step(0.25f);
    EXPECT_EQ(t->localPosition().x, 0);
    // 0.75 s after the restart, 0.5 s of it delay: the tween has run for 0.25 s.
    Step(0.5f);
    EXPECT_NEAR(t->localPosition().x, 0.25f, 1e-5f);
    EXPECT_EQ(starts, 1); // the start value and OnStart belong to the first start only
}

TEST_F(TweenerTest, TweenMadeInACallbackFirstAdvancesInTheNextStep) {
    Transform* t = Make("Chest");
    DO::Scale(t, 0.8f, 0.3f).OnComplete([t] { DO::Scale(t, 1.0f, 0.15f).SetEase(Ease::OutBack); });
    Step(0.3f);
    EXPECT_NEAR(t->localScale().x, 0.8f, 1e-6f);
    // The tween made by OnComplete is alive but has not moved. Had it shared this step of 0.3 s,
    // its own 0.15 s would be over and the scale would be 1.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    Step(0.15f);
    EXPECT_NEAR(t->localScale().x, 1.0f, 1e-6f);
}

TEST_F(TweenerTest, CallbacksMayKillTheirOwnTweenAndMakeManyNewOnes) {
    // Callbacks run while the pool walks its tweens; killing and growing the pool from inside
    // them must leave every other tween sound.
    Transform* t = Make("A");
    std::vector<Transform*> others;
    for (int i = 0; i < 5; ++i)
        others.push_back(Make("O" + std::to_string(i)));
    for (Transform* o : others)
        DO::LocalMoveX(o, 1, 1).SetEase(Ease::Linear);
    // Declared before it is assigned so that the callback can refer to it; the callback runs
    // during Step, when the handle is set.
    Tween self;
    self = DO::LocalMoveY(t, 1, 1).OnUpdate([&] {
        for (int i = 0; i < 400; ++i)
            DO::LocalMoveZ(t, 1, 1);
        self.Kill();
    });
    int completes = 0;
    Tween chained = DO::Scale(t, 2.0f, 0.1f).OnComplete([&] {
        ++completes;
        // Completing a tween from inside its own OnComplete must not call it again, or the counter
        // would pass 1 and the callback would enter itself without end.
        chained.Kill(true); // already completing: nothing more happens
        Tweens::Kill(t);
    });
    Step(0.1f);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(completes, 1);
    // The update runs before this tween's OnComplete because its tween was made first, so the 400
    // already exist when Kill(t) sweeps them up. The five left are the moves of the other
    // transforms.
    EXPECT_EQ(Tweens::ActiveCount(), 5); // the 400 made by the update died with Kill(t)
    Step(0.9f);
    for (Transform* o : others)
        EXPECT_EQ(o->localPosition().x, 1);
}

TEST_F(TweenerTest, NullTransformOrMissingAccessorGivesAnInertHandle) {
    LogCapture capture;
    EXPECT_FALSE(DO::Move(nullptr, Vector3(1), 1).IsActive());
    EXPECT_FALSE(DO::Float(
                     nullptr, [](float) {}, 1, 1)
                     .IsActive());
    // A refused call logs one line, for the null transform and for the missing getter alike, and
    // takes no place in the pool.
    EXPECT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

} // namespace
} // namespace tween_test
