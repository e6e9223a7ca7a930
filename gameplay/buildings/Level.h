// The level: the component on the root of a level template. It numbers the level's build sites,
// factories and workers for the save file, wipes and restores them, knows the parts that the game
// manager and the offers use, spawns the starting pile once per level, and runs the end show when
// the boat is paid.
#pragma once

#include <vector>

#include "framework/persistence/Property.h"
#include "platform/anim/TrailRenderer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"
#include "platform/ui/Graphic.h"

namespace Orvane {

class ExtraFillBoatTrigger;
class Factory;
class Lumberman;
class PickablePile;
class StoneSegment;
class TreeSegment;
class Unlockable;
class UnlockableBoat;

class Level : public engine::Behaviour {
public:
    // The boat the camera presents on levels 0 and 8.
    engine::Ref<engine::GameObject> boat;
    // Shown from level 1 on.
    engine::Ref<engine::GameObject> lab;
    engine::Ref<UnlockableBoat> unlockableBoat;
    // Every site under the level, inactive ones included, in hierarchy order (set at creation).
    std::vector<engine::Ref<Unlockable>> allUnlockables;
    // Every factory and every worker under the level, inactive ones included, in hierarchy order
    // (set at creation).
    std::vector<engine::Ref<Factory>> allFactories;
    std::vector<engine::Ref<Lumberman>> allLumbermen;
    engine::Ref<PickablePile> startingPickablePile;
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> levelText2;
    engine::Ref<engine::Transform> playerSpawnTransform;
    engine::Ref<engine::Transform> newWeaponSpawnTransform;
    // Optional: shown on level 16.
    engine::Ref<engine::GameObject> moreLevelsCanvas;
    std::vector<engine::Ref<engine::GameObject>> chestSpawnPoints;
    std::vector<engine::Ref<engine::GameObject>> goldenAxeSpawnPoints;
    // The extra-tree offer pad.
    engine::Ref<engine::GameObject> extraTreeTrigger;
    engine::Ref<TreeSegment> treeSegment;   // forest only
    engine::Ref<StoneSegment> stoneSegment; // mine only
    // Optional: the extra workers' offer.
    engine::Ref<engine::GameObject> extraLumbermansMgr;
    engine::Ref<ExtraFillBoatTrigger> extraFillBoatTrigger;
    // The boat's wake trails.
    std::vector<engine::Ref<engine::TrailRenderer>> boatTRs;

    // The starting pile of the current level was spawned already ("StartingPileSpawnedOnThisLevel").
    static PersistenceStorage::BoolProperty& StartingPileSpawnedOnThisLevel();

    // Running counters of the numbering; after creation, the number of sites, factories, workers.
    int UnlockableIndex() const { return unlockableIndex_; }
    int FactoryIndex() const { return factoryIndex_; }
    int LumbermanIndex() const { return lumbermanIndex_; }

    // Deletes the save-file records of the level's sites, factories and workers.
    void ClearSaves();
    // Restores the saved sites, factories and workers, shows the lab, presents it, rebuilds the navigation
    // mesh and spawns the starting pile once per level.
    void Initialize();
    // Shows (popping to 1.3) or hides (shrinking) the extra-tree pad.
    void ToggleExtraTreeTrigger(bool toggle);
    // The end show, bound to the boat's completion event.
    void OnBoatCompleted();
    // On levels 0 and 8 the camera presents the boat 1.5 s of real time later; bound in the template.
    void CheckMoveToBoat();
    // Nothing to save: the level's objects save themselves.
    void SaveState() {}

    static void Describe(engine::TypeBuilder<Level>& t);

protected:
    // Numbers the sites, factories and workers, hides the extra-tree pad, shows the extra-worker
    // manager from level 1 on.
    void Awake() override;

private:
    int unlockableIndex_ = 0;
    int factoryIndex_ = 0;
    int lumbermanIndex_ = 0;
};

} // namespace Orvane
