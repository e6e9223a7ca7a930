// The factories: transform tweens, value tweens, shakes and their swings, delayed calls and
// sequences.
#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/tween/DO.h"
#include "platform/tween/TweenPool.h"

namespace engine::tween_detail {

namespace {

// Until the tween starts, change holds the end value as given; playback later computes start +
// change * eased fraction, so by then it must hold the difference. A null transform yields an
// inert handle, on which chained settings do nothing.
Tween NewTransformTween(Kind kind, Transform* t, uint8_t axis, const Vector4& end, float duration) {
    if (!t) {
        Debug::LogWarning("Tweens: a transform tween was asked for without a transform");
        return Tween{};
    }
    const uint32_t s = Alloc(kind);
    Core& c = g.cores[s];
    // A negative duration counts as zero. RootAdvance then renders the end and finishes at the
    // first step that has time, whatever the loop count.
    c.duration = std::max(0.0f, duration);
    c.axis = axis;
    c.change = end;
    // The written transform is kept apart from a target given with SetTarget; the step checks both
    // and kills the tween when either is gone.
    c.write = TargetRef::Of(t);
    c.site = Site::Component;
    return Tween(HandleOf(s));
}

Tween NewRotation(Kind kind, Transform* t, const engine::Vector3& endEuler, float duration, RotateMode mode) {
    Tween tw = NewTransformTween(kind, t, kAllAxes, Vector4(endEuler, 0), duration);
    // After a null transform the handle is inert and Live returns null, so the mode is set only on
    // a real record.
    if (Core* c = Live(tw.handle())) c->beyond360 = mode == RotateMode::Beyond360;
    return tw;
}

// T is the type that the getter and setter exchange, while the end value always travels as four
// floats. Both functions are checked before Alloc, so a refused call takes no slot.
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
    // Without a target no object's death ends the tween, so whatever the getter and setter refer
    // to must outlive it or the caller must kill it first.
    if (target) SetTargetOf(c, target);
    // The setter goes in the core record because each step calls it; the getter serves for reading
    // the start value and goes in the cold one.
    c.set = std::move(set);
    g.cold[s].get = std::move(get);
    return Tween(HandleOf(s));
}

} // namespace

// The entry must be made for the very type whose bytes lie at setter, since it reads them back as
// that type. The size may be at most kSmallSetterBytes, and the type must bear being copied byte
// by byte.
Tween NewSmallSetterFloat(TweenGetter<float> get, SmallSetterCall call, const void* setter, size_t size,
                          float end, float duration, const Object* target) {
    if (!get) {
        Debug::LogWarning("Tweens: a value tween was asked for without a getter or a setter");
        return Tween{};
    }
    const uint32_t s = Alloc(Kind::FloatCall);
    Core& c = g.cores[s];
    c.duration = std::max(0.0f, duration);
    c.change = Vector4(end, 0, 0, 0);
    if (target) SetTargetOf(c, target);
    c.SetSmallSetter(call, setter, size);
    g.cold[s].get = std::move(get);
    return Tween(HandleOf(s));
}

