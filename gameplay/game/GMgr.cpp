/*
 * Takes the game from one level to the next in a coroutine, then drives the running level with
 * deadlines in game time. Awake restores the cached playtime and settles the level records, Start
 * launches LoadLevel, and LoadNextLevel raises the stored counter before launching it again. The
 * late steps of LoadLevel set deadlines that Update compares with Time::time() on later frames.
 * Storage keeps what must survive a relaunch, while TotalPlaytimeCached grows in memory and
 * reaches Storage through SaveTotalPlaytime. RegisterGameTypes connects the ad, analytics and
 * developer-menu callbacks to whichever manager is live when they are called.
 */
#include "gameplay/game/GMgr.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "framework/base/Logs.h"
#include "framework/base/PlatformUtils.h"
#include "framework/boot/LoadingCanvas.h"
#include "framework/constants/Const.h"
#include "framework/devtools/DevToolsHooks.h"
#include "framework/dialogs/RateUsDialog.h"
#include "framework/persistence/LevelChange.h"
#include "framework/persistence/Storage.h"
#include "framework/persistence/TimeManager.h"
#include "framework/persistence/TimeSpan.h"
#include "framework/pools/GamePool.h"
#include "framework/pools/PoolEvents.h"
#include "framework/ui/DialogMgr.h"
#include "framework/ui/WhiteLoadingBackground.h"
#include "gameplay/buildings/ExtraFillBoatTrigger.h"
#include "gameplay/buildings/Level.h"
#include "gameplay/buildings/UnlockableExchangeTrigger.h"
#include "gameplay/camera/CameraFollow.h"
#include "gameplay/core/Requests.h"
#include "gameplay/harvest/StoneSegment.h"
#include "gameplay/harvest/TreeSegment.h"
#include "gameplay/items/ItemSpawner.h"
#include "gameplay/items/Pickable.h"
#include "gameplay/items/ResourceMgr.h"
#include "gameplay/player/Character.h"
#include "gameplay/player/PlayerController.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/tween/DO.h"
#include "platform/ui/Graphic.h"
#include "services/ads/AdManager.h"
#include "services/analytics/OrvaneAppMetrica.h"

namespace Orvane {

using namespace engine;
using PersistenceStorage::Storage;

namespace {
// A local date as the log shows it: "2026-12-26 07:13:05".
std::string DateText(const PersistenceStorage::DateTime& d) {
    // A date with a four-digit year takes 19 characters plus the terminator; snprintf cuts longer
    // text at the buffer's end.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.Year(), d.Month(), d.Day(), d.Hour(),
                  d.Minute(), d.Second());
    return buf;
}
} // namespace

// Counters below 8 take the first world name and the rest the second, while the number starts
// again after each eight: L = 7 reads "8 / 8" in the first world, L = 8 reads "1 / 8" in the
// second. LEVEL_NAMES can be authored in the scene and needs two entries, since at() throws on a
// missing one.
std::string GMgr::LevelLabel(int L) const {
    const std::string& world = LEVEL_NAMES.at(L < 8 ? 0 : 1);
    return "<size=0.5>" + world + "</size>\n级别 " + std::to_string(L % 8 + 1) + " / 8";
}

const char* GMgr::PickableTemplateName(PickableType type) {
    return Items::PickableTemplateName(type);
}

