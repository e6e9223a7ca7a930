// Static game events whose handlers are (object, member function) pairs, so that "remove the
// handler, then add it" holds it once, and whose Raise tolerates handlers that unsubscribe
// (or subscribe) while it runs. A handler that throws is logged as a fault (of its component,
// when the handler is one) and the next handler still runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/Fault.h"

namespace engine {

template <typename... Args>
class Event {
public:
    // Adds obj->fn as a handler (adding the same pair twice holds it twice, as a delegate would).
    template <typename C>
    void Add(C* obj, void (C::*fn)(Args...)) {
        const Component* owner = nullptr;
        if constexpr (std::is_base_of_v<Component, C>) owner = obj;
        handlers_.push_back(
            Handler{obj, KeyOf(fn), [obj, fn](Args... a) { (obj->*fn)(a...); }, nextId_++, owner});
    }
    // Removes the last matching (object, function) pair, if any.
    template <typename C>
    void Remove(C* obj, void (C::*fn)(Args...)) {
        EraseLast(obj, KeyOf(fn));
    }
    // Function handlers, keyed by a caller-chosen tag.
    void Add(const void* tag, std::function<void(Args...)> f) {
        handlers_.push_back(Handler{tag, {}, std::move(f), nextId_++, nullptr});
    }
    void Remove(const void* tag) { EraseLast(tag, {}); }

    // Calls the handlers present when the raise began, skipping those removed meanwhile.
    void Raise(Args... args) {
        if (handlers_.empty()) return;
        std::vector<Handler> snapshot = handlers_;
        for (auto& h : snapshot) {
            bool present =
                std::any_of(handlers_.begin(), handlers_.end(), [&](auto& x) { return x.id == h.id; });
            if (present) Guarded(h.owner, "event handler", [&] { h.call(args...); });
        }
    }
    size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }

private:
    struct Handler {
        const void* obj;
        std::vector<unsigned char> fn;
        std::function<void(Args...)> call;
        uint64_t id;
        const Component* owner; // the handler's component, for the fault line
    };
    template <typename F>
    static std::vector<unsigned char> KeyOf(F fn) {
        std::vector<unsigned char> k(sizeof(F));
        std::memcpy(k.data(), &fn, sizeof(F));
        return k;
    }
    void EraseLast(const void* obj, const std::vector<unsigned char>& key) {
        for (size_t i = handlers_.size(); i-- > 0;) {
            if (handlers_[i].obj == obj && handlers_[i].fn == key) {
                handlers_.erase(handlers_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    std::vector<Handler> handlers_;
    uint64_t nextId_ = 1;
};

} // namespace engine
