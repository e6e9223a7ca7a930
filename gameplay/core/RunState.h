// The state of the run that the gameplay modules read: whether the level is playable, the level
// numbers, the golden axe, the weapon tier's mirror, the level's spawn point and the objects the
// main scene authors on its game manager (the level, the player, the camera, the tutorial cards).
// The game manager is the one RunState of a scene; the modules below it reach it through
// RunState::Current() and the functions of namespace Run, and ask it for the few things only it
// does (the next level, the navigation rebuild, the golden-axe offer) through its hooks.
#pragma once

#include <functional>

#include "platform/engine/Camera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Orvane {

class Level;
class PlayerController;
class WhiteLoadingBackground;

class RunState {
public:
    // ---- authored in the main scene ----
    engine::Ref<PlayerController> playerController;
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
    bool GoldenAxeActive = false;
    bool LevelRecentlyCompleted = false;

    // Tree level (colours and tree tier) of a level counter: 0-2 → 0, 3-4 → 1, 5-7 → 2, and again
    // from 8 on: 8-10 → 0, 11-12 → 1, 13+ → 2.
    static int TreeLevelOf(int levelCounter);
    // Any internet reachability reported by the platform (the host's probe of the machine's
    // network interfaces); needs no game manager.
    static bool HasInternetConnection();

    // ---- what only the game manager does ----
    // Raises the level counter and loads the next level.
    virtual void LoadNextLevel() = 0;
    // Builds the navigation mesh of the scene's surface again.
    virtual void RebuildNavmesh() = 0;
    // A light haptic, at most one per 0.2 s of game time.
    virtual void WoodVibrate() = 0;
    // Offered by every hit on a tree or stone: may place a golden-axe pickup.
    virtual void CheckGoldenAxeSpawn(engine::Vector3 fromPos) = 0;
    // Stores the playtime in whole seconds.
    virtual void SaveTotalPlaytime() = 0;
    // The current level's player spawn point; null while there is no level.
    virtual engine::Transform* PlayerSpawnTransform() const = 0;
    // The player left a factory pad: the rating prompt may show.
    virtual void CheckRateUsFromTrigger() = 0;

    // The run of the live game manager; null without one (none woke yet, or it has gone).
    static RunState* Current();

protected:
    RunState() = default;
    virtual ~RunState() = default;
    RunState(const RunState&) = default;
    RunState& operator=(const RunState&) = default;

    // Makes this the current run for as long as `owner` (the game manager's component) lives.
    void Publish(const engine::Behaviour& owner);

    int currentLevelNumber_ = 0;
    int treeLevel_ = 0;

private:
    static inline engine::Ref<engine::Behaviour> owner_{};
    static inline RunState* current_ = nullptr;
};

// The run as the modules below the game manager read it: each answer is what a scene without a
// live game manager gives.
namespace Run {

// Whether the level is playable; false without a game manager.
bool GameRunning();
// Whether the golden axe runs; false without a game manager.
bool GoldenAxeActive();
// The weapon tier as the game manager mirrors it for the attack-speed formula; 0 without one.
int WeaponLevelCached();
void SetWeaponLevelCached(int tier);
// The level counter of the level being played; the stored level counter without a game manager.
int CurrentLevelNumber();
// The level's tree tier 0 to 2; from the stored level counter without a game manager.
int TreeLevel();
// The current level's player spawn point; null while there is no level.
engine::Transform* PlayerSpawnTransform();
// The game manager's throttled light haptic; nothing without one.
void WoodVibrate();
// Offers the game manager a place for a golden-axe pickup; nothing without one.
void CheckGoldenAxeSpawn(engine::Vector3 fromPos);
// Writes the playtime to the preference store; nothing without a game manager.
void SaveTotalPlaytime();

// Whether the camera presents a point of interest. The camera module answers it once its types
// are registered; false before.
bool CameraPresenting();
inline std::function<bool()> cameraPresenting;

} // namespace Run
} // namespace Orvane
