// The tween factories, as the game writes them: DO::Move(transform, p, 1). The pool's own
// controls (Step, Kill by target, Complete, capacity) are on `Tweens` in Tween.h.
//
// Value tweens of things that live outside the engine core (UI images, texts, canvas groups,
// audio sources, materials) take the owning object and a getter and a setter, so that each such
// component can add its own one-line shortcut on top of these.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/tween/Tween.h"
#include "platform/tween/TweenRun.h"

namespace engine::tween_detail {

// A setter the tween's record can hold itself: a lambda holding a pointer or two floats' worth
// of values, copied byte for byte and called as it is (not changed by the call).
template <typename S>
concept SmallFloatSetter = std::is_class_v<S> && std::is_trivially_copyable_v<S> &&
                               std::is_trivially_destructible_v<S> && sizeof(S) <= kSmallSetterBytes
                           && alignof(S) <= alignof(void*) && std::is_invocable_v<const S&, float>;

template <SmallFloatSetter S>
[[gnu::always_inline]] inline void CallSmallSetter(const void* setter, float value) {
    alignas(S) unsigned char bytes[sizeof(S)];
    std::memcpy(bytes, setter, sizeof(S));
    (*std::launder(reinterpret_cast<const S*>(bytes)))(value);
}

// The entry of setters of type S: one call, or the run of the floats with setters of this type
// that follow one another, stepped here so that each setter is called inline. A setter that
// throws leaves the run where it stands (the pool reports it and goes on with the next tween).
template <SmallFloatSetter S>
void SmallSetterEntry(SmallSetterOp op, void* arg, float value) {
    if (op == SmallSetterOp::Call) return CallSmallSetter<S>(arg, value);
    SmallSetterRun& run = *static_cast<SmallSetterRun*>(arg);
    const void* setter = nullptr;
    float v = 0;
    while (NextSmallSetter(run, &SmallSetterEntry<S>, setter, v)) {
        CallSmallSetter<S>(setter, v);
        ++run.i;
    }
}

Tween NewSmallSetterFloat(TweenGetter<float> get, SmallSetterCall entry, const void* setter, size_t size,
                          float end, float duration, const Object* target);

} // namespace engine::tween_detail

namespace engine::DO {

// Declared here are functions named like the engine's Color, Vector2, Vector3 and Sequence
// types, so inside this namespace those types are always written with `engine::`.

// World position, whole or one axis, in world units.
Tween Move(Transform* t, const engine::Vector3& end, float duration);
Tween MoveX(Transform* t, float end, float duration);
Tween MoveY(Transform* t, float end, float duration);
Tween MoveZ(Transform* t, float end, float duration);
// Local position, whole or one axis.
Tween LocalMove(Transform* t, const engine::Vector3& end, float duration);
Tween LocalMoveX(Transform* t, float end, float duration);
Tween LocalMoveY(Transform* t, float end, float duration);
Tween LocalMoveZ(Transform* t, float end, float duration);
// World or local rotation to Euler angles in degrees. Relative rotations add the angles.
Tween Rotate(Transform* t, const engine::Vector3& endEuler, float duration,
             RotateMode mode = RotateMode::Shortest);
Tween LocalRotate(Transform* t, const engine::Vector3& endEuler, float duration,
                  RotateMode mode = RotateMode::Shortest);
// Local scale: a vector, one number for all three axes, or one axis.
Tween Scale(Transform* t, const engine::Vector3& end, float duration);
Tween Scale(Transform* t, float end, float duration);
Tween ScaleX(Transform* t, float end, float duration);
Tween ScaleY(Transform* t, float end, float duration);
Tween ScaleZ(Transform* t, float end, float duration);

// Shakes of the local position (strength in units) and local rotation (strength in degrees,
// about the object's own axes) that end where they started. `vibrato` is the number of swings
// per second; each swing turns back by 180 degrees give or take up to `randomness` degrees; with
// `fadeOut` the swings shrink to nothing. The swings are drawn from engine::Random when the
// shake is made. Shakes run on linear time unless given an ease.
Tween ShakePosition(Transform* t, float duration, const engine::Vector3& strength, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween ShakePosition(Transform* t, float duration, float strength = 1, int vibrato = 10, float randomness = 90,
                    bool fadeOut = true);
Tween ShakeRotation(Transform* t, float duration, const engine::Vector3& strength, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween ShakeRotation(Transform* t, float duration, float strength = 90, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);

// Any value through a getter (read once, when the tween starts) and a setter (every step).
// `target` (optional) is the object the value belongs to: Tweens::Kill finds the tween by it, and
// its destruction kills the tween. A getter or setter that throws is reported and its tween dies.
Tween Float(TweenGetter<float> get, TweenSetter<float> set, float end, float duration,
            const Object* target = nullptr);
// The same with a small setter (a lambda holding a pointer, as most are): the record keeps it
// and calls it straight, without a TweenSetter, so the step reads nothing beyond the record's
// first cache line. Bigger setters take the form above.
template <typename G, tween_detail::SmallFloatSetter S>
requires std::is_constructible_v<TweenGetter<float>, G> Tween Float(G get, S set, float end, float duration,
                                                                    const Object* target = nullptr) {
    return tween_detail::NewSmallSetterFloat(TweenGetter<float>(std::move(get)),
                                             &tween_detail::SmallSetterEntry<S>, &set, sizeof(S), end,
                                             duration, target);
}
// A float written where it lives, with no getter or setter: the quickest value tween. `value`
// must outlive the tween; `owner`, the object it belongs to, kills the tween when it goes.
Tween Float(float* value, float end, float duration, const Object* owner = nullptr);
// Whole numbers: the eased value rounded to the nearest integer.
Tween Int(TweenGetter<int> get, TweenSetter<int> set, int end, float duration,
          const Object* target = nullptr);
Tween Vector2(TweenGetter<engine::Vector2> get, TweenSetter<engine::Vector2> set, const engine::Vector2& end,
              float duration, const Object* target = nullptr);
Tween Vector3(TweenGetter<engine::Vector3> get, TweenSetter<engine::Vector3> set, const engine::Vector3& end,
              float duration, const Object* target = nullptr);

// Colour of `target` (an image, a text, a material...).
Tween Color(const Object* target, TweenGetter<engine::Color> get, TweenSetter<engine::Color> set,
            const engine::Color& end, float duration);
// Alpha of `target`'s colour; the other channels are read afresh every step.
Tween Fade(const Object* target, TweenGetter<engine::Color> get, TweenSetter<engine::Color> set,
           float endAlpha, float duration);
// Alpha held as a number of its own (a canvas group's alpha, an audio source's volume).
Tween Fade(const Object* target, TweenGetter<float> get, TweenSetter<float> set, float endAlpha,
           float duration);
// Fill amount (0 to 1) of `target`, a filled image.
Tween FillAmount(const Object* target, TweenGetter<float> get, TweenSetter<float> set, float end,
                 float duration);

// Calls `fn` after `delay` seconds: of real time by default, of game time when `ignoreTimeScale`
// is false.
Tween DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale = true);
// A new empty sequence, playing (Pause it to build it for later).
engine::Sequence Sequence();

} // namespace engine::DO
