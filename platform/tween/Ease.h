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

// Eased fraction at progress `t`; 0 and 1 map exactly onto 0 and 1, values outside are clamped.
float EvaluateEase(Ease ease, float t);

// The ease's name as written in code ("OutQuad"), for logs and tests.
const char* EaseName(Ease ease);

} // namespace engine
