// What the developer menu reaches above the framework: the ads, the attribution client, the
// cohort and the analytics (filled when the services' types are registered) and the game
// manager (filled when the game's types are registered). An empty entry does nothing, so an
// entry whose service is absent changes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Orvane::DevToolsHooks {

// A rewarded video for the treasure chest's placement, paying through `onComplete`.
inline std::function<void(std::function<void()> onComplete)> showRewardedVideo;
// The ad-mediation SDK's integration check, and its adapter debugging switched on.
inline std::function<void()> adsIntegrationCheck;
inline std::function<void()> adsAdaptersDebug;
// The attribution client's referrer report and install registration.
inline std::function<void(const std::string& referrer, const std::string& installTimestamp,
                          const std::string& advertisingId, bool limitAdvertising)>
    sendTrackInstall;
// The cohorts a player may be put in, in order, and the override by index.
inline std::function<std::vector<std::string>()> availableCohorts;
inline std::function<void(int index)> overrideCohort;
// Whether the game analytics have started (from then on the cohort is fixed for the run).
inline std::function<bool()> analyticsInitialized;
// The live game manager's next level; nothing before the game scene.
inline std::function<void()> loadNextLevel;
// The live game manager's total playtime in seconds; none before the game scene.
inline std::function<std::optional<double>()> totalPlaytime;

} // namespace Orvane::DevToolsHooks
