// The pool's slots: making and killing tweens, recycling their slots, the capacity and its warning.
#include <algorithm>
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/TweenPool.h"

namespace engine {

namespace tween_detail {

static_assert(sizeof(Core) == 128, "a tween record is two cache lines");
static_assert(kSmallSetterBytes <= 2 * sizeof(float) && sizeof(SmallSetterCall) <= 2 * sizeof(float),
              "a small setter and its call fit the free lanes of a float's first line");

Pool g;

const Component* FaultSiteOf(const Core& c) {
    const Object* o = c.Target().Get();
    if (!o) return nullptr;
    switch (c.site) {
    case Site::Component:
        return static_cast<const Component*>(o);
    case Site::GameObject:
        return static_cast<const GameObject*>(o)->transform();
    case Site::None:
        break;
    }
    return nullptr;
}

void SetTargetOf(Core& c, const Object* target) {
    const TargetRef r = TargetRef::Of(target);
    c.ownTarget = !(r.IsSet() && r == c.write);
    c.target = c.ownTarget ? r : TargetRef{};
    if (!target)
        c.site = c.write.IsSet() ? Site::Component : Site::None;
    else if (dynamic_cast<const Component*>(target))
        c.site = Site::Component;
    else if (dynamic_cast<const GameObject*>(target))
        c.site = Site::GameObject;
    else
        c.site = Site::None;
}

uint32_t Alloc(Kind kind) {
    const bool seq = kind == Kind::Sequence;
    int& live = seq ? g.liveSequences : g.liveTweeners;
    const int cap = seq ? g.capSequences : g.capTweeners;
    bool& warned = seq ? g.warnedSequences : g.warnedTweeners;
    if (++live > cap && !warned) {
        warned = true;
        Debug::LogWarning("Tweens: more than " + std::to_string(cap) + (seq ? " sequences" : " tweeners") +
                          " alive at once; the pool grows beyond its capacity");
    }
    uint32_t s;
    if (!g.freeSlots.empty()) {
        s = g.freeSlots.back();
        g.freeSlots.pop_back();
    } else {
        s = static_cast<uint32_t>(g.cores.size());
        g.cores.emplace_back();
        g.cold.emplace_back();
    }
    Core& c = g.cores[s];
    const uint32_t gen = c.generation;
    const uint32_t ver = c.version;
    c = Core{};
    c.generation = gen;
    c.version = ver;
    c.kind = kind;
    c.alive = true;
    g.roots.push_back(s);
    return s;
}

// Kills a tween at once: handles go inert, a sequence takes its nested tweens with it. The slot
// is recycled only at the end of the step, so a callback that kills its own tween is safe.
void KillInternal(uint32_t s, bool runOnKill) {
    Core& c = g.cores[s];
    if (!c.alive) return;
    c.alive = false;
    if (++c.generation == 0) c.generation = 1;
    ++c.version;
    const bool seq = c.kind == Kind::Sequence;
    const bool hasKill = (c.callbacks & kHasKill) != 0;
    (seq ? g.liveSequences : g.liveTweeners)--;
    g.rootsDirty = true;
    g.pendingFree.push_back(s);
    if (seq) {
        for (const SeqItem& it : g.cold[s].seq.items) {
            if (it.tween == kNone) continue;
            if (g.cores[it.tween].generation == it.generation) KillInternal(it.tween, false);
        }
    }
    if (runOnKill && hasKill) Invoke(s, g.cold[s].onKill, "OnKill");
}

void Flush() {
    if (g.callbackDepth > 0 || g.stepping) return;
    for (uint32_t s : g.pendingFree) {
        Cold& k = g.cold[s];
        k.onStart = nullptr;
        k.onUpdate = nullptr;
        k.onComplete = nullptr;
        k.onKill = nullptr;
        k.get = std::monostate{};
        g.cores[s].set = std::monostate{};
        k.curve.keys.clear();
        k.swings.clear();
        k.seq = SeqState{};
        k.id.clear();
        g.freeSlots.push_back(s);
    }
    g.pendingFree.clear();
}

} // namespace tween_detail

using namespace tween_detail;

void Tweens::SetCapacity(int tweeners, int sequences) {
    g.capTweeners = std::max(0, tweeners);
    g.capSequences = std::max(0, sequences);
    // The warning speaks of the capacity now set: a count that passed an earlier, smaller
    // capacity warns again only when it passes this one.
    g.warnedTweeners = false;
    g.warnedSequences = false;
    const size_t total = static_cast<size_t>(g.capTweeners) + static_cast<size_t>(g.capSequences);
    g.roots.reserve(total);
    g.pendingFree.reserve(total);
    g.freeSlots.reserve(total);
    bool added = false;
    while (g.cores.size() < total) {
        g.freeSlots.push_back(static_cast<uint32_t>(g.cores.size()));
        g.cores.emplace_back();
        g.cold.emplace_back();
        added = true;
    }
    // Lowest slots first, so a fresh pool fills from the front.
    if (added) std::sort(g.freeSlots.begin(), g.freeSlots.end(), std::greater<uint32_t>());
}

int Tweens::TweenerCapacity() {
    return g.capTweeners;
}

int Tweens::SequenceCapacity() {
    return g.capSequences;
}

void Tweens::Reset() {
    // Highest slots first into the free list, so that the next tweens fill the pool from the front.
    for (uint32_t s = static_cast<uint32_t>(g.cores.size()); s-- > 0;) {
        Core& c = g.cores[s];
        if (!c.alive) continue;
        c.alive = false;
        if (++c.generation == 0) c.generation = 1;
        ++c.version;
        g.pendingFree.push_back(s);
    }
    g.roots.clear();
    g.rootsDirty = false;
    g.liveTweeners = 0;
    g.liveSequences = 0;
    g.warnedTweeners = false;
    g.warnedSequences = false;
    Flush();
}

int Tweens::ActiveCount() {
    return g.liveTweeners + g.liveSequences;
}

} // namespace engine
