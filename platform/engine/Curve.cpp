/*
 * Evaluates keyframed curves by cubic Hermite interpolation and builds two common two-key shapes.
 * Evaluate needs keys sorted by time, since it searches them by bisection.
 */
#include "platform/engine/Curve.h"

#include <algorithm>

namespace engine {

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (keys.size() == 1 || t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Finds the first key later than t. The checks above put t strictly between the end keys, so
    // both this key and the one before it exist.
    auto it =
        std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    // Cubic Hermite basis with tangents scaled by the segment length.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // With the slope as both inner tangents the cubic becomes a straight line: from (0, 0) to (2,
    // 10) the slope is 5, and time 1 gives 5. Equal times would divide by zero, so they get 0.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

} // namespace engine
