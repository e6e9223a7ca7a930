/*
 * Fills in the game-analytics SDK's build names and user id, then starts it. The label joins the
 * app version, the cohort cached by OrvaneAB and the campaign kept in storage, so both should be
 * in place before Initialize runs; otherwise the label says "Default" and "_norm".
 */
#include "services/analytics/OrvaneGA.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "framework/base/PlatformUtils.h"
#include "framework/persistence/Storage.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Types.h"
#include "platform/sdk/Telemetry.h"
#include "services/analytics/OrvaneAB.h"

namespace Orvane {

using PersistenceStorage::Storage;

namespace {

std::string Lower(std::string s) {
    // The character goes through unsigned char because tolower is undefined for negative values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

} // namespace

// Version "1.4.0" without a cohort and with campaign "US_ROAS_1" gives "1.4.0 Default_roas"; an
// empty campaign gives "_norm".
std::string OrvaneGA::BuildLabel(const std::string& version, const std::optional<std::string>& cohort,
                                 const std::string& campaign) {
    std::string label = version + " " + cohort.value_or("Default");
    try {
        label += Lower(campaign).find("roas") != std::string::npos ? "_roas" : "_norm";
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Build label suffix failed: ") + e.what());
    }
    return label;
}

void OrvaneGA::Awake() {
    SceneSingleton<OrvaneGA>::Awake();
    engine::DontDestroyOnLoad(gameObject());
}

void OrvaneGA::Initialize() {
    auto& settings = sdk::GameAnalytics::settings();
    const std::string version = engine::Application::version;
    settings.useManualBuildNumber = true;
    // Each platform entry first gets the bare version; only the running platform's entry is
    // replaced by the full label further down.
    for (auto& [platform, build] : settings.builds)
        build = version;
    settings.impressionForwarding = true;
    const std::string cohort = OrvaneAB::CACHED_COHORT.value_or("Default");
    engine::Debug::Log("Ustawiam build: " + version + " " + cohort);
    std::string label = BuildLabel(version, OrvaneAB::CACHED_COHORT, Storage::UA_Campaign.Value());
    const char* platform = PlatformUtils::isAndroid() ? "Android"
                           : PlatformUtils::isApple() ? "iPhone"
                                                      : nullptr;
    if (platform) {
        // The lookup uses find, so a platform without an entry in the settings does not gain one.
        if (auto it = settings.builds.find(platform); it != settings.builds.end()) {
            // A ten-character version with cohort "test4__banner_799" and "_roas" makes 10 + 1 +
            // 17 + 5 = 33 characters, so the last letter is cut off.
            if (label.size() > 32) {
                label = label.substr(0, 32);
                engine::Debug::Log("GameAnalytics build name was shortened to \"" + label + "\"");
            }
            it->second = label;
        }
    }
    // The id is set before the start, so that the SDK already has it when it initializes.
    sdk::GameAnalytics::SetCustomId(Storage::UserId.Value());
    sdk::GameAnalytics::Initialize();
    Initialized = true;
}

void OrvaneGA::Describe(engine::TypeBuilder<OrvaneGA>&) {}

void GAMgr::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    sdk::GameAnalytics::Initialize();
}

void GAMgr::Describe(engine::TypeBuilder<GAMgr>&) {}

} // namespace Orvane
