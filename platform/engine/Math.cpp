/*
 * Converts between quaternions and Euler angles in degrees, and builds, compares and steps
 * rotations. ToEuler must undo exactly the axis order that Euler composes, so the two change
 * together.
 */
#include "platform/engine/Math.h"

namespace engine::Quat {

Quaternion Euler(const Vector3& d) {
    // Z first, then X, then Y: q = qy * qx * qz.
    Quaternion qx = glm::angleAxis(d.x * Mathf::Deg2Rad, Vector3(1, 0, 0));
    Quaternion qy = glm::angleAxis(d.y * Mathf::Deg2Rad, Vector3(0, 1, 0));
    Quaternion qz = glm::angleAxis(d.z * Mathf::Deg2Rad, Vector3(0, 0, 1));
    return qy * qx * qz;
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    // fmod keeps the sign, so -90 becomes 270 here.
    if (r < 0) r += 360.0f;
    // Angles a rounding error below a full turn read as 0 instead of 359.9999.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

Vector3 ToEuler(const Quaternion& q) {
    // Inverse of R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[col][row]; element (row 1, col 2) = -sin(x).
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin would return NaN.
    sx = Mathf::Clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x at about ±90 degrees, y and z turn about the same axis, so z is fixed at 0 and y
        // carries the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Normalized(forward);
    if (glm::length(f) < 1e-6f) return identity;
    Vector3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(1, 0, 0), f);
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    d = std::min(d, 1.0f);
    return 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Also keeps the division below from dividing by zero.
    if (angle < 1e-4f) return to;
    float t = std::min(1.0f, maxDegrees / angle);
    return glm::slerp(from, to, t);
}

} // namespace engine::Quat
