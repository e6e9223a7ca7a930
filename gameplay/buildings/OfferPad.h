// An offer pad: a zone in the level on which the player trades a rewarded video for a boost.
// Stepping on it fills a progress ring for 1.5 s; a full ring asks for the pad's kind of video,
// whose reward runs the pad's own OnReward. Stepping off before the ring is full drops the offer.
// Without a video to show (a phone build) the player is told why and no ring fills.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

class OfferPad : public engine::Behaviour {
public:
    // The world-space canvas of the progress ring; scale 0 while no offer runs.
    engine::Ref<engine::GameObject> progressCanvas;
    // The ring, filled 0 to 1.
    engine::Ref<engine::Image> fillImage;

    // Seconds the ring takes to fill.
    static constexpr float kFillDuration = 1.5f;

    // The kind of rewarded video the pad asks for.
    virtual int RewardedAdType() const = 0;
    // The video's reward.
    virtual void OnReward() = 0;

    static void Describe(engine::TypeBuilder<OfferPad>& t);

protected:
    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // Asks for the video; the reward callback holds only a weak handle to the pad unless a pad
    // says otherwise.
    virtual void AskForVideo();
};

} // namespace Orvane
