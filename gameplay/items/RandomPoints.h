// Random points and directions from the game's seedable random source.
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Time.h"

namespace Orvane::RandomPoints {

// A point drawn uniformly inside the ball of radius 1 (by rejection from the enclosing cube).
inline engine::Vector3 InsideUnitSphere() {
    for (;;) {
        engine::Vector3 p(engine::Random::Range(-1.0f, 1.0f), engine::Random::Range(-1.0f, 1.0f),
                          engine::Random::Range(-1.0f, 1.0f));
        if (engine::SqrMagnitude(p) <= 1.0f) return p;
    }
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
