#include "platform/engine/Dispatcher.h"

#include <thread>
#include <utility>

#include "platform/engine/Fault.h"

namespace engine {

struct MainThreadDispatcher::Node {
    std::function<void()> action;
    Node* next = nullptr;
};

std::atomic<MainThreadDispatcher::Node*> MainThreadDispatcher::head_{nullptr};
std::atomic<size_t> MainThreadDispatcher::pending_{0};

namespace {

using Node = MainThreadDispatcher::Node;

// Nodes the main thread has run keep their memory for its own next actions, so that it queues
// without allocating once it has run as many. Only the thread that ticks touches them; the list
// lives as long as the program.
struct SpareNodes {
    static constexpr size_t kKeep = 256;
    Node* first = nullptr;
    size_t count = 0;
    Node* Take(std::function<void()>& action) {
        if (!first) return new Node{std::move(action), nullptr};
        Node* n = std::exchange(first, first->next);
        --count;
        n->action = std::move(action);
        n->next = nullptr;
        return n;
    }
    void Give(Node* n) {
        n->action = nullptr;
        if (count == kKeep) {
            delete n;
            return;
        }
        n->next = std::exchange(first, n);
        ++count;
    }
};

SpareNodes spare;
std::atomic<std::thread::id> ticker{};

bool OnTicker() {
    return std::this_thread::get_id() == ticker.load(std::memory_order_relaxed);
}

// The list taken from the head, oldest first, and how many it holds.
Node* Oldest(Node* newest, size_t& count) {
    Node* oldest = nullptr;
    count = 0;
    for (; newest; ++count)
        oldest = std::exchange(newest, std::exchange(newest->next, oldest));
    return oldest;
}

} // namespace

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
    if (!action) return;
    Node* n = OnTicker() ? spare.Take(action) : new Node{std::move(action), nullptr};
    pending_.fetch_add(1, std::memory_order_relaxed);
    n->next = head_.load(std::memory_order_relaxed);
    while (!head_.compare_exchange_weak(n->next, n, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void MainThreadDispatcher::Tick() {
    ticker.store(std::this_thread::get_id(), std::memory_order_relaxed);
    size_t taken = 0;
    Node* n = Oldest(head_.exchange(nullptr, std::memory_order_acquire), taken);
    pending_.fetch_sub(taken, std::memory_order_relaxed); // what is left counts the next tick's
    // One action that throws is logged; the ones after it still run.
    while (n) {
        try {
            Guarded(nullptr, "dispatched action", n->action);
        } catch (...) { // a data error goes on to fail the load; the actions after it are dropped
            while (n)
                spare.Give(std::exchange(n, n->next));
            throw;
        }
        spare.Give(std::exchange(n, n->next));
    }
}

size_t MainThreadDispatcher::Pending() {
    return pending_.load(std::memory_order_relaxed);
}

void MainThreadDispatcher::Clear() {
    Node* n = head_.exchange(nullptr, std::memory_order_acquire);
    const bool onTicker = OnTicker();
    while (n) {
        pending_.fetch_sub(1, std::memory_order_relaxed);
        Node* done = std::exchange(n, n->next);
        if (onTicker)
            spare.Give(done);
        else
            delete done;
    }
}

} // namespace engine