void GMgr::Awake() {
    SceneSingleton<GMgr>::Awake();
    // The copy that won the creation race is the scene's run.
    if (Instance().Get() == this) Publish(*this);
    // A level change cut short by a kill is completed (or records of another level wiped) before
    // the level counter is read.
    PersistenceStorage::CheckLevelRecords([] { Level::StartingPileSpawnedOnThisLevel().SetValue(false); });
    // Storage holds whole seconds, so a playtime of 125.8 saved before a relaunch comes back as
    // 125.
    TotalPlaytimeCached = static_cast<double>(Storage::TotalPlaytime.Value());
    Debug::Log("Loaded total playtime: " + std::to_string(static_cast<int>(TotalPlaytimeCached)));
    adStartTime = TimeManager::TimeNow();
    // Seeds the stored time on a first launch only; on later launches the value already stored is
    // left alone.
    if (Storage::FirstGameLaunch.Value()) Storage::PreviousAppCameBackTime.SetValue(TimeManager::TimeNow());
    // The start-up scenes' loading bar has done its work once the game scene wakes.
    if (LoadingCanvas* bar = LoadingCanvas::Instance().Get()) engine::Destroy(bar->gameObject());
    mainCamera = Camera::main();
    // Writes the test level into the stored counter itself, so it stays there after the run. It
    // has to happen before Start, because LoadLevel takes its level from that counter.
    if (PlatformUtils::IsEditorPlatform() && LOAD_TEST_LEVEL) Storage::LevelTotal.SetValue(TEST_LEVEL_NUMBER);
    // Provisional: LoadLevel replaces it with a 70-second wait once the level is armed.
    nextChestSpawn = Time::time() + 100;
    ChestAlreadySpawnedOnThisLevel = false;
    // The cover goes up before the first level is built and comes down near the end of LoadLevel.
    if (auto* l = loading.Get()) l->ShowImmediately();
    BuildNavMesh();
    // Paired with the Remove in OnDestroy, so that the timed prop does not call into a destroyed
    // manager.
    if (auto tm = TimeManager::Instance(); tm && tm->Timed_Prop_GoldenAxe)
        tm->Timed_Prop_GoldenAxe->OnStateChanged.Add(this, &GMgr::OnGoldenAxeStateChanged);
}

void GMgr::OnDestroy() {
    // The time manager is looked up and checked again, since nothing here fixes which of the two
    // objects is torn down first.
    if (auto tm = TimeManager::Instance(); tm && tm->Timed_Prop_GoldenAxe)
        tm->Timed_Prop_GoldenAxe->OnStateChanged.Remove(this, &GMgr::OnGoldenAxeStateChanged);
}

void GMgr::Start() {
    // The argument marks a launch: the level's saved state is normally kept and the player's save
    // is loaded, where a switch between levels clears the level's records instead.
    StartRoutine(LoadLevel(true));
}

void GMgr::BuildNavMesh() {
    if (auto* s = navMeshSurface.Get()) s->BuildNavMesh();
}

void GMgr::RebuildNavmesh() {
    BuildNavMesh();
}

// Hides the nine cards first, so none stays up from the level before, then shows at most one:
// tutorialCanvas1 for counters 0 and 1, tutorialCanvasMine1 for 8, none for other levels. Counters
// 0 and 1 share a card but report different tutorial steps.
void GMgr::SetTutorialCards(int L) {
    for (auto* card :
         {&tutorialCanvas1, &tutorialCanvas2, &tutorialCanvas3, &tutorialCanvas4, &tutorialCanvasLab1,
          &tutorialCanvasLab2, &tutorialCanvasLab3, &tutorialCanvasMine1, &tutorialCanvasMine2})
        if (auto* g = card->Get()) g->SetActive(false);
    if (L == 0 || L == 1) {
        if (auto* g = tutorialCanvas1.Get()) g->SetActive(true);
        Requests::SendTutorialStep(L == 0 ? "cut_trees_1" : "cut_trees_2");
    } else if (L == 8) {
        if (auto* g = tutorialCanvasMine1.Get()) g->SetActive(true);
    }
}

