#include "platform/storage/DataFolder.h"

#include <cstdlib>

namespace storage {

std::filesystem::path DefaultDataDir() {
    // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "woodcutter";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "woodcutter";
    return std::filesystem::path("woodcutter-data");
}

} // namespace storage
