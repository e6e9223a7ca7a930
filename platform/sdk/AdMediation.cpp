/*
 * Plays the part of an ad network: one thread steps through start-up, loading, showing and closing
 * a rewarded video, with timings and outcomes taken from the SDK case. A request to show, close or
 * click just raises a flag under the shared mutex and wakes that thread, which does the work and
 * answers with events posted to the main-thread dispatcher. A video must have loaded before it can
 * show, and the next load is timed from the close of the last. Shutdown joins the thread and
 * resets the state, after which the network can be started again.
 */
#include "platform/sdk/AdMediation.h"

#include <sstream>

#include "platform/engine/Dispatcher.h"
#include "platform/engine/Log.h"
#include "platform/sdk/Telemetry.h"

namespace sdk {

namespace {

std::string Text(const std::optional<double>& v) {
    if (!v) return "null";
    std::ostringstream s;
    // The stream's default precision keeps six significant digits, so 0.0123456789 is logged as
    // 0.0123457.
    s << *v;
    return s.str();
}

} // namespace

std::string ImpressionData::ToString() const {
    return "ImpressionData{adUnit='" + adUnit + "', country='" + country + "', placement='" + placement +
           "', adNetwork='" + adNetwork + "', instanceName='" + instanceName + "', instanceId='" +
           instanceId + "', precision='" + precision + "', revenue=" + Text(revenue) +
           ", lifetimeRevenue=" + Text(lifetimeRevenue) +
           ", conversionValue=" + (conversionValue ? std::to_string(*conversionValue) : std::string("null")) +
           "}";
}

AdMediation& AdMediation::Instance() {
    static AdMediation network;
    return network;
}

AdMediation::~AdMediation() {
    // A std::thread destroyed while still joinable ends the program, so the thread is joined here
    // at the latest.
    Shutdown();
}

void AdMediation::SetConsent(bool consent) {
    std::lock_guard lock(mutex_);
    consent_ = consent;
}
void AdMediation::SetUserId(const std::string&) {}

void AdMediation::Init(const std::string& appKey) {
    std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = true;
    hasAppKey_ = !appKey.empty();
    // Shutdown leaves this flag set; unless it is cleared before the thread starts, a restarted
    // Run would return at once.
    stop_ = false;
    // The thread works from this copy, so a change to the case's ad settings takes effect at the
    // next Init after a Shutdown.
    case_ = SdkCases::Current().ads;
    const bool fills = case_.fill && !SdkCases::Current().offline;
    auto now = Clock::now();
    initAt_ =
        now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(case_.initSeconds));
    // Without a fill no load time is set, so nothing ever becomes available and a show is answered
    // with "show failed".
    if (fills)
        availableAt_ = now + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(case_.loadSeconds));
    // The mutex is still held here, so Run cannot begin its first pass until Init has returned.
    thread_ = std::thread([this] { Run(); });
}

void AdMediation::OnApplicationPause(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
}

bool AdMediation::IsRewardedVideoAvailable() const {
    std::lock_guard lock(mutex_);
    return available_ && !showing_;
}

void AdMediation::ShowRewardedVideo() {
    {
        std::lock_guard lock(mutex_);
        // Calls made before the thread takes the flag merge into one request with one answer.
        showRequested_ = true;
    }
    wake_.notify_all();
}

bool AdMediation::VideoShowing() const {
    std::lock_guard lock(mutex_);
    return showing_;
}

double AdMediation::VideoSecondsLeft() const {
    std::lock_guard lock(mutex_);
    if (!showing_ || !videoEndsAt_) return 0;
    // The end can pass a moment before the thread wakes to close the video, so the difference is
    // kept from going below zero.
    return std::max(0.0, std::chrono::duration<double>(*videoEndsAt_ - Clock::now()).count());
}

void AdMediation::CloseVideo() {
    {
        std::lock_guard lock(mutex_);
        // Run clears this flag only when a video ends. Raised with none up, it would keep the
        // thread from sleeping and cut the next video short.
        if (showing_) closeRequested_ = true;
    }
    wake_.notify_all();
}

void AdMediation::ClickVideo() {
    {
        std::lock_guard lock(mutex_);
        if (showing_) clickRequested_ = true;
    }
    wake_.notify_all();
}

void AdMediation::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // Joined without the mutex, which Run needs in order to wake and see the stop flag. The check
    // lets Shutdown run before any Init or twice in a row.
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    // Nothing else runs on this state once the thread is joined. Events already posted are not
    // withdrawn, and the listener keeps its handlers.
    started_ = paused_ = available_ = showing_ = showRequested_ = closeRequested_ = clickRequested_ = false;
    hasAppKey_ = consent_ = false;
    adaptersDebug_ = false;
    initAt_.reset();
    availableAt_.reset();
    videoEndsAt_.reset();
}

void AdMediation::ValidateIntegration() {
    bool started = false, key = false, consent = false, offline = false;
    {
        // The flags are copied out so that the mutex is not held while logging.
        std::lock_guard lock(mutex_);
        started = started_;
        key = hasAppKey_;
        consent = consent_;
    }
    offline = SdkCases::Current().offline;
    auto yes = [](bool b) { return b ? std::string("yes") : std::string("no"); };
    engine::Debug::Log("AdMediation integration check: SDK started: " + yes(started) +
                       ", app key set: " + yes(key) + ", consent given: " + yes(consent));
    engine::Debug::Log(std::string("AdMediation integration check: adapter LocalNetwork (rewarded video): ") +
                       (offline ? "no network" : "VERIFIED"));
}

