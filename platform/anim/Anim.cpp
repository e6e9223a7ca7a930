#include "platform/anim/Anim.h"

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/TrailRenderer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"

namespace engine {

namespace {

// Clip events may switch animators off or destroy them: work on handles taken before the step
// (in a list kept from frame to frame; the step never runs inside itself).
template <typename T>
const std::vector<Ref<T>>& Snapshot(const std::vector<T*>& all) {
    static std::vector<Ref<T>> out;
    out.clear();
    for (T* t : all)
        out.emplace_back(t);
    return out;
}

void StepAnimation() {
    const float dt = Time::deltaTime();
    for (const auto& r : Snapshot(Animator::All()))
        if (Animator* a = r.Get(); a && a->isActiveAndEnabled()) a->Step(dt);
    ParticleSystem::SimulateAll(dt);
    // Particles and trails run no game code: their lists cannot change under the walk.
    for (TrailRenderer* t : TrailRenderer::All())
        if (t->isActiveAndEnabled()) t->Step();
}

} // namespace

void RegisterAnimTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterType<Animator, Behaviour>("Animator");
    RegisterType<ParticleSystem>("ParticleSystem");
    RegisterType<TrailRenderer, Behaviour>("TrailRenderer");
    Resources::AddResolver("animators/", [](const std::string& name, const LoadContext&) -> Object* {
        return AnimatorController::Load(name);
    });
}

void RegisterAnimSystem() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterAnimTypes();
    Engine::AddSystem(Phase::Animation, "anim", StepAnimation);
    // After a reset controllers are read from their files again, and particle randomness restarts
    // from seed 0.
    Engine::AddResetListener([] {
        AnimatorController::ClearCache();
        ParticleSystem::SeedRandom(0);
    });
}

} // namespace engine