// Runs over several frames, and objects may be destroyed during each co_await. That is why the
// level and the player are fetched from their Refs again after the later waits; a raw pointer
// taken before a wait must not be used after it.
Routine GMgr::LoadLevel(bool gameLaunch) {
    // Pooled items go home before anything of the old level goes; the pool then keeps what this
    // level lent at once and lets go of what only older levels needed (the forest's wood in the
    // mine), so a long play holds what a fresh start on the same level would.
    BeforeLevelDestroy.Raise();
    PoolEvents::BeforeLevelDestroy.Raise();
    if (auto pool = GamePool::Instance()) pool->ReleaseExtraCopies();
    // Control returns to the engine with the old level still in place; it is destroyed only after
    // this frame has ended and a further 0.1 seconds have passed.
    co_await WaitForEndOfFrame();
    co_await WaitForSeconds(0.1f);

    // Build the level.
    if (auto* lvl = currentLevel.Get()) Destroy(lvl->gameObject());
    // Emptied before pc->Load() further down, so that a launch loads the player's save onto an
    // empty stock.
    if (auto rm = ResourceMgr::Instance()) rm->ClearAll();
    PlayerController* pc = playerController.Get();
    Character* character = pc ? pc->character.Get() : nullptr;
    // The character is kept from level to level, so tweens begun in the old one are stopped before
    // it is used in the new one.
    if (character) Tweens::Kill(character, false);

    const int L = Storage::LevelTotal.Value();
    // The run's level number and tree level are set before the level is instantiated, because
    // harvest segments give their new nodes the run's tree level when they start.
    currentLevelNumber_ = L;
    treeLevel_ = TreeLevelOf(L);
    auto* colors = Constants::Const::Colors();
    auto* materials = Constants::Const::Materials();
    // The colours go into the materials held by the constants, so whatever draws with these
    // materials changes with them. Each table needs an entry for the current tree level, as at()
    // throws without one.
    if (colors && materials) {
        if (auto* m = materials->ground.Get()) m->SetColor("_BaseColor", colors->ground.at(treeLevel_));
        if (auto* m = materials->lockedBG.Get()) m->SetColor("_BaseColor", colors->lockedBG.at(treeLevel_));
        if (auto* m = materials->water.Get()) m->SetColor("_Color", colors->water.at(treeLevel_));
    }
    auto* prefabs = Constants::Const::Prefabs();
    // Levels of one world share a template and differ by their counter: 0 to 7 build level1, 8 and
    // above build level2.
    GameObject* levelTemplate = prefabs ? (L < 8 ? prefabs->level1.Get() : prefabs->level2.Get()) : nullptr;
    // The old level is already destroyed at this point. Leaving here skips the remaining steps,
    // from the loaded event to the hiding of the cover.
    if (!levelTemplate) {
        Debug::LogError("No level template for level " + std::to_string(L));
        co_return;
    }
    GameObject* levelObject = Engine::Instantiate(*levelTemplate, nullptr, gameObject()->scene());
    currentLevel = levelObject->GetComponent<Level>();
    Level* level = currentLevel.Get();

    // Wipe the saved state the new level would otherwise restore.
    if (!gameLaunch) {
        if (level) level->ClearSaves();
    } else if (Storage::FirstSaveClean.Value()) {
        Storage::FirstSaveClean.SetValue(false);
        if (level) level->ClearSaves();
        if (pc) pc->ClearSave();
    }
    // A second one-time wipe with its own flag, checked on launches and switches alike.
    if (Storage::V2_CleanSave.Value()) {
        Storage::V2_CleanSave.SetValue(false);
        if (level) level->ClearSaves();
        if (pc) pc->ClearSave();
        if (!PlatformUtils::IsEditorPlatform() && Storage::LevelTotal.Value() > 8)
            Storage::LevelTotal.SetValue(8);
    }

    // Covers the new level's geometry before the character is activated and the loaded event goes
    // out. The mesh is built once more after Initialize and a 0.3-second wait, to take in what
    // changed meanwhile.
    BuildNavMesh();
    if (character) character->gameObject()->SetActive(true);
    // Listeners run before the player's save is loaded and before level->Initialize(), so they
    // must not count on the results of either.
    OnLevelLoaded.Raise();
    if (gameLaunch && pc) pc->Load();
    if (auto cam = CameraFollow::Instance(); cam && character) {
        cam->target = Ref<Transform>(character->transform());
        // Needs the target set on the line above; the camera goes straight to the character
        // instead of travelling from its old place.
        cam->LerpImmediately();
    }
    if (level) {
        level->Initialize();

        // The level label.
        std::string label = LevelLabel(L);
        if (auto* t = level->levelText.Get()) t->text = label;
        if (auto* t2 = level->levelText2.Get()) {
            t2->text = label;
            t2->gameObject()->SetActive(currentLevelNumber_ > 0);
            // Ten seconds is long enough for the level to be replaced. The callback therefore
            // holds a Ref instead of the raw pointer, and does nothing if the label has been
            // destroyed by then.
            Ref<Text> text2(t2);
            DO::DelayedCall(10, [text2] {
                if (auto* t = text2.Get()) DO::Scale(t->transform(), 0.0f, 1.0f);
            });
        }
        if (auto* more = level->moreLevelsCanvas.Get()) {
            more->SetActive(false);
            // Counters 0 to 7 and 8 to 15 are the sixteen numbered levels of the two worlds, so 16
            // is the first one past them and the only one that shows this canvas. Like the label
            // above, it shrinks to nothing after ten seconds.
            if (Storage::LevelTotal.Value() == 16) {
                more->SetActive(true);
                Ref<GameObject> moreRef(more);
                DO::DelayedCall(10, [moreRef] {
                    if (auto* g = moreRef.Get()) DO::Scale(g->transform(), 0.0f, 1.0f);
                });
            }
        }
    }
    // Opens the checks on GameRunning in Update and CheckGoldenAxeSpawn, which offer no chest,
    // extra tree or golden axe without it.
    GameRunning = true;
    StartRoutine(FixRotationNextFrame());
    Requests::SendProgressionStart(Storage::LevelTotal.Value());
    SetTutorialCards(L);

    // Comes after the stock was cleared and the save loaded, so the added amounts are not lost to
    // either. It takes both a development run (editor or debug logs) and the authored flag.
    if ((PlatformUtils::IsEditorPlatform() || Logs::DEBUG) && DEBUG_ADD_RESOURCE) {
        if (auto rm = ResourceMgr::Instance())
            for (PickableType t :
                 {PickableType::WOOD, PickableType::BRICK, PickableType::STONE, PickableType::TITANIUM,
                  PickableType::CORN, PickableType::OIL, PickableType::IRIDIUM})
                rm->AddResource(t, 60000);
    }
    // Four counters bring a new weapon, and only while the last unlocked level is lower. At L = 5
    // with 3 stored the pickup is placed; with 5 stored, loading the same level again places none.
    // The stored value is only read here.
    if (Storage::PreviousWeaponUnlockedLevel.Value() < L && (L == 3 || L == 5 || L == 11 || L == 13) &&
        level && prefabs) {
        if (GameObject* pickup = prefabs->newWeaponPickup.Get(); pickup && level->newWeaponSpawnTransform) {
            GameObject* copy = Engine::Instantiate(*pickup, nullptr, gameObject()->scene());
            copy->transform()->SetPosition(level->newWeaponSpawnTransform->position());
        }
    }
    // Counter 8 opens the second world, and its load sends the camera to a fixed point. This has
    // to follow the jump to the character above.
    if (Storage::LevelTotal.Value() == 8)
        if (auto cam = CameraFollow::Instance()) cam->MoveToPresentation(Vector3(-9.5f, -3.25f, 6.2f));
    co_await WaitForSeconds(0.3f);

    // Arm the level: the timers of the chest, the extra-tree offer and the boat-fill pad start now.
    BuildNavMesh();
    // Game time in seconds, taken after the build and its wait so that loading does not count as
    // play. The analytics service reads it through the callback set in RegisterGameTypes.
    LevelStartTime = Time::time();
    Requests::SendLevelStart();
    nextChestSpawn = Time::time() + 70;
    ChestAlreadySpawnedOnThisLevel = false;
    nextExtraTreeCheckSpawn = Time::time() + 10;
    if (Level* lvl = currentLevel.Get()) {
        if (auto* pad = lvl->extraFillBoatTrigger.Get()) pad->gameObject()->SetActive(false);
    }
    // On counter 0 the deadline keeps its initial value, the largest float, which game time does
    // not pass, so the pad just hidden stays hidden on the first level.
    if (Storage::LevelTotal.Value() > 0) extraBoatFillCheckTime = Time::time() + 30;
    co_await WaitForEndOfFrame();

    co_await WaitForSeconds(0.1f);

    // Finish: the avatar stands on the mesh, the cover goes, a finished level may ask for a rating.
    if (auto* pcNow = playerController.Get())
        if (auto* ch = pcNow->character.Get()) ch->FixPosition();
    if (auto* l = loading.Get()) l->Hide();
    // The first prompt is asked here, after a completed level; the later ones belong to
    // CheckRateUsFromTrigger, which holds back until WaitingForFirstRateUs is cleared. With 1300.6
    // seconds played, the next prompt falls due at 900 + 1300 = 2200.
    if (LevelRecentlyCompleted && Storage::LevelTotal.Value() > 0 && !Storage::RateUsCompleted.Value() &&
        Storage::WaitingForFirstRateUs.Value()) {
        Storage::WaitingForFirstRateUs.SetValue(false);
        Storage::NextPlaytimeRateUs.SetValue(RATE_US_SUBSEQUENT_INTERVAL +
                                             static_cast<int>(TotalPlaytimeCached));
        ShowRateUsWithDelay();
    }
}

