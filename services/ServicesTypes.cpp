/*
 * Connects the services to the framework: it registers their component types and fills the
 * StartupServices and DevToolsHooks tables with lambdas that forward to them. The lambdas look
 * singletons up when they are called, not when they are stored, so registration can come before
 * the objects exist. The cohort and attribution initializers create missing service components
 * first; the other start-up entries do not, and those that need an instance do nothing or answer
 * false without one.
 */
#include "services/ServicesTypes.h"

#include "framework/base/StartupServices.h"
#include "framework/devtools/DevToolsHooks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Types.h"
#include "platform/sdk/AdMediation.h"
#include "services/ads/AdManager.h"
#include "services/analytics/FBMgr.h"
#include "services/analytics/OrvaneAB.h"
#include "services/analytics/OrvaneGA.h"
#include "services/attribution/OrvaneAttribution.h"

namespace Orvane {

void EnsureServiceObjects() {
    // Checked up front so that no empty object is created when all five are already there.
    const bool all = OrvaneAttribution::Instance() && FBMgr::Instance() && OrvaneGA::Instance() &&
                     AdManager::Instance() && ATTConsent::Instance();
    if (all) return;
    engine::GameObject* g = engine::GameObject::Create("OrvaneServices");
    // Each type is tested separately: if a scene already brought an ad manager, only the missing
    // ones are added here, which avoids a second copy.
    if (!OrvaneAttribution::Instance()) g->AddComponent<OrvaneAttribution>();
    if (!FBMgr::Instance()) g->AddComponent<FBMgr>();
    if (!OrvaneGA::Instance()) g->AddComponent<OrvaneGA>();
    if (!AdManager::Instance()) g->AddComponent<AdManager>();
    if (!ATTConsent::Instance()) g->AddComponent<ATTConsent>();
    engine::DontDestroyOnLoad(g);
}

void RegisterServicesTypes() {
    engine::RegisterType<OrvaneAttribution, engine::Behaviour>("OrvaneAttribution");
    engine::RegisterType<OrvaneGA, engine::Behaviour>("OrvaneGA");
    engine::RegisterType<GAMgr, engine::Behaviour>("GAMgr");
    engine::RegisterType<FBMgr, engine::Behaviour>("FBMgr");
    engine::RegisterType<ATTConsent, engine::Behaviour>("ATTConsent");
    engine::RegisterType<AdManager, engine::Behaviour>("AdManager");

    namespace S = StartupServices;
    // The cohort is rolled first in the second scene; the services' object stands from then on.
    S::initializeAB = [] {
        EnsureServiceObjects();
        OrvaneAB::Initialize();
    };
    S::initializeAttribution = [] {
        // Repeated from the cohort entry, so either of the two may run first; the second call
        // finds the instances and returns early.
        EnsureServiceObjects();
        OrvaneAttribution::Initialize();
    };
    S::attributionInitialized = [] { return OrvaneAttribution::Initialized; };
    S::initializeFB = [] {
        if (auto* f = FBMgr::Instance().Get()) f->Initialize();
    };
    S::initializeGA = [] {
        if (auto* g = OrvaneGA::Instance().Get()) g->Initialize();
    };
    S::initializeAds = [] {
        if (auto* a = AdManager::Instance().Get()) a->Initialize();
    };
    S::requestIDFA = [](std::function<void()> accept, std::function<void()> decline,
                        std::function<void()> already) {
        // Without a live consent component, none of the three callbacks is run.
        if (auto* c = ATTConsent::Instance().Get())
            c->RequestIDFA(std::move(accept), std::move(decline), std::move(already));
    };
    S::idfaValue = [] {
        auto* c = ATTConsent::Instance().Get();
        // False covers both a missing consent component and a false answer from it.
        return c && c->GetIDFAValue();
    };

    // The developer menu's entries and its cohort panel.
    namespace D = DevToolsHooks;
    D::showRewardedVideo = [](std::function<void()> onComplete) {
        // The result of ShowRV is dropped, so a video that cannot be shown looks to the menu like
        // a completion callback that is not run.
        AdManager::ShowRV(RewardedAdType::TREASURE_CHEST, std::move(onComplete));
    };
    D::adsIntegrationCheck = [] { sdk::AdMediation::Instance().ValidateIntegration(); };
    D::adsAdaptersDebug = [] { sdk::AdMediation::Instance().SetAdaptersDebug(true); };
    D::sendTrackInstall = [](const std::string& referrer, const std::string& timestamp, const std::string& id,
                             bool limit) {
        OrvaneAttribution::SendTrackInstall(referrer, timestamp, id, limit);
    };
    D::availableCohorts = [] { return OrvaneAB::AVAILABLE_AB_TESTS; };
    D::overrideCohort = [](int index) { OrvaneAB::OverrideAB(index); };
    D::analyticsInitialized = [] { return OrvaneGA::Initialized; };
}

} // namespace Orvane
