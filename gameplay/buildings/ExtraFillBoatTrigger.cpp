/*
 * Pays out the boat-fill offer. The sound plays in any case, but without a running game OnReward
 * stops there: the boat gets nothing and the pad stays in place. Otherwise it reaches the boat
 * through the current level.
 */
#include "gameplay/buildings/ExtraFillBoatTrigger.h"

#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "platform/engine/Types.h"

namespace Orvane {

void ExtraFillBoatTrigger::OnReward() {
    Requests::PlaySound("TREASURE_CHEST_AD", 1.0f, 1.0f);
    RunState* game = RunState::Current();
    if (!game || !game->GameRunning) return;
    if (Level* level = game->currentLevel.Get())
        if (UnlockableBoat* boat = level->unlockableBoat.Get()) boat->FillExtraBoatAd();
    gameObject()->SetActive(false);
}

void ExtraFillBoatTrigger::Describe(engine::TypeBuilder<ExtraFillBoatTrigger>& t) {
    t.Method("OnReward", &ExtraFillBoatTrigger::OnReward);
}

} // namespace Orvane
