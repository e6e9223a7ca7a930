// The boat, the goal of every level: a build site whose price comes from a per-level table,
// scaled with the level counter. Paying it starts the level's end show, in which it sails away.
#pragma once

#include <vector>

#include "gameplay/buildings/LevelResourceList.h"
#include "gameplay/buildings/Unlockable.h"
#include "platform/anim/ParticleSystem.h"

namespace engine {
class Animator;
}

namespace Orvane {

class UnlockableBoat : public Unlockable {
public:
    // The per-level price table; at least 8 slots.
    LevelResourceList boatResources;
    // The boat that sails away.
    engine::Ref<engine::GameObject> boatModel;
    // Played when the boat leaves.
    engine::Ref<engine::ParticleSystem> boatPS;
    // The seated player figure, hidden until the end show.
    engine::Ref<engine::Animator> playerAnimator;
    // The burst of the boat-fill reward.
    engine::Ref<engine::ParticleSystem> extraFillPS;

    // The price slot of level counter L: 0-3 for levels 0-3, 3 for 4-7, L - 8 for 8-15, 7 from 16.
    static int PriceSlot(int levelCounter);
    // Scales price lines for level counter L: on levels 4-7 WOOD × (L - 2) and BRICK × (L + 3); from
    // level 16 every line gains (L - 16) × the whole part of 0.4 × its amount.
    static void ScaleLines(std::vector<Resource>& lines, int levelCounter);

    // The site's own steps, then the price of the level's slot, scaled, and its display again.
    void Initialize() override;
    // The boat sails away: the seated figure shows, the wake plays, the boat moves 20 along z in 8 s.
    void AnimateFinish();
    // The boat-fill reward: delivers 30 % of each price line until the boat is complete.
    void FillExtraBoatAd();

    static void Describe(engine::TypeBuilder<UnlockableBoat>& t);

protected:
    // In place of the site's own: arms the pad, initialises, hides the seated figure, shows the price.
    void Awake() override;
};

// Enlarges the boat's price display from level 4 on.
class BoatCanvasSizeModifier : public engine::Behaviour {
public:
    static void Describe(engine::TypeBuilder<BoatCanvasSizeModifier>&) {}

protected:
    // Scale 1.5 on every axis when the level counter is above 3.
    void Awake() override;
};

} // namespace Orvane
