// Routines: the waits, nesting, stopping, and dying with their behaviour's object.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

using Strings = std::vector<std::string>;

// Routines written as the game writes them: member functions with by-value parameters. Each step
// goes into the shared journal as "<object>.<step>" with its frame.
class Runner : public Behaviour {
public:
    // Read through this by the condition in Until at each check, so a test can flip it while the
    // routine is suspended.
    bool flag = false;

    Routine Seconds(float s) {
        Note("begin");
        co_await WaitForSeconds(s);
        Note("end");
    }
    Routine Realtime(float s) {
        co_await WaitForSecondsRealtime(s);
        Note("end");
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame();
            Note("frame");
        }
    }
    // Whether a destroy is pending is asked after the wait, so the journal shows if a Destroy made
    // earlier in the frame has been carried out yet.
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame();
        Note(gameObject()->IsDestroyPending() ? "end of frame, going" : "end of frame");
    }
    Routine Until() {
        co_await WaitUntil([this] { return flag; });
        Note("until");
    }
    // The name is taken by value so that the coroutine frame holds its own copy; it is read again
    // after two suspensions, when a caller's temporary could be gone.
    Routine Inner(std::string name) {
        Note(name + " begin");
        co_await NextFrame();
        co_await NextFrame();
        Note(name + " end");
    }
    Routine Middle() {
        Note("middle begin");
        co_await Inner("inner");
        Note("middle end");
    }
    Routine Outer() {
        Note("outer begin");
        co_await Middle();
        co_await Inner("again");
        Note("outer end");
    }
    // Switching the object off ends the routine, but a running step cannot be cut short: it goes
    // on to its next co_await and is not resumed from there.
    Routine SwitchSelfOff() {
        co_await NextFrame();
        gameObject()->SetActive(false);
        Note("after switch-off");
        co_await NextFrame();
        Note("never");
    }
    Routine DestroySelf() {
        co_await NextFrame();
        Destroy(gameObject());
        Note("after destroy");
        co_await NextFrame();
        Note("never");
    }
    // The nested routine is awaited after the stop, yet it still runs to its own first wait,
    // because that happens inside the step already running. Neither of the two is resumed
    // afterwards.
    Routine StopSelf() {
        co_await NextFrame();
        StopAllRoutines();
        Note("after stop");
        co_await Inner("nested after stop");
        Note("never");
    }
    // The wait comes first so that the exception leaves a resumed step, inside a frame, and not
    // the StartRoutine call.
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("axe broke");
    }
    Routine AwaitsAThrow() {
        Note("awaiting");
        co_await Throws();
        Note("after the throw");
    }
    Routine ConditionThrows() {
        // The return type must be spelled out: a lambda whose body only throws is deduced to
        // return void, which cannot serve as a condition.
        co_await WaitUntil([]() -> bool { throw std::runtime_error("no tree"); });
        Note("after the condition");
    }

    // Takes the name from the game object at the moment of the call, so a step may only note
    // something while its object still exists.
    void Note(const std::string& step) {
        Journal().push_back({gameObject()->name, step, Time::frameCount()});
    }
};

class RoutineTest : public EngineTest {
protected:
    Runner* Make(const std::string& name) { return GameObject::Create(name)->AddComponent<Runner>(); }
};

TEST_F(RoutineTest, RunsToItsFirstWaitInsideStartRoutine) {
    Runner* r = Make("R");
    EXPECT_GT(r->StartRoutine(r->Seconds(1)), 0);
    EXPECT_EQ(LinesOf("R"), (Strings{"begin"}));
    // Still counted, since the routine is suspended in its one-second wait.
    EXPECT_EQ(Routines::Count(), 1u);
}

TEST_F(RoutineTest, WaitForSecondsCountsGameTimeAndHaltsAtTimeScaleZero) {
    Runner* r = Make("R");
    r->StartRoutine(r->Seconds(0.5f));
    Frames(3, 0.125); // game time 0.375
    EXPECT_EQ(CountOf("R", "end"), 0u);
    Time::SetTimeScale(0);
    // At scale zero these 20 frames add nothing to game time, which stays at 0.375, short of the
    // 0.5 waited for.
    Frames(20, 0.125);
    EXPECT_EQ(CountOf("R", "end"), 0u);
    Time::SetTimeScale(1);
    Frames(1, 0.125); // game time 0.5
    ASSERT_EQ(CountOf("R", "end"), 1u);
    // Frames are numbered from 0: 3 + 20 frames take numbers 0 to 22, so the one that completes
    // the wait is 23.
    EXPECT_EQ(Journal().back().frame, 23);
}

