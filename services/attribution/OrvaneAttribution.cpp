/*
 * Registers the install with the attribution server and reports the revenue of ad impressions to
 * it. An attempt runs from Initialize to the install-referrer plugin, whose answer arrives on
 * another thread and is handed to the main thread, then through SendTrackInstall to
 * OnInstallResponse, which stores the campaign data. Finish ends an attempt and leaves the stored
 * InstallAttributed flag alone, so Update can retry; GiveUp sets that flag and so stops the
 * retries. Revenue reports take a separate path that shares only the HTTP client and the cached
 * server address.
 */
#include "services/attribution/OrvaneAttribution.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/base/BuildSettings.h"
#include "framework/base/PlatformUtils.h"
#include "framework/persistence/Property.h"
#include "framework/persistence/Storage.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/net/HttpClient.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/Device.h"
#include "platform/sdk/SdkCases.h"
#include "platform/sdk/Telemetry.h"
#include "platform/storage/PreferenceStore.h"
#include "services/analytics/OrvaneAB.h"

namespace Orvane {

using engine::Debug;
using PersistenceStorage::Storage;
using sdk::CrashReport;

namespace {

// Both the delay before the first retry check and the step between checks, in game time.
constexpr float kRetrySeconds = 30;
constexpr const char* kTextPlain = "text/plain; charset=utf-8";

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The whole text has to be a positive number: "2500" gives 2500, while an empty text, "12s", "0"
// and "-5" give the fallback.
long SettingMs(const char* key, long fallback) {
    const std::string text = BuildSettings::Get(key, "");
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0' && v > 0 ? v : fallback;
}

// key=value&... with every value escaped as a URI data string, keys in the given order.
std::string Query(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string q;
    for (const auto& [k, v] : entries) {
        // The separator goes only between entries; the leading question mark is left to the
        // caller. Keys are written as they are, so they must need no escaping.
        if (!q.empty()) q += '&';
        q += k + "=" + net::EscapeDataString(v);
    }
    return q;
}

// An address made in one string: Raw appends text as it is, Add "?key=value" or "&key=value"
// with the value escaped as a URI data string (a value of unreserved characters only, the usual
// one, is copied as it is). The text is the caller's, so that one kept from call to call is
// written into the memory it already has.
class Address {
public:
    // Reserving never shrinks the text, so a string that already has the room causes no new
    // allocation here.
    Address(std::string& out, size_t reserve) : text_(out) { text_.reserve(reserve); }
    Address& Raw(std::string_view text) {
        text_ += text;
        return *this;
    }
    Address& Add(std::string_view key, std::string_view value) {
        // The first Add on a new Address writes the question mark, so the text put in by Raw must
        // not hold a query yet.
        text_ += first_ ? '?' : '&';
        first_ = false;
        text_ += key;
        text_ += '=';
        // An empty value counts as plain too and leaves just "key=".
        const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' ||
                   c == '~';
        });
        if (plain)
            text_ += value;
        else
            text_ += net::EscapeDataString(std::string(value));
        return *this;
    }

private:
    // A reference, not a copy: the caller's string must outlive the Address.
    std::string& text_;
    bool first_ = true;
};

// Fixed point with nine decimals, into a buffer of the caller's: printf's "%.9f", cut to the
// buffer. The library's own conversion gives the same text with far less code to run (the revenue
// report's numbers are made on the main thread); a number too long for the buffer goes to printf.
std::string_view NineDecimalsInto(char (&buf)[64], double value) {
    // to_chars writes no terminating zero, so the text is valid only through the length of the
    // returned view. 0.0125 becomes "0.012500000".
    if (const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, 9);
        r.ec == std::errc())
        return {buf, static_cast<size_t>(r.ptr - buf)};
    const int n = std::snprintf(buf, sizeof buf, "%.9f", value);
    // snprintf returns the length the full text would have had, not what it wrote. 1e60 needs 61
    // digits, the point and nine decimals, 71 characters, so the view is limited to the 63 that
    // fit; a negative result gives an empty view.
    return {buf, n > 0 ? std::min(static_cast<size_t>(n), sizeof buf - 1) : 0};
}

