// The data the game cannot run without, checked before its first scene loads: the constants,
// both level templates and the tree and stone templates. A broken one ends the start as a broken
// scene does, with one line that names the file, the object and the field.
#pragma once

#include <string>

namespace woodcutter {

// Registers the game's types if that has not happened yet, loads the constants and builds the
// four templates (the resources keep them for the game); returns the error line, or empty.
std::string CheckGameData();

} // namespace woodcutter
