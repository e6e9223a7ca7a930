// Sequences: building the time line, and playing it forward, backward and from the start again.
#include <algorithm>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/tween/TweenValues.h"

namespace engine {

namespace tween_detail {

namespace {

// Renders nested tween `item` of sequence `seq` at `lt` seconds after its place on the time line.
void RenderChild(uint32_t seq, size_t item, float lt, bool silent, bool forward) {
    SeqItem& it = g.cold[seq].seq.items[item]; // steady: a started sequence takes no new steps
    const uint32_t cs = it.tween;
    Core& c = g.cores[cs];
    if (!c.alive || c.generation != it.generation) return;
    if (!TargetsAlive(c)) return KillInternal(cs, false);
    if (!c.started && !Startup(cs, silent)) return;
    const uint32_t gen = it.generation;
    const float len = it.end - it.start;
    const float t = std::clamp(lt, 0.0f, len);
    int loop = 0;
    float pos = c.duration;
    if (c.duration > 0) {
        loop = std::min(static_cast<int>(t / c.duration), std::max(c.loops, 1) - 1);
        pos = std::clamp(t - static_cast<float>(loop) * c.duration, 0.0f, c.duration);
    }
    c.SetLoop(loop);
    c.pos = pos;
    Apply(cs, c.backward ? c.duration - pos : pos);
    if (!silent && c.alive && c.generation == gen && (c.callbacks & kHasUpdate))
        Invoke(cs, g.cold[cs].onUpdate, "OnUpdate");
    if (forward && lt >= len && !it.passDone) {
        it.passDone = true;
        if (!silent && c.alive && c.generation == gen && (c.callbacks & kHasComplete))
            Invoke(cs, g.cold[cs].onComplete, "OnComplete");
    }
}

void InsertItem(Handle seq, float time, SeqItem item, bool isTween) {
    Core* sq = Live(seq);
    if (!sq || sq->kind != Kind::Sequence) return;
    if (sq->started) {
        Debug::LogWarning("Tweens: a sequence takes no new steps once it has started");
        return;
    }
    time = std::max(0.0f, time);
    item.start += time;
    item.end += time;
    SeqState& st = g.cold[seq.index].seq;
    auto at = std::upper_bound(st.items.begin(), st.items.end(), item.start,
                               [](float t, const SeqItem& it) { return t < it.start; });
    const float end = item.end;
    st.items.insert(at, std::move(item));
    st.length = std::max(st.length, end);
    sq->duration = st.length;
    if (isTween) st.lastInsert = time;
}

void InsertTween(Handle seq, float time, Handle child) {
    Core* sq = Live(seq);
    if (!sq || sq->kind != Kind::Sequence) return;
    Core* ch = Live(child);
    if (!ch) return;
    if (ch->kind == Kind::Sequence || ch->nested || ch->started) {
        Debug::LogWarning("Tweens: only a tweener that has not started can be placed in a sequence");
        return;
    }
    if (sq->started) {
        Debug::LogWarning("Tweens: a sequence takes no new steps once it has started");
        return;
    }
    if (ch->loops < 0) {
        Debug::LogWarning("Tweens: an endless tween placed in a sequence plays once");
        ch->loops = 1;
    }
    SeqItem item;
    item.start = ch->delay;
    item.end = ch->delay + ch->duration * static_cast<float>(std::max(ch->loops, 1));
    item.tween = child.index;
    item.generation = child.generation;
    ch->nested = true;
    ch->delay = 0;
    ch->delayDone = true;
    g.rootsDirty = true;
    InsertItem(seq, time, std::move(item), true);
}

float LengthOf(Handle seq) {
    const Core* c = Live(seq);
    return c && c->kind == Kind::Sequence ? g.cold[seq.index].seq.length : 0.0f;
}

float LastInsertOf(Handle seq) {
    const Core* c = Live(seq);
    return c && c->kind == Kind::Sequence ? g.cold[seq.index].seq.lastInsert : 0.0f;
}

} // namespace

// Plays sequence `s` from where it was rendered last to time line position `to`: forward runs
// the steps in time order, backward (a yoyo loop coming back) in reverse. Returns false when a
// callback killed, completed or restarted the sequence (the caller then stops). A forward pass
// that runs nothing notes where the next step begins: until then the step of the pool does not
// render the sequence (see Core::SeqIdleUntil).
bool SeqRender(uint32_t s, float to, bool silent) {
    Core& c = g.cores[s];
    SeqState& st = g.cold[s].seq;
    const uint32_t gen = c.generation;
    const uint32_t ver = c.version;
    const float from = st.rendered;
    std::vector<SeqItem>& items = st.items;
    const size_t n = items.size();
    float idleUntil = 0;
    if (to >= from) {
        // A pass that runs nothing finds every step up to `to` done: none is left until the next.
        bool ran = false;
        float next = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < n; ++i) {
            SeqItem& it = items[i];
            if (it.start > to) {
                next = it.start;
                break;
            }
            if (it.tween == kNone) {
                // Callbacks before the cursor already ran in this pass; the cursor moves before
                // the call so that a Complete from inside the callback carries on after it.
                if (i < st.cursor) continue;
                ran = true;
                st.cursor = static_cast<uint32_t>(i + 1);
                if (!silent && it.fn) {
                    Invoke(s, it.fn, "InsertCallback");
                    if (!StillSame(s, gen, ver)) return false;
                }
            } else if (!it.passDone) {
                ran = true;
                RenderChild(s, i, to - it.start, silent, true);
                if (!StillSame(s, gen, ver)) return false;
            }
        }
        if (!ran) idleUntil = next;
    } else {
        for (size_t i = n; i-- > 0;) {
            SeqItem& it = items[i];
            if (it.tween == kNone) {
                if (it.start >= to && it.start < from && !silent && it.fn) {
                    Invoke(s, it.fn, "InsertCallback");
                    if (!StillSame(s, gen, ver)) return false;
                }
            } else if (it.end >= to && it.start <= from) {
                RenderChild(s, i, to - it.start, silent, false);
                if (!StillSame(s, gen, ver)) return false;
            }
        }
    }
    st.rendered = to;
    c.SetSeqIdleUntil(idleUntil);
    return true;
}

// Puts a sequence back before its first step: nested tweens that have started return to their
// start values, latest first, so that the earliest step on a property wins.
void Rewind(uint32_t s) {
    SeqState& st = g.cold[s].seq;
    for (size_t i = st.items.size(); i-- > 0;) {
        SeqItem& it = st.items[i];
        it.passDone = false;
        if (it.tween == kNone) continue;
        Core& c = g.cores[it.tween];
        if (!c.alive || c.generation != it.generation || !c.started) continue;
        if (!TargetsAlive(c)) {
            KillInternal(it.tween, false);
            continue;
        }
        c.SetLoop(0);
        c.pos = 0;
        Apply(it.tween, 0);
    }
    st.cursor = 0;
    st.rendered = -1;
    g.cores[s].SetSeqIdleUntil(0);
}

// The sequence's share of the start of its next loop (the loop index has moved already).
void NextSequenceLoop(uint32_t s) {
    Core& c = g.cores[s];
    c.SetSeqIdleUntil(0);
    if (c.loopType == LoopType::Restart) return Rewind(s);
    SeqState& st = g.cold[s].seq;
    if (c.backward) {
        st.rendered = c.duration; // now coming back
        return;
    }
    uint32_t cursor = 0;
    for (SeqItem& it : st.items) {
        it.passDone = false;
        if (it.start <= 0) ++cursor; // the steps at 0 ran at the end of the way back
    }
    st.cursor = cursor;
    st.rendered = 0;
}

} // namespace tween_detail

using namespace tween_detail;

Sequence& Sequence::Append(const Tween& tween) {
    if (Live(h_)) InsertTween(h_, LengthOf(h_), tween.handle());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (Live(h_)) InsertTween(h_, LastInsertOf(h_), tween.handle());
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    InsertTween(h_, time, tween.handle());
    return *this;
}

Sequence& Sequence::InsertCallback(float time, TweenCallback fn) {
    SeqItem item;
    item.fn = std::move(fn);
    InsertItem(h_, time, std::move(item), false);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback fn) {
    if (Live(h_)) InsertCallback(LengthOf(h_), std::move(fn));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Core* c = Live(h_);
    if (!c || c->kind != Kind::Sequence) return *this;
    if (c->started) {
        Debug::LogWarning("Tweens: a sequence takes no new steps once it has started");
        return *this;
    }
    SeqState& st = g.cold[h_.index].seq;
    st.length += std::max(0.0f, seconds);
    c->duration = st.length;
    return *this;
}

} // namespace engine
