/*
 * Runs a frame-by-frame move along a quadratic Bezier curve whose start is read once, in the
 * chosen space, when the sequence first runs.
 */
#include "framework/utils/CurveUtils.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace Orvane {

namespace {
void Place(engine::Transform& t, const engine::Vector3& p, bool worldSpace) {
    if (worldSpace)
        t.SetPosition(p);
    else
        t.SetLocalPosition(p);
}
} // namespace

engine::Routine CurveUtils::Curve(engine::Ref<engine::Transform> transform, engine::Vector3 cPoint,
                                  engine::Vector3 targetPos, float duration, engine::AnimationCurve curve,
                                  bool worldSpace) {
    engine::Transform* mover = transform.Get();
    if (!mover) co_return;
    const engine::Vector3 start = worldSpace ? mover->position() : mover->localPosition();
    float elapsed = 0;
    for (;;) {
        mover = transform.Get(); // its object may have gone during the last frame
        if (!mover) co_return;
        // Written as a negation so that a zero, negative or NaN duration snaps to the target at
        // once and never reaches the division below.
        if (!(elapsed < duration)) {
            Place(*mover, targetPos, worldSpace);
            co_return;
        }
        // Capped so the curve is never evaluated past 1: with a duration of 1 and frames of 0.4,
        // elapsed runs 0.4, 0.8, 1.0, and the fourth step snaps.
        elapsed = std::min(elapsed + engine::Time::deltaTime(), duration);
        const float t = curve.Evaluate(elapsed / duration);
        const float u = 1.0f - t;
        Place(*mover, u * u * start + 2.0f * u * t * cPoint + t * t * targetPos, worldSpace);
        co_await engine::NextFrame();
    }
}

} // namespace Orvane
