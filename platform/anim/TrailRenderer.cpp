/*
 * Keeps a trail of timed points behind an object. Enabled trails sit in one shared list; Step
 * first drops points past their age, then adds the current position if the object has moved far
 * enough.
 */
#include "platform/anim/TrailRenderer.h"

#include <algorithm>

#include "platform/engine/Time.h"
#include "platform/engine/Types.h"

namespace engine {

namespace {
std::vector<TrailRenderer*>& Registry() {
    static std::vector<TrailRenderer*> r;
    return r;
}
void Unregister(TrailRenderer* t) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), t), r.end());
}
} // namespace

const std::vector<TrailRenderer*>& TrailRenderer::All() {
    return Registry();
}

TrailRenderer::~TrailRenderer() {
    Unregister(this);
}
void TrailRenderer::OnEnable() {
    Unregister(this);
    Registry().push_back(this);
}
void TrailRenderer::OnDisable() {
    Unregister(this);
}

void TrailRenderer::Step() {
    const float now = Time::time();
    // Points are appended in time order, so the first one young enough ends the expired run: with
    // time 5 at clock 12, a point born at 6.5 goes, one born at 7 stays.
    auto alive = std::find_if(points_.begin(), points_.end(),
                              [&](const Point& p) { return now - p.birthTime <= time; });
    points_.erase(points_.begin(), alive);
    if (!emitting) return;
    const Vector3 pos = transform()->position();
    // Measured from the last kept point, not the last frame, so slow movement adds up.
    if (points_.empty() || Distance(points_.back().position, pos) >= minVertexDistance)
        points_.push_back({pos, now});
}

void TrailRenderer::Describe(TypeBuilder<TrailRenderer>& t) {
    t.Field("time", &TrailRenderer::time)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("startWidth", &TrailRenderer::startWidth)
        .Field("endWidth", &TrailRenderer::endWidth)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor);
}

} // namespace engine
