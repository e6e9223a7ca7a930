/*
 * Runs coroutines as routines owned by behaviours, with one heap record per started routine. Start
 * runs the body at once up to its first wait; the wait's await_suspend writes its kind and
 * deadline into the record that Resume made current. ResumeFrameWaits and ResumeEndOfFrame later
 * walk the records and resume those whose wait is met. Stopping only marks a record, and Collect
 * frees marked or finished ones once no step or walk is in progress.
 */
#include "platform/engine/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/Fault.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace engine {

std::coroutine_handle<>
Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    // Control passes straight to the awaiting routine, which becomes the frame to resume; without
    // a parent the whole record is done.
    auto& p = h.promise();
    if (p.failed) {
        // Nothing above a failed step goes on: the routine ends here.
        if (p.record) p.record->done = true;
        return std::noop_coroutine();
    }
    if (p.parent) {
        if (p.record) p.record->current = p.parent;
        return p.parent;
    }
    if (p.record) p.record->done = true;
    return std::noop_coroutine();
}

// Runs before final_suspend, so FinalAwaiter sees the failed flag and does not continue the
// parent. The bare throw rethrows the active exception to get at its message.
void Routine::promise_type::unhandled_exception() {
    failed = true;
    const Component* owner = record ? record->owner.Get() : nullptr;
    try {
        throw;
    } catch (const std::exception& e) {
        ReportFault(owner, "routine", e.what());
    } catch (...) {
        ReportFault(owner, "routine", "unknown exception");
    }
}

// A WaitUntil condition, guarded: one that throws ends its routine.
static bool ConditionHolds(RoutineRecord& r) {
    try {
        return r.wait.predicate();
    } catch (const std::exception& e) {
        ReportFault(r.owner.Get(), "routine condition", e.what());
    } catch (...) {
        ReportFault(r.owner.Get(), "routine condition", "unknown exception");
    }
    r.killed = true;
    return false;
}

// The child shares its awaiter's record, so waits inside it suspend the whole chain. Returning its
// handle starts it at once, without a trip through the scheduler.
std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept {
    auto& child = handle_.promise();
    child.parent = awaiting;
    child.record = awaiting.promise().record;
    if (child.record) {
        child.record->current = handle_;
        child.record->wait = {};
    }
    return handle_;
}

static RoutineRecord& CurrentOrDie() {
    RoutineRecord* r = Routines::Current();
    if (!r) std::terminate(); // a wait awaited outside a started routine
    return *r;
}

void WaitForSeconds::await_suspend(std::coroutine_handle<>) const {
    auto& r = CurrentOrDie();
    // The deadline is absolute: 0.5 seconds awaited at time 2.0 gives 2.5. The frame number keeps
    // even a zero wait from ending in the frame it began.
    r.wait = {RoutineWait::Kind::Seconds,
              Time::timeAsDouble() + static_cast<double>(seconds),
              Time::frameCount(),
              {}};
}
void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<>) const {
    auto& r = CurrentOrDie();
    r.wait = {RoutineWait::Kind::Realtime,
              Time::realtimeSinceStartupAsDouble() + static_cast<double>(seconds),
              Time::frameCount(),
              {}};
}
void NextFrame::await_suspend(std::coroutine_handle<>) const {
    CurrentOrDie().wait = {RoutineWait::Kind::NextFrame, 0, Time::frameCount(), {}};
}
void WaitForEndOfFrame::await_suspend(std::coroutine_handle<>) const {
    CurrentOrDie().wait = {RoutineWait::Kind::EndOfFrame, 0, Time::frameCount(), {}};
}
void WaitUntil::await_suspend(std::coroutine_handle<>) const {
    CurrentOrDie().wait = {RoutineWait::Kind::Until, 0, Time::frameCount(), predicate};
}

