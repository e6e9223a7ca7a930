// The tween library: tweens of transforms and of any value reached through a getter and a setter,
// sequences, delayed calls and shakes, all owned by one pool that the engine steps once a frame
// (Phase::Tweens, after the routines' frame waits).
//
// Callers hold small value handles (`Tween`, `Sequence`: a pool slot and its generation). A
// handle turns inert when its tween is killed or completes, so a kept handle is always safe to
// call; every call on an inert handle does nothing and every query answers "not active".
//
// Life of a tween (times in seconds):
//   created, playing   -> waits out its delay (before the first loop only)
//   started            -> reads its start value from its target, OnStart; a relative tween's
//                         end is start + the value it was given
//   running            -> every step renders the eased value, then OnUpdate
//   completed          -> end value, OnComplete, then killed (OnKill) and its slot recycled
// A step whose time is zero (time scale 0 for a scaled tween) does nothing, not even a start.
// Tweens created during a step (from a callback) first advance in the next step.
//
// Callbacks, getters and setters are the game's code: one that throws is reported with the
// tween's object and the hook ("OnComplete", "InsertCallback", "DelayedCall"...) and the pool goes
// on with the other tweens. A tween whose getter or setter threw dies quietly.
//
// Targets: a tween's target is the object it writes (the transform for transform tweens) or
// the object given with SetTarget / the target argument. A tween whose target (or written
// transform) is destroyed dies quietly at its next step: no value is written and no callback
// runs. Tweens::Kill(target) reaches the playing tweens and sequences of that target, not the
// tweens nested in a sequence.
//
// Sequences: steps placed on a time line (Append, Join, Insert, callbacks, intervals), played on
// linear time; nested tweens play at their places and ignore their own time-scale and pause
// settings. A sequence cannot be changed once it has started. Completing a sequence runs its
// remaining steps in time order within the call; killing it drops the steps that have not run
// (tweens that its callbacks started are separate tweens and run on).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Curve.h"
#include "platform/engine/Math.h"
#include "platform/tween/Ease.h"

namespace engine {

class Object;
class Transform;

// How a looping tween starts its next loop: from its start again, or running back to it.
enum class LoopType : uint8_t { Restart, Yoyo };

// How a rotation tween reaches its Euler target: the shortest way round, or by turning through
// the full difference of the angles (so a turn to (0, 0, -360) from 0 spins once).
enum class RotateMode : uint8_t { Shortest, Beyond360 };

using TweenCallback = std::function<void()>;
template <typename T>
using TweenGetter = std::function<T()>;
template <typename T>
using TweenSetter = std::function<void(T)>;

namespace tween_detail {
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0; // 0: no tween
};
void SetEase(Handle h, Ease ease);
void SetEaseCurve(Handle h, const AnimationCurve& curve);
void SetLoops(Handle h, int loops, LoopType type);
void SetDelay(Handle h, float seconds);
void SetRelative(Handle h, bool relative);
void SetIgnoreTimeScale(Handle h, bool ignore);
void SetTarget(Handle h, const Object* target);
void SetId(Handle h, std::string id);
void SetCallback(Handle h, int which, TweenCallback fn);
void Kill(Handle h, bool complete);
void Complete(Handle h, bool withCallbacks);
void Pause(Handle h);
void Play(Handle h);
void Restart(Handle h);
bool IsActive(Handle h);
bool IsPlaying(Handle h);
float Elapsed(Handle h, bool includeLoops);
float Duration(Handle h, bool includeLoops);
enum CallbackSlot { kOnStart = 0, kOnUpdate = 1, kOnComplete = 2, kOnKill = 3 };

// A small float setter kept in the tween's record instead of a TweenSetter: its bytes (at most
// kSmallSetterBytes, copied as they are) and its entry, made for its type, which either calls it
// once with `value` (`arg`: the setter's bytes) or steps a run of floats with setters of its type
// from where `arg` (a SmallSetterRun) stands, each setter called inline.
inline constexpr size_t kSmallSetterBytes = 8;
enum class SmallSetterOp : uint8_t { Call, Run };
using SmallSetterCall = void (*)(SmallSetterOp op, void* arg, float value);
} // namespace tween_detail

