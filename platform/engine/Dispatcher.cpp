/*
 * Hands work from any thread to the thread that calls Tick, through one queue guarded by a mutex.
 */
#include "platform/engine/Dispatcher.h"

#include <exception>
#include <string>

#include "platform/engine/Log.h"

namespace engine {

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
}

void MainThreadDispatcher::Tick() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // The swap keeps the lock short, and the actions run without it, so an action may call
        // Enqueue without blocking itself.
        batch.swap(queue_);
    }
    for (auto& a : batch) {
        try {
            a();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Dispatched action failed: ") + e.what());
        }
    }
}

size_t MainThreadDispatcher::Pending() {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void MainThreadDispatcher::Clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
}

} // namespace engine
