// Moves a transform along a quadratic Bezier curve, its progress shaped by an animation curve.
#pragma once

#include "platform/engine/Curve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"

namespace Orvane {

class CurveUtils {
public:
    // A step sequence, one step per frame, for the caller to start on one of its behaviours. It
    // places the transform in the frame it starts, moves it from where it stands through the pull
    // of cPoint towards targetPos over `duration` seconds of game time (t = curve(elapsed /
    // duration)), and snaps it exactly onto targetPos in the step after elapsed has reached the
    // duration. Positions are world ones when worldSpace is true, else local. The sequence ends
    // quietly once the transform's object is gone.
    static engine::Routine Curve(engine::Ref<engine::Transform> transform, engine::Vector3 cPoint,
                                 engine::Vector3 targetPos, float duration, engine::AnimationCurve curve,
                                 bool worldSpace);
};

} // namespace Orvane
