// The game manager of the main scene, on top of the gameplay: it owns the level. It switches
// levels inside the scene by destroying the current level object and building the next one from
// its template, raises the level's announcements, runs the in-level timers (playtime, boat-fill
// pad, treasure chest, extra-tree offer, golden axe) and is the run (RunState) that the modules
// below it read.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "framework/base/SceneSingleton.h"
#include "framework/constants/PickableType.h"
#include "framework/persistence/DateTime.h"
#include "gameplay/core/LevelEvents.h"
#include "gameplay/core/RunState.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Event.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TypesFwd.h"

namespace engine {
class NavMeshSurface;
}

namespace Orvane {

class Pickable;

class GMgr : public SceneSingleton<GMgr>, public RunState {
public:
    // ---- authored in the main scene (the rest is the run's, in RunState) ----
    bool LOAD_TEST_LEVEL = false;
    int TEST_LEVEL_NUMBER = 0;
    bool DEBUG_ADD_RESOURCE = false;
    std::vector<std::string> LEVEL_NAMES{"PINE FOREST", "IRIDIUM MINE"};
    engine::Ref<engine::NavMeshSurface> navMeshSurface;

    // ---- the game manager's own state: the in-level timers and the playtime ----
    float LevelStartTime = 0;
    bool ChestAlreadySpawnedOnThisLevel = false;
    float nextChestSpawn = 0;
    float nextExtraTreeCheckSpawn = 0;
    bool IsGoldenAxeSpawned = false;
    float previousGoldenAxeSpawn = 0;
    float extraBoatFillCheckTime = std::numeric_limits<float>::max();
    // Seconds of play; counted in double precision, so that it keeps growing by the frame's time
    // long after a float's step has reached a whole second (about 145 hours).
    double TotalPlaytimeCached = 0;
    float nextWoodVibration = 0;
    PersistenceStorage::DateTime adStartTime;

    // ---- static events and values ----
    // The level's announcements, under the game manager's name (see LevelEvents).
    static inline engine::Event<>& OnLevelLoaded = LevelEvents::OnLevelLoaded;
    static inline engine::Event<>& BeforeLevelDestroy = LevelEvents::BeforeLevelDestroy;
    static inline engine::Event<>& OnExtraTreeAdded = LevelEvents::OnExtraTreeAdded;
    static inline engine::Event<>& OnExtraLumbermanAdded = LevelEvents::OnExtraLumbermanAdded;
    static constexpr int MAX_EXTRA_TREES = 3;
    static constexpr float GOLDEN_AXE_SPAWN_INTERVAL = 100;
    static constexpr int RATE_US_SUBSEQUENT_INTERVAL = 900;

    // The level label: "<size=0.5>" + world name + "</size>\n级别 " + (L mod 8 + 1) + " / 8".
    std::string LevelLabel(int levelCounter) const;
    // Pool template name of a resource kind (Items::PickableTemplateName).
    static const char* PickableTemplateName(PickableType type);

    // The level-load step sequence; started on the game manager.
    engine::Routine LoadLevel(bool gameLaunch);
    // Raises the level counter and loads the next level.
    void LoadNextLevel() override;

    // Lends a resource item from the pool and places it (Items::SpawnPickable).
    Pickable* SpawnPickable(PickableType type, engine::Vector3 position, bool animate);
    // A light haptic, at most one per 0.2 s of game time.
    void WoodVibrate() override;
    // Offered by every hit on a tree or stone: may place a golden-axe pickup.
    void CheckGoldenAxeSpawn(engine::Vector3 fromPos) override;
    // Called when the player leaves a factory pad: the later rating prompts.
    void CheckRateUsFromTrigger() override;
    // Stores the playtime in whole seconds.
    void SaveTotalPlaytime() override;
    void OnFullScreenAdShown();
    void OnFullScreenAdHidden();
    // Builds the navigation mesh of the scene's surface again.
    void RebuildNavmesh() override;
    // The current level's player spawn point; null while there is no level.
    engine::Transform* PlayerSpawnTransform() const override;
    void StartGame() {}
    static void AnimateTxt(const std::string& message, engine::Vector2 position);

    static void Describe(engine::TypeBuilder<GMgr>& t);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnGoldenAxeStateChanged();
    void ShowRateUsWithDelay();
    engine::Routine FixRotationNextFrame();
    void BuildNavMesh();
    void SetTutorialCards(int levelCounter);
};

void RegisterGameTypes();

} // namespace Orvane
