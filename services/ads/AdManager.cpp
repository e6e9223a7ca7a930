/*
 * Shows rewarded videos through the ad mediation SDK and reports what happens to them. Initialize
 * attaches the listeners and then starts the SDK; ShowRV stores the ad type and the completion
 * callback and asks for a video. The SDK's reward event only raises RV_RewardReady, and Update
 * later runs the callback from the game loop. Opening and closing a video also switch time scale
 * and volume, and most analytics calls are queued on the main-thread dispatcher. Each impression
 * goes to event analytics, then the attribution SDK, then the ad revenue report.
 */
#include "services/ads/AdManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "framework/base/BuildSettings.h"
#include "framework/base/PlatformUtils.h"
#include "framework/persistence/Storage.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Dispatcher.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Types.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/Telemetry.h"
#include "services/attribution/OrvaneAttribution.h"

namespace Orvane {

using engine::Debug;
using PersistenceStorage::Storage;

namespace {

// printf's "%.15G" (15 significant digits), into a buffer of the caller's: the library's own
// conversion of "%.15g" with its letters made capitals, which is the same text with far less code
// to run on the main thread.
const char* GeneralNumberInto(char (&buf)[64], double value) {
    // std::to_chars writes no terminator, so one byte is held back for the one added below.
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::general, 15);
    if (r.ec != std::errc()) {
        std::snprintf(buf, sizeof buf, "%.15G", value);
        return buf;
    }
    // Only the exponent and the names of special values contain letters: 0.00001234 comes out as
    // 1.234e-05 and becomes 1.234E-05.
    for (char* c = buf; c != r.ptr; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    *r.ptr = '\0';
    return buf;
}

// The ad type every event of the current video carries.
RewardedAdType CurrentType() {
    // The manager recorded by Initialize is asked first, then the current singleton; the fixed
    // type is used only when neither is alive.
    auto m = AdManager::RewardedVideoListener::adManager;
    if (auto* a = m.Get()) return a->rewardedAdType;
    if (auto* a = AdManager::Instance().Get()) return a->rewardedAdType;
    return RewardedAdType::TREASURE_CHEST;
}

// Queues the game analytics' ad event for the next tick. What the action keeps is small and plain,
// so that queueing it allocates nothing: the placement is the ad type's name, or none.
void QueueAdEvent(sdk::GAAdAction action, std::optional<RewardedAdType> type) {
    // The type is captured by value now, so a video requested before the next tick cannot change
    // what this event reports. The name string is built only when the action runs.
    engine::MainThreadDispatcher::Enqueue([action, type] {
        sdk::GameAnalytics::NewAdEvent(action, sdk::GAAdType::RewardedVideo, "ironsource",
                                       type ? RewardedAdTypeName(*type) : std::string());
    });
}

// The second argument must already be in lower case, because only the first is folded. The size
// test comes first and keeps std::equal from reading past the shorter text.
bool EqualsIgnoringCase(std::string_view a, std::string_view lower) {
    return a.size() == lower.size() && std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == y;
           });
}

} // namespace

std::string RewardedAdTypeName(RewardedAdType type) {
    return engine::EnumToString(type);
}

std::string AdManager::GeneralNumber(double value) {
    char buf[64];
    return GeneralNumberInto(buf, value);
}

void AdManager::Awake() {
    SceneSingleton<AdManager>::Awake();
    engine::DontDestroyOnLoad(gameObject());
}