bool Online() {
    return engine::Application::InternetReachable();
}

} // namespace

// ---- records ----

std::string OrvaneAttribution::ReferrerPayload::ToJson() const {
    // The referrer comes from outside and may hold invalid UTF-8. The replace handler puts a
    // substitute character there, where the default handler would throw.
    nlohmann::ordered_json j{{"advertising_id", advertising_id}, {"referrer", referrer}};
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

OrvaneAttribution::InstallResponse OrvaneAttribution::InstallResponse::Parse(const std::string& body) {
    // The last argument turns parse exceptions off, so broken text comes back as a discarded value
    // and is rejected together with valid JSON that is not an object.
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        throw std::runtime_error("the install answer is not a JSON record");
    InstallResponse r;
    // A missing or null key leaves the field empty. A value that is not a string is kept as its
    // JSON text: 42 becomes "42" and true becomes "true".
    auto take = [&](const char* key, std::string& out) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return;
        out = it->is_string() ? it->get<std::string>() : it->dump();
    };
    take("advertising_id", r.advertising_id);
    take("status", r.status);
    take("media_source", r.media_source);
    take("campaign", r.campaign);
    take("user_id", r.user_id);
    take("app_version", r.app_version);
    take("ab_cohort_name", r.ab_cohort_name);
    take("ua_user_type", r.ua_user_type);
    take("ua_media_source", r.ua_media_source);
    take("us_installation_date", r.us_installation_date);
    take("install_referrer", r.install_referrer);
    take("install_timestamp", r.install_timestamp);
    take("limit_tracking", r.limit_tracking);
    take("campaign_name", r.campaign_name);
    take("creative_pack", r.creative_pack);
    take("gamer_id", r.gamer_id);
    return r;
}

std::string OrvaneAttribution::InstallResponse::ToString() const {
    return "advertising_id: " + std::string(advertising_id.empty() ? "" : "<hidden>") +
           ", status: " + status + ", media_source: " + media_source + ", campaign: " + campaign +
           ", user_id: " + user_id + ", app_version: " + app_version + ", ab_cohort_name: " + ab_cohort_name +
           ", ua_user_type: " + ua_user_type + ", ua_media_source: " + ua_media_source +
           ", us_installation_date: " + us_installation_date + ", install_referrer: " + install_referrer +
           ", install_timestamp: " + install_timestamp + ", limit_tracking: " + limit_tracking +
           ", campaign_name: " + campaign_name + ", creative_pack: " + creative_pack +
           ", gamer_id: " + gamer_id;
}

// ---- settings and helpers ----

PersistenceStorage::BoolProperty& OrvaneAttribution::InstallAttributed() {
    // Built on the first call rather than during static initialization, so it does not depend on
    // the order in which other files' globals are set up. The reference stays valid for the whole
    // run.
    static PersistenceStorage::BoolProperty property{"InstallAttributed", false};
    return property;
}

std::string OrvaneAttribution::SERVER_URL() {
    // Read once per run: the settings file is parsed from disk, too slow for every report.
    if (!serverUrl_.empty()) return serverUrl_;
    std::string url;
    // The environment variable wins over the build setting; one that is set but empty counts as
    // absent.
    if (const char* env = std::getenv("WC_ATTRIBUTION_SERVER_URL"); env && *env)
        url = env;
    else
        url = BuildSettings::Get("SERVER_URL", "https://attribution.orvane.example");
    // The paths appended later begin with a slash, so trailing ones are removed to avoid a double
    // slash.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    serverUrl_ = url;
    return url;
}

double OrvaneAttribution::ReferrerWaitSeconds() {
    // The default of 10000 ms gives 10.0 seconds. Zero falls back to the default as well, so the
    // setting cannot turn the wait off.
    return static_cast<double>(SettingMs("ATTRIBUTION_REFERRER_WAIT_MS", 10000)) / 1000.0;
}

std::string OrvaneAttribution::NineDecimals(double value) {
    char buf[64];
    return std::string(NineDecimalsInto(buf, value));
}

std::string OrvaneAttribution::DeviceId() {
    return sdk::DeviceUniqueIdentifier();
}

