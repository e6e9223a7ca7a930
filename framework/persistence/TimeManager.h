#pragma once

#include "framework/base/SceneSingleton.h"
#include "framework/persistence/DateTime.h"
#include "framework/persistence/SavedTimerProperty.h"
#include "platform/engine/TypesFwd.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Orvane {

// Owns the game's saved timers, ticks them every frame and tells the local wall clock. It must
// wake before the game manager, which subscribes to the golden-axe timer in its own creation hook.
class TimeManager : public SceneSingleton<TimeManager> {
public:
    // Nothing reads it.
    static inline const std::string FINISHED_TEXT = "Finished";
    // The display text of a finished countdown.
    static inline const std::string ZEROES_TEXT = "00:00:00";

    // The current local date and time of the device (the wall clock, not game time).
    static PersistenceStorage::DateTime TimeNow();

    // Test seam: while set, TimeNow() returns what clock returns instead of the device's clock;
    // an empty function puts the device's clock back. Game code never calls it.
    static void SetClockForTests(std::function<PersistenceStorage::DateTime()> clock);

    // The golden-axe timer, made when the time manager wakes.
    std::unique_ptr<PersistenceStorage::SavedTimerProperty> Timed_Prop_GoldenAxe;
    // Every timer that is started and ticked, in tick order: the golden-axe timer.
    std::vector<PersistenceStorage::SavedTimerProperty*> SavedTimerProperties;

    // No authored fields.
    static void Describe(engine::TypeBuilder<TimeManager>&) {}

protected:
    // Registers the singleton, then makes the timers.
    void Awake() override;
    // Reports every timer's state once to its subscribers, who read the stored flag.
    void Start() override;
    // Ticks every timer, in list order.
    void Update() override;
};

} // namespace Orvane
