// Playback: the step of every playing tween, loops, the end of a tween, Complete and Kill.
#include <algorithm>
#include <cstdint>

#include "platform/tween/TweenRun.h"
#include "platform/tween/TweenValues.h"

namespace engine {

namespace tween_detail {

namespace {

// A step never runs more loops of one tween than this; the rest of its time is dropped (only a
// tiny loop under a long frame gets there).
constexpr int kMaxLoopsPerStep = 1000;

bool RenderAt(uint32_t s, float pos, uint32_t gen, uint32_t ver) {
    Core& c = g.cores[s];
    c.pos = pos;
    const float pt = c.backward ? c.duration - pos : pos;
    if (c.kind == Kind::Sequence) {
        // Going forward between its steps, all before done and the next not begun: its time line
        // would run nothing.
        if (pos < c.SeqIdleUntil() && !c.backward) return true;
        return SeqRender(s, pt, false) && StillSame(s, gen, ver);
    }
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

// The gate of a run of the step: the tween's kind (when `kind` is not Kind::Sequence, which no
// run steps), and the state that every run needs: alive, not nested, playing, started and past
// its delay, on a named ease, with no OnUpdate; with `alone`, no target of its own; with
// `allAxes`, a whole vector. Each field's bits are found by setting it both ways on a record, so
// the gate follows the record's layout; should a field lie outside the state word, the gate
// never opens and every tween takes the step's common path.
Gate MakeGate(Kind kind, bool alone, bool allAxes) {
    Core x;
    Gate gate;
    bool inWord = true;
    auto look = [&](auto set) {
        set(x, false);
        const uint64_t a = StateWord(x);
        set(x, true);
        const uint64_t b = StateWord(x);
        inWord = inWord && a != b;
        gate.mask |= a ^ b;
    };
    if (kind != Kind::Sequence) look([](Core& c, bool on) { c.kind = static_cast<Kind>(on ? 0xFF : 0); });
    if (allAxes) look([](Core& c, bool on) { c.axis = on ? 0xFF : 0; });
    look([](Core& c, bool on) { c.callbacks = on ? kHasUpdate : 0; });
    look([](Core& c, bool on) { c.alive = on; });
    look([](Core& c, bool on) { c.nested = on; });
    look([](Core& c, bool on) { c.paused = on; });
    look([](Core& c, bool on) { c.started = on; });
    look([](Core& c, bool on) { c.delayDone = on; });
    look([](Core& c, bool on) { c.useCurve = on; });
    if (alone) look([](Core& c, bool on) { c.ownTarget = on; });
    if (!inWord) return Gate{};
    x.kind = kind;
    x.axis = kAllAxes;
    x.callbacks = 0;
    x.alive = true;
    x.nested = false;
    x.paused = false;
    x.started = true;
    x.delayDone = true;
    x.useCurve = false;
    x.ownTarget = false;
    gate.want = StateWord(x) & gate.mask;
    return gate;
}

const Gate kInPlaceGate = MakeGate(Kind::FloatInPlace, true, false);
const Gate kVectorGate = MakeGate(Kind::Sequence, true, true);
const Gate kSetterGate = MakeGate(Kind::Float, false, false);

// Steps the in-place floats from root `i` on, up to `end`, while each is in the middle of a loop
// with nothing to call (no OnUpdate, no owner to look up), exactly as the step's loop would; no
// game code runs in between. Returns the index of the first root it did not step.
size_t FloatRun(size_t i, size_t end, float deltaTime, float unscaledDeltaTime) {
    for (; i < end; ++i) {
        if (i + 8 < end) __builtin_prefetch(&g.cores[g.roots[i + 8]]);
        Core& c = g.cores[g.roots[i]];
        const float dt = c.ignoreTimeScale ? unscaledDeltaTime : deltaTime;
        const bool plain = kInPlaceGate.Open(c);
        if (!plain || !(dt > 0) || !(c.pos + dt < c.duration)) break;
        const float pos = c.pos + dt;
        c.pos = pos;
        const float pt = Pick(c.backward, c.duration - pos, pos);
        const float e = RunEase(c.ease, pt / c.duration);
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
        constexpr unsigned kVectorKinds = (1u << static_cast<unsigned>(Kind::LocalPosition)) |
                                          (1u << static_cast<unsigned>(Kind::Position)) |
                                          (1u << static_cast<unsigned>(Kind::Scale));
        const bool vector = ((1u << static_cast<unsigned>(c.kind)) & kVectorKinds) != 0;
        const bool plain = vector & kVectorGate.Open(c);
        if (!plain || !(dt > 0) || !(c.pos + dt < c.duration)) break;
        Object* w = ObjectTable::Resolve(c.write.index, c.write.generation);
        if (!w) break;
        const float pos = c.pos + dt;
        c.pos = pos;
        const float pt = Pick(c.backward, c.duration - pos, pos);
        const float e = RunEase(c.ease, pt / c.duration);
        WriteVector(
            *static_cast<Transform*>(w), c.kind,
            Vector3(c.start.x + c.change.x * e, c.start.y + c.change.y * e, c.start.z + c.change.z * e));
    }
    return i;
}

// Steps the setter floats from root `i` on, up to `end`, while each is in the middle of a loop
// with nothing else to do (no OnUpdate, a target that is alive; a value tween never writes a
// transform), exactly as the step's loop would: the value is worked out inline and handed to the
// TweenSetter in the second line of the record. The setter is game code and may make, kill or
// reset tweens, so every root is read afresh. The whole run is one guarded stretch of game code:
// a setter that throws is reported as the fault guard reports it, its tween dies quietly and the
// run goes on with the next. Returns the index of the first root it did not step.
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
                if (!kSetterGate.Open(c) || !(dt > 0) || !(c.pos + dt < c.duration)) break;
                if (c.ownTarget && !c.target.Alive()) break;
                const float pos = c.pos + dt;
                c.pos = pos;
                const float pt = Pick(c.backward, c.duration - pos, pos);
                const float e = RunEase(c.ease, pt / c.duration);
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

// Steps the small-setter floats from root `i` on, up to `end`, as SetterRun steps the others:
// each record's own entry steps it and the floats with setters of its type that follow it (see
// NextSmallSetter), calling each setter inline, and hands back the run where the type changes.
// The whole run is one guarded stretch of game code: a setter that throws is reported, its tween
// dies quietly and the run goes on with the next. Returns the index of the first root it did not
// step.
size_t SmallSetterRunFrom(size_t i, size_t end, float deltaTime, float unscaledDeltaTime) {
    SmallSetterRun run;
    run.i = i;
    run.end = end;
    run.deltaTime = deltaTime;
    run.unscaledDeltaTime = unscaledDeltaTime;
    for (;;) {
        ++g.callbackDepth;
        try {
            while (run.i < run.end && run.i < g.roots.size()) {
                const Core& c = g.cores[g.roots[run.i]];
                if (!kSmallSetterGate.Open(c)) break;
                const size_t from = run.i;
                c.SmallCall()(SmallSetterOp::Run, &run, 0.0f);
                if (run.i == from) break;
            }
            --g.callbackDepth;
            return run.i;
        } catch (const std::exception& e) {
            --g.callbackDepth;
            if (IsLoadError(e)) throw;
            ReportFault(run.where, "setter", e.what());
        } catch (...) {
            --g.callbackDepth;
            ReportFault(run.where, "setter", "unknown exception");
        }
        // The tween whose setter threw is the one the run stands on.
        KillInternal(run.slot, false);
        ++run.i;
    }
}

} // namespace

const Gate kSmallSetterGate = MakeGate(Kind::FloatCall, false, false);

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
        } else if (c.kind == Kind::FloatCall) {
            const size_t next = SmallSetterRunFrom(i, n, deltaTime, unscaledDeltaTime);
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
