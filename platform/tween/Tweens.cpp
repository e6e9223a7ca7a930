/*
 * Runs tweens: timed changes of transform properties or of values reached through getters and
 * setters, plus delayed calls and sequences. A factory takes a slot in the shared pool and returns
 * a handle; setters configure the record through that handle until it goes inert. Each step walks
 * the roots, spends delays, captures the start value at first movement and writes the eased value,
 * while a sequence renders its nested tweens from its own time line. Game callbacks can change the
 * pool in the middle of this, so code that calls them compares generation and version afterwards
 * and fetches records again. Killed slots wait for a flush before they are reused.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenPool.h"

namespace engine {

namespace tween_detail {

namespace {

// A step never runs more loops of one tween than this; the rest of its time is dropped (only a
// tiny loop under a long frame gets there).
constexpr int kMaxLoopsPerStep = 1000;
// These two only set when Alloc warns; they are no hard limit, and no slots are made ahead until
// SetCapacity is called.
constexpr int kDefaultTweeners = 200;
constexpr int kDefaultSequences = 50;

// One index addresses the same tween in `cores`, `cold` and `access`, so the three arrays must
// grow together. A slot goes from `freeSlots` to `roots`, on its death to `pendingFree`, and back
// to `freeSlots` in Flush. `cores` is a plain vector whose growth moves the records, so a Core
// reference must not be kept across a call into game code.
struct Pool {
    std::vector<Core> cores;
    StableArray<Cold> cold;            // callbacks, curves, swings, sequence steps
    StableArray<AnyAccess> access;     // getters and setters of value tweens
    std::vector<uint32_t> freeSlots;   // popped from the back
    std::vector<uint32_t> pendingFree; // killed, recycled at the end of the step
    std::vector<uint32_t> roots;       // playing tweens not nested in a sequence, in creation order
    // Set when a root dies or becomes nested; the next step then sweeps `roots` once instead of
    // erasing on each kill.
    bool rootsDirty = false;
    // Blocks a nested Step and, together with `callbackDepth`, holds back Flush.
    bool stepping = false;
    int callbackDepth = 0;
    // Tweens nested in a sequence and paused ones count as live too.
    int liveTweeners = 0;
    int liveSequences = 0;
    int capTweeners = kDefaultTweeners;
    int capSequences = kDefaultSequences;
    // Keeps the capacity warning to one per kind until Reset arms it again.
    bool warnedTweeners = false;
    bool warnedSequences = false;
};

// The single pool behind the whole tween interface. No lock guards it, so its callers have to stay
// on one thread.
Pool g;

// Turns a handle into its record, or null when the handle is empty, out of range or from an
// earlier tween in the same slot. The pointer holds only until `cores` grows, which Alloc may
// cause.
Core* Live(Handle h) {
    if (h.generation == 0 || h.index >= g.cores.size()) return nullptr;
    Core& c = g.cores[h.index];
    return c.generation == h.generation && c.alive ? &c : nullptr;
}

// Asks after a callback whether the caller may carry on. The generation reveals a kill, even if
// the slot were in use again; the version reveals a Complete or Restart, which leave the
// generation as it was.
bool StillSame(uint32_t s, uint32_t gen, uint32_t ver) {
    const Core& c = g.cores[s];
    return c.alive && c.generation == gen && c.version == ver;
}

// A tween needs both the transform it writes and the object it is tied to. When `ownTarget` is off
// the two are the same reference, so one lookup is enough.
inline bool TargetsAlive(const Core& c) {
    return c.write.Alive() && (!c.ownTarget || c.target.Alive());
}

// The raised depth keeps Flush from destroying a stored function while it is still running. An
// empty function is skipped.
void Invoke(const TweenCallback& fn) {
    if (!fn) return;
    ++g.callbackDepth;
    fn();
    --g.callbackDepth;
}

// Hands out a cleared slot and registers it as a root. Since `cores` may grow here, Core
// references taken before the call must not be used after it.
uint32_t Alloc(Kind kind) {
    const bool seq = kind == Kind::Sequence;
    int& live = seq ? g.liveSequences : g.liveTweeners;
    const int cap = seq ? g.capSequences : g.capTweeners;
    bool& warned = seq ? g.warnedSequences : g.warnedTweeners;
    // The count rises even when the cap is passed: with a cap of 200, the 201st live tweener logs
    // the warning and is still made.
    if (++live > cap && !warned) {
        warned = true;
        Debug::LogWarning("Tweens: more than " + std::to_string(cap) + (seq ? " sequences" : " tweeners") +
                          " alive at once; the pool grows beyond its capacity");
    }
    // The free list is used from the back, which is why SetCapacity and Reset put the lowest slots
    // there.
    uint32_t s;
    if (!g.freeSlots.empty()) {
        s = g.freeSlots.back();
        g.freeSlots.pop_back();
    } else {
        s = static_cast<uint32_t>(g.cores.size());
        g.cores.emplace_back();
        g.cold.emplace_back();
        g.access.emplace_back();
    }
    Core& c = g.cores[s];
    // Both counters must outlive the clearing. With a generation back at 1, a handle to an earlier
    // tween of this slot could match the new one.
    const uint32_t gen = c.generation;
    const uint32_t ver = c.version;
    c = Core{};
    c.generation = gen;
    c.version = ver;
    c.kind = kind;
    c.alive = true;
    // Appending keeps creation order. A tween made during a step normally lies beyond the count
    // that Step took at its start.
    g.roots.push_back(s);
    return s;
}

Handle HandleOf(uint32_t s) {
    return Handle{s, g.cores[s].generation};
}

// Kills a tween at once: handles go inert, a sequence takes its nested tweens with it. The slot
// is recycled only at the end of the step, so a callback that kills its own tween is safe.
void KillInternal(uint32_t s, bool runOnKill) {
    // Clearing `alive` first makes a second kill of the same tween do nothing, so its slot enters
    // `pendingFree` only once.
    Core& c = g.cores[s];
    if (!c.alive) return;
    c.alive = false;
    // On wrap-around generation 0 is skipped, because it marks an empty handle.
    if (++c.generation == 0) c.generation = 1;
    ++c.version;
    const bool seq = c.kind == Kind::Sequence;
    const bool hasKill = (c.callbacks & kHasKill) != 0;
    (seq ? g.liveSequences : g.liveTweeners)--;
    g.rootsDirty = true;
    g.pendingFree.push_back(s);
    if (seq) {
        for (const SeqItem& it : g.cold[s].items) {
            if (it.tween == kNone) continue;
            // A nested tween may have been killed earlier by its own handle; the generation check
            // keeps the kill away from whatever uses that slot now. Nested tweens die without
            // their OnKill.
            if (g.cores[it.tween].generation == it.generation) KillInternal(it.tween, false);
        }
    }
    // OnKill comes last, when the tween is already dead for all lookups. The callback may make
    // tweens and move `cores`, so `c` is not touched after it.
    if (runOnKill && hasKill) Invoke(g.cold[s].onKill);
}

// Empties the cold data of killed tweens, which also releases what their callbacks captured, and
// makes the slots available again. Step and Reset call it, so a tween killed between steps keeps
// its slot until one of them runs.
void Flush() {
    // While a step or a callback is on the stack, a dead slot may still be in use by its callers;
    // the list is then kept for a later flush.
    if (g.callbackDepth > 0 || g.stepping) return;
    for (uint32_t s : g.pendingFree) {
        Cold& k = g.cold[s];
        k.onStart = nullptr;
        k.onUpdate = nullptr;
        k.onComplete = nullptr;
        k.onKill = nullptr;
        g.access[s] = std::monostate{};
        // Clearing keeps the capacity of the vectors and the string, so the slot's next user can
        // often do without an allocation.
        k.curve.keys.clear();
        k.swings.clear();
        k.items.clear();
        k.id.clear();
        g.freeSlots.push_back(s);
    }
    g.pendingFree.clear();
}

// The cast holds because `write` is set in one place, NewTransformTween, and from a Transform. The
// result is null once that transform is gone.
Transform* WrittenTransform(const Core& c) {
    return static_cast<Transform*>(c.write.Get());
}

Vector3 ReadVector(const Transform& t, Kind kind) {
    switch (kind) {
    case Kind::Position: // a root's world position is its local one: no matrix to rebuild
        return t.parent() ? t.position() : t.localPosition();
    case Kind::LocalPosition:
        return t.localPosition();
    default:
        return t.localScale();
    }
}

// Counterpart of ReadVector: both must map a kind to the same property, since single-axis tweens
// read, change one component and write back.
void WriteVector(Transform& t, Kind kind, const Vector3& v) {
    switch (kind) {
    case Kind::Position:
        t.SetPosition(v);
        break;
    case Kind::LocalPosition:
        t.SetLocalPosition(v);
        break;
    default:
        t.SetLocalScale(v);
        break;
    }
}

// The vector keeps w last, while the quaternion constructor used in ToQuat takes w first; the pair
// has to stay matched.
Vector4 FromQuat(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion ToQuat(const Vector4& v) {
    return Quaternion(v.w, v.x, v.y, v.z);
}

// Spreads a value over up to four float lanes so that one record layout and one interpolation
// serve all value types. Unused lanes are zero.
template <typename T>
Vector4 ToVec4(const T& v) {
    if constexpr (std::is_same_v<T, float>)
        return {v, 0, 0, 0};
    else if constexpr (std::is_same_v<T, int>)
        return {static_cast<float>(v), 0, 0, 0};
    else if constexpr (std::is_same_v<T, engine::Vector2>)
        return {v.x, v.y, 0, 0};
    else if constexpr (std::is_same_v<T, engine::Vector3>)
        return {v.x, v.y, v.z, 0};
    else
        return {v.r, v.g, v.b, v.a};
}

// Reads the start value and turns the stored end into the change. Returns false when the tween
// died meanwhile (its target is gone, or a callback killed or restarted it).
bool Startup(uint32_t s, bool silent) {
    // Runs once per tween, when it first moves or is completed, not when it is made; a tween
    // therefore starts from the value its target has at that moment. Restart does not come back
    // here and reuses the captured start.
    Core& c = g.cores[s];
    c.started = true;
    c.delayDone = true;
    const uint32_t gen = c.generation;
    const uint32_t ver = c.version;
    switch (c.kind) {
    case Kind::Position:
    case Kind::LocalPosition:
    case Kind::Scale: {
        Transform* t = WrittenTransform(c);
        if (!t) {
            KillInternal(s, false);
            return false;
        }
        const Vector3 v = ReadVector(*t, c.kind);
        if (c.axis == kAllAxes) {
            // Until now `change` held the requested end. From 3 to 10 it becomes 7; a relative
            // tween keeps the 10 and so ends at 13.
            const Vector3 end(c.change);
            c.start = Vector4(v, 0);
            c.change = Vector4(c.relative ? end : end - v, 0);
        } else {
            // A single-axis tween keeps its numbers in the first lane, whichever axis it moves.
            const float v0 = v[c.axis];
            const float end = c.change.x;
            c.start.x = v0;
            c.change.x = c.relative ? end : end - v0;
        }
        break;
    }
    case Kind::Rotation:
    case Kind::LocalRotation: {
        Transform* t = WrittenTransform(c);
        if (!t) {
            KillInternal(s, false);
            return false;
        }
        const Quaternion q = c.kind == Kind::Rotation ? t->rotation() : t->localRotation();
        const Vector3 end(c.change);
        // Both modes interpolate Euler angles component by component. From 0 to 720 on one axis
        // gives a change of 720, two full turns, where the slerp branch would see two equal
        // orientations and not turn.
        if (c.relative || c.beyond360) {
            const Vector3 e0 = Quat::ToEuler(q);
            c.start = Vector4(e0, 0);
            c.change = Vector4(c.relative ? end : end - e0, 0);
            c.slerp = false;
        } else {
            // For slerp `change` holds the end orientation itself, not a difference; Apply relies
            // on the `slerp` flag to tell the two meanings apart.
            c.start = FromQuat(q);
            c.change = FromQuat(Quat::Euler(end));
            c.slerp = true;
        }
        break;
    }
    case Kind::ShakePosition: {
        Transform* t = WrittenTransform(c);
        if (!t) {
            KillInternal(s, false);
            return false;
        }
        // The resting pose is captured here; swings are added to it, and since the last swing is
        // zero the shake ends back on it.
        c.start = Vector4(t->localPosition(), 0);
        break;
    }
    case Kind::ShakeRotation: {
        Transform* t = WrittenTransform(c);
        if (!t) {
            KillInternal(s, false);
            return false;
        }
        c.start = FromQuat(t->localRotation());
        break;
    }
    case Kind::Float:
    case Kind::Int:
    case Kind::Vector2:
    case Kind::Vector3:
    case Kind::Color:
    case Kind::ColorAlpha: {
        // The getter is the game's code: it may make or kill tweens, so the record is fetched
        // again after it.
        Vector4 v{0};
        // Copied out before the getter runs, because `c` may no longer be valid afterwards.
        bool alphaOnly = c.kind == Kind::ColorAlpha;
        std::visit(
            [&](auto& a) {
                using A = std::decay_t<decltype(a)>;
                if constexpr (!std::is_same_v<A, std::monostate>) {
                    if (a.get) v = ToVec4(a.get());
                }
            },
            g.access[s]);
        // If the getter killed, completed or restarted the tween, its value must not be stored any
        // more.
        if (!StillSame(s, gen, ver)) return false;
        Core& k = g.cores[s];
        // Alpha moves to the first lane, where ToAlpha put the end value.
        if (alphaOnly) v = Vector4(v.w, 0, 0, 0);
        const Vector4 end = k.change;
        k.start = v;
        k.change = k.relative ? end : end - v;
        break;
    }
    case Kind::Callback:
    case Kind::Sequence:
        break;
    }
    // OnStart runs after start and change are ready, and a silent completion leaves it out. It may
    // end the tween, hence the check that follows.
    if (!silent && (g.cores[s].callbacks & kHasStart)) {
        Invoke(g.cold[s].onStart);
        return StillSame(s, gen, ver);
    }
    return true;
}

// Shake offset at eased progress e: straight lines between the swing points, from zero.
Vector3 SwingAt(const std::vector<Vector3>& swings, float e) {
    // With 4 points and e = 0.6 the index is 2.4: 40% of the way from swings[1] to swings[2]. At e
    // = 1 the index 4 is capped to 3 with a fraction of 1, which lands exactly on the last point.
    const size_t n = swings.size();
    if (n == 0) return Vector3(0);
    const float sIdx = Mathf::Clamp01(e) * static_cast<float>(n);
    const size_t i = std::min(static_cast<size_t>(sIdx), n - 1);
    const float f = sIdx - static_cast<float>(i);
    const Vector3 from = i == 0 ? Vector3(0) : swings[i - 1];
    return from + (swings[i] - from) * f;
}

// Writes the value at `pt` seconds into the loop (already mirrored for a backward yoyo loop).
void Apply(uint32_t s, float pt) {
    Core& c = g.cores[s];
    // A tween without duration counts as finished, which also avoids dividing by zero.
    const float p = c.duration > 0 ? pt / c.duration : 1.0f;
    const bool shake = c.kind == Kind::ShakePosition || c.kind == Kind::ShakeRotation;
    float e;
    // A curve set by the user wins over the ease. A shake without an explicit ease runs linearly,
    // so that its swings are spread evenly in time instead of following the default ease.
    if (c.useCurve)
        e = g.cold[s].curve.Evaluate(Mathf::Clamp01(p));
    else if (shake && !c.easeSet)
        e = Mathf::Clamp01(p);
    else
        e = EvaluateEase(c.ease, p);
    // Only the lanes that the kind uses are computed.
    auto lane = [&](int i) { return c.start[i] + c.change[i] * e; };
    // `e` is not clamped here, so an ease that overshoots carries the value past its end.
    auto vec3 = [&] { return engine::Vector3(lane(0), lane(1), lane(2)); };
    switch (c.kind) {
    case Kind::Position:
    case Kind::LocalPosition:
    case Kind::Scale: {
        Transform* t = WrittenTransform(c);
        if (!t) return KillInternal(s, false);
        if (c.axis == kAllAxes) {
            WriteVector(*t, c.kind, vec3());
        } else {
            // The other two components are read again at each write, so a MoveX and a MoveY on the
            // same transform can run side by side.
            Vector3 cur = ReadVector(*t, c.kind);
            cur[c.axis] = lane(0);
            WriteVector(*t, c.kind, cur);
        }
        break;
    }
    case Kind::Rotation:
    case Kind::LocalRotation: {
        Transform* t = WrittenTransform(c);
        if (!t) return KillInternal(s, false);
        // Slerp blends two orientations; the other branch adds up Euler angles and only then
        // builds the quaternion, which preserves full turns.
        const Quaternion q = c.slerp ? glm::slerp(ToQuat(c.start), ToQuat(c.change), e) : Quat::Euler(vec3());
        if (c.kind == Kind::Rotation)
            t->SetRotation(q);
        else
            t->SetLocalRotation(q);
        break;
    }
    case Kind::ShakePosition: {
        Transform* t = WrittenTransform(c);
        if (!t) return KillInternal(s, false);
        t->SetLocalPosition(Vector3(c.start) + SwingAt(g.cold[s].swings, e));
        break;
    }
    case Kind::ShakeRotation: {
        Transform* t = WrittenTransform(c);
        if (!t) return KillInternal(s, false);
        // The swing is multiplied on the right, so it turns about the axes of the captured
        // rotation.
        t->SetLocalRotation(ToQuat(c.start) * Quat::Euler(SwingAt(g.cold[s].swings, e)));
        break;
    }
    // The setters are the game's code; nothing of the record is used after them.
    case Kind::Float:
        if (auto* a = std::get_if<Access<float>>(&g.access[s])) a->set(lane(0));
        break;
    case Kind::Int:
        // Rounding, not truncation: 9.9999 gives 10, so a small float error at the end does not
        // leave the value one short.
        if (auto* a = std::get_if<Access<int>>(&g.access[s])) a->set(static_cast<int>(std::lround(lane(0))));
        break;
    case Kind::Vector2:
        if (auto* a = std::get_if<Access<engine::Vector2>>(&g.access[s]))
            a->set(engine::Vector2(lane(0), lane(1)));
        break;
    case Kind::Vector3:
        if (auto* a = std::get_if<Access<engine::Vector3>>(&g.access[s])) a->set(vec3());
        break;
    case Kind::Color:
        if (auto* a = std::get_if<Access<engine::Color>>(&g.access[s]))
            a->set(engine::Color(lane(0), lane(1), lane(2), lane(3)));
        break;
    case Kind::ColorAlpha:
        if (auto* a = std::get_if<Access<engine::Color>>(&g.access[s])) {
            engine::Color col = a->get();
            col.a = lane(0);
            a->set(col);
        }
        break;
    case Kind::Callback:
    case Kind::Sequence:
        break;
    }
}

// Renders nested tween `item` of sequence `seq` at `lt` seconds after its place on the time line.
void RenderChild(uint32_t seq, size_t item, float lt, bool silent, bool forward) {
    // The time line position is translated into the child's loop and position, so no time
    // accumulates in the child and it can be rendered forward or backward.
    SeqItem& it = g.cold[seq].items[item]; // steady: a started sequence takes no new steps
    const uint32_t cs = it.tween;
    {
        Core& c = g.cores[cs];
        // The child may have been killed through its own handle, and its slot may even hold
        // another tween by now; the step is then skipped.
        if (!c.alive || c.generation != it.generation) return;
        if (!TargetsAlive(c)) return KillInternal(cs, false);
        // A nested tween captures its start when the time line first reaches it, so it continues
        // from what earlier steps left behind.
        if (!c.started && !Startup(cs, silent)) return;
    }
    const uint32_t gen = it.generation;
    Core& c = g.cores[cs];
    const float len = it.end - it.start;
    // Clamping puts the child exactly on its end when a long frame jumps past it, and on its start
    // when the way back passes below its place.
    const float t = std::clamp(lt, 0.0f, len);
    int loop = 0;
    float pos = c.duration;
    if (c.duration > 0) {
        // With a duration of 1 and 3 loops, t = 2.5 gives loop 2 at 0.5. At t = 3 the division
        // gives 3, capped to 2, so the child stands at the end of its last loop instead of the
        // start of a fourth.
        loop = std::min(static_cast<int>(t / c.duration), std::max(c.loops, 1) - 1);
        pos = std::clamp(t - static_cast<float>(loop) * c.duration, 0.0f, c.duration);
    }
    c.SetLoop(loop);
    c.pos = pos;
    Apply(cs, c.backward ? c.duration - pos : pos);
    // Apply may have run a setter that killed the child, so its record is fetched and checked
    // again.
    if (!silent && g.cores[cs].alive && g.cores[cs].generation == gen && (g.cores[cs].callbacks & kHasUpdate))
        Invoke(g.cold[cs].onUpdate);
    // Marked before the callback, so that a Complete of the sequence from inside it does not
    // finish this child twice. On the way back OnComplete does not run.
    if (forward && lt >= len && !it.passDone) {
        it.passDone = true;
        if (!silent && g.cores[cs].alive && g.cores[cs].generation == gen &&
            (g.cores[cs].callbacks & kHasComplete))
            Invoke(g.cold[cs].onComplete);
    }
}

// Plays sequence `s` from where it was rendered last to time line position `to`: forward runs
// the steps in time order, backward (a yoyo loop coming back) in reverse. Returns false when a
// callback killed, completed or restarted the sequence (the caller then stops).
bool SeqRender(uint32_t s, float to, bool silent) {
    // Taken before the first callback; each later check compares with these.
    const uint32_t gen = g.cores[s].generation;
    const uint32_t ver = g.cores[s].version;
    const float from = g.cores[s].rendered;
    std::vector<SeqItem>& items = g.cold[s].items;
    const size_t n = items.size();
    if (to >= from) {
        for (size_t i = 0; i < n; ++i) {
            SeqItem& it = items[i];
            // Items are sorted by start time, so the rest lie in the future too.
            if (it.start > to) break;
            if (it.tween == kNone) {
                // Callbacks before the cursor already ran in this pass; the cursor moves before
                // the call so that a Complete from inside the callback carries on after it.
                if (i < g.cores[s].cursor) continue;
                g.cores[s].cursor = static_cast<uint32_t>(i + 1);
                if (!silent && it.fn) {
                    Invoke(it.fn);
                    if (!StillSame(s, gen, ver)) return false;
                }
            } else if (!it.passDone) {
                // With a start of 2 and `to` at 2.5 the child gets 0.5. A child whose end was
                // passed is rendered once more to land on it, then `passDone` skips it for the
                // rest of the pass.
                RenderChild(s, i, to - it.start, silent, true);
                if (!StillSame(s, gen, ver)) return false;
            }
        }
    } else {
        for (size_t i = n; i-- > 0;) {
            SeqItem& it = items[i];
            if (it.tween == kNone) {
                // The range includes `to` but not `from`. Going from 3 to 1 runs a callback at 1;
                // the next step starts from 1 and does not run it again.
                if (it.start >= to && it.start < from && !silent && it.fn) {
                    Invoke(it.fn);
                    if (!StillSame(s, gen, ver)) return false;
                }
            } else if (it.end >= to && it.start <= from) {
                RenderChild(s, i, to - it.start, silent, false);
                if (!StillSame(s, gen, ver)) return false;
            }
        }
    }
    // Written only after all steps have run, so a Complete made from inside a callback still
    // starts from the old position.
    g.cores[s].rendered = to;
    return true;
}

// Puts a sequence back before its first step: nested tweens that have started return to their
// start values, latest first, so that the earliest step on a property wins.
void Rewind(uint32_t s) {
    std::vector<SeqItem>& items = g.cold[s].items;
    for (size_t i = items.size(); i-- > 0;) {
        SeqItem& it = items[i];
        // Reset for all steps, dead ones included, so the next pass can play and finish them
        // again.
        it.passDone = false;
        if (it.tween == kNone) continue;
        Core& c = g.cores[it.tween];
        // A tween that has not started has written nothing and has no captured start to return to.
        if (!c.alive || c.generation != it.generation || !c.started) continue;
        if (!TargetsAlive(c)) {
            KillInternal(it.tween, false);
            continue;
        }
        c.SetLoop(0);
        c.pos = 0;
        Apply(it.tween, 0);
    }
    Core& c = g.cores[s];
    c.cursor = 0;
    c.rendered = -1;
}

// Called once the current loop has been rendered to its end. Tweeners only need the new index and
// position; sequences must also prepare their cursor and finish marks.
void NextLoop(uint32_t s) {
    Core& c = g.cores[s];
    c.SetLoop(c.loop + 1);
    c.pos = 0;
    if (c.kind != Kind::Sequence) return;
    // The nested tweens have to return to their start values before the time line plays again.
    if (c.loopType == LoopType::Restart) return Rewind(s);
    if (c.backward) {
        // Starting from the full length makes the next, smaller position take the backward branch
        // of SeqRender.
        c.rendered = c.duration; // now coming back
        return;
    }
    std::vector<SeqItem>& items = g.cold[s].items;
    uint32_t cursor = 0;
    for (SeqItem& it : items) {
        it.passDone = false;
        if (it.start <= 0) ++cursor; // the steps at 0 ran at the end of the way back
    }
    c.cursor = cursor;
    c.rendered = 0;
}

// Moves to `pos` within the loop and reports whether the tween is still the one the caller started
// with. On a backward loop of 2 seconds, position 0.5 is drawn at 1.5.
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
    // While this is set, a Complete from one of the end callbacks does nothing and a Kill with
    // completion just kills, so the end cannot run inside itself. Restart clears it.
    g.cores[s].finishing = true;
    const uint32_t gen = g.cores[s].generation;
    const uint32_t ver = g.cores[s].version;
    if (!silent && (g.cores[s].callbacks & kHasUpdate)) {
        Invoke(g.cold[s].onUpdate);
        if (!StillSame(s, gen, ver)) return;
    }
    if (!silent && (g.cores[s].callbacks & kHasComplete)) {
        Invoke(g.cold[s].onComplete);
        if (!StillSame(s, gen, ver)) return;
    }
    // OnKill runs even for a silent finish; silence covers only OnUpdate and OnComplete.
    KillInternal(s, true);
}

// The full path for a root: delay, start, crossing loop ends and finishing. Step handles the plain
// middle of a loop itself.
void RootAdvance(uint32_t s, float dt) {
    {
        Core& c = g.cores[s];
        // At a time scale of zero nothing moves, and a tween that has not started stays that way.
        if (dt <= 0) return;
        if (!c.delayDone) {
            c.delayElapsed += dt;
            if (c.delayElapsed < c.delay) return;
            // Time beyond the delay goes into the first loop: with a delay of 0.5, 0.4 already
            // waited and a frame of 0.2, the loop receives 0.1.
            dt = c.delayElapsed - c.delay;
            c.delayDone = true;
        }
        if (!c.started && !Startup(s, false)) return;
    }
    const uint32_t gen = g.cores[s].generation;
    const uint32_t ver = g.cores[s].version;
    for (int guard = 0;; ++guard) {
        Core& c = g.cores[s];
        const float dur = c.duration;
        // With a duration of 1, position 0.8 and dt 0.5, `to` is 1.3: the loop is rendered at its
        // end, the next one begins and gets the remaining 0.3.
        const float to = c.pos + dt;
        if (dur > 0 && to < dur) {
            if (!RenderAt(s, to, gen, ver)) return;
            break;
        }
        // A negative loop count has no last loop, so an endless tween stays in this loop until its
        // time is used up.
        const bool last = c.loops >= 0 && c.loop + 1 >= std::max(c.loops, 1);
        if (dur <= 0 || last) {
            // Rendering exactly at the duration makes the final value independent of frame length.
            // Finish runs only if that rendering left the tween as it was.
            if (RenderAt(s, dur, gen, ver)) Finish(s, false);
            return;
        }
        if (!RenderAt(s, dur, gen, ver)) return;
        // Past the limit the remaining time becomes zero, so the next round renders at the loop's
        // start and leaves.
        dt = guard < kMaxLoopsPerStep ? to - dur : 0.0f;
        NextLoop(s);
    }
    // OnUpdate runs once per step, however many loops the step crossed.
    if (g.cores[s].callbacks & kHasUpdate) Invoke(g.cold[s].onUpdate);
}

void CompleteRoot(uint32_t s, bool withCallbacks) {
    {
        Core& c = g.cores[s];
        // An endless tween has no end to jump to, and a nested one is driven by its sequence.
        if (!c.alive || c.nested || c.loops < 0 || c.finishing) return;
        // Tells a step or render of this tween further up the stack to stop when control returns
        // to it.
        ++c.version;
        if (!TargetsAlive(c)) return KillInternal(s, false);
    }
    const bool silent = !withCallbacks;
    const uint32_t gen = g.cores[s].generation;
    if (!g.cores[s].started && !Startup(s, silent)) return;
    const uint32_t ver = g.cores[s].version;
    if (g.cores[s].kind == Kind::Sequence) {
        // A sequence plays its remaining loops one by one, so the callbacks in each of them run
        // unless the completion is silent.
        for (;;) {
            Core& c = g.cores[s];
            c.pos = c.duration;
            const float end = c.backward ? 0.0f : c.duration;
            if (!SeqRender(s, end, silent) || !StillSame(s, gen, ver)) return;
            Core& k = g.cores[s];
            if (k.loop + 1 >= std::max(k.loops, 1)) break;
            NextLoop(s);
        }
    } else {
        Core& c = g.cores[s];
        // A tweener jumps straight to its last loop. With 2 yoyo loops that is loop 1, a backward
        // one, so it ends on its start value.
        c.SetLoop(std::max(c.loops, 1) - 1);
        c.pos = c.duration;
        Apply(s, c.backward ? 0.0f : c.duration);
        if (!StillSame(s, gen, ver)) return;
    }
    Finish(s, silent);
}

// With `complete` the tween first jumps to its end. An endless, nested or already finishing tween
// skips that and is only killed.
void KillSlot(uint32_t s, bool complete) {
    Core& c = g.cores[s];
    if (!c.alive) return;
    if (complete && !c.nested && c.loops >= 0 && !c.finishing) {
        const uint32_t gen = c.generation;
        CompleteRoot(s, true);
        // A callback may have restarted it; Kill still means killed.
        if (g.cores[s].alive && g.cores[s].generation == gen) KillInternal(s, true);
        return;
    }
    KillInternal(s, true);
}

// Common factory for transform tweens. `end` stays in `change` as given until Startup, which
// leaves time to call SetRelative; a negative duration becomes 0.
Tween NewTransformTween(Kind kind, Transform* t, uint8_t axis, const Vector4& end, float duration) {
    if (!t) {
        Debug::LogWarning("Tweens: a transform tween was asked for without a transform");
        return Tween{};
    }
    const uint32_t s = Alloc(kind);
    Core& c = g.cores[s];
    c.duration = std::max(0.0f, duration);
    c.axis = axis;
    c.change = end;
    c.write = TargetRef::Of(t);
    return Tween(HandleOf(s));
}

// Common factory for value tweens. Without a target there is no object whose death could end the
// tween, so whatever the getter and setter reach must outlive it.
template <typename T>
Tween NewValueTween(Kind kind, TweenGetter<T> get, TweenSetter<T> set, const Vector4& end, float duration,
                    const Object* target) {
    if (!get || !set) {
        Debug::LogWarning("Tweens: a value tween was asked for without a getter or a setter");
        return Tween{};
    }
    const uint32_t s = Alloc(kind);
    Core& c = g.cores[s];
    c.duration = std::max(0.0f, duration);
    c.change = end;
    c.target = TargetRef::Of(target);
    c.ownTarget = target != nullptr;
    g.access[s] = Access<T>{std::move(get), std::move(set)};
    return Tween(HandleOf(s));
}

// A uniform height and a uniform angle give directions spread evenly over the sphere. The max
// keeps rounding from handing a negative number to the square root.
Vector3 RandomUnit() {
    const float z = Random::Range(-1.0f, 1.0f);
    const float a = Random::Range(0.0f, 2.0f * Mathf::PI);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// The swing points of a shake: each swing turns back from the last one, give or take up to
// `randomness` degrees, and shrinks towards the end with `fadeOut`; the last point is zero.
void MakeSwings(std::vector<Vector3>& out, float duration, const Vector3& strength, int vibrato,
                float randomness, bool fadeOut) {
    // A vibrato of 10 over 0.5 seconds gives 5 points: 4 swings and the closing zero. The minimum
    // of 2 leaves at least one real swing.
    const int n = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    out.assign(static_cast<size_t>(n), Vector3(0));
    Vector3 dir = RandomUnit();
    for (int i = 0; i < n - 1; ++i) {
        // With 5 points the swings have strengths 1, 0.75, 0.5 and 0.25.
        const float amp = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
        out[static_cast<size_t>(i)] = dir * strength * amp;
        Vector3 axis = glm::cross(dir, RandomUnit());
        // If the random direction is almost parallel to `dir`, the cross product is too short to
        // normalize; a fixed axis that is not parallel to `dir` takes its place.
        if (glm::length(axis) < 1e-4f)
            axis = glm::cross(dir, std::fabs(dir.x) < 0.9f ? Vec3::right : Vec3::up);
        const float angle = Random::Range(-randomness, randomness) * Mathf::Deg2Rad;
        // The direction is reversed and then tilted about an axis at right angles to it, so the
        // tilt is the full random angle.
        dir = glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * -dir);
    }
}

Tween NewShake(Kind kind, Transform* t, float duration, const Vector3& strength, int vibrato,
               float randomness, bool fadeOut) {
    Tween tw = NewTransformTween(kind, t, kAllAxes, Vector4(0), duration);
    // Without a transform there is no slot, and the handle's index must not be used.
    if (!tw.IsActive()) return tw;
    MakeSwings(g.cold[tw.handle().index].swings, std::max(0.0f, duration), strength, vibrato, randomness,
               fadeOut);
    return tw;
}

// Applies a kill or a completion to the matching roots and returns how many it acted on. Nested
// tweens are not matched by themselves; they go with their sequence.
template <typename F>
int ForEachRoot(F&& match, bool complete, bool completeOnly, bool withCallbacks) {
    int count = 0;
    const size_t n = g.roots.size();
    // Callbacks may make tweens or reset the pool: the count taken before keeps new tweens out,
    // and the second test guards against a list that became shorter.
    for (size_t i = 0; i < n && i < g.roots.size(); ++i) {
        const uint32_t s = g.roots[i];
        const Core& c = g.cores[s];
        if (!c.alive || c.nested || !match(s, c)) continue;
        if (completeOnly) {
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

void InsertItem(Handle seq, float time, SeqItem item, bool isTween) {
    // `item` arrives with times relative to its insertion point; they become time line positions
    // here.
    Core* sq = Live(seq);
    if (!sq || sq->kind != Kind::Sequence) return;
    if (sq->started) {
        Debug::LogWarning("Tweens: a sequence takes no new steps once it has started");
        return;
    }
    time = std::max(0.0f, time);
    item.start += time;
    item.end += time;
    std::vector<SeqItem>& items = g.cold[seq.index].items;
    // upper_bound places an equal start time after the existing ones, which gives ties their
    // insertion order.
    auto at = std::upper_bound(items.begin(), items.end(), item.start,
                               [](float t, const SeqItem& it) { return t < it.start; });
    const float end = item.end;
    items.insert(at, std::move(item));
    sq->seqDuration = std::max(sq->seqDuration, end);
    sq->duration = sq->seqDuration;
    // The time before the child's own delay is kept, so Join lines up with where the previous
    // tween was placed. Callbacks do not move it.
    if (isTween) sq->lastInsert = time;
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
    // The child's delay becomes an offset on the time line. With a delay of 0.5, a duration of 1
    // and 2 loops, placed at 3, it spans 3.5 to 5.5.
    item.start = ch->delay;
    item.end = ch->delay + ch->duration * static_cast<float>(std::max(ch->loops, 1));
    item.tween = child.index;
    item.generation = child.generation;
    // From here the sequence drives the tween. It stays in `roots` until the next sweep, and Step
    // passes over it because of this flag.
    ch->nested = true;
    ch->parent = seq.index;
    // The delay is already part of the item's start and must not be waited for again.
    ch->delay = 0;
    ch->delayDone = true;
    g.rootsDirty = true;
    InsertItem(seq, time, std::move(item), true);
}

} // namespace

// Setting an ease switches a curve off; the latest of the two calls wins. `easeSet` also makes a
// shake follow the ease.
void SetEase(Handle h, Ease ease) {
    if (Core* c = Live(h)) {
        c->ease = ease;
        c->useCurve = false;
        c->easeSet = true;
    }
}

void SetEaseCurve(Handle h, const AnimationCurve& curve) {
    if (Core* c = Live(h)) {
        g.cold[h.index].curve.keys.assign(curve.keys.begin(), curve.keys.end());
        c->useCurve = true;
        c->easeSet = true;
    }
}

// Zero counts as 1 and any negative number as endless. Nested tweens refuse the change, because
// their length on the time line is already fixed.
void SetLoops(Handle h, int loops, LoopType type) {
    Core* c = Live(h);
    if (!c || c->nested) return;
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    c->loopType = type;
    // Recomputes the direction of the current loop, which depends on the loop type.
    c->SetLoop(c->loop);
}

void SetDelay(Handle h, float seconds) {
    Core* c = Live(h);
    if (!c || c->started || c->nested) return;
    c->delay = std::max(0.0f, seconds);
}

// Refused after the start, when `change` has already been converted from an end into a difference.
void SetRelative(Handle h, bool relative) {
    Core* c = Live(h);
    if (c && !c->started) c->relative = relative;
}

void SetIgnoreTimeScale(Handle h, bool ignore) {
    if (Core* c = Live(h)) c->ignoreTimeScale = ignore;
}

// Changes which object Kill and Complete find the tween by, and whose death ends it. A null target
// unties a transform tween from searches by its transform, though it still dies with that
// transform.
void SetTarget(Handle h, const Object* target) {
    Core* c = Live(h);
    if (!c) return;
    const TargetRef r = TargetRef::Of(target);
    c->ownTarget = !(r.IsSet() && r == c->write);
    c->target = c->ownTarget ? r : TargetRef{};
}

void SetId(Handle h, std::string id) {
    if (Live(h)) g.cold[h.index].id = std::move(id);
}

// `which` is a bit position, so the constants must stay in the order of CallbackBits. The bits let
// a step see that there is no callback without touching the cold record.
void SetCallback(Handle h, int which, TweenCallback fn) {
    Core* c = Live(h);
    if (!c) return;
    Cold& k = g.cold[h.index];
    const uint8_t bit = static_cast<uint8_t>(1u << which);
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

// Nested tweens ignore Pause and Play; only their sequence can be paused.
void Pause(Handle h) {
    Core* c = Live(h);
    if (c && !c->nested) c->paused = true;
}

void Play(Handle h) {
    Core* c = Live(h);
    if (c && !c->nested) c->paused = false;
}

// Plays from the beginning again, delay included. A tween that had started keeps its captured
// start and is put back there at once, and OnStart does not run again.
void Restart(Handle h) {
    Core* c = Live(h);
    if (!c || c->nested) return;
    // Stops a step, Finish or completion of this tween that is still on the stack, so it does not
    // go on to kill the restarted tween.
    ++c->version;
    c->paused = false;
    c->finishing = false;
    c->SetLoop(0);
    c->pos = 0;
    c->delayElapsed = 0;
    c->delayDone = false;
    if (!c->started) return;
    if (c->kind == Kind::Sequence)
        Rewind(h.index);
    else if (TargetsAlive(*c))
        Apply(h.index, 0);
}

bool IsActive(Handle h) {
    return Live(h) != nullptr;
}

// Not paused is all it takes: a tween still waiting for its delay counts as playing.
bool IsPlaying(Handle h) {
    const Core* c = Live(h);
    return c && !c->paused;
}

// Time played without the delay: 2 seconds per loop, loop index 1 and position 0.5 give 2.5 with
// loops and 0.5 without. A backward loop counts up as well.
float Elapsed(Handle h, bool includeLoops) {
    const Core* c = Live(h);
    if (!c || !c->started) return 0;
    return (includeLoops ? static_cast<float>(c->loop) * c->duration : 0.0f) + c->pos;
}

// The length without the delay; -1 stands for endless when loops are included, and a dead tween
// reports 0.
float Duration(Handle h, bool includeLoops) {
    const Core* c = Live(h);
    if (!c) return 0;
    if (!includeLoops) return c->duration;
    return c->loops < 0 ? -1.0f : c->duration * static_cast<float>(c->loops);
}

} // namespace tween_detail

using namespace tween_detail;

// ---------------------------------------------------------------- Sequence

Sequence& Sequence::Append(const Tween& tween) {
    // The current end of the time line includes intervals, so the tween begins after them.
    if (const Core* c = Live(h_)) InsertTween(h_, c->seqDuration, tween.handle());
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    // Begins together with the tween placed last, even if an interval or a callback was appended
    // since.
    if (const Core* c = Live(h_)) InsertTween(h_, c->lastInsert, tween.handle());
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    InsertTween(h_, time, tween.handle());
    return *this;
}

Sequence& Sequence::InsertCallback(float time, TweenCallback fn) {
    // A callback has equal start and end, so it is a single point on the time line.
    SeqItem item;
    item.fn = std::move(fn);
    InsertItem(h_, time, std::move(item), false);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback fn) {
    if (const Core* c = Live(h_)) InsertCallback(c->seqDuration, std::move(fn));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    Core* c = Live(h_);
    if (!c || c->kind != Kind::Sequence) return *this;
    if (c->started) {
        Debug::LogWarning("Tweens: a sequence takes no new steps once it has started");
        return *this;
    }
    // Only the length grows; no step is stored, and a gap at the very end still delays the
    // sequence's completion.
    c->seqDuration += std::max(0.0f, seconds);
    c->duration = c->seqDuration;
    return *this;
}

// ---------------------------------------------------------------- Tweens

void Tweens::SetCapacity(int tweeners, int sequences) {
    g.capTweeners = std::max(0, tweeners);
    g.capSequences = std::max(0, sequences);
    const size_t total = static_cast<size_t>(g.capTweeners) + static_cast<size_t>(g.capSequences);
    g.cores.reserve(total);
    g.roots.reserve(total);
    g.pendingFree.reserve(total);
    g.freeSlots.reserve(total);
    bool added = false;
    while (g.cores.size() < total) {
        g.freeSlots.push_back(static_cast<uint32_t>(g.cores.size()));
        g.cores.emplace_back();
        g.cold.emplace_back();
        g.access.emplace_back();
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

// One frame of all roots, followed by the sweep and the recycling. A call from inside a callback
// returns at once.
void Tweens::Step(float deltaTime, float unscaledDeltaTime) {
    if (g.stepping) return;
    g.stepping = true;
    const size_t n = g.roots.size();                       // tweens made by callbacks wait for the next step
    for (size_t i = 0; i < n && i < g.roots.size(); ++i) { // a callback may even reset the pool
        const uint32_t s = g.roots[i];
        const Core& c = g.cores[s];
        if (!c.alive || c.nested) continue;
        // A dead target ends the tween without OnComplete or OnKill, even while it is paused.
        if (!TargetsAlive(c)) {
            KillInternal(s, false);
            continue;
        }
        if (c.paused) continue;
        const float dt = c.ignoreTimeScale ? unscaledDeltaTime : deltaTime;
        // Most tweens on most steps: a started tweener in the middle of a loop.
        if (c.started && c.delayDone && c.kind != Kind::Sequence && dt > 0 && c.pos + dt < c.duration) {
            // The position stays inside the current loop, so no delay, start or loop change can be
            // due and the value can be written directly.
            Core& k = g.cores[s];
            k.pos += dt;
            const uint32_t gen = k.generation;
            Apply(s, k.backward ? k.duration - k.pos : k.pos);
            const Core& after = g.cores[s];
            // The setter may have killed the tween, which raises its generation; OnUpdate is then
            // left out.
            if (after.generation == gen && (after.callbacks & kHasUpdate)) Invoke(g.cold[s].onUpdate);
            continue;
        }
        RootAdvance(s, dt);
    }
    if (g.rootsDirty) {
        // Must come before Flush. A slot recycled while its old entry is still in `roots` would be
        // listed twice and stepped twice per frame.
        std::erase_if(g.roots, [](uint32_t s) { return !g.cores[s].alive || g.cores[s].nested; });
        g.rootsDirty = false;
    }
    g.stepping = false;
    Flush();
}

// A null target returns early; its unset reference would otherwise equal that of the tweens that
// have no target.
int Tweens::Kill(const Object* target, bool complete) {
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

// Drops all tweens, nested ones included, without running OnKill. Raised generations leave old
// handles inert, and the capacities stay as set.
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
    // If a callback asked for the reset, this does nothing yet and the flush at the end of a step
    // recycles the slots.
    Flush();
}

int Tweens::ActiveCount() {
    return g.liveTweeners + g.liveSequences;
}

Tween Tweens::Move(Transform* t, const Vector3& end, float duration) {
    return NewTransformTween(Kind::Position, t, kAllAxes, Vector4(end, 0), duration);
}
// The single-axis factories pass the end in the first lane, where Startup and Apply look for it;
// the axis number only selects the component.
Tween Tweens::MoveX(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Position, t, 0, Vector4(end, 0, 0, 0), duration);
}
Tween Tweens::MoveY(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Position, t, 1, Vector4(end, 0, 0, 0), duration);
}
Tween Tweens::MoveZ(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Position, t, 2, Vector4(end, 0, 0, 0), duration);
}
Tween Tweens::LocalMove(Transform* t, const Vector3& end, float duration) {
    return NewTransformTween(Kind::LocalPosition, t, kAllAxes, Vector4(end, 0), duration);
}
Tween Tweens::LocalMoveX(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::LocalPosition, t, 0, Vector4(end, 0, 0, 0), duration);
}
Tween Tweens::LocalMoveY(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::LocalPosition, t, 1, Vector4(end, 0, 0, 0), duration);
}
Tween Tweens::LocalMoveZ(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::LocalPosition, t, 2, Vector4(end, 0, 0, 0), duration);
}

Tween Tweens::Rotate(Transform* t, const Vector3& endEuler, float duration, RotateMode mode) {
    Tween tw = NewTransformTween(Kind::Rotation, t, kAllAxes, Vector4(endEuler, 0), duration);
    // Without a transform the handle is inert, Live returns null and the mode is dropped.
    if (Core* c = Live(tw.handle())) c->beyond360 = mode == RotateMode::Beyond360;
    return tw;
}
Tween Tweens::LocalRotate(Transform* t, const Vector3& endEuler, float duration, RotateMode mode) {
    Tween tw = NewTransformTween(Kind::LocalRotation, t, kAllAxes, Vector4(endEuler, 0), duration);
    if (Core* c = Live(tw.handle())) c->beyond360 = mode == RotateMode::Beyond360;
    return tw;
}

Tween Tweens::Scale(Transform* t, const Vector3& end, float duration) {
    return NewTransformTween(Kind::Scale, t, kAllAxes, Vector4(end, 0), duration);
}
// One number scales all three axes to the same end, whatever their start values are.
Tween Tweens::Scale(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Scale, t, kAllAxes, Vector4(end, end, end, 0), duration);
}
Tween Tweens::ScaleX(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Scale, t, 0, Vector4(end, 0, 0, 0), duration);
}
Tween Tweens::ScaleY(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Scale, t, 1, Vector4(end, 0, 0, 0), duration);
}
Tween Tweens::ScaleZ(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Scale, t, 2, Vector4(end, 0, 0, 0), duration);
}

Tween Tweens::ShakePosition(Transform* t, float duration, const Vector3& strength, int vibrato,
                            float randomness, bool fadeOut) {
    return NewShake(Kind::ShakePosition, t, duration, strength, vibrato, randomness, fadeOut);
}
// The single strength applies to all three axes.
Tween Tweens::ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness,
                            bool fadeOut) {
    return NewShake(Kind::ShakePosition, t, duration, Vector3(strength), vibrato, randomness, fadeOut);
}
Tween Tweens::ShakeRotation(Transform* t, float duration, const Vector3& strength, int vibrato,
                            float randomness, bool fadeOut) {
    return NewShake(Kind::ShakeRotation, t, duration, strength, vibrato, randomness, fadeOut);
}
Tween Tweens::ShakeRotation(Transform* t, float duration, float strength, int vibrato, float randomness,
                            bool fadeOut) {
    return NewShake(Kind::ShakeRotation, t, duration, Vector3(strength), vibrato, randomness, fadeOut);
}

Tween Tweens::ToFloat(TweenGetter<float> get, TweenSetter<float> set, float end, float duration,
                      const Object* target) {
    return NewValueTween<float>(Kind::Float, std::move(get), std::move(set), Vector4(end, 0, 0, 0), duration,
                                target);
}
Tween Tweens::ToInt(TweenGetter<int> get, TweenSetter<int> set, int end, float duration,
                    const Object* target) {
    return NewValueTween<int>(Kind::Int, std::move(get), std::move(set),
                              Vector4(static_cast<float>(end), 0, 0, 0), duration, target);
}
Tween Tweens::ToVector2(TweenGetter<engine::Vector2> get, TweenSetter<engine::Vector2> set,
                        const engine::Vector2& end, float duration, const Object* target) {
    return NewValueTween<engine::Vector2>(Kind::Vector2, std::move(get), std::move(set),
                                          Vector4(end.x, end.y, 0, 0), duration, target);
}
Tween Tweens::ToVector3(TweenGetter<engine::Vector3> get, TweenSetter<engine::Vector3> set,
                        const engine::Vector3& end, float duration, const Object* target) {
    return NewValueTween<engine::Vector3>(Kind::Vector3, std::move(get), std::move(set), Vector4(end, 0),
                                          duration, target);
}
Tween Tweens::ToColor(TweenGetter<engine::Color> get, TweenSetter<engine::Color> set,
                      const engine::Color& end, float duration, const Object* target) {
    return NewValueTween<engine::Color>(Kind::Color, std::move(get), std::move(set),
                                        Vector4(end.r, end.g, end.b, end.a), duration, target);
}
// The end alpha travels in the first lane, not in the alpha lane that ToColor uses.
Tween Tweens::ToAlpha(TweenGetter<engine::Color> get, TweenSetter<engine::Color> set, float endAlpha,
                      float duration, const Object* target) {
    return NewValueTween<engine::Color>(Kind::ColorAlpha, std::move(get), std::move(set),
                                        Vector4(endAlpha, 0, 0, 0), duration, target);
}

// The wait is the tween's duration, not its delay: nothing is written meanwhile, and reaching the
// end runs `fn` as OnComplete. A delay of 0 still waits for a step with time in it.
Tween Tweens::DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale) {
    const uint32_t s = Alloc(Kind::Callback);
    Core& c = g.cores[s];
    c.duration = std::max(0.0f, delay);
    c.ignoreTimeScale = ignoreTimeScale;
    Tween tw(HandleOf(s));
    tw.OnComplete(std::move(fn));
    return tw;
}

// Starts with length 0 and grows as steps are placed. Left empty, it finishes on its first step
// that has time to spend.
Sequence Tweens::NewSequence() {
    return Sequence(HandleOf(Alloc(Kind::Sequence)));
}

} // namespace engine
