#include "gameplay/buildings/Lab.h"

#include <algorithm>
#include <optional>
#include <string>

#include "framework/persistence/Storage.h"
#include "gameplay/buildings/UnlockableCanvas.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/workers/LoadChecks.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {

// The purchase, in seconds of game time after the price is complete.
constexpr float kShowObjectAt = 0.2f;
constexpr float kUnlockAt = 1.4f;
constexpr float kNavmeshRebuildAt = 3.5f;
constexpr float kNextOfferAt = 3.6f;
// The offer with a show, in seconds of game time.
constexpr float kShowLabAt = 1.0f;
constexpr float kPanelPopAt = 1.7f;
constexpr float kPanelPopDuration = 1.0f;
// The second lab card pops from scale 0 to 1 over this long.
constexpr float kCardPopDuration = 0.6f;

void SetShown(const engine::Ref<engine::GameObject>& g, bool shown) {
    if (engine::GameObject* o = g.Get()) o->SetActive(shown);
}

engine::GameObject* PanelOf(const Unlockable* site) {
    const UnlockableCanvas* panel = site ? site->canvas.Get() : nullptr;
    return panel ? panel->gameObject() : nullptr;
}

// Every price line of the site is paid.
bool PriceComplete(const Unlockable& site) {
    return !site.requiredResources.empty() &&
           std::all_of(site.requiredResources.begin(), site.requiredResources.end(),
                       [](const Unlockable::Resource& line) { return line.AllCollected; });
}

void RebuildNavmesh() {
    if (RunState* game = RunState::Current()) game->RebuildNavmesh();
}

} // namespace

void Lab::LabResource::Describe(engine::TypeBuilder<LabResource>& t) {
    t.Field("requiredResources", &LabResource::requiredResources)
        .Field("unlockAtLevel", &LabResource::unlockAtLevel)
        .Field("OnUnlockEvent", &LabResource::OnUnlockEvent)
        .Field("gobToUnlock", &LabResource::gobToUnlock);
}

void Lab::CheckData() const {
    LoadChecks::Require(*this, "Lab", "unlockable", unlockable);
    LoadChecks::Require(*this, "Lab", "goToBoatCanvas", goToBoatCanvas);
    for (size_t i = 0; i < labResources.size(); ++i)
        if (!labResources[i].gobToUnlock)
            LoadChecks::Fail(*this, "Lab", "labResources[" + std::to_string(i) + "].gobToUnlock",
                             "is not set");
}

void Lab::Awake() {
    SetShown(goToBoatCanvas, false);
    // The experiments meant for earlier levels stand built.
    const int L = Storage::LevelTotal.Value();
    for (const LabResource& experiment : labResources) {
        const bool built = experiment.unlockAtLevel < L;
        SetShown(experiment.gobToUnlock, built);
        if (built) ++currentUnlockableIndex;
    }
    RebuildNavmesh();
}

void Lab::Start() {
    Unlockable* site = unlockable.Get();
    // A record naming a later experiment than the one due now: the ones before it were bought in
    // this level, so their objects stand as they are, and the named one is armed for the record's
    // amounts.
    const int due = currentUnlockableIndex + 1;
    const int count = static_cast<int>(labResources.size());
    if (const std::optional<int> saved = site ? site->SavedLabIndex(due, count) : std::nullopt) {
        for (int i = due; i < *saved; ++i)
            SetShown(labResources[static_cast<size_t>(i)].gobToUnlock, true);
        if (*saved > due) RebuildNavmesh();
        currentUnlockableIndex = *saved - 1;
    }
    InitializeNextUnlockable();
    if (!site) return;
    site->Load();
    // The price was paid in full but the game ended before the lab unlocked the site: the
    // purchase goes on now, as it would have.
    if (currentUnlockableIndex < count && !site->Unlocked() && PriceComplete(*site))
        OnUnlockableResourcesCompleted();
}

void Lab::InitializeNextUnlockable() {
    ++currentUnlockableIndex;
    if (currentUnlockableIndex < 0 || currentUnlockableIndex >= static_cast<int>(labResources.size())) {
        SetShown(goToBoatCanvas, true);
        return;
    }
    currentLabResource = labResources[static_cast<size_t>(currentUnlockableIndex)];
    Unlockable* site = unlockable.Get();
    if (!site) return;
    site->requiredResources = currentLabResource.requiredResources;
    site->unlockedWrapper = currentLabResource.gobToUnlock;
    site->SetLabIndex(currentUnlockableIndex);
    // After a purchase the site starts the new price locked and empty, and its record moves on to
    // the new experiment in one write: a crash leaves either the old record, whose completion then
    // runs again and offers this one, or the new one.
    const bool afterPurchase = site->Unlocked();
    if (afterPurchase) {
        site->SetUnlocked(false);
        for (Unlockable::Resource& line : site->requiredResources) {
            line.collectedAmount = 0;
            line.AllCollected = false;
        }
    }
    site->Initialize();
    if (afterPurchase) site->Save();
    if (engine::GameObject* panel = PanelOf(site)) panel->SetActive(true);
    SetShown(goToBoatCanvas, false);
    // One listener for the lab's whole life: each bought experiment runs the purchase once.
    if (!listening_) {
        listening_ = true;
        engine::Ref<Lab> self(this);
        site->OnResourcesCompletedEvent.AddListener([self] {
            if (Lab* lab = self.Get()) lab->OnUnlockableResourcesCompleted();
        });
    }
    if (UnlockableExchangeTrigger* pad = site->exchangeTrigger.Get()) pad->gameObject()->SetActive(true);
}

