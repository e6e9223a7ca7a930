// The boat-fill pad beside the boat, an offer pad: its video's reward pays 30 % of every price
// line of the boat.
#pragma once

#include "gameplay/buildings/OfferPad.h"

namespace Orvane {

class ExtraFillBoatTrigger : public OfferPad {
public:
    // The kind of rewarded video this pad asks for: the extra boat fill.
    static constexpr int EXTRA_FILL_BOAT = 4;
    int RewardedAdType() const override { return EXTRA_FILL_BOAT; }

    // The video's reward: the sound, then, while the game runs, the boat fill and the pad goes.
    void OnReward() override;

    static void Describe(engine::TypeBuilder<ExtraFillBoatTrigger>& t);
};

} // namespace Orvane