std::string OrvaneAttribution::ForLog(const std::string& address) {
    std::string out = address;
    // The key is looked for with its leading separator, so a longer key that merely ends in the
    // same letters does not match. The value runs to the next ampersand or to the end of the text;
    // an ampersand inside the value itself was escaped when the address was built.
    for (const char* key : {"?advertising_id=", "&advertising_id="}) {
        size_t at = out.find(key);
        if (at == std::string::npos) continue;
        size_t from = at + std::char_traits<char>::length(key);
        size_t to = out.find('&', from);
        out.replace(from, (to == std::string::npos ? out.size() : to) - from, "<hidden>");
    }
    return out;
}

std::string OrvaneAttribution::ClassifyReferrer(const std::string& referrer) {
    const std::string l = Lower(referrer);
    // The order decides when both words occur: such a referrer is "organic". A text with neither
    // word, the empty one included, is also sent as "organic", but is first reported so that new
    // formats get noticed.
    if (l.find("organic") != std::string::npos) return "organic";
    if (l.find("unity") != std::string::npos) return "unity";
    CrashReport::CaptureMessage(
        "Unknown install referrer format", "info",
        {{"advertising_id", advertisingSettings.advertisingId}, {"install_referrer", referrer}});
    return "organic";
}

std::string OrvaneAttribution::InstallAddress(const std::string& installTimestamp,
                                              const std::string& referrerClass,
                                              const std::string& advertisingId, bool limitAdvertising) {
    // The query is a fixed list whose values come partly from the arguments and partly from
    // storage. Without a cached cohort the field is sent empty, unlike the analytics label, which
    // writes "Default".
    return SERVER_URL() + "/v2/install/" + engine::Application::identifier + "?" +
           Query({{"advertising_id", advertisingId},
                  {"limit_tracking", limitAdvertising ? "True" : "False"},
                  {"install_timestamp", installTimestamp},
                  {"install_referrer", referrerClass},
                  {"user_id", Storage::UserId.Value()},
                  {"app_version", engine::Application::version},
                  {"ab_cohort_name", OrvaneAB::CACHED_COHORT.value_or("")},
                  {"us_installation_date", Storage::USInstallationDate.Value()},
                  {"android_id_md5", DeviceId()}});
}

std::string OrvaneAttribution::AdRevenueAddress(const sdk::ImpressionData& i) {
    std::string out;
    AdRevenueAddressInto(i, out);
    return out;
}

void OrvaneAttribution::AdRevenueAddressInto(const sdk::ImpressionData& i, std::string& out) {
    // Made on the main thread for every impression: into the caller's text, the numbers in stack
    // buffers.
    char revenue[64], lifetime[64], conversion[64];
    if (serverUrl_.empty()) SERVER_URL(); // fills serverUrl_, the address SERVER_URL() answers
    out.clear();
    // The extra 512 characters are room for the path and the query; a longer address still works
    // and only makes the string grow.
    Address a(out, serverUrl_.size() + 512);
    a.Raw(serverUrl_).Raw("/v2/adrevenue/").Raw(engine::Application::identifier);
    // The id comes from storage because advertisingSettings is filled only in a run that asks for
    // the referrer. A missing revenue is sent as 0, a missing conversion value as an empty text.
    // The three numbers need separate buffers, since the views into them are all made within this
    // one chain of calls.
    a.Add("advertising_id", Storage::AdvertisingId.Value())
        .Add("revenue", i.revenue ? NineDecimalsInto(revenue, *i.revenue) : "0")
        .Add("lifetime_revenue", i.lifetimeRevenue ? NineDecimalsInto(lifetime, *i.lifetimeRevenue) : "0")
        .Add("ad_network", i.adNetwork)
        .Add("ad_unit", i.adUnit)
        .Add("placement", i.placement)
        .Add("precision", i.precision)
        .Add("instance_id", i.instanceId)
        .Add("conversion_value",
             i.conversionValue ? NineDecimalsInto(conversion, *i.conversionValue) : std::string_view())
        .Add("android_id_md5", sdk::DeviceUniqueIdentifierText());
}

