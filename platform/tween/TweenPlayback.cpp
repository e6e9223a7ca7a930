// Playback: the step of every playing tween, loops, the end of a tween, Complete and Kill.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "platform/tween/TweenValues.h"

namespace engine {

namespace tween_detail {

namespace {

// `a` when `first`, else `b`, bit for bit.
[[gnu::always_inline]] inline float Pick(bool first, float a, float b) {
    const uint32_t m = 0u - static_cast<uint32_t>(first);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & m) | (std::bit_cast<uint32_t>(b) & ~m));
}

// A step never runs more loops of one tween than this; the rest of its time is dropped (only a
// tiny loop under a long frame gets there).
constexpr int kMaxLoopsPerStep = 1000;

bool RenderAt(uint32_t s, float pos, uint32_t gen, uint32_t ver) {
    Core& c = g.cores[s];
    c.pos = pos;
    const float pt = c.backward ? c.duration - pos : pos;
    if (c.kind == Kind::Sequence) return SeqRender(s, pt, false) && StillSame(s, gen, ver);
    Apply(s, pt);
    return StillSame(s, gen, ver);
}

// End of the last loop: OnUpdate, OnComplete, then the kill (unless a callback restarted it).
void Finish(uint32_t s, bool silent) {
    Core& c = g.cores[s];
    c.finishing = true;
    const uint32_t gen = c.generation;
    const uint32_t ver = c.version;
    if (!silent && (c.callbacks & kHasUpdate)) {
        Invoke(s, g.cold[s].onUpdate, "OnUpdate");
        if (!StillSame(s, gen, ver)) return;
    }
    if (!silent && (c.callbacks & kHasComplete)) {
        Invoke(s, g.cold[s].onComplete, c.kind == Kind::Callback ? "DelayedCall" : "OnComplete");
        if (!StillSame(s, gen, ver)) return;
    }
    KillInternal(s, true);
}

// Every step of a root tween but the common one: the delay, the start, loop ends, the end.
void RootAdvance(uint32_t s, float dt) {
    Core& c = g.cores[s];
    if (dt <= 0) return;
    if (!c.delayDone) {
        c.delayElapsed += dt;
        if (c.delayElapsed < c.delay) return;
        dt = c.delayElapsed - c.delay;
        c.delayDone = true;
    }
    if (!c.started && !Startup(s, false)) return;
    const uint32_t gen = c.generation;
    const uint32_t ver = c.version;
    for (int guard = 0;; ++guard) {
        const float dur = c.duration;
        const float to = c.pos + dt;
        if (dur > 0 && to < dur) {
            if (!RenderAt(s, to, gen, ver)) return;
            break;
        }
        const bool last = c.loops >= 0 && c.loop + 1 >= std::max(c.loops, 1);
        if (dur <= 0 || last) {
            if (RenderAt(s, dur, gen, ver)) Finish(s, false);
            return;
        }
        if (!RenderAt(s, dur, gen, ver)) return;
        dt = guard < kMaxLoopsPerStep ? to - dur : 0.0f;
        NextLoop(s);
    }
    if (c.callbacks & kHasUpdate) Invoke(s, g.cold[s].onUpdate, "OnUpdate");
}

// Steps the in-place floats from root `i` on, up to `end`, while each is in the middle of a loop
// with nothing to call (no OnUpdate, no owner to look up), exactly as the step's loop would; no
// game code runs in between. Returns the index of the first root it did not step.
size_t FloatRun(size_t i, size_t end, float deltaTime, float unscaledDeltaTime) {
    for (; i < end; ++i) {
        if (i + 8 < end) __builtin_prefetch(&g.cores[g.roots[i + 8]]);
        Core& c = g.cores[g.roots[i]];
        const float dt = c.ignoreTimeScale ? unscaledDeltaTime : deltaTime;
        const bool plain = (c.kind == Kind::FloatInPlace) & c.alive & !c.nested & !c.ownTarget & !c.paused &
                           c.started & c.delayDone & !c.useCurve & !(c.callbacks & kHasUpdate) &
                           !c.write.IsSet();
        if (!plain || !(dt > 0) || !(c.pos + dt < c.duration)) break;
        const float pos = c.pos + dt;
        c.pos = pos;
        const float pt = Pick(c.backward, c.duration - pos, pos);
        const float e = EvaluateEase(c.ease, c.duration > 0 ? pt / c.duration : 1.0f);
        *c.Place() = c.start.x + c.change.x * e;
    }
    return i;
}

// Steps the moves and scales of whole vectors from root `i` on, up to `end`, while each is in the
// middle of a loop with nothing to call (no OnUpdate, no target of its own) and its transform is
// alive, exactly as the step's loop would: one check of the record, the eased vector worked out
// inline and written. Only engine code runs in between. Returns the index of the first root it
// did not step.
size_t TransformRun(size_t i, size_t end, float deltaTime, float unscaledDeltaTime) {
    for (; i < end; ++i) {
        Core& c = g.cores[g.roots[i]];
        const float dt = c.ignoreTimeScale ? unscaledDeltaTime : deltaTime;
        const bool vector =
            (c.kind == Kind::LocalPosition) | (c.kind == Kind::Position) | (c.kind == Kind::Scale);
        const bool plain = vector & c.alive & !c.nested & !c.ownTarget & !c.paused & c.started & c.delayDone &
                           !c.useCurve & !(c.callbacks & kHasUpdate) & (c.axis == kAllAxes);
        if (!plain || !(dt > 0) || !(c.pos + dt < c.duration)) break;
        Object* w = ObjectTable::Resolve(c.write.index, c.write.generation);
        if (!w) break;
        const float pos = c.pos + dt;
        c.pos = pos;
        const float pt = Pick(c.backward, c.duration - pos, pos);
        const float e = EvaluateEase(c.ease, pt / c.duration);
        WriteVector(
            *static_cast<Transform*>(w), c.kind,
            Vector3(c.start.x + c.change.x * e, c.start.y + c.change.y * e, c.start.z + c.change.z * e));
    }
    return i;
}

// Steps the setter floats from root `i` on, up to `end`, while each is in the middle of a loop with
// nothing else to do (no OnUpdate, no written transform, a target that is alive), exactly as the
// step's loop would: the value is worked out inline and handed to the setter. The setter is game
// code and may make, kill or reset tweens, so every root is read afresh. The whole run is one
// guarded stretch of game code: a setter that throws is reported as the fault guard reports it,
// its tween dies quietly and the run goes on with the next. Returns the index of the first root
// it did not step.
size_t SetterRun(size_t i, size_t end, float deltaTime, float unscaledDeltaTime) {
    for (;;) {
        uint32_t s = kNone;
        const Component* where = nullptr;
        ++g.callbackDepth;
        try {
            for (; i < end && i < g.roots.size(); ++i) {
                if (i + 8 < end && i + 8 < g.roots.size()) {
                    const char* ahead = reinterpret_cast<const char*>(&g.cores[g.roots[i + 8]]);
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + 64);
                }
                s = g.roots[i];
                Core& c = g.cores[s];
                const float dt = c.ignoreTimeScale ? unscaledDeltaTime : deltaTime;
                const bool plain = (c.kind == Kind::Float) & c.alive & !c.nested & !c.paused & c.started &
                                   c.delayDone & !c.useCurve & !(c.callbacks & kHasUpdate) & !c.write.IsSet();
                if (!plain || !(dt > 0) || !(c.pos + dt < c.duration)) break;
                if (c.ownTarget && !c.target.Alive()) break;
                const float pos = c.pos + dt;
                c.pos = pos;
                const float pt = Pick(c.backward, c.duration - pos, pos);
                const float e = EvaluateEase(c.ease, c.duration > 0 ? pt / c.duration : 1.0f);
                const float v = c.start.x + c.change.x * e;
                if (auto* set = std::get_if<TweenSetter<float>>(&c.set)) {
                    where = FaultSite(c);
                    (*set)(v);
                }
            }
            --g.callbackDepth;
            return i;
        } catch (const std::exception& e) {
            --g.callbackDepth;
            if (IsLoadError(e)) throw;
            ReportFault(where, "setter", e.what());
        } catch (...) {
            --g.callbackDepth;
            ReportFault(where, "setter", "unknown exception");
        }
        KillInternal(s, false);
        ++i;
    }
}

} // namespace

