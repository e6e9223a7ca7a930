// The settings and controls of a tween reached through its handle, and the pool's kills and
// completions by target or id.
#include <algorithm>

#include "platform/tween/TweenValues.h"

namespace engine {

namespace tween_detail {

namespace {

// Visits the roots in list order, up to the number there at entry, so tweens that a callback adds
// are left alone. The second bound is needed because a callback may shrink the list, as a reset
// does. With completeOnly set, the complete flag is not read.
template <typename F>
int ForEachRoot(F&& match, bool complete, bool completeOnly, bool withCallbacks) {
    int count = 0;
    const size_t n = g.roots.size();
    for (size_t i = 0; i < n && i < g.roots.size(); ++i) {
        const uint32_t s = g.roots[i];
        const Core& c = g.cores[s];
        if (!c.alive || c.nested || !match(s, c)) continue;
        if (completeOnly) {
            // CompleteRoot does nothing to an endless tween, so one is passed over before it is
            // counted.
            if (c.loops < 0) continue;
            ++count;
            CompleteRoot(s, withCallbacks);
        } else {
            ++count;
            KillSlot(s, complete);
        }
    }
    return count;
}

} // namespace

void SetEase(Handle h, Ease ease) {
    if (Core* c = Live(h)) {
        c->ease = ease;
        // A named ease also lets the tween join the fast runs of the step, whose gate stays shut
        // while a curve is in use.
        c->useCurve = false;
    }
}

void SetEaseCurve(Handle h, const AnimationCurve& curve) {
    if (Core* c = Live(h)) {
        g.cold[h.index].curve.keys.assign(curve.keys.begin(), curve.keys.end());
        c->useCurve = true;
    }
}

void SetLoops(Handle h, int loops, LoopType type) {
    Core* c = Live(h);
    if (!c || c->nested) return;
    // Negative counts become -1 and zero becomes one: -5 gives -1, 0 gives 1, 3 stays 3.
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    c->loopType = type;
    c->SetLoop(c->loop);
}

void SetDelay(Handle h, float seconds) {
    Core* c = Live(h);
    // Restart leaves started set, so the delay stays fixed after a restart too.
    if (!c || c->started || c->nested) return;
    c->delay = std::max(0.0f, seconds);
}

void SetRelative(Handle h, bool relative) {
    Core* c = Live(h);
    if (c && !c->started) c->relative = relative;
}

void SetIgnoreTimeScale(Handle h, bool ignore) {
    if (Core* c = Live(h)) c->ignoreTimeScale = ignore;
}

void SetTarget(Handle h, const Object* target) {
    if (Core* c = Live(h)) SetTargetOf(*c, target);
}

void SetId(Handle h, std::string id) {
    if (Live(h)) g.cold[h.index].id = std::move(id);
}

void SetCallback(Handle h, int which, TweenCallback fn) {
    Core* c = Live(h);
    if (!c) return;
    Cold& k = g.cold[h.index];
    const uint8_t bit = static_cast<uint8_t>(1u << which);
    // The mask mirrors which callbacks are set, so playback tests a bit and not the function; an
    // empty fn clears it. OnUpdate is slot 1, hence bit value 2.
    if (fn)
        c->callbacks |= bit;
    else
        c->callbacks &= static_cast<uint8_t>(~bit);
    switch (which) {
    case kOnStart:
        k.onStart = std::move(fn);
        break;
    case kOnUpdate:
        k.onUpdate = std::move(fn);
        break;
    case kOnComplete:
        k.onComplete = std::move(fn);
        break;
    default:
        k.onKill = std::move(fn);
        break;
    }
}

void Kill(Handle h, bool complete) {
    if (Live(h)) KillSlot(h.index, complete);
}

void Complete(Handle h, bool withCallbacks) {
    if (Live(h)) CompleteRoot(h.index, withCallbacks);
}

void Pause(Handle h) {
    Core* c = Live(h);
    if (c && !c->nested) c->paused = true;
}

void Play(Handle h) {
    Core* c = Live(h);
    if (c && !c->nested) c->paused = false;
}

void Restart(Handle h) {
    Core* c = Live(h);
    if (!c || c->nested) return;
    // A callback may call this in the middle of a step or of Finish. The new version makes their
    // StillSame checks fail, so they stop and the restarted tween is not killed.
    ++c->version;
    c->paused = false;
    // CompleteRoot refuses a tween that is finishing, so the flag must be cleared for it to
    // complete again.
    c->finishing = false;
    c->SetLoop(0);
    c->pos = 0;
    c->delayElapsed = 0;
    c->delayDone = false;
    // A tween that never started has written nothing to put back. One that did keeps started set,
    // so RootAdvance does not call Startup again.
    if (!c->started) return;
    if (c->kind == Kind::Sequence)
        Rewind(h.index);
    else if (TargetsAlive(*c))
        Apply(h.index, 0);
}

bool IsActive(Handle h) {
    return Live(h) != nullptr;
}

bool IsPlaying(Handle h) {
    const Core* c = Live(h);
    return c && !c->paused;
}

float Elapsed(Handle h, bool includeLoops) {
    const Core* c = Live(h);
    if (!c || !c->started) return 0;
    // In loop index 2 of 1.5 seconds at position 0.5 this gives 3.5, or 0.5 without loops.
    return (includeLoops ? static_cast<float>(c->loop) * c->duration : 0.0f) + c->pos;
}

float Duration(Handle h, bool includeLoops) {
    const Core* c = Live(h);
    if (!c) return 0;
    if (!includeLoops) return c->duration;
    return c->loops < 0 ? -1.0f : c->duration * static_cast<float>(c->loops);
}

} // namespace tween_detail

using namespace tween_detail;

int Tweens::Kill(const Object* target, bool complete) {
    // A null target matches nothing, so tweens made without one are not caught here.
    if (!target) return 0;
    const TargetRef r = TargetRef::Of(target);
    return ForEachRoot([&](uint32_t, const Core& c) { return c.Target() == r; }, complete, false, false);
}

int Tweens::Complete(const Object* target, bool withCallbacks) {
    if (!target) return 0;
    const TargetRef r = TargetRef::Of(target);
    return ForEachRoot([&](uint32_t, const Core& c) { return c.Target() == r; }, false, true, withCallbacks);
}

int Tweens::KillById(std::string_view id, bool complete) {
    return ForEachRoot([&](uint32_t s, const Core&) { return g.cold[s].id == id; }, complete, false, false);
}

void Tweens::KillAll(bool complete) {
    ForEachRoot([](uint32_t, const Core&) { return true; }, complete, false, false);
}

} // namespace engine
