/*
 * Makes the saved timer on waking, announces its state once at start and ticks it every frame.
 * TimeNow asks the device clock unless a replacement function is set.
 */
#include "framework/persistence/TimeManager.h"

namespace Orvane {
namespace {

std::function<PersistenceStorage::DateTime()>& ClockOverride() {
    static std::function<PersistenceStorage::DateTime()> clock;
    return clock;
}

} // namespace

PersistenceStorage::DateTime TimeManager::TimeNow() {
    if (const auto& clock = ClockOverride()) return clock();
    return PersistenceStorage::DateTime::Now();
}

void TimeManager::SetClockForTests(std::function<PersistenceStorage::DateTime()> clock) {
    ClockOverride() = std::move(clock);
}

void TimeManager::Awake() {
    SceneSingleton<TimeManager>::Awake();
    Timed_Prop_GoldenAxe = std::make_unique<PersistenceStorage::SavedTimerProperty>("Timed_Prop_GoldenAxe");
    // The list holds bare pointers into the unique_ptr members, and a timer left out of it is
    // neither announced nor ticked.
    SavedTimerProperties = {Timed_Prop_GoldenAxe.get()};
}

void TimeManager::Start() {
    for (PersistenceStorage::SavedTimerProperty* timer : SavedTimerProperties)
        timer->OnStateChanged.Raise();
}

void TimeManager::Update() {
    for (PersistenceStorage::SavedTimerProperty* timer : SavedTimerProperties)
        timer->Update();
}

} // namespace Orvane
