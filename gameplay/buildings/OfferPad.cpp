/*
 * Runs an offer from the moment the player enters the zone until a video is asked for. Entering
 * pops the canvas in and starts the ring's fill tween; the completion of that tween shrinks the
 * canvas and calls AskForVideo, which leads to the subclass's OnReward. Leaving kills the tween,
 * so its completion handler, the one place here that asks for a video, does not run.
 */
#include "gameplay/buildings/OfferPad.h"

#include "framework/base/PlatformUtils.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/player/Character.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {

// Seconds: the ring's canvas pops in and shrinks away.
constexpr float kCanvasPopIn = 0.2f;
constexpr float kCanvasShrink = 0.1f;

// Looks for the Character on the collider's own object, so other things that enter or leave the
// zone don't touch the offer.
bool IsPlayer(const engine::Collider& other) {
    return other.GetComponent<Character>() != nullptr;
}

void ShrinkAway(engine::GameObject* canvas) {
    if (!canvas) return;
    engine::Tweens::Kill(canvas->transform());
    engine::DO::Scale(canvas->transform(), 0.0f, kCanvasShrink);
}

} // namespace

void OfferPad::Awake() {
    if (engine::GameObject* c = progressCanvas.Get()) c->transform()->SetLocalScale(engine::Vector3(0));
}

void OfferPad::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    // Desktop builds skip the check for a loaded video and go straight to the ring.
    if (!PlatformUtils::isDesktopPlatform() && !Requests::IsRewardedVideoLoaded()) {
        engine::Debug::Log("Rewarded video is not loaded");
        Requests::ShowToast(RunState::HasInternetConnection() ? "Ad is loading. Please try again"
                                                              : "There is no internet connection!",
                            0.5f, 0.5f);
        return;
    }
    if (engine::GameObject* c = progressCanvas.Get()) {
        // The player may step back on while the canvas still shrinks from the last visit; both
        // tweens drive the same scale, so the old one goes first.
        engine::Tweens::Kill(c->transform());
        c->transform()->SetLocalScale(engine::Vector3(0));
        engine::DO::Scale(c->transform(), 1.0f, kCanvasPopIn);
    }
    engine::Image* ring = fillImage.Get();
    if (!ring) return;
    engine::Tweens::Kill(ring);
    // Each entry starts from an empty ring; progress from an earlier visit doesn't count.
    ring->fillAmount = 0;
    engine::Ref<OfferPad> self(this);
    engine::DO::FillAmount(
        ring, [ring] { return ring->fillAmount; }, [ring](float v) { ring->fillAmount = v; }, 1.0f,
        kFillDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            OfferPad* pad = self.Get();
            if (!pad) return;
            ShrinkAway(pad->progressCanvas.Get());
            pad->AskForVideo();
        });
}

void OfferPad::OnTriggerExit(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    ShrinkAway(progressCanvas.Get());
    // Killed, not completed: no video is asked for.
    if (engine::Image* ring = fillImage.Get()) engine::Tweens::Kill(ring, false);
}

void OfferPad::AskForVideo() {
    engine::Ref<OfferPad> self(this);
    // The reward can arrive after the pad is gone with its level; then it is dropped.
    Requests::ShowRewardedVideo(RewardedAdType(), [self] {
        if (OfferPad* p = self.Get()) p->OnReward();
    });
}

void OfferPad::Describe(engine::TypeBuilder<OfferPad>& t) {
    t.Field("progressCanvas", &OfferPad::progressCanvas).Field("fillImage", &OfferPad::fillImage);
}

} // namespace Orvane