// The settings and controls that tweens and sequences share. Setters return the handle so that
// calls chain: DO::Move(t, p, 1).SetEase(Ease::OutBack).OnComplete(fn).
template <typename Self>
class TweenControls {
public:
    // Ease of a tweener (sequences always run on linear time and ignore it).
    Self& SetEase(Ease ease) {
        tween_detail::SetEase(h_, ease);
        return AsSelf();
    }
    // Shapes the progress with an animation curve: the eased fraction at progress p is curve(p).
    Self& SetEase(const AnimationCurve& curve) {
        tween_detail::SetEaseCurve(h_, curve);
        return AsSelf();
    }
    // Number of loops (-1: endless) and how each new loop starts. Delays do not repeat.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        tween_detail::SetLoops(h_, loops, type);
        return AsSelf();
    }
    // Seconds to wait before the tween starts (before its first loop only).
    Self& SetDelay(float seconds) {
        tween_detail::SetDelay(h_, seconds);
        return AsSelf();
    }
    // The end value becomes start + the value given, the start read when the tween starts.
    Self& SetRelative(bool relative = true) {
        tween_detail::SetRelative(h_, relative);
        return AsSelf();
    }
    // true: runs on unscaled time, so the time scale (0 included) does not slow it.
    Self& SetUpdate(bool ignoreTimeScale) {
        tween_detail::SetIgnoreTimeScale(h_, ignoreTimeScale);
        return AsSelf();
    }
    // The object by which Tweens::Kill finds this tween and whose destruction kills it.
    Self& SetTarget(const Object* target) {
        tween_detail::SetTarget(h_, target);
        return AsSelf();
    }
    // A name by which Tweens::KillById finds this tween.
    Self& SetId(std::string id) {
        tween_detail::SetId(h_, std::move(id));
        return AsSelf();
    }
    // Once, when the delay is over and the start value has been read.
    Self& OnStart(TweenCallback fn) {
        tween_detail::SetCallback(h_, tween_detail::kOnStart, std::move(fn));
        return AsSelf();
    }
    // After every step that changed the value.
    Self& OnUpdate(TweenCallback fn) {
        tween_detail::SetCallback(h_, tween_detail::kOnUpdate, std::move(fn));
        return AsSelf();
    }
    // When the last loop ends, or on Complete(true) / Kill(true).
    Self& OnComplete(TweenCallback fn) {
        tween_detail::SetCallback(h_, tween_detail::kOnComplete, std::move(fn));
        return AsSelf();
    }
    // When the tween is killed for any reason but the death of its target (after OnComplete).
    Self& OnKill(TweenCallback fn) {
        tween_detail::SetCallback(h_, tween_detail::kOnKill, std::move(fn));
        return AsSelf();
    }

    // Stops the tween where it stands (no OnComplete), or with `complete` jumps to its end first
    // and runs OnComplete. An endless tween cannot complete: it is only killed.
    void Kill(bool complete = false) const { tween_detail::Kill(h_, complete); }
    // Jumps to the end of the last loop and kills the tween; with callbacks, runs the callbacks
    // that the jump passes (a sequence's remaining steps in time order) and OnComplete. Does
    // nothing to an endless tween.
    void Complete(bool withCallbacks = false) const { tween_detail::Complete(h_, withCallbacks); }
    // Pause holds the tween where it stands; Play resumes it.
    void Pause() const { tween_detail::Pause(h_); }
    void Play() const { tween_detail::Play(h_); }
    // Back to the start of the first loop (values back to their start), delay included, playing.
    void Restart() const { tween_detail::Restart(h_); }

    // Not yet completed or killed.
    bool IsActive() const { return tween_detail::IsActive(h_); }
    // Active and not paused.
    bool IsPlaying() const { return tween_detail::IsPlaying(h_); }
    // Seconds played since the start (delay excluded); of the current loop only without loops.
    float Elapsed(bool includeLoops = true) const { return tween_detail::Elapsed(h_, includeLoops); }
    // Seconds of one loop, or of all loops (-1 for endless ones).
    float Duration(bool includeLoops = true) const { return tween_detail::Duration(h_, includeLoops); }

    tween_detail::Handle handle() const { return h_; }
    bool operator==(const TweenControls& o) const {
        return h_.index == o.h_.index && h_.generation == o.h_.generation;
    }

protected:
    TweenControls() = default;
    explicit TweenControls(tween_detail::Handle h) : h_(h) {}
    tween_detail::Handle h_;

private:
    Self& AsSelf() { return static_cast<Self&>(*this); }
};

class Sequence;

// Handle of a tweener, a delayed call or (when converted from one) a sequence.
class Tween : public TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(tween_detail::Handle h) : TweenControls(h) {}
    Tween(const Sequence& s);
};

// Handle of a sequence: a time line of tweens and callbacks.
class Sequence : public TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(tween_detail::Handle h) : TweenControls(h) {}

    // Places the tween at the end of the time line (its own delay shifts it further).
    Sequence& Append(const Tween& tween);
    // Places the tween at the time of the last tween appended, joined or inserted.
    Sequence& Join(const Tween& tween);
    // Places the tween at `time` seconds of the time line.
    Sequence& Insert(float time, const Tween& tween);
    // Calls `fn` when the sequence passes `time` seconds.
    Sequence& InsertCallback(float time, TweenCallback fn);
    // Calls `fn` at the end of the time line as it stands now.
    Sequence& AppendCallback(TweenCallback fn);
    // Lengthens the time line by `seconds` of nothing.
    Sequence& AppendInterval(float seconds);
};

inline Tween::Tween(const Sequence& s) : TweenControls(s.handle()) {}

// The pool of tweens; the factories that fill it are in DO.h. Main thread only.
class Tweens {
public:
    // Pre-reserves room for this many tweeners (nested ones included) and sequences alive at
    // once (the game sets 500 and 300). More still work: the pool grows, and the first count to
    // pass the capacity set last says so once in the log.
    static void SetCapacity(int tweeners, int sequences);
    static int TweenerCapacity();
    static int SequenceCapacity();
    // Advances every playing tween: by `deltaTime` (game seconds) or, for tweens on unscaled
    // time, by `unscaledDeltaTime`. The engine calls it once a frame; tests call it directly.
    static void Step(float deltaTime, float unscaledDeltaTime);

    // Kills the tweens and sequences whose target is `target` (in creation order); with
    // `complete` each first jumps to its end and runs OnComplete. Returns how many.
    static int Kill(const Object* target, bool complete = false);
    // Completes the tweens and sequences of `target` (endless ones go on). Returns how many.
    static int Complete(const Object* target, bool withCallbacks = false);
    // Kills the tweens and sequences that carry `id`. Returns how many.
    static int KillById(std::string_view id, bool complete = false);
    // Kills every tween and sequence.
    static void KillAll(bool complete = false);
    // Drops every tween without any callback (between tests, at an engine reset).
    static void Reset();
    // Tweeners (nested ones included) and sequences alive.
    static int ActiveCount();
};

// Hooks Tweens::Step into the engine's frame (Phase::Tweens, game and unscaled frame time) and
// Tweens::Reset into Engine::Reset. Safe to call more than once.
void RegisterTweenSystem();

} // namespace engine
