#include "services/ads/AdManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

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

// The ad type whose name every event of the current video carries.
std::string CurrentType() {
    auto m = AdManager::RewardedVideoListener::adManager;
    if (auto* a = m.Get()) return RewardedAdTypeName(a->rewardedAdType);
    if (auto* a = AdManager::Instance().Get()) return RewardedAdTypeName(a->rewardedAdType);
    return RewardedAdTypeName(RewardedAdType::TREASURE_CHEST);
}

void QueueAdEvent(sdk::GAAdAction action, std::string placement) {
    engine::MainThreadDispatcher::Enqueue([action, placement = std::move(placement)] {
        sdk::GameAnalytics::NewAdEvent(action, sdk::GAAdType::RewardedVideo, "ironsource", placement);
    });
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

nlohmann::ordered_json OrNull(const std::optional<double>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

} // namespace

std::string RewardedAdTypeName(RewardedAdType type) {
    return engine::EnumToString(type);
}

std::string AdManager::GeneralNumber(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return buf;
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
    Initialized = true;
    // The key lives in the build settings only, and is never logged.
    const std::string appKey = BuildSettings::Get("AD_MEDIATION_APP_KEY", "");
    if (appKey.empty()) Debug::LogWarning("AdManager: the build settings hold no ad-mediation app key");
    sdk::SocialSdk::SetIOSAdvertiserTrackingEnabled(true, PlatformUtils::isApple());
    auto& network = sdk::AdMediation::Instance();
    network.SetConsent(true);
    network.SetUserId(Storage::UserId.Value());
    Debug::Log("Initializing AdManager");
    RewardedVideoListener::adManager = engine::Ref<AdManager>(this);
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
    network.Init(appKey);
}

bool AdManager::IsRewardedVideoLoaded() const {
    return sdk::AdMediation::Instance().IsRewardedVideoAvailable();
}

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
    if (onFullScreenAdShown) onFullScreenAdShown();
    sdk::AdMediation::Instance().ShowRewardedVideo();
    return true;
}

void AdManager::Update() {
    if (!RV_RewardReady) return;
    Debug::Log("AdManager Update - RV Reward ready, invoking callback");
    RV_RewardReady = false;
    if (onRVComplete) onRVComplete();
}

void AdManager::OnApplicationPause(bool paused) {
    sdk::AdMediation::Instance().OnApplicationPause(paused);
}

nlohmann::ordered_json AdManager::GetImpressionInventoryMetrics() {
    return {{"backend_user_id", Storage::UserId.Value()},
            {"app_version", engine::Application::version},
            {"abtest_cohort_name", Storage::AB_GA_CohortName.Value()},
            {"ua_usertype", Storage::UA_UserType.Value()},
            {"ua_media_source", Storage::UA_MediaSource.Value()},
            {"ua_campaign", Storage::UA_Campaign.Value()},
            {"us_installation_date", Storage::USInstallationDate.Value()}};
}

void AdManager::ImpressionSuccessEvent(const std::shared_ptr<sdk::ImpressionData>& impression) {
    Debug::Log("Recording impression");
    if (!impression) {
        Debug::LogError("Missing impression data");
        return;
    }
    const sdk::ImpressionData& i = *impression;
    const std::string unitClass = Lower(i.adUnit) == "rewarded_video" ? "REWARDED" : "OTHER";
    if (Debug::logEnabled)
        Debug::Log("Impression: " + i.ToString()); // the record's text only when it is read

    using E = AFAdImpressionEvents;
    static const std::vector<std::string> order = {
        E::Country, E::Currency,           E::PlacementType, E::PlacementName, E::MonetizationNetwork,
        E::Revenue, E::AdMediationPlatform};
    std::map<std::string, std::string> af = {{E::Country, i.country},
                                             {E::Currency, "USD"},
                                             {E::PlacementType, unitClass},
                                             {E::PlacementName, i.placement},
                                             {E::MonetizationNetwork, i.adNetwork},
                                             {E::Revenue, i.revenue ? GeneralNumber(*i.revenue) : ""},
                                             {E::AdMediationPlatform, "ironsource"}};

    nlohmann::ordered_json event = GetImpressionInventoryMetrics();
    event["revenue"] = OrNull(i.revenue);
    event["lifetime_revenue"] = OrNull(i.lifetimeRevenue);
    event["ad_network"] = i.adNetwork;
    event["ad_unit"] = i.adUnit;
    event["placement"] = i.placement;
    event["precision"] = i.precision;
    event["instance_id"] = i.instanceId;
    event["instance_name"] = i.instanceName;
    event["conversion_value"] = i.conversionValue ? nlohmann::ordered_json(*i.conversionValue) : nullptr;
    event["country"] = i.country;
    // Nothing is caught here: a failing SDK call ends the fan-out where it stands.
    sdk::EventAnalytics::ReportEvent("ad_impression", std::move(event));
    sdk::EventAnalytics::SendEventsBuffer();
    sdk::AttributionSdk::SendEvent(E::EventName, af, order);
    OrvaneAttribution::SendAdRevenue(i);
}

void AdManager::RewardedVideoListener::OnAdOpened() {
    Debug::Log("[AdManager] RV AdOpened");
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetVolume(0);
    Debug::Log("RewardedVideo Shown event received");
    std::string type = CurrentType();
    engine::MainThreadDispatcher::Enqueue([type] {
        Debug::Log("IngameAdType: " + type);
        sdk::GameAnalytics::NewAdEvent(sdk::GAAdAction::Show, sdk::GAAdType::RewardedVideo, "ironsource",
                                       type);
    });
}

void AdManager::RewardedVideoListener::OnAdClosed() {
    Debug::Log("[AdManager] RV AdClosed");
    engine::Time::SetTimeScale(1);
    engine::AudioListener::SetVolume(1);
    if (onFullScreenAdHidden) onFullScreenAdHidden();
}

void AdManager::RewardedVideoListener::OnAdAvailabilityChanged(bool available) {
    Debug::Log(std::string("[AdManager] RV Availablity Changed: ") + (available ? "True" : "False"));
    if (available) QueueAdEvent(sdk::GAAdAction::Loaded, "");
}

void AdManager::RewardedVideoListener::OnAdRewarded(const sdk::AdPlacement&) {
    Debug::Log("[AdManager] RV AdRewarded");
    if (auto* a = adManager.Get()) a->RV_RewardReady = true;
    std::string type = CurrentType();
    engine::MainThreadDispatcher::Enqueue([type] {
        sdk::GameAnalytics::NewAdEvent(sdk::GAAdAction::RewardReceived, sdk::GAAdType::RewardedVideo,
                                       "ironsource", type);
        try {
            sdk::EventAnalytics::ReportEvent(
                "rewarded_ad_watched", {{"user_id", Storage::UserId.Value()}, {"rewarded_ad_type", type}});
            sdk::EventAnalytics::SendEventsBuffer();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("rewarded_ad_watched failed: ") + e.what());
        }
    });
}

void AdManager::RewardedVideoListener::OnAdShowFailed(const sdk::AdError& error) {
    Debug::Log("[AdManager] RV AdShowFailed: " + error.description + " Code: " + std::to_string(error.code));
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
