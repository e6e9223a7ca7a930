// The main-thread dispatcher: the one entry point that other threads may call. Actions queued
// from any thread run on the main thread at the dispatcher's next tick (after the frame's Updates).
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadDispatcher {
public:
    static void Enqueue(std::function<void()> action);
    // Runs the actions queued before this call; actions they queue run at the next tick.
    static void Tick();
    static size_t Pending();
    static void Clear();

private:
    static inline std::mutex mutex_{};
    static inline std::vector<std::function<void()>> queue_{};
};

} // namespace engine