void Lab::OnUnlockableResourcesCompleted() {
    if (RunState* game = RunState::Current()) {
        engine::GameObject* first = game->tutorialCanvasLab1.Get();
        if (first && first->activeSelf()) {
            first->SetActive(false);
            if (engine::GameObject* second = game->tutorialCanvasLab2.Get()) {
                second->SetActive(true);
                second->transform()->SetLocalScale(engine::Vector3(0));
                engine::DO::Scale(second->transform(), 1.0f, kCardPopDuration);
            }
            Requests::SendTutorialStep("drop_wood_coal_factory");
        }
    }
    Unlockable* site = unlockable.Get();
    SetShown(goToBoatCanvas, true);
    if (engine::GameObject* panel = PanelOf(site)) panel->SetActive(false);
    // What the site collected is the experiment's.
    if (site && currentUnlockableIndex >= 0 &&
        currentUnlockableIndex < static_cast<int>(labResources.size())) {
        labResources[static_cast<size_t>(currentUnlockableIndex)].requiredResources = site->requiredResources;
        currentLabResource.requiredResources = site->requiredResources;
    }

    engine::Ref<Lab> self(this);
    engine::Sequence show = engine::DO::Sequence();
    show.SetTarget(this);
    show.InsertCallback(kShowObjectAt, [self] {
        Lab* lab = self.Get();
        Unlockable* s = lab ? lab->unlockable.Get() : nullptr;
        engine::GameObject* object = s ? s->unlockedWrapper.Get() : nullptr;
        if (!object) return;
        if (CameraFollow* camera = CameraFollow::Instance().Get())
            camera->MoveToPresentation(object->transform()->position());
    });
    show.InsertCallback(kUnlockAt, [self] {
        Lab* lab = self.Get();
        if (Unlockable* s = lab ? lab->unlockable.Get() : nullptr) s->Unlock(/*fromLab=*/true);
    });
    show.InsertCallback(kNavmeshRebuildAt, [] { RebuildNavmesh(); });
    show.InsertCallback(kNextOfferAt, [self] {
        Lab* lab = self.Get();
        if (lab && lab->IsNextExperimentAvailableOnThisLevel() &&
            !lab->IsNextExperimentObjectAlreadyUnlocked())
            lab->InitializeNextUnlockable();
    });
}

void Lab::UnlockNewLabExperiment() {
    engine::Ref<Lab> self(this);
    engine::Sequence show = engine::DO::Sequence();
    show.SetTarget(this);
    show.InsertCallback(0.0f, [self] {
        Lab* lab = self.Get();
        if (!lab) return;
        lab->InitializeNextUnlockable();
        if (engine::GameObject* panel = PanelOf(lab->unlockable.Get())) panel->SetActive(false);
    });
    show.InsertCallback(kShowLabAt, [self] {
        if (Lab* lab = self.Get()) lab->MoveCameraToLab();
    });
    show.InsertCallback(kPanelPopAt, [self] {
        Lab* lab = self.Get();
        engine::GameObject* panel = lab ? PanelOf(lab->unlockable.Get()) : nullptr;
        if (!panel) return;
        engine::Transform* t = panel->transform();
        const engine::Vector3 scale = t->localScale();
        t->SetLocalScale(engine::Vector3(0));
        panel->SetActive(true);
        engine::DO::Scale(t, scale, kPanelPopDuration).SetEase(engine::Ease::OutBack);
    });
}

const Lab::LabResource* Lab::NextExperiment() const {
    const int next = currentUnlockableIndex + 1;
    if (next < 0 || next >= static_cast<int>(labResources.size())) return nullptr;
    return &labResources[static_cast<size_t>(next)];
}

bool Lab::IsNextExperimentAvailableOnThisLevel() const {
    const LabResource* next = NextExperiment();
    return next && next->unlockAtLevel == Run::CurrentLevelNumber();
}

bool Lab::IsNextExperimentObjectAlreadyUnlocked() const {
    const LabResource* next = NextExperiment();
    const engine::GameObject* object = next ? next->gobToUnlock.Get() : nullptr;
    return object && object->activeSelf();
}

void Lab::MoveCameraToLab() {
    if (CameraFollow* camera = CameraFollow::Instance().Get())
        camera->MoveToPresentation(transform()->position());
}

void Lab::Describe(engine::TypeBuilder<Lab>& t) {
    t.Field("labResources", &Lab::labResources)
        .Field("currentLabResource", &Lab::currentLabResource)
        .Field("currentUnlockableIndex", &Lab::currentUnlockableIndex)
        .Field("unlockable", &Lab::unlockable)
        .Field("goToBoatCanvas", &Lab::goToBoatCanvas);
    t.Method("UnlockNewLabExperiment", &Lab::UnlockNewLabExperiment)
        .Method("InitializeNextUnlockable", &Lab::InitializeNextUnlockable)
        .Method("OnUnlockableResourcesCompleted", &Lab::OnUnlockableResourcesCompleted)
        .Method("MoveCameraToLab", &Lab::MoveCameraToLab);
}

} // namespace Orvane