Routine GMgr::FixRotationNextFrame() {
    // Waits for the frame's end so that the reset comes after the rest of this frame's work on the
    // character.
    co_await WaitForEndOfFrame();
    if (auto* pc = playerController.Get())
        if (auto* ch = pc->character.Get()) ch->ResetRotation();
}

void GMgr::ShowRateUsWithDelay() {
    // The rating prompt waits one second of real time (the time scale does not hold it).
    DO::DelayedCall(1, [] {
        // Looked up when the delay is over and with nothing captured, so the callback does not
        // depend on this manager still existing. Without a dialog manager no prompt appears.
        DialogMgr* mgr = DialogMgr::Instance().Get();
        if (RateUsDialog* dialog = mgr ? mgr->Create<RateUsDialog>() : nullptr) dialog->RequestShow();
    });
}

void GMgr::LoadNextLevel() {
    // The counter rises and the next level's records go as one change that no kill can tear: the
    // level's records are wiped together with the player's totals as the next level starts them
    // (cleared), then the counter and the starting pile's flag are written.
    PlayerController* pc = playerController.Get();
    // The last callback does the same as the one Awake hands to CheckLevelRecords, so a change
    // finished after a relaunch resets the pile's flag too. Keep the two alike.
    PersistenceStorage::ChangeLevel(
        Storage::LevelTotal.Value() + 1,
        [pc] {
            // The stock is emptied before the player is saved; in the other order the old amounts
            // would go into the save.
            if (auto rm = ResourceMgr::Instance()) rm->ClearAll();
            if (pc) pc->Save();
        },
        [] { Level::StartingPileSpawnedOnThisLevel().SetValue(false); });
    // Started only after the change is stored, because LoadLevel reads the raised counter from
    // Storage. The load goes on over later frames, so the new level is not ready when this method
    // returns.
    StartRoutine(LoadLevel(false));
}

