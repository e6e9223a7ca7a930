// The outside services that the start-up scenes start: the test cohort, the attribution client,
// the analytics and the ads. They sit above the framework, so the start-up reaches them through
// this table, which the services fill when their types are registered. An empty entry does
// nothing; an empty `attributionInitialized` reads as initialised, so a build without services
// starts at once.
#pragma once

#include <functional>

namespace Orvane::StartupServices {

// Rolls the install's test cohort once.
inline std::function<void()> initializeAB;
// Starts the attribution client.
inline std::function<void()> initializeAttribution;
// Whether the attribution client has finished starting (or given up).
inline std::function<bool()> attributionInitialized;
// The social SDK, the game analytics and the ad mediation, started in this order.
inline std::function<void()> initializeFB;
inline std::function<void()> initializeGA;
inline std::function<void()> initializeAds;
// The tracking-consent request of the phone's system: exactly one of the three callbacks runs.
inline std::function<void(std::function<void()> onAccept, std::function<void()> onDecline,
                          std::function<void()> onAlreadyDetermined)>
    requestIDFA;
// The consent already given, once the system has decided.
inline std::function<bool()> idfaValue;

inline void Call(const std::function<void()>& f) {
    if (f) f();
}
inline bool AttributionInitialized() {
    return !attributionInitialized || attributionInitialized();
}

} // namespace Orvane::StartupServices
