// The runs of the step (internal to platform/tween): tweens of one kind side by side, each in the
// middle of its loop with nothing else to do, stepped one after the other in a tight loop. Here
// are the parts that the small setters' own entries (instantiated in DO.h for each setter type)
// share with the pool, so that such an entry steps a whole run of floats with its setter inline.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/tween/TweenPool.h"

namespace engine::tween_detail {

// `a` when `first`, else `b`, bit for bit. A yoyo tween comes back on every other loop, each on
// its own beat: picked without a branch, which would guess wrong for half of them.
[[gnu::always_inline]] inline float Pick(bool first, float a, float b) {
    const uint32_t m = 0u - static_cast<uint32_t>(first);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & m) | (std::bit_cast<uint32_t>(b) & ~m));
}

// The eased fraction at progress `t` of a tween in the middle of its loop (0 < pos < duration,
// so `t` lies in [0, 1]): bit for bit EvaluateEase, whose bounds the common eases need not check
// here (each maps 0 onto 0 and 1 onto 1).
[[gnu::always_inline]] inline float RunEase(Ease ease, float t) {
    if (ease == Ease::OutQuad) [[likely]]
        return t * (2.0f - t);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    default:
        return EvaluateEase(ease, t);
    }
}

// The gate of the runs of small-setter floats (TweenPlayback.cpp): kind FloatCall, alive, not
// nested, playing, started and past its delay, on a named ease, with no OnUpdate.
extern const Gate kSmallSetterGate;

// Where a run of small-setter floats stands: the next root to step, the end of the run, the
// step's times, and the tween whose setter was called last with the component a fault of it is
// reported against.
struct SmallSetterRun {
    size_t i = 0;
    size_t end = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    uint32_t slot = kNone;
    const Component* where = nullptr;
};

// Steps root `run.i` if it is a small-setter float whose entry is `entry`, in the middle of its
// loop, with nothing else to do and its target alive, exactly as the step's loop would: gives
// the value to hand its setter and the setter's bytes. False (nothing done) otherwise. Every root
// is read afresh, since the setter called before is game code.
[[gnu::always_inline]] inline bool NextSmallSetter(SmallSetterRun& run, SmallSetterCall entry,
                                                   const void*& setter, float& value) {
    if (run.i >= run.end || run.i >= g.roots.size()) return false;
    const uint32_t s = g.roots[run.i];
    Core& c = g.cores[s];
    const float dt = c.ignoreTimeScale ? run.unscaledDeltaTime : run.deltaTime;
    if (!kSmallSetterGate.Open(c) || !(dt > 0) || !(c.pos + dt < c.duration)) return false;
    if (c.SmallCall() != entry) return false;
    if (c.ownTarget && !c.target.Alive()) return false;
    const float pos = c.pos + dt;
    c.pos = pos;
    const float pt = Pick(c.backward, c.duration - pos, pos);
    value = c.start.x + c.change.x * RunEase(c.ease, pt / c.duration);
    run.slot = s;
    run.where = FaultSite(c);
    setter = c.SmallSetter();
    return true;
}

} // namespace engine::tween_detail