void GMgr::Update() {
    const float now = Time::time();
    // Counts game time only; the length of a full-screen ad is added separately by
    // OnFullScreenAdHidden.
    TotalPlaytimeCached += Time::deltaTime();

    if (now > extraBoatFillCheckTime) {
        // The largest float switches this check off until LoadLevel sets a new deadline, so the
        // pad is brought up once per load.
        extraBoatFillCheckTime = std::numeric_limits<float>::max();
        if (Level* lvl = currentLevel.Get())
            if (auto* pad = lvl->extraFillBoatTrigger.Get()) pad->gameObject()->SetActive(true);
    }

    if (!ChestAlreadySpawnedOnThisLevel && GameRunning && now > nextChestSpawn) {
        const int L = Storage::LevelTotal.Value();
        if (UnlockableExchangeTrigger::IsPlayerOnTrigger()) {
            // While the player stands on an exchange trigger the chest is put off by ten seconds,
            // and the level's one turn is not used up.
            nextChestSpawn = now + 10;
        } else if (L != 0 && L != 8) {
            // Set before the template and the spawn points are checked, so a level that lacks
            // either does not try again on the next frame.
            ChestAlreadySpawnedOnThisLevel = true;
            // Without a chest template the level makes no chest: nothing is presented and the
            // install's chest count stays, so its first chest is still presented when one comes.
            auto* prefabs = Constants::Const::Prefabs();
            Level* lvl = currentLevel.Get();
            if (prefabs && prefabs->treasureChest && lvl && !lvl->chestSpawnPoints.empty()) {
                int n = static_cast<int>(lvl->chestSpawnPoints.size());
                int index = Storage::ChestSpawnIndex.Value();
                // The stored index runs on from level to level and wraps around the spawn points.
                // The double remainder keeps it within 0 to n - 1 even when negative: with n = 3,
                // index 4 gives 1 and index -1 gives (-1 + 3) % 3 = 2, where a single % would give
                // -1 and the cast a huge position.
                GameObject* p = lvl->chestSpawnPoints[static_cast<size_t>(((index % n) + n) % n)].Get();
                if (index == 0 && p)
                    if (auto cam = CameraFollow::Instance())
                        cam->MoveToPresentation(p->transform()->position());
                Storage::ChestSpawnIndex.SetValue(index + 1);
            }
        }
    }

    if (now > nextExtraTreeCheckSpawn && GameRunning) {
        // Game time is above -1, so after the first ten seconds this check runs on each frame of a
        // running game until the next load sets a new deadline. The offer can then appear as soon
        // as a slot is free.
        nextExtraTreeCheckSpawn = -1;
        const int L = Storage::LevelTotal.Value();
        Level* lvl = currentLevel.Get();
        if (lvl && Storage::ExtraTrees.Value() < MAX_EXTRA_TREES && L != 0 && L != 8) {
            auto* pad = lvl->extraTreeTrigger.Get();
            bool padActive = pad && pad->activeSelf();
            bool freeSlot = false;
            // The stone segment is asked only when the level has no tree segment. With neither,
            // freeSlot stays false and no offer is made.
            if (auto* ts = lvl->treeSegment.Get())
                freeSlot = ts->HasFreeSlot();
            else if (auto* ss = lvl->stoneSegment.Get())
                freeSlot = ss->HasFreeSlot();
            if (!padActive && freeSlot) lvl->ToggleExtraTreeTrigger(true);
        }
    }
}

