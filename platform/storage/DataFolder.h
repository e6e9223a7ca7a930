#pragma once

#include <filesystem>

namespace storage {

// The player's data folder: $XDG_DATA_HOME/woodcutter, else ~/.local/share/woodcutter.
std::filesystem::path DefaultDataDir();

} // namespace storage
