#include "gameplay/buildings/ExtraFillBoatTrigger.h"

#include "framework/base/PlatformUtils.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/player/Character.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"
#include "platform/physics/Collider.h"
#include "platform/tween/DO.h"

namespace Orvane {

namespace {

// Seconds: the ring's canvas pops in, the ring fills, the canvas shrinks away.
constexpr float kCanvasPopIn = 0.2f;
constexpr float kFillDuration = 1.5f;
constexpr float kCanvasShrink = 0.1f;

bool IsPlayer(const engine::Collider& other) {
    return other.GetComponent<Character>() != nullptr;
}

void ShrinkAway(engine::GameObject* canvas) {
    if (!canvas) return;
    engine::Tweens::Kill(canvas->transform());
    engine::DO::Scale(canvas->transform(), 0.0f, kCanvasShrink);
}

} // namespace

void ExtraFillBoatTrigger::Awake() {
    if (engine::GameObject* c = progressCanvas.Get()) c->transform()->SetLocalScale(engine::Vector3(0));
}

void ExtraFillBoatTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    if (!PlatformUtils::isDesktopPlatform() && !Requests::IsRewardedVideoLoaded()) {
        engine::Debug::Log("Rewarded video is not loaded");
        Requests::ShowToast(RunState::HasInternetConnection() ? "Ad is loading. Please try again"
                                                              : "There is no internet connection!",
                            0.5f, 0.5f);
        return;
    }
    if (engine::GameObject* c = progressCanvas.Get()) {
        engine::Tweens::Kill(c->transform());
        c->transform()->SetLocalScale(engine::Vector3(0));
        engine::DO::Scale(c->transform(), 1.0f, kCanvasPopIn);
    }
    engine::Image* ring = fillImage.Get();
    if (!ring) return;
    engine::Tweens::Kill(ring);
    ring->fillAmount = 0;
    engine::Ref<ExtraFillBoatTrigger> self(this);
    engine::DO::FillAmount(
        ring, [ring] { return ring->fillAmount; }, [ring](float v) { ring->fillAmount = v; }, 1.0f,
        kFillDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            ExtraFillBoatTrigger* pad = self.Get();
            if (!pad) return;
            ShrinkAway(pad->progressCanvas.Get());
            Requests::ShowRewardedVideo(EXTRA_FILL_BOAT, [self] {
                if (ExtraFillBoatTrigger* p = self.Get()) p->OnReward();
            });
        });
}

void ExtraFillBoatTrigger::OnTriggerExit(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    ShrinkAway(progressCanvas.Get());
    // Killed, not completed: no video is asked for.
    if (engine::Image* ring = fillImage.Get()) engine::Tweens::Kill(ring, false);
}

void ExtraFillBoatTrigger::OnReward() {
    Requests::PlaySound("TREASURE_CHEST_AD", 1.0f, 1.0f);
    RunState* game = RunState::Current();
    if (!game || !game->GameRunning) return;
    if (Level* level = game->currentLevel.Get())
        if (UnlockableBoat* boat = level->unlockableBoat.Get()) boat->FillExtraBoatAd();
    gameObject()->SetActive(false);
}

void ExtraFillBoatTrigger::Describe(engine::TypeBuilder<ExtraFillBoatTrigger>& t) {
    t.Field("progressCanvas", &ExtraFillBoatTrigger::progressCanvas)
        .Field("fillImage", &ExtraFillBoatTrigger::fillImage);
    t.Method("OnReward", &ExtraFillBoatTrigger::OnReward);
}

} // namespace Orvane
