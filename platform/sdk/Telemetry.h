// The analytics SDKs of this build: event analytics, game analytics, the attribution SDK, the
// social SDK and crash reports. Each writes what it is sent, one JSON object a line, to its own
// file in the data folder (JsonLines); the file names are the constants below.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/sdk/JsonLines.h"

namespace sdk {

using Params = nlohmann::ordered_json; // an object of keys to texts, numbers or null, in order

// The event-analytics SDK: {"event": name, "params": {...}}; a flush writes {"flush": true}.
class EventAnalytics {
public:
    static constexpr const char* kFile = "event-analytics.jsonl";
    // The params are taken whole: a caller that is done with its record moves it in.
    static void ReportEvent(const std::string& name, Params params);
    // The same line with its params written in place by fill(JsonWriter&), inside the params'
    // object: what the main thread reports often costs no record and no allocation.
    template <typename Fill>
    static void ReportEventWith(std::string_view name, Fill&& fill) {
        if (!failNext.empty()) throw std::runtime_error(failNext);
        JsonLine line;
        line.BeginObject().Key("event").String(name).Key("params").BeginObject();
        fill(static_cast<JsonWriter&>(line));
        line.EndObject().EndObject();
        JsonLines::AppendLine(kFile, line);
    }
    static void SendEventsBuffer();
    // Tests: the next reports throw std::runtime_error with this text (empty: they do not).
    static inline std::string failNext{};
};

enum class GAProgressionStatus { Start, Complete, Fail };
enum class GAAdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class GAAdType { Undefined, Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };

// The game-analytics SDK: {"call": ..., ...}. Its settings keep a build per platform.
class GameAnalytics {
public:
    static constexpr const char* kFile = "game-analytics.jsonl";
    struct Settings {
        bool useManualBuildNumber = false; // true: the build is not taken from the player settings
        std::map<std::string, std::string> builds{{"Android", ""}, {"iPhone", ""}}; // platform -> build
        bool impressionForwarding = false;
    };
    static Settings& settings();
    static void SetCustomId(const std::string& id);
    static void Initialize();
    static bool Initialized();
    static void NewProgressionEvent(GAProgressionStatus status, const std::string& p1, const std::string& p2,
                                    const std::string& p3);
    static void NewAdEvent(GAAdAction action, GAAdType type, const std::string& sdkName,
                           const std::string& placement);
    // The SDK's own forwarding of the ad network's impressions (when switched on).
    static void ForwardImpression(const Params& impression);
    static void ResetForTests();
};

// The attribution SDK: {"event": name, "values": {...}} with texts only.
class AttributionSdk {
public:
    static constexpr const char* kFile = "attribution-sdk.jsonl";
    // The keys of `order` first, in that order, then the others in the map's order.
    static void SendEvent(const std::string& name, const std::map<std::string, std::string>& values,
                          const std::vector<std::string>& order);
    // The same line with its values (texts only) written in place by fill(JsonWriter&).
    template <typename Fill>
    static void SendEventWith(std::string_view name, Fill&& fill) {
        JsonLine line;
        line.BeginObject().Key("event").String(name).Key("values").BeginObject();
        fill(static_cast<JsonWriter&>(line));
        line.EndObject().EndObject();
        JsonLines::AppendLine(kFile, line);
    }
};

// The social SDK: {"call": ...}. Initialisation completes on the main thread's next tick.
class SocialSdk {
public:
    static constexpr const char* kFile = "social.jsonl";
    static bool IsInitialized();
    static void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity);
    static void ActivateApp();
    static void SetAdvertiserTrackingEnabled(bool on);
    static void SetAutoLogAppEventsEnabled(bool on);
    static void SetAdvertiserIDCollectionEnabled(bool on);
    // The iOS ad settings' switch: a phone of that kind only. Anywhere else it logs and changes nothing.
    static void SetIOSAdvertiserTrackingEnabled(bool on, bool onIOSDevice);
    static void ResetForTests();
};

// Crash reports: {"kind": "message"|"exception", "text", "level", "tags", "extras"}. Safe from
// any thread (the install referrer's thread sends reports too).
class CrashReport {
public:
    static constexpr const char* kFile = "crash-reports.jsonl";
    using Extras = std::map<std::string, std::string>;
    static void CaptureMessage(const std::string& text, const std::string& level = "info",
                               const Extras& extras = {});
    static void CaptureException(const std::string& what, const Extras& extras = {});
    // The scope: tags and extras sent with every later report of the run.
    static void SetTag(const std::string& key, const std::string& value);
    static void SetExtra(const std::string& key, const std::string& value);
    static void ResetForTests();
};

} // namespace sdk
