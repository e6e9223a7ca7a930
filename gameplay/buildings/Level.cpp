#include "gameplay/buildings/Level.h"

#include "framework/constants/Const.h"
#include "framework/persistence/Storage.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/buildings/Cornfield.h"
#include "gameplay/buildings/ExtraFillBoatTrigger.h"
#include "gameplay/buildings/Factory.h"
#include "gameplay/buildings/FactoryExchangeTrigger.h"
#include "gameplay/buildings/Feeders.h"
#include "gameplay/buildings/Lab.h"
#include "gameplay/buildings/ResourceMover.h"
#include "gameplay/buildings/Unlockable.h"
#include "gameplay/buildings/UnlockableBoat.h"
#include "gameplay/buildings/UnlockableCanvas.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/core/Requests.h"
#include "gameplay/core/RunState.h"
#include "gameplay/harvest/StoneSegment.h"
#include "gameplay/harvest/TreeSegment.h"
#include "gameplay/items/PickablePile.h"
#include "gameplay/items/PickableStack.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "gameplay/workers/ExtraLumberman.h"
#include "gameplay/workers/LoadChecks.h"
#include "gameplay/workers/Lumberman.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"
#include "platform/tween/DO.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {

// The extra-tree pad pops to this scale, and shrinks away, over this many seconds.
constexpr float kExtraTreePadScale = 1.3f;
constexpr float kExtraTreePadTween = 0.4f;
// Seconds of real time before the camera presents the boat.
constexpr float kBoatPresentationDelay = 1.5f;
// The end show, in seconds of game time into its sequence.
constexpr float kJumpAt = 0.3f;
constexpr float kJumpDuration = 1.0f;
constexpr float kJumpSoundAt = 0.7f;
constexpr float kSailAt = 1.3f;
constexpr float kCoverAt = 3.3f;
constexpr float kNextLevelAt = 3.6f;

// The levels whose completion loses the golden trees or stones and the extra workers.
bool LosesVideoRewards(int L) {
    return L == 2 || L == 4 || L == 7 || L == 10 || L == 12;
}

// The levels on which the camera presents the lab after the level's objects are restored.
bool PresentsLab(int L) {
    return L == 1 || L == 2 || L == 3 || L == 8 || L == 9;
}

Character* Avatar() {
    PlayerController* player = PlayerController::Instance().Get();
    return player ? player->character.Get() : nullptr;
}

void ShowTrails(const std::vector<engine::Ref<engine::TrailRenderer>>& trails, bool show) {
    for (const auto& ref : trails)
        if (engine::TrailRenderer* trail = ref.Get()) {
            trail->Clear();
            trail->gameObject()->SetActive(show);
        }
}

// The component of type T on `g` or the nearest parent that has one, active or not.
template <typename T>
T* OnOrAbove(const engine::GameObject& g) {
    for (const engine::Transform* t = g.transform(); t; t = t->parent())
        if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

// The references a production piece cannot work without, checked for every piece of the level,
// the ones that wait hidden for their site included: a template that names nothing fails when
// the level is built, not when a player first pays the site.
void CheckProductionData(const engine::GameObject& root) {
    for (Factory* f : root.GetComponentsInChildren<Factory>(true))
        LoadChecks::Require(*f, "Factory", "productionStack", f->productionStack);
    for (FactoryExchangeTrigger* pad : root.GetComponentsInChildren<FactoryExchangeTrigger>(true))
        if (!pad->factory && !OnOrAbove<Factory>(*pad->gameObject()))
            LoadChecks::Fail(*pad, "FactoryExchangeTrigger", "factory", "no factory on the pad or above it");
    for (ResourceMover* m : root.GetComponentsInChildren<ResourceMover>(true))
        LoadChecks::Require(*m, "ResourceMover", "stack", m->stack);
    for (LumbermanFeeder* z : root.GetComponentsInChildren<LumbermanFeeder>(true))
        if (!z->IsPlayer) LoadChecks::Require(*z, "LumbermanFeeder", "nonPlayerStack", z->nonPlayerStack);
    for (MinerFeeder* z : root.GetComponentsInChildren<MinerFeeder>(true))
        if (!z->IsPlayer) LoadChecks::Require(*z, "MinerFeeder", "nonPlayerStack", z->nonPlayerStack);
    for (ExtraLumberman* w : root.GetComponentsInChildren<ExtraLumberman>(true))
        LoadChecks::Require(*w, "ExtraLumberman", "factory", w->factory);
    for (Lumberman* w : root.GetComponentsInChildren<Lumberman>(true))
        if (!w->factory && !OnOrAbove<ProductionSite>(*w->gameObject()))
            LoadChecks::Fail(*w, "Lumberman", "factory", "no mill on the worker or above him");
    for (Corn* c : root.GetComponentsInChildren<Corn>(true))
        if (!c->cornfield && !OnOrAbove<Cornfield>(*c->gameObject()))
            LoadChecks::Fail(*c, "Corn", "cornfield", "no corn field on the plant or above it");
    // The lab waits hidden on the first level.
    for (const Lab* lab : root.GetComponentsInChildren<Lab>(true))
        lab->CheckData();
}

} // namespace

