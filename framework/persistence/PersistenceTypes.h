#pragma once

namespace Orvane {

// Registers the persistence components (GameSettings, TimeManager) with the type registry, so
// scenes can name them; safe to call more than once.
void RegisterPersistenceTypes();

} // namespace Orvane
