#include "gameplay/buildings/UnlockableBoat.h"

#include <limits>

#include <algorithm>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/UnlockableCanvas.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {

// Seconds of game time after the creation hook before the pad may work.
constexpr float kExchangeReadyDelay = 0.5f;
// The boat sails this far along z, over this many seconds.
constexpr float kSailDistance = 20.0f;
constexpr float kSailDuration = 8.0f;
// Share of each price line that the boat-fill reward delivers.
constexpr float kFillShare = 0.3f;
// Particles of the boat-fill burst.
constexpr int kFillParticles = 60;

void ShowCanvas(const engine::Ref<UnlockableCanvas>& canvas, bool show) {
    if (UnlockableCanvas* c = canvas.Get()) c->gameObject()->SetActive(show);
}

} // namespace

int UnlockableBoat::PriceSlot(int L) {
    if (L <= 3) return std::max(L, 0);
    if (L <= 7) return 3;
    if (L <= 15) return L - 8;
    return 7;
}

void UnlockableBoat::ScaleLines(std::vector<Resource>& lines, int L) {
    if (L >= 4 && L <= 7) {
        for (Resource& line : lines) {
            if (line.type == PickableType::WOOD) line.requiredAmount *= L - 2;
            if (line.type == PickableType::BRICK) line.requiredAmount *= L + 3;
        }
    }
    if (L >= 16) {
        for (Resource& line : lines) {
            // The product is taken in single precision, then cut to its whole part.
            const float share = static_cast<float>(line.requiredAmount) * 0.4f;
            // Worked out in 64 bits: a hand-edited counter near the top of its range would
            // overflow; such a price stops at the largest amount a line can hold.
            const long long grown = static_cast<long long>(line.requiredAmount) +
                                    static_cast<long long>(L - 16) * static_cast<long long>(share);
            line.requiredAmount =
                static_cast<int>(std::min<long long>(grown, std::numeric_limits<int>::max()));
        }
    }
}

void UnlockableBoat::Awake() {
    // The site's own creation steps.
    ExchangeReadyIn = engine::Time::time() + kExchangeReadyDelay;
    Initialize();
    // The seated figure waits, hidden, for the end show.
    if (engine::Animator* figure = playerAnimator.Get()) {
        figure->SetBool("isIdle", false);
        figure->SetBool("isDriving", true);
        figure->gameObject()->SetActive(false);
    }
    ShowCanvas(canvas, true);
}

void UnlockableBoat::Initialize() {
    Unlockable::Initialize();
    // The slot's lines are scaled where they stand in the table, as the price they become:
    // initialising the same boat again scales them again.
    const int L = Storage::LevelTotal.Value();
    const size_t slot = static_cast<size_t>(PriceSlot(L));
    if (slot < boatResources.levelResources.size()) {
        std::vector<Resource>& table = boatResources.levelResources[slot].resourceList;
        ScaleLines(table, L);
        requiredResources = table;
    } else {
        requiredResources.clear();
    }
    if (UnlockableCanvas* c = canvas.Get()) c->Initialize(this);
}

void UnlockableBoat::AnimateFinish() {
    if (engine::Animator* figure = playerAnimator.Get()) {
        figure->gameObject()->SetActive(true);
        figure->SetBool("isIdle", false);
        figure->SetBool("isDriving", true);
    }
    if (engine::ParticleSystem* wake = boatPS.Get()) wake->Play();
    if (engine::GameObject* model = boatModel.Get()) {
        engine::Transform* t = model->transform();
        engine::DO::MoveZ(t, t->position().z + kSailDistance, kSailDuration).SetEase(engine::Ease::Linear);
    }
    ShowCanvas(canvas, false);
}

void UnlockableBoat::FillExtraBoatAd() {
    // By index: the delivery that completes the boat raises its event, which may change the price.
    for (size_t i = 0; i < requiredResources.size(); ++i) {
        if (Unlocked()) return;
        const Resource& line = requiredResources[i];
        Deliver(line.type, static_cast<int>(static_cast<float>(line.requiredAmount) * kFillShare));
    }
    // The video was watched: the fill reaches the save file now, not at the boat's next timed
    // save, so a kill right after it still finds the fill on the boat.
    Save();
    if (engine::ParticleSystem* burst = extraFillPS.Get()) burst->Emit(kFillParticles);
}

void UnlockableBoat::Describe(engine::TypeBuilder<UnlockableBoat>& t) {
    t.Field("boatResources", &UnlockableBoat::boatResources)
        .Field("boatModel", &UnlockableBoat::boatModel)
        .Field("boatPS", &UnlockableBoat::boatPS)
        .Field("playerAnimator", &UnlockableBoat::playerAnimator)
        .Field("extraFillPS", &UnlockableBoat::extraFillPS);
    t.Method("AnimateFinish", &UnlockableBoat::AnimateFinish)
        .Method("FillExtraBoatAd", &UnlockableBoat::FillExtraBoatAd);
}

void BoatCanvasSizeModifier::Awake() {
    if (Storage::LevelTotal.Value() > 3) transform()->SetLocalScale(engine::Vector3(1.5f));
}

} // namespace Orvane