void OrvaneAttribution::EnsureClient() {
    // One client serves the install and the revenue requests. Its timeouts are read from the
    // settings only when it is built, with the client's own defaults as fallback.
    if (client) return;
    Debug::Log("Initializing HTTP Client");
    net::HttpSettings s;
    s.connectTimeoutMs = SettingMs("HTTP_CONNECT_TIMEOUT_MS", s.connectTimeoutMs);
    s.totalTimeoutMs = SettingMs("HTTP_TIMEOUT_MS", s.totalTimeoutMs);
    client = std::make_unique<net::HttpClient>(s);
}

// ---- the attempt ----

void OrvaneAttribution::Finish() {
    // Initialized means that an attempt has ended, not that it succeeded; Update looks at the
    // stored flag to tell the two apart. Clearing waitingAttempt_ makes a referrer answer that is
    // still on its way count as late.
    Initialized = true;
    IsAttributionRequestInProgress = false;
    TrackInstallInProgress = false;
    waitingAttempt_ = 0;
}

void OrvaneAttribution::GiveUp() {
    // Marks the install as attributed although nothing was confirmed. This is the end for errors
    // thrown on the way, in contrast to no connection or an error status, which leave the flag
    // unset and are tried again.
    InstallAttributed().SetValue(true);
    Finish();
}

void OrvaneAttribution::ConfigureScope() {
    // The id is read from storage, so a new one has to be stored before this is called.
    CrashReport::SetTag("advertising_id", Storage::AdvertisingId.Value());
    CrashReport::SetExtra("advertising_id", Storage::AdvertisingId.Value());
    CrashReport::SetTag("android_id_md5", DeviceId());
    CrashReport::SetExtra("android_id_md5", DeviceId());
}

void OrvaneAttribution::Initialize() {
    Debug::Log("Orvane Attribution Initialize");
    // Only one attempt may run at a time: a second one would overwrite waitingAttempt_ and the
    // first one's answer would be ignored.
    if (IsAttributionRequestInProgress) {
        Debug::Log("Trying to attribute twice, Attribution in progress, skipping");
        CrashReport::CaptureMessage("Trying to attribute install twice", "info",
                                    {{"android_id_md5", DeviceId()}});
        return;
    }
    IsAttributionRequestInProgress = true;
    EnsureClient();
    if (!PlatformUtils::isAndroid()) {
        Debug::Log("OrvaneAttribution non android, skipping");
        Finish();
        return;
    }
    // On later runs the referrer and the server are not asked again; only the crash reports get
    // their ids, from the value stored earlier.
    if (InstallAttributed().Value()) {
        Debug::Log("Install already attributed, initializing");
        ConfigureScope();
        Finish();
        return;
    }
    try {
        Debug::Log("Retrieving Android Advertising Id");
        sdk::AdvertisingIdInfo info = sdk::AdvertisingId::GetAdvertisingIdInfo();
        advertisingSettings.advertisingId = info.id;
        advertisingSettings.limitAdvertising = info.limitAdTracking;
        // The id itself stays out of the log.
        Debug::Log(std::string("Advertising id: ") + (info.id.empty() ? "(none)" : "<hidden>"));
        // Stored before ConfigureScope, which reads the id back from storage.
        Storage::AdvertisingId.SetValue(info.id);
        ConfigureScope();
        // The number ties the plugin's answer to this attempt. It and the deadline are set before
        // the plugin is asked, so that even an immediate answer finds its attempt waiting.
        const int attempt = ++attempts_;
        waitingAttempt_ = attempt;
        waitEndsAt_ = engine::Time::realtimeSinceStartupAsDouble() + ReferrerWaitSeconds();
        sdk::InstallReferrer::GetInstallReferrerInfo(
            [attempt](const sdk::InstallReferrerDetails& d) { OnReferrerDetails(attempt, d); });
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Attribution failed: ") + e.what());
        CrashReport::CaptureException(e.what());
        GiveUp();
    }
}

