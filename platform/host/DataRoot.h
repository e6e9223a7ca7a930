// Where the game's data folder (scenes, templates, sprites, sounds) is: WOODCUTTER_DATA when
// set; else beside the installed program (../share/woodcutter/data from its bin folder); else
// the source tree's data/ that a build folder was made from.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The running program's own file (/proc/self/exe), or empty when unknown.
std::filesystem::path ExecutablePath();

// The data folder for a program at `executable`: `override` when not empty, else the installed
// data relative to the program when it holds the game's constants, else `sourceData`.
std::filesystem::path FindDataRoot(const std::filesystem::path& executable, const std::string& override,
                                   const std::filesystem::path& sourceData);

// The same for this process, from WOODCUTTER_DATA and the build's source tree.
std::filesystem::path FindDataRoot();

} // namespace engine
