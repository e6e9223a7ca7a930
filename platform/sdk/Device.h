// The phone's own services as this build answers them from the SDK case file: the install-referrer
// plugin (which calls back on a thread of its own) and the advertising-id service.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace sdk {

// What the install-referrer plugin hands its callback.
struct InstallReferrerDetails {
    struct Error {
        int responseCode = 0;
        std::optional<std::string> exception; // the plugin's exception message, where it has one
    };
    std::optional<Error> error;
    std::optional<std::string> installReferrer;
    std::optional<long long> referrerClickTimestampSeconds, installBeginTimestampSeconds;
    std::optional<long long> referrerClickTimestampServerSeconds, installBeginTimestampServerSeconds;
    std::optional<std::string> installVersion;
    std::optional<bool> googlePlayInstant;
    // A details record that cannot be read: every getter throws.
    bool unreadable = false;
    void Check() const {
        if (unreadable) throw std::runtime_error("the install referrer details cannot be read");
    }
};

class InstallReferrer {
public:
    using Callback = std::function<void(const InstallReferrerDetails&)>;
    // Asks for the details; the callback runs once on the plugin's own thread after the case's
    // delay, or never (the case "never"). Each call starts a thread of its own.
    static void GetInstallReferrerInfo(Callback callback);
    // Tests: waits until every callback started so far has returned.
    static void WaitIdle();
};

struct AdvertisingIdInfo {
    std::string id;
    bool limitAdTracking = false;
};

// The platform's device unique identifier: the case file's "deviceId" when it has one, else a
// stable text made from the machine's id.
std::string DeviceUniqueIdentifier();
// The same text without a copy, valid until the case file changes.
const std::string& DeviceUniqueIdentifierText();

class AdvertisingId {
public:
    // The advertising id and its limit flag; throws std::runtime_error when the service is missing.
    static AdvertisingIdInfo GetAdvertisingIdInfo();
};

} // namespace sdk