void AdManager::Initialize() {
    if (Initialized) {
        Debug::Log("AdManager already initialized [Skipping] (This is a normal behavior)");
        return;
    }
    // Set before any SDK call, so a repeated or nested call returns above instead of attaching the
    // listeners and starting the SDK again.
    Initialized = true;
    // The key lives in the build settings only, and is never logged.
    const std::string appKey = BuildSettings::Get("AD_MEDIATION_APP_KEY", "");
    // A missing key is only reported; the set-up below still runs to its end.
    if (appKey.empty()) Debug::LogWarning("AdManager: the build settings hold no ad-mediation app key");
    sdk::SocialSdk::SetIOSAdvertiserTrackingEnabled(true, PlatformUtils::isApple());
    auto& network = sdk::AdMediation::Instance();
    // Consent and user id are handed over before Init, so the SDK has both when it starts.
    network.SetConsent(true);
    network.SetUserId(Storage::UserId.Value());
    Debug::Log("Initializing AdManager");
    RewardedVideoListener::adManager = engine::Ref<AdManager>(this);
    // The mediation singleton can hold this listener longer than the component lives, so it
    // captures a Ref and checks it on each event rather than keeping a bare this.
    engine::Ref<AdManager> self(this);
    network.listener.impressionSuccess = [self](const std::shared_ptr<sdk::ImpressionData>& i) {
        if (auto* a = self.Get()) a->ImpressionSuccessEvent(i);
    };
    network.listener.opened = &RewardedVideoListener::OnAdOpened;
    network.listener.clicked = &RewardedVideoListener::OnAdClicked;
    network.listener.closed = &RewardedVideoListener::OnAdClosed;
    network.listener.availabilityChanged = &RewardedVideoListener::OnAdAvailabilityChanged;
    network.listener.started = &RewardedVideoListener::OnAdStarted;
    network.listener.ended = &RewardedVideoListener::OnAdEnded;
    network.listener.rewarded = &RewardedVideoListener::OnAdRewarded;
    network.listener.showFailed = &RewardedVideoListener::OnAdShowFailed;
    // Comes last so that an event raised during start-up already finds its listener.
    network.Init(appKey);
}

bool AdManager::IsRewardedVideoLoaded() const {
    return sdk::AdMediation::Instance().IsRewardedVideoAvailable();
}

// On desktop the callback runs before this returns, without a video. Elsewhere true means that a
// loaded video was requested, not that the reward was earned; on false the callback is neither
// kept nor run.
bool AdManager::ShowRV(RewardedAdType type, std::function<void()> onComplete) {
    if (PlatformUtils::isDesktopPlatform()) {
        if (onComplete) onComplete();
        return true;
    }
    AdManager* self = Instance().Get();
    if (!self) {
        Debug::Log("AdManager instance is null. The game wasn't launched from first scene");
        return false;
    }
    if (self->IsRewardedVideoLoaded()) {
        // Type and callback are stored before the show call, since the SDK's events read them and
        // may arrive while it is still running. They replace those of the previous video.
        self->rewardedAdType = type;
        self->onRVComplete = std::move(onComplete);
        self->ShowStep();
        return true;
    }
    Debug::Log("RV is not loaded.");
    const char* text = engine::Application::InternetReachable() ? "Ad is loading. Please try again"
                                                                : "There is no internet connection!";
    if (showToast) showToast(text, 0.5f, 0.5f);
    return false;
}

bool AdManager::ShowStep() {
    if (!IsRewardedVideoLoaded()) {
        Debug::Log("ShowRewardedVideo - Video Not Loaded");
        return false;
    }
    Debug::Log("ShowRewardedVideo - Success Show()");
    // Told only once a video is known to be available, and before the SDK takes the screen. Its
    // counterpart, onFullScreenAdHidden, is called from OnAdClosed.
    if (onFullScreenAdShown) onFullScreenAdShown();
    sdk::AdMediation::Instance().ShowRewardedVideo();
    return true;
}

void AdManager::Update() {
    if (!RV_RewardReady) return;
    Debug::Log("AdManager Update - RV Reward ready, invoking callback");
    // Lowered before the callback runs, so a callback that throws does not get the same reward
    // again on the next frame.
    RV_RewardReady = false;
    if (onRVComplete) onRVComplete();
}

void AdManager::OnApplicationPause(bool paused) {
    sdk::AdMediation::Instance().OnApplicationPause(paused);
}