// Runs on the install-referrer plugin's thread: it reads the details, sends crash reports and
// hands one step to the main thread. Its log lines go along with that step, so that the log is
// written from the main thread only.
void OrvaneAttribution::OnReferrerDetails(int attempt, const sdk::InstallReferrerDetails& d) {
    std::vector<std::pair<bool, std::string>> lines; // (error, text)
    auto log = [&](std::string s) { lines.emplace_back(false, std::move(s)); };
    auto logError = [&](std::string s) { lines.emplace_back(true, std::move(s)); };
    std::function<void()> step;
    try {
        log("Install referrer details received!");
        std::string referrer, timestamp;
        // A reported error is logged and sent but does not end the work by itself; the Check call
        // after this block comes next in either case.
        if (d.error) {
            logError("Error occurred!");
            if (d.error->exception) logError("Exception message: " + *d.error->exception);
            logError("Response code: " + std::to_string(d.error->responseCode));
            if (d.error->exception) CrashReport::CaptureException(*d.error->exception);
            CrashReport::CaptureMessage("Error while retrieving install referrer: " +
                                        std::to_string(d.error->responseCode));
        }
        // If this throws, the catch below queues GiveUp in place of the install request.
        d.Check();
        if (d.installReferrer) {
            log("Install referrer: " + *d.installReferrer);
            referrer = *d.installReferrer;
        }
        if (d.referrerClickTimestampSeconds)
            log("Referrer click timestamp: " + std::to_string(*d.referrerClickTimestampSeconds));
        if (d.installBeginTimestampSeconds)
            log("Install begin timestamp: " + std::to_string(*d.installBeginTimestampSeconds));
        if (d.referrerClickTimestampServerSeconds)
            log("Referrer click timestamp server: " + std::to_string(*d.referrerClickTimestampServerSeconds));
        // Of the four times only this one goes into the install request; the others are just
        // logged. When it is absent the timestamp is sent empty.
        if (d.installBeginTimestampServerSeconds) {
            log("Install begin timestamp server: " + std::to_string(*d.installBeginTimestampServerSeconds));
            timestamp = std::to_string(*d.installBeginTimestampServerSeconds);
        }
        if (d.installVersion) log("Install version: " + *d.installVersion);
        if (d.googlePlayInstant)
            log(std::string("Google Play instant: ") + (*d.googlePlayInstant ? "True" : "False"));
        log("Sending install referrer");
        // The step owns copies of both texts, because it runs after this callback has returned.
        step = [referrer, timestamp] {
            // Checked when the step runs, not when the answer came in, since the flag may have
            // been set in between.
            if (InstallAttributed().Value()) {
                Debug::Log("Multiple install referrer callbacks, install already attributed");
                Finish();
                return;
            }
            SendTrackInstall(referrer, timestamp, advertisingSettings.advertisingId,
                             advertisingSettings.limitAdvertising);
        };
    } catch (const std::exception& e) {
        logError(std::string("Reading the install referrer failed: ") + e.what());
        CrashReport::CaptureException(e.what());
        // Giving up is queued like the normal step, so the attempt's state is changed on the main
        // thread and only if the attempt is still waiting.
        step = [] { GiveUp(); };
    }
    // The collected lines are written even for an attempt that has ended; only its step is left
    // out.
    engine::MainThreadDispatcher::Enqueue([attempt, lines = std::move(lines), step = std::move(step)] {
        for (const auto& [error, text] : lines)
            error ? Debug::LogError(text) : Debug::Log(text);
        // An attempt whose wait ran out has ended; its late answer is not acted on.
        if (attempt != waitingAttempt_) {
            Debug::Log("Install referrer answered after its attempt ended, ignoring it");
            return;
        }
        // Cleared before the step runs, so that Update no longer applies the referrer deadline to
        // an attempt that now waits for the server, and a second answer to the same attempt is
        // ignored.
        waitingAttempt_ = 0;
        step();
    });
}

