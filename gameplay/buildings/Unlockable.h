// A build site: a place in the level that the player pays with resources. While the player
// stands on its pad the price leaves the player's totals in chunks and flies to the site; when
// every price line is complete the site unlocks (the locked dressing goes, the building pops up,
// the navigation mesh is built again) and raises its completion event, which reveals what the
// level hung on it. Sites keep their progress in the save file under "unlockable_<index>".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/constants/PickableType.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class UnlockableCanvas;
class UnlockableCanvasEntry;
class UnlockableExchangeTrigger;

class Unlockable : public engine::Behaviour {
public:
    // One price line.
    struct Resource {
        PickableType type = PickableType::NONE;
        int requiredAmount = 0;
        // Never above requiredAmount after a delivery.
        int collectedAmount = 0;
        // The price row that shows this line; set when the canvas builds its rows.
        engine::Ref<UnlockableCanvasEntry> uiEntry;
        // True once collectedAmount reached requiredAmount.
        bool AllCollected = false;

        // Refreshes the line's row, when it has one.
        void RefreshUI() const;
        static void Describe(engine::TypeBuilder<Resource>& t);
    };

    // The record stored under SaveKey().
    struct SaveData {
        bool IsUnlocked = false;
        std::vector<Resource> requiredResources;
        bool AllCollected = false;
        bool GameobjectActive = false;
        // A lab's site only: the experiment the amounts belong to; below 0 it is not written.
        int LabIndex = -1;

        // The record as JSON text, its fields in this order.
        std::string ToJson() const;
    };

    engine::Ref<engine::GameObject> unlockedWrapper; // optional: the building the unlock reveals
    engine::Ref<engine::GameObject> lockedWrapper;   // optional: the dressing while locked
    // The price, in display and payment order; each kind at most once.
    std::vector<Resource> requiredResources;
    engine::Ref<UnlockableCanvas> canvas;
    // The point the paid items fly to.
    engine::Ref<engine::Transform> deliveryTransform;
    engine::Ref<UnlockableExchangeTrigger> exchangeTrigger;
    // Raised on completion and on restoring an unlocked site.
    engine::SceneEvent OnResourcesCompletedEvent;
    // Completion does not unlock; the owner (the lab) does.
    bool ManualUnlock = false;
    bool PlaySoundOnUnlock = true;
    // The soft sound on completion, only when PlaySoundOnUnlock is false.
    bool PlaySoftSound = false;
    // Optional: where the player is set down when the site unlocks.
    engine::Ref<engine::Transform> playerMoveUnlockTransform;
    // Game time of the next periodic save (0: the first frame saves).
    float nextSave = 0;
    // Game time at which ExchangeReady turns true.
    float ExchangeReadyIn = 0;
    // The site neither saves nor loads.
    bool ExcludeFromSave = false;
    // One record object reused by every save.
    SaveData saveData;

    // When true the pad moves nothing; saved and restored, never set by the site's own steps.
    bool AllCollected() const { return allCollected_; }
    // The pad may work: 0.5 s of game time after the creation hook.
    bool ExchangeReady() const { return exchangeReady_; }
    void SetExchangeReady(bool value) { exchangeReady_ = value; }
    bool Unlocked() const { return unlocked_; }
    void SetUnlocked(bool value) { unlocked_ = value; }
    // Save index, given by the level when it is built.
    int UnlockableIndex() const { return unlockableIndex_; }
    void SetUnlockableIndex(int value) { unlockableIndex_ = value; }
    // The lab's experiment on offer on a lab's site, -1 on any other site; saved in the record.
    int LabIndex() const { return labIndex_; }
    void SetLabIndex(int value) { labIndex_ = value; }
    // "unlockable_" followed by UnlockableIndex.
    std::string SaveKey() const { return "unlockable_" + std::to_string(unlockableIndex_); }

    // Wrappers to their locked look and the price display built; the lab calls it after re-pricing.
    virtual void Initialize();
    // Units the first line of the kind still needs; 0 without such a line.
    int GetRemainingCapacity(PickableType type) const;
    // Units the first line of the kind needs in all; 0 without such a line.
    int GetMaxCap(PickableType type) const;
    // Whether some open line of the kind can take `amount` more without passing its price.
    bool HasCapacity(PickableType type, int amount) const;
    // Credits a delivery to the first open line of the kind; a completed price unlocks the site
    // (unless manual), advances the tutorial and raises the completion event.
    void Deliver(PickableType type, int amount);
    // The unlock show; fromLab leaves the player where he stands.
    void Unlock(bool fromLab);
    // Reveals a site that starts inactive: activates, initialises and pops it up.
    void ActivateAndInitialize();
    // The silent unlock of a restored site: no sound, tween, navigation rebuild or save.
    void UnlockFromSave();
    // Back to locked and empty (the iridium field).
    void LockAgain();
    // Writes the record while the game runs, unless ExcludeFromSave.
    void Save();
    // Restores the record, when there is one, unless ExcludeFromSave.
    void Load();
    // The experiment a lab's site record names, when it names one in [first, end). Without a
    // record, with a record that is not JSON (Load logs that) or without the field: nothing. A
    // field that is no whole number in the range is logged once and read as absent.
    std::optional<int> SavedLabIndex(int first, int end) const;
    // Deletes the record.
    void ClearSave();

    static void Describe(engine::TypeBuilder<Unlockable>& t);

protected:
    // Arms the pad 0.5 s later and initialises the site.
    void Awake() override;
    // Arms ExchangeReady and runs the periodic save.
    void Update() override;

private:
    // What follows a completed price after the unlock, in its order: the lab card, the completion
    // event, the sound and haptic, then the other tutorial cards.
    void CompletionSteps();

    bool allCollected_ = false;
    bool exchangeReady_ = false;
    bool unlocked_ = false;
    int unlockableIndex_ = 0;
    int labIndex_ = -1;
};

} // namespace Orvane
