// The case file of the simulated SDKs: what the ad network fills and how its videos go, what the
// install referrer and the advertising id answer, and whether the machine counts as offline. A
// default ships in data/sdk-cases.json; `--sdk-cases FILE` or the environment variable
// WC_SDK_CASES names another, so that tests and a person can try every case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace sdk {

struct AdCase {
    double initSeconds = 0.2; // from the start to "initialised"
    bool fill = true;         // whether a video ever becomes available
    double loadSeconds = 1.0; // from the start (and from each video's close) to availability
    bool showFails = false;   // every show fails with the error below
    int showErrorCode = 520;
    std::string showErrorDescription = "Show Fail - simulated network error";
    double videoSeconds = 5.0; // the video's length, in real time
    bool rewarded = true;      // false: the video ends without its reward
    bool impressionBeforeClose = false;
    // The impression of each shown video; a missing revenue, lifetime revenue or conversion value
    // comes without one.
    std::string adUnit = "rewarded_video", country = "US", placement = "DefaultRewardedVideo";
    std::string adNetwork = "unityads", instanceName = "Bidding", instanceId = "0", precision = "BID";
    std::optional<double> revenue = 0.0125, lifetimeRevenue = 0.0125;
    std::optional<int> conversionValue = 3;
};

struct ReferrerCase {
    bool never = false;                        // the plugin never calls back
    double delaySeconds = 0.5;                 // from the request to the callback, on the plugin's thread
    std::optional<int> errorCode;              // the lookup failed with this response code
    std::optional<std::string> errorException; // ... and this exception text
    bool detailsThrow = false;                 // reading the details fails
    std::optional<std::string> referrer = "utm_source=google-play&utm_medium=organic";
    std::optional<long long> referrerClickTimestamp, installBeginTimestamp;
    std::optional<long long> referrerClickTimestampServer, installBeginTimestampServer;
    std::optional<std::string> installVersion;
    std::optional<bool> googlePlayInstant;
};

struct AdvertisingCase {
    std::string id = "38400000-8cf0-11bd-b23e-10b96e40000d";
    bool limitTracking = false;
    bool fails = false; // the advertising-id service is missing
};

struct SdkCases {
    bool offline = false;                // the machine counts as offline whatever its interfaces say
    std::optional<std::string> deviceId; // the device unique identifier (default: from the machine)
    AdCase ads;
    ReferrerCase referrer;
    AdvertisingCase advertising;

    // Reads a case file; a missing member keeps its default. Throws std::runtime_error naming
    // the file and the member when the file does not parse or a member has the wrong kind.
    static SdkCases FromFile(const std::filesystem::path& file);
    static SdkCases FromJson(const nlohmann::json& j, const std::string& where);

    // The cases of this run (the defaults until Use is called).
    static const SdkCases& Current();
    static void Use(SdkCases cases);
    // The case file the host reads: `option` when given, else $WC_SDK_CASES, else the default
    // in the data folder.
    static std::filesystem::path Choose(const std::string& option, const std::filesystem::path& dataRoot);
};

} // namespace sdk
