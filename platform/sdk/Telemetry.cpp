/*
 * Turns reports to the analytics SDKs into JSON lines and hands each to JsonLines under the file
 * name of its SDK. Some calls write their members straight into a JsonLine, others build an
 * ordered JSON object first. Between calls, game analytics keeps settings, a custom id and an
 * initialised flag, the social SDK keeps a flag, and crash reports keep a scope of tags and extras
 * that goes into each report. The initialised flags only answer queries; no event is held back
 * because of them.
 */
#include "platform/sdk/Telemetry.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Dispatcher.h"
#include "platform/engine/Log.h"
#include "platform/sdk/JsonLines.h"

namespace sdk {

namespace {

// Covers the custom id and the flag below; the settings are outside it.
std::mutex gaMutex;
bool gaInitialized = false;
std::string gaCustomId;

// Has no mutex. Init sets it in a task queued for the main thread, so reads belong on that thread
// too.
bool socialInitialized = false;

// One mutex for both maps, so a report takes its tags and extras from the same moment.
std::mutex crashMutex;
CrashReport::Extras crashTags, crashExtras;

const char* Name(GAProgressionStatus s) {
    switch (s) {
    case GAProgressionStatus::Start:
        return "Start";
    case GAProgressionStatus::Complete:
        return "Complete";
    case GAProgressionStatus::Fail:
        return "Fail";
    }
    // Reached only by a value that is none of the enumerators; the line then carries an empty
    // text.
    return "";
}
const char* Name(GAAdAction a) {
    switch (a) {
    case GAAdAction::Clicked:
        return "Clicked";
    case GAAdAction::Show:
        return "Show";
    case GAAdAction::FailedShow:
        return "FailedShow";
    case GAAdAction::RewardReceived:
        return "RewardReceived";
    case GAAdAction::Request:
        return "Request";
    case GAAdAction::Loaded:
        return "Loaded";
    }
    return "";
}
const char* Name(GAAdType t) {
    switch (t) {
    case GAAdType::Undefined:
        return "Undefined";
    case GAAdType::Video:
        return "Video";
    case GAAdType::RewardedVideo:
        return "RewardedVideo";
    case GAAdType::Playable:
        return "Playable";
    case GAAdType::Interstitial:
        return "Interstitial";
    case GAAdType::OfferWall:
        return "OfferWall";
    case GAAdType::Banner:
        return "Banner";
    }
    return "";
}

// `on` is tested for being given, not for being true: a call with false still writes
// "enabled":false, and a call without it writes no such member.
void Social(const char* call, std::optional<bool> on = std::nullopt) {
    JsonLine line;
    line.BeginObject().Key("call").String(call);
    if (on) line.Key("enabled").Bool(*on);
    line.EndObject();
    JsonLines::AppendLine(SocialSdk::kFile, line);
}

// The map is walked in key order, so the members come out sorted by key, whatever order they were
// set in.
nlohmann::ordered_json ToJson(const CrashReport::Extras& m) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (const auto& [k, v] : m)
        o[k] = v;
    return o;
}

// Merges the scope with the report's own extras and queues the record. Tags come from the scope
// alone.
void Crash(const char* kind, const std::string& text, const std::string& level,
           const CrashReport::Extras& own) {
    CrashReport::Extras extras;
    nlohmann::ordered_json tags;
    {
        // The scope is copied under the lock and the record is built and queued after it, so other
        // threads setting tags wait only for the copy.
        std::lock_guard lock(crashMutex);
        extras = crashExtras;
        tags = ToJson(crashTags);
    }
    // The report's own extras win over the scope's: scope {a:1, b:2} with own {b:3} gives {a:1,
    // b:3}. Only the copy changes, so the next report sees b as 2 again.
    for (const auto& [k, v] : own)
        extras[k] = v;
    JsonLines::Append(
        CrashReport::kFile,
        {{"kind", kind}, {"text", text}, {"level", level}, {"tags", tags}, {"extras", ToJson(extras)}});
}

} // namespace

void EventAnalytics::ReportEvent(const std::string& name, Params params) {
    // Thrown before anything is written, so a failing report leaves no line behind.
    if (!failNext.empty()) throw std::runtime_error(failNext);
    JsonLine line;
    line.BeginObject().Key("event").String(name).Key("params");
    // A null record is written as an empty object, so "params" is an object for a caller that has
    // none to give.
    if (params.is_null())
        line.BeginObject().EndObject();
    else
        line.Value(params);
    line.EndObject();
    JsonLines::AppendLine(kFile, line);
}

// Writes a fixed line and does not look at failNext, so it goes through even while reports are set
// to fail.
void EventAnalytics::SendEventsBuffer() {
    JsonLines::AppendText(kFile, R"({"flush":true})");
}

// The one settings object, handed out by reference for callers to change in place. Initialize
// reads the builds once, so set them before it; ForwardImpression reads its switch at each call.
GameAnalytics::Settings& GameAnalytics::settings() {
    static Settings s;
    return s;
}

// Writes no line itself. The id reaches the file only through Initialize, so it has to be set
// first; until then the line carries an empty text.
void GameAnalytics::SetCustomId(const std::string& id) {
    std::lock_guard lock(gaMutex);
    gaCustomId = id;
}

