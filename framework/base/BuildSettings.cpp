#include "framework/base/BuildSettings.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace Orvane {

std::string BuildSettings::Get(const std::string& key, const std::string& fallback) {
    const std::filesystem::path path = engine::Resources::DataRoot() / "settings.json";
    std::ifstream in(path);
    if (!in) return fallback; // no settings file: every setting keeps its default
    nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        // Only the file's name: its values are secrets of the build.
        engine::Debug::LogWarning(path.string() + " is not a JSON object of settings; using the defaults");
        return fallback;
    }
    auto it = settings.find(key);
    if (it == settings.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

} // namespace Orvane
