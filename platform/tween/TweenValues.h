// Writing a tween's value (internal to platform/tween): the eased fraction, then the typed lane of
// its kind. Inline, so that the step of the running tweens writes positions, scales, rotations
// and floats without a call per tween; shakes, curves, whole numbers and alpha fades are rare and
// go out of line.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/tween/TweenPool.h"

namespace engine::tween_detail {

// Eased fraction of tween `s` at `pt` seconds into its loop (already mirrored for a backward yoyo
// loop). A shake that was given no ease runs on linear time: its ease is Linear from the start.
[[gnu::always_inline]] inline float EaseAt(uint32_t s, const Core& c, float pt) {
    const float p = c.duration > 0 ? pt / c.duration : 1.0f;
    if (c.useCurve) [[unlikely]]
        return g.cold[s].curve.Evaluate(Mathf::Clamp01(p));
    return EvaluateEase(c.ease, p);
}

inline Vector3 ReadVector(const Transform& t, Kind kind) {
    switch (kind) {
    case Kind::Position: // a root's world position is its local one: no matrix to rebuild
        return t.parent() ? t.position() : t.localPosition();
    case Kind::LocalPosition:
        return t.localPosition();
    default:
        return t.localScale();
    }
}

inline void WriteVector(Transform& t, Kind kind, const Vector3& v) {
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

inline Quaternion ToQuat(const Vector4& v) {
    return Quaternion(v.w, v.x, v.y, v.z);
}

// Calls the setter of value tween `s` with `v`. A setter that throws is reported and its tween
// dies quietly: the value it tweens cannot be reached.
template <typename T>
[[gnu::always_inline]] inline void CallSetter(uint32_t s, Core& c, const T& v) {
    auto* set = std::get_if<TweenSetter<T>>(&c.set);
    if (!set) return;
    bool done = false;
    CallGame(s, "setter", [&] {
        (*set)(v);
        done = true;
    });
    if (!done) KillInternal(s, false);
}

// Calls the small setter that the record of float tween `s` holds with `v`; one that throws is
// reported and its tween dies quietly, as with any setter.
[[gnu::always_inline]] inline void CallSmallSetter(uint32_t s, Core& c, float v) {
    const SmallSetterCall call = c.SmallCall();
    void* setter = const_cast<void*>(c.SmallSetter()); // only read by the call
    bool done = false;
    CallGame(s, "setter", [&] {
        call(SmallSetterOp::Call, setter, v);
        done = true;
    });
    if (!done) KillInternal(s, false);
}

// The lanes that the running step meets rarely (TweenValues.cpp).
void RenderRare(uint32_t s, Core& c, Transform* t, float e);

// Writes tween `s`'s value at `pt` seconds into its loop. `w` is its written transform, already
// found alive (null for value tweens). Only the lanes that the kind uses are computed; after a
// setter (game code) nothing of the record is used.
[[gnu::always_inline]] inline void Render(uint32_t s, Core& c, Object* w, float pt) {
    const float e = EaseAt(s, c, pt);
    auto lane = [&](int i) { return c.start[i] + c.change[i] * e; };
    auto vec3 = [&] { return engine::Vector3(lane(0), lane(1), lane(2)); };
    switch (c.kind) {
    case Kind::Position:
    case Kind::LocalPosition:
    case Kind::Scale: {
        Transform& t = *static_cast<Transform*>(w);
        if (c.axis == kAllAxes) {
            WriteVector(t, c.kind, vec3());
        } else {
            Vector3 cur = ReadVector(t, c.kind);
            cur[c.axis] = lane(0);
            WriteVector(t, c.kind, cur);
        }
        return;
    }
    case Kind::Rotation:
    case Kind::LocalRotation: {
        Transform& t = *static_cast<Transform*>(w);
        const Quaternion q = c.slerp ? glm::slerp(ToQuat(c.start), ToQuat(c.change), e) : Quat::Euler(vec3());
        if (c.kind == Kind::Rotation)
            t.SetRotation(q);
        else
            t.SetLocalRotation(q);
        return;
    }
    case Kind::Float:
        return CallSetter<float>(s, c, lane(0));
    case Kind::FloatInPlace:
        *c.Place() = lane(0);
        return;
    case Kind::FloatCall:
        return CallSmallSetter(s, c, lane(0));
    case Kind::Vector2:
        return CallSetter<engine::Vector2>(s, c, engine::Vector2(lane(0), lane(1)));
    case Kind::Vector3:
        return CallSetter<engine::Vector3>(s, c, vec3());
    case Kind::Color:
        return CallSetter<engine::Color>(s, c, engine::Color(lane(0), lane(1), lane(2), lane(3)));
    case Kind::ShakePosition:
    case Kind::ShakeRotation:
    case Kind::Int:
    case Kind::ColorAlpha:
        return RenderRare(s, c, static_cast<Transform*>(w), e);
    case Kind::Callback:
    case Kind::Sequence:
        return;
    }
}

} // namespace engine::tween_detail
