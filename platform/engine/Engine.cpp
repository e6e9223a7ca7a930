// The frame: the systems hooked into it, the order in which hooks and systems run, the fixed
// steps, the host's pause, and the reset between tests.
#include "platform/engine/Engine.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Dispatcher.h"
#include "platform/engine/Fault.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace engine {

void Engine::AddSystem(Phase phase, std::string name, std::function<void()> fn) {
    systems_.push_back({phase, std::move(name), std::move(fn)});
}
void Engine::AddDestroyListener(std::function<void(GameObject&)> fn) {
    destroyListeners_.push_back(std::move(fn));
}
void Engine::AddResetListener(std::function<void()> fn) {
    resetListeners_.push_back(std::move(fn));
}

void Engine::RunPhase(Phase p) {
    // Systems of the same phase run in the order in which they were added.
    for (auto& s : systems_)
        if (s.phase == p) s.fn();
}

void Engine::RunStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Ref<Behaviour>> batch;
        batch.swap(pendingStart_);
        for (auto& r : batch) {
            Behaviour* b = r.Get();
            if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
            b->started_ = true;
            SyncUpdateLists(*b);
            Guarded(b, "Start", [b] { b->Start(); });
        }
    }
}

// What the Update walk asks for ahead of a behaviour (see UpdateList::Walk): the class's hooks
// and its fields, its object's line that leads to the transform, and the lines a read of the
// transform's world position takes.
void Engine::AskAhead(const Behaviour& b, const UpdateList::Hints& hints) {
    const char* p = reinterpret_cast<const char*>(&b);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 128);
    if (const auto* g = static_cast<const GameObject*>(hints.object)) __builtin_prefetch(&g->transform_);
    if (const auto* t = static_cast<const Transform*>(hints.transform)) t->PrefetchPosition();
}

void Engine::FixedSteps() {
    Time::fixedAccumulator_ += Time::deltaTime_;
    int steps = 0;
    const float dt = Time::fixedDeltaTime_;
    while (Time::fixedAccumulator_ >= dt - 1e-6f && dt > 0) {
        if (steps == Time::maximumFixedSteps) {
            Time::fixedAccumulator_ = 0; // drop the rest rather than fall further behind
            break;
        }
        Time::inFixedStep_ = true;
        Time::fixedTime_ += static_cast<double>(dt);
        fixedUpdates_.Walk([](Behaviour& b) { Guarded(&b, "FixedUpdate", [&b] { b.FixedUpdate(); }); });
        RunPhase(Phase::FixedStep);
        Time::inFixedStep_ = false;
        Time::fixedAccumulator_ -= dt;
        ++steps;
    }
}

void Engine::Tick(double realDeltaSeconds) {
    const float real = static_cast<float>(std::max(0.0, realDeltaSeconds));
    Time::unscaledDeltaTime_ = std::min(real, Time::maximumDeltaTime);
    Time::deltaTime_ = Time::unscaledDeltaTime_ * Time::timeScale_;
    Time::time_ += static_cast<double>(Time::deltaTime_);
    Time::unscaledTime_ += static_cast<double>(Time::unscaledDeltaTime_);
    Time::realtime_ += static_cast<double>(std::max(0.0, realDeltaSeconds));

    // A requested scene load builds or activates first, then the host's input.
    SceneManager::Update();
    RunPhase(Phase::Input);
    RunStarts();
    FixedSteps();
    RunStarts();
    // Updates, then what they queued for the main thread.
    // Most behaviours an Update reaches are cold by now, and most read their object's transform:
    // the walk asks ahead for each behaviour, its object and its transform at once.
    updates_.Walk([](Behaviour& b) { Guarded(&b, "Update", [&b] { b.Update(); }); }, AskAhead);
    MainThreadDispatcher::Tick();
    RunPhase(Phase::AfterUpdate);
    // Routines waiting on time, a frame or a condition; then tweens and animation.
    Routines::ResumeFrameWaits();
    RunPhase(Phase::Tweens);
    RunPhase(Phase::Animation);
    lateUpdates_.Walk([](Behaviour& b) { Guarded(&b, "LateUpdate", [&b] { b.LateUpdate(); }); });
    RunPhase(Phase::AfterLate);
    RunPhase(Phase::Render);
    // The end of the frame: its routines, then the objects destroyed during it go.
    Routines::ResumeEndOfFrame();
    RunPhase(Phase::EndOfFrame);
    DestroyPending();
    ++Time::frameCount_;
}

void Engine::SetApplicationPaused(bool paused) {
    paused_ = paused;
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (b && b->awoken_ && b->gameObject()->activeInHierarchy_)
            Guarded(b, "OnApplicationPause", [b, paused] { b->OnApplicationPause(paused); });
    }
}

void Engine::Reset() {
    for (auto& l : resetListeners_)
        l();
    Routines::Reset();
    pendingStart_.clear();
    pendingDestroy_.clear();
    behaviours_.clear();
    behaviourGaps_ = 0;
    fixedUpdates_.Clear();
    updates_.Clear();
    lateUpdates_.Clear();
    for (auto& o : objects_) {
        o->destroyed_ = true;
        for (auto& c : o->components_)
            c->destroyed_ = true;
    }
    objects_.clear();
    scenes_.clear();
    ++GameObject::hierarchyStamp_;
    ++GameObject::activityStamp_;
    activeScene_ = nullptr;
    keepAlive_ = nullptr;
    paused_ = false;
    quitRequested = false;
    SceneManager::Reset();
    Resources::Reset();
    MainThreadDispatcher::Clear();
    Time::Reset();
}

} // namespace engine
