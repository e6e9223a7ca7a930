// The main-thread dispatcher: work handed over from other threads runs in the next frame.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/Dispatcher.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace enginetest {
namespace {

// Checks that queued actions wait for a tick, run on the ticking thread and are let go afterwards.
// Tests either drive whole frames through Frames, where the place of an action among the hooks
// matters, or call MainThreadDispatcher::Tick directly, where only the queue does. The queue is
// static and shared by the tests, so what a test queues has to be run or cleared before the locals
// it captured go away.
class DispatcherTest : public EngineTest {};

TEST_F(DispatcherTest, ActionsFromManyThreadsRunOnTheMainThreadAtTheNextFrame) {
    constexpr int kThreads = 8, kEach = 500;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> ran{0}, offMain{0};
    std::vector<int> perThread(kThreads, 0); // touched only on the main thread
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                MainThreadDispatcher::Enqueue([&, t] {
                    ++ran;
                    ++perThread[static_cast<size_t>(t)];
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                });
        });
    for (auto& w : workers)
        w.join();
    // The joins come first, so all 8 * 500 = 4000 actions are queued and none can still be
    // arriving; ran at 0 shows that queueing did not run an action on the worker.
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(MainThreadDispatcher::Pending(), static_cast<size_t>(kThreads * kEach));
    Frames(1);
    EXPECT_EQ(ran, kThreads * kEach);
    EXPECT_EQ(offMain, 0);
    for (int n : perThread)
        EXPECT_EQ(n, kEach);
    EXPECT_EQ(MainThreadDispatcher::Pending(), 0u);
}

TEST_F(DispatcherTest, ActionsRunAfterTheUpdatesAndTheirOwnQueueingWaitsAFrame) {
    GameObject::Create("Worker")->AddComponent<Probe>();
    MainThreadDispatcher::Enqueue([] {
        Journal().push_back({"first", "Action", Time::frameCount()});
        MainThreadDispatcher::Enqueue([] { Journal().push_back({"second", "Action", Time::frameCount()}); });
    });
    Frames(1);
    // The order is the point: first.Action stands after Update and before LateUpdate. If the
    // nested action ran in the same pass, second.Action would show up here and the comparison
    // would fail.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Worker.Awake", "Worker.OnEnable", "Worker.Start",
                                                 "Worker.Update", "first.Action", "Worker.LateUpdate"}));
    Frames(1);
    EXPECT_EQ(CountOf("second", "Action"), 1u);
    EXPECT_EQ(Journal().back().hook, "LateUpdate");
    EXPECT_EQ(LinesOf("second").size(), 1u);
}

TEST_F(DispatcherTest, FailingActionIsLoggedAndTheRestStillRun) {
    int ran = 0;
    MainThreadDispatcher::Enqueue([] { throw std::runtime_error("no signal"); });
    MainThreadDispatcher::Enqueue([&] { ++ran; });
    // Installed before the frame, since the throw happens when the action runs and not when it is
    // queued.
    LogCapture log;
    Frames(1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("no signal"));
}

TEST_F(DispatcherTest, AnActionIsFreedOnceItRanOrWasCleared) {
    // What an action holds is let go when it has run or was cleared, also when its memory is kept
    // for the main thread's next actions.
    auto held = std::make_shared<int>(0);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i)
            MainThreadDispatcher::Enqueue([held] { ++*held; });
        // Ten queued copies plus held itself make 11; back at 1 after the tick means that no
        // captured copy lingers in storage kept for reuse.
        EXPECT_EQ(held.use_count(), 11);
        MainThreadDispatcher::Tick();
        EXPECT_EQ(held.use_count(), 1);
    }
    EXPECT_EQ(*held, 30);
    for (int i = 0; i < 5; ++i)
        MainThreadDispatcher::Enqueue([held] { ++*held; });
    EXPECT_EQ(MainThreadDispatcher::Pending(), 5u);
    MainThreadDispatcher::Clear();
    EXPECT_EQ(MainThreadDispatcher::Pending(), 0u);
    EXPECT_EQ(held.use_count(), 1);
    // A tick after Clear must find nothing: had a cleared action survived, the value would pass
    // 30.
    MainThreadDispatcher::Tick();
    EXPECT_EQ(*held, 30);
}

TEST_F(DispatcherTest, ActionsQueuedWhileOthersAreTakenRunInOrderAtTheNextTick) {
    // Threads queue while the main thread ticks; each thread's actions run in the order it queued
    // them, none twice and none lost.
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::vector<int>> seen(kThreads); // touched only on the main thread
    std::atomic<int> started{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            ++started;
            for (int i = 0; i < kEach; ++i)
                MainThreadDispatcher::Enqueue([&seen, t, i] { seen[static_cast<size_t>(t)].push_back(i); });
        });
    // started rises before a worker's first Enqueue, so these ticks can overlap with queueing. The
    // loop may end with much still to come; that is left to the tick after the joins.
    while (started < kThreads)
        MainThreadDispatcher::Tick();
    for (auto& w : workers)
        w.join();
    MainThreadDispatcher::Tick();
    EXPECT_EQ(MainThreadDispatcher::Pending(), 0u);
    for (auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(s[static_cast<size_t>(i)], i);
    }
}

} // namespace
} // namespace enginetest
