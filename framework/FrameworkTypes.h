// Registration of every framework folder's types, for the hosts and whole-game tests.
#pragma once

namespace Orvane {

// Calls each framework folder's Register...Types(); safe to call more than once.
void RegisterFrameworkTypes();

} // namespace Orvane
