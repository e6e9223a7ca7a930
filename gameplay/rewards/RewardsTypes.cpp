/*
 * Enters the reward components in the engine's type registry by name, each with its direct base,
 * so the three pads are listed under OfferPad and the rest under Behaviour.
 */
#include "gameplay/rewards/RewardsTypes.h"

#include "gameplay/rewards/OfferPads.h"
#include "gameplay/rewards/TreasureChest.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterRewardsTypes() {
    // A plain struct held in the chest's reward list, not a component, hence a record without a
    // base.
    engine::RegisterRecord<TreasureChest::TreasureChestReward>("TreasureChest.TreasureChestReward");
    engine::RegisterType<TreasureChest, engine::Behaviour>("TreasureChest");
    engine::RegisterType<TreasureChestCanvasEntry, engine::Behaviour>("TreasureChestCanvasEntry");
    engine::RegisterType<ExtraTreeTrigger, OfferPad>("ExtraTreeTrigger");
    engine::RegisterType<GoldenAxeTrigger, OfferPad>("GoldenAxeTrigger");
    engine::RegisterType<ExtraLumbermanAdTrigger, OfferPad>("ExtraLumbermanAdTrigger");
    engine::RegisterType<GoldenAxeButton, engine::Behaviour>("GoldenAxeButton");
}

} // namespace Orvane
