// Registers every component type and engine system of the game, once per process.
#pragma once

namespace woodcutter {
void RegisterGame();
}
