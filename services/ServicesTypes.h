#pragma once

namespace Orvane {

// Registers the services' component types and fills the start-up's table of services.
void RegisterServicesTypes();

// The services' object of the second scene: one keep-alive object that carries the attribution
// client, the social SDK's and the game analytics' starters, the ad manager and the consent stub,
// each added only when no live one of its type exists.
void EnsureServiceObjects();

} // namespace Orvane
