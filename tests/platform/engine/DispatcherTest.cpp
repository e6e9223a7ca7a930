// The main-thread dispatcher: work handed over from other threads runs in the next frame.
#include <atomic>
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

class DispatcherTest : public EngineTest {};

TEST_F(DispatcherTest, ActionsFromManyThreadsRunOnTheMainThreadAtTheNextFrame) {
    constexpr int kThreads = 8, kEach = 500;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int> ran{0}, offMain{0};
    std::vector<int> perThread(kThreads, 0); // touched only on the main thread
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            // The action captures t by value because it runs after the worker and its copy are
            // gone. The counters are captured by reference and outlive the frame that runs the
            // actions.
            for (int i = 0; i < kEach; ++i)
                MainThreadDispatcher::Enqueue([&, t] {
                    ++ran;
                    ++perThread[static_cast<size_t>(t)];
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                });
        });
    for (auto& w : workers)
        w.join();
    // All workers have been joined, so the 4000 actions are queued and none has run: Enqueue must
    // not execute anything on the calling thread.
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
        // Queued while the dispatcher is running its actions, so this one must be left for the
        // next frame; otherwise an action that queues itself again would keep a frame from ending.
        MainThreadDispatcher::Enqueue([] { Journal().push_back({"second", "Action", Time::frameCount()}); });
    });
    Frames(1);
    // Places the actions between Update and LateUpdate of the same frame.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Worker.Awake", "Worker.OnEnable", "Worker.Start",
                                                 "Worker.Update", "first.Action", "Worker.LateUpdate"}));
    Frames(1);
    EXPECT_EQ(CountOf("second", "Action"), 1u);
    // LateUpdate being the last entry shows that the second action ran before it, as the first
    // did.
    EXPECT_EQ(Journal().back().hook, "LateUpdate");
    EXPECT_EQ(LinesOf("second").size(), 1u);
}

TEST_F(DispatcherTest, FailingActionIsLoggedAndTheRestStillRun) {
    int ran = 0;
    // The exception must stop at the dispatcher: if it left the tick, Frames would throw and the
    // next action would not be counted.
    MainThreadDispatcher::Enqueue([] { throw std::runtime_error("no signal"); });
    MainThreadDispatcher::Enqueue([&] { ++ran; });
    // Capturing can start after queueing because the action throws, and is logged, only when the
    // frame runs it.
    LogCapture log;
    Frames(1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("no signal"));
}

} // namespace
} // namespace enginetest
