// Trail renderers: the points a moving object leaves behind, kept for the renderer.
#pragma once

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace engine {

// A trail behind a moving object: points recorded from its transform as it moves, each living
// `time` seconds of game time.
class TrailRenderer : public Behaviour {
public:
    struct Point {
        Vector3 position{0};
        float birthTime = 0; // game time
    };
    float time = 5;                 // seconds a point lives
    float minVertexDistance = 0.1f; // the object moves this far before a new point
    bool emitting = true;
    float startWidth = 1, endWidth = 0;
    Color startColor = Color::White();
    Color endColor = Color::Clear();

    void Clear() { points_.clear(); }
    int positionCount() const { return static_cast<int>(points_.size()); }
    Vector3 GetPosition(int index) const { return points_.at(static_cast<size_t>(index)).position; }
    const std::vector<Point>& points() const { return points_; }

    // Drops old points and records the transform (the animation phase calls it).
    void Step();

    static const std::vector<TrailRenderer*>& All();
    static void Describe(TypeBuilder<TrailRenderer>& t);
    ~TrailRenderer() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Point> points_; // oldest first
};

} // namespace engine
