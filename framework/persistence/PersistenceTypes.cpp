#include "framework/persistence/PersistenceTypes.h"

#include "framework/persistence/GameSettings.h"
#include "framework/persistence/TimeManager.h"
#include "platform/engine/Types.h"

namespace Orvane {

void RegisterPersistenceTypes() {
    // Registering again returns the existing entries, so repeated calls are harmless.
    engine::RegisterType<GameSettings, engine::Behaviour>("GameSettings");
    engine::RegisterType<TimeManager, engine::Behaviour>("TimeManager");
}

} // namespace Orvane
