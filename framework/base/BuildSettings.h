// Build settings (web links, server addresses, SDK keys): key/value texts read from
// data/settings.json, each with a default written where it is used. Values are never logged.
#pragma once

#include <string>

namespace Orvane {

class BuildSettings {
public:
    // The text under `key` in the settings file of the data folder, or `fallback` when the file,
    // the key or a text value is missing, or the file does not parse.
    static std::string Get(const std::string& key, const std::string& fallback);
};

} // namespace Orvane
