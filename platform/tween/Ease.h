// Named eases of the tween library: Penner's curves, mapping progress in [0, 1] to an eased
// fraction (0 at the start, 1 at the end; back and elastic eases overshoot in between).
#pragma once

#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InExpo,
    OutExpo,
    InOutExpo,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
};

// The ease a tween takes when the caller names none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased fraction at progress `t` strictly inside (0, 1), for the eases that EvaluateEase does not
// work out inline (Ease.cpp).
float EvaluateEaseInside(Ease ease, float t);

// Eased fraction at progress `t`; 0 and 1 map exactly onto 0 and 1, values outside are clamped.
// The eases the game uses most are worked out inline: the tween step evaluates one for every
// running tween.
inline float EvaluateEase(Ease ease, float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    default:
        return EvaluateEaseInside(ease, t);
    }
}

// The ease's name as written in code ("OutQuad"), for logs and tests.
const char* EaseName(Ease ease);

} // namespace engine