PersistenceStorage::BoolProperty& Level::StartingPileSpawnedOnThisLevel() {
    static PersistenceStorage::BoolProperty property{"StartingPileSpawnedOnThisLevel", false};
    return property;
}

void Level::Awake() {
    CheckProductionData(*gameObject());
    // Save indexes: (L mod 8) + the position among the level's objects of the kind, in hierarchy
    // order, inactive objects included.
    const int L = Storage::LevelTotal.Value();
    allUnlockables.clear();
    unlockableIndex_ = 0;
    for (Unlockable* site : gameObject()->GetComponentsInChildren<Unlockable>(true)) {
        site->SetUnlockableIndex(L % 8 + unlockableIndex_++);
        allUnlockables.emplace_back(site);
    }
    allFactories.clear();
    factoryIndex_ = 0;
    for (Factory* factory : gameObject()->GetComponentsInChildren<Factory>(true)) {
        factory->SetFactoryIndex(L % 8 + factoryIndex_++);
        allFactories.emplace_back(factory);
    }
    allLumbermen.clear();
    lumbermanIndex_ = 0;
    for (Lumberman* worker : gameObject()->GetComponentsInChildren<Lumberman>(true)) {
        worker->SetLumbermanIndex(L % 8 + lumbermanIndex_++);
        allLumbermen.emplace_back(worker);
    }
    ToggleExtraTreeTrigger(false);
    // The extra workers' offer stands from the second level on.
    if (engine::GameObject* extra = extraLumbermansMgr.Get())
        extra->SetActive(Storage::LevelTotal.Value() > 0);
}

void Level::ClearSaves() {
    for (const auto& ref : allUnlockables)
        if (Unlockable* site = ref.Get()) site->ClearSave();
    for (const auto& ref : allFactories)
        if (Factory* factory = ref.Get()) factory->ClearSave();
    for (const auto& ref : allLumbermen)
        if (Lumberman* worker = ref.Get()) worker->ClearSave();
}

void Level::Initialize() {
    // The sites load their saves; the lab loads its own site.
    for (const auto& ref : allUnlockables)
        if (Unlockable* site = ref.Get(); site && !site->ManualUnlock) site->Load();
    for (const auto& ref : allFactories)
        if (Factory* factory = ref.Get()) factory->Load();
    for (const auto& ref : allLumbermen)
        if (Lumberman* worker = ref.Get()) worker->Load();

    // The lab stands from the second level on.
    const int L = Storage::LevelTotal.Value();
    engine::GameObject* labObject = lab.Get();
    if (labObject) labObject->SetActive(L > 0);
    // On the levels that bring it in, the camera presents the lab.
    if (PresentsLab(L) && labObject)
        if (CameraFollow* camera = CameraFollow::Instance().Get())
            camera->MoveToPresentation(labObject->transform()->position());
    if (RunState* game = RunState::Current()) game->RebuildNavmesh();
    // The starting pile, once per level: a restart on the same level finds the flag set.
    if (!StartingPileSpawnedOnThisLevel().Value()) {
        StartingPileSpawnedOnThisLevel().SetValue(true);
        if (PickablePile* pile = startingPickablePile.Get()) pile->Spawn();
    }
}

void Level::ToggleExtraTreeTrigger(bool toggle) {
    engine::GameObject* pad = extraTreeTrigger.Get();
    if (!pad) return;
    engine::Transform* t = pad->transform();
    engine::Tweens::Kill(t);
    pad->SetActive(toggle);
    if (toggle) {
        t->SetLocalScale(engine::Vector3(0));
        engine::DO::Scale(t, kExtraTreePadScale, kExtraTreePadTween);
    } else {
        engine::DO::Scale(t, 0.0f, kExtraTreePadTween);
    }
}