namespace {

// An even height z and an even angle give directions spread evenly over the sphere. The ring at
// height z has radius sqrt(1 - z * z), so z = 0.6 gives 0.8; the clamp keeps rounding from putting
// a negative number under the root.
Vector3 RandomUnit() {
    const float z = Random::Range(-1.0f, 1.0f);
    const float a = Random::Range(0.0f, 2.0f * Mathf::PI);
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// The swing points of a shake: each swing turns back from the last one, give or take up to
// `randomness` degrees, and shrinks towards the end with `fadeOut`; the last point is zero.
void MakeSwings(std::vector<Vector3>& out, float duration, const engine::Vector3& strength, int vibrato,
                float randomness, bool fadeOut) {
    // A vibrato of 10 over 0.5 seconds gives 5 points. The minimum of 2 leaves one swing and the
    // closing zero, and keeps n - 1 below from being zero as a divisor.
    const int n = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    out.assign(static_cast<size_t>(n), Vector3(0));
    Vector3 dir = RandomUnit();
    for (int i = 0; i < n - 1; ++i) {
        // With 5 points the fading swings have sizes 1, 0.75, 0.5 and 0.25, and the untouched last
        // point closes at zero.
        const float amp = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n - 1) : 1.0f;
        // Strength scales only the stored point; dir itself stays a unit vector for the next turn.
        out[static_cast<size_t>(i)] = dir * strength * amp;
        // The cross product with a random direction gives a random axis at right angles to dir, so
        // the full angle goes into tilting the swing.
        Vector3 axis = glm::cross(dir, RandomUnit());
        // If the two directions are nearly parallel the product is almost zero and cannot be
        // normalized. The right axis serves instead, unless dir leans so far along x (0.9 or more)
        // that up is the better choice.
        if (glm::length(axis) < 1e-4f)
            axis = glm::cross(dir, std::fabs(dir.x) < 0.9f ? Vec3::right : Vec3::up);
        // A randomness of 0 reverses the direction exactly; 30 lets it stray up to 30 degrees from
        // the exact reverse.
        const float angle = Random::Range(-randomness, randomness) * Mathf::Deg2Rad;
        // Normalizing again stops rounding errors from building up over many swings.
        dir = glm::normalize(glm::angleAxis(angle, glm::normalize(axis)) * -dir);
    }
}

Tween NewShake(Kind kind, Transform* t, float duration, const engine::Vector3& strength, int vibrato,
               float randomness, bool fadeOut) {
    Tween tw = NewTransformTween(kind, t, kAllAxes, Vector4(0), duration);
    Core* c = Live(tw.handle());
    // The inert handle has index 0, so going on would write the swings into a slot that may belong
    // to another tween.
    if (!c) return tw;
    c->ease = Ease::Linear; // a shake runs on linear time unless given an ease
    MakeSwings(g.cold[tw.handle().index].swings, std::max(0.0f, duration), strength, vibrato, randomness,
               fadeOut);
    return tw;
}

} // namespace

} // namespace engine::tween_detail

namespace engine::DO {

using namespace tween_detail;

Tween Move(Transform* t, const engine::Vector3& end, float duration) {
    return NewTransformTween(Kind::Position, t, kAllAxes, Vector4(end, 0), duration);
}
// A single-axis tween keeps its number in the first component whichever axis it moves; the axis
// argument (0, 1 or 2) picks the coordinate. TransformRun takes whole vectors only, so these go
// through the common path of the step.
Tween MoveX(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Position, t, 0, Vector4(end, 0, 0, 0), duration);
}
Tween MoveY(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Position, t, 1, Vector4(end, 0, 0, 0), duration);
}
Tween MoveZ(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Position, t, 2, Vector4(end, 0, 0, 0), duration);
}
Tween LocalMove(Transform* t, const engine::Vector3& end, float duration) {
    return NewTransformTween(Kind::LocalPosition, t, kAllAxes, Vector4(end, 0), duration);
}
Tween LocalMoveX(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::LocalPosition, t, 0, Vector4(end, 0, 0, 0), duration);
}
Tween LocalMoveY(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::LocalPosition, t, 1, Vector4(end, 0, 0, 0), duration);
}
Tween LocalMoveZ(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::LocalPosition, t, 2, Vector4(end, 0, 0, 0), duration);
}

Tween Rotate(Transform* t, const engine::Vector3& endEuler, float duration, RotateMode mode) {
    return NewRotation(Kind::Rotation, t, endEuler, duration, mode);
}
Tween LocalRotate(Transform* t, const engine::Vector3& endEuler, float duration, RotateMode mode) {
    return NewRotation(Kind::LocalRotation, t, endEuler, duration, mode);
}

Tween Scale(Transform* t, const engine::Vector3& end, float duration) {
    return NewTransformTween(Kind::Scale, t, kAllAxes, Vector4(end, 0), duration);
}
// Uniform scale fills all three components and stays a whole-vector tween, not three single-axis
// ones.
Tween Scale(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Scale, t, kAllAxes, Vector4(end, end, end, 0), duration);
}
Tween ScaleX(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Scale, t, 0, Vector4(end, 0, 0, 0), duration);
}
Tween ScaleY(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Scale, t, 1, Vector4(end, 0, 0, 0), duration);
}
Tween ScaleZ(Transform* t, float end, float duration) {
    return NewTransformTween(Kind::Scale, t, 2, Vector4(end, 0, 0, 0), duration);
}

Tween ShakePosition(Transform* t, float duration, const engine::Vector3& strength, int vibrato,
                    float randomness, bool fadeOut) {
    return NewShake(Kind::ShakePosition, t, duration, strength, vibrato, randomness, fadeOut);
}
// The single strength is used for x, y and z alike.
Tween ShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness,
                    bool fadeOut) {
    return NewShake(Kind::ShakePosition, t, duration, engine::Vector3(strength), vibrato, randomness,
                    fadeOut);
}
Tween ShakeRotation(Transform* t, float duration, const engine::Vector3& strength, int vibrato,
                    float randomness, bool fadeOut) {
    return NewShake(Kind::ShakeRotation, t, duration, strength, vibrato, randomness, fadeOut);
}
Tween ShakeRotation(Transform* t, float duration, float strength, int vibrato, float randomness,
                    bool fadeOut) {
    return NewShake(Kind::ShakeRotation, t, duration, engine::Vector3(strength), vibrato, randomness,
                    fadeOut);
}

