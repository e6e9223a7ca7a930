// Registration of the UI layer: its component types with their authored fields, and its frame
// systems (after the input state in the input phase: canvas placement and the event system;
// after LateUpdate: the layout pass that the renderer reads).
#pragma once

namespace engine {

// Registers the UI types and systems once (the input system first, which the UI reads).
void RegisterUiTypes();

} // namespace engine
