// The client of the maker's attribution server. On Android it registers the install once (the
// advertising id, the install referrer, the referrer report, the install registration and the
// server's answer kept in the preference store), tries again every 30 seconds of game time until
// the install is attributed, and reports the revenue of every ad impression. Its failures go to the
// crash-report service. Everything is static; the object only runs the retry timer and the bound
// on the wait for the install referrer.
#pragma once

#include <memory>
#include <string>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/TypesFwd.h"
#include "platform/net/HttpClient.h"
namespace sdk {
struct ImpressionData;
struct InstallReferrerDetails;
} // namespace sdk

namespace Orvane {

namespace PersistenceStorage {
class BoolProperty;
}

class OrvaneAttribution : public SceneSingleton<OrvaneAttribution> {
public:
    struct AdvertisingSettings {
        std::string advertisingId;
        bool limitAdvertising; // false in a value-initialised record
    };
    struct ReferrerPayload {
        std::string advertising_id;
        std::string referrer;
        // Compact JSON, members in this order.
        std::string ToJson() const;
    };
    struct InstallResponse {
        std::string advertising_id, status, media_source, campaign, user_id, app_version, ab_cohort_name,
            ua_user_type, ua_media_source, us_installation_date, install_referrer, install_timestamp,
            limit_tracking, campaign_name, creative_pack, gamer_id;
        // Reads the record from a JSON object; throws std::runtime_error when the body is not one.
        static InstallResponse Parse(const std::string& body);
        // "advertising_id: ..., status: ..., ... gamer_id: ..."; the advertising id is left out
        // of the log as "<hidden>".
        std::string ToString() const;
    };

    // The HTTP client, made by the first Initialize and kept for the run.
    static inline std::unique_ptr<net::HttpClient> client{};
    static inline AdvertisingSettings advertisingSettings{};
    // This run's attempt has finished (successfully or not); read by the start-up's wait.
    static inline bool Initialized = false;
    static inline bool IsAttributionRequestInProgress = false;
    static inline bool TrackInstallInProgress = false;
    // The stored "InstallAttributed": the install is attributed, or attribution was given up.
    static PersistenceStorage::BoolProperty& InstallAttributed();
    // The server's base address without a trailing slash: WC_ATTRIBUTION_SERVER_URL when set,
    // else the build setting SERVER_URL.
    static std::string SERVER_URL();

    // Game time of the next retry check.
    float nextFailedAttributionCheck = 0;

    // Starts one attempt (the start-up once per launch, and the retry timer).
    static void Initialize();
    // Reports the referrer and registers the install.
    static void SendTrackInstall(const std::string& referrer, const std::string& installTimestamp,
                                 const std::string& advertisingId, bool limitAdvertising);
    // Reports one ad impression's revenue.
    static void SendAdRevenue(const sdk::ImpressionData& impression);
    // Media source, campaign, user type and creative pack into the preference store.
    static void SaveInstallResponse(const InstallResponse& response);

    // "organic" or "unity"; an unknown referrer is reported and counts as organic.
    static std::string ClassifyReferrer(const std::string& referrer);
    // The addresses of the install registration and of an ad-revenue report.
    static std::string InstallAddress(const std::string& installTimestamp, const std::string& referrerClass,
                                      const std::string& advertisingId, bool limitAdvertising);
    static std::string AdRevenueAddress(const sdk::ImpressionData& impression);
    // The same into `out`, which keeps its memory from call to call.
    static void AdRevenueAddressInto(const sdk::ImpressionData& impression, std::string& out);
    // Fixed point with nine decimals and a point.
    static std::string NineDecimals(double value);
    // The platform's device id, sent as "android_id_md5".
    static std::string DeviceId();
    // An address as the log may show it: the advertising id's value hidden.
    static std::string ForLog(const std::string& address);
    // The seconds an attempt waits for the install referrer before it counts as failed (a setting).
    static double ReferrerWaitSeconds();

    static void ResetForTests();
    static void Describe(engine::TypeBuilder<OrvaneAttribution>& t);

protected:
    void Awake() override;
    void Update() override;

private:
    static void Finish();
    static void GiveUp();
    static void ConfigureScope();
    static void OnReferrerDetails(int attempt, const sdk::InstallReferrerDetails& details);
    static void OnInstallResponse(const std::string& address, const net::HttpResponse& response);
    static void OnAdRevenueResponse(const std::string& address, const net::HttpResponse& response);
    static void EnsureClient();
    // The attempt waiting for the referrer (0: none) and when its wait ends (real time).
    static inline int waitingAttempt_ = 0;
    static inline int attempts_ = 0;
    static inline double waitEndsAt_ = 0;
    static inline std::string serverUrl_{};
};

} // namespace Orvane