int Routines::Start(Behaviour& owner, Routine routine) {
    // Ids start at 1, so 0 means nothing was started.
    if (!routine.handle()) return 0;
    auto rec = std::make_unique<RoutineRecord>();
    rec->id = nextId_++;
    rec->owner = Ref<Behaviour>(owner);
    rec->ownerObject = owner.gameObject();
    rec->current = routine.handle();
    // The promise needs its record before the first step, since nested routines copy the pointer
    // from it.
    routine.handle().promise().record = rec.get();
    rec->root = std::move(routine);
    RoutineRecord* r = rec.get();
    records_.push_back(std::move(rec));
    int id = r->id;
    Resume(*r);
    return id;
}

void Routines::Resume(RoutineRecord& r) {
    if (r.done || r.killed) return;
    // A step may start another routine, which nests Resume; the outer record must be current again
    // afterwards.
    RoutineRecord* saved = current_;
    current_ = &r;
    r.running = true;
    // Clears the old wait so that it cannot count as met again; the step sets a new one if it
    // suspends on a wait.
    r.wait = {};
    r.current.resume();
    r.running = false;
    current_ = saved;
}

void Routines::Stop(int id) {
    for (auto& r : records_)
        if (r->id == id) r->killed = true;
    Collect();
}

void Routines::StopAll(const Behaviour& owner) {
    for (auto& r : records_)
        if (r->owner.RawIndex() == owner.SlotIndex() && r->owner.RawGeneration() == owner.SlotGeneration())
            r->killed = true;
    Collect();
}

void Routines::KillForObject(const void* gameObject) {
    bool any = false;
    for (auto& r : records_)
        if (r->ownerObject == gameObject && !r->done) r->killed = any = true;
    if (any) Collect();
}

// Frees finished and killed routines that are not on the call stack right now.
void Routines::Collect() {
    if (current_ || iterating_) return; // indices and records must stay put while they are walked
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [](const std::unique_ptr<RoutineRecord>& r) {
                                      if (r->running) return false;
                                      return r->done || r->killed;
                                  }),
                   records_.end());
}

void Routines::ResumeFrameWaits() {
    const int frame = Time::frameCount();
    ++iterating_;
    // Routines started during the walk are appended past n and wait for the next walk.
    const size_t n = records_.size();
    for (size_t i = 0; i < n && i < records_.size(); ++i) {
        RoutineRecord* r = records_[i].get();
        if (r->done || r->killed || r->running) continue;
        const RoutineWait& w = r->wait;
        bool ready = false;
        switch (w.kind) {
        case RoutineWait::Kind::Seconds:
            ready = w.frame < frame && Time::timeAsDouble() >= w.until;
            break;
        case RoutineWait::Kind::Realtime:
            ready = w.frame < frame && Time::realtimeSinceStartupAsDouble() >= w.until;
            break;
        case RoutineWait::Kind::NextFrame:
            ready = w.frame < frame;
            break;
        case RoutineWait::Kind::Until:
            // An empty predicate never becomes ready.
            ready = w.frame < frame && w.predicate && ConditionHolds(*r);
            break;
        default:
            break;
        }
        if (!ready) continue;
        // The owner may have gone while the routine slept, so its body must not run again.
        if (!r->owner) {
            r->killed = true;
            continue;
        }
        Resume(*r);
    }
    --iterating_;
    Collect();
}

void Routines::ResumeEndOfFrame() {
    ++iterating_;
    const size_t n = records_.size();
    for (size_t i = 0; i < n && i < records_.size(); ++i) {
        RoutineRecord* r = records_[i].get();
        if (r->done || r->killed || r->running || r->wait.kind != RoutineWait::Kind::EndOfFrame) continue;
        if (!r->owner) {
            r->killed = true;
            continue;
        }
        Resume(*r);
    }
    --iterating_;
    Collect();
}

size_t Routines::Count() {
    // Leaves out ended records that Collect has not freed yet.
    return static_cast<size_t>(
        std::count_if(records_.begin(), records_.end(), [](auto& r) { return !r->done && !r->killed; }));
}

void Routines::Reset() {
    iterating_ = 0;
    // Destroys every remaining coroutine frame. nextId_ keeps counting, so ids from before the
    // reset match no later routine.
    records_.clear();
    current_ = nullptr;
}

} // namespace engine
