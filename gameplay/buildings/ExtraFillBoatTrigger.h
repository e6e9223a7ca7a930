// The boat-fill pad beside the boat: the player stands on it while its ring fills for 1.5 s,
// a rewarded video plays, and its reward pays 30 % of every price line of the boat.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

class ExtraFillBoatTrigger : public engine::Behaviour {
public:
    // The world-space canvas of the progress ring; scale 0 while no offer runs.
    engine::Ref<engine::GameObject> progressCanvas;
    // The ring, filled 0 to 1.
    engine::Ref<engine::Image> fillImage;

    // The kind of rewarded video this pad asks for: the extra boat fill.
    static constexpr int EXTRA_FILL_BOAT = 4;

    // The video's reward: the sound, then, while the game runs, the boat fill and the pad goes.
    void OnReward();

    static void Describe(engine::TypeBuilder<ExtraFillBoatTrigger>& t);

protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

} // namespace Orvane
