// The pooled "+N" label with the resource's icon that rises over a hit tree, stone or worker,
// fades and goes back to the pool by itself.
#pragma once

#include "framework/constants/PickableType.h"
#include "framework/pools/PoolableObject.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

class PickupAnimation : public PoolableObject {
public:
    // Shows the resource's icon.
    engine::Ref<engine::Image> icon;
    // Shows "+" and the amount.
    engine::Ref<engine::Text> text;
    // Fades the whole label.
    engine::Ref<engine::CanvasGroup> cg;
    // The running rise-and-fade sequence.
    engine::Sequence seq;

    // Shows and plays the label where the caller has placed it; it returns to the pool 1.5 s
    // (plus a random start delay of up to 0.2 s) of game time later.
    void Initialize(PickableType type, int amount);

    static void Describe(engine::TypeBuilder<PickupAnimation>& t);
};

} // namespace Orvane