TEST_F(RoutineTest, WaitForSecondsRealtimeRunsOnAtTimeScaleZero) {
    Runner* r = Make("R");
    Time::SetTimeScale(0);
    r->StartRoutine(r->Realtime(0.25f));
    Frames(1, 0.125);
    EXPECT_EQ(CountOf("R", "end"), 0u);
    Frames(1, 0.125);
    ASSERT_EQ(CountOf("R", "end"), 1u);
    // Two frames of 0.125 make up the 0.25 seconds, and the second of them is number 1.
    EXPECT_EQ(Journal().back().frame, 1);
}

TEST_F(RoutineTest, NextFrameResumesInTheFollowingFrameAfterTheUpdates) {
    GameObject* g = GameObject::Create("R");
    Runner* r = g->AddComponent<Runner>();
    bool started = false;
    g->AddComponent<Probe>()->onUpdate = [&](Probe&) {
        // The guard starts a single routine; without it each Update would add another and the
        // frame counts below would grow.
        if (!started) started = r->StartRoutine(r->Frames(2)) > 0;
    };
    Frames(1);
    EXPECT_EQ(CountOf("R", "frame"), 0u);
    // Drops the first frame's callbacks, so the next check sees one whole frame and the place of
    // the routine's step between Update and LateUpdate.
    Journal().clear();
    Frames(1);
    EXPECT_EQ(LinesOf("R"), (Strings{"Update", "frame", "LateUpdate"}));
    Frames(1);
    EXPECT_EQ(CountOf("R", "frame"), 2u);
}

TEST_F(RoutineTest, WaitForEndOfFrameResumesInTheSameFrameBeforeDestroyedObjectsGo) {
    GameObject* g = GameObject::Create("R");
    Runner* r = g->AddComponent<Runner>();
    g->AddComponent<Probe>()->onUpdate = [&](Probe&) {
        r->StartRoutine(r->EndOfFrame());
        // Destroy only marks the object here: LateUpdate and the end-of-frame step still run
        // before OnDisable and OnDestroy.
        Destroy(g);
    };
    Frames(1);
    EXPECT_EQ(LinesOf("R"), (Strings{"Awake", "OnEnable", "Start", "Update", "LateUpdate",
                                     "end of frame, going", "OnDisable", "OnDestroy"}));
    for (auto& c : Journal())
        EXPECT_EQ(c.frame, 0);
}

TEST_F(RoutineTest, WaitUntilChecksFromTheNextFrameOn) {
    Runner* r = Make("R");
    Frames(1);
    r->flag = true;
    r->StartRoutine(r->Until()); // between frames: the coming frame counts as the one it started in
    EXPECT_EQ(CountOf("R", "until"), 0u);
    Frames(1);
    EXPECT_EQ(CountOf("R", "until"), 0u);
    Frames(1);
    EXPECT_EQ(CountOf("R", "until"), 1u);

    r->flag = false;
    r->StartRoutine(r->Until());
    Frames(5);
    EXPECT_EQ(CountOf("R", "until"), 1u);
    r->flag = true;
    // One frame is enough this time, as the routine has long passed the frame it started in and is
    // checked in every frame.
    Frames(1);
    EXPECT_EQ(CountOf("R", "until"), 2u);
}

TEST_F(RoutineTest, AwaitedRoutineRunsInsideItsAwaiter) {
    Runner* r = Make("R");
    r->StartRoutine(r->Outer());
    EXPECT_EQ(LinesOf("R"), (Strings{"outer begin", "middle begin", "inner begin"}));
    // Started between frames, so frame 0 counts as its starting frame; frames 1 and 2 resume
    // Inner's two waits. "inner end", "middle end" and "again begin" therefore all fall in frame
    // 2.
    Frames(3);
    EXPECT_EQ(LinesOf("R"), (Strings{"outer begin", "middle begin", "inner begin", "inner end", "middle end",
                                     "again begin"}));
    EXPECT_EQ(Journal()[3].frame, Journal()[5].frame); // the awaiter goes on in the frame the inner one ends
    Frames(2);
    EXPECT_EQ(LinesOf("R").back(), "outer end");
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, StopRoutineAndStopAllRoutinesEndOnlyTheirOwn) {
    Runner* a = Make("A");
    Runner* b = Make("B");
    const int first = a->StartRoutine(a->Frames(10));
    a->StartRoutine(a->Frames(10));
    b->StartRoutine(b->Frames(10));
    a->StopRoutine(first);
    Frames(2);
    // Frame 0 is the starting frame and frame 1 gives one step per live routine; a count of 2
    // would mean the first routine was still running.
    EXPECT_EQ(CountOf("A", "frame"), 1u);
    a->StopAllRoutines();
    Frames(1);
    EXPECT_EQ(CountOf("A", "frame"), 1u);
    EXPECT_EQ(CountOf("B", "frame"), 2u);
    // B's routine is the one left, with 2 of its 10 steps done.
    EXPECT_EQ(Routines::Count(), 1u);
}

