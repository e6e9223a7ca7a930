// The ad-mediation SDK of this build: a simulated ad network with a thread of its own. It starts,
// fills a rewarded video after a while, plays it as a "video" screen of a set length (the desktop
// host draws it with a close button; the headless host lets it run) and reports every event the
// way a vendor SDK does: on the main thread, through the main-thread dispatcher. Fill, failures,
// the video's length and each impression come from the SDK case file (SdkCases).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/sdk/SdkCases.h"

namespace sdk {

struct ImpressionData {
    std::string adUnit, country, placement, adNetwork, instanceName, instanceId, precision;
    std::optional<double> revenue, lifetimeRevenue;
    std::optional<int> conversionValue;
    // The whole record as text, for the log.
    std::string ToString() const;
};

struct AdError {
    int code = 0;
    std::string description;
};

struct AdPlacement {
    std::string name = "DefaultRewardedVideo", rewardName = "Virtual Item";
    int rewardAmount = 1;
};

// The handlers of the network's events; each runs on the main thread.
struct AdListener {
    std::function<void()> initialized;
    std::function<void(const std::shared_ptr<ImpressionData>&)> impressionSuccess;
    std::function<void()> opened, closed, started, ended;
    std::function<void(bool available)> availabilityChanged;
    std::function<void(const AdPlacement&)> rewarded, clicked;
    std::function<void(const AdError&)> showFailed;
};

class AdMediation {
public:
    static AdMediation& Instance();

    void SetConsent(bool consent);
    void SetUserId(const std::string& userId);
    // Starts the network with the app key (kept, never logged). A second call does nothing.
    void Init(const std::string& appKey);
    void OnApplicationPause(bool paused);
    bool IsRewardedVideoAvailable() const;
    // Shows a rewarded video of the default placement; the answer comes as events.
    void ShowRewardedVideo();

    // The "video" screen, for the host to draw: whether it is up, and the seconds left.
    bool VideoShowing() const;
    double VideoSecondsLeft() const;
    // The close button: ends the video at once, without its reward when it has not finished.
    void CloseVideo();
    // The click on the video.
    void ClickVideo();

    // The integration check: writes to the log whether the SDK has started, with an app key and a
    // consent, and each adapter's state (the key itself is never written).
    void ValidateIntegration();
    // Adapter debugging: while on, every event the network delivers is written to the log first.
    void SetAdaptersDebug(bool on);
    bool AdaptersDebug() const { return adaptersDebug_; }

    // The handlers; set them on the main thread before Init.
    AdListener listener;

    // Stops the network's thread and forgets its state (tests, the host's end).
    void Shutdown();

private:
    AdMediation() = default;
    ~AdMediation();
    void Run();
    // Delivers one event (named for the adapter log) on the main thread.
    void Post(const char* name, std::function<void(AdListener&)> event);
    using Clock = std::chrono::steady_clock;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool started_ = false, stop_ = false, paused_ = false;
    bool available_ = false, showing_ = false, showRequested_ = false, closeRequested_ = false;
    bool clickRequested_ = false;
    bool hasAppKey_ = false, consent_ = false;
    std::atomic<bool> adaptersDebug_{false};
    std::optional<Clock::time_point> initAt_, availableAt_, videoEndsAt_;
    AdCase case_{};
};

} // namespace sdk
