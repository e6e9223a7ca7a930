#include "gameplay/items/PickableStack.h"

#include <algorithm>

#include "framework/base/PlatformUtils.h"
#include "framework/constants/Const.h"
#include "framework/utils/CurveUtils.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/RandomPoints.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {
// Axis-by-axis move into the slot, and the flight on a curve, in seconds of game time.
constexpr float kMoveDuration = 0.5f;
constexpr float kCurveDuration = 0.7f;
// The shrink on the way: it starts after a delay and ends at a fifth of the size.
constexpr float kShrinkDelay = 0.3f;
constexpr float kShrinkDuration = 0.4f;
constexpr float kShrinkFactor = 0.2f;
// Seconds of real time after which an item added with despawn goes back to the pool.
constexpr float kDespawnDelay = 0.6f;
// Seconds of real time after the sound delay at which the collect sound and haptic play.
constexpr float kSoundLead = 0.4f;
// The curve's control point rises this far above the stack (plus a row per item) and is
// jittered by up to this distance.
constexpr float kCurveRise = 3.0f;
constexpr float kCurveJitter = 3.0f;

// Integer division where a limit of 0 means "no limit": the quotient is 0 and the remainder is
// the dividend itself.
int DivOrZero(int a, int b) {
    return b == 0 ? 0 : a / b;
}
int ModOrSelf(int a, int b) {
    return b == 0 ? a : a % b;
}

const engine::AnimationCurve& FlyCurve() {
    static const engine::AnimationCurve linear = engine::AnimationCurve::Linear(0, 0, 1, 1);
    auto* curves = Constants::Const::Curves();
    return curves ? curves->woodFlyToBackpack : linear;
}
} // namespace

void PickableStack::Describe(engine::TypeBuilder<PickableStack>& t) {
    t.Field("stack", &PickableStack::stack)
        .Field("Z_SPACING", &PickableStack::Z_SPACING)
        .Field("Y_SPACING", &PickableStack::Y_SPACING)
        .Field("X_SPACING", &PickableStack::X_SPACING)
        .Field("SphericalMoveAnimation", &PickableStack::SphericalMoveAnimation)
        .Field("Z_OFFSET", &PickableStack::Z_OFFSET)
        .Field("Y_OFFSET", &PickableStack::Y_OFFSET)
        .Field("X_OFFSET", &PickableStack::X_OFFSET)
        .Field("MAX_X_ROWS", &PickableStack::MAX_X_ROWS)
        .Field("MAX_Z_ROWS", &PickableStack::MAX_Z_ROWS)
        .Field("REFRESH_DEBUG_UPDATE", &PickableStack::REFRESH_DEBUG_UPDATE);
}

engine::Vector3 PickableStack::CalculatePosition(int i) const {
    const int column = ModOrSelf(i, MAX_X_ROWS);
    const int row = ModOrSelf(DivOrZero(i, MAX_X_ROWS), MAX_Z_ROWS);
    const int layer = DivOrZero(i, MAX_X_ROWS * MAX_Z_ROWS);
    return {X_OFFSET + X_SPACING * static_cast<float>(column),
            Y_OFFSET + Y_SPACING * static_cast<float>(layer), Z_OFFSET + Z_SPACING * static_cast<float>(row)};
}

void PickableStack::RefreshPositions() {
    for (size_t i = 0; i < stack.size(); ++i)
        if (auto* p = stack[i].Get())
            p->transform()->SetLocalPosition(CalculatePosition(static_cast<int>(i)));
}

void PickableStack::AddPickable(Pickable* p, bool animateMove, bool animateScale, bool despawn, bool sound,
                                float soundDelay, float /*soundPitch*/) {
    if (!p) return;
    engine::Transform* pt = p->transform();
    pt->SetParent(transform(), true);
    pt->SetLocalEulerAngles(p->bagpackRotation);

    const int n = static_cast<int>(stack.size());
    const engine::Vector3 target = CalculatePosition(n);
    const engine::Vector3 start = pt->localPosition();
    const engine::Vector3 jitter = RandomPoints::InsideUnitSphere();
    // An earlier flight on a curve must not pull the item away from its new slot.
    p->StopAllRoutines();

    if (animateMove) {
        engine::Tweens::Kill(pt);
        if (SphericalMoveAnimation) {
            // Halfway between the stack's origin and the item, raised by the stack's height so far.
            const engine::Vector3 control =
                start * 0.5f + engine::Vector3(0, Y_SPACING * static_cast<float>(n) + kCurveRise, 0) +
                jitter * kCurveJitter;
            p->StartRoutine(CurveUtils::Curve(pt, control, target, kCurveDuration, FlyCurve(), false));
        } else {
            engine::DO::LocalMoveX(pt, target.x, kMoveDuration);
            engine::DO::LocalMoveY(pt, target.y, kMoveDuration).SetEase(FlyCurve());
            engine::DO::LocalMoveZ(pt, target.z, kMoveDuration);
        }
    } else {
        pt->SetLocalPosition(target);
    }

    if (animateScale) {
        // This also ends the axis moves above, so such an item shrinks where it stands; the
        // curve flight is a routine and goes on.
        engine::Tweens::Kill(pt);
        engine::DO::Scale(pt, pt->localScale() * kShrinkFactor, kShrinkDuration).SetDelay(kShrinkDelay);
    }

    if (despawn) {
        // Real time, so it happens even while a video holds game time. The loan count keeps the
        // call from taking back the item after the pool has lent it out again meanwhile.
        engine::Ref<Pickable> item(p);
        const uint32_t loan = p->LoanCount();
        engine::DO::DelayedCall(kDespawnDelay, [item, loan] {
            if (auto* q = item.Get(); q && q->LoanCount() == loan) q->DespawnImmediately();
        });
    } else {
        stack.emplace_back(p);
    }

    if (sound) {
        engine::DO::DelayedCall(soundDelay + kSoundLead, [] {
            Run::WoodVibrate();
            Requests::PlayCollectSound();
        });
    }
}

Pickable* PickableStack::RemovePickable(PickableType type) {
    std::erase_if(stack, [](const engine::Ref<Pickable>& r) { return r.Get() == nullptr; });
    auto it = stack.end();
    if (type == PickableType::NONE) {
        if (!stack.empty()) it = std::prev(stack.end());
    } else {
        it = std::find_if(stack.begin(), stack.end(),
                          [type](const engine::Ref<Pickable>& r) { return r->Type == type; });
    }
    if (it == stack.end()) return nullptr;
    Pickable* p = it->Get();
    stack.erase(it);
    p->transform()->SetParent(nullptr, true);
    RefreshPositions();
    return p;
}

int PickableStack::PickableCount() const {
    return static_cast<int>(stack.size());
}

int PickableStack::WeightedPickableCount() const {
    int sum = 0;
    for (auto& r : stack)
        if (auto* p = r.Get()) sum += p->Weight();
    return sum;
}

bool PickableStack::HasPickable() const {
    return !stack.empty();
}

bool PickableStack::HasPickableType(PickableType type) const {
    return std::any_of(stack.begin(), stack.end(), [type](const engine::Ref<Pickable>& r) {
        auto* p = r.Get();
        return p && p->Type == type;
    });
}

void PickableStack::Update() {
    if (REFRESH_DEBUG_UPDATE && PlatformUtils::IsEditorPlatform()) RefreshPositions();
}

} // namespace Orvane