// Writes into an object the caller has already opened and will close. The impression event and
// GetImpressionInventoryMetrics share it, which keeps their keys and order the same.
void AdManager::WriteImpressionInventoryMetrics(sdk::JsonWriter& w) {
    w.Key("backend_user_id").String(Storage::UserId.Value());
    w.Key("app_version").String(engine::Application::version);
    w.Key("abtest_cohort_name").String(Storage::AB_GA_CohortName.Value());
    w.Key("ua_usertype").String(Storage::UA_UserType.Value());
    w.Key("ua_media_source").String(Storage::UA_MediaSource.Value());
    w.Key("ua_campaign").String(Storage::UA_Campaign.Value());
    w.Key("us_installation_date").String(Storage::USInstallationDate.Value());
}

nlohmann::ordered_json AdManager::GetImpressionInventoryMetrics() {
    sdk::JsonLine line;
    WriteImpressionInventoryMetrics(line.BeginObject());
    line.EndObject();
    // Goes through the written text so that there is one list of fields to maintain; ordered_json
    // keeps the keys in the order written.
    return nlohmann::ordered_json::parse(line.Text());
}

void AdManager::ImpressionSuccessEvent(const std::shared_ptr<sdk::ImpressionData>& impression) {
    Debug::Log("Recording impression");
    if (!impression) {
        Debug::LogError("Missing impression data");
        return;
    }
    const sdk::ImpressionData& i = *impression;
    // Letter case is ignored, so Rewarded_Video counts as REWARDED; any other unit, an empty one
    // included, is OTHER.
    const char* unitClass = EqualsIgnoringCase(i.adUnit, "rewarded_video") ? "REWARDED" : "OTHER";
    if (Debug::logEnabled)
        Debug::Log("Impression: " + i.ToString()); // the record's text only when it is read

    // The lines are written in place, in the order and with the keys the SDKs' readers expect;
    // nothing is caught here: a failing SDK call ends the fan-out where it stands.
    sdk::EventAnalytics::ReportEventWith("ad_impression", [&i](sdk::JsonWriter& e) {
        WriteImpressionInventoryMetrics(e);
        // An absent amount keeps its key with a JSON null, so readers can tell an unknown revenue
        // from a revenue of zero.
        auto number = [&e](const char* key, const std::optional<double>& v) {
            e.Key(key);
            v ? e.Number(*v) : e.Null();
        };
        number("revenue", i.revenue);
        number("lifetime_revenue", i.lifetimeRevenue);
        e.Key("ad_network").String(i.adNetwork);
        e.Key("ad_unit").String(i.adUnit);
        e.Key("placement").String(i.placement);
        e.Key("precision").String(i.precision);
        e.Key("instance_id").String(i.instanceId);
        e.Key("instance_name").String(i.instanceName);
        e.Key("conversion_value");
        i.conversionValue ? e.Int(*i.conversionValue) : e.Null();
        e.Key("country").String(i.country);
    });
    sdk::EventAnalytics::SendEventsBuffer();
    using E = AFAdImpressionEvents;
    sdk::AttributionSdk::SendEventWith(E::EventName, [&i, unitClass](sdk::JsonWriter& af) {
        // Revenue is sent as text here, not as a number as in the event above: 0.0125 becomes the
        // string 0.0125, and an absent amount leaves the string empty.
        char revenue[64] = "";
        if (i.revenue) GeneralNumberInto(revenue, *i.revenue);
        af.Key(E::Country).String(i.country);
        af.Key(E::Currency).String("USD");
        af.Key(E::PlacementType).String(unitClass);
        af.Key(E::PlacementName).String(i.placement);
        af.Key(E::MonetizationNetwork).String(i.adNetwork);
        af.Key(E::Revenue).String(revenue);
        af.Key(E::AdMediationPlatform).String("ironsource");
    });
    OrvaneAttribution::SendAdRevenue(i);
}

