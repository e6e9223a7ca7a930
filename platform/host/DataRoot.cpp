/*
 * Picks the data folder from an override, the installed layout or the source tree, in that order.
 * Only the installed folder is checked on disk; the other two are returned as given.
 */
#include "platform/host/DataRoot.h"

#include <cstdlib>
#include <system_error>

#ifndef WC_INSTALLED_DATA
#define WC_INSTALLED_DATA "../share/woodcutter/data"
#endif

namespace engine {

namespace fs = std::filesystem;

fs::path ExecutablePath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

fs::path FindDataRoot(const fs::path& executable, const std::string& override, const fs::path& sourceData) {
    if (!override.empty()) return override;
    if (!executable.empty()) {
        std::error_code ec;
        // For /opt/bin/woodcutter the default gives /opt/share/woodcutter/data. An absolute
        // WC_INSTALLED_DATA would replace the program's folder altogether.
        const fs::path installed = (executable.parent_path() / WC_INSTALLED_DATA).lexically_normal();
        if (fs::is_regular_file(installed / "const.json", ec)) return installed;
    }
    return sourceData;
}

fs::path FindDataRoot() {
    const char* env = std::getenv("WOODCUTTER_DATA");
#ifdef WC_DATA_DIR
    const fs::path source = WC_DATA_DIR;
#else
    const fs::path source = "data";
#endif
    return FindDataRoot(ExecutablePath(), env ? env : "", source);
}

} // namespace engine