void Level::OnBoatCompleted() {
    Requests::SendLevelFinish();
    engine::Debug::Log("Boat completed");
    // The level is no longer playable.
    if (RunState* game = RunState::Current()) {
        game->GameRunning = false;
        game->LevelRecentlyCompleted = true;
    }
    // The boat's price and its wake go.
    UnlockableBoat* theBoat = unlockableBoat.Get();
    if (theBoat)
        if (UnlockableCanvas* c = theBoat->canvas.Get()) c->gameObject()->SetActive(false);
    ShowTrails(boatTRs, false);
    // The video rewards end with their world.
    const int L = Storage::LevelTotal.Value();
    if (LosesVideoRewards(L)) {
        Storage::ExtraTrees.SetValue(0);
        Storage::ExtraLumbermans.SetValue(0);
    }

    // The show, on game time: it halts while a video holds the time.
    engine::Ref<Level> self(this);
    engine::Sequence show = engine::DO::Sequence();
    show.SetTarget(this);
    show.InsertCallback(kJumpAt, [self] {
        Level* level = self.Get();
        UnlockableBoat* b = level ? level->unlockableBoat.Get() : nullptr;
        if (!b) return;
        if (CameraFollow* camera = CameraFollow::Instance().Get())
            if (engine::GameObject* model = b->boatModel.Get()) camera->target = model->transform();
        Character* avatar = Avatar();
        if (!avatar) return;
        if (engine::NavMeshAgent* agent = avatar->agent.Get()) agent->SetEnabled(false);
        engine::Animator* seat = b->playerAnimator.Get();
        if (!seat) return;
        // Along x and z straight; along y on the jump curve.
        const engine::Vector3 to = seat->transform()->position();
        engine::Transform* t = avatar->transform();
        engine::DO::MoveX(t, to.x, kJumpDuration);
        engine::DO::MoveZ(t, to.z, kJumpDuration);
        engine::Tween rise = engine::DO::MoveY(t, to.y, kJumpDuration);
        if (const auto* curves = Constants::Const::Curves()) rise.SetEase(curves->playerJumpBoatY);
    });
    show.InsertCallback(kJumpSoundAt, [] { Requests::PlaySound("PLAYER_JUMP", 1.0f, 1.0f); });
    show.InsertCallback(kSailAt, [self] {
        Level* level = self.Get();
        if (!level) return;
        if (Character* avatar = Avatar())
            if (engine::Animator* figure = avatar->animator.Get()) figure->gameObject()->SetActive(false);
        if (UnlockableBoat* b = level->unlockableBoat.Get()) b->AnimateFinish();
        ShowTrails(level->boatTRs, true);
    });
    show.InsertCallback(kCoverAt, [] {
        if (RunState* game = RunState::Current())
            if (WhiteLoadingBackground* cover = game->loading.Get()) cover->Show();
    });
    show.InsertCallback(kNextLevelAt, [] {
        Requests::SendProgressionComplete(Storage::LevelTotal.Value());
        if (RunState* game = RunState::Current()) game->LoadNextLevel();
    });
}

void Level::CheckMoveToBoat() {
    const int L = Storage::LevelTotal.Value();
    if (L != 0 && L != 8) return;
    engine::Ref<engine::GameObject> target = boat;
    engine::DO::DelayedCall(
        kBoatPresentationDelay,
        [target] {
            engine::GameObject* b = target.Get();
            CameraFollow* camera = CameraFollow::Instance().Get();
            if (b && camera) camera->MoveToPresentation(b->transform()->position());
        },
        /*ignoreTimeScale=*/true);
}

void Level::Describe(engine::TypeBuilder<Level>& t) {
    t.Field("boat", &Level::boat)
        .Field("lab", &Level::lab)
        .Field("unlockableBoat", &Level::unlockableBoat)
        .Field("allUnlockables", &Level::allUnlockables)
        .Field("allFactories", &Level::allFactories)
        .Field("allLumbermen", &Level::allLumbermen)
        .Field("startingPickablePile", &Level::startingPickablePile)
        .Field("levelText", &Level::levelText)
        .Field("levelText2", &Level::levelText2)
        .Field("playerSpawnTransform", &Level::playerSpawnTransform)
        .Field("newWeaponSpawnTransform", &Level::newWeaponSpawnTransform)
        .Field("moreLevelsCanvas", &Level::moreLevelsCanvas)
        .Field("chestSpawnPoints", &Level::chestSpawnPoints)
        .Field("goldenAxeSpawnPoints", &Level::goldenAxeSpawnPoints)
        .Field("extraTreeTrigger", &Level::extraTreeTrigger)
        .Field("treeSegment", &Level::treeSegment)
        .Field("stoneSegment", &Level::stoneSegment)
        .Field("extraLumbermansMgr", &Level::extraLumbermansMgr)
        .Field("extraFillBoatTrigger", &Level::extraFillBoatTrigger)
        .Field("boatTRs", &Level::boatTRs);
    t.Method("ClearSaves", &Level::ClearSaves)
        .Method("Initialize", &Level::Initialize)
        .Method("ToggleExtraTreeTrigger", &Level::ToggleExtraTreeTrigger)
        .Method("OnBoatCompleted", &Level::OnBoatCompleted)
        .Method("CheckMoveToBoat", &Level::CheckMoveToBoat)
        .Method("SaveState", &Level::SaveState);
}

} // namespace Orvane
