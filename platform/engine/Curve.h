// Animation curves as authored in data: Hermite keyframes (time, value, in and out tangents).
#pragma once

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
public:
    std::vector<Keyframe> keys;
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}
    // Value at `time`; before the first key and after the last the end values hold.
    float Evaluate(float time) const;
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    bool operator==(const AnimationCurve&) const = default;
};

inline bool operator==(const Keyframe& a, const Keyframe& b) {
    return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent &&
           a.outTangent == b.outTangent;
}

} // namespace engine
