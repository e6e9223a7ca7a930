// The developer object of the first scene. Its presence, active, in that scene switches the game's
// debug mode on; the developer menu itself is not part of the game yet, so the object carries
// only the switch.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/TypesFwd.h"

namespace Orvane {

class DeveloperTools : public engine::Behaviour {
public:
    // Debug mode, decided once per launch by the first scene; false when the game scene is opened
    // directly.
    static inline bool DebugMode = false;

    static void Describe(engine::TypeBuilder<DeveloperTools>& t);
};

// Registers the developer tools' types; safe to call more than once.
void RegisterDevtoolsTypes();

} // namespace Orvane
