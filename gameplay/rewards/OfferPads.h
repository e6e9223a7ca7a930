// The level's offer pads beyond the boat's: one more golden tree or stone, the golden-axe pickup
// and one more extra worker; and the HUD badge that counts the golden axe down.
#pragma once

#include "gameplay/buildings/OfferPad.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

namespace engine {
class Collider;
}

namespace Orvane {

// One more golden tree (forest) or golden stone (mine); the game manager shows it now and then.
class ExtraTreeTrigger : public OfferPad {
public:
    engine::Ref<engine::Image> treesWrapper;  // shown below level 8
    engine::Ref<engine::Image> stonesWrapper; // shown from level 8 on
    engine::Ref<engine::Text> amountText;
    engine::Ref<engine::Text> nameText;

    static constexpr int EXTRA_TREE = 1;
    int RewardedAdType() const override { return EXTRA_TREE; }
    // The new golden node flies out of the pad to its place; the pad goes and comes back no
    // earlier than 35 s later.
    void OnReward() override;

    static void Describe(engine::TypeBuilder<ExtraTreeTrigger>& t);

protected:
    void Awake() override;
};

// The golden-axe pickup: flies out of a hit tree or stone to a spawn point and waits there; its
// video starts the 60-second golden axe.
class GoldenAxeTrigger : public OfferPad {
public:
    // The zone the player steps on; off while the pickup flies.
    engine::Ref<engine::Collider> playerTrigger;
    engine::Sequence seq;
    engine::Ref<engine::GameObject> wrapperForest; // the golden axe, below level 8
    engine::Ref<engine::GameObject> wrapperMine;   // the golden pick, from level 8 on

    static constexpr int GOLDEN_AXE = 2;
    // Seconds the golden axe runs per video.
    static constexpr int kGoldenAxeSeconds = 60;
    int RewardedAdType() const override { return GOLDEN_AXE; }
    // Flies from `fromPos` to `toPos`'s x and z, on the ground.
    void Initialize(engine::Vector3 fromPos, engine::Vector3 toPos);
    // Starts (or lengthens) the golden axe; the pickup goes.
    void OnReward() override;

    static void Describe(engine::TypeBuilder<GoldenAxeTrigger>& t);
};

// One more extra worker; the extra-worker manager shows the pads of the free slots.
class ExtraLumbermanAdTrigger : public OfferPad {
public:
    static constexpr int EXTRA_LUMBERMAN = 3;
    int RewardedAdType() const override { return EXTRA_LUMBERMAN; }
    // The manager switches this slot's pad off and its worker on, on the event.
    void OnReward() override;
    // The reward, which needs no pad.
    static void GrantExtraLumberman();

    static void Describe(engine::TypeBuilder<ExtraLumbermanAdTrigger>& t);

protected:
    void AskForVideo() override;
};

// The HUD badge of the golden axe: shown while it runs, with the time left.
class GoldenAxeButton : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> activeWrapper;
    engine::Ref<engine::Text> timeText;

    static void Describe(engine::TypeBuilder<GoldenAxeButton>& t);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnStateChanged();
    void OnVisualTimeChange();
};

} // namespace Orvane
