// Random points and directions from the game's seedable random source.
#pragma once

#include "framework/utils/MathUtils.h"
#include "platform/engine/Math.h"
#include "platform/engine/Time.h"

namespace Orvane::RandomPoints {

// A point drawn uniformly inside the ball of radius 1.
inline engine::Vector3 InsideUnitSphere() {
    return MathUtils::InsideUnitSphere();
}

// A direction drawn uniformly over the unit sphere.
inline engine::Vector3 OnUnitSphere() {
    for (;;) {
        engine::Vector3 p = InsideUnitSphere();
        float sq = engine::SqrMagnitude(p);
        // Points too near the centre have no reliable direction.
        if (sq > 1e-4f) return p / std::sqrt(sq);
    }
}

} // namespace Orvane::RandomPoints
