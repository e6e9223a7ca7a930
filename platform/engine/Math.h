// Vector, quaternion and colour types of the engine layer, with the small helpers the game uses.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

// A default colour is opaque black.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Does not clamp t, unlike Mathf::Lerp: t = 2 lands as far beyond b as b is from a.
inline Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace Vec3 {
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
} // namespace Vec3

namespace Quat {
// The constructor takes w first.
inline const Quaternion identity{1, 0, 0, 0};
// Rotation from Euler angles in degrees, applied Z, then X, then Y (the engine's convention).
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3(x, y, z));
}
// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of Euler().
Vector3 ToEuler(const Quaternion& q);
// Rotation that turns +Z to `forward` with +Y as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::up);
// Rotates `from` towards `to` by at most `maxDegrees`.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
} // namespace Quat

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest normal float, not the rounding step near 1; Approximately uses it as the floor of
// its tolerance.
inline constexpr float Epsilon = 1.17549435e-38f;
// The upper bound is applied last, so hi wins if lo is greater than hi.
inline float Clamp(float v, float lo, float hi) {
    return std::min(std::max(v, lo), hi);
}
inline int Clamp(int v, int lo, int hi) {
    return std::min(std::max(v, lo), hi);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// Equal ends give 0 instead of a division by zero. A descending range works too: a = 20, b = 10, v
// = 15 gives 0.5.
inline float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
// Returns target itself once it is within reach, so repeated steps end on it exactly and never
// overshoot.
inline float MoveTowards(float cur, float target, float maxDelta) {
    return std::fabs(target - cur) <= maxDelta ? target : cur + (target > cur ? maxDelta : -maxDelta);
}
// The tolerance scales with the larger magnitude: around 1000 it is about 0.001.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}
// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
inline int RoundToInt(float v) {
    return static_cast<int>(std::nearbyint(v));
}
inline int FloorToInt(float v) {
    return static_cast<int>(std::floor(v));
}
inline int CeilToInt(float v) {
    return static_cast<int>(std::ceil(v));
}
// floor, unlike fmod, wraps negative input upwards: t = -30 with length 360 gives -30 + 360 = 330.
// The clamp absorbs rounding at the ends.
inline float Repeat(float t, float length) {
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// The signed shorter way round, above -180 and up to 180: from 350 to 10 the difference -340 wraps
// to 20, and from 10 to 350 it is 340, giving -20.
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // 3t² - 2t³ has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
} // namespace Mathf

inline Vector3 LerpVec(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Mathf::Clamp01(t);
}
inline float Distance(const Vector3& a, const Vector3& b) {
    return glm::length(a - b);
}
inline float SqrMagnitude(const Vector3& v) {
    return glm::dot(v, v);
}
// Vectors of length 1e-5 or less give zero instead of a division by almost nothing; LookRotation
// relies on this to detect a missing direction.
inline Vector3 Normalized(const Vector3& v) {
    float m = glm::length(v);
    return m > 1e-5f ? v / m : Vector3(0);
}
inline Vector3 MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta) {
    Vector3 d = target - cur;
    float m = glm::length(d);
    // The zero test matters when maxDelta is negative, as d / m would then divide by zero.
    return (m <= maxDelta || m == 0.0f) ? target : cur + d / m * maxDelta;
}

} // namespace engine
