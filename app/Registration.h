// Registers every component type and engine system of the game, once per process.
#pragma once

namespace woodcutter {
void RegisterGame();

// The engine settings the game runs with: 60 frames a second, quality level 0, v-sync on every
// blank, one finger at a time, and room for 500 tweens and 300 sequences. Applied on every way
// into the game (the host's start, a test's session); the start-up scenes, once they exist,
// apply them first.
void ApplyEngineSettings();

// What every way into the game does before it loads a scene: the types, then the settings.
void StartGame();
} // namespace woodcutter
