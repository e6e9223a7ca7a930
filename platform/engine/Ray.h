// A half line in world space, shared by camera picking and physics ray casts.
#pragma once

#include "platform/engine/Math.h"

namespace engine {

// `direction` need not be normalised; distances along the ray are in world units.
struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + Normalized(direction) * distance; }
};

} // namespace engine