void AdMediation::SetAdaptersDebug(bool on) {
    adaptersDebug_ = on;
    engine::Debug::Log(std::string("AdMediation: adapters debug ") + (on ? "on" : "off"));
}

void AdMediation::Post(const char* name, std::function<void(AdListener&)> event) {
    // The listener is read on the main thread when the event runs, as the SDK's own dispatcher does.
    engine::MainThreadDispatcher::Enqueue([this, name, event = std::move(event)] {
        // The name is captured as a bare pointer and read later, so callers must pass text that
        // outlives the queue, such as a string literal.
        if (adaptersDebug_) engine::Debug::Log(std::string("AdMediation adapter LocalNetwork: ") + name);
        event(listener);
    });
}

// The network's own thread: it wakes at the next due moment or when the game asks for something.
void AdMediation::Run() {
    // Held through each whole pass and given up only while waiting, so other threads see the state
    // between passes, not halfway through one.
    std::unique_lock lock(mutex_);
    auto seconds = [](double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    while (!stop_) {
        auto now = Clock::now();
        if (initAt_ && now >= *initAt_) {
            initAt_.reset();
            Post("initialized", [](AdListener& l) {
                if (l.initialized) l.initialized();
            });
        }
        if (availableAt_ && now >= *availableAt_ && !showing_) {
            availableAt_.reset();
            available_ = true;
            Post("availability changed", [](AdListener& l) {
                if (l.availabilityChanged) l.availabilityChanged(true);
            });
        }
        if (showRequested_) {
            showRequested_ = false;
            if (!available_ || showing_) {
                Post("show failed", [](AdListener& l) {
                    if (l.showFailed) l.showFailed({509, "Show Fail - No ads to show"});
                });
            } else if (case_.showFails) {
                // The loaded video is not used up: it stays available, and another show fails the
                // same way without a new load.
                Post("show failed",
                     [e = AdError{case_.showErrorCode, case_.showErrorDescription}](AdListener& l) {
                         if (l.showFailed) l.showFailed(e);
                     });
            } else {
                available_ = false;
                showing_ = true;
                videoEndsAt_ = now + seconds(case_.videoSeconds);
                // The three calls travel as one event, so the listener hears that availability is
                // gone before the video opens and starts.
                Post("opened", [](AdListener& l) {
                    if (l.availabilityChanged) l.availabilityChanged(false);
                    if (l.opened) l.opened();
                    if (l.started) l.started();
                });
            }
        }
        // Handled before the close below, so a click and a close found in the same pass are
        // reported in that order.
        if (clickRequested_) {
            clickRequested_ = false;
            Post("clicked", [](AdListener& l) {
                if (l.clicked) l.clicked(AdPlacement{});
            });
        }
        // With a 30-second video, a close at 10 seconds leaves this false, so neither the end nor
        // the reward is reported; at 30 seconds it turns true without any request.
        const bool finished = showing_ && videoEndsAt_ && now >= *videoEndsAt_;
        if (showing_ && (finished || closeRequested_)) {
            const bool rewarded = finished && case_.rewarded;
            // Filled in for a video closed early as well. The record is shared, so the handlers
            // receive this same object.
            auto impression = std::make_shared<ImpressionData>();
            impression->adUnit = case_.adUnit;
            impression->country = case_.country;
            impression->placement = case_.placement;
            impression->adNetwork = case_.adNetwork;
            impression->instanceName = case_.instanceName;
            impression->instanceId = case_.instanceId;
            impression->precision = case_.precision;
            impression->revenue = case_.revenue;
            impression->lifetimeRevenue = case_.lifetimeRevenue;
            impression->conversionValue = case_.conversionValue;
            const bool before = case_.impressionBeforeClose;
            Post("video done (ended, rewarded, closed, impression)",
                 [finished, rewarded, before, impression](AdListener& l) {
                     // The game-analytics SDK's own impression forwarding, when the game switched it on.
                     GameAnalytics::ForwardImpression(
                         {{"adUnit", impression->adUnit},
                          {"adNetwork", impression->adNetwork},
                          {"revenue", impression->revenue ? Params(*impression->revenue) : Params(nullptr)}});
                     if (finished && l.ended) l.ended();
                     if (rewarded && l.rewarded) l.rewarded(AdPlacement{});
                     if (before && l.impressionSuccess) l.impressionSuccess(impression);
                     if (l.closed) l.closed();
                     if (!before && l.impressionSuccess) l.impressionSuccess(impression);
                 });
            showing_ = closeRequested_ = false;
            videoEndsAt_.reset();
            // Offline is read afresh, unlike the copied case, so going offline during a video
            // stops the next load. With a load time of 5 seconds, the next video is due 5 seconds
            // after this close.
            if (case_.fill && !SdkCases::Current().offline) availableAt_ = now + seconds(case_.loadSeconds);
        }
        // Sleep to the next due moment.
        std::optional<Clock::time_point> next;
        // Takes the earliest of the moments still set: with start-up due in 1 second and a load in
        // 3, the thread sleeps for 1. Handled moments were reset above and drop out.
        for (const auto& t : {initAt_, availableAt_, videoEndsAt_})
            if (t && (!next || *t < *next)) next = t;
        // Checked before sleeping as well as on waking, so a request raised ahead of the wait is
        // not missed and a spurious wake goes back to sleep.
        auto more = [this] { return stop_ || showRequested_ || closeRequested_ || clickRequested_; };
        if (next)
            wake_.wait_until(lock, *next, more);
        else
            wake_.wait(lock, more);
    }
}

} // namespace sdk
