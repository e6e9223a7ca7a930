/*
 * Holds the access point to the current run and the free functions that read it. The game manager
 * calls Publish; after that each Run function asks Current() anew and, when there is no live run,
 * falls back to a neutral value, the stored level counter or doing nothing.
 */
#include "gameplay/core/RunState.h"

#include "framework/persistence/Storage.h"

namespace Orvane {

using PersistenceStorage::Storage;

// The tiers go through 0, 1, 2 twice and then stay: 7 gives 2, 8 drops back to 0, and 13 or more
// remains at 2.
int RunState::TreeLevelOf(int L) {
    if (L < 8) return L <= 2 ? 0 : L <= 4 ? 1 : 2;
    return L <= 10 ? 0 : L <= 12 ? 1 : 2;
}

bool RunState::HasInternetConnection() {
    return engine::Application::InternetReachable();
}

// current_ is a raw pointer that is not cleared when the owner goes, so the owner's reference
// decides whether it may still be used. Read the run through here, not through current_.
RunState* RunState::Current() {
    return owner_.Get() ? current_ : nullptr;
}

void RunState::Publish(const engine::Behaviour& owner) {
    owner_ = engine::Ref<engine::Behaviour>(&owner);
    current_ = this;
}

namespace Run {

bool GameRunning() {
    RunState* run = RunState::Current();
    return run && run->GameRunning;
}

bool GoldenAxeActive() {
    RunState* run = RunState::Current();
    return run && run->GoldenAxeActive;
}

int WeaponLevelCached() {
    RunState* run = RunState::Current();
    return run ? run->WeaponLevelCached : 0;
}

void SetWeaponLevelCached(int tier) {
    if (RunState* run = RunState::Current()) run->WeaponLevelCached = tier;
}

int CurrentLevelNumber() {
    if (RunState* run = RunState::Current()) return run->CurrentLevelNumber();
    return Storage::LevelTotal.Value();
}

int TreeLevel() {
    if (RunState* run = RunState::Current()) return run->TreeLevel();
    return RunState::TreeLevelOf(Storage::LevelTotal.Value());
}

engine::Transform* PlayerSpawnTransform() {
    RunState* run = RunState::Current();
    return run ? run->PlayerSpawnTransform() : nullptr;
}

void WoodVibrate() {
    if (RunState* run = RunState::Current()) run->WoodVibrate();
}

void CheckGoldenAxeSpawn(engine::Vector3 fromPos) {
    if (RunState* run = RunState::Current()) run->CheckGoldenAxeSpawn(fromPos);
}

void SaveTotalPlaytime() {
    if (RunState* run = RunState::Current()) run->SaveTotalPlaytime();
}

bool CameraPresenting() {
    return cameraPresenting && cameraPresenting();
}

} // namespace Run
} // namespace Orvane