void NextLoop(uint32_t s) {
    Core& c = g.cores[s];
    c.SetLoop(c.loop + 1);
    c.pos = 0;
    if (c.kind == Kind::Sequence) NextSequenceLoop(s);
}

void CompleteRoot(uint32_t s, bool withCallbacks) {
    Core& c = g.cores[s];
    if (!c.alive || c.nested || c.loops < 0 || c.finishing) return;
    ++c.version;
    if (!TargetsAlive(c)) return KillInternal(s, false);
    const bool silent = !withCallbacks;
    const uint32_t gen = c.generation;
    if (!c.started && !Startup(s, silent)) return;
    const uint32_t ver = c.version;
    if (c.kind == Kind::Sequence) {
        for (;;) {
            c.pos = c.duration;
            const float end = c.backward ? 0.0f : c.duration;
            if (!SeqRender(s, end, silent) || !StillSame(s, gen, ver)) return;
            if (c.loop + 1 >= std::max(c.loops, 1)) break;
            NextLoop(s);
        }
    } else {
        c.SetLoop(std::max(c.loops, 1) - 1);
        c.pos = c.duration;
        Apply(s, c.backward ? 0.0f : c.duration);
        if (!StillSame(s, gen, ver)) return;
    }
    Finish(s, silent);
}

