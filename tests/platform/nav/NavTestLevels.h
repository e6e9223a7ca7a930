#pragma once

// Small levels shared by the navigation tests.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/nav/NavBuildInput.h"

namespace navtest {

constexpr float kGroundSize = 30.0f; // m, square ground from (0, 0) to (30, 30)

inline nav::BuildInput FlatGround() {
    nav::BuildInput input;
    input.AddGroundRect({0.0f, 0.0f}, {kGroundSize, kGroundSize}, 0.0f);
    return input;
}

// Horizontal distance (m) from p to an upright obstacle's outline; negative inside it.
inline float DistanceOutside(const nav::Obstacle& o, glm::vec3 p) {
    if (o.shape == nav::ObstacleShape::Cylinder)
        return glm::length(glm::vec2(p.x - o.center.x, p.z - o.center.z)) - o.radius;
    const glm::vec3 local = glm::inverse(o.rotation) * (p - o.center);
    const float dx = std::abs(local.x) - o.halfExtents.x;
    const float dz = std::abs(local.z) - o.halfExtents.z;
    if (dx <= 0.0f && dz <= 0.0f) return std::max(dx, dz);
    return glm::length(glm::vec2(std::max(dx, 0.0f), std::max(dz, 0.0f)));
}

} // namespace navtest
