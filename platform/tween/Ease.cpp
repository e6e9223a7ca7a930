/*
 * Computes the tween easing curves and gives each ease a printable name. EvaluateEase in the
 * header clamps progress, answers the two ends and works out three eases inline; the rest reach
 * the switch here. Both functions are pure switches over Ease that keep no state. An enumerator
 * added without a case still compiles, but it then moves linearly and is named "?".
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Overshoot of the back eases (about 10 %) and its in-out variant.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
// Angular step of the elastic eases: a period of 0.3 of the duration (0.45 for in-out).
constexpr float kElastic = 2.0f * kPi / 3.0f;
constexpr float kElasticInOut = 2.0f * kPi / 4.5f;

float Pow2(float x) {
    return std::exp2(x);
}

} // namespace

// Expects t strictly between 0 and 1, because not every formula lands on its ends: InExpo at 0
// would give 2^-10, about 0.001, and only the caller's clamp makes it 0.
float EvaluateEaseInside(Ease ease, float t) {
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
        return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1.0f) * 0.5f;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad: {
        // The two halves must agree at 0.5 or the motion jumps. Here 0.25 gives 0.125, and 0.75
        // gives u = 0.5 and so 0.875, its mirror image.
        if (t < 0.5f) return 2.0f * t * t;
        const float u = -2.0f * t + 2.0f;
        return 1.0f - u * u * 0.5f;
    }
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f) return 4.0f * t * t * t;
        const float u = -2.0f * t + 2.0f;
        return 1.0f - u * u * u * 0.5f;
    }
    case Ease::InExpo:
        return Pow2(10.0f * t - 10.0f);
    case Ease::OutExpo:
        return 1.0f - Pow2(-10.0f * t);
    case Ease::InOutExpo:
        return t < 0.5f ? Pow2(20.0f * t - 10.0f) * 0.5f : (2.0f - Pow2(-20.0f * t + 10.0f)) * 0.5f;
    case Ease::InBack:
        // Negative until t passes kBack / (kBack + 1), about 0.63: at 0.5 it is about -0.088, so
        // setters receive values before the start.
        return (kBack + 1.0f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        const float u = t - 1.0f;
        return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
        if (t < 0.5f) {
            const float u = 2.0f * t;
            return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) * 0.5f;
        }
        const float u = 2.0f * t - 2.0f;
        return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) * 0.5f;
    }
    case Ease::InElastic:
        return -Pow2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElastic);
    case Ease::OutElastic:
        return Pow2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElastic) + 1.0f;
    case Ease::InOutElastic:
        // The 11.125 offset puts the sine at -1 when t is 0.5, so both branches meet at 0.5 there.
        if (t < 0.5f)
            return -(Pow2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut)) * 0.5f;
        return Pow2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * kElasticInOut) * 0.5f + 1.0f;
    }
    return t;
}

const char* EaseName(Ease ease) {
    switch (ease) {
    case Ease::Linear:
        return "Linear";
    case Ease::InSine:
        return "InSine";
    case Ease::OutSine:
        return "OutSine";
    case Ease::InOutSine:
        return "InOutSine";
    case Ease::InQuad:
        return "InQuad";
    case Ease::OutQuad:
        return "OutQuad";
    case Ease::InOutQuad:
        return "InOutQuad";
    case Ease::InCubic:
        return "InCubic";
    case Ease::OutCubic:
        return "OutCubic";
    case Ease::InOutCubic:
        return "InOutCubic";
    case Ease::InExpo:
        return "InExpo";
    case Ease::OutExpo:
        return "OutExpo";
    case Ease::InOutExpo:
        return "InOutExpo";
    case Ease::InBack:
        return "InBack";
    case Ease::OutBack:
        return "OutBack";
    case Ease::InOutBack:
        return "InOutBack";
    case Ease::InElastic:
        return "InElastic";
    case Ease::OutElastic:
        return "OutElastic";
    case Ease::InOutElastic:
        return "InOutElastic";
    }
    // Reached only by a value outside the enumerators; like the names above it is a literal, so
    // callers never free it.
    return "?";
}

} // namespace engine
