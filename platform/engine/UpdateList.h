// One per-frame hook's list of the behaviours it reaches: those active in the hierarchy, enabled,
// started and whose class overrides the hook, in creation order. The engine keeps one list per
// hook (FixedUpdate, Update, LateUpdate) and changes it as behaviours start, switch on and off
// or go, so a frame visits only what has something to do.
//
// A walk tolerates changes made by the hooks it calls: an entry taken out before its turn is
// skipped, one put in after the walk's place is reached in this walk, one put in before it waits
// for the next walk, exactly as a walk over every behaviour in creation order would do.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Behaviour;

class UpdateList {
public:
    // Two places a behaviour's hooks are sure to read besides the behaviour itself (its object and
    // its transform, which stay the same for its life), kept with its entry so that a walk asks
    // for them ahead without following a pointer.
    struct Hints {
        const void* object;
        const void* transform;
    };
    // Puts b in at its creation order (a no-op when it is there already).
    void Insert(Behaviour* b, uint64_t order, Hints hints = {nullptr, nullptr}) {
        auto it = Find(order);
        if (it != entries_.end() && it->order == order) {
            if (!it->behaviour) {
                it->behaviour = b;
                it->hints = hints;
                --gaps_;
            }
            return;
        }
        const size_t at = static_cast<size_t>(it - entries_.begin());
        entries_.insert(it, Entry{order, b, hints});
        if (walking_ && at <= cursor_) ++cursor_; // it comes before the walk's place: next walk
    }
    // Takes the behaviour of that creation order out; its slot stays as a gap until a compaction.
    void Remove(uint64_t order) {
        auto it = Find(order);
        if (it == entries_.end() || it->order != order || !it->behaviour) return;
        it->behaviour = nullptr;
        ++gaps_;
        if (!walking_) CompactIfSparse();
    }
    // Calls fn(Behaviour&) for every entry in creation order.
    template <class F>
    void Walk(F&& fn) {
        Walk(fn, [](Behaviour&, const Hints&) {});
    }
    // The same, asking ahead for what the hooks will read: ahead(b, hints) for the entry kAhead
    // places on, as the list stands then, so that a change made meanwhile by a hook only makes a
    // guess wrong. Everything it asks for is kept in the entry, so no step waits for memory.
    static constexpr size_t kAhead = 12;
    template <class F, class Ahead>
    void Walk(F&& fn, Ahead&& ahead) {
        if (walking_) return; // a hook cannot run its own frame phase again
        walking_ = true;
        for (cursor_ = 0; cursor_ < entries_.size(); ++cursor_) {
            if (cursor_ + kAhead < entries_.size()) {
                const Entry& e = entries_[cursor_ + kAhead];
                if (e.behaviour) ahead(*e.behaviour, e.hints);
            }
            if (Behaviour* b = entries_[cursor_].behaviour) fn(*b);
        }
        walking_ = false;
        CompactIfSparse();
    }
    size_t Count() const { return entries_.size() - gaps_; }
    void Clear() {
        entries_.clear();
        gaps_ = 0;
        cursor_ = 0;
        walking_ = false;
    }

private:
    struct Entry {
        uint64_t order;
        Behaviour* behaviour; // null: a gap
        Hints hints;
    };
    std::vector<Entry>::iterator Find(uint64_t order) {
        // Behaviours mostly join at the end (they start in creation order).
        if (entries_.empty() || entries_.back().order < order) return entries_.end();
        return std::lower_bound(entries_.begin(), entries_.end(), order,
                                [](const Entry& e, uint64_t o) { return e.order < o; });
    }
    void CompactIfSparse() {
        if (gaps_ > 32 && gaps_ * 4 > entries_.size()) Compact();
    }
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return e.behaviour == nullptr; });
        gaps_ = 0;
    }
    std::vector<Entry> entries_;
    size_t gaps_ = 0;
    size_t cursor_ = 0;
    bool walking_ = false;
};

} // namespace engine
