// Sequences: placing steps on the time line, completing and killing, loops, re-entrant calls.
#include <algorithm>
#include <functional>

#include "TweenTestSupport.h"

namespace tween_test {
namespace {

using SequenceTest = TweenTest;
using Log = std::vector<std::string>;

// The tween holds its place from 0.5 s to 1.5 s, so it must read x only when the sequence gets
// there, not when it is built or inserted.
TEST_F(SequenceTest, InsertedTweenStartsAtItsPlaceAndReadsItsStartThen) {
    Transform* t = Make("A");
    engine::Sequence seq = DO::Sequence();
    seq.Insert(0.5f, DO::LocalMoveX(t, 10, 1).SetEase(Ease::Linear));
    Step(0.25f);
    t->SetLocalPosition(Vector3(2, 0, 0)); // moved before the tween's place is reached
    Step(0.25f);
    // At exactly 0.5 s the tween has played for no time, so x is still the 2 set by hand.
    EXPECT_EQ(t->localPosition().x, 2);
    Step(0.5f);
    // Half of the tween's second has gone: 2 + (10 - 2) * 0.5 = 6. A start of 0 kept from before
    // the move would give 5 instead.
    EXPECT_NEAR(t->localPosition().x, 6.0f, 1e-5f);
    EXPECT_NEAR(seq.Duration(), 1.5f, 1e-6f);
}

TEST_F(SequenceTest, CallbacksRunOnceWhenTheirTimeIsPassed) {
    Log log;
    engine::Sequence seq = DO::Sequence();
    seq.InsertCallback(0, [&] { log.push_back("0"); });
    // The times and steps here are sums of powers of two, so 0.125 + 0.125 lands on 0.25 exactly
    // and the checks don't depend on rounding.
    seq.InsertCallback(0.25f, [&] { log.push_back("0.25"); });
    seq.InsertCallback(0.25f, [&] { log.push_back("0.25 again"); });
    seq.InsertCallback(1.0f, [&] { log.push_back("1"); });
    seq.OnComplete([&] { log.push_back("done"); });
    Tweens::Step(0, 0);
    EXPECT_TRUE(log.empty()); // no time passed: not even the step at 0 runs
    Step(0.125f);
    EXPECT_EQ(log, Log{"0"});
    Step(0.125f);
    // Reaching a callback's time counts as passing it, and two callbacks at the same time run in
    // the order they were inserted.
    EXPECT_EQ(log, (Log{"0", "0.25", "0.25 again"}));
    Step(0.5f);
    EXPECT_EQ(log.size(), 3u);
    Step(0.25f);
    // The callback at the very end runs before OnComplete, both within the step that reaches 1 s.
    EXPECT_EQ(log, (Log{"0", "0.25", "0.25 again", "1", "done"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, AppendJoinIntervalAndAppendCallbackLineUp) {
    Transform* a = Make("A");
    Transform* b = Make("B");
    float calledAt = -1;
    float clock = 0;
    engine::Sequence seq = DO::Sequence();
    // Time line: x runs 0 to 1, the joined y starts with it and runs 0 to 0.5, z is appended at 1
    // and after its delay runs 1.25 to 1.75, and the interval stretches the end to 2. The delay
    // counts towards the length, and the callback lands on the new end.
    seq.Append(DO::LocalMoveX(a, 1, 1).SetEase(Ease::Linear))
        .Join(DO::LocalMoveY(b, 1, 0.5f).SetEase(Ease::Linear))
        .Append(DO::LocalMoveZ(a, 1, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f))
        .AppendInterval(0.25f)
        .AppendCallback([&] { calledAt = clock; });
    EXPECT_NEAR(seq.Duration(), 2.0f, 1e-6f);
    for (int i = 0; i < 50; ++i) {
        // The clock moves before the step, so a callback reads the time at the end of the step
        // that ran it.
        clock += 0.05f;
        Step(0.05f);
        if (i == 9) { // 0.5 s
            EXPECT_NEAR(a->localPosition().x, 0.5f, 1e-4f);
            EXPECT_NEAR(b->localPosition().y, 1.0f, 1e-4f);
        }
        if (i == 24) { // 1.25 s: the second move waits out its own delay
            EXPECT_NEAR(a->localPosition().z, 0.0f, 1e-4f);
        }
        if (i == 29) { // 1.5 s
            EXPECT_NEAR(a->localPosition().z, 0.5f, 1e-4f);
        }
    }
    // 0.05 has no exact binary form, so the summed time may reach 2 one step late. The tolerance
    // is one step plus a little.
    EXPECT_NEAR(calledAt, 2.0f, 0.051f);
}

TEST_F(SequenceTest, CompleteRunsTheRemainingCallbacksInOrderWithinTheCall) {
    Transform* t = Make("Dialog");
    Log log;
    engine::Sequence seq = DO::Sequence();
    // The callback at 0.5 is inserted before the one at 0.2 on purpose: they run by their place in
    // time, not in the order of the calls.
    seq.InsertCallback(0, [&] { log.push_back("entry started"); })
        .Insert(0, DO::Scale(t, 1.02f, 0.1f).OnComplete([&] { log.push_back("pulse done"); }))
        .InsertCallback(0.5f, [&] { log.push_back("half"); })
        .InsertCallback(0.2f, [&] { log.push_back("fifth"); })
        .InsertCallback(1.0f, [&] { log.push_back("entry ended"); })
        .OnComplete([&] { log.push_back("complete"); });
    Step(0.3f);
    EXPECT_EQ(log, (Log{"entry started", "pulse done", "fifth"}));
    // The rest runs inside this call, with no step after it. What had already run by 0.3 s is not
    // run again.
    seq.Complete(true);
    EXPECT_EQ(log, (Log{"entry started", "pulse done", "fifth", "half", "entry ended", "complete"}));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_NEAR(t->localScale().x, 1.02f, 1e-6f);
}

TEST_F(SequenceTest, CompleteWithoutCallbacksOnlyPlacesTheValues) {
    Transform* t = Make("A");
    Log log;
    engine::Sequence seq = DO::Sequence();
    seq.InsertCallback(0.5f, [&] { log.push_back("step"); })
        .Insert(0.2f, DO::LocalMoveX(t, 3, 0.5f).OnStart([&] { log.push_back("tween start"); }))
        .OnComplete([&] { log.push_back("complete"); });
    // With false, neither the sequence's own callbacks nor the nested tween's OnStart run, yet x
    // still jumps to its end value of 3.
    seq.Complete(false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(t->localPosition().x, 3);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, ImmediateHideCompletesAFreshExitSequenceWithAllItsSteps) {
    // The dialog's exit: built paused at creation, restarted and completed in one call.
    GameObject* dialog = GameObject::Create("Dialog");
    float alpha = 1;
    Log log;
    engine::Sequence exit = DO::Sequence();
    exit.Pause();
    exit.InsertCallback(0, [&] { log.push_back("exit started"); })
        .InsertCallback(0,
                        [&] {
                            log.push_back("exit tween");
                            // This fade is created while the callback runs and isn't inserted, so
                            // it is a tween of its own that completing the sequence doesn't
                            // finish.
                            DO::Fade(
                                dialog, [&] { return alpha; }, [&](float a) { alpha = a; }, 0, 0.2f);
                        })
        .InsertCallback(0.2f, [&] { log.push_back("exit ended"); });
    Step(1);
    EXPECT_TRUE(log.empty()); // paused until hidden
    exit.Restart();
    // No step comes between Restart and Complete, so Complete must also run the callbacks at 0, in
    // the order they were inserted.
    exit.Complete(true);
    EXPECT_EQ(log, (Log{"exit started", "exit tween", "exit ended"}));
    EXPECT_EQ(Tweens::ActiveCount(), 1); // the fade it started runs on its own
    Step(0.2f);
    EXPECT_EQ(alpha, 0);
}

TEST_F(SequenceTest, KillDropsTheUnrunStepsAndTheNestedTweensButNotTweensItStarted) {
    Transform* a = Make("A");
    Transform* b = Make("B");
    Log log;
    Tween nested = DO::LocalMoveX(a, 1, 1).SetEase(Ease::Linear);
    engine::Sequence seq = DO::Sequence();
    seq.Insert(0, nested)
        .InsertCallback(0.1f, [&] { DO::LocalMoveX(b, 1, 1).SetEase(Ease::Linear); })
        .InsertCallback(0.6f, [&] { log.push_back("late step"); })
        .OnComplete([&] { log.push_back("complete"); })
        .OnKill([&] { log.push_back("killed"); });
    Step(0.5f);
    seq.Kill();
    EXPECT_FALSE(nested.IsActive());
    Step(1);
    // A plain kill runs OnKill but neither the step at 0.6 nor OnComplete.
    EXPECT_EQ(log, Log{"killed"});
    // The killed nested tween leaves x where it stood at 0.5 s, while the move on b needs at most
    // the 1 s step above to finish.
    EXPECT_NEAR(a->localPosition().x, 0.5f, 1e-5f);
    EXPECT_EQ(b->localPosition().x, 1);
}

TEST_F(SequenceTest, KillWithCompleteRunsTheRest) {
    Log log;
    engine::Sequence seq = DO::Sequence();
    seq.InsertCallback(0.5f, [&] { log.push_back("a"); }).InsertCallback(0.6f, [&] { log.push_back("b"); });
    seq.OnComplete([&] { log.push_back("complete"); });
    Step(0.1f);
    // Killed at 0.1 s with true, the sequence first runs both remaining callbacks by time and then
    // OnComplete, as Complete(true) would.
    seq.Kill(true);
    EXPECT_EQ(log, (Log{"a", "b", "complete"}));
}

TEST_F(SequenceTest, EndlessRestartLoopWalksTheWaypointsAgainAndAgain) {
    // A carrier's loop: idle before each leg that has a stop, then a linear leg.
    Transform* carrier = Make("Carrier", Vector3(0, 0, 0));
    const Vector3 points[] = {Vector3(4, 0, 0), Vector3(4, 0, 4), Vector3(0, 0, 0)};
    const float stops[] = {0.5f, 0, 0};
    Log log;
    engine::Sequence loop = DO::Sequence();
    float t = 0;
    Vector3 prev = carrier->position();
    for (int i = 0; i < 3; ++i) {
        if (stops[i] > 0) loop.InsertCallback(t, [&] { log.push_back("idle"); });
        // The carrier covers 4 units per second: the first two legs are 4 long and take 1 s each,
        // the last is the diagonal of sqrt(32) units and takes about 1.41 s.
        const float moveTime = Distance(prev, points[i]) / 4.0f;
        loop.Insert(t + stops[i], DO::Move(carrier, points[i], moveTime).SetEase(Ease::Linear));
        loop.InsertCallback(t + stops[i], [&] { log.push_back("run"); });
        t += stops[i] + moveTime;
        prev = points[i];
    }
    loop.SetLoops(-1, LoopType::Restart);
    const float pass = 0.5f + 1 + 1 + std::sqrt(32.0f) / 4.0f;
    // With false the length is that of one pass, which stays finite although the loops are
    // endless.
    EXPECT_NEAR(loop.Duration(false), pass, 1e-5f);
    Step(0.75f);
    // The idle takes 0.5 s, so 0.25 s of the first leg is done: 4 * 0.25 = 1. At 1.75 s the second
    // leg is just as far along.
    ExpectVec(carrier->position(), Vector3(1, 0, 0));
    Step(1.0f);
    ExpectVec(carrier->position(), Vector3(4, 0, 1));
    EXPECT_EQ(log, (Log{"idle", "run", "run"}));
    Step(pass - 1.75f + 0.25f); // into the second pass, standing at the first point again
    ExpectVec(carrier->position(), Vector3(0, 0, 0));
    EXPECT_EQ(log, (Log{"idle", "run", "run", "run", "idle"}));
    // One big step crosses several passes and must still run the callbacks of each pass it skips.
    // The total is now 4 passes + 1 s, hence five "idle" entries and 0.5 s of the first leg, which
    // is x = 2.
    Step(pass * 3 - 0.25f + 1.0f); // fifth pass, 1 s in
    ExpectVec(carrier->position(), Vector3(2, 0, 0));
    EXPECT_TRUE(loop.IsActive());
    EXPECT_EQ(std::count(log.begin(), log.end(), "idle"), 5);
    // An endless loop doesn't complete by itself, so it has to be killed.
    loop.Kill();
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, YoyoSequenceComesBack) {
    Transform* t = Make("A");
    engine::Sequence seq = DO::Sequence();
    seq.Append(DO::LocalMoveX(t, 1, 1).SetEase(Ease::Linear))
        .Append(DO::LocalMoveY(t, 1, 1).SetEase(Ease::Linear))
        .SetLoops(2, LoopType::Yoyo);
    Step(1.5f);
    ExpectVec(t->localPosition(), Vector3(1, 0.5f, 0));
    Step(1.25f); // 0.75 s on the way back: y on its way home, x still out
    // At 2.75 s the way back has reached place 2 - 0.75 = 1.25 on the time line, which is a
    // quarter into the y move with x finished.
    ExpectVec(t->localPosition(), Vector3(1, 0.25f, 0));
    Step(1.25f);
    ExpectVec(t->localPosition(), Vector3(0, 0, 0));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, CallbackMayKillOrCompleteItsOwnSequence) {
    Log log;
    engine::Sequence killed = DO::Sequence();
    killed.InsertCallback(0.1f, [&] {
        log.push_back("k1");
        // The kill takes effect at once: "k2" is due at the same time, in the same step, but no
        // longer runs.
        killed.Kill();
    });
    killed.InsertCallback(0.1f, [&] { log.push_back("k2"); });
    engine::Sequence completed = DO::Sequence();
    completed.InsertCallback(0.1f, [&] {
        log.push_back("c1");
        // This call runs "c2", "c3" and OnComplete from within the step that is still running
        // "c1". When it returns, that step must not run them a second time.
        completed.Complete(true);
    });
    completed.InsertCallback(0.1f, [&] { log.push_back("c2"); });
    completed.InsertCallback(0.5f, [&] { log.push_back("c3"); });
    completed.OnComplete([&] { log.push_back("c done"); });
    Step(0.2f);
    EXPECT_EQ(log, (Log{"k1", "c1", "c2", "c3", "c done"}));
    Step(1);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(SequenceTest, NestedTweenOnADestroyedTargetDiesButTheSequenceRunsOn) {
    GameObject* item = GameObject::Create("Item");
    bool despawned = false, done = false;
    Tween fly = DO::MoveY(item->transform(), 3, 0.5f);
    engine::Sequence seq = DO::Sequence();
    seq.Insert(0, fly).InsertCallback(0.45f, [&] { despawned = true; }).OnComplete([&] { done = true; });
    Step(0.2f);
    DestroyNow(item);
    // This passes the sequence's end at 0.5 s. The dead tween neither stops the sequence nor holds
    // back its later callback and OnComplete.
    Step(0.4f);
    EXPECT_FALSE(fly.IsActive());
    EXPECT_TRUE(despawned);
    EXPECT_TRUE(done);
}

TEST_F(SequenceTest, KillByTargetLeavesNestedTweensAloneButFindsASequenceByItsTarget) {
    Transform* t = Make("Item");
    Tween nested = DO::LocalMoveX(t, 1, 1);
    engine::Sequence seq = DO::Sequence();
    seq.Insert(0, nested);
    // Kill returns how many it killed. A nested tween is owned by its sequence, so looking for its
    // target finds nothing.
    EXPECT_EQ(Tweens::Kill(t), 0);
    EXPECT_TRUE(nested.IsActive());
    seq.SetTarget(t);
    // The count is 1 for the sequence alone. The nested tween dies with it but isn't counted.
    EXPECT_EQ(Tweens::Kill(t), 1);
    EXPECT_FALSE(nested.IsActive());
}

TEST_F(SequenceTest, NestedTweensIgnoreTheirOwnControls) {
    Transform* t = Make("A");
    Tween nested = DO::LocalMoveX(t, 1, 1).SetEase(Ease::Linear);
    engine::Sequence seq = DO::Sequence();
    seq.Insert(0, nested);
    nested.Pause();
    nested.Complete();
    Step(0.5f);
    // Had the nested tween obeyed Pause, x would be 0, and had it obeyed Complete, x would be 1.
    // Only the sequence's time drives it.
    EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-5f);
    nested.Kill(); // but a kill takes it out of the sequence
    Step(0.25f);
    EXPECT_NEAR(t->localPosition().x, 0.5f, 1e-5f);
    // At 0.75 s nothing is left to play, but the sequence doesn't end early because its tween was
    // killed.
    EXPECT_TRUE(seq.IsActive());
}

TEST_F(SequenceTest, StartedSequencesAndStartedTweensCannotBeCombined) {
    Transform* t = Make("A");
    Tween running = DO::LocalMoveX(t, 1, 1);
    Step(0.1f);
    engine::Sequence seq = DO::Sequence();
    bool late = false;
    LogCapture capture;
    seq.Append(running); // already started: refused
    EXPECT_TRUE(running.IsPlaying());
    // The sequence hasn't been stepped yet, so this is accepted and gives it its 0.5 s length.
    seq.AppendInterval(0.5f);
    Step(0.1f);
    seq.AppendCallback([&] { late = true; }); // the sequence has started: refused
    seq.Append(DO::LocalMoveY(t, 1, 1));
    // One logged line for each refusal: the running tween, the late callback and the late tween.
    EXPECT_EQ(capture.lines.size(), 3u);
    Step(1);
    EXPECT_FALSE(late);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, AWaitingSequenceRunsItsNextStepOnTheStepThatReachesIt) {
    // A sequence whose steps so far are done waits for its next one; every step of 0.25 s is
    // numbered from 1, and each event is logged with the number of the step that ran it.
    struct Case {
        const char* what;
        int loops;
        LoopType type;
        std::function<void(engine::Sequence&, int step)> poke; // before each step
        Log want;
    };
    const auto none = [](engine::Sequence&, int) {};
    const Case cases[] = {
        {"plain", 1, LoopType::Restart, none, {"a@2", "start@4", "x done@6", "b@8", "end@10"}},
        {"restart loops",
         2,
         LoopType::Restart,
         none,
         {"a@2", "start@4", "x done@6", "b@8", "a@12", "x done@16", "b@18", "end@20"}},
        {"yoyo loops",
         3,
         LoopType::Yoyo,
         none,
         {"a@2", "start@4", "x done@6", "b@8", "b@12", "a@18", "a@22", "x done@26", "b@28", "end@30"}},
        {"restarted while it waits",
         1,
         LoopType::Restart,
         [](engine::Sequence& seq, int step) {
             // Three steps are done by now. The restart makes step 4 the first of a new run, so
             // all later events move by 3: "a" at step 5, "start" at step 7.
             if (step == 4) seq.Restart();
         },
         {"a@2", "a@5", "start@7", "x done@9", "b@11", "end@13"}},
        {"completed while it waits",
         1,
         LoopType::Restart,
         [](engine::Sequence& seq, int step) {
             // The poke comes before the step it is numbered with, so "b" and "end" carry 7
             // although no time has passed since step 6.
             if (step == 7) seq.Complete(true);
         },
         {"a@2", "start@4", "x done@6", "b@7", "end@7"}},
    };
    for (const Case& c : cases) {
        Tweens::Reset();
        Log log;
        int step = 0;
        float x = 0;
        // It reads step by reference, so step is declared outside the loop that counts it.
        auto note = [&](const char* what) { log.push_back(std::string(what) + "@" + std::to_string(step)); };
        engine::Sequence seq = DO::Sequence();
        seq.InsertCallback(0.5f, [&] { note("a"); })
            .Insert(
                1.0f,
                DO::Float(&x, 1, 0.5f).SetEase(Ease::Linear).OnStart([&] { note("start"); }).OnComplete([&] {
                    note("x done");
                }))
            .InsertCallback(2.0f, [&] { note("b"); })
            .AppendInterval(0.5f)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { note("end"); });
        // The longest case ends at step 30. The limit of 40 keeps a sequence that fails to end
        // from hanging the test.
        for (step = 1; step <= 40 && seq.IsActive(); ++step) {
            c.poke(seq, step);
            Step(0.25f);
        }
        EXPECT_EQ(log, c.want) << c.what;
    }
}

TEST_F(SequenceTest, ZeroTimeScaleHaltsASequence) {
    Log log;
    engine::Sequence seq = DO::Sequence();
    seq.InsertCallback(0.5f, [&] { log.push_back("step"); });
    for (int i = 0; i < 100; ++i)
        Tweens::Step(0, 1.0f / 60);
    EXPECT_TRUE(log.empty());
    engine::Sequence realTime = DO::Sequence();
    // SetUpdate(true) makes this sequence count the second argument of Step instead.
    realTime.InsertCallback(0.5f, [&] { log.push_back("real"); }).SetUpdate(true);
    // 30 steps of 1/60 make 0.5 s, and one more covers rounding. The first sequence is still
    // waiting and must stay silent here too.
    for (int i = 0; i < 31; ++i)
        Tweens::Step(0, 1.0f / 60);
    EXPECT_EQ(log, Log{"real"});
}

} // namespace
} // namespace tween_test
