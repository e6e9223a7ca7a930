// Rewarded videos and impression revenue: the game's one ad component. It starts the ad network
// once, shows a rewarded video when an offer asks, pays the reward through the caller's callback
// on the main thread, stops game time and sound while a video is open, and reports every
// impression's revenue to the event analytics, the attribution SDK and the attribution server.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/base/SceneSingleton.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/TypesFwd.h"

namespace sdk {
class JsonWriter;
struct ImpressionData;
struct AdError;
struct AdPlacement;
} // namespace sdk

namespace Orvane {

// Why a video is shown; the member's name is the placement of every analytics event of the video.
enum class RewardedAdType {
    TREASURE_CHEST = 0,
    EXTRA_TREE = 1,
    GOLDEN_AXE = 2,
    EXTRA_LUMBERMAN = 3,
    EXTRA_FILL_BOAT = 4
};
} // namespace Orvane
WC_ENUM_NAMES(Orvane::RewardedAdType, Orvane::RewardedAdType::TREASURE_CHEST,
              Orvane::RewardedAdType::EXTRA_TREE, Orvane::RewardedAdType::GOLDEN_AXE,
              Orvane::RewardedAdType::EXTRA_LUMBERMAN, Orvane::RewardedAdType::EXTRA_FILL_BOAT)
namespace Orvane {
// "GOLDEN_AXE" for GOLDEN_AXE; the number as text outside the enum.
std::string RewardedAdTypeName(RewardedAdType type);

class AdManager : public SceneSingleton<AdManager> {
public:
    // The attribution SDK's ad-revenue event and its keys.
    struct AFAdImpressionEvents {
        static constexpr const char* EventName = "af_ad_revenue";
        static constexpr const char* Country = "country";
        static constexpr const char* PlacementType = "ad_unit";
        static constexpr const char* PlacementName = "segment";
        static constexpr const char* MonetizationNetwork = "monetization_network";
        static constexpr const char* Currency = "event_revenue_currency";
        static constexpr const char* Revenue = "event_revenue";
        static constexpr const char* AdMediationPlatform = "mediation_network";
    };

    // The handlers of the network's rewarded-video events; `adManager` is set by Initialize.
    struct RewardedVideoListener {
        static inline engine::Ref<AdManager> adManager{};
        static void OnAdOpened();
        static void OnAdClicked(const sdk::AdPlacement& placement);
        static void OnAdClosed();
        static void OnAdAvailabilityChanged(bool available);
        static void OnAdStarted();
        static void OnAdEnded();
        static void OnAdRewarded(const sdk::AdPlacement& placement);
        static void OnAdShowFailed(const sdk::AdError& error);
    };

    bool Initialized = false;
    // The type of the last video asked for through ShowRV (the `RewardedAdType` of the documents).
    RewardedAdType rewardedAdType = RewardedAdType::TREASURE_CHEST;
    // The reward callback of the last request; it stays after it has run.
    std::function<void()> onRVComplete;
    // Set by the network's rewarded event, cleared by Update when it pays.
    bool RV_RewardReady = false;

    // Shows a rewarded video; whether one started (a desktop build pays at once and says true).
    static bool ShowRV(RewardedAdType type, std::function<void()> onComplete);
    // Whether the network has a rewarded video ready.
    bool IsRewardedVideoLoaded() const;
    // Starts the network and subscribes the handlers; later calls only log.
    void Initialize();
    // The seven install and user entries that open "ad_impression".
    static nlohmann::ordered_json GetImpressionInventoryMetrics();
    // The same seven entries written into an open object.
    static void WriteImpressionInventoryMetrics(sdk::JsonWriter& w);
    // The fan-out of one impression to the analytics services and the attribution server.
    void ImpressionSuccessEvent(const std::shared_ptr<sdk::ImpressionData>& impression);
    // The revenue in the general number format (15 significant digits).
    static std::string GeneralNumber(double value);

    // What the game manager does around a video (records its start, adds its length to the
    // playtime) and the toast; the gameplay answers them when its types are registered.
    static inline std::function<void()> onFullScreenAdShown{};
    static inline std::function<void()> onFullScreenAdHidden{};
    static inline std::function<void(const std::string& text, float x, float y)> showToast{};

    static void Describe(engine::TypeBuilder<AdManager>& t);

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    bool ShowStep();
};

} // namespace Orvane