void AdManager::RewardedVideoListener::OnAdOpened() {
    Debug::Log("[AdManager] RV AdOpened");
    // Game time and sound stay off until OnAdClosed sets them again.
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetVolume(0);
    Debug::Log("RewardedVideo Shown event received");
    // Read at the moment of the event; by the time the queued action runs, another ShowRV may have
    // replaced the type.
    const RewardedAdType shown = CurrentType();
    engine::MainThreadDispatcher::Enqueue([shown] {
        const std::string type = RewardedAdTypeName(shown);
        if (Debug::logEnabled) Debug::Log("IngameAdType: " + type);
        sdk::GameAnalytics::NewAdEvent(sdk::GAAdAction::Show, sdk::GAAdType::RewardedVideo, "ironsource",
                                       type);
    });
}

void AdManager::RewardedVideoListener::OnAdClosed() {
    Debug::Log("[AdManager] RV AdClosed");
    // Both are set to 1 rather than to remembered values, so a game slowed to 0.5 before the video
    // comes back at full speed. The reward is not touched here, so it does not matter whether the
    // close or the reward event comes first.
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetVolume(1);
    if (onFullScreenAdHidden) onFullScreenAdHidden();
}

void AdManager::RewardedVideoListener::OnAdAvailabilityChanged(bool available) {
    Debug::Log(std::string("[AdManager] RV Availablity Changed: ") + (available ? "True" : "False"));
    // Only a change to available is reported. It carries no placement, as the loaded video has not
    // been requested for an ad type yet.
    if (available) QueueAdEvent(sdk::GAAdAction::Loaded, std::nullopt);
}

void AdManager::RewardedVideoListener::OnAdRewarded(const sdk::AdPlacement&) {
    Debug::Log("[AdManager] RV AdRewarded");
    // Only the flag is raised here, and Update runs the completion callback. If the recorded
    // manager is gone, no reward is flagged but the analytics below are still queued.
    if (auto* a = adManager.Get()) a->RV_RewardReady = true;
    const RewardedAdType rewarded = CurrentType();
    engine::MainThreadDispatcher::Enqueue([rewarded] {
        const std::string type = RewardedAdTypeName(rewarded);
        sdk::GameAnalytics::NewAdEvent(sdk::GAAdAction::RewardReceived, sdk::GAAdType::RewardedVideo,
                                       "ironsource", type);
        // A standard exception from event analytics is logged and goes no further than this
        // action. The player's reward does not depend on it, since it travels through the flag.
        try {
            sdk::EventAnalytics::ReportEventWith("rewarded_ad_watched", [&type](sdk::JsonWriter& e) {
                e.Key("user_id").String(Storage::UserId.Value()).Key("rewarded_ad_type").String(type);
            });
            sdk::EventAnalytics::SendEventsBuffer();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("rewarded_ad_watched failed: ") + e.what());
        }
    });
}

void AdManager::RewardedVideoListener::OnAdShowFailed(const sdk::AdError& error) {
    Debug::Log("[AdManager] RV AdShowFailed: " + error.description + " Code: " + std::to_string(error.code));
    // The reward flag stays as it is, so a failed show does not itself lead to the completion
    // callback.
    QueueAdEvent(sdk::GAAdAction::FailedShow, CurrentType());
}

void AdManager::RewardedVideoListener::OnAdClicked(const sdk::AdPlacement&) {
    Debug::Log("[AdManager] RV AdClicked");
    QueueAdEvent(sdk::GAAdAction::Clicked, CurrentType());
}

void AdManager::RewardedVideoListener::OnAdStarted() {
    Debug::Log("[AdManager] RV AdStarted");
}

void AdManager::RewardedVideoListener::OnAdEnded() {
    Debug::Log("[AdManager] RV AdEnded");
    engine::MainThreadDispatcher::Enqueue([] {});
}

void AdManager::Describe(engine::TypeBuilder<AdManager>&) {}

} // namespace Orvane