void GMgr::CheckGoldenAxeSpawn(Vector3 fromPos) {
    const int L = Storage::LevelTotal.Value();
    if (!GameRunning || IsGoldenAxeSpawned || GoldenAxeActive) return;
    // previousGoldenAxeSpawn starts at 0, so the first pickup has to wait until game time has
    // passed 100 seconds.
    if (!(Time::time() > previousGoldenAxeSpawn + GOLDEN_AXE_SPAWN_INTERVAL)) return;
    if (L == 0 || L == 8) return;
    // Without a pickup template there is nothing to place: the spawn time, the waiting pickup's
    // flag and the install's spawn-point count stay as they are.
    auto* prefabs = Constants::Const::Prefabs();
    Level* lvl = currentLevel.Get();
    if (!prefabs || !prefabs->goldenAxeTrigger || !lvl || lvl->goldenAxeSpawnPoints.empty()) return;
    previousGoldenAxeSpawn = Time::time();
    IsGoldenAxeSpawned = true;
    int index = Storage::GoldenAxeSpawnIndex.Value();
    Storage::GoldenAxeSpawnIndex.SetValue(index + 1);
    (void)fromPos; // where the pickup flies from to its spawn point
}

// Reads the state from the prop instead of tracking changes, so a repeated call gives the same
// result. One weapon wrapper is shown and the other hidden. GoldenAxeActive follows even when
// there is no character, because it also stops CheckGoldenAxeSpawn from offering another axe.
void GMgr::OnGoldenAxeStateChanged() {
    auto tm = TimeManager::Instance();
    if (!tm || !tm->Timed_Prop_GoldenAxe) return;
    bool a = tm->Timed_Prop_GoldenAxe->IsEnabled();
    PlayerController* pc = playerController.Get();
    Character* ch = pc ? pc->character.Get() : nullptr;
    if (ch) {
        if (auto* g = ch->weaponsWrapperNormal.Get()) g->SetActive(!a);
        if (auto* g = ch->weaponsWrapperGoldenAxe.Get()) g->SetActive(a);
    }
    GoldenAxeActive = a;
    if (ch)
        if (auto* ps = ch->goldenAxePS.Get()) a ? ps->Play() : ps->Stop();
}

