// Behaviours: the enabled switch and the routines a behaviour owns.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"

namespace engine {

// Setting the current value again returns early and leaves the stamp alone. The new flag is stored
// before the lists and hooks are brought up to date, so code run from there reads the new state.
void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    ++enabledStamp_;
    Engine::SyncUpdateLists(*this);
    Engine::EnableBehaviour(*this, value);
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && gameObject() && gameObject()->activeInHierarchy();
}

// Checks the object's active state but not enabled_, so a disabled behaviour on an active object
// gets past this test. A refusal returns 0.
int Behaviour::StartRoutine(Routine routine) {
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        Debug::LogWarning("Routine not started: the game object '" +
                          (gameObject() ? gameObject()->name : std::string("?")) + "' is inactive");
        return 0;
    }
    return Routines::Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(int id) {
    Routines::Stop(id);
}
void Behaviour::StopAllRoutines() {
    Routines::StopAll(*this);
}

} // namespace engine