void GameAnalytics::Initialize() {
    nlohmann::ordered_json builds = nlohmann::ordered_json::object();
    for (const auto& [platform, build] : settings().builds)
        builds[platform] = build;
    // Copied out so that the record is built and queued without holding the mutex.
    std::string id;
    {
        std::lock_guard lock(gaMutex);
        gaInitialized = true;
        id = gaCustomId;
    }
    JsonLines::Append(kFile, {{"call", "initialize"},
                              {"useManualBuildNumber", settings().useManualBuildNumber},
                              {"builds", builds},
                              {"customId", id},
                              {"impressionForwarding", settings().impressionForwarding}});
}

bool GameAnalytics::Initialized() {
    std::lock_guard lock(gaMutex);
    return gaInitialized;
}

// All three levels are written even when empty, so each progression line has the same members.
void GameAnalytics::NewProgressionEvent(GAProgressionStatus status, const std::string& p1,
                                        const std::string& p2, const std::string& p3) {
    JsonLine line;
    line.BeginObject().Key("call").String("progression").Key("status").String(Name(status));
    line.Key("progression01").String(p1).Key("progression02").String(p2).Key("progression03").String(p3);
    // EndObject returns the writer itself, so the object is closed before its text is taken.
    JsonLines::AppendLine(kFile, line.EndObject());
}

void GameAnalytics::NewAdEvent(GAAdAction action, GAAdType type, const std::string& sdkName,
                               const std::string& placement) {
    JsonLine line;
    line.BeginObject().Key("call").String("ad").Key("action").String(Name(action));
    line.Key("adType").String(Name(type)).Key("adSdkName").String(sdkName).Key("placement").String(placement);
    JsonLines::AppendLine(kFile, line.EndObject());
}

void GameAnalytics::ForwardImpression(const Params& impression) {
    if (!settings().impressionForwarding) return;
    JsonLines::Append(kFile, {{"call", "impression"}, {"impression", impression}});
}

void GameAnalytics::ResetForTests() {
    settings() = Settings{};
    std::lock_guard lock(gaMutex);
    gaInitialized = false;
    gaCustomId.clear();
}

// Example: values {a:1, b:2, c:3} with order [c, x, c]. The first c is written, x is skipped as it
// has no value, and the second c is skipped as a repeat; then the map's loop adds a and b, giving
// c, a, b. The lambda may capture by reference because SendEventWith runs it before returning.
void AttributionSdk::SendEvent(const std::string& name, const std::map<std::string, std::string>& values,
                               const std::vector<std::string>& order) {
    SendEventWith(name, [&](JsonWriter& v) {
        for (size_t i = 0; i < order.size(); ++i) {
            const auto it = values.find(order[i]);
            if (it == values.end()) continue;
            // Searches only the part of `order` before i; a hit there means the key is already
            // written.
            if (std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(i), order[i]) !=
                order.begin() + static_cast<std::ptrdiff_t>(i))
                continue; // a key named twice goes once, where it was first named
            v.Key(it->first).String(it->second);
        }
        for (const auto& [k, val] : values)
            if (std::find(order.begin(), order.end(), k) == order.end()) v.Key(k).String(val);
    });
}

bool SocialSdk::IsInitialized() {
    return socialInitialized;
}

// The line is queued at once, but IsInitialized stays false until the dispatcher runs the task.
void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideUnity) {
    (void)onHideUnity; // the game is never hidden by this SDK's own screens here
    Social("init");
    engine::MainThreadDispatcher::Enqueue([done = std::move(onInitComplete)] {
        // Set before the callback, so that code in it already sees the SDK as initialised.
        socialInitialized = true;
        if (done) done();
    });
}

void SocialSdk::ActivateApp() {
    Social("activateApp");
}
void SocialSdk::SetAdvertiserTrackingEnabled(bool on) {
    Social("setAdvertiserTrackingEnabled", on);
}
void SocialSdk::SetAutoLogAppEventsEnabled(bool on) {
    Social("setAutoLogAppEventsEnabled", on);
}
void SocialSdk::SetAdvertiserIDCollectionEnabled(bool on) {
    Social("setAdvertiserIDCollectionEnabled", on);
}

// `on` has no effect off such a device: two log messages are made and no line goes to the file.
void SocialSdk::SetIOSAdvertiserTrackingEnabled(bool on, bool onIOSDevice) {
    if (onIOSDevice) {
        Social("setIOSAdvertiserTrackingEnabled", on);
        return;
    }
    engine::Debug::Log("AdSettings.SetAdvertiserTrackingEnabled");
    engine::Debug::LogWarning("This method only works on real iOS device.");
}

void SocialSdk::ResetForTests() {
    socialInitialized = false;
}

void CrashReport::CaptureMessage(const std::string& text, const std::string& level, const Extras& extras) {
    Crash("message", text, level, extras);
}

// Shares Crash with CaptureMessage, but the level is fixed to "error".
void CrashReport::CaptureException(const std::string& what, const Extras& extras) {
    Crash("exception", what, "error", extras);
}

// Setting a key again replaces its value. Reports already queued keep the old one, since each took
// its own copy.
void CrashReport::SetTag(const std::string& key, const std::string& value) {
    std::lock_guard lock(crashMutex);
    crashTags[key] = value;
}

void CrashReport::SetExtra(const std::string& key, const std::string& value) {
    std::lock_guard lock(crashMutex);
    crashExtras[key] = value;
}

void CrashReport::ResetForTests() {
    std::lock_guard lock(crashMutex);
    crashTags.clear();
    crashExtras.clear();
}

} // namespace sdk