void GMgr::SaveTotalPlaytime() {
    Storage::TotalPlaytime.SetValue(static_cast<int>(TotalPlaytimeCached));
}

void GMgr::OnFullScreenAdShown() {
    adStartTime = TimeManager::TimeNow();
    Debug::Log("Logging ad start time: " + DateText(adStartTime));
}

void GMgr::OnFullScreenAdHidden() {
    auto end = TimeManager::TimeNow();
    // Measured on the clock, not in frames, because the frame count in Update may stand still
    // under a full-screen ad. An ad from 12:00:00 to 12:00:30 adds 30 seconds.
    double d = (end - adStartTime).TotalSeconds();
    Debug::Log("Logging ad end time: " + DateText(end));
    Debug::Log("Ad lasted seconds: " + std::to_string(d));
    // A clock set back during the ad gives a negative length, which is dropped so that the
    // playtime does not shrink.
    if (d > 0) {
        TotalPlaytimeCached += d;
        SaveTotalPlaytime();
    }
}

void GMgr::CheckRateUsFromTrigger() {
    Debug::Log("Checking rateus from trigger");
    if (Storage::RateUsCompleted.Value()) {
        Debug::Log("Rate us already completed");
        return;
    }
    // Until LoadLevel has asked for the first time, this path stays silent, so leaving a pad
    // cannot bring the prompt forward.
    if (Storage::WaitingForFirstRateUs.Value()) {
        Debug::Log("Waiting for first rate us, skipping");
        return;
    }
    int p = static_cast<int>(TotalPlaytimeCached);
    int n = Storage::NextPlaytimeRateUs.Value();
    // Compares the exact playtime, while the log shows whole seconds: 2200.4 seconds against 2200
    // prompts, although the line reads 2200/2200.
    if (TotalPlaytimeCached > static_cast<double>(n)) {
        Debug::Log("Playtime Higher (Showing): " + std::to_string(p) + "/" + std::to_string(n));
        // The next due time counts from the old one, not from the playtime: with n = 2200 and 2350
        // seconds played it becomes 3100.
        Storage::NextPlaytimeRateUs.SetValue(n + RATE_US_SUBSEQUENT_INTERVAL);
        ShowRateUsWithDelay();
    } else {
        Debug::Log("Playtime not high enough: " + std::to_string(p) + "/" + std::to_string(n));
    }
}

Pickable* GMgr::SpawnPickable(PickableType type, Vector3 position, bool animate) {
    return Items::SpawnPickable(type, position, animate);
}

engine::Transform* GMgr::PlayerSpawnTransform() const {
    Level* level = currentLevel.Get();
    return level ? level->playerSpawnTransform.Get() : nullptr;
}

void GMgr::WoodVibrate() {
    if (Time::time() > nextWoodVibration) {
        nextWoodVibration = Time::time() + 0.2f;
        Requests::Vibrate("LightImpact");
    }
}

void GMgr::AnimateTxt(const std::string&, Vector2) {}

