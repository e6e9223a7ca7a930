#include "platform/engine/Dispatcher.h"

#include "platform/engine/Fault.h"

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
        batch.swap(queue_);
    }
    // One action that throws is logged; the ones after it still run.
    for (auto& a : batch)
        Guarded(nullptr, "dispatched action", a);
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
