// Reading a tween's start value from its target, and writing its value at a time of its loop.
#include <algorithm>
#include <cmath>

#include "platform/tween/TweenValues.h"

namespace engine::tween_detail {

namespace {

Vector4 FromQuat(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}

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

// Reads the value of value tween `s` through its getter. False when the getter threw (the fault
// is reported) or there is none.
bool ReadValue(uint32_t s, Vector4& out) {
    bool done = false;
    std::visit(
        [&](auto& get) {
            using G = std::decay_t<decltype(get)>;
            if constexpr (!std::is_same_v<G, std::monostate>) {
                if (!get) return;
                CallGame(s, "getter", [&] {
                    out = ToVec4(get());
                    done = true;
                });
            }
        },
        g.cold[s].get);
    return done;
}

// Shake offset at eased progress e: straight lines between the swing points, from zero.
Vector3 SwingAt(const std::vector<Vector3>& swings, float e) {
    const size_t n = swings.size();
    if (n == 0) return Vector3(0);
    const float sIdx = Mathf::Clamp01(e) * static_cast<float>(n);
    const size_t i = std::min(static_cast<size_t>(sIdx), n - 1);
    const float f = sIdx - static_cast<float>(i);
    const Vector3 from = i == 0 ? Vector3(0) : swings[i - 1];
    return from + (swings[i] - from) * f;
}

} // namespace

// Reads the start value and turns the stored end into the change. Returns false when the tween
// died meanwhile (its target is gone, its getter threw, or a callback killed or restarted it).
bool Startup(uint32_t s, bool silent) {
    Core& c = g.cores[s];
    c.started = true;
    c.delayDone = true;
    const uint32_t gen = c.generation;
    const uint32_t ver = c.version;
    Transform* t = IsTransformKind(c.kind) ? static_cast<Transform*>(c.write.Get()) : nullptr;
    if (IsTransformKind(c.kind) && !t) {
        KillInternal(s, false);
        return false;
    }
    switch (c.kind) {
    case Kind::Position:
    case Kind::LocalPosition:
    case Kind::Scale: {
        const Vector3 v = ReadVector(*t, c.kind);
        if (c.axis == kAllAxes) {
            const Vector3 end(c.change);
            c.start = Vector4(v, 0);
            c.change = Vector4(c.relative ? end : end - v, 0);
        } else {
            const float v0 = v[c.axis];
            const float end = c.change.x;
            c.start.x = v0;
            c.change.x = c.relative ? end : end - v0;
        }
        break;
    }
    case Kind::Rotation:
    case Kind::LocalRotation: {
        const Quaternion q = c.kind == Kind::Rotation ? t->rotation() : t->localRotation();
        const Vector3 end(c.change);
        if (c.relative || c.beyond360) {
            const Vector3 e0 = Quat::ToEuler(q);
            c.start = Vector4(e0, 0);
            c.change = Vector4(c.relative ? end : end - e0, 0);
            c.slerp = false;
        } else {
            c.start = FromQuat(q);
            c.change = FromQuat(Quat::Euler(end));
            c.slerp = true;
        }
        break;
    }
    case Kind::ShakePosition:
        c.start = Vector4(t->localPosition(), 0);
        break;
    case Kind::ShakeRotation:
        c.start = FromQuat(t->localRotation());
        break;
    case Kind::Float:
    case Kind::FloatCall:
    case Kind::Int:
    case Kind::Vector2:
    case Kind::Vector3:
    case Kind::Color:
    case Kind::ColorAlpha: {
        // The getter is the game's code: it may make or kill tweens, so the tween is checked
        // again after it.
        Vector4 v{0};
        const bool read = ReadValue(s, v);
        if (!StillSame(s, gen, ver)) return false;
        if (!read) {
            KillInternal(s, false);
            return false;
        }
        if (c.kind == Kind::FloatCall) {
            // Only the lanes x of the start and the change: the others hold the setter.
            const float end = c.change.x;
            c.start.x = v.x;
            c.change.x = c.relative ? end : end - v.x;
            break;
        }
        if (c.kind == Kind::ColorAlpha) v = Vector4(v.w, 0, 0, 0);
        const Vector4 end = c.change;
        c.start = v;
        c.change = c.relative ? end : end - v;
        break;
    }
    case Kind::FloatInPlace: {
        const float v = *c.Place();
        const float end = c.change.x;
        c.start.x = v;
        c.change.x = c.relative ? end : end - v;
        break;
    }
    case Kind::Callback:
    case Kind::Sequence:
        break;
    }
    if (!silent && (c.callbacks & kHasStart)) {
        Invoke(s, g.cold[s].onStart, "OnStart");
        return StillSame(s, gen, ver);
    }
    return true;
}

void RenderRare(uint32_t s, Core& c, Transform* t, float e) {
    switch (c.kind) {
    case Kind::ShakePosition:
        t->SetLocalPosition(Vector3(c.start) + SwingAt(g.cold[s].swings, e));
        break;
    case Kind::ShakeRotation:
        t->SetLocalRotation(ToQuat(c.start) * Quat::Euler(SwingAt(g.cold[s].swings, e)));
        break;
    case Kind::Int:
        CallSetter<int>(s, c, static_cast<int>(std::lround(c.start.x + c.change.x * e)));
        break;
    case Kind::ColorAlpha: {
        // The colour's other channels are read afresh: another system may tint it meanwhile.
        Vector4 now{0};
        const uint32_t gen = c.generation;
        const uint32_t ver = c.version;
        const bool read = ReadValue(s, now);
        if (!StillSame(s, gen, ver)) return;
        if (!read) return KillInternal(s, false);
        CallSetter<engine::Color>(s, c, engine::Color(now.x, now.y, now.z, c.start.x + c.change.x * e));
        break;
    }
    default:
        break;
    }
}

// Writes the value at `pt` seconds into the loop (already mirrored for a backward yoyo loop).
// A transform tween whose transform is gone dies without writing.
void Apply(uint32_t s, float pt) {
    Core& c = g.cores[s];
    Object* w = nullptr;
    if (IsTransformKind(c.kind)) {
        w = c.write.Get();
        if (!w) return KillInternal(s, false);
    }
    Render(s, c, w, pt);
}

} // namespace engine::tween_detail
