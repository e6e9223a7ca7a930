// The lab: a building of every level from the second on that sells a list of experiments, one
// after the other, on one build site of its own. Each experiment has a price and an object of the
// level (a building, a machine, a decoration) that its purchase reveals. The lab re-prices its
// site for each experiment in turn; the site is set to unlock manually, so the lab decides when
// the object pops in: the camera shows it, the object appears, and when the list holds another
// experiment for this level the site offers it. With nothing more to sell a sign points the player
// to the boat. The experiments of earlier levels stand built when the level is made. The lab saves
// nothing itself: the site keeps its own record, which names the experiment its amounts belong to,
// so a relaunch within the level finds the purchases made and the amounts paid on the one offered.
#pragma once

#include <vector>

#include "gameplay/buildings/Unlockable.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class Lab : public engine::Behaviour {
public:
    // One experiment.
    struct LabResource {
        // The price lines; while the experiment is on offer the site works on a copy, and the
        // amounts it collected are written back when the experiment is bought.
        std::vector<Unlockable::Resource> requiredResources;
        // The level counter the experiment is meant for.
        int unlockAtLevel = 0;
        // A hook for the level's data; the game does not raise it.
        engine::SceneEvent OnUnlockEvent;
        // What the purchase reveals.
        engine::Ref<engine::GameObject> gobToUnlock;

        static void Describe(engine::TypeBuilder<LabResource>& t);
    };

    // In the order they are sold: ascending unlockAtLevel.
    std::vector<LabResource> labResources;
    // The experiment on offer.
    LabResource currentLabResource;
    // Index of the experiment on offer, or of the last one standing built before the first offer.
    int currentUnlockableIndex = -1;
    // The lab's own build site; it unlocks manually.
    engine::Ref<Unlockable> unlockable;
    // The sign to the boat, up while the lab has nothing (more) to sell on this level.
    engine::Ref<engine::GameObject> goToBoatCanvas;

    // Arms the next experiment with a show: the camera flies to the lab and the price pops in.
    // Bound in the level's data.
    void UnlockNewLabExperiment();
    // Moves on to the next experiment and puts its price on the site; past the end of the list
    // only the sign to the boat comes up. After a purchase the site is locked and emptied for the
    // new price and its record names the new experiment at once.
    void InitializeNextUnlockable();
    // The site's price is complete: the camera shows the experiment's object, it pops in, and the
    // next experiment of this level, if any, goes on offer.
    void OnUnlockableResourcesCompleted();
    // Another experiment follows the one on offer and is meant for the level being played.
    bool IsNextExperimentAvailableOnThisLevel() const;
    // Another experiment follows the one on offer and its object already stands.
    bool IsNextExperimentObjectAlreadyUnlocked() const;
    // The camera's presentation of the lab.
    void MoveCameraToLab();

    // Fails the load, naming file, object and field, when the site, the sign or an experiment's
    // object is missing; the level runs it for its hidden lab when it is built.
    void CheckData() const;

    static void Describe(engine::TypeBuilder<Lab>& t);

protected:
    // Stands up the objects of the earlier levels' experiments and hides the sign.
    void Awake() override;
    // Arms the first experiment not standing built, or the later one the site's record names (the
    // ones before it stand, bought in this level), then lets the site restore its record; a price
    // it restores paid in full is bought then.
    void Start() override;

private:
    // The experiment following the one on offer, or null.
    const LabResource* NextExperiment() const;

    bool listening_ = false;
};

} // namespace Orvane
