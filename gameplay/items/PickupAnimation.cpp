/*
 * Plays a pooled label from start to finish. Initialize fills in the icon and amount, undoes what
 * the previous use left behind, and builds one sequence that raises, pops and fades the label,
 * then hands it back to the pool. The caller must place the label first, because the rise is
 * measured from the local position it has at that moment.
 */
#include "gameplay/items/PickupAnimation.h"

#include <string>

#include "framework/constants/Const.h"
#include "framework/pools/GamePool.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {
// Timings of the label in seconds of game time, from the end of its random start delay.
constexpr float kMaxStartDelay = 0.2f;
constexpr float kRise = 4.0f; // local units
constexpr float kRiseMinDuration = 0.35f;
constexpr float kRiseMaxDuration = 0.4f;
constexpr float kPopDuration = 0.1f;
constexpr float kFadeAt = 0.6f;
constexpr float kFadeDuration = 0.4f;
// Has to stay later than the end of the fade, 0.6 + 0.4 = 1.0, or the label would vanish half
// faded.
constexpr float kReturnAt = 1.5f;
} // namespace

void PickupAnimation::Describe(engine::TypeBuilder<PickupAnimation>& t) {
    t.Field("icon", &PickupAnimation::icon)
        .Field("text", &PickupAnimation::text)
        .Field("cg", &PickupAnimation::cg);
}

void PickupAnimation::Initialize(PickableType type, int amount) {
    if (auto* image = icon.Get()) {
        auto* sprites = Constants::Const::Sprites();
        image->sprite = sprites ? sprites->GetPickableSprite(type) : nullptr;
    }
    if (auto* label = text.Get()) label->text = "+" + std::to_string(amount);

    // A sequence left from an earlier showing still holds its return callback, which would cut the
    // new showing short.
    seq.Kill();
    seq = engine::DO::Sequence();

    engine::Transform* t = transform();
    if (engine::Camera* cam = engine::Camera::main()) {
        engine::Transform* ct = cam->transform();
        // Taking the camera's own axes keeps the label parallel to the screen; it is set once and
        // does not follow later camera turns.
        t->SetRotation(engine::Quat::LookRotation(ct->forward(), ct->up()));
    }
    t->SetLocalScale(engine::Vector3(0));
    engine::CanvasGroup* group = cg.Get();
    if (group) group->alpha = 1;

    seq.SetDelay(engine::Random::Range(0.0f, kMaxStartDelay));
    const float riseDuration = engine::Random::Range(kRiseMinDuration, kRiseMaxDuration);
    // The target is absolute: a label starting at y 1 ends at 5, passing it briefly because
    // OutBack overshoots.
    seq.Insert(0, engine::DO::LocalMoveY(t, t->localPosition().y + kRise, riseDuration)
                      .SetEase(engine::Ease::OutBack))
        .Insert(0, engine::DO::Scale(t, 1.0f, kPopDuration));
    if (group) {
        engine::Ref<engine::CanvasGroup> g(group);
        seq.Insert(kFadeAt, engine::DO::Fade(
                                group, [g] { return g ? g->alpha : 0.0f; },
                                [g](float a) {
                                    if (auto* live = g.Get()) live->alpha = a;
                                },
                                0.0f, kFadeDuration));
    }
    engine::Ref<PickupAnimation> self(this);
    seq.InsertCallback(kReturnAt, [self] {
        PickupAnimation* label = self.Get();
        auto pool = GamePool::Instance();
        // A label that the pool does not own is left in place.
        if (label && pool && pool->Owns(*label->gameObject())) pool->Despawn(label->gameObject());
    });
}

} // namespace Orvane
