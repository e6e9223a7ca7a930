/*
 * Fills a BuildInput: meshes and flat rectangles become world-space triangles through
 * AddTriangles, and obstacles from the two factories are appended in call order.
 */
#include "platform/nav/NavBuildInput.h"

namespace nav {

Obstacle Obstacle::Box(glm::vec3 center, glm::vec3 halfExtents, glm::quat rotation) {
    Obstacle o;
    o.shape = ObstacleShape::Box;
    o.center = center;
    o.halfExtents = halfExtents;
    o.rotation = rotation;
    return o;
}

Obstacle Obstacle::Cylinder(glm::vec3 center, float radius, float height) {
    Obstacle o;
    o.shape = ObstacleShape::Cylinder;
    o.center = center;
    o.radius = radius;
    o.height = height;
    return o;
}

// Appends without merging equal vertices; one or two leftover indices that make no whole triangle
// are ignored.
void BuildInput::AddTriangles(std::span<const glm::vec3> meshVertices, std::span<const int> meshIndices,
                              const glm::mat4& toWorld, int area) {
    // Incoming indices count from 0 within their own mesh, so they are shifted past the vertices
    // already stored: with 4 stored, index 2 becomes 6. The count must be taken before the loop
    // adds to it.
    const int base = static_cast<int>(vertices.size());
    for (const glm::vec3& v : meshVertices)
        vertices.push_back(glm::vec3(toWorld * glm::vec4(v, 1.0f)));
    const std::size_t triangles = meshIndices.size() / 3;
    for (std::size_t i = 0; i < triangles * 3; ++i)
        indices.push_back(base + meshIndices[i]);
    areas.insert(areas.end(), triangles, static_cast<std::uint8_t>(area));
}

void BuildInput::AddGroundRect(glm::vec2 min, glm::vec2 max, float y, int area) {
    const glm::vec3 corners[4] = {{min.x, y, min.y}, {max.x, y, min.y}, {max.x, y, max.y}, {min.x, y, max.y}};
    const int quad[6] = {0, 2, 1, 0, 3, 2};
    AddTriangles(corners, quad, glm::mat4(1.0f), area);
}

std::size_t BuildInput::AddObstacle(const Obstacle& obstacle) {
    obstacles.push_back(obstacle);
    return obstacles.size() - 1;
}

} // namespace nav