TEST_F(RoutineTest, RoutineDiesWithItsObjectButNotWithItsBehaviour) {
    Runner* off = Make("Off");
    Runner* gone = Make("Gone");
    Runner* disabled = Make("Disabled");
    off->StartRoutine(off->Frames(5));
    gone->StartRoutine(gone->Frames(5));
    disabled->StartRoutine(disabled->Frames(5));
    Frames(2);
    off->gameObject()->SetActive(false);
    Destroy(gone->gameObject());
    disabled->SetEnabled(false);
    Frames(1); // the destroyed one is still alive in this frame
    // Switching the object back on does not revive its routine: the count for "Off" stays at the 1
    // step made before.
    off->gameObject()->SetActive(true);
    Frames(3);
    EXPECT_EQ(CountOf("Off", "frame"), 1u);
    EXPECT_EQ(CountOf("Gone", "frame"), 2u);
    // Six frames ran in all; the first is the starting frame, and the other five give the five
    // steps, so disabling the behaviour cost none.
    EXPECT_EQ(CountOf("Disabled", "frame"), 5u);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectLogsAndDoesNothing) {
    Runner* r = Make("Sleeper");
    r->gameObject()->SetActive(false);
    LogCapture log;
    EXPECT_EQ(r->StartRoutine(r->Seconds(0)), 0);
    // Seconds notes "begin" before its first wait, so an empty journal shows that calling it
    // merely creates the routine; its body waits for a successful start.
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(Routines::Count(), 0u);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Sleeper"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[0].find("inactive"), std::string::npos) << log.lines[0];
}

TEST_F(RoutineTest, RoutineThatEndsItsOwnObjectOrItselfMidRunIsSafe) {
    Runner* off = Make("Off");
    Runner* gone = Make("Gone");
    Runner* stop = Make("Stop");
    off->StartRoutine(off->SwitchSelfOff());
    gone->StartRoutine(gone->DestroySelf());
    stop->StartRoutine(stop->StopSelf());
    // Four frames are the least that would expose a fault in StopSelf: it stops in frame 1, and
    // its nested routine, if wrongly resumed, would finish in frame 3 and let "never" through.
    Frames(4);
    EXPECT_EQ(LinesOf("Off"), (Strings{"after switch-off"}));
    EXPECT_EQ(LinesOf("Gone"), (Strings{"after destroy"}));
    EXPECT_EQ(LinesOf("Stop"), (Strings{"after stop", "nested after stop begin"}));
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, RoutineThatThrowsLogsAndEnds) {
    Runner* r = Make("R");
    LogCapture log;
    r->StartRoutine(r->Throws());
    // The exception is raised in the second frame and must not escape from it, or the test itself
    // would fail here.
    Frames(2);
    EXPECT_TRUE(log.Contains("axe broke"));
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, ThrowingStepEndsItsRoutineAloneWithWhatAwaitsIt) {
    Runner* bad = Make("Bad");
    Runner* good = Make("Good");
    LogCapture log;
    bad->StartRoutine(bad->AwaitsAThrow());
    bad->StartRoutine(bad->ConditionThrows());
    bad->StartRoutine(bad->Frames(3));
    good->StartRoutine(good->Frames(3));
    Frames(5);
    EXPECT_EQ(LinesOf("Bad"), (Strings{"awaiting", "frame", "frame", "frame"}));
    EXPECT_EQ(LinesOf("Good"), (Strings{"frame", "frame", "frame"}));
    // Two reports for two failures: the throw that passes through AwaitsAThrow is logged once for
    // the whole chain, not once per routine in it.
    EXPECT_EQ(log.Count("Exception in Bad ("), 2u);
    EXPECT_TRUE(log.Contains("Runner.routine): axe broke")); // a class never registered: its C++ name
    EXPECT_TRUE(log.Contains("routine condition): no tree"));
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, ResetDropsSuspendedRoutines) {
    Runner* r = Make("R");
    r->StartRoutine(r->Outer());
    Engine::Reset();
    EXPECT_EQ(Routines::Count(), 0u);
    Frames(3);
    // The three steps are those Outer made before its first suspension. Without the reset, three
    // frames would have brought the journal to six entries.
    EXPECT_EQ(Journal().size(), 3u);
}

} // namespace
} // namespace enginetest