void KillSlot(uint32_t s, bool complete) {
    Core& c = g.cores[s];
    if (!c.alive) return;
    if (complete && !c.nested && c.loops >= 0 && !c.finishing) {
        const uint32_t gen = c.generation;
        CompleteRoot(s, true);
        // A callback may have restarted it; Kill still means killed.
        if (c.alive && c.generation == gen) KillInternal(s, true);
        return;
    }
    KillInternal(s, true);
}

} // namespace tween_detail

using namespace tween_detail;

void Tweens::Step(float deltaTime, float unscaledDeltaTime) {
    if (g.stepping) return;
    g.stepping = true;
    const size_t n = g.roots.size();                       // tweens made by callbacks wait for the next step
    for (size_t i = 0; i < n && i < g.roots.size(); ++i) { // a callback may even reset the pool
        const uint32_t s = g.roots[i];
        Core& c = g.cores[s];
        // Runs of in-place floats, stepped with nothing else between them.
        if (c.kind == Kind::FloatInPlace) {
            const size_t next = FloatRun(i, std::min(n, g.roots.size()), deltaTime, unscaledDeltaTime);
            if (next != i) {
                i = next - 1;
                continue;
            }
        } else if (c.kind == Kind::LocalPosition || c.kind == Kind::Position || c.kind == Kind::Scale) {
            const size_t next = TransformRun(i, std::min(n, g.roots.size()), deltaTime, unscaledDeltaTime);
            if (next != i) {
                i = next - 1;
                continue;
            }
        } else if (c.kind == Kind::Float) {
            const size_t next = SetterRun(i, n, deltaTime, unscaledDeltaTime);
            if (next != i) {
                i = next - 1;
                continue;
            }
        }
        if (!c.alive || c.nested) continue;
        // The written transform is found once: alive, and then written through.
        Object* w = nullptr;
        if (c.write.IsSet()) {
            w = ObjectTable::Resolve(c.write.index, c.write.generation);
            if (!w) {
                KillInternal(s, false);
                continue;
            }
        }
        if (c.ownTarget && !c.target.Alive()) {
            KillInternal(s, false);
            continue;
        }
        if (c.paused) continue;
        const float dt = c.ignoreTimeScale ? unscaledDeltaTime : deltaTime;
        // Most tweens on most steps: a started tweener in the middle of a loop.
        if (c.started && c.delayDone && c.kind != Kind::Sequence && dt > 0 && c.pos + dt < c.duration) {
            const float pos = c.pos + dt;
            c.pos = pos;
            const uint32_t gen = c.generation;
            // Yoyo tweens come back on every other loop, each on its own beat: chosen without a
            // branch, which would guess wrong for half of them.
            Render(s, c, w, Pick(c.backward, c.duration - pos, pos));
            if (c.generation == gen && (c.callbacks & kHasUpdate)) Invoke(s, g.cold[s].onUpdate, "OnUpdate");
            continue;
        }
        RootAdvance(s, dt);
    }
    if (g.rootsDirty) {
        std::erase_if(g.roots, [](uint32_t s) { return !g.cores[s].alive || g.cores[s].nested; });
        g.rootsDirty = false;
    }
    g.stepping = false;
    Flush();
}

} // namespace engine
