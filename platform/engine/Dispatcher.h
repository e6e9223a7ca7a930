// The main-thread dispatcher: the one entry point that other threads may call. Actions queued
// from any thread run on the main thread at the dispatcher's next tick (after the frame's Updates).
// Queueing takes no lock: a thread that loses the processor while queueing never holds up the
// main thread's tick.
#pragma once

#include <atomic>
#include <functional>

namespace engine {

class MainThreadDispatcher {
public:
    static void Enqueue(std::function<void()> action);
    // Runs the actions queued before this call; actions they queue run at the next tick.
    static void Tick();
    static size_t Pending();
    static void Clear();

    struct Node; // one queued action
private:
    static std::atomic<Node*> head_; // the last queued; each links to the one queued before it
    static std::atomic<size_t> pending_;
};

} // namespace engine
