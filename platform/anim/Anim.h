// Registration of the animation layer: animators, particle systems and trail renderers with
// their authored fields, the "animators/Name" references, and the step of the animation phase
// (animators with their clip events, then particles, then trails, on game time).
#pragma once

namespace engine {

// Registers the animation types once.
void RegisterAnimTypes();
// Registers the types and the animation phase's system once.
void RegisterAnimSystem();

} // namespace engine
