// The game manager of the main scene: it owns the level. It switches levels inside the scene by
// destroying the current level object and building the next one from its template, runs the
// in-level timers (playtime, boat-fill pad, treasure chest, extra-tree offer, golden axe) and
// offers the item spawner and the navigation rebuild to the rest of the game.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "framework/base/SceneSingleton.h"
#include "framework/persistence/DateTime.h"
#include "gameplay/items/PickableType.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Types.h"

namespace engine {
class NavMeshSurface;
}

namespace Orvane {

class Level;
class Pickable;
class PlayerController;
class WhiteLoadingBackground;

class GMgr : public SceneSingleton<GMgr> {
public:
    // ---- authored in the main scene ----
    bool LOAD_TEST_LEVEL = false;
    int TEST_LEVEL_NUMBER = 0;
    bool DEBUG_ADD_RESOURCE = false;
    std::vector<std::string> LEVEL_NAMES{"PINE FOREST", "IRIDIUM MINE"};
    engine::Ref<PlayerController> playerController;
    engine::Ref<engine::NavMeshSurface> navMeshSurface;
    bool GameRunning = false;
    engine::Ref<WhiteLoadingBackground> loading;
    engine::Ref<Level> currentLevel;
    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<engine::GameObject> tutorialCanvas1, tutorialCanvas2, tutorialCanvas3, tutorialCanvas4;
    engine::Ref<engine::GameObject> tutorialCanvasLab1, tutorialCanvasLab2, tutorialCanvasLab3;
    engine::Ref<engine::GameObject> tutorialCanvasMine1, tutorialCanvasMine2;

    // ---- run state ----
    int CurrentLevelNumber() const { return currentLevelNumber_; }
    int TreeLevel() const { return treeLevel_; }
    int WeaponLevelCached = 0;
    float LevelStartTime = 0;
    bool ChestAlreadySpawnedOnThisLevel = false;
    float nextChestSpawn = 0;
    float nextExtraTreeCheckSpawn = 0;
    bool GoldenAxeActive = false;
    bool IsGoldenAxeSpawned = false;
    float previousGoldenAxeSpawn = 0;
    float extraBoatFillCheckTime = std::numeric_limits<float>::max();
    bool LevelRecentlyCompleted = false;
    float TotalPlaytimeCached = 0;
    float nextWoodVibration = 0;
    PersistenceStorage::DateTime adStartTime;

    // ---- static events and values ----
    // Raised by every level load after the new level is built.
    static inline engine::Event<> OnLevelLoaded{};
    // Raised first by every level load, before the old level goes: pooled items go home.
    static inline engine::Event<> BeforeLevelDestroy{};
    // Raised by the extra-tree offer's reward.
    static inline engine::Event<> OnExtraTreeAdded{};
    // Raised by the extra-worker offer's reward.
    static inline engine::Event<> OnExtraLumbermanAdded{};
    static constexpr int MAX_EXTRA_TREES = 3;
    static constexpr float GOLDEN_AXE_SPAWN_INTERVAL = 100;
    static constexpr int RATE_US_SUBSEQUENT_INTERVAL = 900;

    // Tree level (colours and tree tier) of a level counter: 0-2 → 0, 3-4 → 1, 5-7 → 2, and again
    // from 8 on: 8-10 → 0, 11-12 → 1, 13+ → 2.
    static int TreeLevelOf(int levelCounter);
    // The level label: "<size=0.5>" + world name + "</size>\n级别 " + (L mod 8 + 1) + " / 8".
    std::string LevelLabel(int levelCounter) const;
    // Pool template name of a resource kind ("PickableWood" for NONE and unknown kinds).
    static const char* PickableTemplateName(PickableType type);

    // The level-load step sequence; started on the game manager.
    engine::Routine LoadLevel(bool gameLaunch);
    // Raises the level counter and loads the next level.
    void LoadNextLevel();

    // Lends a resource item from the pool and places it (thrown out when `animate`).
    Pickable* SpawnPickable(PickableType type, engine::Vector3 position, bool animate);
    // A light haptic, at most one per 0.2 s of game time.
    void WoodVibrate();
    // Offered by every hit on a tree or stone: may place a golden-axe pickup.
    void CheckGoldenAxeSpawn(engine::Vector3 fromPos);
    // Called when the player leaves a factory pad: the later rating prompts.
    void CheckRateUsFromTrigger();
    // Stores the playtime in whole seconds.
    void SaveTotalPlaytime();
    void OnFullScreenAdShown();
    void OnFullScreenAdHidden();
    // Builds the navigation mesh of the scene's surface again.
    void RebuildNavmesh();
    void StartGame() {}
    static void AnimateTxt(const std::string& message, engine::Vector2 position);
    // Any internet reachability reported by the platform; needs no game manager.
    static bool HasInternetConnection();
    // The platform's reachability (the host sets it; tests change it).
    static inline bool internetReachable = true;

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

    int currentLevelNumber_ = 0;
    int treeLevel_ = 0;
};

void RegisterGameTypes();

} // namespace Orvane