void OrvaneAttribution::SendTrackInstall(const std::string& referrer, const std::string& installTimestamp,
                                         const std::string& advertisingId, bool limitAdvertising) {
    // Returns without Finish, because the request under way still owns the attempt's state and
    // will end it.
    if (TrackInstallInProgress) {
        Debug::Log("Track Install in progress, skipping");
        return;
    }
    TrackInstallInProgress = true;
    // Declared outside the try so that the catch can attach it to the crash report; it is still
    // empty if the failure came before it was built.
    std::string address;
    try {
        // Finish, not GiveUp: the stored flag stays unset and Update starts a new attempt once the
        // network is back.
        if (!Online()) {
            Debug::Log("OrvaneAttribution, no internet connection, postponing tracking install");
            Finish();
            return;
        }
        EnsureClient();
        // The referrer is a side report with its own try. Its answer is only logged, and a failure
        // to send it does not hold up the install request.
        try {
            ReferrerPayload payload{advertisingId, referrer};
            client->Post(SERVER_URL() + "/referrer", payload.ToJson(), "application/json; charset=utf-8",
                         [](const net::HttpResponse& r) {
                             if (r.IsSuccessStatusCode())
                                 Debug::Log("Received referrer payload response, OK");
                             else
                                 Debug::Log("Received referrer payload response, ERROR: " +
                                            net::StatusName(r.status));
                         });
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Sending the referrer failed: ") + e.what());
        }
        std::string referrerClass;
        try {
            referrerClass = ClassifyReferrer(referrer);
        } catch (const std::exception& e) {
            CrashReport::CaptureException(e.what());
            // A failed classification counts as organic, so the install is registered all the
            // same.
            referrerClass = "organic";
        }
        address = InstallAddress(installTimestamp, referrerClass, advertisingId, limitAdvertising);
        Debug::Log("Install URL: " + ForLog(address));
        Debug::Log("Install URI: " + ForLog(address));
        // The data travels in the query and the body is empty. The callback keeps its own copy of
        // the address, as it may run after this function has returned.
        client->Post(address, "", "text/plain; charset=utf-8",
                     [address](const net::HttpResponse& r) { OnInstallResponse(address, r); });
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Install registration failed: ") + e.what());
        CrashReport::CaptureException(e.what(), {{"install_url", address}});
        GiveUp();
    }
}

void OrvaneAttribution::OnInstallResponse(const std::string& address, const net::HttpResponse& r) {
    try {
        Debug::Log("Received install response");
        if (!r.IsSuccessStatusCode()) {
            // An error status or no answer at all (refused, timed out): the timer tries again.
            Debug::Log("Server returned error status code, not attributing install");
            CrashReport::CaptureMessage(
                "onSendTrackInstallResponse error status code: " + net::StatusName(r.status) +
                    " Body:" + r.body + " ReasonPhrase: " + r.reason,
                "info", {{"install_url", address}, {"install_uri", address}});
            // Also clears TrackInstallInProgress, without which the next attempt would be skipped
            // in SendTrackInstall.
            Finish();
            return;
        }
        Debug::Log("Parsing InstallResponse");
        // Throws when the body is not a JSON object. A success status with such a body therefore
        // ends in GiveUp and is not tried again.
        InstallResponse response = InstallResponse::Parse(r.body);
        Debug::Log("MAM INSTALL RESPONSE: " + response.ToString());
        // The order matters: the values go in first, then the flag that stops further attempts,
        // then the store is saved with both. Finish comes last, so code that waits for Initialized
        // finds the campaign already in storage.
        engine::MainThreadDispatcher::Enqueue([response] {
            Debug::Log("Saving install response on the main thread");
            SaveInstallResponse(response);
            InstallAttributed().SetValue(true);
            storage::PreferenceStore::Instance().Save();
            Finish();
        });
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Install response failed: ") + e.what());
        CrashReport::CaptureException(e.what(), {{"install_url", address}, {"install_uri", address}});
        GiveUp();
    }
}

void OrvaneAttribution::SaveInstallResponse(const InstallResponse& response) {
    // Only these four fields are kept. A field that the answer lacked is empty and overwrites what
    // was stored.
    Storage::UA_MediaSource.SetValue(response.media_source);
    Storage::UA_Campaign.SetValue(response.campaign);
    Storage::UA_UserType.SetValue(response.ua_user_type);
    Storage::UA_CreativePack.SetValue(response.creative_pack);
}

// ---- ad revenue ----