void GMgr::Describe(TypeBuilder<GMgr>& t) {
    // Entries with an explicit type are members GMgr inherits. A pointer such as
    // &GMgr::GameRunning has the base class as its class type, so the field's type is spelled out
    // and the pointer converts to a member of GMgr. Members declared in GMgr itself do not need
    // this.
    t.Field("LOAD_TEST_LEVEL", &GMgr::LOAD_TEST_LEVEL)
        .Field("TEST_LEVEL_NUMBER", &GMgr::TEST_LEVEL_NUMBER)
        .Field("DEBUG_ADD_RESOURCE", &GMgr::DEBUG_ADD_RESOURCE)
        .Field("LEVEL_NAMES", &GMgr::LEVEL_NAMES)
        .Field<engine::Ref<PlayerController>>("playerController", &GMgr::playerController)
        .Field("navMeshSurface", &GMgr::navMeshSurface)
        .Field<bool>("GameRunning", &GMgr::GameRunning)
        .Field<engine::Ref<WhiteLoadingBackground>>("loading", &GMgr::loading)
        .Field<engine::Ref<Level>>("currentLevel", &GMgr::currentLevel)
        .Field<engine::Ref<engine::GameObject>>("tutorialCanvas1", &GMgr::tutorialCanvas1)
        .Field<engine::Ref<engine::GameObject>>("tutorialCanvas2", &GMgr::tutorialCanvas2)
        .Field<engine::Ref<engine::GameObject>>("tutorialCanvas3", &GMgr::tutorialCanvas3)
        .Field<engine::Ref<engine::GameObject>>("tutorialCanvas4", &GMgr::tutorialCanvas4)
        .Field<engine::Ref<engine::GameObject>>("tutorialCanvasLab1", &GMgr::tutorialCanvasLab1)
        .Field<engine::Ref<engine::GameObject>>("tutorialCanvasLab2", &GMgr::tutorialCanvasLab2)
        .Field<engine::Ref<engine::GameObject>>("tutorialCanvasLab3", &GMgr::tutorialCanvasLab3)
        .Field<engine::Ref<engine::GameObject>>("tutorialCanvasMine1", &GMgr::tutorialCanvasMine1)
        .Field<engine::Ref<engine::GameObject>>("tutorialCanvasMine2", &GMgr::tutorialCanvasMine2)
        .Field("TotalPlaytimeCached", &GMgr::TotalPlaytimeCached)
        .Field("LevelStartTime", &GMgr::LevelStartTime)
        .Field<bool>("GoldenAxeActive", &GMgr::GoldenAxeActive)
        .Field<bool>("LevelRecentlyCompleted", &GMgr::LevelRecentlyCompleted);
    t.Method("LoadNextLevel", &GMgr::LoadNextLevel).Method("RebuildNavmesh", &GMgr::RebuildNavmesh);
}

} // namespace Orvane

namespace Orvane {

void RegisterGameTypes() {
    // The callbacks below look up the manager on each call instead of capturing it, so they follow
    // it from scene to scene. Without one, the level start reads as 0 and the playtime as nullopt.
    engine::RegisterType<GMgr, engine::Behaviour>("GMgr");
    // What the services ask of the live game manager: the level's start, the video's start and
    // end (its length goes to the playtime), and the toast.
    OrvaneAppMetrica::levelStartTime = [] {
        auto gm = GMgr::Instance();
        return gm ? gm->LevelStartTime : 0.0f;
    };
    AdManager::onFullScreenAdShown = [] {
        if (auto gm = GMgr::Instance()) gm->OnFullScreenAdShown();
    };
    AdManager::onFullScreenAdHidden = [] {
        if (auto gm = GMgr::Instance()) gm->OnFullScreenAdHidden();
    };
    AdManager::showToast = [](const std::string& text, float x, float y) { Requests::ShowToast(text, x, y); };
    // What the developer menu asks of the live game manager; before the game scene there is none.
    DevToolsHooks::loadNextLevel = [] {
        if (auto gm = GMgr::Instance()) gm->LoadNextLevel();
    };
    DevToolsHooks::totalPlaytime = []() -> std::optional<double> {
        auto gm = GMgr::Instance();
        if (!gm) return std::nullopt;
        return gm->TotalPlaytimeCached;
    };
    // The static events outlive the scenes. When the engine starts over (a test's relaunch, the
    // way a fresh process would), nothing subscribed by the torn-down objects may stay behind.
    static bool resetHooked = false;
    // Registration may run again in the same process. The callbacks above are assigned and simply
    // replaced, but listeners add up, so this one is added only once.
    if (!resetHooked) {
        resetHooked = true;
        engine::Engine::AddResetListener([] {
            GMgr::OnLevelLoaded.Clear();
            GMgr::BeforeLevelDestroy.Clear();
            GMgr::OnExtraTreeAdded.Clear();
            GMgr::OnExtraLumbermanAdded.Clear();
            PoolEvents::BeforeLevelDestroy.Clear();
        });
    }
}

} // namespace Orvane
