/*
 * Starts the social SDK and then reports the app as active and turns on its three tracking
 * switches. Initialize has two ways to the same helper: straight to it when the SDK is already up,
 * or through the SDK's start callback. The consent class below it only stores the callbacks it is
 * given.
 */
#include "services/analytics/FBMgr.h"

#include "platform/engine/Log.h"
#include "platform/engine/Types.h"
#include "platform/sdk/Telemetry.h"

namespace Orvane {

namespace {

void ActivateAndTrack() {
    sdk::SocialSdk::ActivateApp();
    sdk::SocialSdk::SetAdvertiserTrackingEnabled(true);
    sdk::SocialSdk::SetAutoLogAppEventsEnabled(true);
    sdk::SocialSdk::SetAdvertiserIDCollectionEnabled(true);
}

} // namespace

void FBMgr::Awake() {
    SceneSingleton<FBMgr>::Awake();
    engine::DontDestroyOnLoad(gameObject());
}

void FBMgr::Initialize() {
    if (sdk::SocialSdk::IsInitialized()) {
        ActivateAndTrack();
        return;
    }
    engine::Debug::Log("Initializing Facebook SDK");
    sdk::SocialSdk::Init(
        [] {
            // The callback gets no result, so success is read back from the SDK; on failure the
            // switches stay untouched.
            if (!sdk::SocialSdk::IsInitialized()) {
                engine::Debug::Log("Failed to Initialize the Facebook SDK");
                return;
            }
            ActivateAndTrack();
            engine::Debug::Log("Facebook SDK initialized");
        },
        [](bool) {});
}

void FBMgr::Describe(engine::TypeBuilder<FBMgr>&) {}

void ATTConsent::RequestIDFA(std::function<void()> accept, std::function<void()> decline,
                             std::function<void()>) {
    // The third callback has no parameter name and is dropped here.
    onAccept = std::move(accept);
    onDecline = std::move(decline);
}

void ATTConsent::Describe(engine::TypeBuilder<ATTConsent>& t) {
    t.Field("IsIDFACheckRunning", &ATTConsent::IsIDFACheckRunning);
}

} // namespace Orvane