void OrvaneAttribution::SendAdRevenue(const sdk::ImpressionData& impression) {
    // The main thread's one address text (reports are made there only), which keeps its memory
    // from report to report.
    static std::string address;
    // The text still holds the previous report's address. Without clearing it, a failure before
    // the new one is built would attach the wrong address to the crash report below.
    address.clear();
    try {
        if (!Online()) {
            Debug::Log(
                "[AdRevenue] OrvaneAttribution, no internet connection, postponing tracking adrevenue");
            return;
        }
        EnsureClient();
        AdRevenueAddressInto(impression, address);
        if (Debug::logEnabled) { // the address is made fit for the log only when the log is read
            const std::string shown = ForLog(address);
            Debug::Log("AdRevenue URL: " + shown);
            Debug::Log("AdRevenue URI: " + shown);
        }
        // The answer carries the address it went to.
        client->Post(address, {}, kTextPlain,
                     [](const net::HttpResponse& r) { OnAdRevenueResponse(r.url, r); });
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Ad revenue report failed: ") + e.what());
        CrashReport::CaptureException(e.what(), {{"ad_revenue_url", address}});
    }
}

void OrvaneAttribution::OnAdRevenueResponse(const std::string& address, const net::HttpResponse& r) {
    try {
        Debug::Log("Received AdRevenue");
        if (r.IsSuccessStatusCode()) {
            Debug::Log("AdRevenue - OK");
            return;
        }
        Debug::Log("Ad revenue reporting error, status code: " + net::StatusName(r.status));
        // A failed report is logged and sent as a message; it is not posted again from here.
        CrashReport::CaptureMessage(
            "Ad Revenue response error message:" + net::StatusName(r.status), "info",
            {{"ad_revenue_url", address}, {"ad_revenue_uri", address}, {"message", r.body}});
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Ad revenue answer failed: ") + e.what());
        CrashReport::CaptureException(e.what(), {{"ad_revenue_url", address}, {"ad_revenue_uri", address}});
    }
}

// ---- the object: retry timer and the bound on the referrer's wait ----

void OrvaneAttribution::Awake() {
    SceneSingleton<OrvaneAttribution>::Awake();
    engine::DontDestroyOnLoad(gameObject());
    // The first check is due 30 seconds of game time after the object wakes.
    nextFailedAttributionCheck = engine::Time::time() + kRetrySeconds;
}

void OrvaneAttribution::Update() {
    // The referrer plugin may never answer (its service disconnected): the attempt then ends as a
    // failed one, the start-up goes on and the retry timer takes over.
    if (waitingAttempt_ != 0 && engine::Time::realtimeSinceStartupAsDouble() >= waitEndsAt_) {
        Debug::LogWarning("Install referrer did not answer, attribution postponed");
        Finish();
    }
    // Before the first attempt has ended there is nothing to retry, and the check time is not
    // moved on either.
    if (!Initialized) return;
    if (engine::Time::time() <= nextFailedAttributionCheck) return;
    // Adds to the planned time rather than to the current one, so checks keep to their 30-second
    // grid. If the first attempt ends late, the missed steps are caught up one per frame: with a
    // check due at 30 and the clock at 100, three frames move it to 60, 90 and 120.
    nextFailedAttributionCheck += kRetrySeconds;
    if (PlatformUtils::isAndroid() && Online() && !InstallAttributed().Value()) {
        Debug::Log("Install not attributed yet, internet connection: True");
        Debug::Log("Attribution trying again");
        Initialize();
    }
}

void OrvaneAttribution::ResetForTests() {
    // The next request builds a new client and reads the timeout settings again.
    client.reset();
    advertisingSettings = AdvertisingSettings{};
    // The attempt counter is deliberately absent from this reset: it keeps rising, so an answer to
    // an attempt from before the reset cannot match a later one. The stored InstallAttributed flag
    // is not touched either.
    Initialized = IsAttributionRequestInProgress = TrackInstallInProgress = false;
    waitingAttempt_ = 0;
    waitEndsAt_ = 0;
    // Emptying the cache makes the next call read the environment variable and the build setting
    // again.
    serverUrl_.clear();
}

void OrvaneAttribution::Describe(engine::TypeBuilder<OrvaneAttribution>&) {}

} // namespace Orvane