Tween Float(TweenGetter<float> get, TweenSetter<float> set, float end, float duration, const Object* target) {
    return NewValueTween<float>(Kind::Float, std::move(get), std::move(set), Vector4(end, 0, 0, 0), duration,
                                target);
}
// The step writes straight through the pointer, so the float must stay valid as long as the tween
// lives. An owner ties the two: its death kills the tween before the next write. A tween with an
// owner is not taken by FloatRun, which looks no owner up.
Tween Float(float* value, float end, float duration, const Object* owner) {
    if (!value) {
        Debug::LogWarning("Tweens: a value tween was asked for without a value");
        return Tween{};
    }
    const uint32_t s = Alloc(Kind::FloatInPlace);
    Core& c = g.cores[s];
    c.duration = std::max(0.0f, duration);
    c.change = Vector4(end, 0, 0, 0);
    c.SetPlace(value);
    if (owner) SetTargetOf(c, owner);
    return Tween(HandleOf(s));
}
// The end passes through a float, which holds whole numbers exactly up to 16777216.
Tween Int(TweenGetter<int> get, TweenSetter<int> set, int end, float duration, const Object* target) {
    return NewValueTween<int>(Kind::Int, std::move(get), std::move(set),
                              Vector4(static_cast<float>(end), 0, 0, 0), duration, target);
}
Tween Vector2(TweenGetter<engine::Vector2> get, TweenSetter<engine::Vector2> set, const engine::Vector2& end,
              float duration, const Object* target) {
    return NewValueTween<engine::Vector2>(Kind::Vector2, std::move(get), std::move(set),
                                          Vector4(end.x, end.y, 0, 0), duration, target);
}
Tween Vector3(TweenGetter<engine::Vector3> get, TweenSetter<engine::Vector3> set, const engine::Vector3& end,
              float duration, const Object* target) {
    return NewValueTween<engine::Vector3>(Kind::Vector3, std::move(get), std::move(set), Vector4(end, 0),
                                          duration, target);
}
Tween Color(const Object* target, TweenGetter<engine::Color> get, TweenSetter<engine::Color> set,
            const engine::Color& end, float duration) {
    return NewValueTween<engine::Color>(Kind::Color, std::move(get), std::move(set),
                                        Vector4(end.r, end.g, end.b, end.a), duration, target);
}
// Only the end alpha is stored, in the first component, though the getter and setter still
// exchange a whole colour.
Tween Fade(const Object* target, TweenGetter<engine::Color> get, TweenSetter<engine::Color> set,
           float endAlpha, float duration) {
    return NewValueTween<engine::Color>(Kind::ColorAlpha, std::move(get), std::move(set),
                                        Vector4(endAlpha, 0, 0, 0), duration, target);
}
// The getter and setter types select this overload, for things whose alpha is a plain float; it
// plays as an ordinary Float tween.
Tween Fade(const Object* target, TweenGetter<float> get, TweenSetter<float> set, float endAlpha,
           float duration) {
    return Float(std::move(get), std::move(set), endAlpha, duration, target);
}
Tween FillAmount(const Object* target, TweenGetter<float> get, TweenSetter<float> set, float end,
                 float duration) {
    return Float(std::move(get), std::move(set), end, duration, target);
}

// The wait is the tween's duration, not its delay, and fn is its OnComplete. So Complete(true)
// runs fn at once, a plain Kill drops it, and setting OnComplete on the returned handle replaces
// it. A delay of zero still waits for the next step that has time.
Tween DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale) {
    const uint32_t s = Alloc(Kind::Callback);
    Core& c = g.cores[s];
    c.duration = std::max(0.0f, delay);
    c.ignoreTimeScale = ignoreTimeScale;
    Tween tw(HandleOf(s));
    // Going through the handle also sets the callback bit, without which Finish would not call fn.
    tw.OnComplete(std::move(fn));
    return tw;
}

// The sequence is already playing when returned, so its steps must be added before the pool's step
// starts it.
engine::Sequence Sequence() {
    return engine::Sequence(HandleOf(Alloc(Kind::Sequence)));
}

} // namespace engine::DO
