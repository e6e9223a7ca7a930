// Hooks the tween pool into the engine's frame.
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tween.h"

namespace engine {

void RegisterTweenSystem() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // After the routines' frame waits, before the animators.
    Engine::AddSystem(Phase::Tweens, "tweens",
                      [] { Tweens::Step(Time::deltaTime(), Time::unscaledDeltaTime()); });
    Engine::AddResetListener([] { Tweens::Reset(); });
}

} // namespace engine
